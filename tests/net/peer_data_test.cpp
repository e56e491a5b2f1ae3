// The peer data block (names as 16-bit characters) and the session's guards against lists and
// joins beyond its eight slots.
#include <gtest/gtest.h>

#include "net/net_session.h"
#include "net_test_support.h"

namespace {

using namespace nettest;

// Copies the built block into a vector, so the tests can index it and pass it straight to
// readPeerDataBlock.
std::vector<uint8_t> block(const std::string& first, const std::string& second) {
    const auto bytes = net::buildPeerDataBlock(first, second);
    return {bytes.begin(), bytes.end()};
}

TEST(PeerDataBlockTest, NamesRoundTripAsSignExtendedCharactersCutTo127) {
    const std::string accented = "Ren\xE9";
    const std::vector<uint8_t> bytes = block(accented, std::string(200, 'x'));
    ASSERT_EQ(bytes.size(), 512u);
    // The accented letter is character 3, so it sits at bytes 6 and 7, low byte first. As a signed
    // char 0xE9 is negative and widens to 0xFFE9.
    EXPECT_EQ(bytes[6], 0xE9);
    EXPECT_EQ(bytes[7], 0xFF) << "sign extension";
    // The second name starts at byte 256. Its last kept character is number 126, at 256 + 252 =
    // 508, and the terminator follows at 510.
    EXPECT_EQ(bytes[256 + 2 * 126], 'x');
    EXPECT_EQ(bytes[256 + 2 * 127], 0) << "cut to 127 and terminated";
    std::string first;
    std::string second;
    net::readPeerDataBlock(bytes, first, second);
    EXPECT_EQ(first, accented);
    EXPECT_EQ(second, std::string(127, 'x'));
    // Reading ends at a character whose low byte is zero even though its high byte is not.
    // Otherwise the narrowed name would hold a zero byte in the middle.
    const std::vector<uint8_t> wide = {'A', 0, 'B', 0, 0x00, 0x01, 'C', 0};  // U+0100 has a zero low byte
    net::readPeerDataBlock(wide, first, second);
    EXPECT_EQ(first, "AB") << "no zero byte inside a name";
}

TEST(PeerDataBlockTest, ReadsOnlyWithinTheReportedSize) {
    std::vector<uint8_t> unterminated(512, 'A');  // no terminator anywhere: 127 characters each
    struct Case {
        size_t size;
        size_t firstLength;
        size_t secondLength;
    };
    // Each name has 256 bytes, and only whole characters count. Nine bytes give four characters
    // and an unused half; 261 bytes fill the first name and leave five for the second, which gives
    // two.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{9, 4, 0}, Case{256, 127, 0}, Case{261, 127, 2},
                          Case{512, 127, 127}}) {
        // Both outputs start with old text, so the empty results also prove that the reader
        // overwrites them when there is nothing to read.
        std::string first = "stale";
        std::string second = "stale";
        net::readPeerDataBlock(std::span<const uint8_t>(unterminated.data(), c.size), first, second);
        EXPECT_EQ(first.size(), c.firstLength) << "size " << c.size;
        EXPECT_EQ(second.size(), c.secondLength) << "size " << c.size;
    }
}


class SessionGuardTest : public CommandStateTest {};

TEST_F(SessionGuardTest, APlayerListAboveEightOrAJoinBeyondTheTableChangesNothing) {
    FakePeerLink link;
    net::NetSession session;
    session.initNetSession(nullptr, false);
    net::NetTransport& transport = session.getTransport();
    transport.setPeerLink(&link);
    transport.setProviderKind(net::kProviderTcpIp);
    transport.setHost(true);
    // The list holds eight 32-bit ids in bytes 0 to 31 and the 16-bit count at byte 32.
    Bytes list = zeros(36);
    for (int i = 0; i < 8; ++i) {
        net::NetPlayer player;
        player.id = 100 + i;
        const int index = transport.addPlayerToTable(player);
        if (i == 0) {
            transport.setHostPlayerIndex(index);
            transport.setLocalPlayerIndex(index);
        }
        put32(list, static_cast<size_t>(4 * i), 100 + i);
    }
    put16(list, 32, 8);
    session.applyPlayerList(list.data(), static_cast<uint32_t>(list.size()));
    ASSERT_EQ(session.sessionSlotCount(), 8);
    net::NetPlayer ninth;
    ninth.id = 900;
    // The table already holds eight players, so the ninth gets -1 instead of an index.
    EXPECT_EQ(transport.addPlayerToTable(ninth), -1);
    session.onSessionEvent(net::kEventPlayerJoined, "", 0, 900);  // not in the table
    session.onSessionEvent(net::kEventPlayerJoined, "", 0, 107);  // in the table, but all slots taken
    session.pumpSession(nullptr, 0);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(session.sessionSlotCount(), 8);
    // Counts of 9 and 300 are above eight and leave the eight slots alone, while -1 empties them.
    // The valid list is applied again after each case, so every count starts from a full session.
    for (int16_t count : {9, 300, -1}) {
        put16(list, 32, count);
        session.applyPlayerList(list.data(), static_cast<uint32_t>(list.size()));
        EXPECT_EQ(session.sessionSlotCount(), count < 0 ? 0 : 8) << count;
        put16(list, 32, 8);
        session.applyPlayerList(list.data(), static_cast<uint32_t>(list.size()));
    }
    EXPECT_EQ(session.playerIdBySlot(7), 107);
}

TEST_F(SessionGuardTest, AMessageFromAPlayerOutsideTheTableIsNeverDelivered) {
    FakePeerLink link;
    net::NetSession session;
    joinThreePlayerSession(session, link, kGuestId);
    net::registerCommandHandler(310, &logHandler<310>);
    // None of these three ids is in the player table. They are queued ahead of a valid message, so
    // the single handled entry shows both that they were dropped and that the pump carried on past
    // them.
    for (int32_t sender : {0, 1, 12345}) link.inbox.push_back({sender, command(310, {1, 2, 3, 4, 5})});
    link.inbox.push_back({kOtherGuestId, command(310, {1, 2, 3, 4, 5})});
    session.pumpSession(net::executeCommand, 0);
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_EQ(handled()[0].sender, kOtherGuestId);
}

}  // namespace
