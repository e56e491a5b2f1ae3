// The frame-rate measure and the slowness counter.
#include "gfx/frame_rate.h"

#include <algorithm>

namespace gfx {
namespace {
FrameRateMeasure measure;
}  // namespace

void measureFrameRate(uint32_t now) {
    // The first frame counts as 10 ms; a frame never counts as less than 1 ms.
    uint32_t elapsed = measure.lastFrameTime == 0 ? 10u : now - measure.lastFrameTime;
    if (elapsed == 0) elapsed = 1;
    measure.lastFrameTime = now == 0 ? 1 : now;  // 0 is kept for "no frame yet"
    measure.rateSum += static_cast<int32_t>(1000u / elapsed);
    if (++measure.frameCounter >= kFrameRateWindow) {
        measure.averageFps = measure.rateSum / kFrameRateWindow;
        measure.rateSum = 0;
        measure.frameCounter = 0;
    }
    if (measure.averageFps <= kVerySlowFrameRate) {
        measure.slowness = kSlownessLimit;
    } else if (measure.averageFps <= kSlowFrameRate) {
        measure.slowness = std::min(measure.slowness + 1, kSlownessLimit);
    } else {
        measure.slowness = std::max(measure.slowness - 1, 0);
    }
}

int slownessCounter() { return measure.slowness; }

void setSlownessCounter(int value) { measure.slowness = std::clamp(value, 0, kSlownessLimit); }

int averageFrameRate() { return measure.averageFps; }

void resetFrameRate() { measure = FrameRateMeasure{}; }

const FrameRateMeasure& frameRateMeasure() { return measure; }

}  // namespace gfx
