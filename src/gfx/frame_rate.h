#pragma once
// The view render's frame-rate measure and the slowness counter (program-wide).
//
// Every rendered frame measures the time since the previous one; every ten frames the average
// rate is taken. The slowness counter, 0-20, rises by one per frame while that average is 12
// frames per second or less, jumps to 20 at 6 or less and falls by one while it is above 12.
// The decals, the effect pools and the effects read it to thin out their work on slow machines.
#include <cstdint>

namespace gfx {

constexpr int kSlownessLimit = 20;
constexpr int kSlowFrameRate = 12;      // at or below: the counter rises
constexpr int kVerySlowFrameRate = 6;   // at or below: the counter is full at once
constexpr int kFrameRateWindow = 10;    // frames per average
constexpr int kStartFrameRate = 60;

struct FrameRateMeasure {
    uint32_t lastFrameTime = 0;  // 0: no frame yet
    int32_t rateSum = 0;
    int16_t frameCounter = 0;
    int32_t averageFps = kStartFrameRate;
    int32_t slowness = 0;
};

// One frame at real time `now`: its rate goes into the sum, every tenth frame the average is
// taken, then the slowness counter follows the current average.
void measureFrameRate(uint32_t now);

int slownessCounter();
// Sets the counter (cut to 0-20), for tests and for starting afresh.
void setSlownessCounter(int value);
int averageFrameRate();
// Forgets the measure: no frame yet, the start average, the counter at 0.
void resetFrameRate();
const FrameRateMeasure& frameRateMeasure();

}  // namespace gfx
