// The per-side tick, the behaviour passes, army size and limit, income and leaving sides.
#include "world/side_tick.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/dice.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "platform/byte_io.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;

// ---- services

int SideServices::localSide() { return game::localPlayer(); }
bool SideServices::isComputerSide(int side) { return game::isComputerSlot(side); }
bool SideServices::sideInGame(int side) {
    return game::playerActive(side) != 0 && !rules::ruleServices().playerLeft(side);
}
int SideServices::currentHeroRace() { return rules::currentHero().race(); }
// The result of hasUpgrade is passed on as a level. computeArmyLimit and sideIncome use it as a
// table index through levelValue, which clamps it, so a value outside the table is tolerated
// there.
int SideServices::upgradeLevel(int side, rules::TypeCode code) { return rules::hasUpgrade(side, code); }
// The kind is tested before the cast, so this may be called with any game object; one that is not
// a building gives 0 places.
int SideServices::buildingArmyPlaces(const GameObject& building) {
    return building.kind == kBuilding ? static_cast<const Building&>(building).armySupport() : 0;
}
int SideServices::heroSkillTotal(int side, int code) { return rules::heroSkillTotal(side, code, 1, false); }
int SideServices::heroSkillValue(int side, int code) { return unitServices().heroSkill(side, code); }
// Neither index is checked here. The caller must pass a valid side and a resource from 0 to 3,
// which sideIncome does by testing validSide first.
bool SideServices::resourceFull(int side, int resource) {
    return game::playerResources(side)[resource] >= rules::resourceLimits(side).limits[resource];
}
bool SideServices::isHost() { return world::isHost(); }
int SideServices::gameMode() { return game::gameMode(); }
int SideServices::localRoll(int count, int sides) {
    return core::rollMachineDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0);
}

namespace {

SideServices defaultServices;
// Null means that sideServices answers with defaultServices. An installed object is not owned here
// and must outlive its use.
SideServices* installed = nullptr;

// The side's objects as they stand now. A call on one object may remove, move or replace
// others, so the walk goes over this copy and skips every entry that is no longer the same
// object on the same side.
struct SideEntry {
    GameObject* object;
    // The id at the time of the copy. It tells the object apart from another one found later at
    // the same address.
    int32_t id;
};

// Copies the list in its own order. Objects that join the side during a walk over the copy are not
// visited until the next walk.
std::vector<SideEntry> sideObjects(const ObjectRegistry& registry, int side) {
    std::vector<SideEntry> entries;
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext) entries.push_back({o, o->id});
    return entries;
}

// Three tests for three kinds of change: inSideList fails for an object taken off the list, the
// side for one handed to another side, and the id for one that was replaced. The check reads
// through the stored pointer, so that storage must stay readable for the whole walk.
bool stillOnSide(const SideEntry& entry, int side) {
    const GameObject& o = *entry.object;
    return o.inSideList && o.side == side && o.id == entry.id;
}

rules::TypeCode codeOf(const GameObject& object) { return object.figure ? object.figure->code : 0; }

// Table lookups by a level that comes from data: clamped to the table.
template <size_t N>
int levelValue(const std::array<int, N>& table, int level) {
    // With ten entries, level -1 reads entry 0 and level 12 reads entry 9.
    return table[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(N) - 1))];
}

// Indexed by the result of highestKeepLevel, so entry 0 is what a side without a keep gets. The
// size of the table also caps that level.
constexpr std::array<int, 6> kKeepValue = {2, 5, 10, 15, 20, 30};
constexpr std::array<int, 10> kArmyUpgradeValue = {0, 5, 10, 15, 20, 25, 30, 35, 40, 50};
constexpr std::array<int, 8> kIncomeUpgradeBonus = {0, 1, 2, 4, 6, 8, 10, 12};
constexpr int kAlignmentPlaces = 18;
constexpr int kTutorialPlaces = 10;
constexpr int kTutorialMode = 3;

bool raceIn(int race, std::initializer_list<int> races) {
    return std::find(races.begin(), races.end(), race) != races.end();
}

// The army places of the buildings of the hero's alignment.
int alignmentPlaces(const ObjectRegistry& registry, int side, int race) {
    // A building code counts once, however many such buildings stand. Races 0, 6, 7 and 9 appear
    // in two of the lists, so a side with both BDLH and BDNH gets 18 + 18 = 36 places for them.
    auto has = [&](const char* code) { return registry.hasBuildingOfCode(side, makeTypeCode(code)); };
    int places = 0;
    if (raceIn(race, {2, 5, 8, 10, 11, 14, 15, 16, 17}) && has("BDDH")) places += kAlignmentPlaces;
    if (raceIn(race, {0, 6, 7, 9}) && has("BDLH")) places += kAlignmentPlaces;
    if (raceIn(race, {1, 3, 4, 12, 13, 18, 19, 0, 6, 7, 9}) && has("BDNH")) places += kAlignmentPlaces;
    return places;
}

