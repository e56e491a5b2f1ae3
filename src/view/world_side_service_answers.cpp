// The side tick's answers that reach above the world: the computer players' profile set, the
// game view's unit count box, the network session and the creation commands' pending lists.
#include "world/side_tick.h"

#include "ai/unit_profile_set.h"
#include "ai/unit_profiles.h"
#include "core/app_globals.h"
#include "game/game_in_play.h"
#include "net/command_executor.h"
#include "net/creation_commands.h"
#include "net/net_session.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

void SideServices::runPendingCreations() {
    if (game::worldRunning()) net::runPendingCreations();
}

bool SideServices::hasProfileSet() { return ai::getUnitProfileSet() != nullptr; }
void SideServices::applyUnitProfile(int32_t unitId) {
    ObjectRegistry* registry = objectRegistry();
    GameObject* object = registry ? registry->findObject(unitId) : nullptr;
    if (object && object->kind == kUnit) ai::applyUnitProfile(static_cast<Unit&>(*object));
}
void SideServices::redrawArmyCounters() {
    if (view::GameView* gameView = view::gameView()) gameView->overlays().resourceCounters().invalidateUnitCountBox();
}

void SideServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool toHost) {
    net::NetSession* session = core::appGlobals().session;
    if (!session) return;
    // The session hands a command for the host to the host itself when this machine is the host.
    session->sendCommand(toHost ? net::kDestinationHost : net::kDestinationAll, code, payload, length,
                         net::executeCommand, true, 0, 0, false, !toHost);
}

}  // namespace world
