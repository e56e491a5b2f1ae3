#pragma once
// The dialogs over the setup room: advanced options (303), option switches (306), the hero view of
// a human seat and the computer-hero editor of a computer seat (343, with the file list 337), and
// the global-rankings picture (301). Each is modal; while one is open the room is not idle, and
// closing it makes the room idle again (the host then serves its waiting joiners). Guests may
// open the option dialogs to read them; only the host's OK changes anything.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/setup_room.h"
#include "frontend/setup_screen.h"  // the speed button both screens show

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kAdvancedOptionsScreen = 303;
constexpr int kOptionSwitchesScreen = 306;
constexpr int kHeroViewScreen = 343;
constexpr int kAiFileListScreen = 337;
constexpr int kRankingsPictureScreen = 301;
constexpr int kHeroViewWaitScreen = 296;

// Screen 303.
constexpr int kDialogOk = 379;
constexpr int kDialogCancel = 380;
constexpr int kDialogTitle = 12086;
constexpr int kAdvancedBoxes = 261;  // lines 0-6
constexpr int kAdvancedLabels = 12043;
constexpr int kTournamentPointsSlider = 6011;
constexpr int kTournamentPointsText = 12044;
constexpr int kFewestTournamentPoints = 4, kMostTournamentPoints = 50;
// Screen 306.
constexpr int kSwitchBoxes = 285;  // lines 0-6
// Screen 343.
constexpr int kHeroDialogTitle = 12012;
constexpr int kHeroDialogName = 12039;
constexpr int kHeroDialogTexts = 12007;  // lines 0-2: two notes and the level line
constexpr int kHeroDialogStats = 12041;  // lines 0-3
constexpr int kHeroDialogPicks = 328;    // line 0 race, 1 class
constexpr int kHeroLevelDown = 58, kHeroLevelUp = 59;
constexpr int kHeroAiFileButton = 325;
constexpr int kHeroDialogCancel = 310, kHeroDialogOk = 311;
constexpr int kHeroDialogSkills = 12001;
constexpr int kHeroDialogSkillLines = 5;
constexpr int kHeroSkillWrapWidth = 332, kHeroSkillFont = 5;
// Screen 337.
constexpr int kAiFileList = 9022;
// Screen 301: the picture control and its catalogue graphic.
constexpr int kRankingsPicture = 30101;
constexpr int kRankingsGraphic = 617;
// Screen 296: the note shown while a hero view is asked for.
constexpr int kHeroViewWaitText = 29601;
// The levels a computer hero may take in the editor.
constexpr int kFewestComputerHeroLevel = 4, kMostComputerHeroLevel = 50;
// The longest settings file name a side record can hold (its `aiFile` field less the terminator).
constexpr size_t kLongestAiFileName = 31;

// The pictures of screen 301 by result (0 all on, 1 all off, 2 mixed); null for another number.
const char* rankingsPictureName(int result);

// The file list of the computer-hero editor: the default entry (file "") first, then every
// "*.ai" file of the AI settings folders whose name fits a side record, with its display name
// (the names table's text for its base name, else the base name).
struct AiFileChoice {
    std::string file;
    std::string shown;
};
std::vector<AiFileChoice> aiFileChoices();

// What this machine answers about its hero (3035), before the requester and time stamp are set.
HeroSummary heroSummaryOf(const rules::HeroRecord& hero);

// The computer-hero editor: the seat edited (-1 none) and its working record.
int computerHeroSeat();
const game::ScenarioSideSettings* computerHeroRecord();

void openAdvancedOptions(SetupRoom& room);
void openOptionSwitches(SetupRoom& room);
// Right button on a human seat's row: asks the seat's machine for its hero (3034).
void requestHeroView(SetupRoom& room, int seat);
// A right click on the setup screen or a row: a pending hero view is given up (screen 296 closes).
void cancelHeroView(SetupRoom& room);
// Right button on a computer seat's row.
void openComputerHeroEditor(SetupRoom& room, int seat);
// The global-rankings result picture (0 all on, 1 all off, 2 mixed).
void showRankingsPicture(int result);
void closeRankingsPicture();
// Whether one of these dialogs is open.
bool roomDialogOpen();
void closeRoomDialogs();

// The room's flows of the hero view: a question about this machine's seat is answered (3035) and
// an answer for this machine opens the view. True when handled.
bool runDialogFlow(SetupRoom& room, RoomFlow flow, int32_t number);

}  // namespace frontend
