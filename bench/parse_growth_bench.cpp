// Parsing time per byte of XML texts with many sibling elements, many attributes or many
// comments in one element, and of INI files with many keys in one section, at 100 KB and at
// 1 MB. The entry arrays grow geometrically, so the time per byte of the larger text stays close
// to that of the smaller one; each pair is printed as a ratio.
//
// Each iteration frees what it built. The system allocator would hand the freed memory of the
// large trees back and fault it in again on the next iteration (a cost that grows faster than
// the text on some machines), so it is told to keep freed memory: the figures are the parser's.
#include "core/ini_file.h"
#include "core/xml_parser.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSmall = 100 * 1024;
constexpr int64_t kLarge = 1024 * 1024;

// A text of about `size` bytes: head, then the repeated unit numbered from 0, then tail.
std::string repeated(size_t size, const char* head, const char* unit, const char* tail) {
    std::string text = head;
    char piece[64];
    for (int n = 0; text.size() < size; ++n) {
        std::snprintf(piece, sizeof piece, unit, n);
        text += piece;
    }
    return text + tail;
}

std::string xmlText(int kind, size_t size) {
    switch (kind) {
        case 0: return repeated(size, "<r>", "<e n=\"%d\"/>", "</r>");
        case 1: return repeated(size, "<r ", "a%d=\"1\" ", "/>");
        default: return repeated(size, "<r>", "<!-- %d -->", "</r>");
    }
}

const char* const kXmlKinds[] = {"siblings", "attributes", "comments"};

void parseXmlText(benchmark::State& state) {
    const std::string text = xmlText(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        core::XmlError error;
        core::XmlNode* document = core::parseXml(text.c_str(), &error);
        if (!document) state.SkipWithError("the text did not parse");
        core::deleteXmlNode(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

std::filesystem::path folder;

std::string iniPath(int64_t size) { return (folder / ("Keys" + std::to_string(size) + ".ini")).string(); }

void loadIniKeys(benchmark::State& state) {
    const std::string path = iniPath(state.range(0));
    for (auto _ : state) {
        core::IniFile ini(4);  // the step every user of the class passes
        if (!ini.loadIniFile(path.c_str())) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(ini.sectionCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(path)));
}


BENCHMARK(parseXmlText)->ArgsProduct({{0, 1, 2}, {kSmall, kLarge}})->Unit(benchmark::kMillisecond);
BENCHMARK(loadIniKeys)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps the time per byte of each.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto bytes = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && bytes != run.counters.end() && bytes->second.value > 0) {
                const std::string name = run.benchmark_name();
                nanosPerByte[name.substr(0, name.find("/iterations:"))] = 1e9 / bytes->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanosPerByte;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    folder = std::filesystem::temp_directory_path() / ("vk-bench-parse-growth-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    for (int64_t size : {kSmall, kLarge}) {
        std::ofstream(iniPath(size), std::ios::binary) << repeated(static_cast<size_t>(size), "[SECTION]\n", "key%d=value\n", "");
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);

    struct Pair {
        std::string label, small, large;
    };
    std::vector<Pair> pairs;
    for (int kind = 0; kind < 3; ++kind) {
        const std::string name = "parseXmlText/" + std::to_string(kind) + "/";
        pairs.push_back({std::string("XML ") + kXmlKinds[kind], name + std::to_string(kSmall), name + std::to_string(kLarge)});
    }
    pairs.push_back({"INI keys", "loadIniKeys/" + std::to_string(kSmall), "loadIniKeys/" + std::to_string(kLarge)});
    for (const Pair& pair : pairs) {
        const auto small = reporter.nanosPerByte.find(pair.small);
        const auto large = reporter.nanosPerByte.find(pair.large);
        if (small == reporter.nanosPerByte.end() || large == reporter.nanosPerByte.end()) continue;
        std::printf("%-16s %.2f ns/byte at 100 KB, %.2f ns/byte at 1 MB, ratio %.2f\n", pair.label.c_str(), small->second,
                    large->second, large->second / small->second);
    }
    return 0;
}
