/*
 * Turns a set of command fields into a payload of 321 bytes by storing each value at a fixed
 * offset. The fields fill the buffer from 0 to 320 without gaps or overlap.
 */
#include "datakit/effect_command_writer.h"

#include <cstddef>

namespace datakit {

namespace {

// Little-endian stores at fixed offsets, so this writer shares nothing with the game's codec.
void put8(std::vector<uint8_t>& b, size_t at, uint8_t v) { b[at] = v; }
// Going through the unsigned type keeps the bit pattern of negative values: -1 is stored as 255,
// 255.
void put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    b[at] = static_cast<uint8_t>(u);
    b[at + 1] = static_cast<uint8_t>(u >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) { put32(b, at, static_cast<uint32_t>(v)); }

}  // namespace

std::vector<uint8_t> effectCommandPayload(const EffectCommandFields& f) {
    std::vector<uint8_t> b(321, 0);
    put16(b, 0, f.casterId);
    put8(b, 2, f.casterSide);
    put8(b, 3, f.resolveOnHost);
    put8(b, 4, f.recordCount);
    put8(b, 5, f.targetCount);
    put8(b, 6, f.spellKey);
    put8(b, 7, f.soundNumber);
    put8(b, 8, f.radius);
    put8(b, 9, f.sideFilter);
    put8(b, 10, f.kindFilter);
    put8(b, 11, f.includeCaster);
    put8(b, 12, f.hpFilter);
    // The target data is five separate arrays, not one block per target: target 2 has its side at
    // 15, its id at 41 and its value at 157. All 24 slots are written whatever targetCount says.
    for (size_t i = 0; i < 24; ++i) {
        put8(b, 13 + i, f.targetSides[i]);
        put16(b, 37 + 2 * i, f.targetIds[i]);
        put16(b, 153 + 2 * i, f.values[i]);
        put16(b, 201 + 2 * i, f.targetX[i]);
        put16(b, 249 + 2 * i, f.targetY[i]);
    }
    for (size_t r = 0; r < 2; ++r) {
        // Each record is six values of four bytes, so the records start at 85 and 109. Both are
        // written whatever recordCount says.
        const size_t at = 85 + 24 * r;
        const EffectRecordFields& e = f.records[r];
        put32(b, at, e.kind);
        put32(b, at + 4, e.strength);
        put32(b, at + 8, e.param1);
        put32(b, at + 12, e.param2);
        put32(b, at + 16, e.param3);
        put32(b, at + 20, e.param4);
    }
    put32(b, 133, f.attachedVisual);
    put32(b, 137, f.duration);
    put32(b, 141, f.casterVisual);
    put32(b, 145, f.targetVisual);
    put16(b, 149, f.action);
    put16(b, 151, f.tint);
    put32(b, 297, f.typeCode);
    put32(b, 301, f.hpStamp);
    put32(b, 305, f.excludeFlags);
    put32(b, 309, f.requireFlags);
    put32(b, 313, f.pointX);
    put32(b, 317, f.pointY);
    return b;
}

}  // namespace datakit
