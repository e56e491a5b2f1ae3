// The setup room's handlers: which messages a room takes and which it drops (values out of
// range, seats and slots that are not the sender's, repeats, host-only work), and what the
// rooms of a host and its guests do together: the join walk, seat requests, roll call, the
// victory condition's teams, the IAmTheGreatest preset and the start check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/dice.h"
#include "core/revision.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_fixture.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_table.h"

namespace {

using namespace frontend;
using roomtest::RoomNetwork;

// Runs setup rooms in one process and checks what each room does with a message. A test either
// hands one encoded message to one room with deliver, which tells at once whether the room took
// it, or queues it with send and lets pump carry it and the replies it causes between the
// machines. What the rooms send out and the flow steps they ask for are recorded on the network,
// so tests count them as well as reading the rooms' fields. The rules revision, launch flag,
// installed room and handler table outlive a room, so a test that changes one puts it back before
// it ends.
constexpr int kHost = 0, kGuestA = 1, kGuestB = 2;

// The change number selects what the value means: 0 is the seat's kind, 1 its colour, 2 its team,
// 3 its race, 4 its handicap and 5 its ready mark. So seatChange(1, 3, 20) gives seat 1 race 20,
// and seatChange(1, 0, 0) opens seat 1. The three trailing arguments stay at -1 when a case has
// nothing to say about them.
RoomBytes seatChange(int seat, int change, int value, int netSlot = -1, int heroLevel = -1, int level = -1) {
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = static_cast<int16_t>(change);
    update.value = static_cast<int16_t>(value);
    update.netSlot = netSlot;
    update.heroLevel = heroLevel;
    update.computerLevel = static_cast<int16_t>(level);
    return update.encode();
}

// The file name is copied without a length check, so it must fit the aiFile field with its
// terminator. The default hero class is one the room accepts, which leaves the file name or the
// seat as the only possible reason for a refusal.
RoomBytes sideSettings(int seat, const char* aiFile, int heroClass = 3) {
    SideSettingsUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.settings.heroClass = static_cast<int16_t>(heroClass);
    std::strcpy(update.settings.aiFile, aiFile);
    return update.encode();
}

// Both values travel in one message, so switching the preset off again means sending the points a
// second time as well.
RoomBytes advancedOptions(int points, bool greatest = false) {
    AdvancedOptionsMessage message;
    message.options.tournamentModePoints = static_cast<int16_t>(points);
    message.options.iAmTheGreatest = greatest;
    return message.encode();
}

// Only the map size and the terrain vary. The other fields keep values that a room accepts, as the
// launch with size 4 and terrain 10 shows, so a refusal can only come from these two.
RoomBytes randomMapLaunch(uint16_t mapSize, uint16_t terrain) { return RandomMapLaunch{7, 1, 2, mapSize, 1, terrain}.encode(); }

// Three machines, each seated at the seat of its slot (host at seat 0); every room knows it.
void seatEveryone(RoomNetwork& network) {
    // The fields are written straight into each room instead of going through seat requests, so
    // nothing is sent or queued and a test starts with empty records.
    for (int machine = 0; machine < network.count(); ++machine) {
        SetupRoom& room = network.room(machine);
        for (int seat = 0; seat < network.count(); ++seat) {
            room.kinds[seat] = static_cast<int32_t>(SeatKind::Human);
            // Seat, slot and machine share one number here. That is why a case can tell a guest's
            // own seat from another's: guest 1 may speak for seat 1 and slot 1, and for no other.
            room.seats[seat].netSlot = seat;
        }
        room.localSeat = machine;
        // Stage 4 and unblocked is the state in which the join walk leaves a guest. A new guest
        // room starts at stage 0 and blocked, while the host has no walk to make.
        if (machine != kHost) {
            room.joinStage = 4;
            room.blocked = 0;
        }
    }
}

// One message for one room. Receiver and sender are machine numbers, and the sender becomes a
// network id only at delivery; applied is the answer expected from the receiving room.
struct RuleCase {
    const char* name;
    int receiver;
    uint16_t code;
    int sender;  // a machine
    RoomBytes payload;
    bool applied;
    // Runs on the seated network just before delivery. It stands last with an empty default so
    // that most rows can leave it out.
    std::function<void(RoomNetwork&)> prepare = nullptr;
};

// Each row is judged only by whether the room reports the message as taken. What a taken message
// changes is checked in the tests further down.
TEST(SetupRoomRules, MessagesAreTakenOrDroppedWhole) {
    // These helpers each set the single condition that their case depends on, in the room that
    // will receive the message. The revision is the exception: it belongs to the whole process and
    // not to a room.
    const auto lockRace = [](RoomNetwork& n) { n.room(kHost).seats[kGuestA].raceLocked = 1; };
    const auto lockTeams = [](RoomNetwork& n) { n.room(kHost).teamsLocked = 1; };
    const auto earlier = [](RoomNetwork&) { core::setRevision(core::RevisionId::Earlier); };
    const auto openVote = [](RoomNetwork& n) { n.room(kHost).voteOpen = 1; };
    const auto openRollCall = [](RoomNetwork& n) { n.room(kHost).rollCallOpen = 1; };
    const auto stageTwo = [](RoomNetwork& n) { n.room(kGuestA).joinStage = 2; };
    // A room takes scenario pieces only after it has begun a download. The same piece from the
    // host is taken with this preparation and dropped without it.
    const auto downloading = [](RoomNetwork& n) { n.room(kGuestA).beginScenarioDownload(); };
    // Many rows sit on both sides of a limit: race 20 is taken and 21 dropped, 50 tournament
    // points pass and 51 do not, map size 4 passes and 5 does not, race roll 19 passes and 20 does
    // not. Others repeat a payload and change only the sender or the preparation, so the row shows
    // which of them decides. When a range changes, move both rows of its pair.
    const std::vector<RuleCase> cases = {
        // Seat updates: the host within the ranges, a guest its own seat only.
        {"host sets a race", kHost, kSeatUpdateCode, kHost, seatChange(1, 3, 20), true},
        {"seat beyond the six", kHost, kSeatUpdateCode, kHost, seatChange(6, 1, 2), false},
        {"unknown change", kHost, kSeatUpdateCode, kHost, seatChange(1, 6, 0), false},
        {"kind 4", kHost, kSeatUpdateCode, kHost, seatChange(3, 0, 4), false},
        {"colour 6", kHost, kSeatUpdateCode, kHost, seatChange(1, 1, 6), false},
        {"team 5", kHost, kSeatUpdateCode, kHost, seatChange(1, 2, 5), false},
        {"race 21", kHost, kSeatUpdateCode, kHost, seatChange(1, 3, 21), false},
        {"race 17 in the earlier revision", kHost, kSeatUpdateCode, kHost, seatChange(1, 3, 17), false, earlier},
        {"handicap 5", kHost, kSeatUpdateCode, kHost, seatChange(1, 4, 5), false},
        {"slot 8", kHost, kSeatUpdateCode, kHost, seatChange(3, 0, 1, 8), false},
        {"computer level 7", kHost, kSeatUpdateCode, kHost, seatChange(3, 0, 2, -1, -1, 7), false},
        {"hero level 1000", kHost, kSeatUpdateCode, kHost, seatChange(3, 0, 1, -1, 1000), false},
        {"guest readies its seat", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 5, 1, 1), true},
        {"guest readies another's seat", kHost, kSeatUpdateCode, kGuestA, seatChange(2, 5, 1, 2), false},
        {"guest names another slot", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 5, 1, 2), false},
        {"guest gives up its seat", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 0, 0), true},
        {"guest seats itself", kHost, kSeatUpdateCode, kGuestA, seatChange(3, 0, 1, 1, 5), false},
        {"guest makes its seat a computer", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 0, 2), false},
        {"guest frees the host's seat", kHost, kSeatUpdateCode, kGuestA, seatChange(0, 0, 0), false},
        {"guest changes a locked race", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 3, 4, 1), false, lockRace},
        {"guest changes teams the victory fixed", kHost, kSeatUpdateCode, kGuestA, seatChange(1, 2, 1, 1), false, lockTeams},
        // Options.
        {"option index 15", kGuestA, kOptionChangeCode, kHost, OptionChange{15, 0}.encode(), false},
        {"fog of war 3", kGuestA, kOptionChangeCode, kHost, OptionChange{1, 3}.encode(), false},
        {"victory condition 13", kGuestA, kOptionChangeCode, kHost, OptionChange{4, 13}.encode(), false},
        {"map size 5", kGuestA, kOptionChangeCode, kHost, OptionChange{10, 5}.encode(), false},
        {"terrain 10 (random)", kGuestA, kOptionChangeCode, kHost, OptionChange{11, 10}.encode(), true},
        {"game speed 5", kGuestA, kOptionChangeCode, kHost, OptionChange{14, 5}.encode(), false},
        {"tournament points 3", kGuestA, kAdvancedOptionsCode, kHost, advancedOptions(3), false},
        {"tournament points 51", kGuestA, kAdvancedOptionsCode, kHost, advancedOptions(51), false},
        {"tournament points 50", kGuestA, kAdvancedOptionsCode, kHost, advancedOptions(50), true},
        {"random map launch, map size 5", kGuestA, kRandomMapLaunchCode, kHost, randomMapLaunch(5, 0), false},
        {"random map launch, terrain 11", kGuestA, kRandomMapLaunchCode, kHost, randomMapLaunch(1, 11), false},
        {"random map launch", kGuestA, kRandomMapLaunchCode, kHost, randomMapLaunch(4, 10), true},
        // Computer heroes.
        {"settings file bare", kGuestA, kSideSettingsCode, kHost, sideSettings(2, "Fierce.cfg"), true},
        {"settings file with folder", kGuestA, kSideSettingsCode, kHost, sideSettings(2, "../Fierce.cfg"), false},
        {"settings file with drive", kGuestA, kSideSettingsCode, kHost, sideSettings(2, "C:Fierce.cfg"), false},
        {"hero class 32", kGuestA, kSideSettingsCode, kHost, sideSettings(2, "", 32), false},
        {"seat 6's settings", kGuestA, kSideSettingsCode, kHost, sideSettings(6, ""), false},
        // Seat requests speak for the sender's own slot.
        {"seat request for another slot", kHost, kSeatRequestCode, kGuestA, SeatRequest{2, 4, "Brann", 3}.encode(), false},
        {"seat request for seat 6", kHost, kSeatRequestCode, kGuestA, SeatRequest{1, 6, "Brann", 3}.encode(), false},
        {"seat request", kHost, kSeatRequestCode, kGuestA, SeatRequest{1, 4, "Brann", 3}.encode(), true},
        // Busy answers carry the sender's slot; only slot 0's 0 clears the busy state.
        {"busy answer 0 from a guest", kGuestB, kBusyAnswerCode, kGuestA, SlotNumber{0}.encode(), false},
        {"busy answer of its own slot", kGuestB, kBusyAnswerCode, kGuestA, SlotNumber{1}.encode(), true},
        {"busy answer 0 from the host", kGuestB, kBusyAnswerCode, kHost, SlotNumber{0}.encode(), true},
        // Votes and roll call.
        {"vote outside a vote", kHost, kRankingsVoteCode, kGuestA, RankingsVote{1, 1}.encode(), false},
        {"vote for another seat", kHost, kRankingsVoteCode, kGuestA, RankingsVote{2, 1}.encode(), false, openVote},
        {"vote 2", kHost, kRankingsVoteCode, kGuestA, RankingsVote{1, 2}.encode(), false, openVote},
        {"vote", kHost, kRankingsVoteCode, kGuestA, RankingsVote{1, 0}.encode(), true, openVote},
        {"vote start from a guest", kGuestB, kRankingsVoteStartCode, kGuestA, {}, false},
        {"rankings result 3", kGuestA, kRankingsResultCode, kHost, SlotNumber{3}.encode(), false},
        {"roll call answer claiming another's seat", kHost, kRollCallAnswerCode, kGuestA, RollCallAnswer{1, 2}.encode(), false, openRollCall},
        {"roll call answer for another slot", kHost, kRollCallAnswerCode, kGuestA, RollCallAnswer{2, 2}.encode(), false, openRollCall},
        {"roll call answer", kHost, kRollCallAnswerCode, kGuestA, RollCallAnswer{1, 1}.encode(), true, openRollCall},
        {"roll call answer without a roll call", kHost, kRollCallAnswerCode, kGuestA, RollCallAnswer{1, 1}.encode(), false},
        {"launch acknowledged for another seat", kHost, kLaunchAckCode, kGuestA, LaunchAck{2}.encode(), false},
        {"launch acknowledged", kHost, kLaunchAckCode, kGuestA, LaunchAck{1}.encode(), true},
        {"race roll 20", kGuestA, kRaceRollsCode, kHost, RaceRolls{1, {0, 1, 2, 3, 4, 20}}.encode(), false},
        {"race rolls", kGuestA, kRaceRollsCode, kHost, RaceRolls{1, {0, 1, 2, 3, 4, 19}}.encode(), true},
        // Join steps at the wrong stage or on the wrong machine.
        {"seat snapshot at stage 4", kGuestA, kSeatSnapshotCode, kHost, SeatSnapshot{0, 2, {}}.encode(), false},
        {"seat snapshot at stage 2", kGuestA, kSeatSnapshotCode, kHost, SeatSnapshot{0, 2, {}}.encode(), true, stageTwo},
        {"seat snapshot of seat 6", kGuestA, kSeatSnapshotCode, kHost, SeatSnapshot{6, 2, {}}.encode(), false, stageTwo},
        {"seat snapshot, colour 7", kGuestA, kSeatSnapshotCode, kHost, SeatSnapshot{0, 2, {0, "", 7}}.encode(), false, stageTwo},
        {"join request on a guest", kGuestB, kJoinRequestCode, kGuestA, SlotNumber{1}.encode(), false},
        {"scenario piece beyond the count", kGuestA, kScenarioChunkCode, kHost, ScenarioChunk{2, 2, {}, 10, 1}.encode(), false, downloading},
        {"scenario piece for another slot", kGuestA, kScenarioChunkCode, kHost, ScenarioChunk{2, 0, {}, 10, 2}.encode(), false, downloading},
        {"scenario piece", kGuestA, kScenarioChunkCode, kHost, ScenarioChunk{2, 0, {}, 10, 1}.encode(), true, downloading},
        {"scenario piece not asked for", kGuestA, kScenarioChunkCode, kHost, ScenarioChunk{2, 0, {}, 10, 1}.encode(), false},
        {"scenario piece from a guest", kGuestA, kScenarioChunkCode, kGuestB, ScenarioChunk{2, 0, {}, 10, 1}.encode(), false, downloading},
        {"has-scenario answer 2", kHost, kHasScenarioCode, kGuestA, ScenarioAnswer{1, 2}.encode(), false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new network for every row keeps a message that was taken from influencing the rows
        // after it.
        RoomNetwork network(3);
        seatEveryone(network);
        // This has to follow the seating, which sets every guest to join stage 4 and would
        // overwrite the stage 2 that the snapshot cases need.
        if (c.prepare) c.prepare(network);
        EXPECT_EQ(network.deliver(c.receiver, c.code, c.payload, RoomNetwork::idOf(c.sender)), c.applied);
        // Reset after every row, since a row may have chosen the earlier revision and the next
        // would inherit it. The check above does not leave the loop on failure, so this line is
        // still reached.
        core::setRevision(core::RevisionId::Current);
    }
}

