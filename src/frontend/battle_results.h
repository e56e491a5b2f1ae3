#pragma once
// The battle results screen (324 with its four tab screens 325-328): up to six player sides
// compared in bars, opened from the victory or defeat screen, which it hands the events back to.
#include <cstdint>

#include "ui/interface_event.h"

namespace frontend {

constexpr int kBattleResultsScreen = 324;
constexpr int kHeroesTabScreen = 325;  // tabs 0-3 are screens 325-328
constexpr int kResultsTabs = 4;
constexpr int kFirstTabButton = 330;  // 330-333, one per tab
constexpr int kResultsBackButton = 374;
constexpr int kResultsNothingButton = 224;
constexpr int kResultsHintLabel = 12014;
constexpr int kResultsTitleLabel = 12081;
constexpr int kResultNamesLabel = 12078;  // six lines, one per column
constexpr int kHeroLevelLabel = 12084;    // on the heroes tab, six lines
constexpr int kTabStripPicture = 21437;   // one 70-pixel frame per tab
constexpr int kTabStripFrame = 70;
constexpr int kHeroDiedPicture = 21435, kLevelUpPicture = 21436;  // per row, on the heroes tab
constexpr int kResultsFrameControl = 21438;                        // on the resources tab
constexpr int kResultsFrameDraw = 21564;
constexpr int kFirstResultRow = 15009;  // the bar rows 15009-15014 of every tab
constexpr int kResultsFrameGraphic = 592, kEmptyBarGraphic = 593;
constexpr int kResultsTextGroup = 281, kResultsHintGroup = 271;
constexpr int kResultsScreenDepth = 30000, kResultsTabDepth = 30001;
constexpr int kResultsHelpScreen = 13;

constexpr int kMaxResultColumns = 6;
constexpr int kResultEntries = 8;  // every row holds eight entries
constexpr int kStatisticRows = 19;
constexpr int kResultNameChars = 260;

// The nineteen statistic rows, in their order.
enum ResultRow {
    kResource0Gathered, kResource0Spent, kTotalGathered, kTotalSpent, kResource3Gathered, kResource3Spent,
    kResource1Gathered, kResource1Spent, kResource2Gathered, kResource2Spent, kUnitsCreated, kUnitsLost,
    kEnemyUnitsKilled, kUnitsKilledByLocal, kBuildingsBuilt, kBuildingsLost, kBuildingsDestroyed,
    kBuildingsCaptured, kBuildingsDestroyedByLocal,
};

// The sides' results by column (column 0 the local side, then the other player sides in side
// order); a second record of the same layout holds the percentages the bars fill to.
struct BattleResults {
    int32_t heroKills[kResultEntries] = {};
    uint8_t heroDied[kResultEntries] = {};
    int32_t heroEffects[kResultEntries] = {};
    int32_t heroLevel[kResultEntries] = {};
    int32_t heroBattles[kResultEntries] = {};
    int32_t heroExperience[kResultEntries] = {};
    uint8_t levelUp[kResultEntries] = {};
    char names[kResultEntries][kResultNameChars] = {};
    int32_t statistics[kStatisticRows][kResultEntries] = {};
    int32_t columnCount = 0;
    uint8_t outcome = 0;
    int32_t barGraphic[kResultEntries] = {};
};

struct BattleResultsState {
    int tab = 0;
    int barProgress = 100;  // 0-100
    bool noHero[kResultEntries] = {};  // a campaign side whose battle map entry says it has no hero
    int hovered = -1;                  // the control the pointer was last over
    bool open = false;
};

void showBattleResults(int outcome);
bool isBattleResultsOpen();
int onBattleResultsEvent(ui::InterfaceEvent& event);

void showHeroesTab();
void showResourcesTab();
void showUnitsTab();
void showBuildingsTab();

void writeResultNames();
void rankBattleResults();
void animateResultBars();
// 100 when v = m or m = 0, else v x 100 / m within 0-100.
int percentOfLeader(int32_t v, int32_t m);
int percentOfPairLeader(int32_t v, int32_t m1, int32_t m2);
// The resources tab's frame beside the bars (custom draw kResultsFrameDraw).
void drawResultsFrame();

const BattleResults& battleResults();
const BattleResults& barFillRecord();
const BattleResultsState& battleResultsState();

}  // namespace frontend
