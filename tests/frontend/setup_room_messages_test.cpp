// The setup room's message payloads: every record survives its own encoding byte for byte, has
// the length the executor's code table expects of its code, refuses any other length, and puts
// the fields other machines read at their fixed offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/revision.h"
#include "frontend/setup_room_messages.h"
#include "net/command_table.h"
#include "platform/byte_io.h"

namespace {

using namespace frontend;

// One payload type's checks with the type hidden behind std::function, so that records of
// unrelated types can sit in a single vector and go through the same loop.
struct PayloadCase {
    std::string name;
    uint16_t code;
    std::function<RoomBytes()> encode;
    // True when the bytes decode, equal the sample and encode back to the same bytes; the next
    // member asks only whether decode accepts them, which is what the wrong-length checks need.
    std::function<bool(const RoomBytes&)> decodesToSample;
    std::function<bool(const RoomBytes&)> decodes;
};

// Payload needs a default constructor, encode, decode and operator==. The lambdas capture the
// sample by value because the caller's locals are gone by the time the cases run.
template <class Payload>
PayloadCase payloadCase(const std::string& name, uint16_t code, const Payload& sample) {
    return {name, code, [sample] { return sample.encode(); },
            [sample](const RoomBytes& bytes) {
                Payload decoded;
                // The order matters: a refused decode stops here, before the half-filled record is
                // compared. Encoding again also catches a field that the comparison might leave
                // out.
                return decoded.decode(bytes.data(), static_cast<uint32_t>(bytes.size())) && decoded == sample &&
                       decoded.encode() == bytes;
            },
            [](const RoomBytes& bytes) {
                Payload decoded;
                return decoded.decode(bytes.data(), static_cast<uint32_t>(bytes.size()));
            }};
}

// Makes settings that differ from seat to seat, so heroes stored under the wrong seat show up:
// seat 2 gives race 5, level 12, class 8 and "Side2.cfg". The reserved fields are filled too,
// because they have to survive the trip like the others.
game::ScenarioSideSettings hero(int seat) {
    game::ScenarioSideSettings settings;
    settings.heroRace = static_cast<int16_t>(seat + 3);
    settings.reserved1 = 7;
    settings.heroLevel = static_cast<int16_t>(10 + seat);
    settings.reserved2 = -1;
    settings.heroClass = static_cast<int16_t>(seat * 4);
    std::strcpy(settings.aiFile, ("Side" + std::to_string(seat) + ".cfg").c_str());
    return settings;
}

// Shared by the round trip and the offset test. The offset test expects this name, race 17, net
// slot 5 and both locks set, so a change here has to be made there as well.
SetupSeat seatSample() {
    SetupSeat seat;
    seat.ready = 1;
    std::strcpy(seat.name, "Ysolde of the Marches");
    seat.colour = 4;
    seat.team = 3;
    seat.race = 17;
    seat.handicap = 1;
    seat.netSlot = 5;
    seat.teamLocked = 1;
    seat.raceLocked = 1;
    seat.editorSetting2 = 1;
    return seat;
}

std::vector<PayloadCase> payloadCases() {
    SeatUpdate update{2, 3, 19, {}, 4, 77, 5, 1};
    // The text has 48 characters and takes 49 bytes with its terminator; in the message the name
    // has the 50 bytes from offset 6 up to the next field read at 56.
    std::strcpy(update.name, "A name longer than the seat keeps, forty-nine ch");
    RoomOptions options;
    options.options.fogOfWar = 2;
    options.options.hiddenMap = 1;
    options.options.victoryCondition = 9;
    options.options.armyPoints = 50;
    // The switch and the lock are set at different indexes, so exchanging the two arrays would not
    // go unnoticed.
    options.options.optionSwitch[6] = 1;
    options.options.optionSwitchLocked[3] = 1;
    JoinAnswer join;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        join.kinds[seat] = seat % 4;
        join.heroes[seat] = hero(seat);
    }
    RoomChatLine chat;
    std::strcpy(chat.text, "Brann - ready when you are");
    chat.readySeatsOnly = 1;
    RoomScenarioInfo info{"Twin Rivers", 4, 12, -559038737, 3, 2, 5, 4, 3, 10};
    ScenarioChunk chunk;
    chunk.pieces = 9;
    chunk.index = 8;
    // The pattern repeats only after 256 bytes (byte 37 holds 259 - 256 = 3), so data shifted by a
    // few places no longer matches.
    for (size_t i = 0; i < chunk.data.size(); ++i) chunk.data[i] = static_cast<uint8_t>(i * 7);
    chunk.validBytes = 613;
    chunk.addressee = 3;
    JoinLevels levels;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        levels.computerLevels[seat] = static_cast<int16_t>(seat);
        // Runs from -1 for seat 0 to 54 for seat 5, which covers a negative level as well.
        levels.heroLevels[seat] = static_cast<int16_t>(seat * 11 - 1);
    }
    levels.advanced = {1, 0, 1, 1, 25, 0, 1, 1};
    HeroSummary summary;
    std::strcpy(summary.name, "Korvin");
    summary.value20 = -3;
    summary.heroLevel = 31;
    summary.experience = 123456;
    summary.values40[4] = 9;
    summary.lastBonusItem = 61;
    summary.bonusWeight = 8;
    summary.values60[9] = 44;
    summary.requesterSlot = 2;
    summary.timeStamp = 0xCAFEF00D;
    // A high index on purpose: a record that packs fewer than eighty skills loses this 5 and fails
    // the comparison.
    summary.skills[79] = 5;
    summary.value168 = 17;
    SeatRequest request{3, 4, {}, 27};
    std::strcpy(request.heroName, "Thessaly the Unhurried");
    OptionSwitches switches;
    // Index 6 is both on and locked while index 0 is only locked, so the two arrays differ and a
    // swap shows.
    switches.on[6] = 1;
    switches.locked[0] = 1;
    switches.locked[6] = 1;
    AdvancedOptionsMessage advanced;
    advanced.options = {0, 1, 0, 1, 40, 1, 0, 1};
    return {
        payloadCase("SeatUpdate", kSeatUpdateCode, update),
        payloadCase("Slot", kJoinRequestCode, SlotNumber{7}),
        payloadCase("RoomOptions", kRoomOptionsCode, options),
        payloadCase("SeatSnapshot", kSeatSnapshotCode, SeatSnapshot{5, 3, seatSample()}),
        payloadCase("OptionChange", kOptionChangeCode, OptionChange{13, 4}),
        payloadCase("JoinAnswer", kJoinAnswerCode, join),
        payloadCase("SendAway", kSendAwayCode, SendAway{4, 6}),
        payloadCase("ChatLine", kChatCode, chat),
        payloadCase("ScenarioInfo", kScenarioChoiceCode, info),
        payloadCase("ScenarioChunk", kScenarioChunkCode, chunk),
        payloadCase("ScenarioAnswer", kHasScenarioCode, ScenarioAnswer{5, 1}),
        payloadCase("LaunchAck", kLaunchAckCode, LaunchAck{4}),
        payloadCase("RandomMapLaunch", kRandomMapLaunchCode, RandomMapLaunch{0x89ABCDEF, 5, 4, 3, 2, 10}),
        payloadCase("JoinLevels", kLevelsCode, levels),
        payloadCase("HeroQuery", kHeroQueryCode, HeroQuery{3, 5, 0xFEEDBEEF}),
        payloadCase("HeroSummary", kHeroSummaryCode, summary),
        payloadCase("SeatRequest", kSeatRequestCode, request),
        payloadCase("SideSettings", kSideSettingsCode, SideSettingsUpdate{5, hero(2)}),
        payloadCase("RankingsVote", kRankingsVoteCode, RankingsVote{3, 1}),
        payloadCase("RollCallAnswer", kRollCallAnswerCode, RollCallAnswer{6, -1}),
        payloadCase("RaceRolls", kRaceRollsCode, RaceRolls{0x01020304, {0, 19, 7, 3, 12, 15}}),
        payloadCase("AdvancedOptions", kAdvancedOptionsCode, advanced),
        payloadCase("OptionSwitches", kOptionSwitchesCode, switches),
    };
}

