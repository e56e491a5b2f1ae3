// The building commands of side changes and construction.
#include "net/building_command_handlers.h"

#include <algorithm>
#include <vector>

#include "net/command_executor.h"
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
constexpr uint8_t kReasonSideLeft = 1;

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

void sendSideChange(int32_t id, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(id);
    out.i16(static_cast<int16_t>(side));
    out.u32(world::buildingServices().stampClock());
    world::buildingServices().sendCommand(world::kCmdSideChange, payload.data(),
                                          static_cast<uint32_t>(payload.size()), true);
}

void applyConvertBuildings(const uint8_t* payload, uint32_t length, int32_t sender) {
    // Only the host decides which buildings change side; it answers with a 323 for each.
    if (!world::isHost()) return;
    platform::ByteReader in(payload, length);
    const int newSide = in.u8();
    const int count = std::min<int>(in.u8(), kMaxConverted);
    const uint8_t reason = in.u8();
    int32_t ids[kMaxConverted] = {};
    for (int32_t& id : ids) id = in.u16();
    if (!in.ok() || !world::ObjectRegistry::validSide(newSide)) return;
    // A side that leaves the game gives its buildings away only by the host's word.
    if (reason == kReasonSideLeft && !sentByHost(sender)) return;
    world::BuildingServices& services = world::buildingServices();
    for (int i = 0; i < count; ++i) {
        world::Building* building = findBuilding(ids[i]);
        if (!building || building->side == newSide || !building->canBeConverted()) continue;
        // The peer names the buildings; the host takes only enemies of the new side and neutrals.
        const bool enemy = building->side == world::kNeutralSide || !services.allied(newSide, building->side);
        if (!enemy) continue;
        sendSideChange(building->id, newSide);
    }
}

void applySideChange(const uint8_t* payload, uint32_t length, int32_t) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i32();
    const int newSide = in.i16();
    in.u32();  // the sender's time stamp
    if (!in.ok() || !world::ObjectRegistry::validSide(newSide)) return;
    world::Building* building = findBuilding(id);
    if (!building || building->side == newSide) return;
    building->changeSide(newSide);
}

void applyConversionWarning(const uint8_t* payload, uint32_t length, int32_t sender) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i16();
    if (!in.ok()) return;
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

void applyConstructionComplete(const uint8_t* payload, uint32_t length, int32_t) {
    platform::ByteReader in(payload, length);
    const int32_t id = in.i32();
    in.i32();  // the building's side
    const int16_t hitPoints = in.i16();
    in.u32();  // the sender's time stamp
    if (!in.ok()) return;
    world::Building* building = findBuilding(id);
    if (!building || !building->underConstruction) return;
    building->stats.hp = std::clamp<int16_t>(hitPoints, 0, std::max<int16_t>(building->stats.maxHp, 0));
    building->completeConstruction();
}

void registerBuildingCommandHandlers() {
    registerCommandHandler(world::kCmdConvertAround, &applyConvertBuildings);
    registerCommandHandler(world::kCmdSideChange, &applySideChange);
    registerCommandHandler(world::kCmdConversionWarning, &applyConversionWarning);
    registerCommandHandler(world::kCmdConstructionComplete, &applyConstructionComplete);
}

}  // namespace net