// A dropped message leaves the room exactly as it was.
TEST(SetupRoomRules, ADroppedSeatUpdateChangesNothing) {
    RoomNetwork network(3);
    seatEveryone(network);
    SetupRoom& host = network.room(kHost);
    // A copy, not a reference, so that the comparison below sees the seat as it was before
    // delivery.
    const SetupSeat before = host.seats[kGuestB];
    // Guest A tries to open guest B's seat. The room must refuse because the sender does not hold
    // that seat, although the values themselves are in range.
    EXPECT_FALSE(network.deliver(kHost, kSeatUpdateCode, seatChange(kGuestB, 0, 0), RoomNetwork::idOf(kGuestA)));
    EXPECT_EQ(host.seats[kGuestB], before);
    // Seat kinds live in an array of their own, outside the seat record compared above, so they
    // need a separate check.
    EXPECT_EQ(host.kinds[kGuestB], static_cast<int32_t>(SeatKind::Human));
}

// Names longer than the seat's field and chat lines longer than the chat's are cut and
// terminated.
TEST(SetupRoomRules, LongNamesAndChatLinesAreCut) {
    RoomNetwork network(2);
    SetupRoom& guest = network.room(kGuestA);
    SeatUpdate update;
    update.seat = 3;
    update.value = 1;
    // The last byte is left alone so that the message's own text still ends inside its field. The
    // cut under test is the one made when the name moves into the shorter seat field.
    std::memset(update.name, 'n', sizeof update.name - 1);
    update.netSlot = -1;
    ASSERT_TRUE(network.deliver(kGuestA, kSeatUpdateCode, update.encode(), RoomNetwork::idOf(kHost)));
    // One byte of the seat's field goes to the terminator, so one character fewer than its size
    // survives.
    EXPECT_EQ(std::string(guest.seats[3].name), std::string(kSeatNameBytes - 1, 'n'));

    RoomChatLine line;
    std::memset(line.text, 'c', sizeof line.text - 1);
    ASSERT_TRUE(network.deliver(kGuestA, kChatCode, line.encode(), RoomNetwork::idOf(kHost)));
    // The first line a room receives lands at index 2 of the chat.
    EXPECT_EQ(std::string(guest.chat[2]), std::string(kChatLineBytes - 1, 'c'));

    // A line for ready seats is not shown on a machine without a ready seat.
    std::strcpy(line.text, "for the ready");
    // This guest was never seated, so it has no ready seat. The earlier line must stay in place
    // and the line count must stay at 1.
    line.readySeatsOnly = 1;
    network.deliver(kGuestA, kChatCode, line.encode(), RoomNetwork::idOf(kHost));
    EXPECT_EQ(std::string(guest.chat[2]), std::string(kChatLineBytes - 1, 'c'));
    EXPECT_EQ(guest.chatLineCount, 1);
}

