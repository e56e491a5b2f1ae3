/*
 * Pins down the saved form of a unit byte by byte and what loading accepts. The first tests work
 * on the bare payload through the record reader and writer; the rest save a placed unit as a chain
 * of chunks and load it into another unit. The chain runs from the unit chunk through its timed
 * effects to the order queue, and a unit chunk is an 8 byte head followed by the payload. Offsets
 * are therefore given from the payload's start and shifted by 8 when a whole save is examined.
 * Refusal is tested by damaging a good save in one place at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "unit_test_support.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit_record.h"

namespace {

using namespace world;
using testsupport::UnitTest;
using Bytes = std::vector<uint8_t>;

// Reserved byte ranges of the payload (offset, length), the pad byte of each step included.
constexpr std::pair<size_t, size_t> kReserved[] = {
    {5, 1},    {12, 2},   {16, 16},  {34, 2},   {41, 1},   {58, 2},  {89, 1},   {108, 4}, {119, 1},
    {125, 1},  {130, 2},  {174, 2},  {183, 1},  {188, 4},  {217, 1}, {247, 1},  {321, 1}, {326, 2},
};

// Ranges are half open: {16, 16} covers offsets 16 to 31, and {5, 1} covers offset 5 alone.
bool reserved(size_t offset) {
    return std::any_of(std::begin(kReserved), std::end(kReserved),
                       [&](auto r) { return offset >= r.first && offset < r.first + r.second; });
}

// Gives the payload without the chunk head, so an index into the result is the field's own offset.
Bytes payloadOf(const UnitRecord& record) {
    Bytes out;
    platform::ByteWriter writer(out);
    writeUnitRecordPayload(writer, record);
    return out;
}

// Writes the low byte first by shifting, whatever the host's byte order: 363 is 0x16B and becomes
// 6B 01 00 00. The caller must leave room for four bytes after the offset.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Every byte outside the reserved ranges reaches the record and comes back at its offset;
// reserved bytes are ignored on reading and written as zero.
TEST(UnitRecordTest, PayloadRoundTripsInExactBytes) {
    Bytes in(kUnitRecordPayloadSize);
    // Multiplying by 7 makes neighbouring bytes differ, so a swapped or shifted field shows. The
    // pattern gives zero only at offsets 73 and 329, neither of them reserved, so the reserved
    // bytes are all fed something other than the zero expected back.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 + 1);
    UnitRecord record;
    platform::ByteReader reader(in.data(), in.size());
    ASSERT_TRUE(readUnitRecordPayload(reader, record));
    EXPECT_EQ(reader.remaining(), 0u);
    const Bytes out = payloadOf(record);
    ASSERT_EQ(out.size(), kUnitRecordPayloadSize);
    for (size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i], reserved(i) ? 0 : in[i]);
    }
    // One byte short must already fail, so the reader cannot fill the last field from nothing.
    platform::ByteReader shortReader(in.data(), in.size() - 1);
    EXPECT_FALSE(readUnitRecordPayload(shortReader, record));
}

// Named fields land at their offsets, little-endian.
TEST(UnitRecordTest, FieldsSitAtTheirOffsets) {
    UnitRecord r;
    r.id = 0x01020304;
    r.lifeState = 8;
    r.profile = 0x0B0C;
    r.kindFlags = 0xA1B2C3D4;
    r.mana = 0x1234;
    r.maxMana = 0x2345;
    r.steps[0].kind = kStepAct;
    r.steps[0].targetY = 0x0607;
    r.steps[1].kind = kStepMove;
    r.steps[1].direction = 5;
    r.hpStamp = 0x11223344;
    r.conditionStamp = 0x55667788;
    // 13999 is 0x36AF, which appears as AF 36 00 00 at offset 328.
    r.rememberedTargetId = 13999;
    r.rememberedTargetSide = 255;
    // The last element lands on offset 355, the final byte of the 356, so this also fixes the end
    // of the payload.
    r.state338[17] = 0xEE;
    const Bytes b = payloadOf(r);
    // The two steps start at 216 and 246, 30 bytes apart. The first step's targetY is at 244,
    // which is 216 + 28, and the second step's direction is at 268, which is 246 + 22.
    const struct {
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {4, 3, 2, 1}},        {6, {8, 0}},          {14, {0x0C, 0x0B}},         {112, {0xD4, 0xC3, 0xB2, 0xA1}},
        {194, {0x34, 0x12}},      {196, {0x45, 0x23}},  {216, {2}},                 {244, {7, 6}},
        {246, {1}},               {268, {5, 0}},        {276, {0x44, 0x33, 0x22, 0x11}},
        {284, {0x88, 0x77, 0x66, 0x55}},                {328, {0xAF, 0x36, 0, 0}},  {332, {255, 0}},
        {355, {0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(Bytes(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.offset + c.bytes.size())),
                  c.bytes);
    }
}

// Opens a 20 by 20 map for units that are really placed. Its size matters to the tests: step tiles
// are checked against it, so 19 is the last valid coordinate and 20 the first refused.
class UnitRecordUnitTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        openMap(20, 20);
    }
    Unit& fresh(int16_t side = 0) { return placeUnit(striker("AFOO"), 3, 3, side); }
    // Uses a non-fatal check because gtest's fatal ones need a function returning void; a failed
    // save still returns the bytes written so far.
    static Bytes saved(const Unit& u) {
        Bytes out;
        platform::ByteWriter writer(out);
        EXPECT_TRUE(u.save(writer));
        return out;
    }
    // Bytes left over count as failure too, so a load passes only when the reader has consumed the
    // whole save.
    static bool load(Unit& u, const Bytes& bytes) {
        platform::ByteReader in(bytes.data(), bytes.size());
        return readUnitChunks(u, in) && in.remaining() == 0;
    }
};

// A unit without timed effects and orders: the head, 356 bytes, and an empty queue chunk.
TEST_F(UnitRecordUnitTest, EmptyUnitWritesHeadPayloadAndEmptyQueue) {
    const Bytes b = saved(fresh());
    // The extra 16 bytes are the two 8 byte heads of the empty queue, "SDOQ" at 364 and "SDOE" at
    // 372.
    ASSERT_EQ(b.size(), kUnitRecordSize + 16);
    EXPECT_EQ(std::memcmp(b.data(), "SDAA", 4), 0);
    // The size word counts its own head: 8 + 356 = 364.
    EXPECT_EQ(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24, 364);
    EXPECT_EQ(std::memcmp(b.data() + 364, "SDOQ", 4), 0);
    EXPECT_EQ(std::memcmp(b.data() + 372, "SDOE", 4), 0);
}

// The unit's state comes back whole; the network stamps start over, a unit with orders is
// listed to resume with action state 1, and the selection follows the selected byte.
TEST_F(UnitRecordUnitTest, UnitStateSurvivesSaveAndLoad) {
    Unit& u = fresh(1);
    u.profile = 7;
    u.mana = 40;
    u.maxMana = 90;
    u.poisoned = 1;
    u.poisonEnd = 123456;
    u.conversionActive = 1;
    u.conversionEnd = 99000;
    u.conditionBlock[8] = 1;
    u.autoTargetId = 2001;
    u.autoTargetSide = 1;
    // Fills the last of the eight places, so a load that stops early loses it.
    u.carriedIds[7] = 4321;
    u.carriedCount = 8;
    u.facing = 6;
    u.abilityRequest = 1;
    u.pendingStep.kind = kStepAct;
    u.pendingStep.x = 3;
    u.pendingStep.y = 4;
    // The target tile, direction, id and side here are the highest values a load accepts on this
    // map; one more in any of them is refused.
    u.pendingStep.targetX = 19;
    u.pendingStep.targetY = 19;
    u.pendingStep.direction = 7;
    u.pendingStep.targetId = 13999;
    u.pendingStep.targetSide = 6;
    // Set to something other than zero so that the reset on loading can be seen.
    u.hpStamp = u.stepStamp = u.conditionStamp = 5000;
    u.retinueFlag = 1;
    u.retinueSlot = 5;
    registry().addToSelection(u);
    Order move;
    move.type = kOrderMove;
    move.x = 9;
    u.orders.appendRecord(move);
    const Bytes first = saved(u);

    Unit& back = fresh(1);
    ASSERT_TRUE(load(back, first));
    EXPECT_TRUE(back.isSelected());
    EXPECT_EQ(back.current.type, kOrderWait);
    // The id listed is the one that was saved, though the data was loaded into another unit.
    EXPECT_EQ(registry().resumeAfterLoad, std::vector<int32_t>{u.id});
    EXPECT_EQ(back.hpStamp + back.stepStamp + back.conditionStamp, 0u);
    ASSERT_EQ(back.orders.count(), 1u);
    EXPECT_EQ(back.orders.head()->order.x, 9);
    // The retinue flag and slot are kept in their own places of the record.
    EXPECT_EQ(first[8 + 118], 1);
    // The 8 skips the chunk head. Flag and slot are at 118 and 120, with reserved byte 119 between
    // them.
    EXPECT_EQ(first[8 + 120], 5);
    EXPECT_EQ(back.retinueFlag, 1);
    EXPECT_EQ(back.retinueSlot, 5);

    // Saving the loaded unit must give the same bytes again apart from the three 4 byte stamps at
    // 276 to 287, which catches fields that the checks above do not name.
    Bytes expected = first;
    std::fill(expected.begin() + 8 + 276, expected.begin() + 8 + 288, 0);  // the stamps
    EXPECT_EQ(saved(back), expected);
}

// What a loaded record must hold; a refused record leaves the unit as it was.
TEST_F(UnitRecordUnitTest, RefusesRecordsOutOfRange) {
    Unit& source = fresh();
    // The step needs a kind, since an empty one is not checked and the bad tiles and directions
    // below would then be accepted.
    source.pendingStep.kind = kStepMove;
    source.pendingStep.x = source.pendingStep.y = 1;
    const Bytes good = saved(source);
    // Offsets into the whole save: p passes the chunk head, step is the pending step, and next is
    // the second step, which stays empty in this unit.
    const size_t p = 8, step = p + 216, next = p + 246;
    // Cases sit on both sides of a limit where they can: 14000 is refused as an id, side 6 passes
    // and 7 does not. Negative values are written as unsigned, so 0xFFFF in two bytes is -1 and
    // 0xFFFE is -2. An object id or a retinue slot may be -1, but not -2.
    const struct {
        const char* what;
        size_t at;
        int width;  // 1, 2 or 4 bytes
        uint32_t value;
        bool accepted;
    } cases[] = {
        {"size word short", 4, 4, 363, false},
        {"size word long", 4, 4, 365, false},
        {"life state 4", p + 6, 2, 4, false},
        {"life state 0", p + 6, 2, 0, false},
        {"life state busy", p + 6, 2, 5, true},
        {"object id 14000", p + 0, 4, 14000, false},
        {"object id -2", p + 0, 4, 0xFFFFFFFE, false},
        {"object id -1", p + 0, 4, 0xFFFFFFFF, true},
        {"shot target id 14000", p + 54, 2, 14000, false},
        {"shot target side 7", p + 56, 2, 7, false},
        {"shot target side -1", p + 56, 2, 0xFFFF, false},
        {"retinue slot 8 of a retinue unit", p + 120, 2, 8, false},
        {"a retinue unit without a slot (a recruit)", p + 118, 1, 1, true},  // the slot stays -1
        {"retinue slot -2", p + 120, 2, 0xFFFE, false},
        {"retinue slot 9 of another unit", p + 120, 2, 9, false},
        {"retinue slot 7", p + 120, 2, 7, true},
        {"profile effect level 3", p + 124, 1, 3, false},
        {"profile effect level 2", p + 124, 1, 2, true},
        {"remembered side 7", p + 332, 2, 7, false},
        {"remembered side 6", p + 332, 2, 6, true},
        {"remembered id -2", p + 328, 4, 0xFFFFFFFE, false},
        {"step tile x -1", step + 14, 2, 0xFFFF, false},
        {"step tile y on the map's edge", step + 16, 2, 20, false},
        {"step target tile x 20", step + 26, 2, 20, false},
        {"step target tile 19", step + 28, 2, 19, true},
        {"step direction 8", step + 22, 2, 8, false},
        {"step direction -1", step + 22, 2, 0xFFFF, false},
        {"step target side 7", step + 12, 2, 7, false},
        {"step target id 14000", step + 10, 2, 14000, false},
        {"unknown step kind empties the step", step, 1, 3, true},
        {"an empty step is not checked", next + 22, 2, 99, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so its outcome depends on one changed field.
        Bytes b = good;
        if (c.width == 4) put32(b, c.at, c.value);
        else if (c.width == 2) put16(b, c.at, static_cast<uint16_t>(c.value));
        else b[c.at] = static_cast<uint8_t>(c.value);
        Unit& target = fresh();
        // A marker for whether the unit was touched: the source has no mana, so an accepted load
        // brings 0 and a refused one must leave 55.
        target.mana = 55;
        EXPECT_EQ(load(target, b), c.accepted);
        EXPECT_EQ(target.mana, c.accepted ? 0 : 55);
    }
    Unit& target = fresh();
    // Gives the target a step of its own, so the load has to clear it; an unknown kind that was
    // merely skipped would leave the old move waiting.
    target.pendingStep.kind = kStepMove;
    Bytes unknown = good;
    unknown[step] = 3;
    ASSERT_TRUE(load(target, unknown));
    EXPECT_EQ(target.pendingStep, PendingNetStep{});
    // A carrier's load count never exceeds its eight places.
    Bytes crowded = good;
    crowded[p + 320] = 200;
    ASSERT_TRUE(load(target, crowded));
    EXPECT_EQ(target.carriedCount, 8);
    // Cuts inside the 8 byte head, inside the payload, and one byte before the end of the 364 byte
    // chunk.
    for (size_t cut : {size_t{7}, size_t{100}, size_t{363}}) {
        Unit& t = fresh();
        EXPECT_FALSE(load(t, Bytes(good.begin(), good.begin() + static_cast<long>(cut)))) << cut;
    }
}

// The unit's timed effects follow its own chunk, one "SSPC" chunk each in list order, and come
// back into the loaded unit's list; a chunk of another size than 52 refuses the unit's chunks.
TEST_F(UnitRecordUnitTest, TimedEffectsTravelAfterTheUnitChunk) {
    Unit& source = fresh();
    // An order is queued so that the queue must still be found after the effect chunks.
    Order wait;
    wait.type = kOrderWait;
    source.orders.appendRecord(wait);
    // Values chosen to show a narrowed field: key 255 does not fit a signed byte, -7 needs its
    // sign kept, and expiry 70000 is more than 16 bits can hold.
    const struct {
        int16_t key;
        EffectRecord record;
        uint32_t expiry;
    } effects[] = {{3, {6, 8}, 5000}, {255, {23, 12, 30, 2, 14, 0x31304345}, 70000}, {-7, {48, 6}, 900}};
    for (const auto& e : effects)
        addTimedEffect(source.timedEffects, newTimedEffect(e.record, e.expiry, &source, nullptr, e.key));
    const Bytes good = saved(source);
    ASSERT_GE(good.size(), kUnitRecordSize + 3 * kTimedEffectChunkSize);
    for (size_t i = 0; i < 3; ++i) {
        // The effect chunks start at 364, 416 and 468, each 52 bytes after the one before.
        const size_t at = kUnitRecordSize + i * kTimedEffectChunkSize;
        EXPECT_EQ(Bytes(good.begin() + static_cast<long>(at), good.begin() + static_cast<long>(at + 8)),
                  (Bytes{0x53, 0x53, 0x50, 0x43, 52, 0, 0, 0}));
    }
    Unit& back = fresh();
    ASSERT_TRUE(load(back, good));
    EXPECT_EQ(back.orders.count(), 1u);
    size_t i = 0;
    for (const TimedEffect* n = back.timedEffects.head; n; n = n->next, ++i) {
        // Keeps a list that is too long from reading past the expected array; the count after the
        // loop catches one that is too short.
        ASSERT_LT(i, 3u);
        EXPECT_EQ(n->key, effects[i].key);
        EXPECT_EQ(n->record, effects[i].record);
        EXPECT_EQ(n->expiry, effects[i].expiry);
        // The owner must be the unit loaded into, not the one that was saved.
        EXPECT_EQ(n->owner, &back);
    }
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(saved(back), good);
    for (uint8_t size : {uint8_t{20}, uint8_t{51}, uint8_t{60}}) {
        Bytes bad = good;
        // Hits the low byte of the second effect's size word, at 364 + 52 + 4 = 420, so the
        // refusal comes after a first effect that is in order.
        bad[kUnitRecordSize + kTimedEffectChunkSize + 4] = size;
        Unit& t = fresh();
        EXPECT_FALSE(load(t, bad)) << int{size};
    }
}

// The converting mark, the fear and rage states, the magic, hidden and unit values and the last
// mana gained by a kill travel in their own slots and come back into the unit.
TEST_F(UnitRecordUnitTest, ConvertingFearAndRageStateSurviveSaveAndLoad) {
    Unit& u = fresh();
    u.converting = 1;
    u.profileEffectActive = 1;
    u.profileEffectLevel = 2;
    u.profileEffectValue = 1;
    u.savedProfile = 3;
    // The four bytes all differ, so a wrong byte order or a neighbour's slot cannot pass
    // unnoticed.
    u.profileEffectNextStep = 0x01020304;
    u.profileEffectPeriod = 1000;
    u.profileEffectEnd = 0x0A0B0C0D;
    u.rageEnd = 0x11121314;
    u.magicValue = 0x21222324;
    u.hiddenValue = 0x31323334;
    u.manaOnKillAt = 0x41424344;
    // 648 is 0x0288, stored as 88 02 at offset 198.
    u.importance = 648;
    const Bytes b = saved(u);
    const size_t p = 8;
    // Neighbouring fields are checked as one run: the effect level 2 is the byte at 124, and 126
    // holds two 16 bit values, 1 and the saved profile 3.
    const struct {
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {84, {0x44, 0x43, 0x42, 0x41}}, {122, {1, 1, 2}},  {126, {1, 0, 3, 0}}, {132, {4, 3, 2, 1}},
        {136, {0xE8, 0x03, 0, 0}},      {140, {0x0D, 0x0C, 0x0B, 0x0A}},        {164, {0x24, 0x23, 0x22, 0x21}},
        {176, {0x34, 0x33, 0x32, 0x31}}, {184, {0x14, 0x13, 0x12, 0x11}},       {198, {0x88, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(Bytes(b.begin() + static_cast<long>(p + c.offset), b.begin() + static_cast<long>(p + c.offset + c.bytes.size())),
                  c.bytes);
    }
    Unit& back = fresh();
    ASSERT_TRUE(load(back, b));
    // No stamps were set in this test, so the second save must match without any bytes being
    // blanked first.
    EXPECT_EQ(saved(back), b);
    EXPECT_EQ(back.converting, 1);
    EXPECT_EQ(back.savedProfile, 3);
    EXPECT_EQ(back.rageEnd, 0x11121314);
    EXPECT_FALSE(back.died);
    // A unit saved dead does not die a second time after loading.
    Bytes dead = b;
    // The life state is the two byte field at payload offset 6; changing it alone is enough for
    // the loaded unit to count as having died.
    put16(dead, p + 6, kLifeDead);
    Unit& gone = fresh();
    ASSERT_TRUE(load(gone, dead));
    EXPECT_TRUE(gone.died);
}

}  // namespace
