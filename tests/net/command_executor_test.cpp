// The executor's checks against the code table and the codes it decides itself.
#include "net/command_executor.h"

#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_table.h"
#include "net_test_support.h"

namespace {

using namespace nettest;
using net::CommandVerdict;

// Holds a session and a link that keeps what was sent. Tests hand messages to the executor
// directly and name the sender themselves, so no real connection is needed.
class ExecutorTest : public CommandStateTest {
protected:
    // Passes the bytes on as if they had just arrived from the sender; a refused message shows
    // only by having no effect.
    void run(const Bytes& message, int32_t sender) {
        net::executeCommand(message.data(), static_cast<uint32_t>(message.size()), sender);
    }
    net::NetSession session;
    FakePeerLink link;
};

TEST_F(ExecutorTest, MessagesAreCheckedAgainstTheTableBeforeAnyHandler) {
    // This machine joins as the first guest, so the other guest and the host are both remote
    // senders in the cases below.
    joinThreePlayerSession(session, link, kGuestId);
    // The logging handlers record the calls that reach them. Codes the executor decides itself,
    // such as 10, are given none.
    net::registerCommandHandler(310, &logHandler<310>);
    net::registerCommandHandler(450, &logHandler<450>);
    net::registerCommandHandler(509, &logHandler<509>);
    net::registerCommandHandler(4000, &logHandler<4000>);

    // The place of the side differs by code: 509 has it at the start of the payload, 4000 two
    // bytes in, and the list query names its asker by a 32-bit id instead of a side.
    Bytes side2 = zeros(10);
    put16(side2, 0, 2);
    Bytes slot2 = zeros(4);
    put16(slot2, 2, 2);
    Bytes asker = zeros(4);
    put32(asker, 0, kOtherGuestId);
    // Player slots 0, 1 and 2 are the host, the first guest and the other guest, and here each
    // plays the side of the same number.
    game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};

    struct Case {
        const char* what;
        Bytes message;
        int32_t sender;
        CommandVerdict verdict;
        // False for the list query, which is accepted but answered by the executor itself, so the
        // handler log stays empty.
        bool toHandler = true;  // an accepted command reaches a registered handler
    };
    // The cases go from form to permission: a lone byte is shorter than the two-byte code, 310
    // takes exactly 5 payload bytes so 4 and 6 are refused, and after that the same well-formed
    // message is accepted or refused by its sender.
    const Case cases[] = {
        {"one byte", {0x36}, kHostId, CommandVerdict::TooShort},
        {"unknown code 515", command(515, zeros(4)), kHostId, CommandVerdict::UnknownCode},
        {"batch code", command(1000, zeros(3)), kHostId, CommandVerdict::UnknownCode},
        {"short step", command(310, zeros(4)), kOtherGuestId, CommandVerdict::WrongLength},
        {"long step", command(310, zeros(6)), kOtherGuestId, CommandVerdict::WrongLength},
        {"step from anyone", command(310, zeros(5)), kOtherGuestId, CommandVerdict::Accepted},
        {"trigger action from a guest", command(450, zeros(3)), kOtherGuestId, CommandVerdict::SenderRefused},
        {"trigger action from the host", command(450, zeros(3)), kHostId, CommandVerdict::Accepted},
        {"resources for side 2 from its machine", command(509, side2), kOtherGuestId, CommandVerdict::Accepted},
        {"resources for side 2 from the host", command(509, side2), kHostId, CommandVerdict::Accepted},
        {"resources for side 2 from another guest", command(509, side2), kGuestId, CommandVerdict::SenderRefused},
        {"loading progress of side 2 from its machine", command(4000, slot2), kOtherGuestId, CommandVerdict::Accepted},
        {"loading progress of side 2 from another guest", command(4000, slot2), kGuestId, CommandVerdict::SenderRefused},
        {"list query in its own name", command(10, asker), kOtherGuestId, CommandVerdict::Accepted, false},
        {"list query in another's name", command(10, asker), kGuestId, CommandVerdict::SenderRefused},
        {"host start from a guest", command(8), kOtherGuestId, CommandVerdict::SenderRefused},
        {"player left from a guest", command(1, zeros(12)), kOtherGuestId, CommandVerdict::SenderRefused},
    };
    for (const Case& c : cases) {
        // The log is shared by the cases, so it is emptied before each one.
        handled().clear();
        EXPECT_EQ(net::checkCommand(c.message.data(), static_cast<uint32_t>(c.message.size()), c.sender), c.verdict)
            << c.what;
        // The verdict is asked for first and the same message is then run. A single log entry
        // after both calls shows that the check alone does not reach a handler.
        run(c.message, c.sender);
        EXPECT_EQ(handled().size(), c.verdict == CommandVerdict::Accepted && c.toHandler ? 1u : 0u) << c.what;
        if (!handled().empty()) {
            // The handler has to be told the real sender, not this machine.
            EXPECT_EQ(handled()[0].sender, c.sender) << c.what;
        }
    }
}