// A message meant for one slot is not sent at all when no player holds the slot (destination 0
// would reach everyone).
TEST(SetupRoomRules, NothingIsSentToAnEmptySlot) {
    RoomNetwork network(2);
    // The positive half of the test: slot 1 is held by the guest, so the host's answer goes out
    // once. Without it, the empty record below could also mean that the host never answers.
    EXPECT_TRUE(network.deliver(kHost, kAskRoomOptionsCode, SlotNumber{1}.encode(), RoomNetwork::idOf(kGuestA)));
    EXPECT_EQ(network.sentCount(kRoomOptionsCode), 1);
    network.sent.clear();
    // Only machines 0 and 1 exist, so slots 5 and 4 have no player. Whether the host reports these
    // two requests as taken is left open; what counts is that no answer is sent.
    network.deliver(kHost, kAskRoomOptionsCode, SlotNumber{5}.encode(), RoomNetwork::idOf(kGuestA));
    network.deliver(kHost, kAskSeatsCode, SlotNumber{4}.encode(), RoomNetwork::idOf(kGuestA));
    EXPECT_TRUE(network.sent.empty());
}

// A guest walks the join stages 0, 10, 1, 2, 3, 4 against the host's answers, in either revision,
// and ends with the host's seats, kinds, options and scenario.
TEST(SetupRoomJoin, AGuestWalksTheJoinStagesToTheHostsRoom) {
    for (core::RevisionId revision : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        // Set before the network is built, so that both rooms live under the same revision from
        // the start.
        core::setRevision(revision);
        RoomNetwork network(2);
        SetupRoom& host = network.room(kHost);
        SetupRoom& guest = network.room(kGuestA);
        // The host's room is filled in directly and nothing is sent yet. The guest can therefore
        // learn these values only through the answers to its own join request.
        host.kinds[0] = static_cast<int32_t>(SeatKind::Human);
        host.kinds[2] = static_cast<int32_t>(SeatKind::Computer);
        host.computerLevels[2] = 4;
        std::strcpy(host.seats[0].name, "Host");
        host.seats[2].race = 7;
        host.options.victoryCondition = 3;
        host.gameSpeed = 1;
        std::strcpy(host.scenarioName, "Twin Rivers");
        host.scenarioChecksum = 1234;
        std::strcpy(host.sideSettings[2].aiFile, "Fierce.cfg");
        EXPECT_EQ(guest.joinStage, 0);
        EXPECT_TRUE(guest.blocked);

        // The guest sends this one request by hand. Each later step is triggered by the answer
        // before it, and a single pump carries the exchange through to stage 4.
        network.send(kGuestA, kJoinRequestCode, SlotNumber{1}.encode());
        network.pump();
        EXPECT_EQ(guest.joinStage, 4);
        EXPECT_FALSE(guest.blocked);
        EXPECT_EQ(guest.kinds[2], static_cast<int32_t>(SeatKind::Computer));
        EXPECT_EQ(guest.computerLevels[2], 4);
        EXPECT_EQ(guest.seats[2].race, 7);
        EXPECT_STREQ(guest.seats[0].name, "Host");
        EXPECT_EQ(guest.options.victoryCondition, 3);
        EXPECT_EQ(guest.gameSpeed, 1);
        EXPECT_STREQ(guest.scenarioName, "Twin Rivers");
        EXPECT_EQ(guest.scenarioChecksum, 1234);
        // The settings file name reaches the guest only in the current revision. In the earlier
        // one the guest's field stays empty although the host has a name there.
        EXPECT_STREQ(guest.sideSettings[2].aiFile, revision == core::RevisionId::Current ? "Fierce.cfg" : "");
        // The busy notice reached the guest while it was blocked: it counts nothing.
        EXPECT_EQ(guest.busyCounter, 0);
    }
    core::setRevision(core::RevisionId::Current);
}

