// Presenting a full 800x600 frame (back buffer to primary surface under the display lock)
// against a plain memcpy of the back buffer's bytes, measured in the same run.
#include "core/archive_manager.h"
#include "gfx/display.h"
#include "platform/instance_lock.h"
#include "platform/shell_folders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

void BM_MemcpyBackBuffer(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_PresentFullFrame(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() / "vk-present-bench").string();
    std::filesystem::create_directories(folder);
    platform::setDocumentsFolderOverride(folder);
    platform::setInstanceLockFolderOverride(folder);
    core::ArchiveManager archives;
    archives.initArchiveManager();
    gfx::Display display;
    gfx::DisplayOpenParams params;
    params.archives = &archives;
    params.mode = 1;
    if (!display.openDisplay(params)) {
        state.SkipWithError("the display did not open");
        return;
    }
    display.stopPresentThread();
    for (auto _ : state) {
        display.invalidateScreen();
        display.presentFrame(true, true, true, true);
        benchmark::ClobberMemory();
    }
    display.closeDisplay();
}

}  // namespace

BENCHMARK(BM_MemcpyBackBuffer);
BENCHMARK(BM_PresentFullFrame);
BENCHMARK_MAIN();
