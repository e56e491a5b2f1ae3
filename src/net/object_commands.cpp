// The conversion start and the removal commands.
#include "net/object_commands.h"

#include <algorithm>
#include <cstdlib>

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_net_steps.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Applies received commands that start a unit's conversion, remove an object or report one
// destroyed, and sends the last kind. Each handler unpacks its payload, drops it when it is too
// short or checkUnitSync refuses the id, and looks the object up in the registry before changing
// it. A removal marked as a request goes through hostRemoveObject on the host, which may send a
// second removal command without that mark. Nothing arrives here until
// registerObjectCommandHandlers has run.
constexpr int kMaxConversionTargets = 8;

// A missing registry, an unknown id and a dead object all give null, so callers need a single
// test.
world::GameObject* findLiving(int32_t id) {
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id) : nullptr;
    return object && object->lifeState != world::kLifeDead ? object : nullptr;
}

// A conversion of a unit of another side at a tile: the first of the local player's buildings in
// its reach that lies well outside the view is announced, and the minimap flashes there.
void warnOfConversion(const world::Unit& unit, int x, int y) {
    world::BuildingServices& services = world::buildingServices();
    world::UnitServices& units = world::unitServices();
    const int local = services.localSide();
    int seconds = 0, radius = 0;
    if (unit.side == local || !units.conversionParams(unit, seconds, radius)) return;
    int32_t ids[kMaxConversionTargets] = {};
    // The clamp keeps the loop inside ids whatever count comes back; a negative one becomes 0.
    const int count =
        std::clamp(units.findConvertibleBuildings(unit.side, x, y, radius, ids, kMaxConversionTargets), 0,
                   kMaxConversionTargets);
    for (int i = 0; i < count; ++i) {
        const world::GameObject* target = findLiving(ids[i]);
        // The figure must exist because the building's tile is read from it next.
        if (!target || target->kind != world::kBuilding || target->side != local || !target->figure) continue;
        const int bx = target->figure->tileX, by = target->figure->tileY;
        // A building in or near the view is skipped, but the search goes on to the next one.
        if (services.tileInView(bx, by, kConversionViewMargin)) continue;
        int homeX = 0, homeY = 0;
        // Without a home position the far event is used. The limit is strict on both axes: offsets
        // of 15 and 19 tiles count as near, 15 and 20 do not.
        const bool nearHome = services.homePosition(local, homeX, homeY) && std::abs(bx - homeX) < kHomeReach &&
                              std::abs(by - homeY) < kHomeReach;
        services.announce(nearHome ? kConversionNearHomeEvent : kConversionFarEvent, bx, by);
        services.flashMinimapAt(bx, by, true);
        // One command raises at most one announcement, however many buildings are in reach.
        return;
    }
}

}  // namespace

// Reads three bytes. The flags stay in their high bits, unshifted, so they can be tested against
// the kRemove masks directly: a last byte of 0x93 gives side 3 and flags 0x90. The fields count
// only when ok is true.
RemoveObjectCommand unpackRemoveObject(const uint8_t* payload, uint32_t length, bool& ok) {
    platform::ByteReader in(payload, length);
    RemoveObjectCommand c;
    c.id = in.i16();
    const uint8_t byte = in.u8();
    c.side = byte & 0x0F;
    c.flags = static_cast<uint8_t>(byte & 0xF0);
    ok = in.ok();
    return c;
}

// Both ids are 32 bits wide here, unlike the 16-bit id of a removal; a negative killerId means no
// killer.
ObjectDestroyedCommand unpackObjectDestroyed(const uint8_t* payload, uint32_t length, bool& ok) {
    platform::ByteReader in(payload, length);
    ObjectDestroyedCommand c;
    c.id = in.i32();
    c.killerId = in.i32();
    ok = in.ok();
    return c;
}

