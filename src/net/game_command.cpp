// Building game commands and the current executor.
#include "net/game_command.h"

#include <cstring>

namespace net {

// Keeps the one executor slot, returned by reference so that callers can read or replace it, and
// assembles command messages.
CommandExecutor& currentExecutor() {
    static CommandExecutor executor = nullptr;
    return executor;
}

// Code 253 becomes the bytes 253, 0; code 1000 becomes 232, 3.
uint32_t buildCommand(uint16_t code, const void* payload, uint32_t length, uint8_t* out) {
    if (length > kMaxPayloadBytes || (length > 0 && !payload)) return 0;
    out[0] = static_cast<uint8_t>(code);
    out[1] = static_cast<uint8_t>(code >> 8);
    if (length > 0) std::memcpy(out + kCommandHeadBytes, payload, length);
    return length + kCommandHeadBytes;
}

}  // namespace net
