// Production and research: one production at a time with a queue behind it, its cost taken at
// the start, its end sending the unit request, the research or the upgrade, and the repeat.
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/game_rules_state.h"
#include "platform/byte_io.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/special_skills.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/building_shots.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit_order_helpers.h"
#include "world/world_state.h"

namespace world {

namespace {

// Runs a building's productions one after another. The running code sits in the stats, where 0
// means idle and kWaiting means that resources are lacking. A request to an idle building starts
// at once, while later ones join the queue; the tick then retries, measures progress or completes,
// and completion sends a command and starts the next entry. The cost is taken at the start and
// kept in the stats, so that a cancel can return it.
constexpr int16_t kQueueEntry = 2;  // node type of a production queue entry
// Shares the field with real codes, so code reading stats.production must test for it before
// treating the value as a code.
const rules::TypeCode kWaiting = static_cast<rules::TypeCode>(-1);  // waiting for resources

char letter(rules::TypeCode code, int position) { return rules::typeCodeLetter(code, position); }
bool isResearchCode(rules::TypeCode code) { return letter(code, 0) == 'P' || letter(code, 0) == 'R'; }
// Hero codes ('A', 'T', a letter, 'X') are never produced again by the repeat.
bool isHeroUnitCode(rules::TypeCode code) { return letter(code, 1) == 'T' && letter(code, 3) == 'X'; }

// Research time of a computer side by its difficulty, in percent.
int researchTimePercent(int difficulty) {
    // Difficulties below 4 take the full time.
    switch (difficulty) {
    case 4: return 90;
    case 5: return 80;
    case 6: return 70;
    case 7: return 60;
    default: return 100;
    }
}

// A queue entry keeps the requesting side and the code.
rules::TypeCode entryCode(const ListRecord& node) { return static_cast<rules::TypeCode>(node.order.targetId); }

bool queueEntry(Building& b, int side, rules::TypeCode code) {
    Order entry;
    entry.type = kQueueEntry;
    entry.targetSide = static_cast<int16_t>(side);
    // The code travels in the order's target id field; entryCode reads it back from there.
    entry.targetId = static_cast<int32_t>(code);
    entry.groupSpeed = 0;
    entry.returnX = entry.returnY = 0;
    return b.productionQueue.appendRecord(entry);
}

void dropQueuedEntries(Building& b) {
    for (ListRecord* node = b.productionQueue.head(); node;) {
        // Read before the removal, since the node must not be used afterwards. Nodes of other
        // types stay in the list.
        ListRecord* next = node->next;
        if (node->order.type == kQueueEntry) b.productionQueue.removeRecord(node);
        node = next;
    }
}

// Starts the head's code: a start that fails for want of resources keeps the head and stops; any
// other failure drops the head and goes on with the next. No type-2 head: nothing runs.
void pumpQueue(Building& b) {
    for (;;) {
        ListRecord* head = b.productionQueue.head();
        if (!head || head->order.type != kQueueEntry) {
            // Also ends a wait for resources once the queue has no entry left.
            b.stats.production = 0;
            return;
        }
        const bool started = b.startProduction(entryCode(*head));
        if (!started && b.stats.production == kWaiting) return;
        // Removed only after the start has read its code; a started production lives in the stats
        // and no longer needs its entry.
        b.productionQueue.removeRecord(head);
        if (started || b.productionQueue.empty()) return;
    }
}

// The bonuses add up: with PTRN and PORO held and no PLOX, an AHFX starts with 10 + 5 = 15 plus
// the side's own value for new units.
int16_t startingExperience(const Building& b, rules::TypeCode code) {
    BuildingServices& services = buildingServices();
    int experience = 0;
    if (services.holdsResearch(b.side, rules::makeTypeCode("PTRN"))) experience += 10;
    if (const int level = rules::hasUpgrade(b.side, rules::makeTypeCode("PLOX"))) experience += rules::upgradeLevelBonus(level);
    const bool ranger = code == rules::makeTypeCode("AHFX") || code == rules::makeTypeCode("AHDX") || code == rules::makeTypeCode("AHEX");
    if (ranger && services.holdsResearch(b.side, rules::makeTypeCode("PORO"))) experience += 5;
    experience += services.newUnitExperience(b.side);
    return static_cast<int16_t>(experience);
}

// The repeat needs every code the type's requirement row lists for the side's race.
bool requirementsMet(const Building& b, rules::TypeCode code) {
    BuildingServices& services = buildingServices();
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(code);
    const int race = services.race(b.side);
    // Without a record, or with a race outside 0 to 19, nothing is required; the race must be
    // checked before it indexes the row.
    if (!record || race < 0 || race >= 20) return true;
    // Zero entries in the row are empty places and are skipped.
    for (rules::TypeCode required : record->required[race])
        if (required != 0 && !services.typeAvailable(b.side, required)) return false;
    return true;
}

// A unit's end: false while the army has no room for it (the production then waits, finished).
bool finishUnit(Building& b, rules::TypeCode code, int x, int y, bool local) {
    BuildingServices& services = buildingServices();
    // While the side's hero is in play, a hero code counts as finished and no unit is requested.
    if (letter(code, 1) == 'T' && services.heroInPlay(b.side)) return true;
    const rules::ArmyType* type = rules::findUnitType(code);
    const int size = type ? type->size : 0;
    if (!services.hasArmyRoom(b.side, size)) {
        // The tick comes back here while the army is full, so the flag limits the announcement to
        // once per wait. It is cleared when a unit is sent.
        if (!b.stats.armyFullShown) {
            b.stats.armyFullShown = 1;
            if (local) {
                services.announce(2, x, y);
                services.flashMinimapAt(x, y, false);
            }
        }
        return false;
    }
    // The room is taken before the request goes out, so that another building finishing in the
    // meantime already finds it used.
    services.reserveArmy(b.side, size);
    SpawnUnitRequest request;
    request.side = b.side;
    request.code = code;
    request.x = static_cast<int16_t>(x);
    request.y = static_cast<int16_t>(y);
    request.experience = startingExperience(b, code);
    request.profile = static_cast<int8_t>(b.producedUnitProfile());
    request.profileValue = b.unitProfileValue;
    int rx = -1, ry = -1;
    // The rally point is added only for a side these services control; otherwise the request keeps
    // its default move target.
    if (services.controlsSide(b.side) && b.getRallyPoint(rx, ry)) {
        request.moveX = static_cast<int16_t>(rx);
        request.moveY = static_cast<int16_t>(ry);
    }
    const auto payload = packSpawnUnit(request);
    services.sendCommandToHost(kCmdCreateUnit, payload.data(), static_cast<uint32_t>(payload.size()));
    b.stats.armyFullShown = 0;
    return true;
}

// The payload is 16 bytes: building id, side and code in four bytes each, then x and y in two
// each.
void sendResearchDone(const Building& b, rules::TypeCode code, int x, int y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(b.id);
    out.i32(b.side);
    out.u32(code);
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    buildingServices().sendCommand(kCmdResearchDone, payload.data(), kResearchDoneLength, true);
}

// Twelve bytes: building id, side and code.
void sendUpgrade(const Building& b, rules::TypeCode code) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(b.id);
    out.i32(b.side);
    out.u32(code);
    buildingServices().sendCommand(kCmdUpgradeBuilding, payload.data(), kUpgradeBuildingLength, true);
}

// The end of a production, by the code's first letter.
void completeProduction(Building& b) {
    BuildingServices& services = buildingServices();
    // Copied because the field is cleared below, while the repeat still needs the code.
    const rules::TypeCode code = b.stats.production;
    int x = 0, y = 0;
    b.exitTile(x, y);
    const bool local = b.side == services.localSide();
    if (letter(code, 0) == 'A') {
        // Leaving here keeps the production in place, so the next tick tries again until the army
        // has room.
        if (!finishUnit(b, code, x, y, local)) return;
    } else if (isResearchCode(code)) {
        sendResearchDone(b, code, x, y);
    } else if (letter(code, 0) == 'B') {
        sendUpgrade(b, code);
        if (local) {
            services.announce(7, x, y);
            if (b.figure) services.flashMinimapAt(b.figure->tileX, b.figure->tileY, false);
        }
    }
    if (local) services.flashMinimapAt(x, y, false);
    b.stats.production = 0;
    // Tested before the repeat adds its entry, so a repeating building also counts as having an
    // empty queue.
    if (services.tutorial() && b.productionQueue.empty()) b.world().registry().deselectAll();
    // The repeated unit goes to the end of the queue, behind the entries already waiting, and pays
    // its cost again when it starts.
    if (b.repeatProduction && letter(code, 0) == 'A' && !isHeroUnitCode(code) && requirementsMet(b, code))
        queueEntry(b, b.side, code);
    pumpQueue(b);
}

}  // namespace

