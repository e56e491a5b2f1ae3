/*
 * Keeps the computer players of a game in seven slots, fills them on the host and gives one player
 * a turn per scheduling step. A new set is filled and given its personalities before it is
 * installed, so the hooks that go through the installed set never meet a half-made one. The value
 * tables are built from the type tables before the first player is made, and planners of sides 0-5
 * are handed the set's settings store. Damage reports go to the damaged side's player, and the
 * figures of the world feed a threat map shared by the sides.
 */
#include "ai/computer_player_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ai/computer_player.h"
#include "ai/race_variants.h"
#include "core/game_clock.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "rules/army_config.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace ai {

namespace {

// Sums are formed in 64 bits and saturate here, so an oversized value stays at the limit instead
// of wrapping to the other sign.
int32_t clampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The floating-point root is only a first guess, as a double cannot hold every 64-bit integer; the
// two loops then step to the exact floor. For n = 24 the guess 4.89 is cut to 4, and since 25 > 24
// it stays 4.
int isqrt64(int64_t n) {
    if (n <= 0) return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return static_cast<int>(std::min<int64_t>(r, std::numeric_limits<int>::max()));
}

// The largest entry is for offsets 99 and 99: the root of 19602 is cut to 140, which fits 16 bits
// easily.
struct DistanceTable {
    int16_t entries[kDistanceTableSize][kDistanceTableSize];
    DistanceTable() {
        for (int a = 0; a < kDistanceTableSize; ++a)
            for (int b = 0; b < kDistanceTableSize; ++b) entries[a][b] = static_cast<int16_t>(isqrt64(a * a + b * b));
    }
};

std::unique_ptr<ComputerPlayerSet>& installedSet() {
    static std::unique_ptr<ComputerPlayerSet> set;
    return set;
}

}  // namespace

int tableDistance(int a, int b) {
    static const DistanceTable table;
    // Widening before the negation gives even the lowest int a valid magnitude. Offsets 3 and -4
    // read entry [3][4], which is 5.
    const int64_t x = a < 0 ? -static_cast<int64_t>(a) : a;
    const int64_t y = b < 0 ? -static_cast<int64_t>(b) : b;
    if (x < kDistanceTableSize && y < kDistanceTableSize) return table.entries[x][y];
    return isqrt64(x * x + y * y);
}

// Damage counts half and hit points a quarter, each rounded down by its shift. Damage 20, hit
// points 100, range 5, combat 10 and speed 8 give 10 + 25 + 5 + 10 + 8 = 58.
int32_t unitValueOf(const UnitValueInputs& in) {
    return clampTo32((static_cast<int64_t>(in.damage) >> 1) + (static_cast<int64_t>(in.hitPoints) >> 2) + in.range +
                     in.combat + in.speed);
}

// A building that does no damage is worth 0 however sturdy it is. Otherwise hit points count twice
// and the other three values four times: combat 10, second 5, damage 20 and hit points 100 give
// (35 * 2 + 100) * 2 = 340.
int32_t buildingValueOf(const BuildingValueInputs& in) {
    if (in.damage <= 0) return 0;
    return clampTo32(((static_cast<int64_t>(in.combat) + in.second + in.damage) * 2 + in.hitPoints) * 2);
}

void TypeValueTables::build() {
    const rules::TypeTables& tables = rules::typeTables();
    // Ordinary and hero rows share one index, and rows past the limit get no entry, so a lookup of
    // them answers the outside value.
    const int unitRows = std::clamp(tables.armyCount + rules::heroCount(), 0, kUnitValueRows);
    const int buildingRows = std::clamp<int>(tables.buildingCount, 0, kBuildingValueRows);
    units_.assign(static_cast<size_t>(unitRows), 0);
    buildings_.assign(static_cast<size_t>(buildingRows), 0);
    for (int i = 0; i < unitRows; ++i) {
        const rules::ArmyType& t = tables.armies[i];
        units_[static_cast<size_t>(i)] =
            unitValueOf({t.attackValues.damage, t.baseStats[rules::kHitPoints], t.attackValues.range,
                         t.baseStats[rules::kCombatValue], t.baseStats[rules::kSpeed]});
    }
    for (int i = 0; i < buildingRows; ++i) {
        const rules::BuildingType& t = tables.buildings[i];
        // The braces follow the field order of BuildingValueInputs; the speed stat goes into
        // `second`.
        buildings_[static_cast<size_t>(i)] = buildingValueOf(
            {t.baseStats[rules::kCombatValue], t.baseStats[rules::kSpeed], t.baseStats[rules::kHitPoints], t.attackValues.damage});
    }
    built_ = true;
}

void TypeValueTables::clear() {
    units_.clear();
    buildings_.clear();
    built_ = false;
}

