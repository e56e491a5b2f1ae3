/*
 * Collects posted messages, window timers, a quit request and termination signals into one stream
 * that a main loop takes and hands to window procedures. Taking a message first turns a pending
 * close signal into a command and runs the native pump, then looks at posted messages, the quit
 * request and due timers, in that order. When nothing is found, get sleeps in waitForWork for a
 * short bounded time and looks again. One mutex guards the queue, timers, windows and flags, and
 * is released before callbacks and window procedures run, because these may call back into the
 * queue.
 */
#include "platform/messages.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <csignal>

namespace platform {
namespace {

// Set in the signal handler, which must not take lock_: the interrupted thread may already hold
// it. pumpSources turns the flag into a message later, so several signals before that give one
// close command.
std::atomic<bool> closeSignal{false};
std::atomic<WindowHandle> closeTarget{nullptr};
std::atomic<uint32_t> presetKeyFlags{0};
std::atomic<uint32_t> arrowKeys{0};
constexpr uint32_t kGetWaitMs = 10;  // the longest a waiting get goes without looking at its sources

extern "C" void onCloseSignal(int) { closeSignal.store(true); }

}  // namespace

MessageQueue& messageQueue() {
    static MessageQueue queue;
    return queue;
}

// Calling this again only changes the target; a signal caught while the target was null is posted
// to the new window by the next pumpSources.
void installCloseSignals(WindowHandle window) {
    closeTarget.store(window);
    struct sigaction action{};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool closeSignalPending() { return closeSignal.load(); }

uint32_t asyncKeyFlags() { return presetKeyFlags.load(); }

void setAsyncKeyFlags(uint32_t flags) { presetKeyFlags.store(flags); }

uint32_t asyncArrowKeys() { return arrowKeys.load(); }

// Bits outside the four arrows are dropped, so 0x1F is stored as 0x0F.
void setAsyncArrowKeys(uint32_t bits) { arrowKeys.store(bits & (kArrowLeft | kArrowRight | kArrowUp | kArrowDown)); }

// Left and Up held together give 1 | 4 = 5; releasing Left leaves 4. The atomic bit operations
// keep the other arrows intact if threads overlap.
void noteArrowKey(uintptr_t virtualKey, bool down) {
    uint32_t bit = 0;
    switch (virtualKey) {
        case 0x25: bit = kArrowLeft; break;
        case 0x26: bit = kArrowUp; break;
        case 0x27: bit = kArrowRight; break;
        case 0x28: bit = kArrowDown; break;
        default: return;
    }
    if (down) arrowKeys.fetch_or(bit);
    else arrowKeys.fetch_and(~bit);
}

void MessageQueue::post(const Message& message) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        Message stamped = message;
        // Any time the caller filled in is replaced. Stamping under the lock keeps queue order and
        // time order the same.
        stamped.time = timeGetTime();
        queue_.push_back(stamped);
    }
    arrived_.notify_all();
    if (EventWaker waker = waker_.load()) waker();
}

void MessageQueue::post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t keyState) {
    post(Message{window, message, wParam, lParam, 0, keyState});
}

void MessageQueue::postQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Quit is a flag, not a queue entry, so a second call before it is taken only replaces the
        // exit code.
        quitPosted_ = true;
        quitCode_ = exitCode;
    }
    wake();
}

void MessageQueue::wake() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The flag outlasts this call, so a wake that comes before the wait starts still ends the
        // next waitForWork at once.
        woken_ = true;
    }
    arrived_.notify_all();
    if (EventWaker waker = waker_.load()) waker();
}

void MessageQueue::setEventWaiter(EventWaiter waiter, EventWaker waker) {
    waiter_.store(waiter);
    waker_.store(waker);
}

void MessageQueue::waitForWork(uint32_t maxMs) {
    uint32_t wait = maxMs;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (woken_ || !queue_.empty() || quitPosted_) {
            woken_ = false;
            return;
        }
        const uint32_t now = timeGetTime();
        for (const Timer& timer : timers_) {
            // The signed difference stays right when the 32-bit clock wraps: due 0x10 with now
            // 0xFFFFFFF0 leaves 32 ms. It holds for intervals below 2^31 ms.
            const int32_t left = static_cast<int32_t>(timer.due - now);
            if (left <= 0) return;
            wait = std::min(wait, static_cast<uint32_t>(left));
        }
    }
    // A close signal cannot wake the wait from its handler; the wait's bound catches it.
    if (closeSignal.load() || wait == 0) return;
    // The waiter runs without lock_, so other threads can still post and call the waker meanwhile.
    if (EventWaiter waiter = waiter_.load()) {
        waiter(wait);
    } else if (clock().isReal()) {
        std::unique_lock<std::mutex> hold(lock_);
        // The predicate is checked before sleeping, which catches a post made since the lock was
        // released above, and it also ignores spurious wake-ups.
        arrived_.wait_for(hold, std::chrono::milliseconds(wait), [this] { return woken_ || !queue_.empty() || quitPosted_; });
    } else {
        sleepMs(wait);
    }
    std::lock_guard<std::mutex> hold(lock_);
    woken_ = false;
}

void MessageQueue::pumpSources() {
    // Before the window exists the signal stays pending; start-up looks for it between phases.
    if (WindowHandle target = closeTarget.load(); target && closeSignal.exchange(false)) post(target, WM_SYSCOMMAND, SC_CLOSE, 0);
    EventPump pump;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The pump is copied out and called unlocked because it posts into this queue, and post
        // would deadlock on the non-recursive mutex.
        pump = pump_;
    }
    if (pump) pump(*this);
}