// A joiner that asks while the host is busy is queued once, however often it asks.
TEST(SetupRoomJoin, ABusyHostQueuesAJoinerOnce) {
    RoomNetwork network(3);
    SetupRoom& host = network.room(kHost);
    // Clearing idle is what makes the host busy, so the requests below are queued and not
    // answered.
    host.idle = 0;
    for (int i = 0; i < 3; ++i) network.deliver(kHost, kJoinRequestCode, SlotNumber{2}.encode(), RoomNetwork::idOf(kGuestB));
    EXPECT_EQ(host.joinQueueCount, 1);
    // The queue holds the joiner's network id, not the slot number carried by the request.
    EXPECT_EQ(host.joinQueue[0], RoomNetwork::idOf(kGuestB));
    // Pumping shows that a queued joiner gets nothing while the host stays busy: it remains
    // blocked and no join answer has been sent.
    network.pump();
    EXPECT_TRUE(network.room(kGuestB).blocked);
    EXPECT_EQ(network.sentCount(kJoinAnswerCode), 0);
    // The host becomes idle again: the joiner is served.
    network.deliver(kHost, kSeatRefusedCode, {}, RoomNetwork::idOf(kHost));
    // A seat refusal makes the room that receives it idle, and the host works off its queue while
    // handling it. The answer is therefore already recorded without another pump.
    EXPECT_EQ(host.joinQueueCount, 0);
    EXPECT_EQ(network.sentCount(kJoinAnswerCode), 1);
}

