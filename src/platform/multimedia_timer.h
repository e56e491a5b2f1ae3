#pragma once
// Periodic and one-shot timers whose callbacks run on a timer thread of their own.
#include <cstdint>

namespace platform {

using TimerCallback = void (*)(uint32_t timerId, void* context);

// Starts a timer; returns its id, 0 on failure. The resolution is advisory.
uint32_t timeSetEvent(uint32_t delayMs, uint32_t resolutionMs, TimerCallback callback, void* context, bool periodic);
// Stops a timer and waits until its callback is no longer running; false for an unknown id.
bool timeKillEvent(uint32_t timerId);
// Number of timers still running (shut-down checks that none is left).
int runningTimers();

}  // namespace platform
