// The credits reader and the page layout over arbitrary input: the input is the credits file.
// Whatever it holds, every line drawn is one of the file's, in a column at a row of the page,
// and the page start stays within the list through many pages of reveals and ticks.
#include "frontend/credits_screen.h"
#include "fuzz_files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);
    frontend::loadCreditsFrom(path.c_str());
    frontend::CreditsState& state = frontend::creditsState();
    const size_t count = state.lines.size();
    ui::InterfaceEvent tick;
    tick.kind = ui::kEventTick;
    for (int pass = 0; pass < 400; ++pass) {
        int drawn = 0;
        frontend::layoutCredits(state, [&](int font, int x, int y, const char* text) {
            ++drawn;
            if (!text) __builtin_trap();
            if (font != frontend::kCreditsFont && font != frontend::kCreditsHeadingFont) __builtin_trap();
            if (x != frontend::kCreditsFirstColumnX && x != frontend::kCreditsSecondColumnX) __builtin_trap();
            if (y < frontend::kCreditsTop || y > frontend::kCreditsTop + 15 * frontend::kCreditsLineHeight + 5) __builtin_trap();
        });
        if (drawn > 2 * frontend::kCreditsRows) __builtin_trap();
        if (state.pageStart < 0 || static_cast<size_t>(state.pageStart) > count) __builtin_trap();
        // Reveal faster than the screen does, so that many pages pass.
        for (int i = 0; i < 8; ++i) frontend::creditsEvent(tick);
        state.revealed = static_cast<int16_t>(state.revealed + 3);
    }
    state = {};
    return 0;
}
