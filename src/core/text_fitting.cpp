/*
 * Splits text at blanks and builds lines greedily, adding one word at a time and measuring the
 * whole line again after each. One scanner moves a pointer through the source, so a position
 * returned to the caller can be passed back in as the start of the remaining text. Words and
 * finished lines reach their buffers through one bounded copy that terminates them. Nothing is
 * kept between calls.
 */
#include "core/text_fitting.h"

#include "core/text_metrics.h"

#include <cstring>
#include <string>
#include <string_view>

namespace core {
namespace {

constexpr size_t kLongestLine = kWrapLineLength - 1;
constexpr size_t kLongestReplacedText = 511;

// Moves p past the next word and gives it; false when no word is left.
bool nextWord(const char*& p, std::string_view& word) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    // The view points into the scanned text, so it is good only while that text stays unchanged.
    // At the end of the text it is empty and p rests on the terminator, so a further call fails
    // again.
    word = std::string_view(start, static_cast<size_t>(p - start));
    return !word.empty();
}

// With outSize 4, "hello" becomes "hel". A null or zero-sized buffer is left alone, so callers
// need no check of their own.
void copyCut(char* out, size_t outSize, std::string_view text) {
    if (!out || outSize == 0) return;
    const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool tooWide(int font, const std::string& line, int width) {
    return core::textWidth(font, line.c_str()) > width;
}

}  // namespace

const char* nthWord(const char* text, int index, char* out, size_t outSize) {
    copyCut(out, outSize, {});
    if (!text || index < 0) return nullptr;
    std::string_view word;
    for (int i = 0; i <= index; ++i) {
        if (!nextWord(text, word)) return nullptr;
    }
    copyCut(out, outSize, word);
    return text;
}

const char* fitWordsToWidth(int font, const char* text, int width, char* out, size_t outSize) {
    copyCut(out, outSize, {});
    if (!text) return nullptr;
    std::string line;
    const char* after = nullptr;
    std::string_view word;
    for (const char* p = text; nextWord(p, word);) {
        // after stays null until a word is taken, so it also marks the first word, which skips
        // both limits below.
        if (after) {
            std::string candidate = line + ' ';
            candidate += word;
            // A joined line must leave room for the terminator, otherwise the returned position
            // would count characters that were cut: with outSize 8, "one two" still fits, but no
            // further word does.
            if (candidate.size() >= outSize || tooWide(font, candidate, width)) break;
            line = std::move(candidate);
        } else {
            line = word;
        }
        after = p;
    }
    copyCut(out, outSize, line);
    return after;
}

void wrapText(const char* text, const WrapExtras& extras, int font, int width, int maxLines, bool centre,
              WrappedLines& lines) {
    for (auto& line : lines) line[0] = '\0';
    if (!text || !*text) return;

    std::string work = text;
    for (const char* extra : extras) {
        if (!extra || !*extra) continue;
        // A blank is added only when neither side brings one, so the last word of one text and the
        // first of the next never merge.
        if (!work.empty() && work.back() != ' ' && extra[0] != ' ') work += ' ';
        work += extra;
    }

    const int lineCount = maxLines < 0 ? 0 : maxLines > kWrapLineCount ? kWrapLineCount : maxLines;
    const char* p = work.c_str();
    for (int i = 0; i < lineCount; ++i) {
        std::string current, previous;
        std::string_view word;
        for (;;) {
            const char* wordStart = p;
            if (!nextWord(p, word)) {
                // The text is used up: the pending line is stored, and the remaining rounds store
                // empty lines.
                copyCut(lines[i], kWrapLineLength, current);
                break;
            }
            const bool first = current.empty();
            if (first) {
                current = word;
            } else {
                previous = current;
                current += ' ';
                current += word;
            }
            // The length is checked first so that an overlong word is never measured whole.
            if (current.size() > kLongestLine || tooWide(font, current, width)) {
                // p is already past this word, so what the cut removes is dropped, not carried
                // over: a word of 70 characters loses its last 7.
                if (first) {
                    copyCut(lines[i], kWrapLineLength, word);
                } else {
                    copyCut(lines[i], kWrapLineLength, previous);
                    p = wordStart;  // the word begins the next line
                }
                break;
            }
        }
    }

    if (!centre) return;
    int filled = 0;
    for (const auto& line : lines) filled += line[0] != '\0';
    // With one spare line or none, half the spare rounds down to zero and nothing would move.
    if (filled >= lineCount - 1) return;
    const int shift = (lineCount - filled) / 2;
    // Runs from the bottom up so that each line is read before it is overwritten.
    for (int i = kWrapLineCount - 1; i >= shift; --i) std::memcpy(lines[i], lines[i - shift], kWrapLineLength);
    for (int i = 0; i < shift; ++i) lines[i][0] = '\0';
}

void wrapText(const char* text, int font, int width, int maxLines, bool centre, WrappedLines& lines) {
    wrapText(text, WrapExtras{}, font, width, maxLines, centre, lines);
}

void wrapTextJoined(int font, const char* text, char* out, size_t outSize, int width) {
    WrappedLines lines;
    wrapText(text, font, width, kWrapLineCount, false, lines);
    std::string joined;
    for (const auto& line : lines) {
        if (!line[0]) continue;
        if (!joined.empty()) joined += "\\n";
        joined += line;
    }
    copyCut(out, outSize, joined);
}

uint16_t replaceAllInText(char* text, size_t capacity, const char* pattern, const char* replacement) {
    if (!text || capacity == 0 || !pattern || !*pattern) return 0;
    if (!replacement) replacement = "";
    // Leaves a byte for the terminator: capacity 100 gives 99, capacity 1000 gives 511.
    const size_t limit = capacity - 1 < kLongestReplacedText ? capacity - 1 : kLongestReplacedText;
    const size_t patternLength = std::strlen(pattern);
    std::string result;
    uint16_t replacements = 0;
    // The result is built apart from text, which is still being read, and inserted replacements
    // are not scanned again: "aa" to "b" turns "aaa" into "ba" and counts one.
    for (const char* p = text; *p && result.size() < limit;) {
        if (std::strncmp(p, pattern, patternLength) == 0) {
            result += replacement;
            ++replacements;
            p += patternLength;
        } else {
            result += *p++;
        }
    }
    // The last replacement may run past the limit, and this copy cuts it; it still counts.
    copyCut(text, limit + 1, result);
    return replacements;
}

}  // namespace core
