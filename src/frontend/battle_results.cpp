/*
 * Compares the sides of a finished battle in bars on four tabs. Opening the screen gathers the
 * sides' counters into one record, copies it into a second of the same layout, and then ranking
 * overwrites the copy's bar rows with percentages. The tabs write their captions from the first
 * record, while tick events grow the bars towards the second. Both records and the screen state
 * are single file-wide objects, so the order gather, copy, rank, open a tab matters. Leaving
 * closes the tab and the screen before control goes back to the victory or defeat screen.
 */
#include "frontend/battle_results.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/trigger_statistics.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/full_update.h"
#include "frontend/hero_experience.h"
#include "frontend/main_menu.h"
#include "frontend/victory_defeat.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace frontend {
namespace {

constexpr int kCentred = 1, kRightAligned = 2;
constexpr int kBackWaitMs = 700;
constexpr int kRankedHeroKills = 3, kRankedHeroEffects = 6, kHeroDiedCounter = 10;
// A marker that doesn't apply is not switched off: its picture is shifted by this much on both
// axes instead.
constexpr int kHiddenMarker = 100;
constexpr int kFrameX = 575, kFrameY = 197, kFrameWidth = 8, kFrameRowHeight = 50;
constexpr int kFrameControlWidth = 32, kFrameControlRowHeight = 49;
// The bar graphic of each player colour 0-5.
constexpr int32_t kColourBarGraphics[kMaxResultColumns] = {583, 580, 581, 582, 579, 584};
// The hint line of each tab button and of the back button after a victory and a defeat.
constexpr int kTabHints[kResultsTabs] = {2, 5, 4, 3};
constexpr int kVictoryHint = 0, kDefeatHint = 1;

// The real figures, which the captions show. The record after it has the same layout, so one row
// accessor serves both.
BattleResults results;
BattleResults fill;
BattleResultsState state;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
void clickSound() { net::playServices().playInterfaceClick(); }
void highlightSound() { audio::playVoice(audio::interfaceVoices()[audio::kHighlightVoice], 0, 0); }
std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

void setLabel(int screen, int id, int line, const std::string& value, int alignment = -1) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    if (alignment >= 0) m->setLabelAlignment(screen, id, line, alignment);
    m->setLabelText(screen, id, line, value.c_str());
}

// Clamps a 64-bit sum into 32 bits rather than letting it wrap: 2,000,000,000 + 1,000,000,000
// becomes 2,147,483,647.
int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- filling

bool activeSide(int side) { return game::playerHeader(side).active == 1; }

// Column 0 is the local side, then the other active player sides in side order; -1 for a side
// without a column.
std::array<int, game::kSideCount> sideColumns() {
    std::array<int, game::kSideCount> column;
    column.fill(-1);
    const int local = net::localSide();
    // With local side 2 and sides 0, 2 and 5 active, side 2 gets column 0, side 0 column 1 and
    // side 5 column 2. If the local side is inactive or out of range, column 0 falls to the first
    // active side.
    int next = 0;
    if (local >= 0 && local < game::kPlayerSideCount && activeSide(local)) column[static_cast<size_t>(local)] = next++;
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (side != local && activeSide(side)) column[static_cast<size_t>(side)] = next++;
    return column;
}

bool campaignBattle() { return game::gameMode() == game::kCampaign; }
// False outside a campaign battle and when the hook is unset, so the hook is tested before it is
// called.
bool hasBattleMapEntry(int side) {
    const BattleEndCampaignHooks& hooks = battleEndCampaignHooks();
    return campaignBattle() && hooks.sideHasBattleMapEntry && hooks.sideHasBattleMapEntry(side);
}
// Builds on the entry test, so the second hook is asked only about a side that has an entry.
bool noHeroSwitch(int side) {
    const BattleEndCampaignHooks& hooks = battleEndCampaignHooks();
    return hasBattleMapEntry(side) && hooks.sideHasNoHero && hooks.sideHasNoHero(side);
}

// The spent figure shown for resources 0 and 3: never above the gathered one, but 95 to 99 per
// cent of it (or all of it below 100). This machine alone shows it, so it rolls its own dice.
int32_t shownSpent(int32_t gathered, int32_t spent) {
    if (gathered >= spent) return spent;
    const int32_t d = core::rollMachineDice(1, 5, 0);
    // The division comes first and drops the remainder: gathered 1050 and a roll of 3 give 1050 -
    // 10 x 3 = 1020. Below 100 the quotient is 0, so the whole gathered figure is returned.
    return gathered - (gathered / 100) * d;
}