// The caller must hold lock_. Timers are tried in the order they were first set.
bool MessageQueue::takeTimer(Message& out, bool remove) {
    const uint32_t now = timeGetTime();
    for (Timer& timer : timers_) {
        if (static_cast<int32_t>(now - timer.due) >= 0) {
            out = Message{timer.window, WM_TIMER, timer.id, 0, now};
            // A 50 ms timer due at 1000 but taken at 1170 is next due at 1220, after a single
            // WM_TIMER. Without remove it stays due.
            if (remove) timer.due = now + timer.interval;  // missed periods are not made up
            return true;
        }
    }
    return false;
}

bool MessageQueue::peek(Message& out, bool remove) {
    // Must come before the lock, since both the close signal and the pump post through the locking
    // post.
    pumpSources();
    std::lock_guard<std::mutex> hold(lock_);
    if (!queue_.empty()) {
        out = queue_.front();
        if (remove) {
            queue_.pop_front();
            // Key flags change only when a message is taken, so they match the message being
            // handled and not later ones still queued. A state of -1 leaves the previous flags.
            if (out.keyState >= 0) presetKeyFlags.store(static_cast<uint32_t>(out.keyState));
        }
        return true;
    }
    if (quitPosted_) {
        // The quit message comes after every posted message, before timers.
        out = Message{nullptr, WM_QUIT, static_cast<uintptr_t>(quitCode_), 0, timeGetTime()};
        if (remove) quitPosted_ = false;
        return true;
    }
    return takeTimer(out, remove);
}

// Each wait is bounded because a signal only sets a flag and cannot end the wait; the next peek
// then finds it.
int MessageQueue::get(Message& out) {
    while (!peek(out, true)) waitForWork(kGetWaitMs);
    return out.message == WM_QUIT ? 0 : 1;
}

intptr_t MessageQueue::dispatch(const Message& message) {
    WindowProc procedure = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const Window& window : windows_) {
            if (window.handle == message.window) procedure = window.procedure;
        }
    }
    // Called with lock_ released, so the procedure may post, set timers or unregister its window.
    // A message whose window is not registered goes to the default handling.
    if (procedure) return procedure(message.window, message.message, message.wParam, message.lParam);
    return defaultWindowProc(message.window, message.message, message.wParam, message.lParam);
}

intptr_t MessageQueue::defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits are masked off, so 0xF063 also counts as SC_CLOSE. WM_CLOSE is
            // posted, not handled here, so it queues behind messages already waiting and the
            // window procedure gets to answer it.
            if ((wParam & 0xFFF0u) == SC_CLOSE) post(window, WM_CLOSE);
            return 0;
        case WM_CLOSE: {
            // Destroying the window: its procedure sees WM_DESTROY, then it is gone.
            WindowProc procedure = nullptr;
            {
                std::lock_guard<std::mutex> hold(lock_);
                for (const Window& entry : windows_) {
                    if (entry.handle == window) procedure = entry.procedure;
                }
                // Timers go before the procedure sees WM_DESTROY. The lock ends with this block
                // because the procedure may use the queue and unregisterWindow locks again.
                timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [window](const Timer& t) { return t.window == window; }),
                              timers_.end());
            }
            if (procedure) procedure(window, WM_DESTROY, 0, 0);
            unregisterWindow(window);
            return 0;
        }
        default:
            return 0;
    }
}

bool MessageQueue::setTimer(WindowHandle window, uintptr_t id, uint32_t intervalMs) {
    // With an interval of 0 a taken timer would be due again at once, and peek would never report
    // an empty queue.
    if (intervalMs == 0) intervalMs = 1;
    std::lock_guard<std::mutex> hold(lock_);
    const uint32_t due = timeGetTime() + intervalMs;
    for (Timer& timer : timers_) {
        // Window and id together name a timer; setting it again restarts its period from now
        // instead of adding a second one.
        if (timer.window == window && timer.id == id) {
            timer.interval = intervalMs;
            timer.due = due;
            return true;
        }
    }
    timers_.push_back(Timer{window, id, intervalMs, due});
    return true;
}

// Returns false when no such timer was set. takeTimer builds WM_TIMER on demand, so killing a
// timer leaves none of its messages in the queue.
bool MessageQueue::killTimer(WindowHandle window, uintptr_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto before = timers_.size();
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == window && t.id == id; }),
                  timers_.end());
    return timers_.size() != before;
}

// Registering a known handle replaces its procedure, which keeps one entry per window for dispatch
// to find.
void MessageQueue::registerWindow(WindowHandle window, WindowProc procedure) {
    std::lock_guard<std::mutex> hold(lock_);
    for (Window& entry : windows_) {
        if (entry.handle == window) {
            entry.procedure = procedure;
            return;
        }
    }
    windows_.push_back(Window{window, procedure});
}

void MessageQueue::unregisterWindow(WindowHandle window) {
    std::lock_guard<std::mutex> hold(lock_);
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [window](const Window& w) { return w.handle == window; }),
                   windows_.end());
}

void MessageQueue::setEventPump(EventPump pump) {
    std::lock_guard<std::mutex> hold(lock_);
    pump_ = pump;
}

// Counts posted messages only; a pending quit or a due timer is not included, so 0 does not mean
// peek will find nothing.
size_t MessageQueue::pending() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queue_.size();
}

}  // namespace platform