// ---- the options of the building's production row

int makeProductionOptions(const Building& building, int side, ProductionOption* options) {
    // Fills all kProductionSlots places of `options`, which the caller must provide, and returns
    // how many hold a code.
    const rules::TypeCode code = building.code();
    const int race = game::playerRace(side);
    const int cap = rules::buildLevelLimit();
    int made = 0;
    for (int slot = 0; slot < kProductionSlots; ++slot) {
        ProductionOption& option = options[slot];
        option = ProductionOption{};
        option.code = rules::productionSlotCode(race, code, slot);
        if (option.code == 0) continue;
        ++made;
        rules::CostRecord cost;
        rules::CostQuery query;
        query.code = option.code;
        query.player = static_cast<int16_t>(side);
        query.record = &cost;
        // An option whose cost cannot be found still counts in the result but keeps its reset
        // values apart from the code.
        if (!rules::typeCost(query)) continue;
        std::memcpy(option.cost, cost.costs, sizeof option.cost);
        option.seconds = cost.time;
        option.enabled = rules::productionAllowed(side, option.code, cap, rules::productionSlotLevel(race, code, slot)) ? 1 : 0;
    }
    return made;
}

// ---- starting and queueing

bool Building::startProduction(rules::TypeCode code) {
    // Any other first letter returns true without starting anything.
    if (letter(code, 0) != 'A' && letter(code, 0) != 'B' && !isResearchCode(code)) return true;
    BuildingServices& services = buildingServices();
    ProductionOption options[kProductionSlots];
    services.productionOptions(*this, side, options);
    const ProductionOption* slot = nullptr;
    // Only an enabled option can be started; its record also supplies the cost and the time.
    for (const ProductionOption& option : options) {
        if (option.enabled && option.code == code) {
            slot = &option;
            break;
        }
    }
    if (!slot) return false;
    const bool computer = services.isComputerSide(side);
    // A computer side is not held back by missing resources, though the cost is still charged to
    // it below.
    if (!computer) {
        for (int r : {3, 0, 1, 2}) {
            if (services.resource(side, r) < slot->cost[r]) {
                // Tells pumpQueue to keep the entry and try again; the other refusals leave this
                // field untouched.
                stats.production = kWaiting;
                stats.productionPercent = 0;
                return false;
            }
        }
    }
    int32_t seconds = slot->seconds;
    // Multiplied before dividing to keep the precision: 60 s at difficulty 6 gives 60 * 70 / 100 =
    // 42 s. Units and upgrades are not shortened.
    if (computer && isResearchCode(code)) seconds = seconds * researchTimePercent(services.difficulty(side)) / 100;
    const int32_t now = services.now();
    stats.production = code;
    // Kept so that a cancel returns exactly what was paid, even if the price has changed since.
    std::copy(slot->cost, slot->cost + 4, stats.productionCost);
    stats.value98 = 0;
    stats.productionPercent = 0;
    stats.productionStart = now;
    // The clock runs in milliseconds, the option's time in seconds.
    stats.productionEnd = now + seconds * 1000;
    services.spendResources(side, slot->cost);
    services.notifyPanel(1, side, id);
    return true;
}

