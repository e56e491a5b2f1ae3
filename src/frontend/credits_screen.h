#pragma once
// The credits screen (screen 360): the lines of the language folder's credits file shown in two
// centred columns of up to 16 lines, revealed one by one, page after page, round and round until
// the player closes it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kCreditsScreen = 360;
constexpr int kCreditsDepth = 50000;
constexpr int kCreditsClose = 75;
constexpr int kCreditsDraw = 21530;
constexpr int kScrollingTextDraw = 21476;
constexpr int kCreditsFirstColumnX = 270, kCreditsSecondColumnX = 535;
constexpr int kCreditsTop = 150, kCreditsLineHeight = 20, kCreditsRows = 16;
constexpr int kCreditsHeadingFont = 21, kCreditsFont = 31;
constexpr int kCreditsPageDelay = 24;   // ticks a finished page stays
constexpr int kCreditsTicksPerLine = 8;

struct CreditLine {
    std::string text;
    bool heading = false;
    bool blank = false;
};

struct CreditsState {
    std::vector<CreditLine> lines;
    int16_t subTick = 0;
    int32_t pageStart = 0;  // index of the page's first line
    int16_t revealed = 0;   // lines revealed on the page
    int16_t delay = 0;      // ticks left before lines are revealed again
};
CreditsState& creditsState();

// Opens the screen with the credits file read afresh.
void openCreditsScreen();
// Reads the credits file of the language folder into the line list (empty when it cannot be read).
void loadCredits();
// The same from a given file; false (and no lines) when it cannot be read or has no "Credits".
bool loadCreditsFrom(const char* path);
void closeCreditsScreen();
// The event callback of screen 360.
int creditsEvent(ui::InterfaceEvent& event);

// One pass of the page layout over the state: each visible line handed to `draw` (font, centre x,
// y, text), the page ended or the credits restarted where the lines run out.
using CreditDraw = std::function<void(int font, int x, int y, const char* text)>;
void layoutCredits(CreditsState& state, const CreditDraw& draw);
// The custom draws of the credits page and of the scrolling text box.
void drawCredits();
void drawScrollingText();
// Registers both custom draws.
void registerCreditsDraws();

}  // namespace frontend