TEST_F(ExecutorTest, HitPointsAndWorldEffectsComeFromTheHostAndProfileEffectsFromTheUnitsMachine) {
    joinThreePlayerSession(session, link, kGuestId);
    game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};
    // These codes are refused from a guest even though this machine is that guest, and accepted
    // from the host.
    for (uint16_t code : {312, 504, 506, 508, 518, 526, 527, 532, 542, 543, 544, 545, 546, 547, 548}) {
        // The payload takes its length from the table, so the sender is what decides the verdict.
        // The entry is dereferenced unchecked, so a code added to the list must be in the table.
        const Bytes message = command(code, zeros(net::findCommandEntry(code)->length));
        EXPECT_EQ(net::checkCommand(message.data(), static_cast<uint32_t>(message.size()), kGuestId),
                  CommandVerdict::SenderRefused) << code;
        EXPECT_EQ(net::checkCommand(message.data(), static_cast<uint32_t>(message.size()), kHostId),
                  CommandVerdict::Accepted) << code;
    }
    // 516: a count at 0, then the units' sides as 32-bit values at 66.
    const auto profileEffect = [](std::vector<int32_t> sides, int16_t count) {
        // Sides that are not filled in stay 0, which is the host's side here. The case with a
        // count of 500 relies on this: entries 2 to 31 read as side 0, so the guest is refused.
        Bytes payload = zeros(195);
        put16(payload, 0, count);
        // The second side lies at 70 and the last of 32 at 190, which ends at byte 194 and still
        // fits in the 195 bytes.
        for (size_t i = 0; i < sides.size(); ++i) put32(payload, 66 + 4 * i, sides[i]);
        return command(516, payload);
    };
    struct Case {
        const char* what;
        Bytes message;
        int32_t sender;
        CommandVerdict verdict;
    };
    // The list {1, 2} appears with a count of 2 and of 1: the first is refused for the other
    // player's unit, the second accepted because that entry is past the count.
    const Case cases[] = {
        {"its own units", profileEffect({1, 1}, 2), kGuestId, CommandVerdict::Accepted},
        {"another player's unit among its own", profileEffect({1, 2}, 2), kGuestId, CommandVerdict::SenderRefused},
        {"a neutral unit", profileEffect({6}, 1), kGuestId, CommandVerdict::SenderRefused},
        {"a side beyond the table", profileEffect({9}, 1), kGuestId, CommandVerdict::SenderRefused},
        {"sides past the count are not read", profileEffect({1, 2}, 1), kGuestId, CommandVerdict::Accepted},
        {"a count beyond 32 reads 32", profileEffect({1, 1}, 500), kGuestId, CommandVerdict::SenderRefused},
        {"any unit from the host", profileEffect({1, 2, 6}, 3), kHostId, CommandVerdict::Accepted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::checkCommand(c.message.data(), static_cast<uint32_t>(c.message.size()), c.sender), c.verdict)
            << c.what;
    }
}

TEST_F(ExecutorTest, ComputerAndNeutralSidesAreControlledByTheHost) {
    joinThreePlayerSession(session, link, kGuestId);
    game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};
    // The payload of 530 is 9 bytes with the side in the first one. With the two-byte code in
    // front the message is 11 bytes long, the length passed below.
    Bytes stock = zeros(9);
    for (uint8_t side : {6, 2}) {
        stock[0] = side;
        const Bytes message = command(530, stock);
        // Side 2 still belongs to the other guest's slot in the table above. The computer flag
        // outranks that, so its machine is refused and the host takes over.
        net::computerSideFlags()[2] = 1;
        EXPECT_EQ(net::checkCommand(message.data(), 11, kOtherGuestId), CommandVerdict::SenderRefused) << int{side};
        EXPECT_EQ(net::checkCommand(message.data(), 11, kHostId), CommandVerdict::Accepted) << int{side};
    }
}