// Runs every test once per revision. The revision is a program-wide setting, so it is set before
// the body encodes anything and put back to Current for the tests that follow.
class RoomPayloads : public ::testing::TestWithParam<core::RevisionId> {
protected:
    void SetUp() override { core::setRevision(GetParam()); }
    void TearDown() override { core::setRevision(core::RevisionId::Current); }
};

TEST_P(RoomPayloads, RoundTripAtTheTableLengthAndRefuseOtherLengths) {
    for (const PayloadCase& c : payloadCases()) {
        SCOPED_TRACE(c.name);
        // The join answer's earlier form is the next test's.
        if (c.code == kJoinAnswerCode && GetParam() == core::RevisionId::Earlier) continue;
        const RoomBytes bytes = c.encode();
        const auto entry = net::findCommandEntry(c.code);
        // Guards the dereference below. A code missing from the table ends the whole test here, so
        // the cases after it are not tried.
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(net::payloadLengthMatches(*entry, static_cast<uint32_t>(bytes.size()))) << bytes.size();
        EXPECT_TRUE(c.decodesToSample(bytes));
        RoomBytes longer = bytes;
        // One byte too many, then one too few: decode has to compare the exact length, not just a
        // minimum.
        longer.push_back(0);
        EXPECT_FALSE(c.decodes(longer));
        EXPECT_FALSE(c.decodes(RoomBytes(bytes.begin(), bytes.end() - 1)));
    }
}

