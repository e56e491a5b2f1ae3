#pragma once
// The effect command's payload (game command 503, 321 bytes) as bytes, for fixtures and fuzz
// seeds. Every value is written as given, without checks, so damaged payloads can be built too.
#include <array>
#include <cstdint>
#include <vector>

namespace datakit {

struct EffectRecordFields {
    int32_t kind = 0;
    int32_t strength = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;
};

struct EffectCommandFields {
    int16_t casterId = -1;
    uint8_t casterSide = 0;
    uint8_t resolveOnHost = 1;
    uint8_t recordCount = 0;
    uint8_t targetCount = 0;
    uint8_t spellKey = 0;
    uint8_t soundNumber = 0;
    uint8_t radius = 0;
    uint8_t sideFilter = 0;
    uint8_t kindFilter = 0;
    uint8_t includeCaster = 0;
    uint8_t hpFilter = 0;
    std::array<uint8_t, 24> targetSides{};
    std::array<int16_t, 24> targetIds{};
    std::array<EffectRecordFields, 2> records{};
    uint32_t attachedVisual = 0;
    uint32_t duration = 0;
    uint32_t casterVisual = 0;
    uint32_t targetVisual = 0;
    int16_t action = 0;
    int16_t tint = -1;
    std::array<int16_t, 24> values{};
    std::array<int16_t, 24> targetX{};
    std::array<int16_t, 24> targetY{};
    uint32_t typeCode = 0;
    uint32_t hpStamp = 0;
    uint32_t excludeFlags = 0;
    uint32_t requireFlags = 0;
    uint32_t pointX = 0;
    uint32_t pointY = 0;
};

// The 321 bytes, each field stored at its offset.
std::vector<uint8_t> effectCommandPayload(const EffectCommandFields& fields);

}  // namespace datakit
