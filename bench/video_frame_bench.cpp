// One 640 x 480 video frame stepped (decoded, copied into a 5-6-5 surface, moved on) against a
// memcpy of a 640 x 480 16-bit frame, batch by batch in the same run:
// - the demo logo (flat colours and two small squares: the usual start-up picture);
// - a busy picture whose every pixel changes each frame (the format's worst case).
// - the copy alone: one decoded frame turned into 5-6-5 over and over (the conversion's share).
// The videos loop: after the last frame they go back to frame 1 (re-opening the container).
// ratio = stepping / reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "datakit/demo_video_writer.h"
#include "frame_ratio.h"
#include "platform/video_library.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

platform::VideoEncodeInput busyVideo() {
    platform::VideoEncodeInput input;
    input.width = kWidth;
    input.height = kHeight;
    for (int k = 0; k < 30; ++k) {
        platform::VideoEncodeFrame frame;
        frame.rgb.resize(size_t(kWidth) * kHeight * 3);
        uint32_t seed = 12345u + uint32_t(k) * 7919u;
        for (uint8_t& byte : frame.rgb) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        input.frames.push_back(std::move(frame));
    }
    return input;
}

struct Stepping {
    explicit Stepping(const platform::VideoEncodeInput& input) : surface(size_t(kWidth) * kHeight) {
        if (!platform::encodeVideo(input, image)) return;
        video = platform::openVideoMemory(image.data(), image.size());
    }
    void frame() {
        video->doFrame();
        video->copyToBuffer(surface.data(), kWidth * 2, kWidth, kHeight, 0, 0, platform::VideoPixels::kRgb565);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
        if (video->frameNumber() >= video->frameCount()) video->gotoFrame(1);
        else video->nextFrame();
    }
    std::vector<uint8_t> image;
    std::unique_ptr<platform::VideoStream> video;
    std::vector<uint16_t> surface;
};

// Only the conversion into the surface, of a frame decoded once.
struct CopyOnly {
    Stepping& video;
    void frame() {
        video.video->copyToBuffer(video.surface.data(), kWidth * 2, kWidth, kHeight, 0, 0, platform::VideoPixels::kRgb565);
        benchmark::DoNotOptimize(video.surface.data());
        benchmark::ClobberMemory();
    }
};

struct FrameCopy {
    FrameCopy() : from(size_t(kWidth) * kHeight, 0x1234), to(from.size()) {}
    void frame() {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint16_t> from, to;
};

void run(benchmark::State& state, const platform::VideoEncodeInput& input, const char* label) {
    Stepping ours(input);
    if (!ours.video) {
        state.SkipWithError("the video did not encode or open");
        return;
    }
    FrameCopy reference;
    timeFramesAgainstReference(state, ours, reference, 30, "memcpy_us", 1e6);
    state.SetLabel(label);
}

void BM_LogoFrame(benchmark::State& state) { run(state, datakit::demoLogoVideo(), "demo logo"); }
void BM_CopyOnly(benchmark::State& state) {
    Stepping video(busyVideo());
    if (!video.video) {
        state.SkipWithError("the video did not encode or open");
        return;
    }
    video.video->doFrame();
    CopyOnly ours{video};
    FrameCopy reference;
    timeFramesAgainstReference(state, ours, reference, 30, "memcpy_us", 1e6);
    state.SetLabel("conversion into 5-6-5 only");
}
void BM_BusyFrame(benchmark::State& state) { run(state, busyVideo(), "every pixel changing"); }

BENCHMARK(BM_LogoFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
