// The retinue's units when play starts: the hero's chosen members and the recruits, the computer
// sides' armies, the race start units and mercenary companies. Every point near a start comes
// from this machine's own dice: each machine places only what it acts for, and the positions
// travel in the creation commands.
#include <algorithm>
#include <cstring>
#include <vector>

#include "campaign/campaign_rules.h"
#include "campaign/unit_placement.h"
#include "core/dice.h"
#include "core/revision.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "frontend/retinue_tables.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/clock.h"
#include "rules/battle_map.h"
#include "rules/campaign_answers.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"
#include "rules/type_records.h"
#include "world/experience.h"
#include "world/figures/figure_base.h"
#include "world/world_state.h"

namespace frontend {
namespace {

// Read as one ten-sided die plus the shift, a roll gives offsets from -4 to 5 on each axis, so the
// point can be the start itself and leans one cell towards the higher coordinates.
constexpr int kPointSides = 10;
constexpr int kPointShift = -5;
constexpr int kEdgeMargin = 5;
constexpr int kStartUnitsSwitch = 6;
constexpr uint32_t kUnitPauseMs = 5;
constexpr uint32_t kBatchPauseMs = 50;
// The long pause comes on top of the short one: twelve units ask for 12 * 5 + 50 = 110 ms of
// waiting in all.
constexpr int kBatchUnits = 12;
constexpr int kFreshFlagByte = 2;
constexpr int kTopAiLevel = 8;
constexpr int kTopAiLevelEarlier = 7;
// Draws 1 to 10 ask for a company of the side's own race, later ones for any race, and drawCompany
// gives up after draw 21.
constexpr int kCompanionDraws = 10;

std::size_t at(int index) { return static_cast<std::size_t>(index); }

bool networkGame() { return game::gameMode() == game::kMultiplayer && net::activeSession() != nullptr; }
bool campaignBattle() { return game::gameMode() == game::kCampaign; }
bool startUnitsOn() { return game::gameOptions().optionSwitch[kStartUnitsSwitch] != 0; }
int localSide() { return game::localPlayer(); }

// The world of the game is gone (the host left while the units were being created).
bool gameGone() { return !world::currentWorld() || net::startHandshake().abandoned; }

// Counts units across all sides of one placement run, so the batch pause falls on every twelfth
// unit whoever owns it. Both placement entry points set it back to 0, and only network games
// advance it.
int& unitsCreated() {
    static int count = 0;
    return count;
}

// After each unit of a network game: the waits, then one pump of the network. False once the
// game is gone: the caller stops.
bool paceNetwork() {
    if (!networkGame()) return !gameGone();
    platform::sleepMs(kUnitPauseMs);
    if (++unitsCreated() % kBatchUnits == 0) platform::sleepMs(kBatchPauseMs);
    // The session is fetched again because it may have ended during the waits. The pump runs
    // received commands, which can end the game, so gameGone() has to be asked after it and not
    // before.
    if (net::NetSession* session = net::activeSession()) session->pumpSession(net::executeCommand, 0);
    return !gameGone();
}

// One unit near the side's start; nothing when no cell is free. False once the game is gone.
bool createUnit(int side, rules::TypeCode code, const world::UnitStats& stats, int16_t slot, bool ownStats) {
    if (gameGone()) return false;
    const rules::ArmyType* type = code ? rules::findUnitType(code) : nullptr;
    // A code of 0 or one the tables do not hold skips this unit but still returns true. False is
    // kept for a lost game, since callers abandon their whole loop on it.
    if (!type) return true;
    int x = 0, y = 0;
    retinuePoint(side, x, y);
    int cellX = -1, cellY = -1;
    if (!campaign::placeUnit(x, y, cellX, cellY, type->moveLayer, type->footprint.height)) return true;
    net::CreateUnitRequest request;
    net::CreateUnitCommand& c = request.command;
    c.side = side;
    c.code = code;
    // The free cell becomes a world position at the middle of its tile, not its corner.
    c.x = static_cast<int16_t>(cellX * world::kTileWidth + world::kTileWidth / 2);
    c.y = static_cast<int16_t>(cellY * world::kTileHeight + world::kTileHeight / 2);
    c.stats = stats;
    c.retinue = 1;
    c.retinueSlot = slot;
    // True only for the hero's own members, which bring their saved stats; recruits, army units
    // and mercenary companies pass false.
    request.skipFill = ownStats;
    net::sendCreateUnit(request);
    return paceNetwork();
}

world::UnitStats freshStats(int side, rules::TypeCode code) {
    world::UnitStats stats;
    world::initUnitStats(side, code, stats);
    stats.pad8[0] = kFreshFlagByte;
    stats.name[0] = '\0';
    stats.side = static_cast<int16_t>(side);
    return stats;
}

// Slot -1 marks a unit that belongs to no place of the hero's retinue.
bool createFresh(int side, rules::TypeCode code) { return createUnit(side, code, freshStats(side, code), -1, false); }

// An unknown index gives 0, which createRecruits and createUnit both take as nothing to create.
rules::TypeCode codeOfTypeIndex(int typeIndex) {
    return knownUnitTypeIndex(typeIndex) ? rules::typeTables().armies[typeIndex].code : 0;
}

// A member of the hero's retinue as it comes into the battle.
bool createMember(int side, int slot, const RetinueUnit& unit) {
    if (!unit.inUse || !knownUnitTypeIndex(unit.stats.typeIndex)) return true;
    // The changes below go into a copy, so the hero's stored member keeps its own side, hit points
    // and level. The battle copy starts at full health and with its level held between 0 and
    // kRetinueLevelCap.
    world::UnitStats stats = unit.stats;
    stats.side = static_cast<int16_t>(side);
    stats.flags[3] = 1;
    stats.hitPoints = stats.maxHitPoints;
    stats.level = static_cast<int16_t>(std::clamp<int>(stats.level, 0, kRetinueLevelCap));
    return createUnit(side, codeOfTypeIndex(stats.typeIndex), stats, static_cast<int16_t>(slot), true);
}

bool createRecruits(int side, int typeIndex, int count) {
    const rules::TypeCode code = codeOfTypeIndex(typeIndex);
    // A code of 0 or a count of 0 or less skips the loop and returns true, so an empty offer does
    // not stop the caller.
    for (int n = 0; code && n < count; ++n)
        if (!createFresh(side, code)) return false;
    return true;
}

// A company for a computer side of a campaign battle, or 0.
int drawCompany(int side, int kind) {
    const rules::MercenaryTable& table = rules::mercenaryTable();
    const RetinueState& state = retinueState();
    const int race = game::playerHeader(side).race;
    for (int draw = 1;; ++draw) {
        const int company = table.randomMercenary(kind == 0, kind == 1, false, draw > kCompanionDraws ? -1 : race);
        bool taken = false;
        // A company is refused when another active side has it. The side's own earlier entry is
        // not looked at, so it cannot block a new draw.
        for (int other = 0; other < game::kPlayerSideCount; ++other)
            taken = taken || (other != side && game::playerHeader(other).active && state.sideCompany[at(other)] == company);
        for (int which = 0; which < 2; ++which) taken = taken || campaign::campaignCompanion(which) == company;
        // The loop has no other exit. A free company returns at once; if draw 21 is still taken
        // the answer is 0, which campaignExtras does not place.
        if (!taken || draw > 2 * kCompanionDraws) return taken ? 0 : company;
    }
}

// The campaign's extra points and company for a computer side; returns the points.
int campaignExtras(int side, int points) {
    const int aiLevel = game::playerHeader(side).aiLevel;
    const int top = core::revision().id == core::RevisionId::Earlier ? kTopAiLevelEarlier : kTopAiLevel;
    const int d = rules::campaignDifficulty();
    if (!campaignBattle() || aiLevel == 0 || aiLevel == top || d <= 0) return points;
    int r = core::rollMachineDice(1, 100, 0);
    // At difficulty 1, rolls 1 to 29 add 10 points, 30 to 74 add 4 and the rest add nothing. At
    // difficulty 2 the second limit is 150, so every roll from 60 up adds 4.
    if (r < 30 * d) {
        points += 10;
    } else if (r < 75 * d) {
        points += 4;
    }
    if (side < 0 || side >= game::kPlayerSideCount) return points;
    const int level = rules::currentHero().level();
    const int m = level < 5 ? 0 : level < 10 ? 12 : 25;
    r = core::rollMachineDice(1, 100, 0);
    // With a hero of level 12 at difficulty 1, m is 25: rolls below 25 give kind 1, 25 to 49 kind
    // 0 and higher ones no company. Below level 5 m is 0 and neither test can pass.
    const int kind = r < m * d ? 1 : r < 2 * m * d ? 0 : -1;
    if (kind < 0) return points;
    const int company = drawCompany(side, kind);
    // Recorded before the units are placed, so that drawCompany sees the company as taken when
    // later sides draw. A failed draw stores 0.
    retinueState().sideCompany[at(side)] = static_cast<int16_t>(company);
    if (company > 0) placeMercenaryCompany(side, company);
    return points;
}

}  // namespace

// One point is held back, and level 1 gets half of the rest rounded up: 10 points become 9, then
// (9 + 1) / 2 = 5.
int computerArmyPoints(int armyPoints, int aiLevel) {
    int points = armyPoints - 1;
    if (aiLevel == 1) points = (points + 1) / 2;
    return points;
}

std::vector<rules::TypeCode> drawComputerArmy(int race, int points, std::vector<int>* brackets) {
    std::vector<rules::TypeCode> list;
    const rules::TypeCode base = raceBaseCode(race);
    if (!base) return list;
    // The base unit is free: it joins the list before any points are spent, so even 0 points give
    // an army of one.
    list.push_back(base);
    while (points > 0 && list.size() < static_cast<std::size_t>(kComputerArmyCodeLimit)) {
        // Points are spent in slices of at most kArmyBrackets, each drawing its own variant. A
        // slice is at least 1, so the loop ends; were the limit 10, 23 points would go as 10, 10
        // and 3.
        const int bracket = std::min(points, kArmyBrackets);
        const int variant = core::rollMachineDice(1, kArmyVariants, -1);
        if (brackets) brackets->push_back(bracket);
        // The code limit is tested for every entry as well, so a slice can stop halfway. Entries
        // without a code are passed over and take no room.
        for (int entry = 0; entry < kArmyEntries && list.size() < static_cast<std::size_t>(kComputerArmyCodeLimit); ++entry)
            if (const rules::TypeCode code = computerArmyCode(race, computerArmyIndex(bracket, variant, entry)))
                list.push_back(code);
        points -= bracket;
    }
    return list;
}

void retinuePoint(int side, int& x, int& y) {
    if (side < 0) side = localSide();
    const game::PlayerHeader& header = game::playerHeader(side);
    x = header.startX + core::rollMachineDice(1, kPointSides, kPointShift);
    y = header.startY + core::rollMachineDice(1, kPointSides, kPointShift);
    const world::MovementGrid* grid = world::movementGrid();
    if (!grid || grid->width <= 0 || grid->height <= 0) return;
    // The outer max wins when the two limits cross, so a grid less than 10 cells wide still gives
    // kEdgeMargin and not a negative cell. On a grid 100 wide x stays within 5 to 95.
    x = std::max(kEdgeMargin, std::min(x, grid->width - kEdgeMargin));
    y = std::max(kEdgeMargin, std::min(y, grid->height - kEdgeMargin));
}

void placeRaceStartUnits(int side) {
    const int race = game::playerHeader(side).race;
    if (!createFresh(side, raceFirstCode(race))) return;
    for (int n = 0; n < 2; ++n)
        if (!createFresh(side, raceBaseCode(race))) return;
}

void placeMercenaryCompany(int side, int company) {
    const rules::MercenaryRecord* band = rules::mercenaryTable().band(company);
    if (!band) return;
    // The count comes from the table record, so it is held to the size of the group arrays before
    // it indexes them.
    const int groups = std::clamp<int>(band->unitCount, 0, rules::MercenaryRecord::kGroups);
    for (int g = 0; g < groups; ++g) {
        const rules::TypeCode code = band->unitTypes[g];
        world::UnitStats stats = freshStats(side, code);
        char name[kMemberNameChars + 1] = {};
        // The table's name may fill its field without a terminator. strnlen bounds the copy, and
        // the zeroed buffer, one character longer, ends the string.
        std::memcpy(name, band->unitNames[g], strnlen(band->unitNames[g], kMemberNameChars));
        world::setUnitName(stats, name);
        const int level = std::clamp<int>(band->levels[g], 0, kRetinueLevelCap + 1);
        // A unit starts at level 1, so level 5 takes four calls. Levels 0 and 1 take none, and the
        // clamp above allows kRetinueLevelCap calls at most.
        for (int n = 1; n < level; ++n) world::levelUp(code, stats);
        for (int n = 0; n < band->numbers[g]; ++n)
            if (!createUnit(side, code, stats, -1, false)) return;
    }
}

void placeComputerRetinue(int side) {
    if (side < 0 || side >= game::kSideCount) return;
    // The race's start units come before the no-retinue test and the points test, so a side
    // stopped by either still gets them.
    if (startUnitsOn()) placeRaceStartUnits(side);
    RetinueCampaignHooks& campaign = retinueCampaignHooks();
    if (campaignBattle() && campaign.sideHasNoRetinue && campaign.sideHasNoRetinue(side)) return;
    int points = game::gameOptions().armyPoints;
    if (points <= 0) return;
    // The extras are added before computerArmyPoints, so a side of level 1 has them halved with
    // the rest.
    points = campaignExtras(side, points);
    const game::PlayerHeader& header = game::playerHeader(side);
    for (rules::TypeCode code : drawComputerArmy(header.race, computerArmyPoints(points, header.aiLevel), nullptr))
        if (!createFresh(side, code)) return;
}

void placeRetinue() {
    unitsCreated() = 0;
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (game::playerHeader(side).active && game::isComputerSlot(side)) placeComputerRetinue(side);
    RetinueState& state = retinueState();
    const int side = localSide();
    if (campaignBattle()) {
        for (int which = 0; which < 2; ++which) {
            const int company = state.companionsTaken[at(which)] ? campaign::campaignCompanion(which) : 0;
            if (company <= 0) continue;
            placeMercenaryCompany(side, company);
            state.companionsTaken[at(which)] = 0;  // placed once
        }
    }
    // Each slot places its chosen member and then that slot's recruits. A false answer means the
    // game is gone, so the return also skips the race's start units.
    for (int slot = 0; slot < kRetinueSlots; ++slot) {
        if (state.chosen[at(slot)] && !createMember(side, slot, state.units[at(slot)])) return;
        if (!createRecruits(side, state.offerType[at(slot)], state.offerCount[at(slot)])) return;
    }
    if (startUnitsOn()) placeRaceStartUnits(side);
}

void placeRetinueNetwork() {
    unitsCreated() = 0;
    const RetinueState& state = retinueState();
    for (int side = 0; side < game::kPlayerSideCount && !gameGone(); ++side) {
        if (!game::playerHeader(side).active) continue;
        if (game::isComputerSlot(side)) {
            // Only the host creates the computer sides' units; otherwise every machine would send
            // its own set.
            if (net::isHost()) placeComputerRetinue(side);
            continue;
        }
        if (side != localSide()) continue;
        // A network game reads the choice kept for the side, not the chosen and offer fields
        // placeRetinue uses. The members' stats still come from this machine's own units.
        const SideRetinueChoice& choice = state.sides[at(side)];
        bool goOn = true;
        for (int slot = 0; goOn && slot < kRetinueSlots; ++slot)
            if (choice.chosen[at(slot)]) goOn = createMember(side, slot, state.units[at(slot)]);
        for (int slot = 0; goOn && slot < kRetinueSlots; ++slot)
            goOn = createRecruits(side, choice.recruitType[at(slot)], choice.recruitCount[at(slot)]);
    }
    // The loops above may have stopped because the game went away, so this is asked once more
    // before the last units are created.
    if (!gameGone() && startUnitsOn()) placeRaceStartUnits(localSide());
}

}  // namespace frontend