// Units that share army places: each group is rounded up on its own.
bool isHalfPlaceCode(rules::TypeCode code) { return oneOf(code, {"AABA", "AKKX"}); }
bool isCatapultCode(rules::TypeCode code) {
    return oneOf(code, {"ASCC", "ASFC", "ASLC", "ASOC", "ASPC", "ASUC", "ASWC", "ASFM", "ASFP", "ASWP"});
}

// How readily a neutral creature acts, by the first roll (1-100).
bool creatureActs(rules::TypeCode code, int roll) {
    // On an even roll from 1 to 100 the first group acts 21 times in 100, the next 14 times, the
    // third once and the fourth 91 times. A code in none of the lists acts on any roll.
    if (oneOf(code, {"ACSH", "ACCH"})) return roll >= 80;
    if (oneOf(code, {"ACCA"})) return roll >= 87;
    if (oneOf(code, {"ACCO", "ACTU", "ACSE"})) return roll == 100;
    if (oneOf(code, {"ACGO", "ACPE"})) return roll >= 10;
    return true;
}

}  // namespace

// The choice is made anew on each call. A function that keeps the returned reference goes on with
// the same services until it returns, even if others are installed meanwhile.
SideServices& sideServices() { return installed ? *installed : defaultServices; }
void setSideServices(SideServices* services) { installed = services; }

int unitArmyCost(const Unit& unit) {
    if (unit.isHero() || unit.hitPoints() <= 0) return 0;
    const rules::ArmyType* type = unit.armyType();
    return type ? std::max<int>(0, type->size) : 0;
}

// ---- the per-second pass

void startSideTicks(ObjectRegistry& registry, int32_t time) {
    // The product is formed before the division, so the remainder is not lost side by side: from
    // time 7000, side 0 is due at 7142, side 1 at 7285 and side 6 at 8000. From time 0 all sides
    // fall due together and stay in step, since each tick adds the same period.
    for (int s = 0; s < kSideCount; ++s) registry.nextTick[s] = time == 0 ? 0 : time + (s + 1) * kSideTickPeriod / 7;
}

void tickSides(ObjectRegistry& registry, int32_t now) {
    SideServices& services = sideServices();
    services.runPendingCreations();
    for (int s = 0; s < kSideCount; ++s) {
        if (registry.nextTick[s] <= now) {
            // There is one reservation counter for all sides. It starts at 0 for each due side, so
            // places reserved during one side's tick do not reduce the room of the next.
            registry.reservedArmy = 0;
            for (const SideEntry& entry : sideObjects(registry, s))
                if (stillOnSide(entry, s)) entry.object->tick(now);
            // Runs after the objects have ticked. During their ticks hasArmyRoom therefore sees
            // the size stored earlier, and reservedArmy has to cover the units started since.
            refreshArmyLimit(registry, s);
            if (s == services.localSide()) services.tickMarkerGroups(now);
            // The period is added to the due time, not to now, which keeps the sides staggered.
            // After a long gap a side ticks once per call until it has caught up: due at 5142 with
            // now at 7500, it ticks in three calls and is next due at 8142.
            registry.nextTick[s] += kSideTickPeriod;
        } else if (Unit* hero = registry.livingHero(s)) {
            // A living hero also ticks on the passes between its side's ticks, so it does not wait
            // for the one-second period.
            hero->tick(now);
        }
    }
    if (WorldState* world = currentWorld()) world->expireManaRegen(now);
    services.tickBuildingActivity(now);
    services.tickMerchantStocks(now);
}

// ---- the world's lists

void SideServices::tickMarkerGroups(int32_t) {
    // Works on the current world's registry, not on the one given to tickSides, and does nothing
    // while there is no world.
    if (WorldState* world = currentWorld()) world->markerGroups().checkMarkerGroups(world->registry());
}

void SideServices::tickBuildingActivity(int32_t now) {
    if (WorldState* world = currentWorld())
        world->ambientActivity().runAmbientActivity(world->registry(), now, buildingServices());
}

void SideServices::tickMerchantStocks(int32_t now) {
    if (WorldState* world = currentWorld())
        world->merchantStock().runMerchantStock(world->registry(), now, buildingServices());
}

// ---- behaviour passes

void SideServices::pickBuildingTarget(Building& building) {
    if (building.buildingCanAttack()) building.pickTowerTarget();
}

