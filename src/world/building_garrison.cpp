// Garrisons and tower defence: the units inside a building, what they add to its armour, attack
// and rate of fire, the tower's choice of target, its shots and the hit chance of its missiles.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/byte_io.h"
#include "rules/building_config.h"
#include "rules/combat_rule.h"
#include "rules/effect_params.h"
#include "world/building.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/building_shots.h"
#include "world/figures/figure_base.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/world_state.h"

namespace world {

namespace {

// Works out what units inside a building add to its armour, rate of fire and attack, and carries a
// tower's shot from the choice of target to the missile. The tick fires at the held target by
// sending an attack step; applying a step fills launch slot 0, and the missile launch reads
// strength, kind, range and tile from that slot, so the slot must be filled first. Garrison
// bonuses are worked out afresh from the stored unit ids at each request. Target choice, orders
// and firing share the target fields and the next shot time, where 0 means that the next tick
// fires at once.
constexpr int kMaxFireRateClass = 16;
// Indexed by fire rate class, 0 to 16; the tick adds the value to its clock, so a higher class
// shoots sooner. Class 4 waits 1600 between shots.
constexpr int16_t kShotIntervals[kMaxFireRateClass + 1] = {6000, 3000, 2400, 1900, 1600, 1400, 1200, 1000, 900,
                                                           800,  700,  600,  500,  450,  400,  350,  300};
// Percent by armour rating 0 to 25. The table ends at 99, so the looked-up chance never reaches
// certainty; a rating of 12 gives 75.
constexpr int8_t kHitChances[26] = {10, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75,
                                    78, 81, 84, 87, 90, 92, 94, 95, 96, 97, 98, 99, 99};
// Armour a computer player's building gains by its difficulty (1-7).
constexpr int8_t kDifficultyArmour[8] = {0, -2, 0, 1, 2, 3, 5, 6};

// The first launch slot: strength, attack kind, range, roll, target id and side, target tile.
constexpr int kSlotStrength = 0;
// These indices must match the order in which applyTowerShot lists its seven values.
constexpr int kSlotKind = 1;
constexpr int kSlotRange = 2;
// The tile is packed with x in the low 16 bits and y above them: x 12, y 5 is stored as 12 + 5 *
// 65536 = 327692.
constexpr int kSlotTile = 6;

// The archer flag is tested before the elite one for armour and fire rate, so a unit with both
// flags counts there as an archer and adds nothing.
constexpr uint32_t kArcherFlag = 1u << 18;
constexpr uint32_t kEliteFlag = 1u << 15;
constexpr uint32_t kSoundGap = 1000;  // real ms between two garrison (or two leave) sounds

// The garrison and leave sounds: each at most once a second of real time, for all buildings.
struct SoundLimit {
    // Means something only once `ever` is set; without that flag a first sound within the first
    // second of the clock would be refused.
    uint32_t last = 0;
    bool ever = false;
    bool allow(uint32_t now) {
        // The unsigned difference stays right when the clock wraps past its 32-bit end. A refused
        // call leaves `last` alone, so repeated requests do not prolong the silence.
        if (ever && now - last < kSoundGap) return false;
        ever = true;
        last = now;
        return true;
    }
};
// Two separate limits, so that a unit going in does not silence one coming out.
SoundLimit garrisonSound, leaveSound;

// A diagonal step counts as one tile: from (0,0) to (3,5) the distance is 5.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

}  // namespace

// Classes outside the table take its nearest end: 20 gives 300 and -1 gives 6000.
int16_t shotIntervalOfClass(int fireRate) { return kShotIntervals[std::clamp(fireRate, 0, kMaxFireRateClass)]; }

// Ratings outside the table are clamped: a negative one gives 10, one of 40 gives 99.
int hitChanceOfArmour(int armour) { return kHitChances[std::clamp(armour, 0, 25)]; }

void resetGarrisonSoundsForTest() { garrisonSound = leaveSound = SoundLimit{}; }

namespace {

// The garrisoned units that still exist; ids whose unit is gone are skipped.
int garrisonUnits(const Building& building, Unit** out) {
    int n = 0;
    const ObjectRegistry& registry = building.world().registry();
    // The count can be -1 or exceed the slots, so it is clamped before it bounds the loop. `out`
    // needs room for kGarrisonSlots pointers.
    const int count = std::clamp<int>(building.garrisonCount, 0, kGarrisonSlots);
    for (int i = 0; i < count; ++i) {
        GameObject* object = registry.findObject(building.garrison[i]);
        // The lookup goes by id alone, so the kind must be checked before the cast to Unit.
        if (object && object->kind == kUnit) out[n++] = static_cast<Unit*>(object);
    }
    return n;
}

void clearTowerTarget(Building& b) {
    b.hasTarget = 0;
    b.targetOrdered = 0;
    b.targetSide = 255;
    b.targetId = -1;
    // With 0 here the next target taken is shot at in the first tick that sees it.
    b.nextShot = 0;
}

}  // namespace

// ---- the garrison

int16_t Building::garrisonCapacity(bool askFull) const {
    // With `askFull` a full building answers 0, meaning no room for one more. The bonus code
    // passes false, since a full garrison must still count.
    if (underConstruction || (askFull && garrisonCount > kGarrisonSlots - 1)) return 0;
    if (!figure) return 0;
    const int row = rules::buildingRowIndex(figure->code);
    // The row is used only if it really carries this figure's code; otherwise the capacity is 0.
    return rules::buildingCode(row) == figure->code ? rules::buildingGarrison(row) : int16_t{0};
}

void Building::garrisonUnit(Unit& unit) {
    // A building that only takes a rally point holds -1: it has no room to write to.
    if (garrisonCapacity(false) <= 0 || garrisonCount < 0 || garrisonCount >= kGarrisonSlots) return;
    // A unit already listed is ignored, so a repeated request cannot take a second slot.
    for (int i = 0; i < garrisonCount; ++i)
        if (garrison[i] == unit.id) return;
    unit.goInside();
    garrison[garrisonCount] = static_cast<int16_t>(unit.id);
    ++garrisonCount;
    unit.garrisoned = 1;
    BuildingServices& services = buildingServices();
    if (side == services.localSide()) {
        ObjectRegistry& registry = world().registry();
        if (unit.isSelected()) unit.deselect();
        // If deselecting the unit left nothing selected, the building it entered takes the
        // selection.
        if (!registry.firstObject()) selectAlone(false);
        if (garrisonSound.allow(services.stampClock()))
            services.playSoundFile("Garrison.wav", figure ? figure->tileX : 0, figure ? figure->tileY : 0);
    }
    services.notifyPanel(1, side, id);
}

// Finds the unit's slot, closes the gap and puts the unit on the map near the given tile, idle and
// without orders.
void Building::ungarrisonUnit(int x, int y, Unit& unit) {
    int at = -1;
    for (int i = 0; i < std::clamp<int>(garrisonCount, 0, kGarrisonSlots); ++i)
        if (garrison[i] == unit.id) at = i;
    if (at < 0) return;  // not one of ours: the count stays
    // A resource building counts up to 8 workers in the same field: only four slots move.
    const int held = std::min<int>(garrisonCount, kGarrisonSlots);
    // The later ids move down one place to keep the list dense. With 7, 9, 4 held, removing 9
    // leaves 7, 4 and a zero in the third slot.
    std::copy(garrison + at + 1, garrison + held, garrison + at);
    garrison[held - 1] = 0;
    --garrisonCount;
    unit.garrisoned = 0;
    BuildingServices& services = buildingServices();
    int freeX = x, freeY = y;
    // When no free tile is found, the unit still comes out, on the tile asked for.
    if (!services.findFreeTileNear(x, y, freeX, freeY)) {
        freeX = x;
        freeY = y;
    }
    unit.comeOut(freeX, freeY);
    if (unit.figure) unit.figure->invalidate();
    unit.dropOrders();
    unit.lifeState = kLifeIdle;
    services.notifyPanel(0, unit.side, unit.id);
    services.notifyPanel(1, side, id);
    if (side == services.localSide() && leaveSound.allow(services.stampClock()))
        services.playSoundFile("UnGarrison.wav", figure ? figure->tileX : 0, figure ? figure->tileY : 0);
}

// Only sends the command; the garrison list is not changed here. A negative index ejects all held
// units, any other index just the unit in that slot.
void Building::sendEjectGarrison(int index, int flag) {
    const int held = std::min<int>(garrisonCount, kGarrisonSlots);
    if (held <= 0 || index >= held || !figure) return;
    BuildingServices& services = buildingServices();
    int x = figure->tileX, y = figure->tileY + 3;
    services.findFreeTileNear(figure->tileX, figure->tileY + 3, x, y);
    const int count = index < 0 ? held : 1;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // Bits 0-13 hold the building id, 14-21 x, 22-29 y and bit 30 the flag. Id 5 at x 10, y 20
    // without the flag gives 84049925.
    out.u32((static_cast<uint32_t>(id) & 0x3FFFu) | (static_cast<uint32_t>(x) & 0xFFu) << 14 |
            (static_cast<uint32_t>(y) & 0xFFu) << 22 | (flag ? 1u << 30 : 0u));
    // Side in the low three bits, number of units in the next three: side 2 with 3 units gives 26.
    out.u8(static_cast<uint8_t>((side & 7) | (count & 7) << 3));
    // The ids named come first; the places after them are zero.
    for (int i = 0; i < kGarrisonSlots; ++i) {
        // A single unit's id goes into the first place, whichever slot it sits in.
        const bool listed = index < 0 ? i < held : i == 0;
        out.i16(listed ? garrison[index < 0 ? i : index] : int16_t{0});
    }
    services.sendCommand(kCmdEjectGarrison, payload.data(), kEjectGarrisonLength, true);
}

// ---- combat values

int16_t Building::buildingArmour(int mode) const {
    // Mode 0 is the bare base value, mode 1 adds the computer player's difficulty and the
    // garrison, and any other mode gives the garrison's share alone. Base 10, computer difficulty
    // 5 and one elite unit that is neither hero nor archer, also of a computer side, make 10 + 3 +
    // 7 = 20.
    int armour = 0;
    BuildingServices& services = buildingServices();
    const bool computer = services.isComputerSide(side);
    if (mode == 0) return stats.baseCombat;
    if (mode == 1) {
        armour = stats.baseCombat;
        if (computer) {
            const int difficulty = services.difficulty(side);
            if (difficulty >= 0 && difficulty < 8) armour += kDifficultyArmour[difficulty];
        }
    }
    // Asks for capacity, not the count, because resource buildings keep their worker number in the
    // same field.
    if (garrisonCapacity(false) > 0) {
        Unit* units[kGarrisonSlots];
        const int n = garrisonUnits(*this, units);
        for (int i = 0; i < n; ++i) {
            const Unit& u = *units[i];
            const bool computerUnit = services.isComputerSide(u.side);
            // The order of the tests matters: a hero adds 6 whatever its other flags, and an
            // archer adds nothing even when elite.
            if (u.isHero()) armour += 6;
            else if (u.armyFlags & kArcherFlag) armour += 0;
            else if (u.armyFlags & kEliteFlag) armour += computerUnit ? 7 : 6;
            else armour += computerUnit ? 4 : 3;
        }
    }
    return static_cast<int16_t>(armour);
}

// Returns the class, not a time. Class 3 with a hero and an ordinary unit inside gives 3 + 2 + 1 =
// 6, which the table turns into 1200. The sum is not limited here; the table lookup clamps it.
int16_t Building::fireRate(bool withGarrison) const {
    int rate = stats.fireRateClass;
    if (withGarrison && garrisonCapacity(false) > 0) {
        Unit* units[kGarrisonSlots];
        const int n = garrisonUnits(*this, units);
        for (int i = 0; i < n; ++i) {
            const Unit& u = *units[i];
            if (u.isHero()) rate += 2;
            else if (u.armyFlags & kArcherFlag) rate += 0;
            else if (u.armyFlags & kEliteFlag) rate += 2;
            else rate += 1;
        }
    }
    return static_cast<int16_t>(rate);
}

// towerTick calls this after each shot, so a change in the garrison shows in the wait that follows
// the next shot.
void Building::refreshShotInterval() { shotInterval = shotIntervalOfClass(fireRate(true)); }

// Three values, as every object's armour record: armour, resistant kind, vulnerable kind. The
// two further values of the block are read by no one through this record.
void Building::armourRecord(int16_t* out, int) const { std::copy(stats.armourValues, stats.armourValues + 3, out); }

// Fills strength, damage kind and range. Heroes and archers raise strength and range; other units
// add nothing. Strength 30 and range 6 with a hero and an elite archer inside become 70 and 9.
void Building::attackRecord(int16_t* out, int withGarrison) const {
    std::copy(stats.attackValues, stats.attackValues + 3, out);
    if (!withGarrison || garrisonCapacity(false) <= 0) return;
    Unit* units[kGarrisonSlots];
    const int n = garrisonUnits(*this, units);
    // Starts below 0 so that an archer with combat value 0 still sets the damage kind. On a tie
    // the earlier slot wins.
    int bestCombat = -1;
    for (int i = 0; i < n; ++i) {
        const Unit& u = *units[i];
        if (u.isHero()) {
            out[0] = static_cast<int16_t>(out[0] + 20);
            out[2] = static_cast<int16_t>(out[2] + 2);
        } else if (u.armyFlags & kArcherFlag) {
            out[0] = static_cast<int16_t>(out[0] + ((u.armyFlags & kEliteFlag) ? 20 : 10));
            out[2] = static_cast<int16_t>(out[2] + 1);
            const int combat = u.combatValue(0);
            if (combat > bestCombat) {
                bestCombat = combat;
                out[1] = u.stats.damageKind;
            }
        }
    }
}

void Building::defenceTable(rules::DefenceTable& table, int) const {
    // +1 for each kind of the resistant group, -1 for each of the vulnerable one (a kind in both
    // ends at 0).
    rules::DefenceTable resists, weak;
    // The groups are filled into separate tables first, so that the subtraction below can cancel a
    // kind found in both.
    rules::applyKindGroup(resists, stats.armourValues[1], 1);
    rules::applyKindGroup(weak, stats.armourValues[2], 1);
    table = rules::DefenceTable{};
    for (int k = 0; k < 7; ++k) table.resistance[k] = resists.resistance[k] - weak.resistance[k];
    const int16_t armour = stats.armourValues[0];
    // Armour by damage kind: 0, 5 and 6 meet the armour value, 1 to 3 the base resistance, and
    // kind 4 meets none.
    const int16_t values[7] = {armour, stats.baseResistance, stats.baseResistance, stats.baseResistance, 0, armour, armour};
    std::copy(values, values + 7, table.armour);
}

// Rating and attack include the garrison, while the armour record comes from the building's stats
// alone. Without a figure the code is 0 and the tile keeps its default.
void Building::fillCombatant(rules::Combatant& out) const {
    out = rules::Combatant{};
    out.building = true;
    out.code = figure ? figure->code : 0;
    out.id = id;
    out.side = side;
    out.rating = buildingArmour(1);
    int16_t attack[3];
    attackRecord(attack, 1);
    out.attack = {attack[0], attack[1], attack[2]};
    out.armour.armour = stats.armourValues[0];
    out.armour.resistantGroup = stats.armourValues[1];
    out.armour.vulnerableGroup = stats.armourValues[2];
    out.armour.extra[0] = stats.armourValues[3];
    out.armour.extra[1] = stats.armourValues[4];
    defenceTable(out.defence, 1);
    if (figure) {
        out.tileX = figure->tileX;
        out.tileY = figure->tileY;
    }
}

// ---- the tower's target

void Building::setTowerTarget(int32_t targetIdValue, int targetSideValue) {
    // A tower that already has a target keeps its firing rhythm, so switching targets does not
    // bring an early shot. Without one, a leftover shot time must not delay the first shot.
    if (!hasTarget) nextShot = 0;
    targetId = targetIdValue;
    targetSide = static_cast<uint8_t>(targetSideValue);
    hasTarget = 1;
    // Marks the target as ordered, which keeps pickTowerTarget from replacing it while the object
    // exists.
    targetOrdered = 1;
}

void Building::stopTowerAttack() {
    // A target the tower picked by itself is left alone; only an ordered attack is stopped.
    if (!hasTarget || !targetOrdered) return;
    hasTarget = 0;
    targetOrdered = 0;
    nextShot = 0;
}

GameObject* Building::heldTowerTarget() const {
    if (!hasTarget) return nullptr;
    return world().registry().findObject(targetId, targetSide);
}

void Building::pickTowerTarget() {
    ObjectRegistry& registry = world().registry();
    if (hasTarget && targetOrdered) {
        // An ordered target is kept as long as its id is found, without a look at the distance;
        // fireAtTarget checks that.
        if (registry.findObject(targetId)) return;
        hasTarget = 0;
        targetId = -1;
        targetOrdered = 0;
    }
    // With entries in the production queue the tower looks for no new target; one it already holds
    // stays.
    if (!productionQueue.empty() || !figure) return;
    int16_t attack[3] = {};
    attackRecord(attack, 1);
    const int range = attack[2];
    int cx = figure->tileX, cy = figure->tileY;
    if (BuildingLook* shown = look()) shown->attackCentreTile(cx, cy);
    BuildingServices& services = buildingServices();
    // Searches a square of the garrisoned range around the shooting tile, which the look may have
    // moved from the figure's own tile.
    GameObject* target = services.findTowerTarget(*this, cx - range, cy - range, cx + range, cy + range);
    if (!target) {
        clearTowerTarget(*this);
        return;
    }
    // Army figures get two tiles of tolerance: at range 6 a target 8 tiles away is kept, and one
    // at 9 is dropped.
    if (target->figure && target->figure->type == kArmyFigure &&
        chebyshev(cx, cy, target->figure->tileX, target->figure->tileY) > range + 2) {
        clearTowerTarget(*this);
        services.dropDistantReferences(*target);
        return;
    }
    // The same target again changes nothing, so the running shot time stays as it is.
    if (hasTarget && targetId == target->id) return;
    hasTarget = 1;
    targetId = target->id;
    targetSide = static_cast<uint8_t>(target->side);
    targetOrdered = 0;
}

// ---- shots

void Building::fireAtTarget(int targetSideValue, int32_t targetIdValue) {
    GameObject* target = world().registry().findObject(targetIdValue, targetSideValue);
    if (!target || target->lifeState == kLifeDead || !figure || !target->figure) return;
    const int distance = chebyshev(figure->tileX, figure->tileY, target->figure->tileX, target->figure->tileY);
    // An ordered target beyond the range in the building's own stats ends the order without a
    // shot; garrison range is not counted here.
    if (targetOrdered && distance > rangedRange(stats)) {
        targetOrdered = 0;
        nextShot = 0;
        hasTarget = 0;
        return;
    }
    int16_t attack[3] = {};
    attackRecord(attack, 1);
    // Checked after the garrison's share is added; no strength or no range means no shot.
    if (attack[0] <= 0 || attack[2] <= 0) return;
    BuildingServices& services = buildingServices();
    AttackStep shot;
    shot.attackerId = id;
    shot.attackerSide = side;
    shot.targetId = target->id;
    shot.targetSide = target->side;
    shot.attackerX = figure->tileX;
    shot.attackerY = figure->tileY;
    // The tile travels with the shot because the target may have no figure when the step is
    // applied.
    shot.targetX = target->figure->tileX;
    shot.targetY = target->figure->tileY;
    shot.damage = attack[0];
    shot.damageKind = attack[1];
    shot.range = attack[2];
    // The roll is drawn once here and sent along; applyTowerShot stores it instead of drawing
    // another.
    shot.roll = services.localRoll(1, 100);
    shot.counter = look() ? look()->nextShotSerial() : figure->advanceCounter();
    const auto payload = packAttackStep(shot);
    services.sendCommand(kCmdAttackStep, payload.data(), static_cast<uint32_t>(payload.size()), false);
}

void Building::setLaunchSlot(int index, const int32_t values[7], int16_t value) {
    if (index < 0 || index > 1) return;
    LaunchSlot& slot = launchSlots[index];
    std::copy(values, values + 7, slot.values);
    slot.value = value;
}

// Uses slot 0 as applyTowerShot left it. A disabled resource building or a target without hit
// points gets no missile, and an ordered attack on it ends.
void Building::launchMissile(GameObject& target) {
    if (target.kind == kBuilding) {
        const Building& other = static_cast<const Building&>(target);
        if (other.producesResources() && other.disabled) {
            stopTowerAttack();
            return;
        }
    }
    if (target.hitPoints() <= 0) {
        stopTowerAttack();
        return;
    }
    ObjectPool* pool = world().objectPool();
    if (!pool || !figure) return;
    const LaunchSlot& slot = launchSlots[0];
    const rules::TypeCode missileCode = towerMissileCode(*this);
    rules::TypeCode sprite = 0, impact = 0;
    bool trail = false;
    rules::ParticleParams params;
    rules::missileDisplayParams(missileCode, sprite, trail, params, impact);
    // At the target's figure; a target without one is aimed at the tile the shot stored.
    const int32_t range = slot.values[kSlotRange];
    Missile* missile =
        target.figure ? pool->spawnMissile(sprite, figure, target.figure, range, missileCode, -1, false, 0, 0)
                      : pool->spawnMissileAtTile(sprite, figure, slot.values[kSlotTile] & 0xFFFF,
                                                 slot.values[kSlotTile] >> 16, range, missileCode, -1, false, 0, 0, -1);
    if (!missile) return;
    if (trail) {
        missile->hasTrail = 1;
        missile->trail = params;
    }
    // Kind and strength are handed over before the flight starts.
    missile->setMissileStrength(slot.values[kSlotKind], slot.values[kSlotStrength]);
    missile->startFlight();
}

// Starts from the full rating and lowers it for near and fast units. Rating 16 against an adjacent
// unit of speed 12 gives 16 / 2 - 12 / 6 = 6, a chance of 45.
int Building::hitChance(const GameObject& target) const {
    int a = buildingArmour(1);
    if (target.kind == kUnit && figure && target.figure) {
        const Unit& unit = static_cast<const Unit&>(target);
        const int dx = std::abs(target.figure->tileX - figure->tileX);
        const int dy = std::abs(target.figure->tileY - figure->tileY);
        // Near means at most one tile away on both axes. Halving comes before the speed is taken
        // off, so the order affects the result.
        if (dx <= 1 && dy < 2) a /= 2;
        a -= unit.moveSpeed(1) / 6;
    }
    return hitChanceOfArmour(a);
}

rules::TypeCode towerMissileCode(const Building& building) {
    const rules::TypeCode code = building.figure ? building.figure->code : 0;
    // The building's own missile, by the kind in slot 0; it stands when no archer is inside.
    rules::TypeCode missile = rules::missileCodeFor(building.launchSlots[0].values[kSlotKind], code, building.side);
    Unit* units[kGarrisonSlots];
    const int n = garrisonUnits(building, units);
    const Unit* archer = nullptr;
    // Of several archers the one with the highest armour decides; equal values leave the earlier
    // slot.
    for (int i = 0; i < n; ++i)
        if ((units[i]->armyFlags & kArcherFlag) && (!archer || units[i]->stats.armour > archer->stats.armour)) archer = units[i];
    if (archer) {
        int16_t attack[3];
        archer->attackRecord(attack, 1);
        missile = rules::missileCodeFor(attack[1], archer->figure ? archer->figure->code : 0, building.side);
        // This swap applies only to a code derived from an archer; the building's own code passes
        // unchanged.
        if (missile == rules::makeTypeCode("EMF1")) missile = rules::makeTypeCode("EMF0");
    }
    return missile;
}

void applyTowerShot(WorldState& world, Building& building, const AttackStep& step) {
    GameObject* target = world.registry().findObject(step.targetId, step.targetSide);
    // The target's present tile is preferred, and the tile sent with the step serves when the
    // target or its figure is gone.
    const int tx = target && target->figure ? target->figure->tileX : step.targetX;
    const int ty = target && target->figure ? target->figure->tileY : step.targetY;
    const int32_t values[7] = {step.damage, step.damageKind, step.range, step.roll, step.targetId, step.targetSide,
                               tx | ty << 16};
    building.setLaunchSlot(0, values, static_cast<int16_t>(step.counter));
    // Without a target the slot is still updated, but no missile flies.
    if (target) building.launchMissile(*target);
}

// ---- the tower's fire in the building's tick

void Building::towerTick(int32_t now) {
    // The building's own stats must carry ranged strength; a garrison alone does not make it
    // shoot.
    if (rangedStrength(stats) <= 0 || !hasTarget) return;
    if (nextShot == 0) {
        fireAtTarget(targetSide, targetId);
        refreshShotInterval();
        nextShot = now + shotInterval;
    } else if (now >= nextShot) {
        fireAtTarget(targetSide, targetId);
        refreshShotInterval();
        // Counted from the planned time, not from now, so late ticks do not slow the fire: a shot
        // due at 5000 but fired at 5040 with an interval of 1600 is followed by one at 6600.
        nextShot += shotInterval;
    }
}

}  // namespace world
