// Speed of reading the game text file and of word wrapping, each as a ratio against a plain
// reference measured in the same run.
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kTextCount = 3000;
constexpr int kWrapWidth = 300;

const char* const kWords[] = {"the", "army", "gathers", "at", "dawn", "beyond", "northern", "river",
                              "and", "hero", "of", "seven", "towers", "marches", "with", "banners"};

std::string randomWords(std::mt19937& random, size_t length) {
    std::string text;
    while (text.size() < length) {
        if (!text.empty()) text += ' ';
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// A game text file of kTextCount texts of 10 to 240 characters in "English/" of a scratch folder.
std::filesystem::path gameTextPath;

void writeGameTextFile() {
    std::mt19937 random(35);
    std::string content = std::to_string(kTextCount) + "\r\n";
    for (int n = 0; n < kTextCount; ++n) {
        char head[16];
        std::snprintf(head, sizeof head, "[%04d] ", n);
        content += head + randomWords(random, 10 + random() % 230) + "\r\n";
    }
    const auto folder = std::filesystem::temp_directory_path() / ("vk-bench-game-text-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder / "English");
    gameTextPath = folder / "English" / "GAME35.TXT";
    std::ofstream(gameTextPath, std::ios::binary) << content;
    std::filesystem::current_path(folder);
}

void loadGameText(benchmark::State& state) {
    for (auto _ : state) {
        if (!core::loadGameText()) state.SkipWithError("the game text file did not load");
        benchmark::DoNotOptimize(core::gameText(kTextCount - 1));
        core::freeGameText();
    }
}

// Reference: the file read into memory and split at its line breaks.
void loadReference(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(gameTextPath, std::ios::binary | std::ios::ate);
        std::string content(static_cast<size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        std::vector<std::string_view> lines;
        for (size_t start = 0; start < content.size();) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            lines.emplace_back(content.data() + start, end - start);
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

std::vector<std::string> longTexts() {
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back(randomWords(random, 2000));
    return texts;
}

void wrapText(benchmark::State& state) {
    const std::vector<std::string> texts = longTexts();
    core::WrappedLines lines;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            core::wrapText(text.c_str(), 0, kWrapWidth, core::kWrapLineCount, false, lines);
            benchmark::DoNotOptimize(lines[0][0]);
        }
    }
}

// Reference: the textbook greedy wrap, a word at a time, into at most 16 lines.
void wrapReference(benchmark::State& state) {
    const std::vector<std::string> texts = longTexts();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            std::vector<std::string> lines;
            std::string line, word;
            std::istringstream words(text);
            while (lines.size() < core::kWrapLineCount && words >> word) {
                std::string candidate = line.empty() ? word : line + ' ' + word;
                if (!line.empty() && core::textWidth(0, candidate.c_str()) > kWrapWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = std::move(candidate);
                }
            }
            if (!line.empty() && lines.size() < core::kWrapLineCount) lines.push_back(line);
            benchmark::DoNotOptimize(lines.data());
        }
    }
}

BENCHMARK(loadGameText)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(wrapText)->Unit(benchmark::kMicrosecond);
BENCHMARK(wrapReference)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps the time of each benchmark.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    writeGameTextFile();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(gameTextPath.parent_path().parent_path());

    const std::pair<const char*, const char*> pairs[] = {{"loadGameText", "loadReference"}, {"wrapText", "wrapReference"}};
    for (const auto& [measured, reference] : pairs) {
        const auto m = reporter.times.find(measured);
        const auto r = reporter.times.find(reference);
        if (m == reporter.times.end() || r == reporter.times.end() || r->second <= 0) continue;
        std::printf("ratio %s / %s: %.2f\n", measured, reference, m->second / r->second);
    }
    return 0;
}