// The host seats a guest on request; a request for a taken seat is refused and changes nothing.
TEST(SetupRoomSeats, SeatRequestsSeatOrRefuse) {
    RoomNetwork network(3);
    // The name is longer than a seat can hold. Its 35 characters come back as the first 26 in
    // every room, the host's included.
    network.send(kGuestA, kSeatRequestCode, SeatRequest{1, 3, "Brann the Tall, of the Long Marches", 12}.encode());
    network.pump();
    for (int machine = 0; machine < 3; ++machine) {
        SCOPED_TRACE(machine);
        const SetupRoom& room = network.room(machine);
        EXPECT_EQ(room.kinds[3], static_cast<int32_t>(SeatKind::Human));
        EXPECT_EQ(room.seats[3].netSlot, 1);
        EXPECT_STREQ(room.seats[3].name, "Brann the Tall, of the Lon");
        EXPECT_EQ(room.heroLevels[3], 12);
    }
    // All rooms record who sits at seat 3, but only the machine whose slot was seated takes it as
    // its own. The other guest keeps -1, which means no seat.
    EXPECT_EQ(network.room(kGuestA).localSeat, 3);
    EXPECT_EQ(network.room(kGuestB).localSeat, -1);

    // Clears the updates of the first request, so that the counts below belong to the refused one
    // alone.
    network.sent.clear();
    // Puts guest B in the busy state, so the check below can show that the refusal brings it back
    // to idle. Otherwise a refused player's room would stay busy.
    network.room(kGuestB).idle = 0;
    network.send(kGuestB, kSeatRequestCode, SeatRequest{2, 3, "Sefa", 4}.encode());
    network.pump();
    EXPECT_EQ(network.sentCount(kSeatRefusedCode), 1);
    EXPECT_EQ(network.sentCount(kSeatUpdateCode), 0);
    EXPECT_TRUE(network.room(kGuestB).idle);
    EXPECT_EQ(network.room(kHost).seats[3].netSlot, 1);
}

