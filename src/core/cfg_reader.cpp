#include "core/cfg_reader.h"

#include "platform/paths.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace core {

namespace {

constexpr int kHeaderPiece = 256;  // headers are searched in pieces of at most 255 characters

}  // namespace

bool seekCfgSection(platform::Stream* file, const char* header) {
    if (!file || !header || file->seek(0, SEEK_SET) != 0) return false;
    const size_t length = std::strlen(header);
    char line[kHeaderPiece];
    while (file->gets(line, sizeof line)) {
        if (std::strncmp(line, header, length) == 0) return true;
    }
    return false;
}

bool readCfgLine(platform::Stream* file, char* line) {
    if (!file || !line) return false;
    char piece[kCfgLineSize];
    for (;;) {
        if (!file->gets(piece, sizeof piece) || piece[0] == '\0') return false;
        if (piece[0] == '/') continue;
        // Only a line break is removed: a last line without one, and the pieces of an over-long
        // line, keep all their characters.
        size_t n = std::strlen(piece);
        if (piece[n - 1] == '\n') {
            piece[--n] = '\0';
            if (n > 0 && piece[n - 1] == '\r') piece[--n] = '\0';
        }
        if (std::strspn(piece, " ") == n) continue;  // blank line
        std::memcpy(line, piece, n + 1);
        return true;
    }
}

bool countCfgSection(platform::Stream* file, const char* header, int32_t& count) {
    if (!seekCfgSection(file, header)) return false;
    count = 0;
    char line[kCfgLineSize];
    while (readCfgLine(file, line)) {
        if (line[0] == '[') return true;
        if (count < INT32_MAX) ++count;
    }
    return false;
}

bool readKeyedLine(platform::Stream* file, const char* key, char* out, uint16_t outLength, bool ignoreCase) {
    if (out && outLength > 0) out[0] = '\0';
    if (!file || !key || file->seek(0, SEEK_SET) != 0) return false;
    const size_t length = std::strlen(key);
    char line[kCfgLineSize];
    while (readCfgLine(file, line)) {
        const std::string_view start = std::string_view(line).substr(0, length);
        const bool match = start.size() == length &&
                           (ignoreCase ? platform::equalsNoCase(start, key) : start == std::string_view(key, length));
        if (!match) continue;
        // The value follows the key and one separator; a line that is just the key has none.
        const char* value = line[length] != '\0' ? line + length + 1 : line + length;
        if (!out || outLength == 0) return true;
        if (outLength == 1) {
            out[0] = value[0];
        } else {
            std::strncpy(out, value, outLength - 1u);
            out[outLength - 1] = '\0';
        }
        return true;
    }
    return false;
}

}  // namespace core
