/*
 * Builds the whole content in memory and hands it to one atomic write, with the lines in the map's
 * ascending order of numbers.
 */
#include "datakit/game_text_writer.h"

#include "platform/files.h"

#include <cstdio>

namespace datakit {

std::string gameTextFileContent(const std::map<int, std::string>& texts, int count, bool crlf) {
    // The map is sorted, so its last key is the highest: texts 0 and 7 give count 8, and no texts
    // give 0.
    int highest = texts.empty() ? -1 : texts.rbegin()->first;
    if (count < 0) count = highest + 1;
    const char* eol = crlf ? "\r\n" : "\n";
    std::string content = std::to_string(count) + eol;
    for (const auto& [number, text] : texts) {
        char head[16];
        std::snprintf(head, sizeof head, "[%04d] ", number);
        content += head;
        content += text;
        content += eol;
    }
    return content;
}

bool writeGameTextFile(const std::string& path, const std::map<int, std::string>& texts, int count, bool crlf) {
    const std::string content = gameTextFileContent(texts, count, crlf);
    return platform::writeFileAtomically(path, content.data(), content.size());
}

}  // namespace datakit
