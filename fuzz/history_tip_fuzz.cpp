// The loading screen's history reader over arbitrary input: the input is "History.xml", the die
// seeded from its first bytes. Whatever it holds, the title stays within its length, the rows
// within their count, and the row count agrees with the rows laid out.
#include "core/dice.h"
#include "frontend/loading_screen.h"
#include "fuzz_files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);
    core::DiceGenerator dice;
    dice.setDiceState(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0x5151);
    frontend::HistoryTip tip;
    const bool picked = frontend::readHistoryTip(path.c_str(), dice, tip);
    if (tip.title.size() > 255) __builtin_trap();
    int used = 0;
    for (const std::string& row : tip.rows) {
        if (row.size() >= 64) __builtin_trap();
        used += row.empty() ? 0 : 1;
    }
    if (used > tip.totalRows || (!picked && (used != 0 || !tip.title.empty()))) __builtin_trap();
    return 0;
}
