#pragma once
// The hero selection screen (316): one hero of the hero list at a time with its name, race, class,
// level and portrait; play with it, continue its saved game, create, delete or look at a hero.
// Its dialogs: continue or start anew (screen 1), the saved game to continue (screen 2, the save's
// thumbnail, title and time) and the hero's password (screen 260).
#include "ui/interface_event.h"

#include <cstdint>
#include <span>

namespace frontend {

constexpr int kHeroSelectScreen = 316;
constexpr int kHeroSelectOpenDepth = -1000;
constexpr int kHeroSelectDepth = 1000;
constexpr int kHeroSelectGraphic = 550;
constexpr int kHeroSelectTitle = 12026;
constexpr int kHeroSelectName = 12019;
constexpr int kHeroSelectDetails = 12040;  // lines 0-2: race, class, level
constexpr int kHeroSelectPanel = 312;
constexpr int kHeroPlayButton = 75;
constexpr int kHeroBackButton = 76;
constexpr int kHeroContinueButton = 306;
constexpr int kHeroNextButton = 307;
constexpr int kHeroPreviousButton = 308;
constexpr int kHeroNewButton = 309;
constexpr int kHeroDeleteButton = 313;
constexpr int kHeroInfoButton = 314;
constexpr int kHeroSelectTextGroup = 2;     // 2/0 title, 2/7 the continue dialog's question
constexpr int kHeroLevelFormatGroup = 5;    // 5/4
constexpr int kContinueOrNewTextGroup = 4;  // 4/0-4/4
constexpr int kDeleteHeroTextGroup = 6;     // 6/0-6/2
constexpr int kPasswordTextGroup = 142;     // 142/4
constexpr int kKeyDelete = 263;
constexpr int kHeroInfoPointerY = 445;

constexpr int kContinueOrNewScreen = 1;
constexpr int kContinueOrNewDepth = 6000;
constexpr int kContinueOrNewTitle = 12012;
constexpr int kContinueOrNewLines = 12013;  // lines 0-3
constexpr int kStartAnewButton = 370;
constexpr int kContinueSaveButton = 371;

constexpr int kContinueScreen = 2;
constexpr int kContinueDepth = 6000;
constexpr int kContinueX = 207, kContinueY = 80;
constexpr int kContinueTexts = 12041;     // line 0 title, line 1 time
constexpr int kContinueQuestion = 12047;
constexpr int kContinueCancelButton = 310;
constexpr int kContinueLoadButton = 369;
constexpr int kThumbnailGraphic = 126;
constexpr int kThumbnailWidth = 242, kThumbnailHeight = 173;

constexpr int kHeroPasswordScreen = 260;
constexpr int kHeroPasswordDepth = 5000;
constexpr int kHeroPasswordField = 3019;
constexpr int kHeroPasswordLabel = 12086;
constexpr int kHeroPasswordOk = 367;
constexpr int kHeroPasswordCancel = 368;

constexpr int kDialogOpenX = 1200, kDialogOpenY = 1000;
constexpr int kBusyCursorShape = 5;
constexpr int kNormalCursorShape = 1;

enum class PasswordMode { Play, Continue, Delete };

// Opens the screen for a route (multiplayer, campaign, else a single battle); with backToMenu
// set it only closes the screen and opens the main menu.
void openHeroSelect(bool multiplayer, bool backToMenu, bool campaign);
int onHeroSelectEvent(ui::InterfaceEvent& event);
int onContinueOrNewEvent(ui::InterfaceEvent& event);
int onContinueEvent(ui::InterfaceEvent& event);
int onHeroPasswordEvent(ui::InterfaceEvent& event);

bool isHeroSelectOpen();
bool heroSelectActive();
int selectedHeroIndex();
bool showSelectedHero();
// Whether the selected hero has a saved game in the saved-games folder.
bool selectedHeroHasSave();
void selectPreselectedHero();
void rememberPreselectedHero(const char* name);
// Deletes the selected hero's entry, its name index line and its saved-game files, then shows
// the first hero left (or the create-hero screen).
void deleteHeroFiles();

// Set to 1 whenever the screen opens and whenever a hero is made current to start a game; the
// victory and defeat screen credits the battle to the hero only when it is set.
void setHeroOutcomeFlag(uint8_t value);
uint8_t heroOutcomeFlag();

// The thumbnail of a saved game's header (173 rows of 242 pixels in 5-6-5) into a locked graphic of
// width x height pixels at pitchBytes a row: as much of it as the graphic holds; 5-5-5 pixels
// when rgb555.
void copySaveThumbnail(std::span<const uint16_t> thumbnail, uint16_t* pixels, int pitchBytes, int width, int height,
                       bool rgb555);

}  // namespace frontend
