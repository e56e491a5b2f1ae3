#pragma once
// How the world's command handlers reach the command executor: the executor hands its install
// routine to the world's registration, which installs each handler under its code.
#include <cstdint>

namespace world {

using CommandHandlerFunction = void (*)(const uint8_t* payload, uint32_t length, int32_t sender);
using InstallCommandHandler = bool (*)(uint16_t code, CommandHandlerFunction handler);

}  // namespace world
