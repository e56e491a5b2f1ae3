// The tutorial text reader over arbitrary files: the first byte chooses the name read -- 0 a name
// whose text file lies in the data folder, any other one of the names that only the language's
// "Tutorial.cfg" holds -- and the rest is both that text file and the cfg. The text read is
// attached as a help balloon, as the tutorial text action does. A text from the data folder keeps
// to 255 bytes, one from the cfg to 399 characters, and neither holds a terminator.
#include "fuzz_files.h"
#include "ui/popup_window.h"
#include "ui/tutorial_text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kNames[] = {"TUTX", "TUT01", "TUT02", "TUT03", "TUT01B"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// The installation folder: the working folder, with both files leading to the input.
platform::MemoryFile& input() {
    static platform::MemoryFile file;
    static const bool ready = [] {
        const std::filesystem::path folder = fuzzfiles::scratchFolder("tutorial-text");
        fuzzfiles::linkTo(file, folder / "Data" / "TUTX.txt");
        fuzzfiles::linkTo(file, folder / "English" / "Tutorial.cfg");
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)ready;
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t choice = size > 0 ? data[0] % kNameCount : 0;
    fuzzfiles::asMemoryFile(input(), data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    std::string text;
    const bool found = ui::readTutorialText(kNames[choice], text);
    if (found == text.empty()) __builtin_trap();
    if (text.size() > (choice == 0 ? 255u : 399u) || text.find('\0') != std::string::npos) __builtin_trap();
    ui::PopupWindow popup(430, 417, 350, 24);
    ui::attachHelpBalloon(popup, text.c_str());
    return 0;
}