// The join answer carries the computer heroes only in the current revision; a receiver takes
// either form.
TEST_P(RoomPayloads, JoinAnswerTakesTheRunningRevisionsForm) {
    JoinAnswer join;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        join.kinds[seat] = 3 - seat % 4;
        join.heroes[seat] = hero(seat);
    }
    const bool current = GetParam() == core::RevisionId::Current;
    const RoomBytes bytes = join.encode();
    EXPECT_EQ(bytes.size(), current ? JoinAnswer::kBytes : JoinAnswer::kEarlierBytes);
    JoinAnswer decoded;
    // The decoded record starts out fresh, so heroes that the earlier form does not carry must
    // still hold their default settings afterwards.
    ASSERT_TRUE(decoded.decode(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(decoded.withHeroes, current);
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        EXPECT_EQ(decoded.kinds[seat], join.kinds[seat]);
        EXPECT_EQ(decoded.heroes[seat], current ? join.heroes[seat] : game::ScenarioSideSettings{});
    }
    // Seat 5's kind is the sixth 4-byte number, at 5 * 4 = 20, and holds 3 - 5 % 4 = 2.
    EXPECT_EQ(platform::ByteReader(bytes.data() + 20, 4).i32(), join.kinds[5]);
    if (current) {
        // The heroes follow 24 bytes of kinds, 42 bytes each, and the file name comes after five
        // 16-bit fields: 24 + 210 + 10 = 244 for seat 5.
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 24 + 5 * 42 + 10), "Side5.cfg");
    }
}

INSTANTIATE_TEST_SUITE_P(Revisions, RoomPayloads, ::testing::Values(core::RevisionId::Current, core::RevisionId::Earlier));

