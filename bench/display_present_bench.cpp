// The visible step of a frame: the present (back buffer to primary surface under the display
// lock), then the main thread's turn at the window (conversion, upload, drawing the window), at
// 800x600 and 1600x1200, for a whole changed frame and for a few changed rectangles. Each
// iteration also times one memcpy of the frame's 16-bit pixels, alternating with the step, so
// every row carries its own reference from the same moments of the same run.
//
// Windows: "x11" is the real window with the renderer the game asks for first (the graphics
// driver), "x11soft" the real window drawn in software; both need an X display (for example
// xvfb-run -a -s "-screen 0 1600x1200x24"). "dummy" draws in software into SDL's dummy video
// driver, where nothing reaches a screen. A window that cannot be made skips its rows.
//
// Counters: memcpy_us (the reference), x_memcpy (step / memcpy), main_cpu_us and
// main_x_memcpy (the CPU time of the main thread's turn at the window alone, what the game's
// main thread pays for each frame), shown (frames the window drew, per iteration).
//
// BM_Conversion times the window's 16-bit to 32-bit conversion of a whole picture alone (under a
// ramp that is not a straight line), with each of its row routines (the label names it; the
// window uses the best one the processor has), against, in the same iterations over the same pixels: the
// plain loop through the 65536-entry table as the compiler builds it for the baseline processor
// (table_us), the same loop as the compiler builds it for AVX2 (avx2loop_us, 0 without AVX2;
// whether it uses gathers there is the compiler's choice), and a memcpy of the 32-bit picture
// (memcpy32_us). x_table, x_avx2loop and x_memcpy are the conversion's time over each.
#include "core/archive_manager.h"
#include "gfx/display.h"
#include "platform/frame_converter.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "platform/shell_folders.h"
#include "platform/surfaces.h"
#include "platform/window_backend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum WindowKind { kX11, kX11Software, kDummy };
enum Changes { kWholeFrame, kFewRects };

const char* const kWindowNames[] = {"x11", "x11soft", "dummy"};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The X display the bench was started on ("" for none); the dummy rows name one of their own.
std::string startDisplay() {
    static const std::string display = [] {
        const char* name = std::getenv("DISPLAY");
        return std::string(name ? name : "");
    }();
    return display;
}

// The window system on the display the environment names, or on SDL's dummy driver.
bool startWindows(WindowKind kind) {
    const std::string display = startDisplay();
    if (kind == kDummy) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (display.empty()) platform::setWindowSystemDisplay(":dummy");  // any name: the dummy driver opens none
    } else {
        unsetenv("SDL_VIDEODRIVER");
        if (display.empty()) return false;
    }
    platform::keepWindowSystemHeadless(false);
    platform::setSoftwareRendering(kind != kX11);
    return platform::startWindowSystem();
}

void stopWindows() {
    platform::stopWindowSystem();
    platform::setSoftwareRendering(false);
    platform::setWindowSystemDisplay("");
    unsetenv("SDL_VIDEODRIVER");
    if (startDisplay().empty()) unsetenv("DISPLAY");
}

// What a frame changes: the whole screen, or a few rectangles of a playing screen (a unit
// walking, the cursor, a line of the panel, a portrait).
std::vector<gfx::ScreenRect> changedRects(Changes changes, int width, int height) {
    if (changes == kWholeFrame) return {gfx::ScreenRect{0, 0, width, height}};
    return {{width / 3, height / 3, 96, 96}, {width / 2, height / 2, 32, 32}, {40, height - 120, 480, 24}, {width - 140, 20, 120, 120}};
}

void BM_VisibleStep(benchmark::State& state) {
    const auto kind = static_cast<WindowKind>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const auto changes = static_cast<Changes>(state.range(2));
    const std::string folder = (std::filesystem::temp_directory_path() / "vk-present-bench").string();
    std::filesystem::create_directories(folder);
    platform::setDocumentsFolderOverride(folder);
    platform::setInstanceLockFolderOverride(folder);
    if (!startWindows(kind)) {
        stopWindows();
        state.SkipWithError("no window system for this window");
        return;
    }
    {
        core::ArchiveManager archives;
        archives.initArchiveManager();
        gfx::Display display;
        gfx::DisplayOpenParams params;
        params.archives = &archives;
        params.mode = mode;
        params.windowed = true;
        params.windowClass = "PresentBench";
        params.title = "PresentBench";
        if (!display.openDisplay(params)) {
            stopWindows();
            state.SkipWithError("the display did not open");
            return;
        }
        display.stopPresentThread();
        platform::Surface& back = *display.backBufferSurface();
        const int width = display.screenWidth(), height = display.screenHeight();
        const std::vector<gfx::ScreenRect> rects = changedRects(changes, width, height);
        std::vector<uint16_t> from(static_cast<size_t>(width) * height, 0x1234), to(from.size());
        auto pump = [] {
            platform::Message message;
            while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
        };
        // Settle: the first frames draw the whole window whatever changed.
        for (int i = 0; i < 3; ++i) {
            display.invalidateScreen();
            display.presentFrame(true, true, true, true);
            pump();
        }
        double memcpyTime = 0, stepTime = 0, mainCpu = 0;
        const unsigned shownBefore = platform::sdlFramesShown();
        uint16_t colour = 0;
        for (auto _ : state) {
            // The game draws the frame (not timed): every changed rectangle gets a new colour, so
            // that no frame equals the one before.
            colour = static_cast<uint16_t>(colour + 0x0841);
            for (const gfx::ScreenRect& r : rects) {
                const platform::SurfaceRect area{r.x, r.y, r.width, r.height};
                back.fill(&area, colour);
                if (changes == kFewRects) display.invalidateRect(r.x, r.y, r.width, r.height);
            }
            if (changes == kWholeFrame) display.invalidateScreen();

            const auto copyStart = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), from.size() * 2);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            const auto stepStart = std::chrono::steady_clock::now();
            display.presentFrame(true, true, true, true);
            const double cpuStart = threadCpuSeconds();
            pump();
            mainCpu += threadCpuSeconds() - cpuStart;
            const auto stepEnd = std::chrono::steady_clock::now();
            memcpyTime += seconds(copyStart, stepStart);
            stepTime += seconds(stepStart, stepEnd);
            state.SetIterationTime(seconds(stepStart, stepEnd));
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["memcpy_us"] = benchmark::Counter(memcpyTime * 1e6 / n);
        state.counters["x_memcpy"] = benchmark::Counter(memcpyTime > 0 ? stepTime / memcpyTime : 0);
        state.counters["main_cpu_us"] = benchmark::Counter(mainCpu * 1e6 / n);
        state.counters["main_x_memcpy"] = benchmark::Counter(memcpyTime > 0 ? mainCpu / memcpyTime : 0);
        state.counters["shown"] = benchmark::Counter(static_cast<double>(platform::sdlFramesShown() - shownBefore) / n);
        state.SetLabel(std::string(kWindowNames[kind]) + (mode == 1 ? " 800x600" : " 1600x1200") +
                       (changes == kWholeFrame ? " whole frame" : " 4 rects"));
        display.closeDisplay();
    }
    stopWindows();
}

