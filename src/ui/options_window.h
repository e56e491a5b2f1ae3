#pragma once
// The `OptionsWindow` (popup kind 8): five settings changed during a battle (scroll rate, overall
// volume, music volume, gamma correction, help level), each choice taking effect at once; closing
// it writes the settings and returns to the game menu.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kOptionCount = 23;
constexpr int kOptionLabelSize = 10;  // 9 characters and the terminator

// Fills the 23 option labels once the display exists (the gamma labels depend on whether the
// display has gamma control).
void buildOptionTexts();
const char* optionLabel(int option);

// Closes any open popup and opens the window; false when it did not open.
bool constructOptionsWindow();

}  // namespace ui