void runSideBehaviours(ObjectRegistry& registry, int side) {
    SideServices& services = sideServices();
    // Without a profile set the whole pass is skipped, including the target choice of the
    // buildings.
    if (!services.hasProfileSet()) return;
    for (const SideEntry& entry : sideObjects(registry, side)) {
        if (!stillOnSide(entry, side) || entry.object->inside) continue;
        if (entry.object->kind == kUnit) services.applyUnitProfile(entry.id);
        else if (entry.object->kind == kBuilding) services.pickBuildingTarget(static_cast<Building&>(*entry.object));
    }
}

void wanderCreatures(ObjectRegistry& registry) {
    SideServices& services = sideServices();
    // The rolls below come from this machine's own dice, so other machines would roll differently;
    // the host alone decides.
    if (!services.isHost()) return;
    const MovementGrid* grid = movementGrid();
    for (const SideEntry& entry : sideObjects(registry, kNeutralSide)) {
        if (!stillOnSide(entry, kNeutralSide) || entry.object->kind != kUnit) continue;
        Unit& unit = static_cast<Unit&>(*entry.object);
        const rules::TypeCode code = codeOf(unit);
        if (!unit.isCreature() || code == makeTypeCode("ACSO")) continue;
        if (!creatureActs(code, services.localRoll(1, 100))) continue;
        // A second roll, independent of the one that decided whether the creature acts at all.
        const int c = services.localRoll(1, 100);
        const bool busy = unit.lifeState == kLifeBusy;
        // A busy creature drops its orders on a 1, and one that is not busy but holds a spell on a
        // 1 or 2. Otherwise a creature with neither moves on a roll up to 75. A busy creature that
        // rolls 2 or more is left alone.
        if ((busy && c < 2) || (!busy && unit.spellHeld && c < 3)) {
            unit.dropOrders();
            unit.spellHeld = 0;
        } else if (!busy && !unit.spellHeld && c <= 75 && grid && grid->width > 2 && grid->height > 2) {
            // Rolling from 1 to width - 2 keeps the target off the outermost columns: a width of
            // 128 gives 1 to 126. The test for more than 2 tiles above ensures that the die has at
            // least one side.
            const int x = services.localRoll(1, grid->width - 2);
            const int y = services.localRoll(1, grid->height - 2);
            unit.orderMoveTo(x, y, 0, 0, false, kPlaceReplace);
        }
    }
}

// ---- army size and limit

ArmyCount computeArmyLimit(const ObjectRegistry& registry, int side) {
    // Walks the live side list without a copy, which works because nothing in the loop is meant to
    // change the list. Size and limit are both built from this state alone; the stored values are
    // not read.
    SideServices& services = sideServices();
    const bool computer = services.isComputerSide(side);
    int half = 0, quarter = 0, creatures = 0, catapults = 0;
    ArmyCount count;
    int buildingPlaces = 0;
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext) {
        if (o->kind == kBuilding) {
            buildingPlaces += services.buildingArmyPlaces(*o);
            continue;
        }
        if (o->kind != kUnit) continue;
        const Unit& unit = static_cast<const Unit&>(*o);
        if (unit.hitPoints() <= 0 || unit.isDead() || unit.isHero()) continue;
        // Units inside something do not count for a computer side, but they do for a human one.
        if (computer && unit.inside) continue;
        const int cost = unitArmyCost(unit);
        // A unit whose type takes no places is dropped before the grouping, so it does not add to
        // a shared group either.
        if (cost == 0) continue;
        const rules::TypeCode code = codeOf(unit);
        // The first match decides the group, so the order of the tests matters for a unit that
        // fits several. Units in the shared groups are counted by number, whatever their own cost;
        // the remaining units add their cost in full.
        if (isHalfPlaceCode(code)) ++half;
        else if (code == makeTypeCode("AHBX")) ++quarter;
        else if (unit.isCreature()) ++creatures;
        else if (isCatapultCode(code)) ++catapults;
        else count.size += cost;
    }
    // Adding the divisor less one rounds each group up. With 3 half-place units, 1 AHBX, 5
    // creatures and 4 catapults this adds 2 + 1 + 2 + 1 = 6.
    count.size += (half + 1) / 2 + (quarter + 3) / 4 + (creatures + 3) / 4 + (catapults + 3) / 4;

    const ArmyLimitRevision& revision = armyLimitRevision();
    int limit = buildingPlaces;
    if (const Unit* hero = registry.livingHero(side)) limit += hero->heroHasteHalf();
    limit += levelValue(kKeepValue, highestKeepLevel(registry, side));
    // The two upgrades are looked up separately and their values add up: level 2 of one and level
    // 9 of the other give 10 + 50 = 60.
    limit += levelValue(kArmyUpgradeValue, services.upgradeLevel(side, makeTypeCode("PHDX")));
    limit += levelValue(kArmyUpgradeValue, services.upgradeLevel(side, makeTypeCode("PSYX")));
    if (revision.heroTerms) {
        // The net term is the skill total less one, so a total of 0 lowers the limit by 1.
        limit += services.heroSkillTotal(side, 111) + 1 - 2;
        limit += alignmentPlaces(registry, side, services.currentHeroRace());
    }
    if (computer) limit += 2 * services.computerArmyValue(side);
    if (services.gameMode() == kTutorialMode) limit += kTutorialPlaces;
    // The cap is applied last, to the whole sum: terms of 390 and 15 give 400 under a cap of 400.
    // There is no lower bound.
    count.limit = std::min(limit, revision.cap);
    return count;
}

