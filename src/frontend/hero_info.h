#pragma once
// The hero information screen (28): any hero record on six pages; and the two level-up screens
// that spend a hero's attribute points (345) and skill points (346).
#include <array>
#include <cstdint>

#include "rules/hero_help_texts.h"
#include "ui/interface_event.h"

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kHeroInfoScreen = 28;
constexpr int kAttributePointsScreen = 345;
constexpr int kSkillPointsScreen = 346;
constexpr int kHeroInfoDepth = 14000;
constexpr int kLevelUpDepth = 60000;

// Controls of the information screen.
constexpr int kHeroInfoClose = 311;
constexpr int kHeroInfoTabs = 372;
constexpr int kExperienceLockBox = 429;
constexpr int kHeroNameLabel = 12012;     // also the level line of the level-up screens
constexpr int kHeroCaptionLabel = 12002;  // lines 0-4
constexpr int kHeroValueLabel = 12007;    // lines 0-4; on screen 346 the skill levels
constexpr int kHeroPagesDraw = 21045;
constexpr int kTabLeft = 99, kTabWidth = 100, kHeroTabs = 6;
constexpr int kPageX = 99, kPageY = 262;

// Controls of the level-up screens.
constexpr int kPlusButton = 384;
constexpr int kMinusButton = 385;
constexpr int kLevelUpDone = 367;
constexpr int kLevelUpIcons = 395;
constexpr int kPointsLabel = 12032;       // lines 0-3
constexpr int kAttributeValueLabel = 12034;
constexpr int kAttributeNoteLabel = 12039;
constexpr int kSkillNameLabel = 12001;
constexpr int kAttributeTooltipDraw = 21526;
constexpr int kSkillTooltipDraw = 21527;

// Interface string groups and game texts.
constexpr int kHeroCaptionGroup = 6;      // 6/3-6/7
constexpr int kHeroTabGroup = 18;         // 18/0-18/5
constexpr int kAttributeNameGroup = 130;  // 130/0-130/3
constexpr int kCombatCaptionGroup = 307;  // 307/7 the level a skill waits for
constexpr int kCombatDetailGroup = 308;   // 308/6 the rank sum's caption
constexpr int kStatisticGroup = 309;
constexpr int kRetinuePlaceGroup = 310;
constexpr int kEquipmentCaptionGroup = 311;
constexpr int kRetinueLineGroup = 280;
constexpr int kLevelUpTextGroup = 5;      // 5/4-5/7
constexpr int kTournamentTextGroup = 234; // 234/7
constexpr int kAttributeNoteText = 38;
constexpr int kSkillNameText = 771;
constexpr int kRankNameText = 974;
constexpr int kOverallTitleText = 1055;
constexpr int kReductionText = 901, kSurchargeText = 900;

constexpr int kMedalGraphic = 102;
constexpr int kStatistics = 8;
constexpr int kRanks = 10;
constexpr int kLevelUpLines = 10;

// Where each of the eight statistics lies in the record, and the values its ranks 1-10 need.
struct StatisticRanks {
    int offset;
    std::array<int32_t, kRanks> thresholds;
};
extern const std::array<StatisticRanks, kStatistics> kStatisticRanks;
// The number of thresholds the value reaches (0-10).
int statisticRank(int line, int32_t value);

struct HeroInfoState {
    rules::HeroRecord* record = nullptr;
    int tab = 0;
    bool open = false;
};
HeroInfoState& heroInfoState();

void openHeroInfo(rules::HeroRecord& record);
void closeHeroInfo();
bool isHeroInfoOpen();
int onHeroInfoEvent(ui::InterfaceEvent& event);
void drawHeroPages();

struct TooltipBox {
    int x = 0, y = 0, width = 0, height = 0;
};
// The box of a level-up tooltip from its own left edge: moved left of the pointer (never left of
// x 8) when it would reach the screen's right edge, and above the pointer when its bottom would
// come within 30 pixels of the screen's bottom. Its top is the pointer's y - 40 otherwise.
TooltipBox placeTooltipBox(int left, int width, int height, int pointerX, int pointerY);

struct LevelUpState {
    bool skills = false;   // which of the two screens is open
    bool open = false;
    int points = 0;        // still to spend
    int startPoints = 0;   // a tournament hero's points at the opening
    bool tournament = false;
    std::array<int, kLevelUpLines> added{};  // per attribute or skill slot
    bool tooltipShown = false;
    int tooltipLine = -1;
    bool tooltipDivider = false;
    bool raiseHelp = false;
    char lines[rules::kAttributeHelpLines][rules::kHelpTextLineSize] = {};
    TooltipBox box;
};
LevelUpState& levelUpState();

// Where the skill screen's done leads in tournament mode once the game can start from the room;
// unset, the room's game is launched.
struct LevelUpExits {
    void (*launch)() = nullptr;
};
LevelUpExits& levelUpExits();

// Outside tournament mode the points are the current hero's unspent ones; a tournament call with
// -1 points gets 10.
void openAttributePoints(bool tournament, int points);
void openSkillPoints(bool tournament, int points);
int onAttributePointsEvent(ui::InterfaceEvent& event);
int onSkillPointsEvent(ui::InterfaceEvent& event);
// The skill slot whose icon lies under a screen point, -1 for none.
int skillIconAt(int x, int y);
void drawAttributeTooltip();
void drawSkillTooltip();

// Registers the draws of the pages and of the two tooltips.
void installHeroInfoDraws();

}  // namespace frontend
