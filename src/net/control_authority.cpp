// Control authority and id synchronisation.
#include "net/control_authority.h"

#include <algorithm>

#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "net/building_command_handlers.h"
#include "net/command_executor.h"
#include "net/creation_records.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// An object is sent again only when it was registered at least this long ago.
constexpr int32_t kResendAgeMs = 2000;
constexpr uint32_t kNoStamp = 0xFFFFFFFFu;

bool sentByHost(int32_t sender) {
    const NetSession* session = activeSession();
    // Without a session every command is this machine's own.
    if (!session) return true;
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

bool alive(const world::IdEntry& entry) { return entry.inUse && entry.object; }
bool dead(const world::IdEntry& entry) { return entry.inUse && !entry.object; }

int32_t payloadId(const world::PendingCreation& creation) {
    if (creation.payload.size() < 4) return -1;
    return platform::ByteReader(creation.payload.data(), 4).i32();
}

// On the host, whether an id that is not alive here may be declared dead: a dead id, or a free id
// the host has handed out (below its side's next id) and that is not waiting to be created. A
// free id that was never handed out is not the host's to declare, and a pending one comes alive
// with the next tick.
bool mayDeclareDead(const world::ObjectRegistry& registry, int32_t id) {
    const world::IdEntry& entry = *registry.idEntry(id);
    if (alive(entry)) return false;
    if (dead(entry)) return true;
    if (idPending(id)) return false;
    return id < registry.nextId(id / world::kIdsPerSide);
}

// The world pixel centre of the tile an object's figure stands on.
void figureCentre(const world::GameObject& object, int16_t& x, int16_t& y) {
    const world::Figure* figure = object.figure;
    const int tileX = figure ? figure->tileX : 0;
    const int tileY = figure ? figure->tileY : 0;
    x = static_cast<int16_t>(tileX * world::kTileWidth + world::kTileWidth / 2);
    y = static_cast<int16_t>(tileY * world::kTileHeight + world::kTileHeight / 2);
}

void resendUnit(const world::Unit& unit) {
    CreateUnitCommand command;
    command.id = unit.id;
    command.side = unit.side;
    command.code = unit.figure ? unit.figure->code : 0;
    figureCentre(unit, command.x, command.y);
    command.stats = unit.stats;
    // The retinue flag of a resend says whether the unit has a retinue slot.
    command.retinueSlot = unit.retinueSlot;
    command.retinue = unit.retinueSlot >= 0 ? 1 : 0;
    const auto payload = packUnitResent(command, platform::timeGetTime());
    world::unitServices().sendCommand(kUnitResentCode, payload.data(), kUnitResentBytes, false);
}

void resendBuilding(const world::Building& building) {
    CreateBuildingCommand command;
    command.id = building.id;
    command.side = building.side;
    command.code = building.figure ? building.figure->code : 0;
    figureCentre(building, command.x, command.y);
    command.stats = building.stats;
    if (const world::Figure* figure = building.figure)
        command.figureValues = {figure->state, figure->direction, figure->frame};
    const auto payload = packBuildingResent(command, platform::timeGetTime());
    world::unitServices().sendCommand(kBuildingResentCode, payload.data(), kBuildingResentBytes, false);
}

// A unit dies or a building is destroyed by the host's word; other kinds are left alone.
bool killObject(world::GameObject& object, world::GameObject* killer) {
    const int killerSide = killer ? killer->side : -1;
    if (object.kind == world::kUnit) {
        static_cast<world::Unit&>(object).unitDies(killer, killerSide);
        return true;
    }
    if (object.kind == world::kBuilding) {
        static_cast<world::Building&>(object).destroyBuilding(killer, false, killerSide);
        return true;
    }
    return false;
}

// An object in the side lists that carries the id but was never registered under it.
world::GameObject* unregisteredHolder(const world::ObjectRegistry& registry, int32_t id) {
    for (int side = 0; side < kSideCount; ++side)
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext)
            if (o->id == id && registry.findObject(id) != o) return o;
    return nullptr;
}

}  // namespace

