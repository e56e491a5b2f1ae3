#pragma once
// The `OptionsWindow` (popup kind 8): five settings changed during a battle (scroll rate, overall
// volume, music volume, gamma correction, help level), each choice taking effect at once; closing
// it writes the settings and returns to the game menu.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kOptionCount = 23;
constexpr int kOptionLabelSize = 10;  // 9 characters and the terminator
constexpr int kOptionWidth = 450, kOptionHeight = 431;
constexpr int kOptionCloseX = 203, kOptionCloseY = 369, kOptionCloseSize = 30;

// Fills the 23 option labels once the display exists (the gamma labels depend on whether the
// display has gamma control); game texts longer than 9 characters are cut.
void buildOptionTexts();
const char* optionLabel(int option);

// The hit area corner of an option, relative to the window (false for no such option).
bool optionCorner(int option, int& hx, int& hy);
// The option of each group (0 scroll rate ... 4 help level) that holds the current setting.
int currentOption(int group);
// Sets the option's setting and applies it at once (sound tables, music volume, gamma ramp).
void applyOption(int option);

class OptionsWindow : public PopupWindow {
public:
    OptionsWindow();

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // The first option whose hit area holds a screen point (-1 none); whether the point is on
    // the close button.
    int optionAt(int px, int py) const;
    bool onCloseButton(int px, int py) const;

    int16_t backgroundAnimation = -1;   // "EMDO"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    CloseButton closeButton;
    int16_t hoveredOption = -1;
    int16_t openingOverallVolume = 0;
    int16_t openingMusicVolume = 0;
    uint32_t timer = 0;
};

// The fonts of the hovered and of the other labels (set by the window's constructor).
int hoveredOptionFont();
int optionFont();

// Closes any open popup and opens the window; false when it did not open.
bool constructOptionsWindow();
// Closing by the close button or Escape: the panel restored, the game menu opened again, the
// settings written and the object information refreshed (only here: a window freed with the
// game view must not reach into the view being torn down).
void closeOptionsWindow();

}  // namespace ui
