// The hit-point commands of units.
#include "net/hit_point_commands.h"

#include <algorithm>
#include <cstdlib>

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "world/building.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Applies hit-point changes that arrive for units and, with 312, for buildings. Each handler reads
// its whole record, checks once that it was complete, finds the object by id and side and then
// changes it. The host answers a hit (312) by dealing the damage itself, while other machines take
// over the sent hit points if the stamp is newer than the object's last. 506 and 508 put the sent
// value through the stamp check on every machine.
constexpr int kHealBits = 12;
// The 12 bits sent tell hit points apart only modulo 4096.
constexpr int kHealSpan = 1 << kHealBits;

// The object a command names by id and side: the id must be in step with the host's and the
// object must still belong to the side.
world::GameObject* findOnSide(int32_t id, int32_t side) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !validSide(side)) return nullptr;
    world::GameObject* object = registry->findObject(id, side);
    return object && object->side == side ? object : nullptr;
}

// The kind is tested before the cast, so the id of a building gives null.
world::Unit* findUnit(int32_t id, int32_t side) {
    if (!checkUnitSync(id)) return nullptr;
    world::GameObject* object = findOnSide(id, side);
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

// A stamped value is taken when it is newer than the unit's last one.
void takeStamped(world::Unit& unit, int16_t hitPoints, uint32_t stamp) {
    if (!world::stampIsNewer(stamp, unit.hpStamp)) return;
    unit.hpStamp = stamp;
    unit.stats.hitPoints = hitPoints;
    world::unitServices().notifyPanel(unit);
}

}  // namespace

// Restores a value of which only the low 12 bits were sent by staying close to what this machine
// has. With bits 1000, current 5000 and maximum 9000 the candidates are 1000 and 5096, and 5096
// wins. This finds the sent value as long as the current one is less than 2048 away from it; on a
// tie the lower candidate stays.
int16_t unpackHealedHitPoints(uint16_t bits, int current, int maximum) {
    const int low = bits & (kHealSpan - 1);
    // No candidate fits, so the maximum is taken, or 0 if that is negative.
    if (low > maximum) return static_cast<int16_t>(std::max(0, maximum));
    // The candidates low + k * 4096 inside 0..maximum; the one nearest the current value.
    int best = low;
    for (int candidate = low + kHealSpan; candidate <= maximum; candidate += kHealSpan) {
        if (std::abs(candidate - current) < std::abs(best - current)) best = candidate;
    }
    return static_cast<int16_t>(best);
}

void applyHitPoints(const uint8_t* payload, uint32_t length, int32_t) {
    platform::ByteReader in(payload, length);
    const int16_t targetId = in.i16();
    const uint8_t targetSide = in.u8();
    const uint8_t attackerSide = in.u8();
    const int16_t attackerId = in.i16();
    const int16_t hitPoints = in.i16();
    const int16_t damage = in.i16();
    const uint32_t stamp = in.u32();
    const uint8_t noDamage = in.u8();
    if (!in.ok() || !checkUnitSync(attackerId) || !checkUnitSync(targetId)) return;
    world::GameObject* attacker = findOnSide(attackerId, attackerSide);
    world::GameObject* target = findOnSide(targetId, targetSide);
    // Both objects have to be found, so a hit without an attacker must name the target in both
    // places to get past this check.
    if (!attacker || !target || target->lifeState == world::kLifeDead) return;
    if (target->kind == world::kBuilding) {
        world::Building& building = static_cast<world::Building&>(*target);
        if (attacker == target) attacker = nullptr;
        if (world::isHost()) {
            building.damageBuilding(attacker, noDamage ? 0 : damage);
        } else if (world::stampIsNewer(stamp, static_cast<uint32_t>(building.hpStamp))) {
            // Judged by the old hit points, so it has to come before they are overwritten; a
            // building already at 0 takes no damage.
            const int taken = building.stats.hp > 0 ? damage : 0;
            building.stats.hp = hitPoints;
            building.damageBuilding(attacker, taken);
            building.setBuildingHpStamp(static_cast<int32_t>(stamp));
        }
        return;
    }
    if (target->kind != world::kUnit) return;
    world::Unit& unit = static_cast<world::Unit&>(*target);
    // The unit's own id and side stand for "no attacker".
    if (attacker == target) attacker = nullptr;
    // The host leaves the sent hit points and stamp unused and works from the damage alone.
    if (world::isHost()) {
        unit.takeDamage(attacker, damage);
    } else if (world::stampIsNewer(stamp, unit.hpStamp)) {
        unit.stats.hitPoints = hitPoints;
        unit.takeDamage(attacker, damage);
        unit.hpStamp = stamp;
    }
}

void applyUnitHitPointsStamped(const uint8_t* payload, uint32_t length, int32_t) {
    platform::ByteReader in(payload, length);
    const int16_t id = in.i16();
    const uint16_t packed = in.u16();
    const uint32_t stamp = in.u32();
    if (!in.ok()) return;
    // The low four bits are a signed side: 0x3E82 is side 2 with 1000 in the upper twelve bits,
    // and a nibble of 15 is side -1.
    const int side = (packed & 0x8) ? static_cast<int>(packed & 0xF) - 16 : static_cast<int>(packed & 0xF);
    world::Unit* unit = findUnit(id, side);
    if (!unit) return;
    takeStamped(*unit, unpackHealedHitPoints(static_cast<uint16_t>(packed >> 4), unit->stats.hitPoints,
                                             unit->stats.maxHitPoints),
                stamp);
}

void applyUnitRestore(const uint8_t* payload, uint32_t length, int32_t) {
    platform::ByteReader in(payload, length);
    const int16_t id = in.i16();
    const int32_t side = in.i32();
    const int16_t hitPoints = in.i16();
    const uint32_t stamp = in.u32();
    if (!in.ok()) return;
    world::Unit* unit = findUnit(id, side);
    if (!unit) return;
    takeStamped(*unit, hitPoints, stamp);
    // Both end even when the stamp was too old for the hit points to be taken.
    unit->setPoisoned(false);
    unit->setDiseased(false);
}

void registerHitPointCommands() {
    // The three handlers read 15, 8 and 12 bytes, in the order registered here.
    registerCommandHandler(312, &applyHitPoints);
    registerCommandHandler(506, &applyUnitHitPointsStamped);
    registerCommandHandler(508, &applyUnitRestore);
}

}  // namespace net