int32_t localSide() { return game::controlState().localSide; }
std::array<uint8_t, kSideCount>& computerSideFlags() { return game::controlState().computerSideFlags; }
bool isHost() {
    // A session that holds no players (none opened yet, or closed) plays no network game: the
    // machine's own answer holds, as without a session.
    const NetSession* session = activeSession();
    if (!session || session->sessionPlayerCount() <= 0) return game::ownControlState().host;
    return session->getTransport().isHost();
}
bool isPlayMode() { return game::isPlayMode(); }

bool controlsPlayer(int32_t side) {
    if (side == localSide()) return true;
    const bool host = isHost();
    if (side == kNeutralSide && host) return true;
    if (host && validSide(side) && computerSideFlags()[static_cast<size_t>(side)]) return true;
    return !isPlayMode();
}

bool controlsUnit(const world::GameObject& object) { return controlsPlayer(object.side); }

bool idPending(int32_t id) {
    world::WorldState* world = world::currentWorld();
    if (!world) return false;
    const world::PendingCreations& pending = world->pendingCreations();
    for (const auto* list : {&pending.units, &pending.buildings})
        for (const world::PendingCreation& creation : *list)
            if (payloadId(creation) == id) return true;
    return false;
}

bool checkUnitSync(int32_t id, int32_t) {
    world::ObjectRegistry* registry = world::objectRegistry();
    // Ids outside the table name nothing on any machine: no repair is started for them.
    if (!registry || !world::ObjectRegistry::validId(id)) return false;
    const world::IdEntry& entry = *registry->idEntry(id);
    if (alive(entry)) return true;
    if (isHost()) {
        if (mayDeclareDead(*registry, id)) sendIdSlotState(id, -1);
        return false;
    }
    // A guest asks about an id it has no entry for, unless its creation is already on the way.
    if (!entry.inUse && !idPending(id)) sendIdQuery(id, kAskUnknownId);
    return false;
}

std::vector<uint8_t> packIdQuery(const IdQuery& query) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(query.id);
    out.u8(query.kind);
    return bytes;
}

std::vector<uint8_t> packIdSlotState(const IdSlotState& state) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(state.id);
    out.i32(state.deathTime);
    out.i16(state.killerId);
    return bytes;
}

bool unpackIdQuery(const uint8_t* payload, uint32_t length, IdQuery& query) {
    if (!payload || length != kIdQueryBytes) return false;
    platform::ByteReader in(payload, length);
    query.id = in.i32();
    query.kind = in.u8();
    return in.ok();
}

bool unpackIdSlotState(const uint8_t* payload, uint32_t length, IdSlotState& state) {
    if (!payload || length != kIdSlotStateBytes) return false;
    platform::ByteReader in(payload, length);
    state.id = in.i32();
    state.deathTime = in.i32();
    state.killerId = in.i16();
    return in.ok();
}

std::vector<uint8_t> idSlotStatePayload(int32_t id, int32_t killerId) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validId(id)) return {};
    IdSlotState state;
    state.id = id;
    state.deathTime = registry->vacantIdTime(id);
    state.killerId = static_cast<int16_t>(killerId);
    return packIdSlotState(state);
}

void sendIdQuery(int32_t id, uint8_t kind) {
    if (!world::ObjectRegistry::validId(id)) return;
    const std::vector<uint8_t> payload = packIdQuery({id, kind});
    world::unitServices().sendCommand(kIdQueryCode, payload.data(), kIdQueryBytes, false);
}

void sendIdSlotState(int32_t id, int32_t killerId) {
    const std::vector<uint8_t> payload = idSlotStatePayload(id, killerId);
    if (payload.empty()) return;
    world::unitServices().sendCommand(kIdSlotStateCode, payload.data(), kIdSlotStateBytes, true);
}