bool queueBuildingProduction(WorldState& world, int side, int32_t buildingId, rules::TypeCode code) {
    GameObject* object = world.registry().findObject(buildingId, side);
    // The building must belong to the requesting side, which is checked again on the object found.
    if (!object || object->kind != kBuilding || object->side != side) return false;
    Building& building = static_cast<Building&>(*object);
    // Only an idle building starts directly. One that waits for resources is not idle, so a
    // further request goes behind the waiting entry.
    if (building.stats.production == 0) return building.startProduction(code);
    if (!queueEntry(building, side, code)) return false;
    buildingServices().notifyPanel(1, side, buildingId);
    return true;
}

// -1 stands for no profile set.
int16_t Building::producedUnitProfile() const { return unitProfileSet ? unitProfile : int16_t{-1}; }

bool Building::takesRallyPoint() const {
    const int row = rules::buildingRowIndex(code());
    // The row is trusted only if it carries this building's code, as a lookup may not match.
    return code() != 0 && rules::buildingCode(row) == code() && rules::buildingRallyPoint(row, side);
}

bool Building::canRecruit() const {
    const int row = rules::buildingRowIndex(code());
    return code() != 0 && rules::buildingCode(row) == code() && rules::buildingRecruits(row, side);
}

void Building::setRallyPoint(int x, int y) {
    stats.rallyX = static_cast<int16_t>(x);
    stats.rallyY = static_cast<int16_t>(y);
}

