#pragma once
// Time sources: 32-bit wrapping milliseconds, sleeping and the wall clock.
// Everything reads time through the current Clock, which tests replace.
#include <cstdint>

namespace platform {

struct WallTime {
    int64_t seconds = 0;  // since 1 January 1970, UTC
    uint32_t millis = 0;  // 0-999 within that second
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t milliseconds() = 0;
    virtual void sleep(uint32_t ms) = 0;
    virtual WallTime wallTime() = 0;
    // True for the system's own clock, on which a thread may block for real.
    virtual bool isReal() const { return false; }
};

// The process clock: the real one unless a test installed another.
Clock& clock();
// Installs a clock (null restores the real clock). The caller keeps ownership.
void setClock(Clock* replacement);

inline uint32_t timeGetTime() { return clock().milliseconds(); }
inline void sleepMs(uint32_t ms) { clock().sleep(ms); }

// A clock that moves only when told to; sleeping advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t startMs = 0, WallTime wall = {}) : now_(startMs), wall_(wall) {}
    uint32_t milliseconds() override { return now_; }
    void sleep(uint32_t ms) override { advance(ms); }
    WallTime wallTime() override { return wall_; }
    void advance(uint32_t ms);
    void setWallTime(WallTime wall) { wall_ = wall; }

private:
    uint32_t now_;
    WallTime wall_;
};

}  // namespace platform
