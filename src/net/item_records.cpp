// The item command and hero statistics payloads. Each record's fields are listed once, in wire
// order; the same list writes and reads it.
#include "net/item_records.h"

#include <type_traits>
#include <vector>

#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"

namespace net {
namespace {

// Turns command records into payload bytes and back. One field list per record type drives both a
// writer and a reader, so the two directions cannot disagree on order or width. The pack functions
// run a record through the writer into an array of its fixed size; the unpack functions run the
// reader over the payload and hand out the record only if every byte was used. Beside them stand
// helpers for the unique number inside an item slot, and the two-byte 409 payload, which is coded
// by hand.
class FieldWriter {
public:
    explicit FieldWriter(std::vector<uint8_t>& bytes) : out_(bytes) {}
    void operator()(const uint8_t& v) { out_.u8(v); }
    void operator()(const int16_t& v) { out_.i16(v); }
    void operator()(const int32_t& v) { out_.i32(v); }
    void operator()(const uint32_t& v) { out_.u32(v); }
    template <size_t N>
    void operator()(const uint8_t (&v)[N]) {
        out_.bytes(v, N);
    }
    // A slot travels as its four 32-bit values, 16 bytes in all, which is why the field after it
    // in a 403 starts at offset 16.
    void operator()(const rules::ItemSlot& slot) {
        for (uint32_t v : slot.values) out_.u32(v);
    }

private:
    platform::ByteWriter out_;
};

// Mirrors the writer's overloads, but takes non-const references, so a field of a type without its
// own overload fails to compile instead of being converted to another width.
class FieldReader {
public:
    FieldReader(const uint8_t* payload, uint32_t length) : in_(payload, length) {}
    void operator()(uint8_t& v) { v = in_.u8(); }
    void operator()(int16_t& v) { v = in_.i16(); }
    void operator()(int32_t& v) { v = in_.i32(); }
    void operator()(uint32_t& v) { v = in_.u32(); }
    template <size_t N>
    void operator()(uint8_t (&v)[N]) {
        in_.bytes(v, N);
    }
    void operator()(rules::ItemSlot& slot) {
        for (uint32_t& v : slot.values) v = in_.u32();
    }
    // Both halves are needed: a payload that is too short sets the failure, one that is too long
    // leaves bytes over. For a 407 of 6 bytes, 5 bytes fail the last read and 7 leave one
    // remaining.
    bool ok() const { return !in_.failed() && in_.remaining() == 0; }

private:
    platform::ByteReader in_;
};

// The field lists, for writing (const records) and reading alike.
template <typename R, typename F>
void fields(R& c, F&& f) {
    using T = std::remove_const_t<R>;
    // R is const when packing and plain when unpacking, so const is stripped before the type is
    // compared. A new record type needs a branch here: without one the template still compiles and
    // visits no field. The comma operator runs the calls strictly left to right, which fixes the
    // wire order.
    if constexpr (std::is_same_v<T, ItemFromTableCommand>) {
        f(c.itemIndex), f(c.holderKind), f(c.holderId), f(c.unique), f(c.slot), f(c.reserved), f(c.count);
    } else if constexpr (std::is_same_v<T, ItemPileCommand>) {
        f(c.x), f(c.y), f(c.pileId), f(c.hostCreated), f(c.reserved13), f(c.value), f(c.side), f(c.reserved18);
        f(c.figureGiven), f(c.pixelX), f(c.reserved22), f(c.pixelY), f(c.state), f(c.direction), f(c.frame);
    } else if constexpr (std::is_same_v<T, ItemTransferCommand>) {
        f(c.targetIsPile), f(c.targetId), f(c.slot), f(c.byte7), f(c.side), f(c.value10), f(c.unique);
        f(c.request), f(c.value15), f(c.count);
    } else if constexpr (std::is_same_v<T, PutItemCommand>) {
        // The widths add up to 16+2+2+4+1+1+2 = 28 bytes here and 4+1+2+1 = 8 on the next line,
        // giving the 36 of a 403 and putting side at offset 33 and writeHeroRecord at 35.
        f(c.item), f(c.unique), f(c.slot), f(c.holderId), f(c.holderIsPile), f(c.keepUnique), f(c.count);
        f(c.reserved28), f(c.byte32), f(c.side), f(c.writeHeroRecord);
    } else if constexpr (std::is_same_v<T, TakeItemCommand>) {
        f(c.holderIsPile), f(c.holderId), f(c.slot), f(c.answer), f(c.count);
    } else if constexpr (std::is_same_v<T, PileHiddenCommand>) {
        f(c.hide), f(c.pileId), f(c.answer);
    } else if constexpr (std::is_same_v<T, PileValueCommand>) {
        f(c.value), f(c.pileId);
    } else if constexpr (std::is_same_v<T, PileCountCommand>) {
        f(c.pileId), f(c.count);
    } else if constexpr (std::is_same_v<T, DropItemsCommand>) {
        f(c.side), f(c.x), f(c.y);
    } else if constexpr (std::is_same_v<T, HeroStatsCommand>) {
        f(c.side);
        for (auto& a : c.attributes) f(a);
        for (auto& s : c.skillLevels) f(s);
        f(c.level);
    }
}

// N has to equal the summed widths of the record's field list, so adding or widening a field means
// changing the size in the wrapper below and in the header too.
template <size_t N, typename T>
std::array<uint8_t, N> pack(const T& command) {
    std::vector<uint8_t> bytes;
    FieldWriter writer(bytes);
    fields(command, writer);
    return platform::fixedBytes<N>(bytes);
}

template <typename T>
bool unpack(const uint8_t* payload, uint32_t length, T& out) {
    if (!payload) return false;
    // Reading goes into a local record, so a payload of the wrong length leaves the caller's
    // record as it was.
    T read;
    FieldReader reader(payload, length);
    fields(read, reader);
    if (!reader.ok()) return false;
    out = read;
    return true;
}

}  // namespace

// The number is the upper half of the second value; the signed cast turns 0xFFFF back into -1, the
// mark of an unnumbered item.
int16_t slotUnique(const rules::ItemSlot& slot) { return static_cast<int16_t>(slot.values[1] >> 16); }

void setSlotUnique(rules::ItemSlot& slot, int16_t unique) {
    // Only the upper half changes: 0x00050001 with number 7 becomes 0x00070001.
    slot.values[1] = (slot.values[1] & 0xFFFFu) | static_cast<uint32_t>(static_cast<uint16_t>(unique)) << 16;
}

rules::ItemSlot clearedItemSlot() {
    rules::ItemSlot slot;
    slot.values[0] = 0;
    // Lower half 0 is the flag, upper half 0xFFFF the number, so slotUnique reads -1 from a
    // cleared slot.
    slot.values[1] = 0xFFFF0000u;
    slot.values[2] = slot.values[3] = 0xFFFFFFFFu;
    return slot;
}

std::array<uint8_t, 15> packItemFromTable(const ItemFromTableCommand& c) { return pack<15>(c); }
std::array<uint8_t, 32> packItemPile(const ItemPileCommand& c) { return pack<32>(c); }
std::array<uint8_t, 19> packItemTransfer(const ItemTransferCommand& c) { return pack<19>(c); }
std::array<uint8_t, 36> packPutItem(const PutItemCommand& c) { return pack<36>(c); }
std::array<uint8_t, 11> packTakeItem(const TakeItemCommand& c) { return pack<11>(c); }
std::array<uint8_t, 7> packPileHidden(const PileHiddenCommand& c) { return pack<7>(c); }
std::array<uint8_t, 5> packPileValue(const PileValueCommand& c) { return pack<5>(c); }
std::array<uint8_t, 6> packPileCount(const PileCountCommand& c) { return pack<6>(c); }
std::array<uint8_t, 10> packDropItems(const DropItemsCommand& c) { return pack<10>(c); }
std::array<uint8_t, 32> packHeroStats(const HeroStatsCommand& c) { return pack<32>(c); }

// Low byte first, as the matching unpack expects: side 258 (0x0102) gives 02 01, and -1 gives FF
// FF.
std::array<uint8_t, 2> packClearCarried(int16_t side) {
    return {static_cast<uint8_t>(side), static_cast<uint8_t>(static_cast<uint16_t>(side) >> 8)};
}

bool unpackItemFromTable(const uint8_t* p, uint32_t n, ItemFromTableCommand& out) { return unpack(p, n, out); }
bool unpackItemPile(const uint8_t* p, uint32_t n, ItemPileCommand& out) { return unpack(p, n, out); }
bool unpackItemTransfer(const uint8_t* p, uint32_t n, ItemTransferCommand& out) { return unpack(p, n, out); }
bool unpackPutItem(const uint8_t* p, uint32_t n, PutItemCommand& out) { return unpack(p, n, out); }
bool unpackTakeItem(const uint8_t* p, uint32_t n, TakeItemCommand& out) { return unpack(p, n, out); }
bool unpackPileHidden(const uint8_t* p, uint32_t n, PileHiddenCommand& out) { return unpack(p, n, out); }
bool unpackPileValue(const uint8_t* p, uint32_t n, PileValueCommand& out) { return unpack(p, n, out); }
bool unpackPileCount(const uint8_t* p, uint32_t n, PileCountCommand& out) { return unpack(p, n, out); }
bool unpackDropItems(const uint8_t* p, uint32_t n, DropItemsCommand& out) { return unpack(p, n, out); }
bool unpackHeroStats(const uint8_t* p, uint32_t n, HeroStatsCommand& out) { return unpack(p, n, out); }

bool unpackClearCarried(const uint8_t* p, uint32_t n, int16_t& side) {
    // The length is checked before either byte is touched, and side keeps its value on failure.
    if (!p || n != 2) return false;
    // The bytes are joined as an int and then narrowed, so FF FF becomes 65535 and then -1.
    side = static_cast<int16_t>(p[0] | p[1] << 8);
    return true;
}

// Leaves holderIsPile at its default 0, so holderId is read as a hero unit's id, and keepUnique at
// 0, so a number already inside the item is not claimed as its own.
PutItemCommand startEquipmentPut(int side, int32_t heroId, int slot, const rules::ItemSlot& item) {
    PutItemCommand put;
    put.item = item;
    put.unique = -1;
    put.slot = static_cast<int16_t>(slot);
    put.holderId = heroId;
    put.side = static_cast<int16_t>(side);
    put.writeHeroRecord = 1;
    return put;
}

}  // namespace net
