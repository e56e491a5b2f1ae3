#pragma once
// The credits screen (screen 360): the lines of the language folder's credits file shown in two
// centred columns of up to 16 lines, revealed one by one, page after page, round and round until
// the player closes it.
#include <cstdint>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kCreditsScreen = 360;
constexpr int kCreditsDepth = 50000;
constexpr int kCreditsDraw = 21530;
constexpr int kScrollingTextDraw = 21476;

// Opens the screen with the credits file read afresh.
void openCreditsScreen();
// Reads the credits file of the language folder into the line list (empty when it cannot be read).
void loadCredits();
void closeCreditsScreen();
// The event callback of screen 360.
int creditsEvent(ui::InterfaceEvent& event);
// The custom draws of the credits page and of the scrolling text box.
void drawCredits();
void drawScrollingText();
// Registers both custom draws.
void registerCreditsDraws();

}  // namespace frontend
