// The send batcher's packing, flushing and the unpacking of batch packets.
#include "net/send_batcher.h"

#include "net_test_support.h"

namespace {

using namespace nettest;
using net::SendBatcher;

// Drives a send batcher against a fake link and a manual clock, then feeds hand-written batch
// packets to the unpacker. The first fixture queues messages and reads the link's list of sent
// packets, so a message still gathering shows up as an absent packet or in the item count. The
// second fixture installs a collecting executor and compares the commands it logs. Both halves use
// one layout: a two-byte code, a count byte, then a length byte before each item.
constexpr uint32_t kPlain = net::kSendNoLoopback | net::kSendCoalesce;
// Keeps the coalesce flag of kPlain, so a test that sends with it shows that this flag alone does
// not get a message batched.
constexpr uint32_t kUrgent = kPlain | net::kSendCompleteOnProcess | net::kSendGuaranteed;

class SendBatcherTest : public CommandStateTest {
protected:
    SendBatcherTest() {
        // The batcher is handed the address of the flag, so a test can change launched after
        // construction.
        batcher.setLaunchFlag(&launched);
        batcher.resetBatcher(&link);
    }
    void add(int32_t destination, const Bytes& message, uint32_t flags = kPlain) {
        batcher.batchMessage(destination, static_cast<uint32_t>(message.size()), message.data(), flags);
    }
    FakePeerLink link;
    bool launched = true;
    SendBatcher batcher;
};

TEST_F(SendBatcherTest, BeforeLaunchEveryMessageLeavesAloneAtOnce) {
    launched = false;
    // The flags ask for coalescing and nothing flushes or moves the clock, yet three packets must
    // be out when the loop ends.
    for (uint16_t code : {310, 311, 312}) add(7, command(code, zeros(5)));
    ASSERT_EQ(link.sent.size(), 3u);
    for (const SentPacket& packet : link.sent) EXPECT_NE(net::commandCode(packet.bytes.data()), net::kBatchCode);
}

TEST_F(SendBatcherTest, SmallMessagesShareOnePacketFlushedAfter200Ms) {
    const Bytes step = command(310, zeros(5));  // 7 bytes
    const Bytes other = command(291, {1, 2, 3, 4});  // 6 bytes
    add(7, step);
    add(7, other);
    EXPECT_TRUE(link.sent.empty());
    clock.advance(200);
    // Each clock step is followed by a stamp before the due check. The limit is strict: an age of
    // 200 keeps the packet, 201 sends it.
    batcher.stampBatcherTime();
    batcher.flushBatchIfDue();
    EXPECT_TRUE(link.sent.empty()) << "200 ms is not more than 200 ms";
    clock.advance(1);
    batcher.stampBatcherTime();
    batcher.flushBatchIfDue();
    ASSERT_EQ(link.sent.size(), 1u);
    // The head is code 1000, low byte first, then the item count 2; the 7 is the first item's
    // length byte. In total 3 + (1 + 7) + (1 + 6) = 18 bytes.
    Bytes expected = {0xE8, 0x03, 2, 7};
    expected.insert(expected.end(), step.begin(), step.end());
    expected.push_back(6);
    expected.insert(expected.end(), other.begin(), other.end());
    EXPECT_EQ(link.sent[0].bytes, expected);
    EXPECT_EQ(link.sent[0].bytes.size(), 18u);
    EXPECT_EQ(link.sent[0].playerId, 7);
    EXPECT_EQ(link.sent[0].flags, kPlain);
}

TEST_F(SendBatcherTest, SizeLimitsDecideWhatIsBatched) {
    add(7, command(310, zeros(5)));
    add(7, Bytes(254, 1));
    EXPECT_TRUE(link.sent.empty()) << "254 bytes are batched";
    add(7, Bytes(255, 2));
    ASSERT_EQ(link.sent.size(), 2u) << "255 bytes flush the packet and go alone";
    // Byte 2 is the item count: the 7-byte and the 254-byte message left together, ahead of the
    // 255-byte one, so the order of sending holds.
    EXPECT_EQ(link.sent[0].bytes[2], 2);
    EXPECT_EQ(link.sent[1].bytes, Bytes(255, 2));
    EXPECT_EQ(batcher.itemCount(), 0);
}

TEST_F(SendBatcherTest, PacketOf300BytesIsDueAtOnce) {
    add(7, Bytes(254, 1));   // 3 + 255
    add(7, Bytes(41, 1));    // + 42 = 300
    EXPECT_EQ(batcher.packetLength(), 300u);
    // The clock has not moved since the first message, so size alone makes this packet due.
    batcher.flushBatchIfDue();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes.size(), 300u);
}

