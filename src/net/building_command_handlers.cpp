// The building commands of side changes.
#include "net/building_command_handlers.h"

#include <algorithm>
#include <vector>

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "world/building.h"
#include "world/building_conversion.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace net {
namespace {

constexpr int kMaxConverted = 8;

world::Building* findBuilding(int32_t id) {
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(id) : nullptr;
    if (!object || object->kind != world::kBuilding || object->lifeState == world::kLifeDead) return nullptr;
    return static_cast<world::Building*>(object);
}

bool sentByHost(int32_t sender) {
    const NetSession* session = activeSession();
    // Without a session every command is this machine's own.
    if (!session) return true;
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

}  // namespace

void sendBuildingSide(int32_t id, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i16(static_cast<int16_t>(side));
    out.u32(world::buildingServices().stampClock());
    world::buildingServices().sendCommand(world::kCmdSideChange, payload.data(),
                                          static_cast<uint32_t>(payload.size()), true);
}

HandBuildingsCommand unpackHandBuildings(const uint8_t* payload, uint32_t length, bool& ok) {
    platform::ByteReader in(payload, length);
    HandBuildingsCommand c;
    c.newSide = in.u8();
    c.count = in.u8();
    c.everyMachine = in.u8();
    for (int32_t& id : c.ids) id = in.i16();
    ok = in.ok();
    return c;
}

void handBuildingsToSide(const uint8_t* payload, uint32_t length, int32_t sender) {
    // Only the host turns the command into changes of side, whatever byte 2 says: were every
    // machine to answer, each change would arrive (and be counted) once per machine.
    if (!world::isHost()) return;
    bool ok = false;
    const HandBuildingsCommand c = unpackHandBuildings(payload, length, ok);
    if (!ok || !validSide(c.newSide) || c.count > kMaxConverted) return;
    // A side that leaves the game gives its buildings away only by the host's word; a
    // conversion's buildings are named by the converting side's machine, and the host takes only
    // those that may still be converted, enemies of the new side and neutrals.
    if (c.everyMachine && !sentByHost(sender)) return;
    world::BuildingServices& services = world::buildingServices();
    for (int i = 0; i < c.count; ++i) {
        if (!checkUnitSync(c.ids[i])) continue;
        world::Building* building = findBuilding(c.ids[i]);
        if (!building || building->side == c.newSide) continue;
        if (!c.everyMachine) {
            const bool enemy = building->side == world::kNeutralSide || !services.allied(c.newSide, building->side);
            if (!enemy || !building->canBeConverted()) continue;
        }
        sendBuildingSide(building->id, c.newSide);
    }
}

void applyBuildingSide(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i32();
    const int newSide = in.i16();
    in.u32();  // the sender's time stamp, not used
    if (!in.ok() || !validSide(newSide) || !sentByHost(sender) || !checkUnitSync(id)) return;
    world::Building* building = findBuilding(id);
    // A change to the side the building already has would count it as captured again.
    if (!building || building->side == newSide) return;
    building->changeSide(newSide);
}

void applyConversionWarning(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i16();
    if (!in.ok() || !checkUnitSync(id)) return;
    world::Building* building = findBuilding(id);
    if (!building || !building->figure) return;
    // Only the machine that runs the converting side warns of its conversion.
    if (activeSession() && !senderActsForSide(sender, building->side)) return;
    world::BuildingServices& services = world::buildingServices();
    int32_t ids[kMaxConverted] = {};
    const int count = world::conversionTargets(*building, ids, kMaxConverted);
    const int local = services.localSide();
    const int x = building->figure->tileX, y = building->figure->tileY;
    for (int i = 0; i < count; ++i) {
        world::GameObject* target = world::objectRegistry()->findObject(ids[i]);
        if (!target || target->side != local) continue;
        // However many of the local player's buildings are targets, one warning.
        // Near the last alert it is the same alert again (0), else a new one (28); the minimap
        // flashes and the position becomes the last alert's.
        if (!services.tileInView(x, y, 0)) {
            services.announce(services.nearLastAlert(x, y) ? 0 : 28, x, y);
            services.flashMinimapAt(x, y, true);
        }
        break;
    }
}

void registerBuildingCommandHandlers() {
    registerCommandHandler(world::kCmdConvertAround, &handBuildingsToSide);
    registerCommandHandler(world::kCmdSideChange, &applyBuildingSide);
    registerCommandHandler(world::kCmdConversionWarning, &applyConversionWarning);
}

}  // namespace net