// A side's own machine and the host may act for it; another guest may not, and nothing may act
// for a side outside 0-6.
TEST_F(ExecutorTest, WhoActsForASide) {
    joinThreePlayerSession(session, link, kGuestId);
    game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};
    // Side 4 is run by the computer, so the host acts for it and the other guest does not.
    net::computerSideFlags()[4] = 1;
    struct Case {
        int32_t sender, side;
        bool acts;
    } cases[] = {
        {kOtherGuestId, 2, true}, {kHostId, 2, true},       {kGuestId, 2, false}, {kGuestId, 1, true},
        {kOtherGuestId, 4, false}, {kHostId, 4, true},     {kOtherGuestId, 6, false}, {kOtherGuestId, 7, false},
    };
    // Asks the rule directly, without building a message, so a failure here points to the rule and
    // not to how a side is read from a payload.
    for (const Case& c : cases) EXPECT_EQ(net::senderActsForSide(c.sender, c.side), c.acts) << c.sender << " " << c.side;
}

TEST_F(ExecutorTest, HandlersCannotTakeOverTheExecutorsOwnCodes) {
    // Besides codes the executor handles itself, the list has 515 and 1000, which the first test
    // shows to be unknown codes. Registration reports the refusal through its return value.
    for (uint16_t code : {1, 5, 8, 10, 291, 3014, 515, 1000}) {
        EXPECT_FALSE(net::registerCommandHandler(code, &logHandler<0>)) << code;
    }
    // An ordinary code is accepted, which shows that the refusals above depend on the code.
    EXPECT_TRUE(net::registerCommandHandler(3009, &logHandler<3009>));
}

// --- the executor's own codes ---

struct ServiceCall {
    const char* service;
    // The side, slot or flag the service was given, a packed number for addResources, or 0 where
    // the argument is not recorded.
    int32_t value;
    bool operator==(const ServiceCall&) const = default;
};
// A static log can be reached from the service lambdas, which capture nothing. It outlives a
// single test, so it has to be cleared before use.
std::vector<ServiceCall>& calls() {
    static std::vector<ServiceCall> log;
    return log;
}

class ExecutorCodesTest : public ExecutorTest {
protected:
    // Replaces the services with ones that write to the log, so a test sees which service the
    // executor picked and with what value, without the game acting on it.
    ExecutorCodesTest() {
        calls().clear();
        net::ExecutorServices& services = net::executorServices();
        services.removePlayer = [](int32_t side) { calls().push_back({"removePlayer", side}); };
        services.handOverToComputer = [](int32_t side) { calls().push_back({"handOverToComputer", side}); };
        services.onSetupRoomClosed = [](int32_t) { calls().push_back({"onSetupRoomClosed", 0}); };
        services.setStartAbandoned = [](bool flag) { calls().push_back({"setStartAbandoned", flag}); };
        services.applyHostChanged = [](int32_t slot) { calls().push_back({"applyHostChanged", slot}); };
        // Packs three values into one number: side 1, stock 3 and amount 500 give 103500. They
        // stay apart while the amount is below 1000, which holds for the amounts credited in these
        // tests.
        services.addResources = [](int32_t side, int32_t stock, int32_t amount) {
            calls().push_back({"addResources", side * 100000 + stock * 1000 + amount});
        };
        services.onLaunchCommand = [](const uint8_t*) { calls().push_back({"onLaunchCommand", 0}); };
        // Slots and sides differ on purpose here: slot 0 plays side 3 and slot 2 plays side 5, so
        // using a slot where a side is needed gives a wrong value.
        game::playerSideTable().sideOfPlayer = {3, 1, 5, 0, 0, 0, 0, 0};
    }
};

// Runs the same message in three states: before the launch nothing happens, after it the player is
// removed, and once the world runs the side goes to the computer.
TEST_F(ExecutorCodesTest, PlayerLeftByLaunchAndWorldState) {
    joinThreePlayerSession(session, link, kGuestId);
    Bytes slot2 = zeros(12);
    put32(slot2, 0, 2);
    run(command(1, slot2), kHostId);
    EXPECT_TRUE(calls().empty()) << "nothing before the launch";
    session.markGameLaunched();
    run(command(1, slot2), kHostId);
    game::worldRunning() = 1;
    run(command(1, slot2), kHostId);
    // The side table above is filled for slots 0 to 7, so 8 and -1 lie just outside it. The world
    // is running by now, so a slot let through would add a call to the log.
    Bytes badSlot = zeros(12);
    put32(badSlot, 0, 8);
    run(command(1, badSlot), kHostId);
    put32(badSlot, 0, -1);
    run(command(1, badSlot), kHostId);
    // Both calls carry 5, the side that slot 2 plays, not the slot number from the message.
    const std::vector<ServiceCall> expected = {{"removePlayer", 5}, {"handOverToComputer", 5}};
    EXPECT_EQ(calls(), expected);
}

