// Speed of reading the game text file and of word wrapping, each timed in the same loop as a plain
// way of doing the same (the two alternate), with the ratio of their times.
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "platform/files.h"
#include "time_against.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

// The plain way: the file's bytes read at once and split in place into lines; each entry is
// its line from the eighth character on, the first line is the count.
size_t plainReadAndSplit(std::vector<char>& data, std::vector<const char*>& entries) {
    std::FILE* file = std::fopen(gameTextPath.c_str(), "rb");
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    data.resize(static_cast<size_t>(std::max(0L, size)));
    const size_t got = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    entries.clear();
    char* p = data.data();
    char* const end = p + got;
    for (bool first = true; p < end; first = false) {
        char* next = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!next) next = end;
        char* lineEnd = next > p && next[-1] == '\r' ? next - 1 : next;
        *lineEnd = '\0';
        if (!first && lineEnd - p >= 7) entries.push_back(p + 7);
        p = next + 1;
    }
    return entries.size();
}

void loadGameText(benchmark::State& state) {
    std::vector<char> data;
    std::vector<const char*> entries;
    timeAgainst(
        state,
        [&] {
            if (!core::loadGameText()) state.SkipWithError("the game text file did not load");
            benchmark::DoNotOptimize(core::gameText(kTextCount - 1));
            core::freeGameText();
        },
        [&] { benchmark::DoNotOptimize(plainReadAndSplit(data, entries)); }, 1e6, "us");
}

std::vector<std::string> longTexts() {
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back(randomWords(random, 2000));
    return texts;
}

// The plain greedy wrap: a word at a time into at most 16 lines, a line measured whole each
// time a word would join it.
size_t plainWrap(const std::string& text, std::vector<std::string>& lines, std::string& candidate) {
    lines.clear();
    std::string_view rest(text);
    std::string line;
    while (lines.size() < core::kWrapLineCount) {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::string_view word = rest.substr(0, rest.find(' '));
        rest.remove_prefix(word.size());
        candidate.assign(line);
        if (!candidate.empty()) candidate += ' ';
        candidate.append(word);
        if (!line.empty() && core::textWidth(0, candidate.c_str()) > kWrapWidth) {
            lines.push_back(line);
            line.assign(word);
        } else {
            line.swap(candidate);
        }
    }
    if (!line.empty() && lines.size() < core::kWrapLineCount) lines.push_back(line);
    return lines.size();
}

void wrapText(benchmark::State& state) {
    const std::vector<std::string> texts = longTexts();
    core::WrappedLines wrapped;
    std::vector<std::string> lines;
    std::string candidate;
    timeAgainst(
        state,
        [&] {
            for (const std::string& text : texts) {
                core::wrapText(text.c_str(), 0, kWrapWidth, core::kWrapLineCount, false, wrapped);
                benchmark::DoNotOptimize(wrapped[0][0]);
            }
        },
        [&] {
            for (const std::string& text : texts) benchmark::DoNotOptimize(plainWrap(text, lines, candidate));
        }, 1e6, "us");
}

BENCHMARK(loadGameText)->Unit(benchmark::kMicrosecond);
BENCHMARK(wrapText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    writeGameTextFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gameTextPath.parent_path().parent_path());
    return 0;
}