// Writes column c of the results for one side. The complete column table is passed in because the
// local side's pass also writes into the other sides' columns.
void fillSide(int side, int c, const std::array<int, game::kSideCount>& columns) {
    const size_t i = static_cast<size_t>(side);
    const char* playerName = game::sideGameState(side).playerName;
    const bool unnamed = playerName[0] == 0;
    // The precision limits how much is read, so a name that fills its whole field without a
    // terminator is not read past its end.
    std::snprintf(results.names[c], kResultNameChars, "%.*s", game::kPlayerNameBytes, playerName);
    results.levelUp[c] = unnamed ? 0 : sideLevelUp()[i];
    // Set before the hero figures, since the branch below and later the tabs depend on it. For
    // such a side an interface string then replaces the player name.
    state.noHero[c] = noHeroSwitch(side);
    if (state.noHero[c]) std::snprintf(results.names[c], kResultNameChars, "%s", text(kResultsTextGroup, 2).c_str());

    const rules::SideHeroRecord& hero = rules::sideHeroRecord(side);
    // A campaign side with a map entry shows zeros when it has no hero or no name. Outside the
    // campaign an unnamed side still shows what its record holds.
    if (hasBattleMapEntry(side) && (state.noHero[c] || unnamed)) {
        results.heroKills[c] = results.heroEffects[c] = results.heroLevel[c] = 0;
        results.heroBattles[c] = results.heroExperience[c] = 0;
        results.heroDied[c] = 0;
    } else {
        results.heroKills[c] = hero.eventCounters[kRankedHeroKills];
        results.heroEffects[c] = hero.eventCounters[kRankedHeroEffects];
        results.heroDied[c] = hero.eventCounters[kHeroDiedCounter];
        results.heroLevel[c] = hero.level;
        // The local side's figure is read from the current hero, the other sides' from their side
        // records.
        results.heroBattles[c] = side == net::localSide() ? rules::currentHero().value348() : hero.value20;
        results.heroExperience[c] = sideExperience()[i];
    }

    auto& row = results.statistics;
    const campaign::ResourceStatistics& resources = campaign::resourceStatistics(side);
    // Resources 0 and 3 pass their spent figure through shownSpent; resources 1 and 2 below show
    // theirs unchanged, even when it exceeds the gathered one.
    row[kResource0Gathered][c] = resources.gathered[0];
    row[kResource0Spent][c] = shownSpent(resources.gathered[0], resources.spent[0]);
    row[kResource3Gathered][c] = resources.gathered[3];
    row[kResource3Spent][c] = shownSpent(resources.gathered[3], resources.spent[3]);
    row[kResource1Gathered][c] = resources.gathered[1];
    row[kResource1Spent][c] = resources.spent[1];
    row[kResource2Gathered][c] = resources.gathered[2];
    row[kResource2Spent][c] = resources.spent[2];

    const campaign::UnitStatistics& units = campaign::unitStatistics(side);
    const campaign::BuildingStatistics& buildings = campaign::buildingStatistics(side);
    const int16_t captured = campaign::capturedBuildings(side);
    row[kUnitsCreated][c] = units.created;
    row[kUnitsLost][c] = units.lost;
    row[kEnemyUnitsKilled][c] = units.killed;
    // Captures have a row of their own, so they are taken out of this one: a count of 12 with 3
    // captured shows 9 built.
    row[kBuildingsBuilt][c] = buildings.built - captured;
    row[kBuildingsLost][c] = buildings.lost;
    row[kBuildingsDestroyed][c] = buildings.destroyed;
    row[kBuildingsCaptured][c] = captured;
    // These two rows are filled in the local side's pass alone. Each value goes into the
    // opponent's column, so a column tells how much of that side the local side destroyed.
    if (side == net::localSide()) {
        for (int other = 0; other < game::kSideCount; ++other) {
            const int column = columns[static_cast<size_t>(other)];
            if (column < 0) continue;
            row[kUnitsKilledByLocal][column] = units.opponents[other].total;
            row[kBuildingsDestroyedByLocal][column] = buildings.opponents[other].total;
        }
    }
    const int16_t colour = game::playerHeader(side).colour;
    // The colour indexes a table of six, so one outside 0-5 gets the empty bar graphic instead of
    // reading beyond the table.
    results.barGraphic[c] = colour >= 0 && colour < kMaxResultColumns ? kColourBarGraphics[colour] : kEmptyBarGraphic;
}

