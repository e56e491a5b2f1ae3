// What the world asks of its neighbours: the host from the control authority, the alliance table
// from the game setup, a zone's conditions from the trigger runtime, and whether a saved game is
// being read back.
#include "world/game_services.h"

#include "campaign/trigger_runtime.h"
#include "game/game_setup.h"
#include "net/control_authority.h"

namespace world {

namespace {

struct ServiceState {
    bool loading = false;
    int triggerEvaluations = 0;
    int lastZone = -1;
};

ServiceState& services() {
    static ServiceState state;
    return state;
}

}  // namespace

bool isHost() { return net::isHost(); }
bool isLoadingSave() { return services().loading; }

bool sidesAllied(int a, int b) { return game::sidesAllied(a, b); }

void evaluateTriggerConditions(int side, int zone, Figure* figure) {
    ++services().triggerEvaluations;
    services().lastZone = zone;
    if (campaign::TriggerRuntime* runtime = campaign::triggerRuntime())
        campaign::evaluateTriggerConditions(*runtime, side, zone, figure);
}

void setHostForTest(bool host) { game::ownControlState().host = host; }
void setLoadingSave(bool loading) { services().loading = loading; }
void setAllianceForTest(int a, int b, bool allied) { game::setSidesAllied(a, b, allied); }
void resetGameServicesForTest() {
    services() = ServiceState{};
    game::ownControlState().host = true;
    for (int a = 0; a < game::kSideCount; ++a)
        for (int b = 0; b < game::kSideCount; ++b) game::setSidesAllied(a, b, a == b);
}
int triggerEvaluationsForTest() { return services().triggerEvaluations; }
int lastTriggerZoneForTest() { return services().lastZone; }

}  // namespace world
