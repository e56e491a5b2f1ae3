// The victory condition's set-up at the game start.
#include "frontend/victory_setup.h"

#include <cstring>
#include <string>

#include "campaign/trigger_table.h"
#include "campaign/unit_placement.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/text_format.h"
#include "frontend/start_placement.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "rules/type_records.h"
#include "ui/game_screen.h"
#include "world/building_stats.h"
#include "world/figures/figure_base.h"
#include "world/free_tile.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace frontend {

namespace {

// Row index and option value are the same number, so a new condition needs both a row and a higher
// count; setUpVictoryCondition turns away anything outside 0-12 before indexing.
constexpr int kConditionCount = 13;
constexpr int kNoTrigger = -1;

// One row per victory condition: the countdown (seconds, 0 none), whether the victory counters
// are shown, the trigger's condition type (-1: no trigger), value and time.
struct ConditionRow {
    // Drives the on-screen timer only; the trigger carries its own limit in `time`, so a timed row
    // states the same seconds twice and both must be changed together.
    int32_t countdown;
    bool counters;
    int condition;
    int16_t value;
    int16_t time;
};
// Row 8 reads: no countdown, counters shown, a trigger of type 19 with value 2500 and no time
// limit.
constexpr ConditionRow kConditions[kConditionCount] = {
    {0, false, kNoTrigger, 0, 0},       // 0: trigger 0 itself, below
    {300, false, 12, 0, 300},           // 1
    {300, false, 13, 0, 300},           // 2
    {0, false, 14, 0, 0},               // 3
    {1800, true, 15, 0, 1800},          // 4
    {1800, true, 16, 0, 1800},          // 5
    {300, false, 17, 0, 300},           // 6
    {0, true, 18, 0, 0},                // 7
    {0, true, 19, 2500, 0},             // 8
    {0, false, kNoTrigger, 0, 0},       // 9
    {0, false, kNoTrigger, 0, 0},       // 10: the race units
    {0, false, kNoTrigger, 0, 0},       // 11
    {0, true, 30, 0, 0},                // 12: the flags
};

// Races 0-19; the earlier revision knows the first 16.
constexpr const char* kVictoryUnits[20] = {"ATHX", "ATDX", "ATUX", "ATBX", "ATMX", "ATOX", "ATEX",
                                           "ATWX", "ATKX", "ATFX", "ATAX", "ATVX", "ATPX", "ATLX",
                                           "ATRX", "ATGX", "ATJX", "ATQX", "ATCX", "ATMX"};

// Half a tile is added to the tile's left edge, so tile 0 gives half a width and tile 2 gives two
// and a half widths.
int tileCentreX(int x) { return x * world::kTileWidth + world::kTileWidth / 2; }
int tileCentreY(int y) { return y * world::kTileHeight + world::kTileHeight / 2; }

// The standard victory trigger as the set-up prepares it before its condition is written.
void prepareVictoryTrigger(campaign::Trigger& t) {
    // The slot may still hold an old trigger, so it is wiped first and every field not named below
    // keeps its default.
    t = campaign::Trigger{};
    t.player = campaign::kEveryPlayer;
    t.value = 0;
    t.parameter = 0;
    t.requiredSwitches = 0;
    t.areaSize = 1;
    t.firedCount = 1;
    t.maximum = 1;
    t.code = campaign::kVictoryTriggerCode;
    t.conditional = 0;
    t.done = 0;
    t.areaX = t.areaY = -1;
}

// Condition 0: trigger 0 becomes the standard last-side-standing trigger.
void writeTriggerZero(campaign::TriggerTable& table) {
    // Only an empty table is raised to 1; a table of 5 stays at 5, so the triggers after the first
    // remain in play.
    if (table.count < 1) table.count = 1;
    campaign::Trigger& t = table.triggers[0];
    // The defaults go in first because the lines below overwrite some of what they set.
    campaign::setDefaultTriggerHeader(t);
    t.inUse = 1;
    t.conditional = 0;
    std::memset(t.name, 0, sizeof t.name);
    t.code = 0;
    t.firedCount = 1;
    t.maximum = 1;
    t.time = 0;
    t.areaX = t.areaY = -1;
    t.done = 0;
    // Only the in-use marks are cleared; the other fields of the actions stay as they were.
    for (campaign::TriggerAction& action : t.actions) action.inUse = 0;
}

// Appends the condition's trigger when the table has room.
void appendVictoryTrigger(campaign::TriggerTable& table, const ConditionRow& row) {
    // The count is also the index of the new slot, so both ends are checked. With a full table the
    // condition gets no trigger, but the caller still arms the timer and shows the counters.
    if (table.count < 0 || table.count >= campaign::kTriggerCount) return;
    campaign::Trigger& t = table.triggers[table.count];
    prepareVictoryTrigger(t);
    // The caller has already ruled out kNoTrigger; cast to uint16_t, -1 would become 65535.
    t.condition = static_cast<uint16_t>(row.condition);
    t.value = row.value;
    t.time = row.time;
    t.inUse = 1;
    // Raised last, once the slot is completely written.
    ++table.count;
}

// The six per-player counters: 0 for a side in the game, -1 (none) otherwise.
void showVictoryCounters() {
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        game::VictoryCounter& counter = game::sideGameState(side).victory;
        // Set for every player side; it is the count of 0 or -1 that tells a side in the game from
        // one that is absent or out.
        counter.shown = 1;
        counter.count = game::playerHeader(side).active && !game::sideGameState(side).out ? 0 : -1;
    }
    ui::initVictoryCounters(true);
}

