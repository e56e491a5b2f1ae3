// INI files and sectioned ".cfg" text from arbitrary bytes.
#include "core/cfg_reader.h"
#include "core/ini_file.h"
#include "platform/files.h"
#include "fuzz_files.h"

#include <cstdint>
#include <string>

// The same bytes go through two readers: the INI reader opens them by path, then the cfg functions
// share one stream. No value they return is compared with an expected one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile memory;
    const std::string& path = fuzzfiles::asMemoryFile(memory, data, size);

    core::IniFile ini(4);
    if (ini.loadIniFile(path.c_str())) {
        const char* sections[] = {"", "FONTSYSTEM", "FONT.1", "SOUNDTRACK", "a"};
        const char* keys[] = {"", "Name", "Size", "a", "k0"};
        for (const char* section : sections) {
            for (const char* key : keys) ini.getIniInt(section, key, "0");
        }
    }

    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "r");
    if (!file) return 0;
    char line[core::kCfgLineSize];
    // The body is empty because the call itself moves through the stream; the loop ends only when
    // it returns false.
    while (core::readCfgLine(file.get(), line)) {
    }
    int32_t count = 0;
    const char* headers[] = {"[ITEMS]", "[SETS]", "[", ""};
    for (const char* header : headers) core::countCfgSection(file.get(), header, count);
    char out[40];
    const char* keys[] = {"T", "TITLE", "[", ""};
    for (const char* key : keys) {
        // Lengths run from 0 to 40, the whole of out, and must not exceed it. The last argument is
        // true only for length 2.
        for (uint16_t length : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{40}}) {
            core::readKeyedLine(file.get(), key, out, length, length == 2);
        }
    }
    return 0;
}
