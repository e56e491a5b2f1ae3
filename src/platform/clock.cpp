/*
 * Supplies the process's time through one atomic pointer to the current clock, which starts at the
 * system-backed clock and can be swapped at run time. The swap stores with release order and the
 * lookup loads with acquire order, so a thread that sees a new clock also sees what was written to
 * it before the swap.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    uint32_t milliseconds() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Added up in 64 bits and cut to 32 only on return, which gives the wrap at 2^32 ms, about
        // 49.7 days.
        const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    WallTime wallTime() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return WallTime{static_cast<int64_t>(ts.tv_sec), static_cast<uint32_t>(ts.tv_nsec / 1000000)};
    }
    bool isReal() const override { return true; }
};

RealClock realClock;
std::atomic<Clock*> current{&realClock};

}  // namespace

Clock& clock() { return *current.load(std::memory_order_acquire); }

void setClock(Clock* replacement) {
    current.store(replacement ? replacement : &realClock, std::memory_order_release);
}

void ManualClock::advance(uint32_t ms) {
    now_ += ms;  // wraps like the real counter
    // With wall_.millis at 900, advancing by 1250 gives 2150: two seconds are carried and 150 ms
    // remain.
    uint64_t total = wall_.millis + static_cast<uint64_t>(ms);
    wall_.seconds += static_cast<int64_t>(total / 1000);
    wall_.millis = static_cast<uint32_t>(total % 1000);
}

}  // namespace platform
