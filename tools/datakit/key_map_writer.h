#pragma once
// The key map files of the language folder, "KeyMap35.txt" and the earlier revision's
// "KeyMap.txt", restating the built-in keys in the file's own words ("CTRL H", "ALT S", "F12",
// "PAGEUP" ...): one line for each action key, then one for each ability key.
#include <string>

namespace datakit {

// The file's text for one revision (CRLF line ends).
std::string keyMapFileText(bool earlierRevision);
// Writes both files into the installation's language folder.
bool writeDemoKeyMaps(const std::string& installFolder);

}  // namespace datakit