bool refreshArmyLimit(ObjectRegistry& registry, int side) {
    if (!ObjectRegistry::validSide(side)) return false;
    const ArmyCount count = computeArmyLimit(registry, side);
    // An unchanged result ends here, so the local counters are redrawn only after a real change.
    if (count.size == registry.armySize[side] && count.limit == registry.armyLimit[side]) return false;
    registry.armySize[side] = count.size;
    registry.armyLimit[side] = count.limit;
    if (side == sideServices().localSide()) sideServices().redrawArmyCounters();
    return true;
}

bool hasArmyRoom(const ObjectRegistry& registry, int side, int extra) {
    if (!ObjectRegistry::validSide(side)) return false;
    // With a limit of 40, a size of 36 and 2 places reserved, an extra of 2 fits and 3 does not.
    // The reservation belongs to the side being ticked, so the answer is meant for that side
    // during its tick.
    return registry.armyLimit[side] >= registry.armySize[side] + registry.reservedArmy + extra;
}

// Does not test for room; hasArmyRoom has to be asked first. The sum is narrowed to 16 bits.
void reserveArmy(ObjectRegistry& registry, int n) { registry.reservedArmy = static_cast<int16_t>(registry.reservedArmy + n); }

int highestKeepLevel(const ObjectRegistry& registry, int side) {
    int best = 0;
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext) {
        const rules::TypeCode code = codeOf(*o);
        if (o->kind != kBuilding || rules::typeCodeLetter(code, 1) != 'K') continue;
        const char digit = rules::typeCodeLetter(code, 3);
        if (digit < '0' || digit > '9') continue;
        // Digit 0 gives level 1 and digit 4 gives level 5, where higher digits are held too. Level
        // 0 thus means that no matching building was found.
        best = std::max(best, std::min(digit - '0' + 1, static_cast<int>(kKeepValue.size()) - 1));
    }
    return best;
}

// ---- income

void sideIncome(const ObjectRegistry& registry, int side, int32_t totals[4], int32_t limits[4], bool apply,
                int multiplier) {
    SideServices& services = sideServices();
    uint8_t full[4] = {};
    int contributors[4] = {};
    for (int r = 0; r < 4; ++r) {
        totals[r] = 0;
        limits[r] = 1000;
        // The full flags are set only when the income is really applied. Otherwise they stay 0 and
        // the objects are asked as if there were storage left.
        if (apply && ObjectRegistry::validSide(side)) full[r] = services.resourceFull(side, r) ? 1 : 0;
    }
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext) {
        int32_t yield[4] = {};
        int32_t objectLimits[4] = {};
        // This walk follows the live links, so an object's income must not take objects off the
        // side's list.
        o->income(yield, objectLimits, apply, multiplier, full);
        for (int r = 0; r < 4; ++r) {
            totals[r] += yield[r];
            // Limits do not add up: the largest one counts, and never less than 1000. Objects with
            // 1500 and 2000 give 2000.
            limits[r] = std::max(limits[r], objectLimits[r]);
            // Counted per resource, for the upgrade bonus below. Units add to the totals but not
            // to this count.
            if (o->kind == kBuilding && yield[r] != 0) ++contributors[r];
        }
    }
    // The bonus is paid per contributing building: PIBX at level 2 and PHLX at level 3 give 2 + 4
    // = 6, so three buildings yielding a resource add 18 to it. A resource whose total is 0 gets
    // nothing.
    const int bonus = levelValue(kIncomeUpgradeBonus, services.upgradeLevel(side, makeTypeCode("PIBX"))) +
                      levelValue(kIncomeUpgradeBonus, services.upgradeLevel(side, makeTypeCode("PHLX")));
    if (bonus != 0)
        for (int r = 0; r < 4; ++r)
            if (totals[r] != 0) totals[r] += bonus * contributors[r];
    // Indexed by resource. The codes do not run in resource order, so they can't be computed from
    // the index.
    static constexpr int kIncomeSkills[4] = {59, 61, 62, 60};
    // Added after the building bonus and even to a total of 0, so the hero's skills bring income
    // to a side without buildings.
    for (int r = 0; r < 4; ++r) totals[r] += services.heroSkillValue(side, kIncomeSkills[r]);
}

