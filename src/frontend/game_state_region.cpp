// The saved game's region of global game state: the writer, the reader with its checks, and the
// step that puts a checked copy in place.
#include "frontend/game_state_region.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "campaign/trigger_statistics.h"
#include "campaign/trigger_table.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "game/game_setup.h"
#include "game/scenario_header.h"
#include "net/control_authority.h"
#include "rules/fixed_state_region.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/resources.h"
#include "rules/rules_revision.h"
#include "rules/side_hero_record.h"
#include "view/game_view.h"

namespace frontend {
namespace {

// Saves and restores the game's global state as one block whose size depends on the program's
// revision. The fields are found by position alone, so each write function and its reader must go
// through the same fields in the same order and widths; changing one side means changing the
// other. Reading has two stages: the block is decoded into a RegionCopy and checked, and only then
// does apply put it over the running game. Writing first brings the current hero's equipment up to
// date, so it also changes live state.
constexpr size_t kScenarioPathBytes = 260;
constexpr size_t kSettingsBlockBytes = 564;
constexpr int kStatisticsSides = campaign::kStatisticsSides;
constexpr int16_t kHighestGameMode = game::kEditor;

// Everything the region holds, decoded; the running game takes it only once every check passed.
struct RegionCopy {
    std::string scenarioPath;
    // Filled in three steps: readTypeSection, readOptionsAndResearch and readSideState each decode
    // a part of it, and applyFixedState later takes it as a whole.
    rules::FixedStateCopy rules;
    game::PlayerHeader headers[game::kSideCount];
    game::PlayerSideTable sideTable;
    int16_t localSide = 0;
    uint8_t victoryUnitPlaced[game::kSideCount] = {};
    int16_t victoryCounters[3] = {};
    int16_t flagCount = 0;
    uint8_t gameOver = 0;
    uint8_t saveLock = 0;
    int16_t aggression[game::kSideCount][game::kSideCount] = {};
    rules::SideHeroRecord sideHeroes[game::kSideCount];
    rules::HeroRecord hero;
    game::GameOptions options;
    rules::ResourceLimits limits[game::kSideCount];
    int16_t questsDone[game::kSideCount] = {};
    std::array<uint8_t, game::kSideCount> computerSide{};
    campaign::TriggerTable triggers;
    int16_t triggerCount = 0;
    campaign::UnitStatistics unitStatistics[kStatisticsSides];
    campaign::BuildingStatistics buildingStatistics[kStatisticsSides];
    campaign::ResourceStatistics resourceStatistics[kStatisticsSides];
    int16_t captured[kStatisticsSides] = {};
    int16_t event7[kStatisticsSides] = {};
    int16_t event8[kStatisticsSides] = {};
    int32_t announcerThreshold = 0;
    int32_t mapWidth = 0;
    rules::QuestRecord quests[game::kSideCount];
    int32_t elapsedPlayTime = 0;
    int32_t playStartClock = 0;
    uint8_t eliminated[game::kPlayerSideCount] = {};
    uint16_t playerCount = 0;
    char playerNames[game::kPlayerSideCount][game::kPlayerNameBytes] = {};
    uint8_t alliance[game::kSideCount][game::kSideCount] = {};
    int16_t gameMode = 0;
    game::ScenarioHeader gameHeader;
};

// Holds the map width of the region applied last, and 0 until there has been one. Only apply sets
// it; loadedMapWidth passes it on.
int32_t& loadedWidth() {
    static int32_t width = 0;
    return width;
}

int32_t currentMapWidth() {
    // The view's width is preferred. Without a view, or while the view reports 0, the running
    // game's header supplies it. The reader refuses a width outside the scenario limits, so a 0
    // written here would make the region unreadable.
    if (const view::GameView* view = view::gameView(); view && view->mapWidth() > 0) return view->mapWidth();
    return game::gameHeader().width;
}

// ---- the writer's parts, in the region's order

void writeSideTables(platform::ByteWriter& out) {
    for (int side = 0; side < game::kSideCount; ++side) game::writePlayerHeader(out, game::playerHeader(side));
    const game::PlayerSideTable& table = game::playerSideTable();
    // Both directions of the mapping are stored, so a load does not have to derive one from the
    // other. The reader checks each against its own range.
    for (int32_t side : table.sideOfPlayer) out.i32(side);
    for (int32_t player : table.playerOfSide) out.i32(player);
    // The side number is a 16-bit value but takes four bytes in the region, as readSideTables
    // expects.
    out.i32(game::localPlayer());
    out.i32(table.localPlayerNumber);
    const game::GameSetupValues& values = game::gameSetupValues();
    for (uint8_t placed : values.victoryUnitPlaced) out.u8(placed);
    for (int16_t counter : values.victoryCounters) out.i16(counter);
    out.i16(values.flagCount);
    out.u8(values.gameOver);
    out.u8(values.saveLock);
    // The full square is written row by row, including each side's value towards itself; the
    // reader fills its rows in the same order.
    for (int a = 0; a < game::kSideCount; ++a)
        for (int b = 0; b < game::kSideCount; ++b) out.i16(game::sideAggression(a, b));
}

void writeHeroes(platform::ByteWriter& out) {
    std::vector<uint8_t> bytes;
    for (int side = 0; side < game::kSideCount; ++side) {
        // The buffer is shared by the sides and must hold just one record when it is written.
        // Bytes left from the side before would shift every later field.
        bytes.clear();
        rules::encodeSideHeroRecord(rules::sideHeroRecord(side), bytes);
        out.bytes(bytes.data(), bytes.size());
    }
    const std::span<const uint8_t> hero = rules::currentHero().bytes();
    out.bytes(hero.data(), hero.size());
    // The side hero object pointers: the objects are found again by the figures' chunks.
    out.zeros(4 * game::kSideCount);
    // The object-id range a new world hands out.
    out.i32(kWorldObjectIds);
    // The second half of the id range. Together with the value before it this makes the 8 bytes
    // that readHeroes skips along with the pointers.
    out.i32(0);
}

void writeOptionsAndResearch(platform::ByteWriter& out) {
    game::writeGameOptions(out, game::gameOptions());
    // The research state is split over two functions: the units and the research section are
    // written here, the movement and school bonuses in writeSideState. The readers are divided in
    // the same way.
    const rules::ResearchState& research = rules::researchState();
    for (const auto& side : research.chosenUnits)
        for (rules::TypeCode code : side) out.u32(code);
    for (rules::TypeCode code : research.offeredUnits) out.u32(code);
    rules::writeResearchSection(out);
}

void writeSideState(platform::ByteWriter& out) {
    const rules::ResearchState& research = rules::researchState();
    for (int16_t bonus : research.movementBonus) out.i16(bonus);
    for (const auto& side : research.schoolBonus)
        for (int16_t bonus : side) out.i16(bonus);
    for (int side = 0; side < game::kSideCount; ++side)
        for (int16_t limit : rules::resourceLimits(side).limits) out.i16(limit);
    for (int side = 0; side < game::kSideCount; ++side) out.i16(rules::questsDone(side));
    for (uint8_t flag : net::computerSideFlags()) out.u8(flag);
}

void writeStatistics(platform::ByteWriter& out) {
    // The three large records alternate by side, while the counters after them are grouped by
    // kind. The order is therefore units, buildings, resources of side 0, then of side 1 and so
    // on, followed by the captured counts of all sides, then event 7, then event 8.
    for (int side = 0; side < kStatisticsSides; ++side) {
        campaign::writeUnitStatistics(out, campaign::unitStatistics(side));
        campaign::writeBuildingStatistics(out, campaign::buildingStatistics(side));
        campaign::writeResourceStatistics(out, campaign::resourceStatistics(side));
    }
    for (int side = 0; side < kStatisticsSides; ++side) out.i16(campaign::capturedBuildings(side));
    for (int side = 0; side < kStatisticsSides; ++side) out.i16(campaign::sideEventCount(side, 7));
    for (int side = 0; side < kStatisticsSides; ++side) out.i16(campaign::sideEventCount(side, 8));
    out.i32(campaign::announcerThreshold());
}

void writeGameRecords(platform::ByteWriter& out) {
    out.i32(game::elapsedPlayTime());
    out.i32(game::playStartClock());
    for (int side = 0; side < game::kPlayerSideCount; ++side) out.u8(game::sideGameState(side).out);
    out.u16(game::playerCount());
    // Names go out at their full fixed length, whether or not a terminator comes earlier, so the
    // fields after them keep their place.
    for (int side = 0; side < game::kPlayerSideCount; ++side) out.bytes(game::sideGameState(side).playerName, game::kPlayerNameBytes);
    for (int a = 0; a < game::kSideCount; ++a)
        for (int b = 0; b < game::kSideCount; ++b) out.u8(game::gameSetupValues().alliance[a][b]);
    out.i16(game::gameMode());
    game::writeScenarioHeader(out, game::gameHeader());
    // The last-alert marker as a start leaves it: no alert yet, the local side's start tile.
    const game::PlayerHeader& local = game::playerHeader(game::localPlayer());
    // Three 16-bit values, the 6 bytes that readGameRecords skips.
    out.i16(-1);
    out.i16(static_cast<int16_t>(local.startX));
    out.i16(static_cast<int16_t>(local.startY));
}

// ---- the reader

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool readSideTables(platform::ByteReader& in, RegionCopy& copy) {
    bool ok = true;
    // The read stands before "&& ok" on purpose: turned round, one failed header would stop the
    // remaining ones from being read at all. The result still stays false once any header has
    // failed.
    for (game::PlayerHeader& header : copy.headers) ok = game::readPlayerHeader(in, header) && ok;
    // Plain values are not checked one by one. A read past the end is noticed through failed()
    // later on, and the ranges are left to valuesUsable.
    for (int32_t& side : copy.sideTable.sideOfPlayer) side = in.i32();
    for (int32_t& player : copy.sideTable.playerOfSide) player = in.i32();
    copy.localSide = static_cast<int16_t>(in.i32());
    copy.sideTable.localPlayerNumber = in.i32();
    for (uint8_t& placed : copy.victoryUnitPlaced) placed = in.u8();
    for (int16_t& counter : copy.victoryCounters) counter = in.i16();
    copy.flagCount = in.i16();
    copy.gameOver = in.u8();
    copy.saveLock = in.u8();
    for (auto& row : copy.aggression)
        for (int16_t& value : row) value = in.i16();
    return ok;
}

bool readHeroes(platform::ByteReader& in, RegionCopy& copy) {
    std::vector<uint8_t> bytes(rules::SideHeroRecord::kSize);
    for (rules::SideHeroRecord& record : copy.sideHeroes) {
        in.bytes(bytes.data(), bytes.size());
        // The failure test comes before the decoding because the buffer is reused: after a short
        // read it may still hold the previous side's bytes, which would decode as a valid record.
        if (in.failed() || !rules::decodeSideHeroRecord(bytes, record)) return false;
    }
    // The same buffer now takes the current hero, whose record has a different source for its
    // size; assign may still refuse the bytes.
    bytes.resize(static_cast<size_t>(rules::HeroRecord::size()));
    in.bytes(bytes.data(), bytes.size());
    if (in.failed() || !copy.hero.assign(bytes)) return false;
    in.skip(4 * game::kSideCount + 8);  // object pointers and the id range: a loaded world sets its own
    return !in.failed();
}

bool readOptionsAndResearch(platform::ByteReader& in, RegionCopy& copy) {
    if (!game::readGameOptions(in, copy.options)) return false;
    // This refers to the research inside the copy, not to the running game's, so a refusal later
    // on leaves the live research as it was.
    rules::ResearchState& research = copy.rules.research;
    for (auto& side : research.chosenUnits)
        for (rules::TypeCode& code : side) code = in.u32();
    for (rules::TypeCode& code : research.offeredUnits) code = in.u32();
    return rules::readResearchSection(in, copy.rules);
}

// Gives no result of its own; a region that ends in here is refused by a later test, at the latest
// by the failed() check at the end of readGameStateRegion.
void readSideState(platform::ByteReader& in, RegionCopy& copy) {
    rules::ResearchState& research = copy.rules.research;
    for (int16_t& bonus : research.movementBonus) bonus = in.i16();
    for (auto& side : research.schoolBonus)
        for (int16_t& bonus : side) bonus = in.i16();
    for (rules::ResourceLimits& limits : copy.limits)
        for (int16_t& limit : limits.limits) limit = in.i16();
    for (int16_t& done : copy.questsDone) done = in.i16();
    for (uint8_t& flag : copy.computerSide) flag = in.u8();
}

bool readStatistics(platform::ByteReader& in, RegionCopy& copy) {
    for (int side = 0; side < kStatisticsSides; ++side) {
        // Reads the three records side by side, as the writer alternates them, and stops at the
        // first one refused.
        if (!campaign::readUnitStatistics(in, copy.unitStatistics[side]) ||
            !campaign::readBuildingStatistics(in, copy.buildingStatistics[side]) ||
            !campaign::readResourceStatistics(in, copy.resourceStatistics[side]))
            return false;
    }
    for (int16_t& count : copy.captured) count = in.i16();
    for (int16_t& count : copy.event7) count = in.i16();
    for (int16_t& count : copy.event8) count = in.i16();
    copy.announcerThreshold = in.i32();
    return !in.failed();
}

bool readGameRecords(platform::ByteReader& in, RegionCopy& copy) {
    copy.elapsedPlayTime = in.i32();
    copy.playStartClock = in.i32();
    // The loop variable is the stored byte for a side being out of the game; it ends up in the
    // side's out field, not in any stream.
    for (uint8_t& out : copy.eliminated) out = in.u8();
    copy.playerCount = in.u16();
    for (auto& name : copy.playerNames) in.text(name, game::kPlayerNameBytes);
    for (auto& row : copy.alliance)
        for (uint8_t& allied : row) allied = in.u8();
    copy.gameMode = in.i16();
    if (!game::readScenarioHeaderBytes(in, copy.gameHeader)) return false;
    in.skip(6);  // the last-alert marker: the view starts without an alert
    return !in.failed();
}

// The values the game uses as indexes or sizes.
bool valuesUsable(const RegionCopy& copy) {
    // The limit follows the running revision: with 20 races, 0 to 19 pass and 20 is refused. The
    // same region can therefore pass under one revision and fail under another with fewer races.
    const int races = rules::rulesRevision().raceCount;
    for (const game::PlayerHeader& header : copy.headers)
        if (!inRange(header.race, 0, races - 1) || !inRange(header.colour, 0, game::kNeutralColour)) return false;
    // -1 passes as an entry without a side, and likewise below for a side without a player. The
    // local side and the local player number get no such exception, because the game needs both as
    // real indexes.
    for (int32_t side : copy.sideTable.sideOfPlayer)
        if (!inRange(side, -1, game::kPlayerSideCount - 1)) return false;
    for (int32_t player : copy.sideTable.playerOfSide)
        if (!inRange(player, -1, game::kMaxSessionPlayers - 1)) return false;
    return inRange(copy.localSide, 0, game::kPlayerSideCount - 1) &&
           inRange(copy.sideTable.localPlayerNumber, 0, game::kMaxSessionPlayers - 1) &&
           inRange(copy.playerCount, 0, game::kPlayerSideCount) && inRange(copy.triggerCount, 0, campaign::kTriggerCount) &&
           inRange(copy.mapWidth, kScenarioMinMapSize, kScenarioMaxMapSize) && inRange(copy.gameMode, 0, kHighestGameMode);
}

// Contains no checks and no way back, so it may run only after valuesUsable has accepted the copy;
// its values go straight into places the game uses as indexes and sizes.
void apply(const RegionCopy& copy) {
    game::currentScenarioFile() = copy.scenarioPath;
    rules::applyFixedState(copy.rules);
    for (int side = 0; side < game::kSideCount; ++side) game::playerHeader(side) = copy.headers[side];
    game::playerSideTable() = copy.sideTable;
    game::localPlayer() = copy.localSide;
    game::GameSetupValues& values = game::gameSetupValues();
    std::copy(std::begin(copy.victoryUnitPlaced), std::end(copy.victoryUnitPlaced), values.victoryUnitPlaced);
    std::copy(std::begin(copy.victoryCounters), std::end(copy.victoryCounters), values.victoryCounters);
    values.flagCount = copy.flagCount;
    values.gameOver = copy.gameOver;
    values.saveLock = copy.saveLock;
    // The byte count comes from the destination, so the array in RegionCopy has to keep the same
    // element type and dimensions. If only one of them grew, the copy would read past its source
    // or leave part of it behind. The alliance table below relies on the same match.
    std::memcpy(values.aggression, copy.aggression, sizeof values.aggression);
    for (int side = 0; side < game::kSideCount; ++side) rules::sideHeroRecord(side) = copy.sideHeroes[side];
    rules::currentHero() = copy.hero;
    game::gameOptions() = copy.options;
    for (int side = 0; side < game::kSideCount; ++side) {
        rules::resourceLimits(side) = copy.limits[side];
        rules::questsDone(side) = copy.questsDone[side];
        rules::questRecord(side) = copy.quests[side];
    }
    net::computerSideFlags() = copy.computerSide;
    campaign::triggerTable() = copy.triggers;
    for (int side = 0; side < kStatisticsSides; ++side) {
        campaign::unitStatistics(side) = copy.unitStatistics[side];
        campaign::buildingStatistics(side) = copy.buildingStatistics[side];
        campaign::resourceStatistics(side) = copy.resourceStatistics[side];
        campaign::capturedBuildings(side) = copy.captured[side];
        campaign::sideEventCount(side, 7) = copy.event7[side];
        campaign::sideEventCount(side, 8) = copy.event8[side];
    }
    campaign::announcerThreshold() = copy.announcerThreshold;
    // The width is only remembered here for loadedMapWidth; this step does not resize the view or
    // the world.
    loadedWidth() = copy.mapWidth;
    game::elapsedPlayTime() = copy.elapsedPlayTime;
    game::playStartClock() = copy.playStartClock;
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        game::SideGameState& state = game::sideGameState(side);
        // Of the side's game state only the out flag and the name come from the region; the other
        // fields keep what they hold.
        state.out = copy.eliminated[side];
        std::memcpy(state.playerName, copy.playerNames[side], game::kPlayerNameBytes);
    }
    game::playerCount() = copy.playerCount;
    std::memcpy(values.alliance, copy.alliance, sizeof values.alliance);
    game::gameMode() = copy.gameMode;
    game::gameHeader() = copy.gameHeader;
}

}  // namespace

