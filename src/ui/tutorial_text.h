#pragma once
// The texts of the tutorial's balloons and messages, read from a loose text file or the language
// folder's tutorial table.
#include <cstddef>
#include <string>

namespace ui {

// Reads the text of a tutorial balloon or message named `name`: "Data\<name>.txt" (at most
// fileBytes bytes: 255 for a balloon, 399 for a message), else the "[<name>_TEXT]" line of the
// language folder's "Tutorial.cfg" (at most 399 characters). False, `out` empty, when the name is not a bare file name or the text is found
// nowhere.
constexpr size_t kTutorialBalloonFileBytes = 255;
bool readTutorialText(const char* name, std::string& out, size_t fileBytes = kTutorialBalloonFileBytes);

}  // namespace ui
