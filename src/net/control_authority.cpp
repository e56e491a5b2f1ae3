// Control authority and id synchronisation.
//
// First cut: the control answers and the alive test; the repair commands are being built.
#include "net/control_authority.h"

#include "frontend/front_end.h"
#include "net/net_session.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace net {

ControlState& controlState() {
    static ControlState local;
    NetSession* session = activeSession();
    return session ? session->controlState() : local;
}

int32_t localSide() { return controlState().localSide; }
std::array<uint8_t, kSideCount>& computerSideFlags() { return controlState().computerSideFlags; }
bool isHost() {
    const NetSession* session = activeSession();
    return session ? session->getTransport().isHost() : controlState().host;
}
bool isPlayMode() { return frontend::isPlayMode(); }

bool controlsPlayer(int32_t side) {
    if (side == localSide()) return true;
    const bool host = isHost();
    if (side == kNeutralSide && host) return true;
    if (host && validSide(side) && computerSideFlags()[static_cast<size_t>(side)]) return true;
    return !isPlayMode();
}

bool controlsUnit(const world::GameObject& object) { return controlsPlayer(object.side); }

bool checkUnitSync(int32_t id, int32_t) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validId(id)) return false;
    const world::IdEntry* entry = registry->idEntry(id);
    return entry->inUse && entry->object;
}

void sendIdQuery(int32_t, uint8_t) {}
void sendIdSlotState(int32_t, int32_t) {}
void answerIdQuery(const uint8_t*, uint32_t, int32_t) {}
void applyIdSlotState(const uint8_t*, uint32_t, int32_t) {}
void queueUnitResync(const uint8_t*, uint32_t, int32_t) {}
void queueBuildingResync(const uint8_t*, uint32_t, int32_t) {}
void registerControlAuthorityHandlers() {}
IdMutexLock::IdMutexLock() = default;
IdMutexLock::~IdMutexLock() = default;

}  // namespace net
