// Speed of the saved-game envelope: enciphering a plain save of the size a game writes into its
// file and deciphering it back, each timed in the same loop as a plain write and read of the same
// bytes (the two alternate), with the ratio of their times.
#include "frontend/saved_game.h"
#include "platform/files.h"
#include "time_against.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// About what a 64 x 64 battle writes: the header, the region, the id table and the fog chunk.
constexpr size_t kPlainSize = 4u * 1024 * 1024;


std::filesystem::path scratch() {
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("vk-bench-save-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::vector<uint8_t> plainBytes() {
    std::vector<uint8_t> bytes(kPlainSize);
    std::mt19937 random(50);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (i % 7 == 0) ? static_cast<uint8_t>(random()) : 0;
    return bytes;
}

void plainWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The save: the plain work file enciphered into the saved game.
void saveAgainstPlainWrite(benchmark::State& state) {
    const std::vector<uint8_t> plain = plainBytes();
    const std::string work = (scratch() / "System.tmp").string();
    const std::string file = (scratch() / "Hero.ZQ3").string();
    const std::string copy = (scratch() / "plain.bin").string();
    plainWrite(work, plain);
    timeAgainst(
        state, [&] { benchmark::DoNotOptimize(frontend::encryptSaveFile(work.c_str(), file.c_str())); },
        [&] {
            std::vector<unsigned char> bytes;
            platform::readWholeFile(work, bytes);
            plainWrite(copy, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }, 1e3, "ms");
}

// The load: the saved game deciphered into the work file.
void loadAgainstPlainRead(benchmark::State& state) {
    const std::vector<uint8_t> plain = plainBytes();
    const std::string work = (scratch() / "System.tmp").string();
    const std::string file = (scratch() / "Hero.ZQ3").string();
    const std::string copy = (scratch() / "plain.bin").string();
    plainWrite(work, plain);
    plainWrite(copy, plain);
    if (!frontend::encryptSaveFile(work.c_str(), file.c_str())) state.SkipWithError("the envelope was not written");
    timeAgainst(
        state, [&] { benchmark::DoNotOptimize(frontend::decryptSaveFile(file.c_str(), work.c_str())); },
        [&] {
            std::vector<unsigned char> bytes;
            platform::readWholeFile(copy, bytes);
            plainWrite(work, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }, 1e3, "ms");
}

BENCHMARK(saveAgainstPlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAgainstPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
