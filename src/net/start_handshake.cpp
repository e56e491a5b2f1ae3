// The start handshake (first cut: the state only; the stages, dialog and abandon follow).
#include "net/start_handshake.h"

#include <cstddef>

#include "net/control_authority.h"

namespace net {

StartHandshakeState& startHandshake() { return controlState().game.handshake; }

void resetStartHandshake() {
    StartHandshakeState& state = startHandshake();
    for (int slot = 0; slot < kHandshakeSlots; ++slot) {
        state.ready[static_cast<std::size_t>(slot)] = 0;
        state.loaded[static_cast<std::size_t>(slot)] = 0;
        state.retinue[static_cast<std::size_t>(slot)] = 0;
    }
}
void openStartWaitDialog() {}
void closeStartWaitDialog() { startHandshake().dialogOpen = 0; }
void abandonMultiplayerGame() { startHandshake().startAbandoned = 0; }
void releaseHandshakeSlot(int /*slot*/) {}
void setStartAbandoned(bool abandoned) { startHandshake().startAbandoned = abandoned ? 1 : 0; }
bool isStartWaitDialogOpen() { return startHandshake().dialogOpen != 0; }
void onPlayerLoaded(const uint8_t*, uint32_t, int32_t) {}
void onPlayerRetinue(const uint8_t*, uint32_t, int32_t) {}
void onPlayerReady(const uint8_t*, uint32_t, int32_t) {}
void registerStartHandshakeHandlers() {}

}  // namespace net
