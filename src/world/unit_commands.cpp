// Packing and sending of a unit's step commands.
#include "world/unit_commands.h"

#include <algorithm>

#include "world/unit.h"
#include "world/unit_services.h"

namespace world {

namespace {

// Packs a unit's steps into fixed byte layouts and hands them to the unit services as commands.
// Each send function builds its payload with the matching pack function and passes the array's own
// size, so the layout and the length sent can't drift apart. Multi-byte values are written by
// shifts, low byte first, which makes the layout independent of the machine's byte order. Apart
// from the clamped step speed, a value too wide for its slot silently loses its high bits.
void putWord(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The mask keeps a negative or oversized value out of the neighbouring fields: -1 in 3 bits
// becomes 7, and 300 in 8 bits becomes 44. The width must stay below 32, because shifting by the
// full width is undefined.
uint32_t field(int value, int bits, int shift) {
    return (static_cast<uint32_t>(value) & ((1u << bits) - 1)) << shift;
}

}  // namespace

int clampStepSpeed(int speed) { return std::clamp(speed, 0, kMaxStepSpeed); }

std::array<uint8_t, 5> packMoveStep(int side, int speed, int32_t unitId, int tileX, int tileY) {
    // The clamp lets the speed fit the upper five bits: side 2 at speed 40 gives 2 | 30 << 3 =
    // 242.
    return {static_cast<uint8_t>((side & 7) | clampStepSpeed(speed) << 3), static_cast<uint8_t>(unitId),
            static_cast<uint8_t>(unitId >> 8), static_cast<uint8_t>(tileX), static_cast<uint8_t>(tileY)};
}

std::array<uint8_t, 4> packTileActionStep(int32_t unitId, int tileX, int tileY) {
    return {static_cast<uint8_t>(unitId), static_cast<uint8_t>(unitId >> 8), static_cast<uint8_t>(tileX),
            static_cast<uint8_t>(tileY)};
}

std::array<uint8_t, 16> packAttackStep(const AttackStep& s) {
    std::array<uint8_t, 16> out{};
    putWord(&out[0], field(s.attackerId, 14, 0) | field(s.targetId, 14, 14) | field(s.attackerSide, 4, 28));
    putWord(&out[4], field(s.damage, 10, 0) | field(s.counter, 8, 10) | field(s.roll, 7, 18) |
                         field(s.attackSpeed, 7, 25));
    putWord(&out[8], field(s.attackerX, 8, 0) | field(s.attackerY, 8, 8) | field(s.targetX, 8, 16) |
                         field(s.targetY, 8, 24));
    // Bits 13-15 of this word stay zero, between the effect value and the range.
    putWord(&out[12], field(s.effectKind, 5, 0) | field(s.effectValue, 8, 5) | field(s.range, 6, 16) |
                          field(s.direction, 3, 22) | field(s.targetSide, 3, 25) | field(s.damageKind, 4, 28));
    return out;
}

void sendMoveStep(const Unit& unit, int tileX, int tileY, int speed) {
    const auto payload = packMoveStep(unit.side, speed, unit.id, tileX, tileY);
    unitServices().sendCommand(kMoveStepCode, payload.data(), payload.size(), false);
}

void sendTileActionStep(const Unit& unit, int tileX, int tileY) {
    const auto payload = packTileActionStep(unit.id, tileX, tileY);
    unitServices().sendCommand(kTileActionStepCode, payload.data(), payload.size(), false);
}

void sendAttackStep(const AttackStep& step) {
    const auto payload = packAttackStep(step);
    unitServices().sendCommand(kAttackStepCode, payload.data(), payload.size(), false);
}

}  // namespace world