// Writer and reader both ask this with the running revision, so they agree on where the region
// ends. Every revision other than Earlier gets the standard size.
size_t gameStateRegionSize(core::RevisionId revision) {
    return revision == core::RevisionId::Earlier ? kGameStateRegionSizeEarlier : kGameStateRegionSize;
}

int32_t loadedMapWidth() { return loadedWidth(); }

void writeGameStateRegion(platform::ByteWriter& out) {
    // The hero record stored with the game carries what the local hero holds now.
    // (A local side outside the player sides has no hero record of its own: its scratch record
    // would empty the hero's equipment.)
    if (const int local = game::localPlayer(); local >= 0 && local < game::kPlayerSideCount) {
        // Must happen before writeHeroes, which stores the current hero's bytes as they stand. It
        // changes the live hero as well as the saved one.
        rules::HeroRecord& hero = rules::currentHero();
        const rules::SideHeroRecord& record = rules::sideHeroRecord(local);
        for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) hero.setEquipment(slot, record.equipment[slot]);
    }

    // The writer may already hold earlier parts of the saved game, so the region's length is
    // measured from here and not from the start of the output.
    const size_t start = out.size();
    out.text(game::currentScenarioFile(), kScenarioPathBytes);
    rules::writeTypeSection(out);
    writeSideTables(out);
    writeHeroes(out);
    writeOptionsAndResearch(out);
    writeSideState(out);
    // The settings block: the program's own settings, which a load keeps.
    out.zeros(kSettingsBlockBytes);
    campaign::writeTriggerTable(out, campaign::triggerTable());
    out.i16(campaign::triggerTable().count);
    writeStatistics(out);
    out.i32(currentMapWidth());
    for (int side = 0; side < game::kSideCount; ++side) rules::writeQuestRecord(out, rules::questRecord(side));
    writeGameRecords(out);
    const size_t written = out.size() - start;
    const size_t size = gameStateRegionSize(core::revision().id);
    // Fills the region up to its fixed size: 900 bytes written of 1000 would get 100 zeros. The
    // test also keeps the unsigned subtraction from wrapping when the fields already reach the
    // size.
    if (written < size) out.zeros(size - written);
}

