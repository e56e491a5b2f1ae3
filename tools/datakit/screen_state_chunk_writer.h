#pragma once
// The game screen's chunk of a saved game ("SDIG", size word 2068) as bytes: the hero sight-ring
// switch, ten selection groups, eight spell hotkeys and eight event places. Values are written
// as given (no checks), so tests and seeds can carry damaged chunks.
#include <array>
#include <cstdint>
#include <vector>

namespace datakit {

struct ScreenStateGroupFields {
    uint8_t used = 0;
    std::array<int32_t, 32> ids;
    std::array<int16_t, 32> sides{};
    ScreenStateGroupFields() { ids.fill(-1); }
};

struct ScreenStateFields {
    uint32_t sizeWord = 2068;
    uint8_t reserved = 0;  // body byte 0
    uint8_t heroSightRings = 0;
    std::array<ScreenStateGroupFields, 10> groups{};
    std::array<int16_t, 8> hotkeys{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<uint8_t, 8> placeUsed{};
    std::array<int32_t, 8> placeX{};
    std::array<int32_t, 8> placeY{};
    int32_t lastJumpTime = 0;
    int32_t lastJumpIndex = 0;
};

// The head (tag, size word) and the 2060-byte body.
std::vector<uint8_t> screenStateChunkBytes(const ScreenStateFields& fields);

}  // namespace datakit
