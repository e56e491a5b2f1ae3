#pragma once
// The start handshake of a network game: after every machine has built its world, play starts
// everywhere at once when every player has loaded (5000), everybody knows everybody's retinue
// (5001) and every player is ready (5002). A wait dialog shows who has loaded; when the host
// leaves before play starts, the half-started game is torn down and a notice leads back to the
// main menu.
//
// Payloads (after the code; player number = the sender's player slot, 16-bit):
//   5000, 5002 (4 bytes): 0 byte 1; 1 unused; 2 player number.
//   5001 (44 bytes): as 5000, then 4: the 8 retinue entry bytes; 12: the 8 retinue entry values (s32).
#include <cstdint>

#include "net/session_game_state.h"

namespace net {

constexpr uint16_t kPlayerLoadedCode = 5000;
constexpr uint16_t kPlayerRetinueCode = 5001;
constexpr uint16_t kPlayerReadyCode = 5002;

// This game's handshake state (the active session's, or the process's own without one).
StartHandshakeState& startHandshake();

void resetStartHandshake();
void openStartWaitDialog();
void closeStartWaitDialog();
void abandonMultiplayerGame();
// A departed player never blocks the start.
void releaseHandshakeSlot(int slot);
void setStartAbandoned(bool abandoned);
bool isStartWaitDialogOpen();

// The handlers of 5000, 5001 and 5002.
void onPlayerLoaded(const uint8_t* payload, uint32_t length, int32_t sender);
void onPlayerRetinue(const uint8_t* payload, uint32_t length, int32_t sender);
void onPlayerReady(const uint8_t* payload, uint32_t length, int32_t sender);
void registerStartHandshakeHandlers();

}  // namespace net
