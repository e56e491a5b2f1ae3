// The shared free-cell search of the placement services, the start positions and heroes of the
// sides, and the illusion and unit-limit records.
#include "frontend/start_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "audio/announcer.h"
#include "campaign/unit_placement.h"
#include "core/dice.h"
#include "core/game_text.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/random_map.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/hero_record_commands.h"
#include "net/item_commands.h"
#include "net/player_commands.h"
#include "rules/computer_hero.h"
#include "rules/hero_record.h"
#include "rules/rules_revision.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "world/free_tile.h"
#include "world/map_queries.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace frontend {

namespace {

constexpr int kStartBestScore = -30000;
constexpr int kStartSpread = 8;   // the four points around a candidate that must be free
constexpr int kLevelSpread = 7;   // the points whose height must match the candidate's
constexpr int kCentreScoreChance = 20;
constexpr int kIllusionNameText = 57;
constexpr int kIllusionNameLength = 15;
constexpr int kUnitLimitEvent = 2;

// Terrain kinds a start may not touch: water, lava, chasms and the like.
bool forbiddenStartTerrain(int kind) { return kind == 3 || kind == 10 || kind == 6 || kind == 9 || kind == 5; }

int32_t packStart(int x, int y) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x));
}

int32_t rollStartDice(bool mapDice, int count, int sides, int base) {
    return mapDice ? rollMapDice(count, sides, base)
                   : core::rollDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), base);
}

bool pointUsable(const world::MovementGrid& grid, int x, int y) {
    return !grid.cellBlocked(x, y, 0, true, true, nullptr, nullptr) && !forbiddenStartTerrain(grid.view->tileTerrainKind(x, y));
}

bool crossLevel(const world::MapQueries& map, int x, int y) {
    const int h = map.tileHeight(x, y);
    return map.tileHeight(x + kLevelSpread, y) == h && map.tileHeight(x, y + kLevelSpread) == h &&
           map.tileHeight(x - kLevelSpread, y) == h && map.tileHeight(x, y - kLevelSpread) == h;
}

bool diagonalLevel(const world::MapQueries& map, int x, int y) {
    const int h = map.tileHeight(x, y);
    for (int dy : {-kLevelSpread, kLevelSpread})
        for (int dx : {-kLevelSpread, kLevelSpread})
            if (map.tileHeight(x + dx, y + dy) != h) return false;
    return true;
}

}  // namespace

// ---- start positions

bool acceptStartCandidate(const world::MovementGrid& grid, int x, int y, int tryNumber) {
    if (!grid.created || !grid.view) return false;
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{kStartSpread, 0}, std::pair{-kStartSpread, 0},
                                 std::pair{0, kStartSpread}, std::pair{0, -kStartSpread}})
        if (!pointUsable(grid, x + dx, y + dy)) return false;
    if (tryNumber < kCrossTestTries && !crossLevel(*grid.view, x, y)) return false;
    return tryNumber >= kDiagonalTestTries || diagonalLevel(*grid.view, x, y);
}

int startDistanceScore(int r) {
    if (r <= 24) return -10000;
    if (r < 50) return -1000;
    if (r < 64) return -500;
    if (r < 80) return r;
    return r + r / 2;
}