// Roll call: each slot's answer counts once, so a repeated answer cannot end the roll call early;
// the first human seat nobody claims is freed on every machine.
TEST(SetupRoomSeats, RollCallCountsEachSlotOnceAndFreesTheUnclaimedSeat) {
    RoomNetwork network(3);
    seatEveryone(network);
    // Seat 4 is marked human everywhere, but the three machines sit at 0, 1 and 2, so no answer
    // will claim it.
    for (int machine = 0; machine < 3; ++machine) network.room(machine).kinds[4] = static_cast<int32_t>(SeatKind::Human);
    SetupRoom& host = network.room(kHost);
    host.startRollCall();
    network.pump();
    EXPECT_EQ(host.kinds[4], static_cast<int32_t>(SeatKind::Open));
    for (int machine = 0; machine < 3; ++machine) EXPECT_EQ(network.room(machine).kinds[4], 0) << machine;
    // A claimed seat must survive the roll call; only the one without a claimant is opened.
    EXPECT_EQ(host.kinds[kGuestA], static_cast<int32_t>(SeatKind::Human));

    // A guest answers twice before the other: nothing is freed until every slot has answered.
    for (int machine = 0; machine < 3; ++machine) network.room(machine).kinds[5] = static_cast<int32_t>(SeatKind::Human);
    // The roll call is opened by hand and not through startRollCall, so no machine is asked and
    // none answers on its own. The test decides who answers and when. The counter, the answered
    // marks and the claims must all be cleared, or the first roll call's answers would still
    // count; -1 stands for no claim.
    host.rollCallOpen = 1;
    host.rollCallCount = 0;
    std::fill(std::begin(host.rollCallAnswered), std::end(host.rollCallAnswered), 0);
    std::fill(std::begin(host.rollCallSeat), std::end(host.rollCallSeat), -1);
    const RoomBytes answer = RollCallAnswer{1, 1}.encode();
    EXPECT_TRUE(network.deliver(kHost, kRollCallAnswerCode, answer, RoomNetwork::idOf(kGuestA)));
    EXPECT_FALSE(network.deliver(kHost, kRollCallAnswerCode, answer, RoomNetwork::idOf(kGuestA)));
    EXPECT_TRUE(network.deliver(kHost, kRollCallAnswerCode, RollCallAnswer{0, 0}.encode(), RoomNetwork::idOf(kHost)));
    // Three answers have arrived, but from two slots only: guest A twice and the host once. If
    // repeats counted, the roll call would end here and seat 5 would already be open.
    EXPECT_EQ(host.kinds[5], static_cast<int32_t>(SeatKind::Human));
    // The third slot completes the roll call. Seats 0, 1 and 2 are claimed and seat 4 was opened
    // earlier, so seat 5 is the first human seat without a claimant.
    EXPECT_TRUE(network.deliver(kHost, kRollCallAnswerCode, RollCallAnswer{2, 2}.encode(), RoomNetwork::idOf(kGuestB)));
    network.pump();
    EXPECT_EQ(host.kinds[5], static_cast<int32_t>(SeatKind::Open));
}

// The scenario answers count each slot once: a repeated "I have it" cannot confirm early.
TEST(SetupRoomSeats, ScenarioAnswersCountEachSlotOnce) {
    RoomNetwork network(3);
    // The first value is the answering slot, the second is 1 for having the scenario and 0 for
    // lacking it.
    const RoomBytes hasIt = ScenarioAnswer{1, 1}.encode();
    network.deliver(kHost, kHasScenarioCode, ScenarioAnswer{0, 1}.encode(), RoomNetwork::idOf(kHost));
    network.deliver(kHost, kHasScenarioCode, hasIt, RoomNetwork::idOf(kGuestA));
    network.deliver(kHost, kHasScenarioCode, hasIt, RoomNetwork::idOf(kGuestA));
    // Three answers came in, but slot 1 spoke twice, so slot 2 is still owed and the room must not
    // move on.
    EXPECT_TRUE(network.flows.empty());
    network.deliver(kHost, kHasScenarioCode, ScenarioAnswer{2, 0}.encode(), RoomNetwork::idOf(kGuestB));
    // Stops the test when the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(network.flows.size(), 1u);
    EXPECT_EQ(network.flows[0].first, RoomFlow::ScenarioAnswersIn);
    // Two slots have the scenario, the host and guest A. A repeat that counted would make it
    // three.
    EXPECT_EQ(network.room(kHost).hasItCount, 2);
    EXPECT_TRUE(network.room(kHost).someoneLacksScenario);
}

// Victory condition 9 gives seat 0 team 1 and the others team 2; back to 0 the chosen teams return.
TEST(SetupRoomOptions, VictoryConditionTeamsAndBack) {
    RoomNetwork network(1);
    SetupRoom& room = network.room(kHost);
    const int teams[kRoomSeats] = {3, 0, 4, 1, 2, 2};
    for (int seat = 0; seat < kRoomSeats; ++seat) room.seats[seat].team = teams[seat];
    ASSERT_TRUE(network.deliver(kHost, kOptionChangeCode, OptionChange{4, 9}.encode(), RoomNetwork::idOf(kHost)));
    for (int seat = 0; seat < kRoomSeats; ++seat) EXPECT_EQ(room.seats[seat].team, seat == 0 ? 1 : 2);
    // Passing through a second condition before going back matters. Seat 2 goes from team 4 to 2,
    // then to 0, and must return to 4, so the room may keep the chosen teams only when it leaves
    // condition 0 and must not overwrite them with the 2 that condition 9 assigned.
    ASSERT_TRUE(network.deliver(kHost, kOptionChangeCode, OptionChange{4, 5}.encode(), RoomNetwork::idOf(kHost)));
    for (int seat = 0; seat < kRoomSeats; ++seat) EXPECT_EQ(room.seats[seat].team, 0);
    ASSERT_TRUE(network.deliver(kHost, kOptionChangeCode, OptionChange{4, 0}.encode(), RoomNetwork::idOf(kHost)));
    for (int seat = 0; seat < kRoomSeats; ++seat) EXPECT_EQ(room.seats[seat].team, teams[seat]);
    EXPECT_FALSE(room.teamsLocked);
}

// Handicapping stays off in a one-player room.
TEST(SetupRoomOptions, HandicappingStaysOffInAOnePlayerRoom) {
    for (bool singlePlayer : {false, true}) {
        RoomNetwork network(1, singlePlayer);
        // The same message goes to both kinds of room, and only the resulting option is compared,
        // not whether the room reports the message as taken.
        network.deliver(kHost, kOptionChangeCode, OptionChange{2, 1}.encode(), RoomNetwork::idOf(kHost));
        EXPECT_EQ(network.room(kHost).options.handicapping, singlePlayer ? 0 : 1);
    }
}