void fillBattleResults(int outcome) {
    // Clearing first matters: columns beyond the count and the rows that only the local side's
    // pass writes would otherwise keep figures of the previous battle.
    results = {};
    std::fill(std::begin(state.noHero), std::end(state.noHero), false);
    const std::array<int, game::kSideCount> columns = sideColumns();
    int count = 0;
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const int c = columns[static_cast<size_t>(side)];
        if (c < 0) continue;
        fillSide(side, c, columns);
        ++count;
    }
    results.columnCount = count;
    results.outcome = static_cast<uint8_t>(outcome);
    auto& row = results.statistics;
    for (int c = 0; c < count; ++c) {
        // The first operand is widened, which makes the whole sum 64-bit before it is clamped. The
        // totals add the displayed figures, so the spent total agrees with the adjusted values of
        // resources 0 and 3.
        row[kTotalGathered][c] = saturated(int64_t{row[kResource0Gathered][c]} + row[kResource3Gathered][c] +
                                           row[kResource1Gathered][c] + row[kResource2Gathered][c]);
        row[kTotalSpent][c] = saturated(int64_t{row[kResource0Spent][c]} + row[kResource3Spent][c] + row[kResource1Spent][c] +
                                        row[kResource2Spent][c]);
    }
}

// ---- the tabs

struct TabBar {
    bool hero;      // a hero row rather than a statistic row
    int which;      // the hero row (0 kills, 1 effects, 2 battles, 3 experience) or the statistic row
};
constexpr TabBar kHeroBars[] = {{true, 0}, {true, 1}, {true, 2}, {true, 3}};
constexpr TabBar kResourceBars[] = {{false, kResource0Gathered}, {false, kResource1Gathered}, {false, kResource3Gathered},
                                    {false, kResource2Gathered}, {false, kTotalGathered},     {false, kResource0Spent},
                                    {false, kResource1Spent},    {false, kResource3Spent},    {false, kResource2Spent},
                                    {false, kTotalSpent}};
// The position in these tables is the bar's index on the tab. The row of losses to the local side
// must stay last here and in the buildings table, because selfBar recognises it by being the last
// one.
constexpr TabBar kUnitBars[] = {{false, kUnitsCreated}, {false, kUnitsLost}, {false, kEnemyUnitsKilled}, {false, kUnitsKilledByLocal}};
constexpr TabBar kBuildingBars[] = {{false, kBuildingsBuilt},     {false, kBuildingsLost},     {false, kBuildingsDestroyed},
                                    {false, kBuildingsCaptured},  {false, kBuildingsDestroyedByLocal}};

struct TabBars {
    const TabBar* bars;
    int count;
};
// The counts bound the loops over the tables and must be changed along with them. A tab other than
// 0-2 is treated as the buildings tab.
TabBars tabBars(int tab) {
    switch (tab) {
        case 0: return {kHeroBars, 4};
        case 1: return {kResourceBars, 10};
        case 2: return {kUnitBars, 4};
        default: return {kBuildingBars, 5};
    }
}

// Takes the record as a parameter so that the same bar can give its real value from one record and
// its percentage from the other.
int32_t* heroRow(BattleResults& r, int which) {
    switch (which) {
        case 0: return r.heroKills;
        case 1: return r.heroEffects;
        case 2: return r.heroBattles;
        default: return r.heroExperience;
    }
}
int32_t* barRow(BattleResults& r, const TabBar& bar) { return bar.hero ? heroRow(r, bar.which) : r.statistics[bar.which]; }

// The units and buildings tabs show no bar of the local side against itself.
bool selfBar(int tab, int c, int b) { return (tab == 2 || tab == 3) && c == 0 && b == tabBars(tab).count - 1; }
// Only the heroes tab blanks a side without a hero; its resources, units and buildings are still
// compared.
bool hiddenHeroColumn(int tab, int c) { return tab == 0 && state.noHero[c]; }