int32_t chooseStartPosition(int side, bool useMapDice) {
    const game::PlayerHeader& own = game::playerHeader(side);
    const int32_t keep = packStart(own.startX, own.startY);
    world::WorldState* world = world::currentWorld();
    if (!world || side < 0 || side >= game::kSideCount) return keep;
    const world::MovementGrid& grid = world->grid();
    if (!grid.created || !grid.view) return keep;
    const int w = grid.width, h = grid.height;
    if (w - 20 < 1 || h - 20 < 1) return keep;  // no room for a start away from the edges

    int best = kStartBestScore, bestX = -1, bestY = -1;
    // The best candidate of all, for a search in which none scores above the starting best.
    bool anyCandidate = false;
    int fallbackScore = 0, fallbackX = -1, fallbackY = -1;
    int totalTries = 0;
    for (int round = 0; round < kStartRounds; ++round) {
        int tries = 0, x = 0, y = 0;
        bool accepted = false;
        while (totalTries < kStartTryLimit) {
            ++tries;
            ++totalTries;
            x = rollStartDice(useMapDice, 1, w - 20, 10);
            y = rollStartDice(useMapDice, 1, h - 20, 10);
            if (acceptStartCandidate(grid, x, y, tries)) {
                accepted = true;
                break;
            }
        }
        if (!accepted) break;  // the search gave up: what the rounds found so far stands

        int score = rollStartDice(useMapDice, 1, 100, 0) >= kCentreScoreChance ? std::abs(h / 2 - y) + std::abs(w / 2 - x) : h / 2;
        for (int j = 0; j < side; ++j) {
            const game::PlayerHeader& other = game::playerHeader(j);
            if (!other.active) continue;
            score += startDistanceScore(std::abs(x - other.startX) + std::abs(y - other.startY));
        }
        if (score > best) {
            best = score;
            bestX = x;
            bestY = y;
        }
        if (!anyCandidate || score > fallbackScore) {
            anyCandidate = true;
            fallbackScore = score;
            fallbackX = x;
            fallbackY = y;
        }
    }
    if (bestX >= 0) return packStart(bestX, bestY);
    if (anyCandidate) return packStart(fallbackX, fallbackY);
    return keep;
}

// ---- the sides' heroes

void placeSideHero(int side) {
    if (side < 0 || side >= game::kPlayerSideCount) return;
    if (game::gameHeader().flag331 == 0 || game::gameOptions().optionSwitch[game::kNoHeroesSwitch]) return;
    if (!net::controlsPlayer(side)) return;
    rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    const game::PlayerHeader& header = game::playerHeader(side);
    int cellX = -1, cellY = -1;
    if (!campaign::placeUnit(header.startX, header.startY, cellX, cellY, 0, 1)) {
        sideHeroAbsent(side) = 1;
        return;
    }
    sideHeroAbsent(side) = 0;

    const bool computer = side != game::localPlayer();
    rules::HeroRecord hero;
    if (computer) {
        // Only the machine that plays the side builds its hero, and what it rolls travels in the
        // commands below: its own generator, so the shared dice stay in step with the others.
        hero = core::withMachineDice([side] { return rules::buildComputerHero(side); });
        hero.setValue348(1);
    } else {
        hero = rules::currentHero();
    }
    game::SideGameState& state = game::sideGameState(side);
    std::memset(state.playerName, 0, sizeof state.playerName);
    std::strncpy(state.playerName, hero.name(), sizeof state.playerName - 1);

    net::PlayerName name;
    std::strncpy(name.name, hero.name(), sizeof name.name - 1);
    name.side = static_cast<int16_t>(side);
    name.value = static_cast<int16_t>(hero.value348());
    const std::vector<uint8_t> payload = net::packPlayerName(name);
    world::unitServices().sendCommand(net::kSidePlayerNameCode, payload.data(), static_cast<uint32_t>(payload.size()), true);

    rules::setSideHero(&hero, side, true);
    record.abilityValues[6] = static_cast<int16_t>(record.attributes[3] + 5);

    rules::SideSpecialSkills& skills = rules::sideSpecialSkills(side);
    for (int i = 0; i < rules::kSpecialSkillSlots; ++i) {
        skills.active[i] = hero.specialSkillChosen(i) ? 1 : 0;
        skills.index[i] = hero.specialSkill(i);
    }
    // The hero's items reach every machine's record by command once its unit exists (the local
    // hero's at the first display). Until then the places are empty on this machine as on every
    // other: no command carries the rest of an item slot, so nothing of it may stay here alone.
    rules::ItemSlot equipment[rules::kEquipmentSlots] = {};
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) {
        record.equipment[slot] = {};
        if (computer) equipment[slot] = hero.equipment(slot);
    }
    net::holdStartEquipment(side, equipment);

    world::UnitStats stats;
    stats.level = 0;
    stats.experience = 0;
    stats.typeIndex = static_cast<int16_t>(rules::typeTables().armyCount);
    world::setUnitName(stats, hero.name());
    stats.flags[0] = 1;
    stats.flags[1] = 0;
    stats.flags[2] = 0;
    stats.flags[3] = 1;
    stats.combat = 10;
    stats.speed = record.speed;
    stats.armour = record.armour;
    stats.fifth = record.fifthValue;
    stats.resistance = record.resistance;
    stats.damage = record.damage;
    stats.damageKind = record.damageKind;
    stats.maxHitPoints = stats.hitPoints = record.maxHitPoints;
    stats.range = 0;
    stats.resistantKind = stats.vulnerableKind = -1;
    stats.specialAttack = 0;
    stats.growthCounter = 0;
    stats.value118 = 0;
    stats.hero = 1;
    stats.condition = 0;
    stats.value128 = 0;
    stats.side = static_cast<int16_t>(side);

    net::sendSideHeroRecord(record, side);
    net::CreateUnitRequest request;
    request.command.side = side;
    request.command.code = record.heroTypeCode;
    int px = 0, py = 0;
    view::GameView::tileCentrePixel(cellX, cellY, px, py);
    request.command.x = static_cast<int16_t>(px);
    request.command.y = static_cast<int16_t>(py);
    request.command.stats = stats;
    request.command.retinue = 0;
    request.command.retinueSlot = -1;
    request.skipFill = true;
    net::sendCreateUnit(request);
    net::sendHeroStats(side);
}

