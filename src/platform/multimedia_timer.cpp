/*
 * Runs each timer on a thread of its own and keeps the timers in one table under tableLock.
 * timeSetEvent starts run() and files the entry; timeKillEvent takes the entry out, sets stop
 * under the timer's own lock, wakes the thread and joins it. No thread holds both locks at once.
 */
#include "platform/multimedia_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct TimerThread {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread worker;
};

std::mutex tableLock;
std::map<uint32_t, std::shared_ptr<TimerThread>> timers;
uint32_t nextId = 1;

void run(std::shared_ptr<TimerThread> timer, uint32_t id, uint32_t delayMs, TimerCallback callback, void* context, bool periodic) {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now() + std::chrono::milliseconds(delayMs);
    std::unique_lock<std::mutex> hold(timer->lock);
    for (;;) {
        if (timer->wake.wait_until(hold, due, [timer] { return timer->stop; })) return;
        // Released during the callback; otherwise a callback that kills its own timer would lock a
        // mutex its thread already holds.
        hold.unlock();
        callback(id, context);
        hold.lock();
        if (!periodic) return;
        due += std::chrono::milliseconds(delayMs);
        const auto now = Clock::now();
        // With a delay of 10, a callback that runs from 10 to 35 moves due to 20 and then to 35:
        // one tick comes at once, the next at 45.
        if (due < now) due = now;  // a late tick is not made up
    }
}

}  // namespace

uint32_t timeSetEvent(uint32_t delayMs, uint32_t /*resolutionMs*/, TimerCallback callback, void* context, bool periodic) {
    if (!callback || delayMs == 0) return 0;
    // Held until the entry is in the table, so a callback that fires at once and kills its id
    // still finds it.
    std::lock_guard<std::mutex> hold(tableLock);
    const uint32_t id = nextId++;
    auto timer = std::make_shared<TimerThread>();
    try {
        // The thread shares the timer's state, so a kill from inside its own callback is safe.
        timer->worker = std::thread(run, timer, id, delayMs, callback, context, periodic);
    } catch (const std::system_error&) {
        return 0;
    }
    timers.emplace(id, std::move(timer));
    return id;
}

bool timeKillEvent(uint32_t timerId) {
    std::shared_ptr<TimerThread> timer;
    {
        // This lock ends before the join. A callback that sets a timer would otherwise wait for it
        // while the join waits for the callback.
        std::lock_guard<std::mutex> hold(tableLock);
        auto found = timers.find(timerId);
        if (found == timers.end()) return false;
        timer = std::move(found->second);
        timers.erase(found);
    }
    {
        std::lock_guard<std::mutex> hold(timer->lock);
        timer->stop = true;
    }
    timer->wake.notify_all();
    if (timer->worker.joinable()) {
        if (timer->worker.get_id() == std::this_thread::get_id()) {
            timer->worker.detach();  // killed from its own callback
        } else {
            timer->worker.join();
        }
    }
    return true;
}

int runningTimers() {
    std::lock_guard<std::mutex> hold(tableLock);
    return static_cast<int>(timers.size());
}

}  // namespace platform
