#include "core/game_text.h"

#include "core/command_line.h"
#include "core/program_heap.h"
#include "core/revision.h"
#include "core/text_format.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace core {
namespace {

// Line buffers of the readers: the game text file and the bracketed look-up read lines of up
// to 254 and 255 characters, the tabbed look-up up to 1023.
constexpr size_t kGameTextLineBuffer = 255;
constexpr int kBracketedLineBuffer = 256;
constexpr int kTabbedLineBuffer = 1024;
constexpr int kTabbedDefaultLength = 1023;
// The text starts at the eighth character of its line; shorter lines are skipped.
constexpr size_t kTextColumn = 7;
constexpr size_t kShortestLine = 7;

// A line as a 255-byte line buffer of a text-mode stream holds it: its characters up to the
// first NUL, without the line break, and whether the line break was read with them.
struct LineView {
    const char* text;
    size_t length;
    bool lineBreak;
};

// Reads a file's content line by line as fgets on a text-mode stream does: a CR directly
// before an LF is dropped, and a line longer than the buffer continues as the next line.
class MemoryLineReader {
public:
    MemoryLineReader(const char* data, size_t size) : data_(data), size_(size) {}

    // Reads up to bufferSize - 1 characters through the LF; false at the end.
    bool next(size_t bufferSize, LineView& line) {
        const size_t limit = bufferSize - 1;
        const size_t remaining = size_ - position_;
        if (remaining == 0 || limit == 0) return false;
        const char* start = data_ + position_;
        // A folded CR LF ends a line, so only the line's last character can be one; the LF may
        // then lie one byte beyond the limit.
        const size_t window = remaining < limit + 1 ? remaining : limit + 1;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', window));
        size_t length = remaining < limit ? remaining : limit;  // characters without a line break
        size_t consumed = length;
        bool lineBreak = false;
        if (lf) {
            const size_t k = static_cast<size_t>(lf - start);
            const bool folded = k > 0 && start[k - 1] == '\r';
            if (k + (folded ? 0 : 1) <= limit) {
                length = folded ? k - 1 : k;
                consumed = k + 1;
                lineBreak = true;
            }
        }
        position_ += consumed;
        // The buffer is read as a C string: a NUL ends the line and hides its line break.
        if (const auto* nul = static_cast<const char*>(std::memchr(start, '\0', length))) {
            length = static_cast<size_t>(nul - start);
            lineBreak = false;
        }
        line = LineView{start, length, lineBreak};
        return true;
    }

private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a decimal integer as "%d" does (leading white space, a sign, digits) from [p, end);
// false when there are no digits. Values beyond the int range saturate.
bool parseDecimal(const char* p, const char* end, long long& value) {
    while (p < end && isSpace(*p)) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || *p < '0' || *p > '9') return false;
    long long magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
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
    char* block = static_cast<char*>(heapAlloc(size + 1));
    if (!block) return false;
    std::memcpy(block, data, size);
    return takeContent(block, size);
}

bool GameTextTable::load(const char* path) {
    clear();
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting)) {
        return false;
    }
    const int64_t size = file.size();
    if (size <= 0 || static_cast<uint64_t>(size) >= SIZE_MAX / 2) return false;
    char* block = static_cast<char*>(heapAlloc(static_cast<size_t>(size) + 1));
    if (!block) return false;
    const int64_t got = file.read(block, static_cast<size_t>(size));
    if (got <= 0) {
        freeObject(block);
        return false;
    }
    return takeContent(block, static_cast<size_t>(got));
}

// The texts are moved to the front of the block in place: every text with its terminator is
// shorter than its line, and the count line comes first, so a text never reaches the line
// being read. The file's size therefore bounds the block whatever the count says.
bool GameTextTable::takeContent(char* block, size_t size) {
    block_ = block;
    MemoryLineReader reader(block, size);
    LineView line;
    long long count = 0;
    if (!reader.next(kGameTextLineBuffer, line) || !parseDecimal(line.text, line.text + line.length, count) ||
        count <= 0) {
        clear();
        return false;
    }
    if (count > kMaxCount) count = kMaxCount;
    index_ = static_cast<const char**>(heapAllocZeroed(static_cast<size_t>(count) * sizeof(const char*)));
    if (!index_) {
        clear();
        return false;
    }
    count_ = static_cast<int>(count);

    size_t used = 0;
    for (long long i = 0; i <= count && reader.next(kGameTextLineBuffer, line); ++i) {
        // The line break counts towards the shortest length and is then dropped.
        if (line.length + (line.lineBreak ? 1 : 0) < kShortestLine) continue;
        long long number = 0;
        if (line.text[0] != '[' || !parseDecimal(line.text + 1, line.text + line.length, number) || number < 0 ||
            number >= count_) {
            continue;
        }
        const size_t textLength = line.length > kTextColumn ? line.length - kTextColumn : 0;
        const char* source = line.text + kTextColumn;
        if (used + textLength >= static_cast<size_t>(line.text + line.length - block_)) break;  // the text stays behind the line being read
        if (textLength > 0) std::memmove(block_ + used, source, textLength);
        block_[used + textLength] = '\0';
        index_[number] = block_ + used;
        used += textLength + 1;
    }
    std::memset(block_ + used, 0, size + 1 - used);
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
    return gameTextTable().load(path);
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

}  // namespace core