void applyConversionStart(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i16();
    const int lowX = in.u8();
    const int lowY = in.u8();
    if (!in.ok() || !checkUnitSync(id)) return;
    world::GameObject* object = findLiving(id);
    // The kind is tested before the static_cast below, which checks nothing itself.
    if (!object || object->kind != world::kUnit || !object->figure) return;
    world::Unit& unit = static_cast<world::Unit&>(*object);
    if (!world::unitServices().senderControlsSide(sender, unit.side)) return;
    // The command carries one byte per axis, so the full tile is worked out with the unit's
    // current tile as reference.
    const int x = world::nearestWholeTile(lowX, unit.figure->tileX);
    const int y = world::nearestWholeTile(lowY, unit.figure->tileY);
    world::receiveConversionStep(unit, x, y);
    warnOfConversion(unit, x, y);
}

void hostRemoveObject(world::GameObject& object, uint8_t flags) {
    if (object.kind == world::kUnit) {
        const world::Unit& unit = static_cast<const world::Unit&>(object);
        if (unit.isHero()) return;
        if (flags & world::kRemoveEverywhere) {
            // The request bit is cleared so that receivers take the killObject branch of
            // applyRemoveObject; left set, the host would come back here and send again. The other
            // flags travel on, including the one for recording the death.
            const auto payload =
                world::packRemoveObject(object.id, object.side, static_cast<uint8_t>(flags & ~world::kRemoveRequest));
            world::unitServices().sendCommand(world::kRemoveObjectCode, payload.data(),
                                              static_cast<uint32_t>(payload.size()), true);
            return;
        }
    } else if (object.kind != world::kBuilding) {
        return;
    }
    object.setHitPoints(0, nullptr, 0);
}

void applyRemoveObject(const uint8_t* payload, uint32_t length, int32_t sender) {
    bool ok = false;
    const RemoveObjectCommand c = unpackRemoveObject(payload, length, ok);
    if (!ok || !validSide(c.side) || !checkUnitSync(c.id)) return;
    world::GameObject* object = findLiving(c.id);
    // A command naming a side the object no longer has is dropped, so the sender check below also
    // holds for the object's present side.
    if (!object || object->side != c.side) return;
    // The machine that runs the object's side, or the host, removes it.
    if (!world::unitServices().senderControlsSide(sender, c.side)) return;
    // Every machine stops here on a request; only the host acts on it.
    if (c.flags & world::kRemoveRequest) {
        if (world::isHost()) hostRemoveObject(*object, c.flags);
        return;
    }
    if (object->kind == world::kUnit)
        static_cast<world::Unit&>(*object).killObject((c.flags & world::kRemoveRecordDeath) != 0);
}

void applyObjectDestroyed(const uint8_t* payload, uint32_t length, int32_t) {
    bool ok = false;
    const ObjectDestroyedCommand c = unpackObjectDestroyed(payload, length, ok);
    if (!ok || !checkUnitSync(c.id)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(c.id) : nullptr;
    if (!object) return;
    // The registry is known to exist, since the object came from it. An absent, refused or unknown
    // killer becomes null and the object is still destroyed.
    world::GameObject* killer = c.killerId >= 0 && checkUnitSync(c.killerId) ? registry->findObject(c.killerId) : nullptr;
    if (object->kind == world::kBuilding) {
        world::Building& building = static_cast<world::Building&>(*object);
        // The second argument says whether this machine's own copy had already run out of hit
        // points: true at 0, false at 35.
        building.destroyBuilding(killer, building.stats.hp <= 0, building.side);
    } else if (object->kind == world::kUnit) {
        world::Unit& unit = static_cast<world::Unit&>(*object);
        unit.unitDies(killer, unit.side);
    }
}

// Only sends; the object changes when applyObjectDestroyed handles the command.
void sendObjectDestroyed(int32_t id, int32_t killerId) {
    const auto payload = world::packObjectDestroyed(id, killerId);
    world::unitServices().sendCommand(world::kObjectDestroyedCode, payload.data(), static_cast<uint32_t>(payload.size()),
                                      true);
}

void registerObjectCommandHandlers() {
    registerCommandHandler(world::kTileActionStepCode, &applyConversionStart);
    registerCommandHandler(world::kRemoveObjectCode, &applyRemoveObject);
    registerCommandHandler(world::kObjectDestroyedCode, &applyObjectDestroyed);
}

}  // namespace net