void setMarker(int screen, int picture, int c, bool shown, int x) {
    if (ui::InterfaceManager* m = interface())
        m->setControlPictureOffset(screen, picture, c, shown ? x : kHiddenMarker, shown ? 0 : kHiddenMarker);
}

// Runs after the tab's screen has been opened. It goes through all six columns, not just the used
// ones, so that unused columns get the empty graphic and a blank caption.
void fillTab(int tab) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    const int screen = kHeroesTabScreen + tab;
    const TabBars bars = tabBars(tab);
    for (int c = 0; c < kMaxResultColumns; ++c) {
        const int row = kFirstResultRow + c;
        const bool used = c < results.columnCount;
        for (int b = 0; b < bars.count; ++b) {
            m->setControlGraphic(screen, row, b, used ? results.barGraphic[c] : kEmptyBarGraphic);
            std::string caption = " ";
            if (used) {
                caption = std::to_string(barRow(results, bars.bars[b])[c]);
                // The dash replaces the figure on the same bars that animateResultBars skips, so
                // such a bar has neither a number nor growth.
                if (selfBar(tab, c, b) || hiddenHeroColumn(tab, c)) caption = "-";
            }
            m->setBarCaption(screen, row, b, caption.c_str());
        }
        // The level labels and the two markers belong to the heroes tab, so the other tabs are
        // done with the column here.
        if (tab != 0) continue;
        std::string level;
        if (used) level = state.noHero[c] ? "-" : std::to_string(results.heroLevel[c]);
        setLabel(screen, kHeroLevelLabel, c, level, kCentred);
        const bool markers = used && !state.noHero[c];
        setMarker(screen, kHeroDiedPicture, c, markers && results.heroDied[c] == 1, 0);
        setMarker(screen, kLevelUpPicture, c, markers && results.levelUp[c] == 1, 24);
    }
}

// Records the tab even when there is no interface, since closing and animating both work from the
// recorded tab. It neither closes the previous tab nor restarts the bars; that is the caller's
// part.
void openTab(int tab) {
    ui::InterfaceManager* m = interface();
    state.tab = tab;
    if (!m) return;
    // Shifts the strip by one frame per tab, so tab 2 gives an offset of 140.
    m->setControlPictureOffset(kBattleResultsScreen, kTabStripPicture, 0, 0, kTabStripFrame * tab);
    const int screen = kHeroesTabScreen + tab;
    if (tab == 1) {
        FullUpdate update;
        if (gfx::Display* d = display()) d->loadGraphic(kResultsFrameGraphic);
        // This screen is opened twice: first to size the frame control to the number of columns, 3
        // columns giving 3 x 49 = 147, then closed and reopened with that size. The bars are
        // filled after the second opening. The FullUpdate object spans the whole sequence until
        // the return.
        m->openScreen(screen, 0, 0, kResultsTabDepth, nullptr);
        m->setControlSize(screen, kResultsFrameControl, 0, kFrameControlWidth, kFrameControlRowHeight * results.columnCount);
        m->closeScreen(screen);
        m->openScreen(screen, 0, 0, kResultsTabDepth, nullptr);
        fillTab(tab);
        return;
    }
    m->openScreen(screen, 0, 0, kResultsTabDepth, nullptr);
    fillTab(tab);
}

// Finds the screen through the recorded tab, so it has to run before openTab records another one.
void closeTab() {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kHeroesTabScreen + state.tab);
}

void clickTab(int tab) {
    clickSound();
    // A click on the open tab still sounds, but it neither reopens the screen nor restarts the
    // bars.
    if (tab == state.tab) return;
    closeTab();
    openTab(tab);
    // The new tab's bars grow from the start again; left at 100, the progress would keep
    // animateResultBars from moving them.
    state.barProgress = 0;
}

// The inner block ends the FullUpdate object before the victory or defeat screen resumes.
void leaveResults() {
    {
        FullUpdate update;
        clickSound();
        closeTab();
        // Marks the growth as finished, so a tick that still arrives does nothing to the closed
        // tab.
        state.barProgress = 100;
        if (ui::InterfaceManager* m = interface()) m->closeScreen(kBattleResultsScreen);
        state.open = false;
        platform::sleepMs(kBackWaitMs);
    }
    resumeVictoryDefeat();
}