TEST_F(ExecutorCodesTest, HostStartByLaunchAndWorldState) {
    joinThreePlayerSession(session, link, kGuestId);
    Bytes slot1 = zeros(4);
    put32(slot1, 0, 1);
    // The state decides what code 8 means: the setup room closes before the launch, the start is
    // abandoned between launch and world, and a running world takes it as a change of host.
    run(command(8), kHostId);
    session.markGameLaunched();
    run(command(8), kHostId);
    game::worldRunning() = 1;
    run(command(8), kHostId);  // no payload: no slot
    run(command(8, slot1), kHostId);
    run(command(8, zeros(2)), kHostId);  // neither no payload nor a slot
    // Three calls from five messages. In the running world the empty payload and the two-byte one
    // are ignored, and the four-byte one passes on its slot number.
    const std::vector<ServiceCall> expected = {
        {"onSetupRoomClosed", 0}, {"setStartAbandoned", 1}, {"applyHostChanged", 1}};
    EXPECT_EQ(calls(), expected);
}

TEST_F(ExecutorCodesTest, TheHostAnswersAListQueryToTheAskerAlone) {
    Bytes asker = zeros(4);
    put32(asker, 0, kOtherGuestId);
    // The guest goes first and must stay silent; the host then gets the same query and answers it.
    for (int32_t self : {kGuestId, kHostId}) {
        link.sent.clear();
        joinThreePlayerSession(session, link, self);
        run(command(net::kPlayerListQueryCode, asker), kOtherGuestId);
        // The link is looked at only after the pump, which gives a queued answer the chance to go
        // out.
        session.pumpSession(net::executeCommand, 0);
        if (self != kHostId) {
            EXPECT_TRUE(link.sent.empty()) << "only the host answers";
            continue;
        }
        // A single message means that the other players are not sent the list. The ASSERT also
        // protects the indexing that follows.
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].playerId, kOtherGuestId);
        // The ids stand as 32-bit values from the start, in slot order, with unused places left at
        // 0. The number of players follows at 32 as a 16-bit value.
        Bytes list = zeros(36);
        put32(list, 0, kHostId);
        put32(list, 4, kGuestId);
        put32(list, 8, kOtherGuestId);
        put16(list, 32, 3);
        EXPECT_EQ(link.sent[0].bytes, command(net::kPlayerListCode, list));
    }
}

