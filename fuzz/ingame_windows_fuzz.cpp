// The in-game windows over arbitrary input, built and drawn: the first byte chooses what the rest
// is -- 0 a 459 payload whose name opens a message window, 1 the message window's text file, 2 the
// language's "Victory.cfg" (its next byte the victory condition), 3 a quest offer (its next byte
// the window's mode) followed by typed keys. A window's texts stay terminated within their fields.
#include "core/game_clock.h"
#include "fuzz_files.h"
#include "game/game_setup.h"
#include "net/trigger_action_commands.h"
#include "platform/byte_io.h"
#include "rules/quests.h"
#include "ui/quest_window.h"
#include "ui/tutorial_window.h"
#include "ui/victory_conditions_window.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

// The installation folder: the working folder, with the text file and the cfg leading to the input.
platform::MemoryFile& input() {
    static platform::MemoryFile file;
    static const bool ready = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("ingame-windows");
        fuzzfiles::linkTo(file, folder / "Data" / "FUZZ.txt");
        fuzzfiles::linkTo(file, folder / "English" / "Victory.cfg");
        std::filesystem::current_path(folder);
        core::gameClock().speed = 0;  // no pause to take
        return true;
    }();
    (void)ready;
    return file;
}

template <size_t N>
void terminatedWithin(const char (&field)[N]) {
    if (std::memchr(field, 0, N) == nullptr) __builtin_trap();
}

void drawAndTick(ui::PopupWindow& window) {
    window.draw(-1, -1, -1, -1);
    ui::InterfaceEvent tick;
    tick.kind = 9;
    window.onTick(tick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t what = data[0] % 4, value = data[1];
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    fuzzfiles::asMemoryFile(input(), rest, restSize);
    switch (what) {
        case 0: {
            net::MessageWindowCommand c;
            if (!net::unpackMessageWindow(rest, static_cast<uint32_t>(restSize), c) || !net::usableMessageName(c)) break;
            ui::TutorialWindow window(net::messageName(c), c.confirm != 0, c.triggerIndex, c.actionSlot);
            terminatedWithin(window.text);
            drawAndTick(window);
            break;
        }
        case 1: {
            ui::TutorialWindow window("FUZZ", false, 0, 0);
            terminatedWithin(window.text);
            if (std::strlen(window.text) > 399) __builtin_trap();
            for (int i = 0; i < window.layout.count; ++i) terminatedWithin(window.layout.lines[i].text);
            drawAndTick(window);
            break;
        }
        case 2: {
            game::gameOptions().victoryCondition = static_cast<int16_t>(value % 16);
            ui::VictoryWindow window;
            terminatedWithin(window.title);
            for (const auto& line : window.briefing) terminatedWithin(line);
            for (const auto& line : window.conditions) terminatedWithin(line);
            drawAndTick(window);
            break;
        }
        default: {
            rules::QuestOffer offer;
            platform::ByteReader in(rest, restSize);
            if (!rules::readQuestOffer(in, offer)) break;
            rules::clearQuestRecords();
            ui::QuestWindow window(value % 7, offer, 0, 0);
            terminatedWithin(window.offer.name);
            drawAndTick(window);
            ui::InterfaceEvent key;
            key.kind = 5;
            for (size_t i = rules::kQuestOfferSize; i < restSize; ++i) {
                key.control = rest[i] == 13 || rest[i] == 27 ? 'x' : rest[i];  // keys that would close
                window.onKey(key);
            }
            terminatedWithin(window.answer);
            break;
        }
    }
    return 0;
}
