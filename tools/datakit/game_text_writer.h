#pragma once
// Writes game text files: a count line, then "[NNNN] text" lines.
#include <map>
#include <string>

namespace datakit {

// Texts by number; count is written on the first line (at least the highest number + 1).
std::string gameTextFileContent(const std::map<int, std::string>& texts, int count = -1, bool crlf = true);
bool writeGameTextFile(const std::string& path, const std::map<int, std::string>& texts, int count = -1, bool crlf = true);

}  // namespace datakit