// Sides: the host plays 3, this guest 1, the other guest 5; side 4 is a computer side, side 2
// takes no part. A tribute is credited by the machine that controls the receiving side, and only
// when it passes every check.
TEST_F(ExecutorCodesTest, TributesAreCheckedAndCreditedByTheReceiversMachine) {
    struct Case {
        const char* what;
        int32_t self;  // the machine
        int32_t sender;
        // The choice is not the stock number throughout: 0 and 1 map to themselves, while 2 and 3
        // are swapped.
        int16_t choice, amount, receiver;
        int32_t stock;  // -1: nothing credited here
    };
    // The accepted amounts are 50, 100, 200 and 500; 75 and 7000 are refused. The same tribute to
    // side 3 or 4 appears on a guest and on the host, to show that just one of them credits it.
    const Case cases[] = {
        {"resource 0 to me", kGuestId, kOtherGuestId, 0, 100, 1, 0},
        {"resource 1 to me", kGuestId, kOtherGuestId, 1, 50, 1, 1},
        {"resource 2 is stock 3", kGuestId, kOtherGuestId, 2, 500, 1, 3},
        {"resource 3 is stock 2", kGuestId, kOtherGuestId, 3, 200, 1, 2},
        {"to the host's side: the host credits", kGuestId, kOtherGuestId, 0, 100, 3, -1},
        {"to the host's side on the host", kHostId, kOtherGuestId, 0, 100, 3, 0},
        {"to a computer side: not a guest", kGuestId, kOtherGuestId, 0, 100, 4, -1},
        {"to a computer side: the host", kHostId, kOtherGuestId, 0, 100, 4, 0},
        {"choice 5", kGuestId, kOtherGuestId, 5, 100, 1, -1},
        {"choice -1", kGuestId, kOtherGuestId, -1, 100, 1, -1},
        {"amount 7000", kGuestId, kOtherGuestId, 0, 7000, 1, -1},
        {"amount 75", kGuestId, kOtherGuestId, 0, 75, 1, -1},
        {"to the sender itself", kOtherGuestId, kOtherGuestId, 0, 100, 5, -1},
        {"to a side taking no part", kHostId, kOtherGuestId, 0, 100, 2, -1},
        {"to side 6", kHostId, kOtherGuestId, 0, 100, 6, -1},
        {"to side -1", kHostId, kOtherGuestId, 0, 100, -1, -1},
    };
    for (const Case& c : cases) {
        // Each case plays a different machine, so it gets its own session and link.
        net::NetSession machine;
        FakePeerLink peer;
        joinThreePlayerSession(machine, peer, c.self);
        game::playerSideTable().sideOfPlayer = {3, 1, 5, 0, 0, 0, 0, 0};
        // Side 2 is left inactive for the case of a side taking no part. Side 4 is active but has
        // no player slot, so the computer flag below puts it under the host.
        for (int side : {1, 3, 4, 5}) game::playerHeader(side).active = 1;
        game::playerHeader(2).active = 0;
        net::computerSideFlags()[4] = 1;
        calls().clear();
        Bytes payload = zeros(6);
        // Negative choices and receivers keep their bits through the cast: -1 is written as 65535.
        put16(payload, 0, static_cast<uint16_t>(c.choice));
        put16(payload, 2, static_cast<uint16_t>(c.amount));
        put16(payload, 4, static_cast<uint16_t>(c.receiver));
        // The payload names the receiver but not the giver, who follows from the sender: the other
        // guest is slot 2 and so gives from side 5.
        run(command(291, payload), c.sender);
        if (c.stock < 0) {
            EXPECT_TRUE(calls().empty()) << c.what;
        } else {
            const std::vector<ServiceCall> expected = {{"addResources", c.receiver * 100000 + c.stock * 1000 + c.amount}};
            EXPECT_EQ(calls(), expected) << c.what;
        }
    }
    // A giver or receiver out of the game: nothing.
    joinThreePlayerSession(session, link, kGuestId);
    // The choice stays 0, so this is the first tribute of the table, 100 from side 5 to side 1,
    // which was credited there. That leaves the out flag as the reason for nothing happening.
    Bytes payload = zeros(6);
    put16(payload, 2, 100);
    put16(payload, 4, 1);
    for (int out : {1, 5}) {
        calls().clear();
        // Set for one side and cleared straight after the run, so the receiver (1) and the giver
        // (5) are tried separately.
        game::sideGameState(out).out = 1;
        run(command(291, payload), kOtherGuestId);
        game::sideGameState(out).out = 0;
        EXPECT_TRUE(calls().empty()) << "side " << out << " out";
    }
    // The headers are not members of the fixture, so the sides made active above are switched off
    // by hand.
    for (int side = 0; side < 6; ++side) game::playerHeader(side).active = 0;
}

TEST_F(ExecutorCodesTest, LaunchByGameMode) {
    session.initNetSession(nullptr, true);
    struct Case {
        int16_t mode;
        bool launchRuns;
        bool requested;
    };
    // Single player and campaign launch at once through the service, multiplayer just raises the
    // request flag, and tutorial and editor do neither.
    const Case cases[] = {{game::kSinglePlayer, true, false}, {game::kMultiplayer, false, true},
                          {game::kCampaign, true, false},     {game::kTutorial, false, false},
                          {game::kEditor, false, false}};
    for (const Case& c : cases) {
        calls().clear();
        // The multiplayer case leaves the flag at 1, which would fail the campaign case after it.
        game::launchRequested() = 0;
        game::gameMode() = c.mode;
        // The result is checked without pumping the session, so the command has to run on this
        // machine during the send.
        session.sendCommand(0, 3014, nullptr, 0, net::executeCommand, true, 0, 0, true, true);
        EXPECT_EQ(calls().size(), c.launchRuns ? 1u : 0u) << c.mode;
        EXPECT_EQ(game::launchRequested(), c.requested ? 1 : 0) << c.mode;
    }
}

}  // namespace
