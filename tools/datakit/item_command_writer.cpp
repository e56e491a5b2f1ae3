/*
 * Turns plain arguments into the byte payloads of the hero and item commands. Each payload
 * function fills a fresh vector through a ByteWriter, so the order and width of the write calls
 * are the layout: moving, dropping or widening one shifts every field after it. Constant zeros
 * hold places that carry no argument. The functions share no state and can be called in any order;
 * itemSlotOf builds the slot that putItemPayload later writes out word by word.
 */
#include "datakit/item_command_writer.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace datakit {
namespace {

// Keeps the low 16 bits without clamping, so 40000 goes out as -25536.
int16_t s16(int value) { return static_cast<int16_t>(value); }

// Words go out low byte first, so the low half of values[1] lands at byte 4 of the slot and its
// high half at byte 6.
void writeSlot(platform::ByteWriter& out, const rules::ItemSlot& slot) {
    for (uint32_t v : slot.values) out.u32(v);
}

}  // namespace

// Both halves of values[1] are cut to 16 bits before they are joined; otherwise a negative value4
// would spill its sign bits into the unique number. With unique -1 and value4 0 the word is
// 0xFFFF0000.
rules::ItemSlot itemSlotOf(int itemIndex, int unique, int value4) {
    rules::ItemSlot slot;
    slot.values[0] = static_cast<uint16_t>(itemIndex);
    slot.values[1] = static_cast<uint16_t>(value4) | static_cast<uint32_t>(static_cast<uint16_t>(unique)) << 16;
    return slot;
}

std::vector<uint8_t> sideHeroRecordPayload(const SideHeroFields& f, bool earlierRevision) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(f.side);
    char name[20] = {};
    // The zeroed array pads a short name and the minimum cuts a long one, so the fields behind it
    // stay at fixed offsets.
    std::copy_n(f.name.begin(), std::min<size_t>(f.name.size(), sizeof name), name);
    out.bytes(name, sizeof name);
    out.i16(f.value20);
    out.i16(f.value24);
    out.i32(f.value388);
    out.u8(f.value392);
    for (int16_t v : f.attributes) out.i16(v);
    for (int16_t v : f.values398) out.i16(v);
    // The earlier revision leaves out the last four values, which moves all later fields 8 bytes
    // forward.
    for (int i = 0; i < (earlierRevision ? 13 : 17); ++i) out.i16(f.block320[i]);
    out.i16(f.value354);
    out.i16(f.value356);
    out.i32(f.experience);
    out.i16(f.level);
    out.i16(f.value62);
    out.i16(f.value60);
    out.i32(f.value44);
    out.i16(f.value382);
    out.i16(f.value384);
    out.zeros(2);
    out.i16(f.value386);
    out.zeros(152);
    out.bytes(f.skills, sizeof f.skills);
    return payload;
}

std::vector<uint8_t> heroStatsPayload(int side, const std::vector<int>& attributes, const std::vector<int>& skillLevels,
                                      int level) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(s16(side));
    // Missing entries go out as 0 and surplus ones are ignored, so the length stays 32 bytes
    // whatever the vectors hold.
    for (size_t a = 0; a < 4; ++a) out.i16(s16(a < attributes.size() ? attributes[a] : 0));
    for (size_t s = 0; s < 10; ++s) out.i16(s16(s < skillLevels.size() ? skillLevels[s] : 0));
    out.i16(s16(level));
    return payload;
}

std::vector<uint8_t> itemFromTablePayload(int itemIndex, int holderKind, int32_t holderId, int unique, int slot,
                                          int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(s16(itemIndex));
    out.u8(static_cast<uint8_t>(holderKind));
    out.i32(holderId);
    out.i16(s16(unique));
    out.i16(s16(slot));
    out.zeros(2);
    out.i16(s16(count));
    return payload;
}

std::vector<uint8_t> itemPilePayload(int32_t x, int32_t y, int32_t pileId, bool hostCreated, int value, int side,
                                     const PileFigureValues* figure) {
    // The all-zero stand-by lets one run of writes serve both cases; byte 19 tells a reader
    // whether the figure values were given or are just filler.
    const PileFigureValues none;
    const PileFigureValues& f = figure ? *figure : none;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(x);
    out.i32(y);
    out.i32(pileId);
    out.u8(hostCreated ? 1 : 0);
    out.u8(0);
    out.i16(s16(value));
    out.i16(s16(side));
    out.u8(0);
    out.u8(figure ? 1 : 0);
    out.i16(s16(f.pixelX));
    out.zeros(2);
    out.i16(s16(f.pixelY));
    for (int v : {f.state, f.direction, f.frame}) out.i16(s16(v));
    return payload;
}

// Follows the layout of itemPilePayload, with the request number at byte 14 where that one has the
// value. Byte 19 stays 0 here even though a direction is written.
std::vector<uint8_t> pileRequestPayload(int32_t x, int32_t y, int request, int side, bool conjured) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(x);
    out.i32(y);
    out.i32(-1);
    out.u8(0);
    out.u8(conjured ? 1 : 0);
    out.i16(s16(request));
    out.i16(s16(side));
    out.u8(1);
    out.u8(0);
    // Covers both pixel positions and the gap between them, bytes 20 to 25.
    out.zeros(6);
    for (int v : {0, 4, 0}) out.i16(s16(v));
    return payload;
}

std::vector<uint8_t> itemTransferPayload(bool targetIsPile, int32_t targetId, int slot, int side, int unique,
                                         bool request, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(targetIsPile ? 1 : 0);
    out.i32(targetId);
    out.i16(s16(slot));
    out.u8(0);
    out.i16(s16(side));
    out.i16(0);
    out.i16(s16(unique));
    out.u8(request ? 1 : 0);
    out.i16(0);
    out.i16(s16(count));
    return payload;
}

// The slot fills the first 16 bytes. f.unique is written separately from the number inside f.item,
// so a caller that wants the two to agree must set both.
std::vector<uint8_t> putItemPayload(const PutItemFields& f) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    writeSlot(out, f.item);
    out.i16(s16(f.unique));
    out.i16(s16(f.slot));
    out.i32(f.holderId);
    out.u8(f.holderIsPile ? 1 : 0);
    out.u8(f.keepUnique ? 1 : 0);
    out.i16(s16(f.count));
    out.zeros(4);
    out.u8(0);
    out.i16(s16(f.side));
    out.u8(f.writeHeroRecord ? 1 : 0);
    return payload;
}

std::vector<uint8_t> takeItemPayload(bool holderIsPile, int32_t holderId, int slot, int answer, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(holderIsPile ? 1 : 0);
    out.i32(holderId);
    out.i16(s16(slot));
    out.i16(s16(answer));
    out.i16(s16(count));
    return payload;
}

std::vector<uint8_t> pileHiddenPayload(bool hide, int32_t pileId, int answer) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(hide ? 1 : 0);
    out.i32(pileId);
    out.i16(s16(answer));
    return payload;
}

std::vector<uint8_t> pileValuePayload(int value, int32_t pileId) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // One byte only: 300 goes out as 44.
    out.u8(static_cast<uint8_t>(value));
    out.i32(pileId);
    return payload;
}

std::vector<uint8_t> pileCountPayload(int32_t pileId, int count) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(pileId);
    out.i16(s16(count));
    return payload;
}

std::vector<uint8_t> dropItemsPayload(int side, int32_t x, int32_t y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(s16(side));
    out.i32(x);
    out.i32(y);
    return payload;
}

std::vector<uint8_t> clearCarriedPayload(int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter(payload).i16(s16(side));
    return payload;
}

}  // namespace datakit
