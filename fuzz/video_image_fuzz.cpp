// The video library on arbitrary bytes from memory: a video is refused or opens with a picture
// size and frame count in range, and stepping its first frames into a small surface (in both
// 16-bit formats, at an offset that crosses the surface's edges) never writes outside the surface.
#include "platform/clock.h"
#include "platform/video_library.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48, kPad = 8;
constexpr uint16_t kSentinel = 0x5a5a;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::ManualClock clock;
    platform::setClock(&clock);
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> image(data, data + size);
    auto video = platform::openVideoMemory(image.data(), image.size());
    if (!video) return 0;
    if (video->width() <= 0 || video->height() <= 0 || video->width() > 65535 || video->height() > 65535) std::abort();
    if (video->frameCount() < 1) std::abort();

    const int pitch = kWidth + 2 * kPad;
    std::vector<uint16_t> buffer(size_t(pitch) * (kHeight + 2 * kPad), kSentinel);
    uint16_t* surface = buffer.data() + kPad * pitch + kPad;
    for (int step = 0; step < 20 && video->frameNumber() <= video->frameCount(); ++step) {
        video->doFrame();
        const auto pixels = step % 2 ? platform::VideoPixels::kRgb555 : platform::VideoPixels::kRgb565;
        video->copyToBuffer(surface, pitch * 2, kWidth, kHeight, (step % 3) * 20 - 20, (step % 5) * 12 - 24, pixels);
        clock.advance(70);
        if (step == 12) video->gotoFrame(1);
        else video->nextFrame();
    }
    for (int row = 0; row < kHeight + 2 * kPad; ++row)
        for (int col = 0; col < pitch; ++col) {
            const bool onSurface = row >= kPad && row < kPad + kHeight && col >= kPad && col < kPad + kWidth;
            if (!onSurface && buffer[size_t(row) * pitch + size_t(col)] != kSentinel) std::abort();
        }
    return 0;
}
