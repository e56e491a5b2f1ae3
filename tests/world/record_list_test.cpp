/*
 * Exercises a doubly linked queue of orders, first in memory and then in its stored form. The
 * plain tests build small lists from numbered orders, run one operation and compare both the
 * remaining order types and the list's changed flag. The chunk tests write a queue to bytes, read
 * it into another list and then resolve target ids through the registry, a separate step that has
 * to follow reading because only ids are stored. Damaged copies of a good chunk show how many
 * orders survive a failed read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "world/save_chunk.h"
#include "world_fixture.h"

namespace {

using namespace world;
using testsupport::WorldTest;

Order order(int16_t type, int16_t x = 0) {
    Order o;
    o.type = type;
    o.x = x;
    return o;
}

// Walks the list from both ends, so a broken prev link or a stale tail fails even when the forward
// order looks right. A mismatch is reported without stopping, and the forward walk is what the
// caller gets.
std::vector<int16_t> types(const RecordList& list) {
    std::vector<int16_t> out;
    for (ListRecord* node = list.head(); node; node = node->next) out.push_back(node->order.type);
    std::vector<int16_t> backwards;
    for (ListRecord* node = list.tail(); node; node = node->prev) backwards.insert(backwards.begin(), node->order.type);
    EXPECT_EQ(out, backwards) << "links disagree";
    return out;
}

// The list starts with orders of types 1 to startNodes, so with 3 nodes a rotation has to turn {1,
// 2, 3} into {2, 3, 1}.
struct ChangedCase {
    const char* name;
    int startNodes;
    std::function<void(RecordList&)> operation;
    bool setsChanged;
    std::vector<int16_t> after;
};

TEST(RecordListTest, ChangedFlagAndResultOfEachOperation) {
    // The flag does not simply mean that the contents differ: removing the head leaves it at 0,
    // while popping an empty list sets it to 1.
    const ChangedCase cases[] = {
        {"append to empty", 0, [](RecordList& l) { l.appendRecord(order(9)); }, true, {9}},
        {"append to non-empty", 2, [](RecordList& l) { l.appendRecord(order(9)); }, false, {1, 2, 9}},
        {"prepend", 2, [](RecordList& l) { l.prependRecord(order(9)); }, true, {9, 1, 2}},
        {"remove head", 3, [](RecordList& l) { l.removeRecord(l.head()); }, false, {2, 3}},
        {"remove tail", 3, [](RecordList& l) { l.removeRecord(l.tail()); }, false, {1, 2}},
        {"remove middle", 3, [](RecordList& l) { l.removeRecord(l.head()->next); }, false, {1, 3}},
        {"remove null", 1, [](RecordList& l) { l.removeRecord(nullptr); }, false, {1}},
        {"pop front", 3, [](RecordList& l) { l.popFrontRecord(); }, true, {2, 3}},
        {"pop front of empty", 0, [](RecordList& l) { l.popFrontRecord(); }, true, {}},
        {"clear", 3, [](RecordList& l) { l.clearRecordList(); }, true, {}},
        {"keep first", 3, [](RecordList& l) { l.keepFirstRecord(); }, false, {1}},
        {"keep first of empty", 0, [](RecordList& l) { l.keepFirstRecord(); }, false, {}},
        {"rotate", 3, [](RecordList& l) { l.rotateRecordList(); }, true, {2, 3, 1}},
        {"rotate one node", 1, [](RecordList& l) { l.rotateRecordList(); }, true, {1}},
        {"rotate empty", 0, [](RecordList& l) { l.rotateRecordList(); }, false, {}},
    };
    for (const ChangedCase& c : cases) {
        RecordList list;
        for (int i = 1; i <= c.startNodes; ++i) ASSERT_TRUE(list.appendRecord(order(static_cast<int16_t>(i))));
        // Filling the list already sets the flag, since an append to an empty list does so;
        // without this reset the cases that expect 0 would fail.
        list.changed = 0;
        c.operation(list);
        EXPECT_EQ(list.changed, c.setsChanged ? 1 : 0) << c.name;
        EXPECT_EQ(types(list), c.after) << c.name;
    }
}

TEST(RecordListTest, FindAndDropTarget) {
    RecordList list;
    list.appendRecord(order(4));
    list.appendRecord(order(6));
    list.appendRecord(order(6, 7));
    // Two nodes have type 6; the search from the head must return the earlier one.
    EXPECT_EQ(list.findRecordOfType(6), list.head()->next);
    EXPECT_EQ(list.findRecordOfType(5), nullptr);
    GameObject* marker = reinterpret_cast<GameObject*>(&list);  // never dereferenced
    list.head()->next->order.target = marker;
    list.tail()->order.target = marker;
    // Both nodes that hold the target must lose it, so the walk may not stop at the first match.
    // The nodes themselves stay in the list.
    list.dropRecordTarget(marker);
    EXPECT_EQ(list.head()->next->order.target, nullptr);
    EXPECT_EQ(list.tail()->order.target, nullptr);
}

class OrderQueueChunkTest : public WorldTest {};

TEST_F(OrderQueueChunkTest, QueueIsStoredBackwardsAndReadsBackInOrder) {
    Unit* target = unit(2);
    RecordList queue;
    Order a = order(1, 10);
    a.targetSide = 2;
    a.y = -3;
    a.fromX = 4;
    a.fromY = 5;
    a.interruptMode = 1;
    a.urgent = 1;
    a.groupSpeed = 12;
    a.returnX = 30;
    a.returnY = 31;
    Order b = order(6, 20);
    b.targetId = target->id;
    b.target = target;
    Order c = order(19, 30);
    c.targetId = 9999;  // no object with this id
    for (const Order& o : {a, b, c}) queue.appendRecord(o);

    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ASSERT_TRUE(queue.writeRecordListChunk(out));
    // With 8-byte heads and 24-byte orders this is 8 + 3 * 32 + 8 = 112 bytes; the last 8 are the
    // head that ends the list.
    ASSERT_EQ(bytes.size(), kChunkHeadSize + 3 * (kChunkHeadSize + kStoredOrderSize) + kChunkHeadSize);
    platform::ByteReader heads(bytes.data(), bytes.size());
    EXPECT_EQ(heads.u32(), chunkTag("SDOQ"));
    heads.u32();
    EXPECT_EQ(heads.u32(), chunkTag("SDOO"));
    heads.u32();
    EXPECT_EQ(heads.i16(), 19);  // the last order first

    // One stored order, field by field.
    std::vector<uint8_t> one;
    platform::ByteWriter oneOut(one);
    writeStoredOrder(oneOut, a);
    // Values are stored low byte first, so y = -3 becomes 0xFD, 0xFF. The interrupt mode and the
    // urgent mark take one byte each, the pair 1, 1.
    const std::vector<uint8_t> expected = {1, 0, 2, 0, 10, 0, 0xFD, 0xFF, 0, 0, 0, 0, 4, 0, 5, 0,
                                           1, 1, 12, 0, 30, 0, 31, 0};
    EXPECT_EQ(one, expected);

    RecordList loaded;
    loaded.appendRecord(order(15));  // replaced by what is read
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.readRecordListChunk(in));
    EXPECT_EQ(in.remaining(), 0u);
    // The file holds 19, 6, 1, so each order read has to go in front of those read before it. The
    // order 15 put in beforehand must be gone.
    EXPECT_EQ(types(loaded), (std::vector<int16_t>{1, 6, 19}));
    const Order& first = loaded.head()->order;
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, -3);
    EXPECT_EQ(first.groupSpeed, 12);
    EXPECT_EQ(first.returnY, 31);
    EXPECT_EQ(first.interruptMode, 1);
    EXPECT_EQ(loaded.head()->next->order.target, nullptr);  // no pointers are stored
    EXPECT_EQ(loaded.head()->next->order.path, nullptr);

    // Turns the stored ids back into pointers; an id the registry does not know, such as 9999,
    // leaves the target null.
    loaded.resolveOrderTargets(registry());
    EXPECT_EQ(loaded.head()->next->order.target, target);
    EXPECT_EQ(loaded.tail()->order.target, nullptr);
}

TEST_F(OrderQueueChunkTest, MalformedChunksFailWithoutHarm) {
    RecordList queue;
    queue.appendRecord(order(1));
    queue.appendRecord(order(2));
    std::vector<uint8_t> good;
    platform::ByteWriter out(good);
    queue.writeRecordListChunk(out);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t ordersKept;
    };
    // Offset 40 lies past the queue head (8) and one whole stored order (8 + 24). The order before
    // it was read and stays in the list although the read fails.
    std::vector<uint8_t> unknownTag = good;
    unknownTag[8 + 32] = 'X';  // the second "SDOO" head
    // Both orders are complete here, yet running out of bytes before the end head still counts as
    // failure.
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 8);
    // Keeps the two heads and 10 of the order's 24 bytes; a partly read order must not enter the
    // list.
    std::vector<uint8_t> cutOrder(good.begin(), good.begin() + 8 + 8 + 10);
    std::vector<uint8_t> wrongStart = good;
    wrongStart[3] = 'E';
    const Case cases[] = {{"unknown tag", unknownTag, 1}, {"no end head", noEnd, 2}, {"cut order", cutOrder, 0},
                          {"wrong start", wrongStart, 0}, {"empty", {}, 0}};
    for (const Case& c : cases) {
        RecordList list;
        // The empty case has a size of 0 and possibly a null data pointer, so the reader must
        // check the size first.
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(list.readRecordListChunk(in)) << c.name;
        EXPECT_EQ(list.count(), c.ordersKept) << c.name;
    }
}

}  // namespace
