#pragma once
// A game command on the wire: a 16-bit little-endian code followed by a payload whose length is
// fixed per code (see command_table.h). The message itself carries no length, sender or time.
#include <cstdint>

namespace net {

constexpr uint32_t kCommandHeadBytes = 2;
constexpr uint32_t kMaxCommandBytes = 1024;  // code and payload
constexpr uint32_t kMaxPayloadBytes = kMaxCommandBytes - kCommandHeadBytes;

constexpr uint16_t kPlayerListCode = 5;        // transport message: the host's player list
constexpr uint16_t kPlayerListQueryCode = 10;  // a guest asks the host for the player list
constexpr uint16_t kBatchCode = 1000;          // transport message: a CommandBatch

// The one function that runs game commands: the message (code and payload), its length in bytes
// and the player id of the machine that sent it.
using CommandExecutor = void (*)(const uint8_t* message, uint32_t length, int32_t sender);

// The executor named by the latest send or pump; messages are delivered through it. None at first.
CommandExecutor& currentExecutor();

// The code of a message of at least two bytes.
inline uint16_t commandCode(const uint8_t* message) {
    return static_cast<uint16_t>(message[0] | message[1] << 8);
}

// Writes code and payload into out (kMaxCommandBytes bytes) and answers the message length, or 0
// when the payload does not fit into one command.
uint32_t buildCommand(uint16_t code, const void* payload, uint32_t length, uint8_t* out);

}  // namespace net