// Before the tables are built, or after they are cleared, every index counts as outside and gives
// 200.
int32_t TypeValueTables::unitTypeValue(int index) const {
    return index >= 0 && static_cast<size_t>(index) < units_.size() ? units_[static_cast<size_t>(index)]
                                                                     : kOutsideTypeValue;
}

int32_t TypeValueTables::buildingTypeValue(int index) const {
    return index >= 0 && static_cast<size_t>(index) < buildings_.size() ? buildings_[static_cast<size_t>(index)]
                                                                         : kOutsideTypeValue;
}

ComputerPlayerSet::ComputerPlayerSet() : updateThreatMap(&updateWorldThreatMap) {}

// Members are destroyed in reverse order, which would free the settings store before the players.
// Emptying the slots first keeps the store alive as long as the planners that hold a pointer to
// it.
ComputerPlayerSet::~ComputerPlayerSet() { destroyComputerPlayers(); }

std::unique_ptr<ComputerPlayer> ComputerPlayerSet::newPlayer(int race, int side) {
    if (makePlayer) return makePlayer(race, side);
    // The neutral slot has no settings record, so its planner gets a null store.
    std::unique_ptr<ProductionPlanner> planner =
        makeProductionPlanner(race, side, side == kNeutralSlot ? nullptr : &settings_);
    if (!planner) return nullptr;
    return std::make_unique<ComputerPlayer>(side, std::move(planner), this);
}

void ComputerPlayerSet::createComputerPlayers() {
    if (!values_.built()) values_.build();
    // The slots are emptied before the host test, so a machine that is not the host ends with no
    // players but with its value tables built.
    for (auto& p : players_) p.reset();
    if (!net::isHost()) return;
    for (int side = 0; side < kNeutralSlot; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active || !net::computerSideFlags()[static_cast<size_t>(side)]) continue;
        // A side with a race outside 0-19 is skipped and the loop goes on, unlike a failed
        // creation, which ends it.
        if (header.race < 0 || header.race > 19) continue;
        players_[static_cast<size_t>(side)] = newPlayer(header.race, side);
        // A player that could not be made leaves it and every later slot empty.
        if (!players_[static_cast<size_t>(side)]) return;
    }
    players_[kNeutralSlot] = newPlayer(0, kNeutralSlot);
}

void ComputerPlayerSet::destroyComputerPlayers() {
    for (auto& p : players_) p.reset();
    settings_.freeAiSettings();
    values_.clear();
}

bool ComputerPlayerSet::createComputerPlayer(int side) {
    if (side < 0 || side >= kComputerSlots || !net::computerSideFlags()[static_cast<size_t>(side)]) return false;
    std::unique_ptr<ComputerPlayer>& slot = players_[static_cast<size_t>(side)];
    // An existing player keeps its roster, requests and grudges when the side is handed over
    // again.
    if (slot) return true;
    if (!values_.built()) values_.build();
    // The neutral side must branch off here, as the personality names below have entries for sides
    // 0-5 only.
    if (side == kNeutralSlot) {
        slot = newPlayer(0, side);
        return slot != nullptr;
    }
    const int race = game::playerHeader(side).race;
    if (race < 0 || race > 19) return false;
    slot = newPlayer(race, side);
    if (!slot) return false;
    const std::string& name = personalityNames_[static_cast<size_t>(side)];
    applyPersonality(*slot, name.empty() ? std::string() : locatePersonality(name.c_str(), name.size() + 1));
    return true;
}

void ComputerPlayerSet::applyAiPersonalities(const std::array<const char*, 6>& names, size_t fieldSize) {
    for (int slot = 0; slot < 6; ++slot) {
        const char* name = names[static_cast<size_t>(slot)];
        // The length is bounded by the field, so a 32-byte name without a terminator is read as 32
        // characters. The name is kept even when the slot is empty, for a side handed over later.
        personalityNames_[static_cast<size_t>(slot)] = name ? std::string(name, strnlen(name, fieldSize)) : std::string();
        ComputerPlayer* p = players_[static_cast<size_t>(slot)].get();
        if (!p) continue;
        applyPersonality(*p, name ? locatePersonality(name, fieldSize) : std::string());
    }
}

void ComputerPlayerSet::applyPersonality(ComputerPlayer& player, const std::string& path) {
    ProductionPlanner& planner = player.planner();
    planner.personalityPath = path.substr(0, 259);
    if (player.side() >= 0 && player.side() < kAiSettingsSlots)
        settings_.getAiSettings(player.side(), planner.personalityPath.empty() ? nullptr : planner.personalityPath.c_str());
    // The weights are re-applied after the settings are loaded, and the production order is
    // computed last.
    player.applyUnitWeights();
    player.applyResearchWeights();
    planner.computeProductionOrder();
}