uint8_t& sideHeroAbsent(int side) {
    static uint8_t absent[game::kSideCount + 1] = {};
    return absent[side >= 0 && side < game::kSideCount ? side : game::kSideCount];
}

// ---- small records

void initIllusionStats(int side, rules::TypeCode code, world::UnitStats& s) {
    s.experience = 0;
    s.typeIndex = -1;
    const rules::TypeTables& tables = rules::typeTables();
    const int rows = std::min<int>(tables.armyCount + rules::rulesRevision().raceCount, rules::kArmyTypeRows);
    const rules::ArmyType* type = nullptr;
    for (int row = 0; row < rows; ++row)
        if (tables.armies[row].code == code) {
            s.typeIndex = static_cast<int16_t>(row);
            type = &tables.armies[row];
            break;
        }
    char name[kIllusionNameLength + 1] = {};
    if (const char* text = core::gameText(kIllusionNameText)) std::strncpy(name, text, kIllusionNameLength);
    world::setUnitName(s, name);
    s.flags[0] = 1;
    s.flags[1] = 0;
    s.flags[2] = 0;
    s.flags[3] = 0;
    s.hero = 0;
    s.side = static_cast<int16_t>(side);
    s.level = 0;
    s.condition = 0;
    s.value128 = 0;

    const rules::ArmyType none;
    world::copyTypeValues(type ? *type : none, s);

    // A shadow of the unit: one point of combat, no resistance, a quarter of its hit points,
    // one point of damage at half its range, no armour and no resistant or vulnerable kind.
    s.combat = 1;
    s.resistance = 0;
    s.maxHitPoints = s.hitPoints = static_cast<int16_t>(s.maxHitPoints / 4);
    s.damage = 1;
    s.range = static_cast<int16_t>(s.range / 2);
    s.resistantKind = -1;
    s.vulnerableKind = -1;
    s.armour = 0;
    if (!world::oneOf(code, {"AADR", "AADW", "AADG", "AADC", "AADU", "AADB"})) s.value118 = 1;
    s.fromTable = 0;
}

void announceUnitLimit(bool quiet) {
    if (!quiet) audio::announce(kUnitLimitEvent);
}

}  // namespace frontend