void answerIdQuery(const uint8_t* payload, uint32_t length, int32_t) {
    if (!isHost()) return;
    IdQuery query;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!unpackIdQuery(payload, length, query) || !registry || !world::ObjectRegistry::validId(query.id) ||
        (query.kind != kAskUnknownId && query.kind != kAskOwnerSide))
        return;
    const world::IdEntry& entry = *registry->idEntry(query.id);
    if (!alive(entry)) {
        if (mayDeclareDead(*registry, query.id)) sendIdSlotState(query.id, -1);
        return;
    }
    world::GameObject& object = *entry.object;
    if (query.kind == kAskOwnerSide) {
        if (object.kind == world::kUnit || object.kind == world::kBuilding) sendBuildingSide(object.id, object.side);
        return;
    }
    // An entry without a registration stamp can never be resent: the id is declared dead, so the
    // guest that asks is not left asking for ever.
    if (entry.registeredAt == kNoStamp) {
        sendIdSlotState(query.id, -1);
        return;
    }
    // An object is sent again only once it has been registered for 2 s (the stamps wrap: their
    // signed difference counts).
    if (static_cast<int32_t>(platform::timeGetTime() - entry.registeredAt) < kResendAgeMs) return;
    if (object.kind == world::kUnit) resendUnit(static_cast<const world::Unit&>(object));
    else if (object.kind == world::kBuilding) resendBuilding(static_cast<const world::Building&>(object));
}

void applyIdSlotState(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (!sentByHost(sender)) return;
    IdSlotState state;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!unpackIdSlotState(payload, length, state) || !registry || !world::ObjectRegistry::validId(state.id)) return;
    world::GameObject* killer = state.killerId >= 0 ? registry->findObject(state.killerId) : nullptr;
    if (world::GameObject* object = registry->findObject(state.id)) {
        if (!killObject(*object, killer)) return;
    } else {
        // Already dead here: nothing more to do.
        if (registry->vacantIdTime(state.id) != -1) return;
        if (world::GameObject* holder = unregisteredHolder(*registry, state.id)) killObject(*holder, killer);
    }
    registry->clearIdObject(state.id);
    registry->markIdGone(state.id, state.deathTime);
}

namespace {

// A resend joins the pending creations unless the id is alive or dead here (ids never come back
// to life, so a resend that crossed the id's death notice is dropped) or already waits there.
template <typename Command, typename Unpack>
bool acceptResend(const uint8_t* payload, uint32_t length, uint32_t resentBytes, int32_t sender, Unpack unpack) {
    if (!sentByHost(sender) || length != resentBytes) return false;
    Command command;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!unpack(payload, length, command) || !registry || !world::ObjectRegistry::validId(command.id) ||
        !validSide(command.side))
        return false;
    return !registry->idEntry(command.id)->inUse && !idPending(command.id);
}

constexpr size_t kExperienceBonusAt = 16;

}  // namespace

void queueUnitResync(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (!acceptResend<CreateUnitCommand>(payload, length, kUnitResentBytes, sender, &unpackCreateUnit)) return;
    std::array<uint8_t, kCreateUnitBytes> copy{};
    std::copy_n(payload, kCreateUnitBytes, copy.begin());
    // A resent unit gains no experience bonus.
    copy[kExperienceBonusAt] = copy[kExperienceBonusAt + 1] = 0;
    world::currentWorld()->pendingCreations().pushUnit(copy.data());
}

void queueBuildingResync(const uint8_t* payload, uint32_t length, int32_t sender) {
    if (!acceptResend<CreateBuildingCommand>(payload, length, kBuildingResentBytes, sender, &unpackCreateBuilding))
        return;
    world::currentWorld()->pendingCreations().pushBuilding(payload);
}

void registerControlAuthorityHandlers() {
    registerCommandHandler(kIdQueryCode, &answerIdQuery);
    registerCommandHandler(kIdSlotStateCode, &applyIdSlotState);
    registerCommandHandler(kUnitResentCode, &queueUnitResync);
    registerCommandHandler(kBuildingResentCode, &queueBuildingResync);
}

IdMutexLock::IdMutexLock() : held_(lockObjectIdMutex()) {}
IdMutexLock::~IdMutexLock() {
    if (held_) unlockObjectIdMutex();
}

}  // namespace net
