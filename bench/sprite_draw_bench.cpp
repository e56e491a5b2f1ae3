// Drawing 500 sprites of 64 x 64 at random positions into a 1600 x 1200 back buffer, against a
// plain memcpy of the same number of bytes (500 x 64 x 64 pixels of 2 bytes); each iteration
// draws the sprites and then copies, so the two sides alternate in the same run.
//
// Two "RS" pictures: a unit-like one (a round body with team colours at its centre, shadow
// pixels and a shadow run beside it, about 45% transparent around) and a fully opaque square of
// the same colours (team colours at the centre).
// Paths: plain (modes 0, 0), shadows (1, 0) and a half-transparent unit (mode2 9, the whole
// sprite blended); each in a 5-6-5 and a 5-5-5 back buffer.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "platform/instance_lock.h"
#include "platform/shell_folders.h"
#include "platform/surfaces.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSprites = 500;
constexpr int kSize = 64;

std::vector<uint8_t> unitPicture() {
    std::vector<uint8_t> pixels(kSize * kSize, 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - 28, dy = y - 30;
            const int sx = x - 40, sy = (y - 52) * 3;
            uint8_t& p = pixels[static_cast<size_t>(y * kSize + x)];
            if (dx * dx + dy * dy < 24 * 24) p = static_cast<uint8_t>((dx * dx + dy * dy) < 12 * 12 ? 224 + (x + y) % 15 : 20 + (x * 7 + y) % 180);
            else if (sx * sx + sy * sy < 22 * 22) p = (x + y) % 9 == 0 ? 249 : 250;
        }
    }
    return pixels;
}

std::vector<uint8_t> opaquePicture() {
    std::vector<uint8_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixels[static_cast<size_t>(y * kSize + x)] = static_cast<uint8_t>(
                (x - 28) * (x - 28) + (y - 30) * (y - 30) < 12 * 12 ? 224 + (x + y) % 15 : 20 + (x * 7 + y) % 180);
    return pixels;
}

// range(0), range(1): the modes; range(2): 1 for the opaque picture; range(3): 1 for 5-5-5.
void drawSprites(benchmark::State& state) {
    const int mode1 = static_cast<int>(state.range(0)), mode2 = static_cast<int>(state.range(1));
    const bool opaque = state.range(2) != 0, rgb555 = state.range(3) != 0;
    const std::string folder = (std::filesystem::temp_directory_path() / "vk-sprite-draw-bench").string();
    std::filesystem::create_directories(folder);
    platform::setDocumentsFolderOverride(folder);
    platform::setInstanceLockFolderOverride(folder);
    platform::DeviceConfig device;
    device.format = rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    platform::setDeviceConfig(device);

    gfx::AniHeader header;
    header.actions[0].present = 1;
    header.actions[0].frameCount = 1;
    header.actions[0].frameWidth = kSize;
    header.actions[0].frameHeight = kSize;
    std::vector<uint16_t> palettes(8 * 256);
    for (size_t i = 0; i < palettes.size(); ++i) palettes[i] = static_cast<uint16_t>(i * 0x9E37u);
    const std::string archivePath = folder + "/Bench.xcr";
    datakit::ArchiveEntrySource ani, frames;
    ani.name = "BNCH.ANI";
    ani.data = datakit::aniHeaderBytes(header);
    frames.name = "BNCH.RLE";
    frames.data = datakit::rleFrameFileBytes(kSize, kSize, opaque ? opaquePicture() : unitPicture(), true, palettes);
    if (!datakit::writeArchive(archivePath, {ani, frames})) {
        state.SkipWithError("the archive was not written");
        return;
    }

    core::ArchiveManager archives;
    archives.initArchiveManager();
    archives.openArchive(archivePath.c_str(), false, true);
    gfx::Display display;
    gfx::DisplayOpenParams params;
    params.archives = &archives;
    params.mode = 4;  // 1600 x 1200
    if (!display.openDisplay(params) || display.screenWidth() != 1600 || display.isRgb555() != rgb555) {
        state.SkipWithError("the display did not open at 1600 x 1200 in the asked format");
        return;
    }
    display.stopPresentThread();
    core::appGlobals().display = &display;
    core::appGlobals().archives = &archives;
    gfx::SpriteSet set(4, 1 << 24);
    set.addAnimationCount(0, 1);
    set.registerAnimation(0, 0, gfx::spriteCode("BNCH"), "Bench.xcr");

    std::mt19937 random(15u);
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < kSprites; ++i)
        places.push_back({static_cast<int>(random() % (1600 - kSize)), static_cast<int>(random() % (1200 - kSize))});
    const size_t bytes = static_cast<size_t>(kSprites) * kSize * kSize * 2;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);

    using Clock = std::chrono::steady_clock;
    double drawSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& [x, y] : places)
            gfx::drawSprite(set, 0, 0, 2, 0, 0, x, y, 0, 0, 0, 1600, 1200, mode1, mode2, 0);
        const auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        drawSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["draw_ms"] = 1000 * drawSeconds / static_cast<double>(state.iterations());
    state.counters["memcpy_ms"] = 1000 * copySeconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_memcpy"] = drawSeconds / copySeconds;
    static const char* const kPaths[] = {"plain", "shadow", "blended"};
    const int path = mode1 == 0 ? 0 : mode2 == 0 ? 1 : 2;
    state.SetLabel(std::string(kPaths[path]) + (opaque ? " opaque " : " transparent ") + (rgb555 ? "555" : "565"));
    core::appGlobals().display = nullptr;
    core::appGlobals().archives = nullptr;
    set.clearSpriteSet();
    display.closeDisplay();
    platform::setDeviceConfig(platform::DeviceConfig{});
}

BENCHMARK(drawSprites)
    ->ArgNames({"mode1", "mode2", "opaque", "rgb555"})
    ->ArgsProduct({{0}, {0}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1}, {0}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1}, {9}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