// The IAmTheGreatest preset belongs to a one-player room: there it seats this machine at 0 against
// computers, blocks option changes and gives everything back when switched off; in a network room
// it changes no seat.
TEST(SetupRoomOptions, IAmTheGreatestPresetOnlyInAOnePlayerRoom) {
    RoomNetwork solo(1, true);
    SetupRoom& room = solo.room(kHost);
    room.scenarioChecksum = -1;
    // These values differ from what the preset or a fresh room might leave, so a value that is not
    // restored shows up. The map size, for example, goes from 1 to 4 and back to 1.
    room.seats[0].race = 5;
    room.options.victoryCondition = 2;
    room.randomMap.mapSize = 1;
    // A full copy of the room, taken before the preset touches it, to compare with after it is
    // switched off.
    const SetupRoom before = room;
    ASSERT_TRUE(solo.deliver(kHost, kAdvancedOptionsCode, advancedOptions(10, true), RoomNetwork::idOf(kHost)));
    EXPECT_EQ(room.localSeat, 0);
    EXPECT_EQ(room.playerCount, 4);
    // With four players, seats 0 to 3 are in play: this machine at 0 and computers up to seat 3.
    // Seat 4 is the first that stays open.
    EXPECT_EQ(room.kinds[3], static_cast<int32_t>(SeatKind::Computer));
    EXPECT_EQ(room.computerLevels[3], kTopComputerLevel);
    EXPECT_EQ(room.kinds[4], static_cast<int32_t>(SeatKind::Open));
    EXPECT_EQ(room.randomMap.mapSize, 4);
    EXPECT_EQ(room.options.optionSwitch[game::kNoHeroesSwitch], 1);
    // While the preset is on, an option change is refused even from the host itself.
    EXPECT_FALSE(solo.deliver(kHost, kOptionChangeCode, OptionChange{1, 0}.encode(), RoomNetwork::idOf(kHost)));
    // The points are the same as before, so the cleared flag alone makes the room give its old
    // state back.
    ASSERT_TRUE(solo.deliver(kHost, kAdvancedOptionsCode, advancedOptions(10, false), RoomNetwork::idOf(kHost)));
    EXPECT_EQ(room.options, before.options);
    EXPECT_EQ(room.randomMap, before.randomMap);
    EXPECT_EQ(room.seats[0], before.seats[0]);
    EXPECT_EQ(room.kinds[3], before.kinds[3]);
    EXPECT_EQ(room.playerCount, before.playerCount);
    EXPECT_EQ(room.localSeat, before.localSeat);

    RoomNetwork network(2);
    // The message itself is accepted in a network room. Only its preset flag is dropped, which the
    // last check confirms.
    ASSERT_TRUE(network.deliver(kGuestA, kAdvancedOptionsCode, advancedOptions(10, true), RoomNetwork::idOf(kHost)));
    EXPECT_EQ(network.room(kGuestA).localSeat, -1);
    EXPECT_EQ(network.room(kGuestA).kinds[0], static_cast<int32_t>(SeatKind::Open));
    EXPECT_FALSE(network.room(kGuestA).advanced.iAmTheGreatest);
}

// The start check: two ready seats on one team cannot start; a seat on team 0 can; an unready
// human stops it.
TEST(SetupRoomOptions, StartNeedsReadyHumansAndTwoSides) {
    struct StartCase {
        int teams[3];
        bool guestReady;
        bool canStart;
    };
    // With teams 1, 1, 1 there is nobody to play against. With 1, 0, 1 the seat on team 0 counts
    // as a side of its own, so there are two. The last two rows share the teams 1, 2, 2 and differ
    // only in whether guest B is ready.
    for (const StartCase& c : {StartCase{{1, 1, 1}, true, false}, StartCase{{1, 0, 1}, true, true},
                               StartCase{{1, 2, 2}, true, true}, StartCase{{1, 2, 2}, false, false}}) {
        RoomNetwork network(3);
        seatEveryone(network);
        SetupRoom& host = network.room(kHost);
        for (int seat = 0; seat < 3; ++seat) {
            host.seats[seat].team = c.teams[seat];
            // The host and guest A are ready in every row; guestReady decides for guest B alone.
            host.seats[seat].ready = seat != kGuestB || c.guestReady;
        }
        EXPECT_EQ(host.canStartGame(), c.canStart) << c.teams[0] << c.teams[1] << c.teams[2] << c.guestReady;
    }
    // A one-player room's seat counts as ready without its mark.
    RoomNetwork single(1, true);
    SetupRoom& room = single.room(kHost);
    room.kinds[0] = static_cast<int32_t>(SeatKind::Human);
    // The computer supplies the second side, and it needs no ready mark either.
    room.kinds[1] = static_cast<int32_t>(SeatKind::Computer);
    room.seats[0].ready = 0;
    room.localSeat = 0;
    EXPECT_TRUE(room.canStartGame());
}

// The rankings result starts the launch through the launch-requested flag, not inside the pump.
TEST(SetupRoomOptions, RankingsResultRequestsTheLaunch) {
    RoomNetwork network(2);
    // The flag belongs to the process, so it is cleared here to keep an earlier request from
    // passing the check, and again at the end so that no later test finds a launch waiting.
    game::launchRequested() = 0;
    ASSERT_TRUE(network.deliver(kGuestA, kRankingsResultCode, SlotNumber{2}.encode(), RoomNetwork::idOf(kHost)));
    EXPECT_EQ(game::launchRequested(), 1);
    EXPECT_EQ(network.room(kGuestA).rankingsResult, 2);
    game::launchRequested() = 0;
}

}  // namespace

