#pragma once
// The main menu (screen 309): the hub of the front end. Its buttons lead to the single battle,
// the multiplayer connection, the campaign, the tutorial, the editor, the options screen and
// quitting; hovering a button shows its caption as a fading overlay message.
#include "ui/interface_event.h"

#include <cstdint>

namespace frontend {

constexpr int kMainMenuScreen = 309;
constexpr int kMainMenuDepth = 100;
constexpr int kMainMenuFirstButton = 152;  // 152-158
constexpr int kMainMenuLastButton = 158;
constexpr int kMainMenuVersionLabel = 12004;
constexpr int kMainMenuPicture = 21365;
constexpr int kMainMenuCaptionGroup = 0;
constexpr int kMainMenuPictureGraphic = 486;
constexpr int kMainMenuCaptionMs = 1500;
constexpr int kMainMenuCaptionSpread = 20;
constexpr int kMainMenuCaptionX = 400;
constexpr int kMainMenuClickWaitMs = 500;
constexpr int kMainMenuDiscardedMessages = 500;
constexpr int kKeyF1 = 266;
constexpr int kKeySpace = 32;

enum MainMenuChoice : int {
    kChoiceSingleBattle = 1,
    kChoiceMultiplayer = 2,
    kChoiceQuit = 3,
    kChoiceTutorial = 4,
    kChoiceEditor = 5,
    kChoiceOptions = 6,
    kChoiceCampaign = 7,
};

// Opens screen 309 over backdrop 0 and resets the front-end state; callers close their own
// screens first. first: 1 at start-up (unused otherwise: the first visit is tracked here).
void openMainMenu(int first, int reason);
// The callback of screen 309; answers 1 for every event.
int onMainMenuEvent(ui::InterfaceEvent& event);
// Carries out a choice 1-7; other values do nothing.
void runMainMenuChoice(int choice);
// Buttons 152-158 enabled; the mouse to (400, 300) when asked; the software cursor shown.
void enableMainMenuButtons(bool centreMouse);

// The choice a menu button stands for (0 for other controls).
int mainMenuChoiceOfButton(int button);
// The hover caption of a menu button: its overlay key and y (false for other controls).
bool mainMenuCaption(int button, int& key, int& y);
// The message for a screen this program does not have yet, over whatever is open, with one
// button that closes it; closed (when given) runs then, else the game mode is cleared.
void showNotAvailableMessage(const char* what, void (*closed)());
// Whether the first opening of the run is still to come.
bool mainMenuFirstVisitPending();
// Tests: the next opening counts as the first of the run again.
void resetMainMenuFirstVisit();
int mainMenuOpenings();
// How the menu opens the front end's backdrop (the application installs its handler; without
// one backdrop 0 opens without a callback).
void setFrontEndBackdropRoutine(void (*routine)());
// Opens the front end's backdrop as the menu does.
void openFrontEndBackdrop();
// What the editor choice starts once the menu has made way and the loading screen is up (the
// scenario editor installs it at start-up); without one the choice shows the not-available
// message.
using EditorStartRoutine = void (*)();
EditorStartRoutine& editorStartHook();
// The setup room's display-width setting, set back to 800 by the menu.
int16_t& roomDisplayWidthSetting();

}  // namespace frontend