// The hint stays as it was over a control that matches none of the branches; the nothing button is
// what clears it.
void hover(int control) {
    const int previous = state.hovered;
    state.hovered = control;
    if (control >= kFirstTabButton && control < kFirstTabButton + kResultsTabs) {
        setLabel(kBattleResultsScreen, kResultsHintLabel, 0, text(kResultsHintGroup, kTabHints[control - kFirstTabButton]));
    } else if (control == kResultsBackButton) {
        // Sounds only when the pointer arrives on the back button, not on repeated events while it
        // stays there.
        if (previous != kResultsBackButton) highlightSound();
        setLabel(kBattleResultsScreen, kResultsHintLabel, 0, text(kResultsHintGroup, results.outcome == 1 ? kVictoryHint : kDefeatHint));
    } else if (control == kResultsNothingButton) {
        setLabel(kBattleResultsScreen, kResultsHintLabel, 0, "");
    }
}

void drawFrameRequest(const ui::CustomDrawRequest&) { drawResultsFrame(); }

}  // namespace

int percentOfLeader(int32_t v, int32_t m) {
    // The zero test also guards the division below.
    if (v == m || m == 0) return 100;
    // The product is 64-bit because v x 100 leaves 32 bits once v exceeds 21,474,836. The result
    // is rounded down: 30 of 40 gives 75, 1 of 300 gives 0. A negative v with a positive m gives
    // 0.
    return static_cast<int>(std::clamp<int64_t>(int64_t{v} * 100 / m, 0, 100));
}

int percentOfPairLeader(int32_t v, int32_t m1, int32_t m2) { return percentOfLeader(v, std::max(m1, m2)); }

// Writes all six lines, so the names of an earlier battle with more sides are blanked.
void writeResultNames() {
    for (int c = 0; c < kMaxResultColumns; ++c)
        setLabel(kBattleResultsScreen, kResultNamesLabel, c, c < results.columnCount ? results.names[c] : "", kRightAligned);
}

// Reads the real figures and overwrites the matching rows of the fill record, for the used columns
// only. The record must have been copied from the results before, as its other fields are left
// alone.
void rankBattleResults() {
    const int count = std::clamp(results.columnCount, 0, kMaxResultColumns);
    auto leader = [&](const int32_t* row) {
        int32_t best = count > 0 ? row[0] : 0;
        for (int c = 1; c < count; ++c) best = std::max(best, row[c]);
        return best;
    };
    auto rankAgainst = [&](const int32_t* row, int32_t* out, int32_t m) {
        for (int c = 0; c < count; ++c) out[c] = percentOfLeader(row[c], m);
    };
    // One accessor picks the same row in both records. The unary plus turns each lambda into a
    // plain function pointer, which gives the list a single element type.
    for (int32_t* (*pick)(BattleResults&) : {+[](BattleResults& r) { return r.heroKills; }, +[](BattleResults& r) { return r.heroEffects; },
                                             +[](BattleResults& r) { return r.heroBattles; },
                                             +[](BattleResults& r) { return r.heroExperience; }})
        rankAgainst(pick(results), pick(fill), leader(pick(results)));
    auto& row = results.statistics;
    for (int single : {kUnitsCreated, kUnitsLost, kEnemyUnitsKilled, kBuildingsBuilt, kBuildingsLost, kBuildingsDestroyed, kBuildingsCaptured})
        rankAgainst(row[single], fill.statistics[single], leader(row[single]));
    constexpr int kPairs[][2] = {{kResource0Gathered, kResource0Spent},
                                 {kResource3Gathered, kResource3Spent},
                                 {kResource1Gathered, kResource1Spent},
                                 {kResource2Gathered, kResource2Spent},
                                 {kTotalGathered, kTotalSpent}};
    // Gathered and spent share one scale, so the two bars of a resource can be compared. With
    // leaders of 2000 gathered and 1500 spent, the side that spent 1500 fills to 75, not 100.
    for (const auto& pair : kPairs) {
        const int32_t m1 = leader(row[pair[0]]), m2 = leader(row[pair[1]]);
        for (int r : pair)
            for (int c = 0; c < count; ++c) fill.statistics[r][c] = percentOfPairLeader(row[r][c], m1, m2);
    }
    // These bars are shares of column 0's own total rather than of the best column: 5 units of one
    // side among 20 kills fill to 25.
    rankAgainst(row[kUnitsKilledByLocal], fill.statistics[kUnitsKilledByLocal], row[kEnemyUnitsKilled][0]);
    rankAgainst(row[kBuildingsDestroyedByLocal], fill.statistics[kBuildingsDestroyedByLocal], row[kBuildingsDestroyed][0]);
}

