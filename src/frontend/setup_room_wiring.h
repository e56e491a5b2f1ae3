#pragma once
// The setup room in the program: its messages registered with the command executor, the network
// layer's answers installed (the launch, a room closed by its host, a departure), and every
// sequence a message starts handed to the part of the room that runs it.
#include <cstdint>

#include "frontend/setup_room.h"

namespace frontend {

// Runs the sequence a message started on a room (joining and leaving, the scenario and its file,
// the launch); false for a flow nothing runs.
bool runRoomFlow(SetupRoom& room, RoomFlow flow, int32_t number);

// Once at start-up, after the world's command handlers.
void installSetupRoomServices();

}  // namespace frontend
