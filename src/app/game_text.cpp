#include "app/game_text.h"

#include "app/command_line.h"
#include "app/program_heap.h"
#include "app/revision.h"
#include "app/text_format.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace app {
namespace {

// Line buffers of the readers: the game text file and the bracketed look-up read lines of up
// to 254 and 255 characters, the tabbed look-up up to 1023.
constexpr int kGameTextLineBuffer = 255;
constexpr int kBracketedLineBuffer = 256;
constexpr int kTabbedLineBuffer = 1024;
constexpr int kTabbedDefaultLength = 1023;
// The text starts at the eighth character of its line; shorter lines are skipped.
constexpr size_t kTextColumn = 7;
constexpr size_t kShortestLine = 7;

// Reads a file's content line by line as a text-mode stream does: a CR directly before an LF
// is dropped, and a line longer than the buffer continues as the next line.
class MemoryLineReader {
public:
    MemoryLineReader(const char* data, size_t size) : data_(data), size_(size) {}

    // Like fgets: up to bufferSize - 1 characters through the LF; false at the end.
    bool next(char* buffer, int bufferSize) {
        int n = 0;
        while (n < bufferSize - 1 && position_ < size_) {
            char c = data_[position_++];
            if (c == '\r' && position_ < size_ && data_[position_] == '\n') c = data_[position_++];
            buffer[n++] = c;
            if (c == '\n') break;
        }
        buffer[n] = '\0';
        return n > 0;
    }

private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a decimal integer as "%d" does (leading white space, a sign, digits); false when there
// are no digits. Values beyond the int range saturate.
bool parseDecimal(const char* p, long long& value) {
    while (isSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (*p - '0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

void copyCut(char* out, size_t outSize, std::string_view text) {
    if (!out || outSize == 0) return;
    const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
    if (n > 0) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Opens fileName of the language folder as a text stream; null when the name is not a bare
// file name or the file cannot be opened.
std::unique_ptr<platform::Stream> openLanguageFile(const char* fileName) {
    if (!fileName || !platform::isSafeFileName(fileName)) return nullptr;
    char path[320];
    formatText(path, sizeof path, "%s%s", {languageSelection().folder, fileName});
    return platform::Stream::open(path, "r");
}

// Splits "<key> <value>" as the format "<%[^>]> <%[^>]>" does; the value ends at its ">" or
// at the end of the line.
bool splitBracketedLine(const char* line, std::string_view& key, std::string_view& value) {
    if (*line != '<') return false;
    const char* keyStart = ++line;
    while (*line && *line != '>') ++line;
    if (line == keyStart || *line != '>') return false;
    key = std::string_view(keyStart, static_cast<size_t>(line - keyStart));
    ++line;
    while (isSpace(*line)) ++line;
    if (*line != '<') return false;
    const char* valueStart = ++line;
    while (*line && *line != '>' && *line != '\n') ++line;
    if (line == valueStart) return false;
    value = std::string_view(valueStart, static_cast<size_t>(line - valueStart));
    return true;
}

// Splits "key<white space>value" as the format "%s\t%[^\n]" does.
bool splitTabbedLine(const char* line, std::string_view& key, std::string_view& value) {
    while (isSpace(*line)) ++line;
    const char* keyStart = line;
    while (*line && !isSpace(*line)) ++line;
    if (line == keyStart) return false;
    key = std::string_view(keyStart, static_cast<size_t>(line - keyStart));
    while (isSpace(*line)) ++line;
    const char* valueStart = line;
    while (*line && *line != '\n') ++line;
    if (line == valueStart) return false;
    value = std::string_view(valueStart, static_cast<size_t>(line - valueStart));
    return true;
}

}  // namespace

GameTextTable::~GameTextTable() { clear(); }

void GameTextTable::clear() {
    freeObject(static_cast<void*>(block_));
    freeObject(static_cast<void*>(index_));
    block_ = nullptr;
    index_ = nullptr;
    count_ = 0;
}

bool GameTextTable::parse(const char* data, size_t size) {
    clear();
    if (!data || size == 0) return false;
    MemoryLineReader reader(data, size);
    char line[kGameTextLineBuffer];
    long long count = 0;
    if (!reader.next(line, sizeof line) || !parseDecimal(line, count) || count <= 0) return false;
    if (count > kMaxCount) count = kMaxCount;

    // Every text with its terminator is no longer than its line, so the file's size bounds
    // the block whatever the count says.
    const size_t blockSize = size + 1;
    index_ = static_cast<const char**>(heapAllocZeroed(static_cast<size_t>(count) * sizeof(const char*)));
    block_ = static_cast<char*>(heapAllocZeroed(blockSize));
    if (!index_ || !block_) {
        clear();
        return false;
    }
    count_ = static_cast<int>(count);

    size_t used = 0;
    for (long long i = 0; i <= count && reader.next(line, sizeof line); ++i) {
        size_t length = std::strlen(line);
        if (length < kShortestLine) continue;
        if (line[length - 1] == '\n') line[--length] = '\0';
        long long number = 0;
        if (line[0] != '[' || !parseDecimal(line + 1, number) || number < 0 || number >= count_) continue;
        const size_t textLength = length > kTextColumn ? length - kTextColumn : 0;
        if (blockSize - used < textLength + 1) break;
        std::memcpy(block_ + used, line + (length > kTextColumn ? kTextColumn : length), textLength);
        block_[used + textLength] = '\0';
        index_[number] = block_ + used;
        used += textLength + 1;
    }
    return true;
}

const char* GameTextTable::text(int number) const {
    if (!index_ || number < 0 || number >= count_ || !index_[number]) return "";
    return index_[number];
}

GameTextTable& gameTextTable() {
    static GameTextTable table;
    return table;
}

bool parseGameText(const char* data, size_t size) { return gameTextTable().parse(data, size); }

bool loadGameText() {
    char path[320];
    formatText(path, sizeof path, revision().gameTextFile, {languageSelection().folder});
    gameTextTable().clear();
    if (platform::fileSize(path) <= 0) return false;
    std::vector<unsigned char> content;
    if (!platform::readWholeFile(path, content)) return false;
    return parseGameText(reinterpret_cast<const char*>(content.data()), content.size());
}

void freeGameText() { gameTextTable().clear(); }

const char* gameText(int number) { return gameTextTable().text(number); }

char* gameText(int number, char* out, int maxLength) {
    if (!out || maxLength < 0) return out;
    copyCut(out, static_cast<size_t>(maxLength) + 1, gameText(number));
    return out;
}

bool lookupBracketedValue(const char* fileName, const char* key, char* out, size_t outSize) {
    if (!key) key = "";
    const auto stream = openLanguageFile(fileName);
    if (!stream) {
        copyCut(out, outSize, key);
        return true;
    }
    char line[kBracketedLineBuffer];
    while (stream->gets(line, sizeof line)) {
        std::string_view lineKey, value;
        if (splitBracketedLine(line, lineKey, value) && platform::equalsNoCase(lineKey, key)) {
            copyCut(out, outSize, value);
            return true;
        }
    }
    return false;
}

char* lookupTabbedValue(const char* fileName, const char* key, char* out, int maxLength) {
    if (!out) return out;
    const size_t outSize = static_cast<size_t>(maxLength < 0 ? kTabbedDefaultLength : maxLength) + 1;
    out[0] = '\0';
    const auto stream = openLanguageFile(fileName);
    if (!stream || !key) return out;
    char line[kTabbedLineBuffer];
    while (stream->gets(line, sizeof line)) {
        std::string_view lineKey, value;
        if (splitTabbedLine(line, lineKey, value) && lineKey == key) {
            copyCut(out, outSize, value);
            break;
        }
    }
    return out;
}

}  // namespace app
