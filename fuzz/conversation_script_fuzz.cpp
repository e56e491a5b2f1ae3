// Conversation scripts over arbitrary input: the input is the script file. The window reads it
// and steps through every message; whatever it holds, the fields stay terminated within their
// sizes, the speaker is one of the eight characters and the box stays within its lines. The
// first bytes also go through the condition words as a condition text.
#include "core/game_clock.h"
#include "fuzz_files.h"
#include "ui/conversation_script.h"
#include "ui/conversation_window.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);
    {
        ui::ConversationWindow window;
        window.loadConversationScript(path.c_str());
        if (window.characterCount < 1 || window.characterCount > ui::kConversationCharacters) __builtin_trap();
        if (window.flagSwitch < -1 || window.flagSwitch > 15) __builtin_trap();
        for (const auto& name : window.characterNames)
            if (!terminated(name, sizeof name)) __builtin_trap();
        for (int step = 0; step < 64 && window.messageIndex < window.messageCount; ++step) {
            window.showNextMessage();
            if (!terminated(window.messageText, sizeof window.messageText)) __builtin_trap();
            if (window.speaker < 0 || window.speaker >= ui::kConversationCharacters) __builtin_trap();
            if (window.height < ui::kConversationMinHeight || window.height > 17 * 16 + 28) __builtin_trap();
        }
    }
    if (core::gameClock().speed != 3) __builtin_trap();  // put back when the window goes
    const size_t length = size < 255 ? size : 255;
    const std::string condition(reinterpret_cast<const char*>(data), length);
    for (int race = 0; race < 20; race += 3)
        for (int heroClass = 0; heroClass < 32; heroClass += 5) ui::evalMessageCondition(condition.c_str(), race, heroClass);
    return 0;
}