// Fields other machines read at fixed offsets.
TEST(RoomPayloadLayout, FieldsSitAtTheirOffsets) {
    // These read the raw bytes without decode. A round trip cannot see a mistake that encode and
    // decode share, such as two fields swapped in both; fixed offsets can.
    const auto i32At = [](const RoomBytes& bytes, size_t offset) { return platform::ByteReader(bytes.data() + offset, 4).i32(); };
    const auto u16At = [](const RoomBytes& bytes, size_t offset) { return platform::ByteReader(bytes.data() + offset, 2).u16(); };

    SeatUpdate update{1, 0, 1, "Brann", 3, 12, 4, 1};
    const RoomBytes seatBytes = update.encode();
    EXPECT_STREQ(reinterpret_cast<const char*>(seatBytes.data() + 6), "Brann");
    EXPECT_EQ(i32At(seatBytes, 56), 3);
    EXPECT_EQ(i32At(seatBytes, 60), 12);
    EXPECT_EQ(u16At(seatBytes, 64), 4);
    EXPECT_EQ(seatBytes[66], 1);

    // The seat starts 4 bytes into the message, so each offset is written as 4 plus the place
    // within the seat: the race is at 40, the net slot at 48.
    const RoomBytes snapshot = SeatSnapshot{2, 5, seatSample()}.encode();
    EXPECT_STREQ(reinterpret_cast<const char*>(snapshot.data() + 4 + 1), "Ysolde of the Marches");
    EXPECT_EQ(i32At(snapshot, 4 + 36), 17);  // race
    EXPECT_EQ(i32At(snapshot, 4 + 44), 5);   // net slot
    EXPECT_EQ(snapshot[4 + 48], 1);          // team lock
    EXPECT_EQ(snapshot[4 + 50], 1);          // race lock

    const RoomBytes info = RoomScenarioInfo{"Twin Rivers", 4, 12, -1, 3, 2, 5, 4, 3, 10}.encode();
    EXPECT_STREQ(reinterpret_cast<const char*>(info.data()), "Twin Rivers");
    EXPECT_EQ(u16At(info, 102), 4);
    EXPECT_EQ(i32At(info, 108), -1);
    EXPECT_EQ(u16At(info, 112), 3);
    // The last of six 16-bit numbers that start at 112: 112 + 5 * 2 = 122.
    EXPECT_EQ(u16At(info, 122), 10);

    ScenarioChunk chunk;
    chunk.pieces = 2;
    chunk.validBytes = 1002;
    chunk.addressee = 6;
    const RoomBytes chunkBytes = chunk.encode();
    EXPECT_EQ(u16At(chunkBytes, 1006), 1002);
    EXPECT_EQ(u16At(chunkBytes, 1008), 6);

    SeatRequest request{4, 3, "Thessaly", 27};
    const RoomBytes requestBytes = request.encode();
    EXPECT_EQ(platform::ByteReader(requestBytes.data() + 4, 2).i16(), 3);
    EXPECT_EQ(platform::ByteReader(requestBytes.data() + 52, 2).i16(), 27);

    HeroSummary summary;
    summary.requesterSlot = 5;
    summary.timeStamp = 99;
    summary.value168 = 4;
    const RoomBytes summaryBytes = summary.encode();
    EXPECT_EQ(u16At(summaryBytes, 80), 5);
    EXPECT_EQ(i32At(summaryBytes, 84), 99);
    EXPECT_EQ(u16At(summaryBytes, 168), 4);
    // Nothing above sets the field at 52, so this -1 is the record's own default and has to reach
    // the other machine as it is.
    EXPECT_EQ(i32At(summaryBytes, 52), -1);
}

// Texts that fill their whole field arrive cut and terminated.
TEST(RoomPayloadLayout, UnterminatedTextsArriveTerminated) {
    // Every byte is 'x', so the text has no terminator and the other fields hold odd values too.
    // Decode still accepts the record, since its length is right.
    RoomBytes chat(RoomChatLine::kBytes, 'x');
    RoomChatLine line;
    ASSERT_TRUE(line.decode(chat.data(), static_cast<uint32_t>(chat.size())));
    // The last byte of the field goes to the terminator, so a completely full text loses one
    // character. Without that, strlen would run past the array.
    EXPECT_EQ(std::strlen(line.text), sizeof line.text - 1);
    RoomBytes seat(SeatUpdate::kBytes, 'y');
    SeatUpdate update;
    ASSERT_TRUE(update.decode(seat.data(), static_cast<uint32_t>(seat.size())));
    EXPECT_EQ(std::strlen(update.name), sizeof update.name - 1);
}

}  // namespace
