/*
 * A started flow is offered to the join, transfer, launch and dialog runners in that order; the
 * first to return true ends the search, so the later ones are not called.
 */
#include "frontend/setup_room_wiring.h"

#include "frontend/room_dialogs.h"
#include "frontend/setup_room_join.h"
#include "frontend/setup_room_launch.h"
#include "frontend/setup_room_transfer.h"

namespace frontend {

bool runRoomFlow(SetupRoom& room, RoomFlow flow, int32_t number) {
    return runJoinFlow(room, flow, number) || runTransferFlow(room, flow, number) || runLaunchFlow(room, flow, number) ||
           runDialogFlow(room, flow, number);
}

void installSetupRoomServices() {
    registerSetupRoomHandlers();
    installRoomJoinServices();
    installRoomLaunchServices();
}

}  // namespace frontend