bool Building::getRallyPoint(int& x, int& y) const {
    // A negative x means that no rally point is set, so setting x to -1 clears it.
    if (stats.rallyX >= 0) {
        x = stats.rallyX;
        y = stats.rallyY;
        return true;
    }
    x = y = -1;
    return false;
}

// ---- cancelling

void Building::cancelProduction() {
    // Nothing has been paid while waiting, so nothing is returned.
    if (stats.production == kWaiting) {
        dropQueuedEntries(*this);
        stats.production = 0;
        return;
    }
    if (stats.production == 0) return;
    BuildingServices& services = buildingServices();
    dropQueuedEntries(*this);
    // The whole cost comes back, however far the production had got.
    services.addResources(side, stats.productionCost);
    stats.production = 0;
    services.notifyPanel(1, side, id);
}

// Index 0 or below means the running production; 1 and up count the queued entries.
void Building::cancelQueued(int index) {
    BuildingServices& services = buildingServices();
    if (index <= 0) {
        if (stats.production == kWaiting) return;
        if (stats.production != 0) services.addResources(side, stats.productionCost);
        stats.production = 0;
        // Takes heads until one starts. Unlike pumpQueue, each head tried is removed, whether it
        // started or not.
        while (ListRecord* head = productionQueue.head()) {
            const bool started = head->order.type == kQueueEntry && startProduction(entryCode(*head));
            productionQueue.removeRecord(head);
            if (started) break;
        }
        services.notifyPanel(1, side, id);
        return;
    }
    int n = 0;
    for (ListRecord* node = productionQueue.head(); node; node = node->next) {
        // The counter moves only on production entries, so nodes of other types do not shift the
        // index: 2 removes the second entry.
        if (node->order.type != kQueueEntry || ++n != index) continue;
        productionQueue.removeRecord(node);
        break;
    }
    services.notifyPanel(1, side, id);
}

// ---- the production section of the tick

bool Building::productionTick(int32_t now) {
    const bool dead = isDead();
    if (stats.production == 0) {
        if (!dead) lifeState = kLifeIdle;
        return false;
    }
    if (!dead) lifeState = kLifeBusy;
    if (stats.production == kWaiting) {
        // A waiting head is tried again on each tick until the resources are there.
        pumpQueue(*this);
        return true;
    }
    // Sets the pause while the building rises; nothing in this function lifts it.
    if (underConstruction) stats.productionPaused = 1;
    // A paused production does not complete even when its end time has passed, and its percentage
    // stands still.
    if (now < stats.productionEnd || stats.productionPaused) {
        if (!stats.productionPaused) {
            // A span of 0 (a production of no time) is complete at once.
            const int64_t span = static_cast<int64_t>(stats.productionEnd) - stats.productionStart;
            // Computed in 64 bits because the elapsed time times 100 could overflow 32. Start
            // 10000, end 70000 and now 25000 give 15000 * 100 / 60000 = 25.
            const int64_t percent = span > 0 ? (static_cast<int64_t>(now) - stats.productionStart) * 100 / span : 100;
            stats.productionPercent = static_cast<int16_t>(std::clamp<int64_t>(percent, 0, 100));
        }
        return true;
    }
    // Reached again on later ticks while a finished unit waits for army room.
    completeProduction(*this);
    return true;
}

}  // namespace world
