#pragma once
// What the shell asks of the campaign subsystem.
//
// Interim: until the campaign is built there is no province map, and a requested leave is only
// counted down: nothing ends the game when it falls due.
#include <cstdint>

namespace campaign {

// A leave of the running game with an outcome (1 victory, 0 defeat), asked for by the in-game
// screen; the frame loop carries it out on the eleventh frame after the request.
struct DeferredLeave {
    uint8_t requested = 0;
    int32_t frameCounter = 0;
    uint8_t outcome = 0;
};
DeferredLeave& deferredLeave();
void requestLeaveGame(int outcome);

// Once per frame, after the music step.
void runDeferredLeave();
void freeProvinceMap();

}  // namespace campaign