// The plain lookup loop, out of line so that each build of it stands alone.
__attribute__((noinline)) void tableLoop(const uint16_t* in, uint32_t* out, size_t n, const uint32_t* table) {
    for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

__attribute__((noinline, target("avx2"))) void avx2Loop(const uint16_t* in, uint32_t* out, size_t n, const uint32_t* table) {
    for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

const char* const kRowRoutines[] = {"table", "ssse3", "avx2"};

void BM_Conversion(benchmark::State& state) {
    const std::string best = platform::FrameConverter::rowRoutine();
    if (!platform::FrameConverter::chooseRowRoutine(kRowRoutines[state.range(2)])) {
        state.SkipWithError("this processor lacks the routine");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    const auto format = state.range(1) ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    const int width = mode == 1 ? 800 : 1600, height = mode == 1 ? 600 : 1200;
    platform::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<uint16_t>(65535.0 * std::pow(i / 255.0, 0.8));
        ramp.green[i] = static_cast<uint16_t>(65535.0 * std::pow(i / 255.0, 0.7));
        ramp.blue[i] = static_cast<uint16_t>(65535.0 * std::pow(i / 255.0, 0.9));
    }
    platform::Surface surface(width, height, format, width * 2, platform::SurfaceMemory::Video);
    std::mt19937 dice(5);
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (uint16_t& p : pixels) p = static_cast<uint16_t>(dice());
    uint16_t* target = nullptr;
    int pitch = 0;
    surface.lock(nullptr, target, pitch);
    std::memcpy(target, pixels.data(), pixels.size() * 2);
    surface.unlock();
    surface.keepChanges(true);
    platform::FrameConverter converter;
    const platform::SurfaceRect whole = converter.collect(surface, ramp, true).front();
    std::vector<uint32_t> table(65536);
    for (uint32_t v = 0; v < 65536; ++v) table[v] = platform::shownColour(static_cast<uint16_t>(v), format, ramp);
    std::vector<uint32_t> out(pixels.size()), copy(pixels.size(), 1);
    const bool hasAvx2 = __builtin_cpu_supports("avx2");
    double convertTime = 0, tableTime = 0, avx2LoopTime = 0, memcpyTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        converter.convert(whole, out.data(), width * 4);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        tableLoop(pixels.data(), out.data(), pixels.size(), table.data());
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        if (hasAvx2) avx2Loop(pixels.data(), out.data(), pixels.size(), table.data());
        benchmark::ClobberMemory();
        const auto t3 = std::chrono::steady_clock::now();
        std::memcpy(out.data(), copy.data(), copy.size() * 4);
        benchmark::ClobberMemory();
        const auto t4 = std::chrono::steady_clock::now();
        convertTime += seconds(t0, t1);
        tableTime += seconds(t1, t2);
        avx2LoopTime += seconds(t2, t3);
        memcpyTime += seconds(t3, t4);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["table_us"] = benchmark::Counter(tableTime * 1e6 / n);
    state.counters["avx2loop_us"] = benchmark::Counter(hasAvx2 ? avx2LoopTime * 1e6 / n : 0);
    state.counters["memcpy32_us"] = benchmark::Counter(memcpyTime * 1e6 / n);
    state.counters["x_table"] = benchmark::Counter(tableTime > 0 ? convertTime / tableTime : 0);
    state.counters["x_avx2loop"] = benchmark::Counter(hasAvx2 && avx2LoopTime > 0 ? convertTime / avx2LoopTime : 0);
    state.counters["x_memcpy"] = benchmark::Counter(memcpyTime > 0 ? convertTime / memcpyTime : 0);
    state.SetLabel(std::string(platform::FrameConverter::rowRoutine()) + (mode == 1 ? " 800x600" : " 1600x1200") +
                   (state.range(1) ? " 5-5-5" : " 5-6-5"));
    platform::FrameConverter::chooseRowRoutine(best.c_str());
}

}  // namespace

BENCHMARK(BM_Conversion)
    ->ArgNames({"mode", "rgb555", "routine"})
    ->ArgsProduct({{1, 4}, {0, 1}, {2, 1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisibleStep)
    ->ArgNames({"window", "mode", "changes"})
    ->ArgsProduct({{kX11, kX11Software, kDummy}, {1, 4}, {kWholeFrame, kFewRects}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
