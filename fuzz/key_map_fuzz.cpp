// The key map reader over arbitrary text, in both revisions (the first byte's low bit picks the
// earlier one). Every entry read must hold a code some line can give, every key the revision lacks
// must stay unbound, and each report must name a line the revision has, in order.
#include "core/revision.h"
#include "fuzz_files.h"
#include "platform/files.h"
#include "ui/key_map.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A code from a line: a byte as typed, Ctrl+letter, Alt+byte or a named key.
bool possibleCode(int16_t code) {
    return (code >= 0 && code <= 255) || (code >= 400 && code <= 655) || code == 260 || code == 261 || code == 276 ||
           code == 277;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data + 1, size - 1);
    core::setRevision((data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current);
    const bool earlier = data[0] & 1;

    ui::KeyMap map;
    ui::setBuiltInKeyMap(map);
    std::vector<ui::KeyMapReport> reports;
    if (std::unique_ptr<platform::Stream> stream = platform::Stream::open(path, "r")) ui::readKeyMap(*stream, map, &reports);

    for (int i = 0; i < ui::kActionKeyCount; ++i) {
        const bool missing = earlier && i >= 15 && i < 19;
        const int16_t code = map.actionKeys[i].code;
        if (missing ? code != ui::kNoKeyCode : !possibleCode(code)) __builtin_trap();
    }
    for (int i = 0; i < ui::kAbilityKeyCount; ++i) {
        const bool missing = earlier && i >= 48;
        const int16_t code = map.abilityKeys[i];
        // The page keys are for action lines only.
        if (missing ? code != ui::kNoKeyCode : !possibleCode(code) || code == 260 || code == 261) __builtin_trap();
    }
    const int lines = earlier ? 109 : 121;
    int last = 0;
    for (const ui::KeyMapReport& r : reports) {
        if (r.line < last || r.line < 1 || r.line > lines) __builtin_trap();
        last = r.line;
    }
    core::setRevision(core::RevisionId::Current);
    return 0;
}
