#pragma once
// Cutting texts into words and laying them out into lines that fit a pixel width in a font.
// Words are runs of characters other than the blank; tabs and line breaks are ordinary
// characters. Widths come from core::textWidth.
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

constexpr int kWrapLineCount = 16;
constexpr int kWrapLineLength = 64;  // bytes of a line, terminator included
using WrappedLines = char[kWrapLineCount][kWrapLineLength];
// Up to seven texts appended to the text before it is laid out; null or empty ones are left out.
using WrapExtras = std::array<const char*, 7>;

// Copies word number index (from 0) of text into out (outSize bytes, cut and terminated) and
// returns the position just after the word in text; null when there is no such word (out is
// then empty).
const char* nthWord(const char* text, int index, char* out, size_t outSize);

// Copies into out (outSize bytes) the longest run of leading words, joined by single blanks,
// whose width in font is at most width; the first word is always taken, even when it is
// wider. Returns the position in text after the last word taken, null when there is no word.
const char* fitWordsToWidth(int font, const char* text, int width, char* out, size_t outSize);

// Lays the text, followed by the extras, out into at most maxLines (at most 16) lines of up to
// 63 characters that fit width in font. All 16 lines are emptied first; a word too long for a
// line takes a line of its own, cut to 63 characters. With centre, the filled lines are moved
// down to stand in the middle of maxLines lines.
void wrapText(const char* text, const WrapExtras& extras, int font, int width, int maxLines, bool centre,
              WrappedLines& lines);
void wrapText(const char* text, int font, int width, int maxLines, bool centre, WrappedLines& lines);

// wrapText with 16 lines and no centring, the filled lines joined into out (outSize bytes, cut
// and terminated) with the two characters "\n" (a backslash and an n) between them.
void wrapTextJoined(int font, const char* text, char* out, size_t outSize, int width);

// Replaces every occurrence of pattern in text, scanning left to right and going on after each
// replacement; returns the number of replacements. The result is cut to 511 characters and to
// the text's capacity (bytes, terminator included). An empty pattern changes nothing.
uint16_t replaceAllInText(char* text, size_t capacity, const char* pattern, const char* replacement);

}  // namespace core