// Condition 10: a unit of its race for every side in the game this machine acts for.
void placeVictoryUnits() {
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        // Sides this machine does not control are passed over, so it requests units only for those
        // it acts for.
        if (!header.active || !net::controlsPlayer(side)) continue;
        const rules::TypeCode code = victoryUnitCode(header.race);
        // An unknown race gives code 0, which leads to a null type, and the side then gets no
        // unit.
        const rules::ArmyType* type = code ? rules::findUnitType(code) : nullptr;
        if (!type) continue;
        int x = -1, y = -1;
        // On success x and y hold the chosen tile; on failure the side is skipped before its
        // placed mark is set.
        if (!campaign::placeUnit(header.startX, header.startY, x, y, type->moveLayer, type->footprint.height)) continue;
        // Marked when the request is about to go out, without waiting for the unit to exist.
        game::gameSetupValues().victoryUnitPlaced[side] = 1;
        net::CreateUnitRequest request;
        net::CreateUnitCommand& c = request.command;
        c.side = side;
        c.code = code;
        // The command carries a position inside the tile, not a tile number, and holds it in 16
        // bits, so the tile's centre has to fit that range.
        c.x = static_cast<int16_t>(tileCentreX(x));
        c.y = static_cast<int16_t>(tileCentreY(y));
        world::initUnitStats(side, code, c.stats);
        net::sendCreateUnit(request);
    }
}

// A free tile near a side's start for the flag, or kNoTile.
world::PackedTile flagTile(const game::PlayerHeader& header) {
    world::WorldState* world = world::currentWorld();
    if (!world) return world::kNoTile;
    world::FreeTileQuery query;
    query.x = header.startX;
    query.y = header.startY;
    // The search accepts a missing path context: it then runs with a null sector table.
    world::PathContext* context = world::unitPathContext();
    return world::findFreeTileNear(world->grid(), context ? &context->sectors : nullptr, query);
}

// Condition 12: the host puts a numbered flag near every side's start; the other machines learn
// the flags' number from the sides in the game.
void placeFlags() {
    // A reference into the setup store, so the increments below are the stored flag count itself.
    int16_t& count = flagBuildingCount();
    count = 0;
    // Only the host sends building requests; another machine counts one flag for each active side
    // and stops here.
    if (!net::isHost()) {
        for (int side = 0; side < game::kPlayerSideCount; ++side)
            if (game::playerHeader(side).active) ++count;
        return;
    }
    const rules::TypeCode code = rules::makeTypeCode(kFlagBuildingCode);
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        const world::PackedTile tile = flagTile(header);
        if (tile == world::kNoTile) continue;
        net::CreateBuildingRequest request;
        if (!world::initBuildingStats(side, code, request.stats)) continue;
        // The number comes from the flags sent so far, not from the side. If sides 0, 2 and 3 are
        // active and side 2 finds no tile, sides 0 and 3 get flags 1 and 2.
        const std::string name = core::formatText(core::gameText(kFlagNameText), {count + 1});
        // Clearing the field and copying at most one byte less than its size keeps the name
        // terminated; a longer name is cut.
        std::memset(request.stats.customName, 0, sizeof request.stats.customName);
        std::strncpy(request.stats.customName, name.c_str(), sizeof request.stats.customName - 1);
        request.code = code;
        request.side = side;
        request.x = static_cast<int16_t>(tileCentreX(world::packedTileX(tile)));
        request.y = static_cast<int16_t>(tileCentreY(world::packedTileY(tile)));
        request.noFill = true;  // the block carries the flag's name
        net::sendCreateBuilding(request);
        ++count;
    }
}

}  // namespace

// The bound depends on the revision: race 16 gives "ATJX" with 20 races but 0 with 16. Races 4 and
// 19 share "ATMX", so a code does not always lead back to one race.
rules::TypeCode victoryUnitCode(int race) {
    const int races = core::revision().id == core::RevisionId::Earlier ? 16 : 20;
    if (race < 0 || race >= races) return 0;
    return rules::makeTypeCode(kVictoryUnits[race]);
}

int16_t victoryCounter(int index) {
    return index >= 0 && index < 3 ? game::gameSetupValues().victoryCounters[index] : 0;
}
// Returns the stored value by reference, so a caller can change it as well as read it.
int16_t& flagBuildingCount() { return game::gameSetupValues().flagCount; }
// A side out of range counts as not placed, and clearing one does nothing.
bool victoryUnitPlaced(int side) {
    return side >= 0 && side < game::kSideCount && game::gameSetupValues().victoryUnitPlaced[side] != 0;
}
void clearVictoryUnitPlaced(int side) {
    if (side >= 0 && side < game::kSideCount) game::gameSetupValues().victoryUnitPlaced[side] = 0;
}

// Works from one table row: condition 4 appends a trigger of type 15 with time 1800, starts an
// 1800 second timer and shows the counters, while 9 and 11 go no further than zeroing the stored
// counters.
void setUpVictoryCondition() {
    game::GameSetupValues& values = game::gameSetupValues();
    // Done before the range check, so an unknown condition still leaves zeroed counters.
    for (int16_t& counter : values.victoryCounters) counter = 0;
    const int condition = game::gameOptions().victoryCondition;
    if (condition < 0 || condition >= kConditionCount) return;
    const ConditionRow& row = kConditions[condition];
    campaign::TriggerTable& table = campaign::triggerTable();
    // Condition 0 is tested first because its row also says kNoTrigger; it rewrites trigger 0 in
    // place instead of appending.
    if (condition == 0) writeTriggerZero(table);
    else if (row.condition != kNoTrigger) appendVictoryTrigger(table, row);
    if (row.countdown > 0) ui::setGameTimer(true, row.countdown);
    if (row.counters) showVictoryCounters();
    if (condition == 10) placeVictoryUnits();
    if (condition == 12) placeFlags();
}

}  // namespace frontend
