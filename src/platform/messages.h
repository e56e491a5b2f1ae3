#pragma once
// Window messages: one queue per program with the message codes and parameters the game's
// window procedure expects, posted, peeked, taken and dispatched in the usual way. Window timers
// are coalesced: a due timer yields one WM_TIMER when the queue holds nothing else. Native events
// (a window backend) are pumped into the queue through a replaceable pump; SIGINT and SIGTERM
// become the close request of the window's close button. An idle main thread waits in the queue
// until there is something to do instead of polling.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

using WindowHandle = void*;
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message codes.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_USER = 0x0400;

// System commands (WM_SYSCOMMAND's wParam with its low four bits cleared).
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_NEXTWINDOW = 0xF040;
constexpr uintptr_t SC_PREVWINDOW = 0xF050;
constexpr uintptr_t SC_TASKLIST = 0xF130;
constexpr uintptr_t SC_SCREENSAVE = 0xF140;
constexpr uintptr_t SC_MONITORPOWER = 0xF170;

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
    int32_t keyState = -1;  // the modifier key flags when the event happened; -1 not known
};

class MessageQueue {
public:
    // Called before the queue is looked at, to move native events into it.
    using EventPump = void (*)(MessageQueue& queue);
    // Waits up to the given milliseconds for native events (returning early when one arrives or
    // the waker is called), and wakes such a wait from any thread.
    using EventWaiter = void (*)(uint32_t ms);
    using EventWaker = void (*)();

    void post(const Message& message);
    void post(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0, int32_t keyState = -1);
    void postQuit(int exitCode);

    // Whether a message waits; with remove, it is also taken (and its key state, when known,
    // becomes the key state that asyncKeyFlags reports). Never blocks.
    bool peek(Message& out, bool remove);
    // Waits for a message; returns 0 for WM_QUIT and 1 otherwise (the wait uses the clock's sleep).
    int get(Message& out);
    // Calls the window procedure registered for the message's window (DefWindowProc when none).
    intptr_t dispatch(const Message& message);

    // Window timers: id per window, coalesced WM_TIMER with wParam = id.
    bool setTimer(WindowHandle window, uintptr_t id, uint32_t intervalMs);
    bool killTimer(WindowHandle window, uintptr_t id);

    // Blocks until a message is posted, wake() is called, a window timer falls due or maxMs
    // pass, whichever comes first; returns at once when something is already waiting. The wait
    // runs on the process clock, so a test's manual clock simply moves on by the time waited.
    void waitForWork(uint32_t maxMs);
    // Ends a waitForWork in progress (or the next one) from any thread.
    void wake();
    // The window backend's native wait; null restores waiting on the queue alone.
    void setEventWaiter(EventWaiter waiter, EventWaker waker);

    void registerWindow(WindowHandle window, WindowProc procedure);
    void unregisterWindow(WindowHandle window);
    void setEventPump(EventPump pump);
    size_t pending() const;

    // Handles what the system does for a message that no one answered: a close command asks
    // to close, a close request destroys the window, which posts WM_DESTROY to its procedure.
    intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    struct Timer {
        WindowHandle window;
        uintptr_t id;
        uint32_t interval;
        uint32_t due;
    };
    struct Window {
        WindowHandle handle;
        WindowProc procedure;
    };
    bool takeTimer(Message& out, bool remove);
    void pumpSources();

    mutable std::mutex lock_;
    std::condition_variable arrived_;
    bool woken_ = false;
    std::atomic<EventWaiter> waiter_{nullptr};
    std::atomic<EventWaker> waker_{nullptr};
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    std::vector<Window> windows_;
    EventPump pump_ = nullptr;
    bool quitPosted_ = false;
    int quitCode_ = 0;
};

// The program's queue.
MessageQueue& messageQueue();

// Key flags of the mouse messages' wParam; the same values describe the keyboard's modifiers.
constexpr uint32_t MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                   MK_MBUTTON = 0x0010, MK_ALT = 0x0020;

// The modifier keys held as key flags (Ctrl 8, Shift 4, Alt 32) as of the message being handled:
// the key state of the last message taken that carried one, or the value set (tests).
uint32_t asyncKeyFlags();
void setAsyncKeyFlags(uint32_t flags);

// The arrow keys held down now, as bits (the asynchronous key state the game screen's tick reads
// for scrolling). The window backend keeps them from its key-down and key-up events; tests set
// them.
constexpr uint32_t kArrowLeft = 1, kArrowRight = 2, kArrowUp = 4, kArrowDown = 8;
uint32_t asyncArrowKeys();
void setAsyncArrowKeys(uint32_t bits);
// A key went down or up: the arrow keys (virtual keys 0x25-0x28) change their bit, others nothing.
void noteArrowKey(uintptr_t virtualKey, bool down);

// SIGINT and SIGTERM post WM_SYSCOMMAND/SC_CLOSE to this window the next time the queue is looked
// at. Installed first thing at start with no window (the signal then only waits as pending) and
// again once the main window exists.
void installCloseSignals(WindowHandle window);
bool closeSignalPending();

}  // namespace platform
