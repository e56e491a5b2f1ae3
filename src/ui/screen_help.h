#pragma once
// Screen help: the first time the player visits a front-end screen, a picture with up to ten text
// boxes explains it, some boxes with an arrow to a place on the screen. The texts come from the
// language folder's "ScreenHelp.txt"; the seen flags persist in the settings' help-screen block.
#include "ui/interface_event.h"

#include <cstdint>

namespace ui {

enum HelpScreen : int16_t {
    kHelpMainMenu = 0,
    kHelpHeroSelection = 1,
    kHelpHeroCreation = 2,
    kHelpHeroCustomization = 3,
    kHelpHeroJournalHint = 4,
    kHelpHeroReplayable = 5,
    kHelpHeroItemStash = 6,
    kHelpCampaign = 7,
    kHelpArmyPoints = 8,
    kHelpRetinue = 9,
    kHelpSideSelection = 10,
    kHelpMultiplayer = 11,
    kHelpGraveyard = 12,
    kHelpResults = 13,
    kHelpVictoryDefeat = 14,
};
constexpr int kHelpScreenCount = 15;

constexpr int kScreenHelpScreen = 16;
constexpr int kScreenHelpDraw = 21019;
constexpr int kScreenHelpArea = 246;
constexpr int kScreenHelpDepth = 32000;
constexpr int kScreenHelpPicture = 30;
constexpr int kScreenHelpFont = 15;
constexpr int kScreenHelpHoverFont = 16;

constexpr int kMaxHelpTexts = 10;
constexpr int kHelpTextLength = 255;  // characters of a text and of the closing line
constexpr int kHelpLineCount = 8;
constexpr int kHelpLineLength = 79;   // characters of a wrapped line

// The page's geometry: boxes 375 wide at x 208 with the text wrapped to 369 pixels; the first box
// at y 150, the boxes sharing 290 pixels with at most 23 between two; plain texts centred at 395.
constexpr int kHelpBoxX = 208, kHelpBoxWidth = 375, kHelpWrapWidth = 369, kHelpFirstY = 150;
constexpr int kHelpColumnHeight = 290, kHelpMaxGap = 23, kHelpPlainCentreX = 395;
// Ticks of 50 ms before a click or key closes the help (the counter must be above 4).
constexpr int kHelpCloseTicks = 5;

struct ScreenHelpText {
    char text[kHelpTextLength + 1] = {};
    char lines[kHelpLineCount][kHelpLineLength + 1] = {};
    int16_t lineCount = 0;
    uint8_t boxed = 0;  // the text began with a less-than sign (and a whole prefix)
    uint8_t plain = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t arrowStartX = 0, arrowStartY = 0;
    int16_t arrowTargetX = 0, arrowTargetY = 0;  // target x 0: no arrow
};

struct ScreenHelpPage {
    int16_t textCount = 0;
    int16_t hovered = -1;
    ScreenHelpText texts[kMaxHelpTexts];
    char clickToContinue[kHelpTextLength + 1] = {};
    int16_t lineHeight = 0;
};

// Opens help screen n (0-14) over everything; false when it does not open: another help screen
// than 11 in a multiplayer game, a screen already seen (unless forced), no interface.
bool showScreenHelp(int helpScreen, bool force);
// True when the screen's flag was 0; it is then set and all flags are saved. False outside 0-14.
bool markHelpScreenSeen(int helpScreen);
// Fills the open page from the help file of the language folder (an empty page without it).
void loadScreenHelpPage(int helpScreen);
// The custom-draw routine of control 21019.
void drawScreenHelp(const CustomDrawRequest& request);
// The event callback of screen 16.
int onScreenHelpEvent(InterfaceEvent& event);

// Reads the texts of help screen n from a help file into the page and lays it out with the line
// height; the page is cleared first and stays empty when the file does not open.
void readScreenHelpPage(ScreenHelpPage& page, const char* path, int helpScreen, int lineHeight);
// Sets the text, its kind and the arrow target from a text as the file gives it: a whole
// "<ddd,ddd>" prefix and the character after it go (a boxed text with an arrow unless the first
// number is 0), a whole "<>" and the character after it go (a boxed text); anything else is a
// plain text kept whole.
void takeHelpText(ScreenHelpText& entry, const char* raw);
// Wraps each text into its lines, then places the boxes and the arrows' starting corners.
void wrapScreenHelpTexts(ScreenHelpPage& page);
void layoutScreenHelpPage(ScreenHelpPage& page);
// The corner of the box nearest the arrow's target.
void placeHelpArrow(ScreenHelpText& entry);

// The open help: its page (null while closed), the screen shown last, the close counter.
const ScreenHelpPage* screenHelpPage();
int currentHelpScreen();
int screenHelpCloseCounter();
// Closes the help at once (screen and page), as when the program leaves the front end.
void closeScreenHelp();

}  // namespace ui
