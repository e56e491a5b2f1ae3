// Interim answers of the neighbouring subsystems.
#include "world/game_services.h"

#include "net/control_authority.h"

namespace world {

namespace {

struct InterimServices {
    bool loading = false;
    bool allied[7][7] = {};
    int triggerEvaluations = 0;
    int lastZone = -1;
};

// Built on first use, with each side allied to itself.
InterimServices& services() {
    static InterimServices state = [] {
        InterimServices s;
        for (int i = 0; i < 7; ++i) s.allied[i][i] = true;
        return s;
    }();
    return state;
}

bool validSide(int side) { return side >= 0 && side < 7; }

}  // namespace

bool isHost() { return net::isHost(); }
bool isLoadingSave() { return services().loading; }

// A side outside 0-6 is allied with nobody, itself included; the range checks come first to keep
// the table index in bounds.
bool sidesAllied(int a, int b) { return validSide(a) && validSide(b) && services().allied[a][b]; }

// Evaluates no condition: it only counts the call and remembers the zone for the test readers
// below.
void evaluateTriggerConditions(int, int zone, Figure*) {
    ++services().triggerEvaluations;
    services().lastZone = zone;
}

void setHostForTest(bool host) { net::ownControlState().host = host; }
void setLoadingSaveForTest(bool loading) { services().loading = loading; }
// Sets one direction only; a mutual alliance takes a second call with the sides swapped.
void setAllianceForTest(int a, int b, bool allied) {
    if (validSide(a) && validSide(b)) services().allied[a][b] = allied;
}
void resetGameServicesForTest() {
    services() = InterimServices{};
    net::ownControlState().host = true;
    // The fresh state above has an all-false table, so each side's alliance with itself must be
    // set again.
    for (int i = 0; i < 7; ++i) services().allied[i][i] = true;
}
int triggerEvaluationsForTest() { return services().triggerEvaluations; }
int lastTriggerZoneForTest() { return services().lastZone; }

}  // namespace world
