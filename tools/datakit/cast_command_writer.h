#pragma once
// The cast command's payload (game command 280, 28 bytes), for fixtures and fuzz seeds. Every
// value is written as given, without checks, so damaged payloads can be built too.
#include <cstdint>
#include <vector>

namespace datakit {

struct CastCommandFields {
    int16_t spellId = 0;
    int16_t casterSide = 0;
    int32_t casterId = 0;
    int16_t level = 0;
    int16_t targetMode = -1;
    int16_t targetModeSide = 0;
    int32_t targetObject = 0;
    int16_t tileX = 0;
    int16_t tileY = 0;
    int32_t choice = 0;
};

// The 28 bytes, each field at its offset, the two reserved bytes at 14 zero.
std::vector<uint8_t> castCommandPayload(const CastCommandFields& fields);

}  // namespace datakit
