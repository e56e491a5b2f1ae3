// Holding commands while a world is built, and their replay.
#include "net/command_recorder.h"

#include <memory>

#include "net_test_support.h"

namespace {

using namespace nettest;

// Drives the command recorder through a session whose commands go to net::executeCommand and end
// in handlers that log what they receive. While recording is on, a command outside the exempt
// codes is held instead of run, and stopping replays the held ones in the order they came before
// anything newer runs. The log that handled() returns is therefore the evidence: its order shows
// what ran at once and what waited. Most tests share the recorder behind net::commandRecorder(),
// so each stops the recording it started, and one test uses a recorder of its own.
class RecorderTest : public CommandStateTest {
protected:
    RecorderTest() {
        session.initNetSession(nullptr, true);
        net::registerCommandHandler(310, &logHandler<310>);
        net::registerCommandHandler(598, &logHandler<598>);
        net::registerCommandHandler(599, &logHandler<599>);
        net::registerCommandHandler(4000, &logHandler<4000>);
        // Code 8 has no logging handler here; it is seen through this callback, which adds an
        // entry with code 8, no payload and sender 0.
        net::executorServices().onSetupRoomClosed = [](int32_t) { handled().push_back({8, {}, 0}); };
    }
    void startLoading() {
        // 599 is not in this list, yet the first test expects it to run at once, so its exemption
        // does not depend on what the caller passes.
        static const uint16_t kExempt[] = {4000, 4001, 8};
        net::startCommandRecording(3, kExempt);
    }
    void step(uint8_t value) {
        // The first byte marks the step, so a test can tell from the log which of several 310
        // commands ran.
        const Bytes payload = {value, 0, 0, 0, 0};
        session.sendCommand(0, 310, payload.data(), 5, net::executeCommand, false, 0, 0, false, true);
    }
    std::vector<uint16_t> handledCodes() const {
        std::vector<uint16_t> codes;
        for (const HandledCommand& c : handled()) codes.push_back(c.code);
        return codes;
    }
    net::NetSession session;
};

TEST_F(RecorderTest, ExemptCodesAndPlayerNamesRunAtOnceOthersAfterTheLoad) {
    startLoading();
    step(1);
    session.sendCommand(0, 8, nullptr, 0, net::executeCommand, true, 0, 0, false, true);
    session.sendCommand(0, 598, zeros(12).data(), 12, net::executeCommand, true, 0, 0, false, true);
    session.sendCommand(0, 599, zeros(24).data(), 24, net::executeCommand, true, 0, 0, false, true);
    session.sendCommand(0, 4000, zeros(4).data(), 4, net::executeCommand, false, 0, 0, false, true);
    step(2);
    EXPECT_EQ(handledCodes(), (std::vector<uint16_t>{8, 599, 4000}));
    // The three held are 310, 598 and the second 310; the three that ran at once take no slot.
    EXPECT_EQ(net::commandRecorder().heldCount(), 3);
    net::stopCommandRecording();
    EXPECT_EQ(handledCodes(), (std::vector<uint16_t>{8, 599, 4000, 310, 598, 310}));
    // Entries 0 to 2 ran during the load, so the replay starts at index 3: the step marked 1, then
    // 598, then the step marked 2.
    EXPECT_EQ(handled()[3].payload[0], 1);
    EXPECT_EQ(handled()[5].payload[0], 2);
    EXPECT_FALSE(net::commandRecorder().recording());
    step(3);
    EXPECT_EQ(handled().size(), 7u) << "after the load commands run at once";
}

TEST_F(RecorderTest, SecondStartKeepsTheListAndTheHeldCommands) {
    startLoading();
    step(1);
    // This list would exempt 310. If the second start replaced the first list, step(2) would run
    // at once and the log would not be empty.
    const uint16_t other[] = {310};
    net::startCommandRecording(1, other);
    step(2);
    EXPECT_TRUE(handled().empty());
    EXPECT_EQ(net::commandRecorder().heldCount(), 2);
    net::stopCommandRecording();
    EXPECT_EQ(handled().size(), 2u);
}

TEST_F(RecorderTest, The1025thCommandRunsAtOnce) {
    startLoading();
    for (int i = 0; i < net::CommandRecorder::kSlotCount; ++i) step(static_cast<uint8_t>(i));
    EXPECT_TRUE(handled().empty());
    // Every slot is taken by now, so this command is neither dropped nor held but overtakes the
    // 1024 waiting ones.
    step(0xAA);
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_EQ(handled()[0].payload[0], 0xAA);
    net::stopCommandRecording();
    ASSERT_EQ(handled().size(), 1025u);
    for (int i = 0; i < net::CommandRecorder::kSlotCount; ++i) {
        // Index 0 belongs to the command that found no slot, so held command i sits at i + 1. The
        // marker is one byte and wraps: command 256 carries 0 again.
        EXPECT_EQ(handled()[static_cast<size_t>(i) + 1].payload[0], static_cast<uint8_t>(i)) << "replay order";
    }
}

TEST_F(RecorderTest, StopWithNothingHeldEndsRecording) {
    startLoading();
    net::stopCommandRecording();
    EXPECT_FALSE(net::commandRecorder().recording());
    EXPECT_TRUE(handled().empty());
}

TEST_F(RecorderTest, HoldsOnlyTheMessagesBytesAndItsSender) {
    net::CommandRecorder recorder;
    const uint16_t none[] = {0};
    // With a count of 0 the array's single 0 is not taken as an exempt code.
    recorder.startCommandRecording(0, none);
    // Exactly sized on the heap, so that reading past the message would be caught.
    const auto message = std::make_unique<uint8_t[]>(7);
    // The code comes first, low byte first: 0x36, 0x01 is 0x0136, or 310. make_unique zeroes the
    // array, so the payload after the code is 9 and four zeros.
    message[0] = 0x36;
    message[1] = 0x01;
    message[2] = 9;
    EXPECT_TRUE(recorder.holdCommand(message.get(), 7, 1));
    recorder.stopCommandRecording();
    ASSERT_EQ(handled().size(), 1u);
    EXPECT_EQ(handled()[0], (HandledCommand{310, {9, 0, 0, 0, 0}, 1}));
}

TEST_F(RecorderTest, StopInsideTheReplayDoesNothing) {
    // Takes the place of the fixture's handler for 310 and calls stop from within the replay. A
    // stop that began the replay anew there would log commands twice, so the count at the end must
    // stay 2.
    net::registerCommandHandler(310, [](const uint8_t* payload, uint32_t length, int32_t sender) {
        logHandler<310>(payload, length, sender);
        net::stopCommandRecording();
    });
    startLoading();
    step(1);
    step(2);
    net::stopCommandRecording();
    EXPECT_EQ(handled().size(), 2u);
}

}  // namespace