// ---- a side leaves

void abandonSide(ObjectRegistry& registry, int side) {
    if (!ObjectRegistry::validSide(side)) return;
    SideServices& services = sideServices();
    // Each command below runs at once here, and may take objects out of this side's list or move
    // them to another side's: act on a copy and only on objects still on the side.
    for (const SideEntry& entry : sideObjects(registry, side)) {
        // An earlier command may already have removed this object or moved it to another side.
        if (!stillOnSide(entry, side)) continue;
        GameObject& object = *entry.object;
        if (object.kind == kUnit) {
            const auto payload = packRemoveObject(entry.id, side);
            services.sendCommand(kRemoveObjectCommand, payload.data(), kRemoveObjectLength, false);
        } else if (object.kind == kBuilding) {
            // The first value of the attack record decides: a building that can do damage is
            // removed by a request to the host, any other goes to the neutral side.
            int16_t attack[3] = {};
            object.attackRecord(attack, 1);
            if (attack[0] > 0) {
                // Bit 7 rides along unread.
                const auto removal = packRemoveObject(entry.id, side, kRemoveRequest | kRemoveRecordDeath | 0x80);
                services.sendCommand(kRemoveObjectCommand, removal.data(), kRemoveObjectLength, true);
            } else {
                // Sent with a single id, so that the next building is checked again after this
                // command has run.
                const auto payload = packHandBuildings(kNeutralSide, &entry.id, 1, 1);
                services.sendCommand(kHandBuildingsCommand, payload.data(), kHandBuildingsLength, false);
            }
        }
    }
    // Comes last, so the commands above are carried out before the side is marked as gone.
    services.markSideLeft(side);
}

// ---- small services

void SideServices::queueUnitProduction(int side, int32_t buildingId, rules::TypeCode code) {
    if (WorldState* world = currentWorld()) queueBuildingProduction(*world, side, buildingId, code);
}

void queueProduction(const ProductionRequest& request) {
    // Requests of other kinds are ignored without notice.
    if (request.kind == 3) sideServices().queueUnitProduction(request.side, request.buildingId, request.code);
}

int listLocalHeroes(const ObjectRegistry& registry, std::vector<LocalHeroEntry>& out) {
    const int side = sideServices().localSide();
    int count = 0;
    for (GameObject* o = registry.sideList(side); o; o = o->sideNext) {
        if (o->kind != kUnit || !static_cast<Unit*>(o)->isHero()) continue;
        // Entries are appended and the list is not cleared first; the returned count covers just
        // the ones added here. Hit points are not tested, so a fallen hero still on the side's
        // list is included.
        out.push_back({static_cast<uint8_t>(side), o->id, 0});
        ++count;
    }
    return count;
}

void stepAllAfterLoad(ObjectRegistry& registry) {
    SideServices& services = sideServices();
    for (int s = 0; s < kSideCount; ++s) {
        if (!services.sideInGame(s)) continue;
        for (const SideEntry& entry : sideObjects(registry, s)) {
            if (!stillOnSide(entry, s) || entry.object->kind != kUnit) continue;
            Unit& unit = static_cast<Unit&>(*entry.object);
            // Must come before the step, since loaded orders know their targets by id and the step
            // needs them bound.
            unit.orders.resolveOrderTargets(registry);
            // A unit without a figure steps as if it were standing.
            if (!unit.orders.empty()) unit.stepOrders(unit.unitFigure() ? unit.unitFigure()->figureState() : kFigureStand);
        }
    }
    // Cleared for all sides, including those skipped above because they are not in the game.
    registry.resumeAfterLoad.clear();
}

void clearNetStamps(ObjectRegistry& registry) {
    SideServices& services = sideServices();
    for (int s = 0; s < kSideCount; ++s) {
        if (!services.sideInGame(s)) continue;
        // No copy is needed here, as the loop writes stamps and leaves the list alone.
        for (GameObject* o = registry.sideList(s); o; o = o->sideNext) {
            if (o->kind != kUnit) continue;
            Unit& unit = static_cast<Unit&>(*o);
            unit.hpStamp = unit.stepStamp = unit.conditionStamp = 0;
        }
    }
}

}  // namespace world
