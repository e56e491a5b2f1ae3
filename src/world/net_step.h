#pragma once
// The step a unit replays on a machine that does not control it. Each machine stores the move
// and attack steps it receives (commands 310 and 311) in the unit's two step slots, the one
// playing and the one waiting behind it; the unit's order step plays the waiting one when the
// running one ends. The record is 30 bytes in saved games.
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

enum NetStepKind : uint8_t {
    kStepMove = 1,    // move to a tile
    kStepAct = 2,     // attack at a tile
    kStepStop = 6,    // stop for a conversion
    kStepEmpty = 255,
};

struct PendingNetStep {
    static constexpr size_t kSize = 30;

    uint8_t kind = kStepEmpty;
    int16_t damage = 0;       // attack value a
    int16_t damageKind = 0;   // attack value b
    int16_t range = 0;        // attack value c
    int16_t roll = 0;         // one die of 100
    int16_t targetId = 0;
    int16_t targetSide = 0;
    int16_t tileX = 0;        // the attacker's tile; a move's destination
    int16_t tileY = 0;
    int16_t speed = 0;        // a move's speed, an attack's animation value
    int16_t figureValue = 0;  // the attacker figure's counter
    int16_t direction = 0;    // 0-7
    uint8_t critKind = 0;
    uint8_t critValue = 0;
    int16_t targetX = 0;
    int16_t targetY = 0;

    bool empty() const { return kind == kStepEmpty; }
};

void writeNetStep(platform::ByteWriter& out, const PendingNetStep& step);
// False (step unchanged) when fewer than 30 bytes remain.
bool readNetStep(platform::ByteReader& in, PendingNetStep& step);

// A tile coordinate that travelled as its low byte, made whole again: the coordinate nearest
// `near` whose low byte it is (exact within 128 tiles of `near`).
int resolveByteTile(int lowByte, int near);

// Whether a time stamp (a sender's 32-bit millisecond clock) is newer than the stored one. The
// clock wraps, so stamps are compared by their signed difference; a stored 0 means no stamp yet.
inline bool stampIsNewer(uint32_t stamp, uint32_t stored) {
    return stored == 0 || static_cast<int32_t>(stamp - stored) > 0;
}

}  // namespace world
