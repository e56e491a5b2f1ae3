// The step record and its codec.
#include "world/net_step.h"

namespace world {

void writeNetStep(platform::ByteWriter& out, const PendingNetStep& s) {
    out.u8(s.kind);
    out.u8(0);
    for (int16_t v : {s.damage, s.damageKind, s.range, s.roll, s.targetId, s.targetSide, s.tileX, s.tileY, s.speed,
                      s.figureValue, s.direction}) {
        out.i16(v);
    }
    out.u8(s.critKind);
    out.u8(s.critValue);
    out.i16(s.targetX);
    out.i16(s.targetY);
}

bool readNetStep(platform::ByteReader& in, PendingNetStep& step) {
    if (in.remaining() < PendingNetStep::kSize) return false;
    PendingNetStep s;
    s.kind = in.u8();
    in.skip(1);
    for (int16_t* v : {&s.damage, &s.damageKind, &s.range, &s.roll, &s.targetId, &s.targetSide, &s.tileX, &s.tileY,
                       &s.speed, &s.figureValue, &s.direction}) {
        *v = in.i16();
    }
    s.critKind = in.u8();
    s.critValue = in.u8();
    s.targetX = in.i16();
    s.targetY = in.i16();
    if (in.failed()) return false;
    step = s;
    return true;
}

int resolveByteTile(int lowByte, int near) {
    const int delta = static_cast<int8_t>(static_cast<uint8_t>((lowByte & 0xFF) - near));
    return near + delta;
}

}  // namespace world
