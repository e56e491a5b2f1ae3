/*
 * Converts an effect command to its fixed-size payload and back. Packing writes the fields in wire
 * order and unpacking reads them in that same order, so a field added, moved or resized on one
 * side must change on the other and in the byte count. Unpacking fills a local command first and
 * copies it to the caller's only after the length, count, side and action checks pass, so a
 * rejected payload leaves no half-read state behind.
 */
#include "spells/effect_command.h"

#include <vector>

#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"

namespace spells {

namespace {

template <size_t N>
void writeShorts(platform::ByteWriter& out, const std::array<int16_t, N>& values) {
    for (int16_t v : values) out.i16(v);
}

template <size_t N>
void readShorts(platform::ByteReader& in, std::array<int16_t, N>& values) {
    for (int16_t& v : values) v = in.i16();
}

// Expects targetCount to be checked already, because it bounds the index into the 24 entries of
// targetSides. Entries past targetCount are ignored, and so is the caster side when there is no
// caster.
bool sidesInRange(const EffectCommand& c) {
    if (!c.isCasterless() && c.casterSide > kEffectSideMax) return false;
    for (int i = 0; i < c.targetCount; ++i)
        if (c.targetSides[static_cast<size_t>(i)] > kEffectSideMax) return false;
    return true;
}

}  // namespace

bool isEffectAction(int action, core::RevisionId revision) {
    // The revision moves only the upper end of the range: 44 passes in the later one and fails in
    // the earlier, while 100 passes in both.
    const int last = revision == core::RevisionId::Earlier ? kLastEffectActionEarlier : kLastEffectAction;
    return (action >= 0 && action <= last) || action == kEffectActionHundred;
}

std::array<uint8_t, kEffectCommandBytes> packEffectCommand(const EffectCommand& c) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kEffectCommandBytes);
    platform::ByteWriter out(bytes);
    out.i16(c.casterId);
    out.u8(c.casterSide);
    out.u8(c.resolveOnHost);
    out.u8(c.recordCount);
    out.u8(c.targetCount);
    out.u8(c.spellKey);
    out.u8(c.soundNumber);
    out.u8(c.radius);
    out.u8(c.sideFilter);
    out.u8(c.kindFilter);
    out.u8(c.includeCaster);
    out.u8(c.hpFilter);
    for (uint8_t side : c.targetSides) out.u8(side);
    writeShorts(out, c.targetIds);
    for (const EffectRecord& r : c.records) world::writeEffectRecord(out, r);
    out.u32(c.attachedVisual);
    out.u32(c.duration);
    out.u32(c.casterVisual);
    out.u32(c.targetVisual);
    out.i16(c.action);
    out.i16(c.tint);
    writeShorts(out, c.values);
    writeShorts(out, c.targetX);
    writeShorts(out, c.targetY);
    out.u32(c.typeCode);
    out.u32(c.hpStamp);
    out.u32(c.excludeFlags);
    out.u32(c.requireFlags);
    out.u32(c.pointX);
    out.u32(c.pointY);
    return platform::fixedBytes<kEffectCommandBytes>(bytes);
}

bool unpackEffectCommand(const uint8_t* payload, uint32_t length, EffectCommand& command,
                         core::RevisionId revision) {
    if (!payload || length != kEffectCommandBytes) return false;
    platform::ByteReader in(payload, length);
    EffectCommand c;
    c.casterId = in.i16();
    c.casterSide = in.u8();
    c.resolveOnHost = in.u8();
    c.recordCount = in.u8();
    c.targetCount = in.u8();
    c.spellKey = in.u8();
    c.soundNumber = in.u8();
    c.radius = in.u8();
    c.sideFilter = in.u8();
    c.kindFilter = in.u8();
    c.includeCaster = in.u8();
    c.hpFilter = in.u8();
    for (uint8_t& side : c.targetSides) side = in.u8();
    readShorts(in, c.targetIds);
    for (EffectRecord& r : c.records) r = world::readEffectRecord(in);
    c.attachedVisual = in.u32();
    c.duration = in.u32();
    c.casterVisual = in.u32();
    c.targetVisual = in.u32();
    c.action = in.i16();
    c.tint = in.i16();
    readShorts(in, c.values);
    readShorts(in, c.targetX);
    readShorts(in, c.targetY);
    c.typeCode = in.u32();
    c.hpStamp = in.u32();
    c.excludeFlags = in.u32();
    c.requireFlags = in.u32();
    c.pointX = in.u32();
    c.pointY = in.u32();
    // One test after the last read covers every read above it, and leftover bytes count as a
    // failure too.
    if (!in.ok() || in.remaining() != 0) return false;
    // Must come before sidesInRange: a targetCount of 200 would send its loop far past the end of
    // the array.
    if (c.recordCount > kEffectRecordMax || c.targetCount > kEffectTargetMax) return false;
    if (!sidesInRange(c)) return false;
    if (!c.isCasterless() && !isEffectAction(c.action, revision)) return false;
    command = c;
    return true;
}

}  // namespace spells
