/*
 * Drives a message queue, the signals that ask for a close, and the periodic callback timer
 * through their visible effects. The queue tests run on a manual clock, so timer messages fall due
 * only when a test advances it, while the callback timer runs in real time on another thread.
 * Window procedures record what reaches them in one shared list, which the fixture empties before
 * each test. The clock is installed by address and has to be taken out again when a test ends.
 */
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/multimedia_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

using namespace platform;

namespace {

// Global because recordingProc receives no context pointer through which it could reach the
// fixture.
std::vector<uint32_t> seen;
intptr_t recordingProc(WindowHandle, uint32_t message, uintptr_t, intptr_t) {
    seen.push_back(message);
    return 0;
}

struct QueueFixture : ::testing::Test {
    void SetUp() override {
        setClock(&manual);
        seen.clear();
    }
    void TearDown() override { setClock(nullptr); }
    ManualClock manual{5000};
    MessageQueue queue;
    // Only its address matters: &window serves as the window handle.
    int window = 0;
};

}  // namespace

TEST_F(QueueFixture, PostedMessagesComeInOrderThenQuitThenCoalescedTimers) {
    queue.setTimer(&window, 7, 50);
    Message m;
    EXPECT_FALSE(queue.peek(m, false));
    // With a period of 50, 175 covers the ticks at 50, 100 and 150 and leaves 25 over.
    manual.advance(175);  // three periods pass: still one timer message
    queue.post(&window, WM_PAINT);
    queue.post(&window, WM_MOVE, 0, 0x00100020);
    queue.postQuit(3);
    // Peeking with false leaves the message queued, so the first get below returns WM_PAINT again
    // and the second returns WM_MOVE.
    ASSERT_TRUE(queue.peek(m, false));
    EXPECT_EQ(m.message, static_cast<uint32_t>(WM_PAINT));
    EXPECT_EQ(queue.get(m), 1);
    EXPECT_EQ(queue.get(m), 1);
    EXPECT_EQ(m.lParam, 0x00100020);
    EXPECT_EQ(queue.get(m), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // The timer was due before anything was posted, yet it comes out last: posted messages go
    // first, then the quit, then timers.
    ASSERT_TRUE(queue.peek(m, true));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(queue.peek(m, true)) << "missed periods are not queued up";
    manual.advance(50);
    EXPECT_TRUE(queue.peek(m, true));
    EXPECT_TRUE(queue.killTimer(&window, 7));
    manual.advance(500);
    EXPECT_FALSE(queue.peek(m, true));
}

TEST_F(QueueFixture, CloseCommandDestroysTheWindowThroughTheDefaultProcedure) {
    queue.registerWindow(&window, recordingProc);
    queue.post(&window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Message m;
    ASSERT_EQ(queue.get(m), 1);
    queue.dispatch(m);  // the recording procedure answers it itself
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_SYSCOMMAND}));
    // Closing takes two passes through the default procedure: SC_CLOSE queues a WM_CLOSE, and
    // handling that one calls the window's procedure directly with WM_DESTROY, without another
    // trip through the queue.
    queue.defaultWindowProc(&window, m.message, m.wParam, m.lParam);
    ASSERT_EQ(queue.get(m), 1);
    EXPECT_EQ(m.message, WM_CLOSE);
    queue.defaultWindowProc(&window, m.message, m.wParam, m.lParam);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_SYSCOMMAND, WM_DESTROY}));
    queue.dispatch(m);  // the window is gone: nothing more reaches the procedure
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(QueueFixture, TerminationSignalBecomesTheCloseCommand) {
    installCloseSignals(&window);
    // std::raise returns only after the handler has run, so the pending flag can be checked at
    // once.
    std::raise(SIGTERM);
    EXPECT_TRUE(closeSignalPending());
    Message m;
    ASSERT_TRUE(queue.peek(m, true));
    EXPECT_EQ(m.message, WM_SYSCOMMAND);
    EXPECT_EQ(m.wParam, SC_CLOSE);
    EXPECT_EQ(m.window, &window);
    // Signal handlers belong to the whole process, so the default ones are put back for the tests
    // that follow.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(MultimediaTimer, PeriodicTimerTicksUntilKilled) {
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int ticks = 0;
    } state;
    const uint32_t id = timeSetEvent(2, 1, [](uint32_t, void* context) {
        auto* s = static_cast<State*>(context);
        std::lock_guard<std::mutex> hold(s->lock);
        ++s->ticks;
        s->changed.notify_all();
    }, &state, true);
    ASSERT_NE(id, 0u);
    {
        std::unique_lock<std::mutex> hold(state.lock);
        ASSERT_TRUE(state.changed.wait_for(hold, std::chrono::seconds(10), [&] { return state.ticks >= 3; }));
    }
    EXPECT_TRUE(timeKillEvent(id));
    // Read without the lock: this relies on timeKillEvent letting no callback run after it
    // returns, which the later comparison also checks.
    const int after = state.ticks;
    EXPECT_FALSE(timeKillEvent(id));
    EXPECT_EQ(runningTimers(), 0);
    EXPECT_EQ(state.ticks, after) << "no callback runs once the kill returned";
    EXPECT_EQ(timeSetEvent(0, 1, [](uint32_t, void*) {}, nullptr, true), 0u);
}