void ComputerPlayerSet::runComputerPlayers(int gameScreenState) {
    if (gameScreenState < kRunningScreenState) return;
    // With four phases the threat map is refreshed on steps 1, 5, 9 and so on, whether or not a
    // player is found below.
    if (phase_ == 0 && updateThreatMap) updateThreatMap();
    phase_ = (phase_ + 1) % kSchedulePhases;
    const int previous = nextSlot_;
    int slot = previous;
    // The search starts after the last slot served and may come back to it, so a lone player gets
    // each step. With players in slots 0, 2 and 6 and `nextSlot_` 0, the turns go 2, 6, 0, 2.
    do {
        slot = (slot + 1) % kComputerSlots;
    } while (!players_[static_cast<size_t>(slot)] && slot != previous);
    if (!players_[static_cast<size_t>(slot)]) return;
    // The slot is stored before the test for a side that is out. Otherwise the next search would
    // stop at that same slot again and no later player would get a turn.
    nextSlot_ = slot;
    if (slot < kNeutralSlot && game::sideGameState(slot).out) return;
    players_[static_cast<size_t>(slot)]->takeComputerTurn();
}

void ComputerPlayerSet::noteDamageFromSide(int damagedSide, int damage, int attackerSide) {
    if (damagedSide < 0 || damagedSide >= kComputerSlots) return;
    if (ComputerPlayer* p = players_[static_cast<size_t>(damagedSide)].get()) p->addGrudge(damage, attackerSide);
}

ComputerPlayer* ComputerPlayerSet::player(int slot) const {
    return slot >= 0 && slot < kComputerSlots ? players_[static_cast<size_t>(slot)].get() : nullptr;
}

bool ComputerPlayerSet::anyPlayers() const {
    return std::any_of(players_.begin(), players_.end(), [](const auto& p) { return p != nullptr; });
}

ComputerPlayerSet* computerPlayerSet() { return installedSet().get(); }

// After the swap the argument holds the old set; a caller that drops the result thereby destroys
// that set and its players.
std::unique_ptr<ComputerPlayerSet> exchangeComputerPlayerSet(std::unique_ptr<ComputerPlayerSet> set) {
    std::swap(installedSet(), set);
    return set;
}

void updateWorldThreatMap() {
    world::PathContext* paths = world::unitPathContext();
    world::FigureMap* figures = world::figureMap();
    if (!paths || !figures || !paths->sectors.built()) return;
    std::vector<world::ThreatSource> sources;
    figures->forEachFigure([&](world::Figure& figure) {
        world::GameObject* owner = figure.owner;
        // Figures without an owner, or whose owner's side is outside 0-6, add no threat.
        if (!owner || owner->side < 0 || owner->side >= kComputerSlots) return;
        int16_t attack[3] = {};
        int value = 0;
        if (owner->kind == world::kUnit) {
            const auto& unit = static_cast<const world::Unit&>(*owner);
            unit.attackRecord(attack, 1);
            value = world::unitThreatValue(attack[0], attack[2], unit.moveSpeed(1), unit.maxHitPoints(1), unit.combatValue(1));
        } else if (owner->kind == world::kBuilding) {
            owner->attackRecord(attack, 1);
            value = world::buildingThreatValue(attack[0], attack[2], owner->maxHitPoints(1));
        } else {
            return;
        }
        sources.push_back({figure.tileX, figure.tileY, owner->side, value});
    });
    // One bit per active side: sides 0, 2 and 6 give 1 + 4 + 64 = 69.
    unsigned inPlay = 0;
    for (int s = 0; s < kComputerSlots; ++s)
        if (game::playerHeader(s).active) inPlay |= 1u << s;
    paths->sectors.updateThreatMap(static_cast<uint32_t>(core::gameTime()), sources, inPlay);
}

void createGameComputerPlayers(const std::array<const char*, 6>& names) {
    // The old set goes before the new one is built, so until the last line the hooks find no set
    // and do nothing.
    exchangeComputerPlayerSet(nullptr);
    auto set = std::make_unique<ComputerPlayerSet>();
    set->createComputerPlayers();
    set->applyAiPersonalities(names);
    exchangeComputerPlayerSet(std::move(set));
}

void freeGameComputerPlayers() { exchangeComputerPlayerSet(nullptr); }

void handOverSideToComputer(int side) {
    if (ComputerPlayerSet* set = computerPlayerSet()) set->createComputerPlayer(side);
}

void rebuildGameComputerPlayers() {
    exchangeComputerPlayerSet(nullptr);
    auto set = std::make_unique<ComputerPlayerSet>();
    set->createComputerPlayers();
    exchangeComputerPlayerSet(std::move(set));
}

}  // namespace ai
