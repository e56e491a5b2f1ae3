// The screen help reader, the tips reader and the victory counters' restore over arbitrary
// input: the input is the help file (read for the help screen its first byte names), the tips
// file, and, padded to 14 bytes, a saved counters record.
#include "core/dice.h"
#include "fuzz_files.h"
#include "ui/screen_help.h"
#include "ui/tip_of_the_day.h"
#include "view/game_view.h"
#include "view/view_overlays.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);

    static ui::ScreenHelpPage page;
    const int helpScreen = size > 0 ? data[0] % ui::kHelpScreenCount : 0;
    ui::readScreenHelpPage(page, path.c_str(), helpScreen, 14);
    if (page.textCount < 0 || page.textCount > ui::kMaxHelpTexts) __builtin_trap();
    for (int i = 0; i < page.textCount; ++i) {
        const ui::ScreenHelpText& t = page.texts[i];
        if (t.lineCount < 0 || t.lineCount > ui::kHelpLineCount || std::strlen(t.text) > ui::kHelpTextLength) __builtin_trap();
    }

    core::DiceGenerator dice;
    dice.setDiceState(size > 1 ? data[1] : 0, 0x1234);
    char tip[ui::kTipTextLength + 1];
    ui::pickTipFrom(path.c_str(), dice, tip, sizeof tip);

    static view::GameView gameView;
    uint8_t record[view::kVictoryCountersSaveSize] = {};
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    view::VictoryCounters& counters = gameView.overlays().victoryCounters();
    counters.restoreVictoryCounters(record);
    uint8_t saved[view::kVictoryCountersSaveSize];
    counters.saveVictoryCounters(saved);
    return 0;
}