// With too few bytes left it returns false and takes nothing. Otherwise the whole region is
// consumed even if a check refuses it later, so the caller's reader then stands behind the region
// in either case.
bool readGameStateRegion(platform::ByteReader& in) {
    const size_t size = gameStateRegionSize(core::revision().id);
    if (in.remaining() < size) return false;
    std::vector<uint8_t> bytes(size);
    in.bytes(bytes.data(), size);
    // A reader of its own confines the decoding to the region: a section that runs too far fails
    // instead of taking bytes of whatever follows, and the zeros at the end may stay unread.
    platform::ByteReader region(bytes);

    // The copy holds records for all sides and the whole trigger table, so it lives on the heap
    // and not on the stack. It is freed on every return, including the refusals.
    const auto copy = std::make_unique<RegionCopy>();
    copy->scenarioPath = region.text(kScenarioPathBytes);
    // The calls must stay in the region's order, since each one starts where the one before
    // stopped; the first refusal ends the chain.
    if (!rules::readTypeSection(region, copy->rules) || !readSideTables(region, *copy) || !readHeroes(region, *copy) ||
        !readOptionsAndResearch(region, *copy))
        return false;
    readSideState(region, *copy);
    region.skip(kSettingsBlockBytes);
    if (!campaign::readTriggerTable(region, copy->triggers)) return false;
    copy->triggerCount = region.i16();
    if (!readStatistics(region, *copy)) return false;
    copy->mapWidth = region.i32();
    for (rules::QuestRecord& quest : copy->quests)
        if (!rules::readQuestRecord(region, quest)) return false;
    // The failed() test catches short plain reads that reported nothing themselves. valuesUsable
    // comes last because it looks at fields from all the parts, which must have been decoded by
    // then.
    if (!readGameRecords(region, *copy) || region.failed() || !valuesUsable(*copy)) return false;
    apply(*copy);
    return true;
}

}  // namespace frontend
