/*
 * Builds the key map text for either revision from two constant tables, action keys first and
 * ability keys second, one key a line. writeDemoKeyMaps builds both texts before it touches the
 * disk.
 */
#include "datakit/key_map_writer.h"

#include "platform/files.h"

namespace datakit {
namespace {

// Action keys 0-1, the list popups' keys 2-18 (the earlier revision has only 2-14), then 19-64.
constexpr const char* kActionWords[] = {
    "f", "s",                                                                                   // 0-1
    "h", "s", "d", "i", "n", "p", "a", "r", "u", "x", "z", "v", "c", "t", "g", "y", "j",        // 2-18
    "b", "o", "w", "k", "e", "a", "f", "h", "H", "CTRL H",                                      // 19-28
    "s", "i", "q", "`", "ALT S", "ALT L", "ALT Q", "ALT R", "c", "r",                           // 29-38
    "=", "-", "ALT G", "p", "CTRL C", "v", "x", "ALT H", "F12", "A",                            // 39-48
    "g", "CTRL D", "ALT O", "CTRL V", "CTRL A", "CTRL Z", "CTRL S", "CTRL T", "CTRL F", "ALT D",  // 49-58
    "+", "ALT V", ".", "PAGEUP", "CTRL N", "m",                                                 // 59-64
};
static_assert(sizeof kActionWords / sizeof kActionWords[0] == 65);
// Half-open range: keys 15, 16, 17 and 18 are left out.
constexpr int kEarlierMissingFrom = 15, kEarlierMissingTo = 19;  // list keys 15-18

constexpr char kAbilityLetters[] = "HLFIMPZNWYXUEVBKSTJOQIDBEZZDSBSPEPCFWPSCSENGFBWCWDLGBSSA";
// 56 letters and the terminating null, which is never written.
static_assert(sizeof kAbilityLetters == 57);
constexpr int kEarlierAbilityKeys = 48;

}  // namespace

std::string keyMapFileText(bool earlierRevision) {
    std::string text;
    for (int i = 0; i < 65; ++i) {
        // Skipped keys leave no blank line, so key 19 moves up to the sixteenth line. The earlier
        // text has 61 + 48 = 109 lines, the current one 65 + 56 = 121.
        if (earlierRevision && i >= kEarlierMissingFrom && i < kEarlierMissingTo) continue;
        text += kActionWords[i];
        text += "\r\n";
    }
    const int abilities = earlierRevision ? kEarlierAbilityKeys : 56;
    for (int i = 0; i < abilities; ++i) {
        text += kAbilityLetters[i];
        text += "\r\n";
    }
    return text;
}

bool writeDemoKeyMaps(const std::string& installFolder) {
    const std::string current = keyMapFileText(false), earlier = keyMapFileText(true);
    // The folder must exist before the files. The chain stops at the first failure, so
    // KeyMap35.txt may already be written when the result is false.
    return platform::createFolder(installFolder + "/English") &&
           platform::writeFileAtomically(installFolder + "/English/KeyMap35.txt", current.data(), current.size()) &&
           platform::writeFileAtomically(installFolder + "/English/KeyMap.txt", earlier.data(), earlier.size());
}

}  // namespace datakit