TEST_F(SendBatcherTest, MessageThatWouldReach320BytesStartsANewPacket) {
    add(7, Bytes(200, 1));  // 3 + 201 = 204
    add(7, Bytes(108, 1));  // + 109 = 313
    ASSERT_EQ(batcher.packetLength(), 313u);
    add(7, command(310, zeros(5)));  // 313 + 7 = 320: flushed first
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes.size(), 313u);
    EXPECT_EQ(batcher.packetLength(), 3u + 8u);
}

TEST_F(SendBatcherTest, UrgentMessageBetweenTwoBatchedOnesGoesAlone) {
    const Bytes first = command(310, zeros(5));
    const Bytes urgent = command(540, {1, 0});
    add(7, first);
    // The waiting packet has to leave before the urgent message, or the receiver would get the two
    // in the wrong order.
    add(7, urgent, kUrgent);
    add(7, first);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].bytes[2], 1) << "the first packet holds the first message";
    EXPECT_EQ(link.sent[1].bytes, urgent);
    EXPECT_EQ(link.sent[1].flags, kUrgent);
    EXPECT_EQ(batcher.itemCount(), 1) << "the third message starts a new packet";
}

TEST_F(SendBatcherTest, OtherDestinationOrFlagsFlushFirst) {
    add(7, command(310, zeros(5)));
    add(8, command(310, zeros(5)));
    add(8, command(310, zeros(5)), kPlain | net::kSendGuaranteed);
    // The second message pushes out the packet for 7 and the third, differing in flags alone, the
    // one for 8. The third is still waiting, hence two packets from three messages.
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].playerId, 7);
    EXPECT_EQ(link.sent[1].playerId, 8);
    EXPECT_EQ(link.sent[1].flags, kPlain);
}

TEST_F(SendBatcherTest, EmptyFlushSendsNothingButRestartsThePeriod) {
    clock.advance(150);
    batcher.stampBatcherTime();
    // Without the restart the message below would be sent, as 300 ms will have passed since the
    // start by the time of the check.
    batcher.flushBatch();
    add(7, command(310, zeros(5)));
    clock.advance(150);
    batcher.stampBatcherTime();
    batcher.flushBatchIfDue();
    EXPECT_TRUE(link.sent.empty()) << "only 150 ms since the empty flush";
}

// --- unpacking ---

class BatchUnpackTest : public CommandStateTest {
protected:
    static void collect(const uint8_t* message, uint32_t length, int32_t sender) {
        // The first two bytes are the code and the rest is payload, so a message must have at
        // least two bytes.
        handled().push_back({net::commandCode(message), Bytes(message + 2, message + length), sender});
    }
    void unpack(const Bytes& packet) {
        net::currentExecutor() = &collect;
        net::unpackCommandBatch(packet.data(), static_cast<uint32_t>(packet.size()), 42);
    }
};

TEST_F(BatchUnpackTest, ItemsRunInPacketOrderWithThePacketsSender) {
    unpack({0xE8, 0x03, 0});
    EXPECT_TRUE(handled().empty());
    // Count 3, then length 2 with code 1, length 3 with code 2 and payload 9, and length 2 with
    // code 3.
    unpack({0xE8, 0x03, 3, 2, 1, 0, 3, 2, 0, 9, 2, 3, 0});
    const std::vector<HandledCommand> expected = {{1, {}, 42}, {2, {9}, 42}, {3, {}, 42}};
    EXPECT_EQ(handled(), expected);
}

// Items ahead of the bad one still run, and nothing behind it does: in the zero-length case a
// well-formed item follows, yet none is expected.
TEST_F(BatchUnpackTest, MalformedItemsEndThePacket) {
    struct Case {
        const char* what;
        Bytes packet;
        size_t items;
    };
    const Case cases[] = {
        {"count larger than the items", {0xE8, 0x03, 5, 2, 1, 0}, 1},
        {"item longer than the packet", {0xE8, 0x03, 2, 2, 1, 0, 9, 2, 0}, 1},
        {"item without a whole code", {0xE8, 0x03, 2, 1, 7, 2, 1, 0}, 0},
        {"zero-length item", {0xE8, 0x03, 2, 0, 2, 1, 0}, 0},
        {"length byte past the end", {0xE8, 0x03, 2, 2, 1, 0}, 1},
        {"head only", {0xE8, 0x03}, 0},
    };
    for (const Case& c : cases) {
        // The log outlives a case, so without clearing it the counts would add up.
        handled().clear();
        unpack(c.packet);
        EXPECT_EQ(handled().size(), c.items) << c.what;
    }
}

}  // namespace
