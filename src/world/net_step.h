#pragma once
// The step a unit on a machine that does not control it plays next: filled from a move, attack
// or stop command and kept in two slots per unit (the step playing and the one behind it).
// Stored field by field as 30 bytes.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

// Step kinds.
constexpr uint8_t kStepMove = 1;
constexpr uint8_t kStepAct = 2;
constexpr uint8_t kStepStop = 6;
constexpr uint8_t kStepEmpty = 255;

struct PendingNetStep {
    uint8_t kind = kStepEmpty;
    int16_t damage = 0;
    int16_t damageKind = 0;
    int16_t range = 0;
    int16_t roll = 0;
    int16_t targetId = 0;
    int16_t targetSide = 0;
    int16_t x = 0;  // the unit's tile
    int16_t y = 0;
    int16_t value18 = 0;  // speed of a move, animation value of an attack
    int16_t value20 = 0;
    int16_t direction = 0;
    uint8_t critKind = 0;
    uint8_t critValue = 0;
    int16_t targetX = 0;
    int16_t targetY = 0;

    bool operator==(const PendingNetStep&) const = default;
};

constexpr size_t kNetStepSize = 30;

inline void writeNetStep(platform::ByteWriter& out, const PendingNetStep& step) {
    out.u8(step.kind);
    out.u8(0);
    for (int16_t v : {step.damage, step.damageKind, step.range, step.roll, step.targetId, step.targetSide, step.x,
                      step.y, step.value18, step.value20, step.direction})
        out.i16(v);
    out.u8(step.critKind);
    out.u8(step.critValue);
    out.i16(step.targetX);
    out.i16(step.targetY);
}

inline PendingNetStep readNetStep(platform::ByteReader& in) {
    PendingNetStep step;
    step.kind = in.u8();
    in.skip(1);
    for (int16_t* v : {&step.damage, &step.damageKind, &step.range, &step.roll, &step.targetId, &step.targetSide,
                       &step.x, &step.y, &step.value18, &step.value20, &step.direction})
        *v = in.i16();
    step.critKind = in.u8();
    step.critValue = in.u8();
    step.targetX = in.i16();
    step.targetY = in.i16();
    return step;
}

}  // namespace world