namespace {

// A scenario header that names more than six players is not taken; a computer level above 5 is
// read as 2, and the scenario's locks reach the seats.
TEST(SetupRoomScenario, TakesAScenarioOfAtMostSixPlayers) {
    frontend::SetupRoom room;
    game::ScenarioHeader header;
    game::PlayerHeader players[game::kSideCount];
    players[1].aiLevel = 7;
    players[2].aiLevel = 4;
    players[2].raceLocked = 1;
    // Seven players are refused before anything is written: the player count stays at 6 and the
    // race lock of seat 2 does not arrive, although the same player records are taken a moment
    // later.
    header.playerCount = 7;
    EXPECT_FALSE(room.takeScenario(header, players));
    EXPECT_EQ(room.playerCount, 6);
    EXPECT_EQ(room.seats[2].raceLocked, 0);
    header.playerCount = 3;
    header.options.victoryCondition = 11;
    ASSERT_TRUE(room.takeScenario(header, players));
    EXPECT_EQ(room.playerCount, 3);
    // Level 7 is out of range and becomes 2, while level 4 below is kept as it is.
    EXPECT_EQ(room.computerLevels[1], 2);
    EXPECT_EQ(room.computerLevels[2], 4);
    EXPECT_EQ(room.seats[2].raceLocked, 1);
    // The scenario's own options are kept in a separate set from the ones the room is playing
    // with.
    EXPECT_EQ(room.scenarioOptions.victoryCondition, 11);
}

// The launch's race rolls come from this machine's generator, not the shared dice, and only for
// random seats.
TEST(SetupRoomScenario, RaceRollsKeepChosenRacesAndLeaveTheSharedDice) {
    frontend::SetupRoom room;
    // Both state words are saved, because a draw from the shared dice could show in either of
    // them.
    const uint32_t shared[2] = {core::dice().getDiceWord0(), core::dice().getDiceWord1()};
    const uint32_t machine = core::machineDice().getDiceWord0();
    room.seats[1].race = 9;
    // Race 0 is a real choice and must come back unchanged; it does not mean that the seat is
    // undecided.
    room.seats[4].race = 0;
    // One roll could fall in range by luck, so fifty are made. Every result must lie below
    // kRandomRace, because a launch needs an actual race for each seat.
    for (int round = 0; round < 50; ++round) {
        const frontend::RaceRolls rolls = room.rollRaces(77);
        EXPECT_EQ(rolls.seed, 77u);
        EXPECT_EQ(rolls.races[1], 9);
        EXPECT_EQ(rolls.races[4], 0);
        for (int16_t race : rolls.races) EXPECT_TRUE(race >= 0 && race < frontend::kRandomRace) << race;
    }
    EXPECT_EQ(core::dice().getDiceWord0(), shared[0]);
    EXPECT_EQ(core::dice().getDiceWord1(), shared[1]);
    // The machine's generator must have moved. Otherwise the unchanged shared dice would prove
    // nothing, since no race might have been rolled at all.
    EXPECT_NE(core::machineDice().getDiceWord0(), machine);
}

}  // namespace

namespace {

// Every room code but the executor's own launch gets a handler, and the handler runs the
// installed room.
TEST(SetupRoomHandlers, RegisteredForEveryRoomCode) {
    const std::vector<net::CommandHandler> before = net::installedCommandHandlers();
    // Emptied first, so that a handler found afterwards can only have come from the registration
    // call.
    net::clearCommandHandlers();
    frontend::registerSetupRoomHandlers();
    const std::vector<net::CommandHandler> installed = net::installedCommandHandlers();
    for (uint16_t code = 3000; code <= 3046; ++code) {
        const int index = net::commandIndexOf(code);
        const bool listed = std::find(frontend::setupRoomCodes().begin(), frontend::setupRoomCodes().end(), code) !=
                            frontend::setupRoomCodes().end();
        // A code without a place in the command table must not be listed as a room code either,
        // because there is no entry that could hold its handler.
        if (index < 0) {
            EXPECT_FALSE(listed) << code;
            continue;
        }
        // These four codes have table entries but are expected to stay without a handler after
        // registration. Giving one of them a handler means changing this line too.
        const bool silent = code == 3001 || code == 3009 || code == 3010 || code == 3014;
        EXPECT_EQ(installed[static_cast<size_t>(index)] != nullptr, !silent) << code;
    }
    RoomNetwork network(2);
    // A handler receives bytes and no room, so the room it acts on has to be installed first.
    // Guest 1's room is used here.
    frontend::SetupRoom* previous = frontend::installSetupRoom(&network.room(1));
    const frontend::RoomBytes line = frontend::RoomChatLine{"through the table", 0}.encode();
    installed[static_cast<size_t>(net::commandIndexOf(frontend::kChatCode))](line.data(), static_cast<uint32_t>(line.size()), 0);
    EXPECT_STREQ(network.room(1).chat[2], "through the table");
    // The network, and the room inside it, ends with this test, so the installed pointer must go
    // back to the previous room before then.
    frontend::installSetupRoom(previous);
    net::restoreCommandHandlers(before);
}

}  // namespace