void animateResultBars() {
    if (state.barProgress >= 100) return;
    // The growth slows towards its end: 0 to 75 in steps of 15, on to 95 in steps of 5, then by
    // ones. That takes 5 + 4 + 5 = 14 ticks and lands exactly on 100.
    const int step = state.barProgress <= 60 ? 15 : state.barProgress <= 90 ? 5 : 1;
    if (ui::InterfaceManager* m = interface()) {
        const TabBars bars = tabBars(state.tab);
        const int screen = kHeroesTabScreen + state.tab;
        for (int c = 0; c < std::min(results.columnCount, kMaxResultColumns); ++c) {
            if (hiddenHeroColumn(state.tab, c)) continue;
            for (int b = 0; b < bars.count; ++b) {
                if (selfBar(state.tab, c, b)) continue;
                // Every bar gets the same step along with its own percentage from the fill record
                // as the value to grow to.
                m->adjustListEntryValue(screen, kFirstResultRow + c, b, step, barRow(fill, bars.bars[b])[c]);
            }
        }
    }
    state.barProgress += step;
}

// These four open a tab directly, without closing the one before or restarting the bars. A switch
// between open tabs goes through clickTab.
void showHeroesTab() { openTab(0); }
void showResourcesTab() { openTab(1); }
void showUnitsTab() { openTab(2); }
void showBuildingsTab() { openTab(3); }

// The height follows the column count when drawn, 3 columns giving 150. The graphic is loaded by
// openTab as the resources tab opens.
void drawResultsFrame() {
    if (gfx::Display* d = display())
        d->blitGraphic(kResultsFrameGraphic, 0, 0, kFrameWidth, kFrameRowHeight * results.columnCount, 0, kFrameX, kFrameY);
}

void showBattleResults(int outcome) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    // Registered before any screen opens, so the routine is known by the time the resources tab
    // needs its frame drawn.
    ui::registerCustomDrawRoutine(kResultsFrameDraw, drawFrameRequest);
    state.barProgress = 0;
    state.hovered = -1;
    // If the screen can't be opened, the function stops before marking itself open and before
    // gathering anything.
    if (!m->openScreen(kBattleResultsScreen, 0, 0, kResultsScreenDepth, onBattleResultsEvent)) return;
    state.open = true;
    for (int button : {kFirstTabButton, kFirstTabButton + 1, kFirstTabButton + 2, kFirstTabButton + 3, kResultsBackButton, kResultsNothingButton})
        m->setControlState(kBattleResultsScreen, button, 0, 0);
    setLabel(kBattleResultsScreen, kResultsHintLabel, 0, "", kCentred);
    setLabel(kBattleResultsScreen, kResultsTitleLabel, 0, text(kResultsTextGroup, 1), kCentred);
    fillBattleResults(outcome);
    // The copy carries the column count and the other unranked fields over. Ranking has to follow
    // it, since copying later would put raw figures where the bars expect percentages.
    fill = results;
    writeResultNames();
    rankBattleResults();
    showHeroesTab();
    m->redrawScreen(kBattleResultsScreen);
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    ui::showScreenHelp(kResultsHelpScreen, false);
}

bool isBattleResultsOpen() { return state.open; }

// Each kind of event is answered with 0. The bars depend on the tick events, which advance them
// one step each.
int onBattleResultsEvent(ui::InterfaceEvent& event) {
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control >= kFirstTabButton && event.control < kFirstTabButton + kResultsTabs) {
                clickTab(event.control - kFirstTabButton);
            } else if (event.control == kResultsBackButton) {
                leaveResults();
            }
            return 0;
        case ui::kEventKey:
            if (event.control == kKeyF1) ui::showScreenHelp(kResultsHelpScreen, true);
            return 0;
        case ui::kEventTick: animateResultBars(); return 0;
        case ui::kEventHighlightChanged: hover(event.control); return 0;
        default: return 0;
    }
}

// These hand out references to the live records, so their contents change when the next battle's
// results are shown.
const BattleResults& battleResults() { return results; }
const BattleResults& barFillRecord() { return fill; }
const BattleResultsState& battleResultsState() { return state; }

}  // namespace frontend
