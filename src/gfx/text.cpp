// Text drawing and measuring of the display. Texts are single-byte strings; backslash-n, CR LF and
// a lone CR or LF start a new line, backslash-p ends the text (a page end). Outline fonts go to
// the font system; bitmap fonts are colour-keyed glyph rectangles of one catalogue picture.
#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/font_system.h"
#include "gfx/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

namespace gfx {
namespace {

// LineTwo and LineOne both start a new line and differ in how many bytes the mark takes; a reader
// has to skip the second byte of a LineTwo or Page mark itself.
enum class Mark { None, Page, LineTwo, LineOne };

// p[1] is read only after p[0] has matched a character other than the terminator, so a mark test
// on the last byte stays inside the string. CR LF is tested before the lone CR, or it would count
// as two new lines.
Mark markAt(const char* p) {
    if (p[0] == '\\' && p[1] == 'p') return Mark::Page;
    if ((p[0] == '\\' && p[1] == 'n') || (p[0] == '\r' && p[1] == '\n')) return Mark::LineTwo;
    if (p[0] == '\r' || p[0] == '\n') return Mark::LineOne;
    return Mark::None;
}

constexpr int kMaxEffectLength = 32;
// One row per text length, packed as a triangle: the row of length n starts at n * (n - 1) / 2 and
// has n entries. Row 32 starts at 496 and ends at 527.
constexpr int kArchEntries = kMaxEffectLength * (kMaxEffectLength + 1) / 2;  // 528

// The rows of the small arch that are fixed by design; the other rows are a sine arch whose
// height grows with the length between them.
struct ArchRow {
    int length;
    std::array<int, 16> firstHalf;
};
// Just the rising half is stored, the middle character included: length 5 holds 0, 4, 5 and is
// read as 0, 4, 5, 4, 0.
constexpr ArchRow kFixedRows[] = {
    {3, {0, 4}},
    {5, {0, 4, 5}},
    {7, {0, 4, 7, 8}},
    {8, {0, 5, 9, 12}},
    {16, {0, 5, 8, 11, 14, 16, 18, 19}},
    {32, {0, 3, 6, 9, 12, 14, 16, 18, 20, 22, 23, 24, 25, 26, 27, 27}},
};

std::array<int, kArchEntries> buildSmallArch() {
    std::array<int, kArchEntries> table{};
    constexpr int peaks[][2] = {{2, 0}, {3, 4}, {5, 5}, {7, 8}, {8, 12}, {16, 19}, {32, 27}};
    // Rows 1 and 2 stay zero, so texts that short are not bent; starting at 3 also keeps n - 1
    // from being zero in the sine below.
    for (int n = 3; n <= kMaxEffectLength; ++n) {
        int* row = &table[static_cast<size_t>(n * (n - 1) / 2)];
        const ArchRow* fixed = nullptr;
        for (const ArchRow& r : kFixedRows)
            if (r.length == n) fixed = &r;
        double peak = 0;
        for (size_t k = 0; k + 1 < std::size(peaks); ++k) {
            if (n >= peaks[k][0] && n <= peaks[k + 1][0]) {
                // The peak is interpolated linearly between neighbouring lengths of the list:
                // length 12 lies halfway between 8 (12) and 16 (19) and gets 15.5. A length that
                // ends one span and begins the next gets the same value from both.
                peak = peaks[k][1] + double(peaks[k + 1][1] - peaks[k][1]) * (n - peaks[k][0]) / (peaks[k + 1][0] - peaks[k][0]);
            }
        }
        for (int i = 0; i < n; ++i) {
            // Counting from the nearer end makes the arch symmetrical. For length 4 the peak is
            // 4.5, and the row becomes 0, 4, 4, 0, since 4.5 * sin(60 degrees) rounds to 4.
            const int mirrored = std::min(i, n - 1 - i);
            row[i] = fixed ? fixed->firstHalf[static_cast<size_t>(mirrored)]
                           : static_cast<int>(std::lround(peak * std::sin(3.14159265358979 * mirrored / (n - 1))));
        }
    }
    return table;
}

const std::array<int, kArchEntries>& smallArch() {
    // Built on the first call and kept, so the sines are computed once.
    static const std::array<int, kArchEntries> table = buildSmallArch();
    return table;
}

}  // namespace

// Looks up the arch row of the length and turns it by the kind: 1 and 2 lift the middle of the
// text, since y grows downwards, -1 lowers it and -2 lowers it twice as far. Position 2 of 5
// characters reads entry 10 + 2, which is 5, and gives -5 for kind 1 and 10 for kind -2. Lengths
// and positions out of range give 0, which also keeps the index inside the table.
int textEffectOffset(int kind, int length, int position) {
    if (length < 1 || length > kMaxEffectLength || position < 0 || position >= length) return 0;
    const int arch = smallArch()[static_cast<size_t>(length * (length - 1) / 2 + position)];
    switch (kind) {
        case 1:
        case 2: return -arch;
        case -1: return arch;
        case -2: return 2 * arch;
        default: return 0;
    }
}

namespace {

// Sums run in 64 bits, so that no glyph record makes them overflow; results are cut to int.
int toInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

}  // namespace

// Walks the text with pen, the start of the next glyph, and extent, the right edge reached so far.
// With advance 8, width 7, bearing 0 and spacing 1, two glyphs bring extent to 8 and then 17, and
// taking off the last spacing gives 16.
int bitmapTextWidth(const BitmapFont& f, const char* text, bool* lineMark) {
    int64_t pen = 0, extent = 0, widest = 0, previousAdvance = 0, previousWidth = 0;
    bool seen = false;
    for (const char* p = text; *p; ++p) {
        const Mark mark = markAt(p);
        if (mark == Mark::Page) {
            if (lineMark) *lineMark = seen;
            return toInt(std::max(widest, extent));
        }
        if (mark == Mark::LineTwo || mark == Mark::LineOne) {
            widest = std::max(widest, extent);
            pen = extent = previousAdvance = previousWidth = 0;
            seen = true;
            if (mark == Mark::LineTwo) {
                ++p;
                continue;
            }
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        int64_t next = 0;
        if (c == ' ') {
            // A glyph drawn wider than its advance pushes the space to the right by the
            // difference. After a space both previous values are equal, so a second space gets no
            // such correction.
            next = pen + int64_t{f.spacing} + f.spaceWidth + (previousWidth - previousAdvance);
            extent = (next < extent ? extent : pen) + int64_t{f.spacing} + f.spaceWidth;
            previousAdvance = previousWidth = f.spaceWidth;
        } else {
            const Glyph& g = f.glyphs[c];
            next = pen + int64_t{g.advance} - g.bearing + f.spacing;
            // A glyph whose successor would start left of the edge already reached extends that
            // edge instead of the pen position, so a narrow glyph after a wide one cannot shrink
            // the line.
            extent = (next < extent ? extent : pen) + int64_t{g.width} - g.bearing + f.spacing;
            previousAdvance = g.advance;
            previousWidth = g.width;
        }
        pen = next;
    }
    if (lineMark) *lineMark = seen;
    return toInt(seen ? widest - f.spacing : extent - f.spacing);
}

// Each finished line adds the baseline height plus the deepest reach of its glyphs below the
// baseline. That reach is collected on the first line; later lines add the baseline alone.
int bitmapBlockHeight(const BitmapFont& f, const char* text) {
    int64_t sum = 0, line = 0;
    bool seen = false;
    for (const char* p = text; *p; ++p) {
        const Mark mark = markAt(p);
        if (mark == Mark::Page) return toInt(f.baseline + sum + line);
        if (mark == Mark::LineTwo || mark == Mark::LineOne) {
            sum += f.baseline + line;
            line = 0;
            seen = true;
            if (mark == Mark::LineTwo) ++p;
            continue;
        }
        const Glyph& g = f.glyphs[static_cast<unsigned char>(*p)];
        if (*p != ' ' && !seen) line = std::max(line, int64_t{g.height} - g.top);
    }
    return toInt(seen ? sum : f.baseline + line);
}

// Takes the deepest glyph of the whole text up to a page mark, not of one line, so that drawText
// moves down by the same step at each line mark. Glyphs ending above the baseline cannot reduce
// the result, because the reach starts at 0.
int bitmapLineHeight(const BitmapFont& f, const char* text) {
    int64_t line = 0;
    for (const char* p = text; *p; ++p) {
        if (markAt(p) == Mark::Page) return toInt(f.baseline + line);
        if (*p == ' ') continue;
        const Glyph& g = f.glyphs[static_cast<unsigned char>(*p)];
        line = std::max(line, int64_t{g.height} - g.top);
    }
    return toInt(f.baseline + line + 1);
}

// A font system set on this display takes precedence over the program's one. The result can be
// null, which outlineFont checks.
FontSystem* Display::fontSystem() const { return fonts_ ? fonts_ : core::appGlobals().fonts; }

// A bitmap font of the catalogue, or none (5010) for a number outside its fonts.
const BitmapFont* Display::bitmapFont(int font) {
    // Number 0 is no font, and fontCount is an exclusive limit: with a count of 10 the valid
    // numbers are 1 to 9.
    if (font < 1 || font >= tables_.fontCount || !tables_.fonts) {
        fail(kErrorNoFont, font);
        return nullptr;
    }
    return &tables_.fonts[font];
}

// Outline fonts take the lowest numbers, shifted by one: with 5 of them, fonts 1 to 5 become 0 to
// 4, and font 6 gives -1, which sends the caller to the bitmap font.
int Display::outlineFont(int font) {
    FontSystem* fonts = fontSystem();
    return fonts && font >= 1 && font - 1 < fonts->fontCount() ? font - 1 : -1;
}

bool Display::drawText(int font, int target, int x, int y, const char* text, int alignment, int effect) {
    if (!text) return false;
    // The catalogue must know the number even when an outline font draws the text, so this check
    // comes first.
    const BitmapFont* f = bitmapFont(font);
    if (!f) return false;
    if (const int outline = outlineFont(font); outline >= 0) {
        FontSystem& fonts = *fontSystem();
        const int width = fonts.fontTextWidth(outline, text);
        if (alignment == 1) x -= width / 2;
        if (alignment == 2) x -= width;
        if (alignment >= 0 && alignment <= 2) fonts.fontDrawText(*this, target, outline, text, x, y);
        return true;
    }
    // Checked after the outline branch, because a catalogue record needs a picture only when its
    // own glyphs are drawn.
    if (f->graphic <= 0) return fail(kErrorNoFont, font);
    // The length is in bytes and includes any marks; a text of more than 32 is drawn straight, as
    // the arch table has no row for it.
    const int length = static_cast<int>(std::strlen(text));
    bool effects = effect != 0 && length <= kMaxEffectLength;
    if (alignment == 1 || alignment == 2) {
        bool lineMark = false;
        const int width = bitmapTextWidth(*f, text, &lineMark);
        // The width describes the text as one line, so an aligned text with line marks keeps x as
        // its left edge and loses its effect.
        if (lineMark) {
            effects = false;
        } else {
            x -= alignment == 2 ? width : width / 2;
        }
    }
    int64_t pen = x, lineY = y, previousAdvance = 0, previousWidth = 0;
    int position = 0;
    for (const char* p = text; *p; ++p) {
        const Mark mark = markAt(p);
        if (mark == Mark::Page) return true;
        if (mark == Mark::LineTwo || mark == Mark::LineOne) {
            // textLineHeight looks at the whole text, so the lines are evenly spaced.
            lineY += textLineHeight(font, text);
            pen = x;
            previousAdvance = previousWidth = 0;
            if (mark == Mark::LineTwo) ++p;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        const int offset = effects ? textEffectOffset(effect, length, position) : 0;
        // Spaces take a position in the arch too, as they count in length.
        ++position;
        if (c == ' ') {
            pen += int64_t{f->spacing} + f->spaceWidth + (previousWidth - previousAdvance);
            previousAdvance = previousWidth = f->spaceWidth;
            continue;
        }
        const Glyph& g = f->glyphs[c];
        if (g.width > 0 && g.height > 0 &&
            !blitGraphicKeyed(f->graphic, g.x, g.y, g.width, g.height, target, toInt(pen - g.bearing),
                              toInt(lineY + f->baseline - g.top + offset))) {
            return fail(kErrorImage, font);
        }
        // The same step as in bitmapTextWidth; the two must change together, or centred and
        // right-aligned texts shift.
        pen = pen - g.bearing + g.advance + f->spacing;
        previousAdvance = g.advance;
        previousWidth = g.width;
    }
    return true;
}

// The outline font answers when it gives a value other than 0; otherwise the bitmap font of the
// same number.
int Display::measureText(int font, const char* text, int (FontSystem::*outline)(int, const char*),
                         int (*bitmap)(const BitmapFont&, const char*)) {
    if (!text) return -1;
    const BitmapFont* f = bitmapFont(font);
    if (!f) return -1;
    if (const int number = outlineFont(font); number >= 0) {
        // The caller picks the measurement by passing a member function of the font system, which
        // is called with the zero-based outline number, while the bitmap function gets the
        // catalogue record.
        const int value = (fontSystem()->*outline)(number, text);
        if (value != 0) return value;
    }
    return bitmap(*f, text);
}

int programDisplayTextWidth(int font, const char* text) {
    Display* display = core::appGlobals().display;
    if (display && display->opened()) return display->textWidth(font, text);
    // Counts bytes, so "abc" is 24 pixels wide.
    return static_cast<int>(std::strlen(text)) * 8;
}

int Display::textWidth(int font, const char* text) {
    // The lambda fits bitmapTextWidth to the two-argument form measureText takes and drops the
    // line mark answer.
    return measureText(font, text, &FontSystem::fontTextWidth,
                       [](const BitmapFont& f, const char* t) { return bitmapTextWidth(f, t, nullptr); });
}

int Display::textBlockHeight(int font, const char* text) {
    return measureText(font, text, &FontSystem::textHeight, bitmapBlockHeight);
}

// Outline fonts answer this and textBlockHeight with the same textHeight; only the bitmap rule
// differs.
int Display::textLineHeight(int font, const char* text) {
    return measureText(font, text, &FontSystem::textHeight, bitmapLineHeight);
}

// Copies the text into result, puts in line and page marks where a line reaches the width, and
// returns the number of pages. The line being filled is kept apart and measured again for each
// character. A height of -1 means no page limit.
int Display::wrapTextToWidth(int font, const char* text, char* out, size_t outSize, int width, int height) {
    if (!text || !out || outSize == 0) return 0;
    out[0] = '\0';
    const int lineHeight = textBlockHeight(font, text);
    // A negative height means that the font is unknown; the caller gets an empty text and no
    // pages.
    if (lineHeight < 0) return 0;
    std::string result;
    std::string line;           // the current line as measured
    size_t rememberedSpace = std::string::npos;  // in result, within the current line
    int lines = 1, pages = text[0] ? 1 : 0;
    // Starts a new line with a mark at `at` in result (replacing `replace` characters).
    auto newLine = [&](size_t at, size_t replace) {
        ++lines;
        // The line about to start is already counted: with lines of 20 and a height of 50, the
        // third would need 60, so it becomes the first line of a new page.
        const bool page = height != -1 && height < lines * lineHeight;
        result.replace(at, replace, page ? "\\p" : "\\n");
        if (page) {
            lines = 1;
            ++pages;
        }
    };
    for (const char* p = text; *p; ++p) {
        const Mark mark = markAt(p);
        if (mark != Mark::None) {
            // Marks of the source are copied as they stand and count towards the page; measuring
            // starts again after them.
            result.append(p, mark == Mark::LineOne ? 1 : 2);
            if (mark == Mark::Page) {
                lines = 1;
                ++pages;
            } else {
                ++lines;
            }
            if (mark != Mark::LineOne) ++p;
            line.clear();
            rememberedSpace = std::string::npos;
            continue;
        }
        if (*p == ' ') {
            if (textWidth(font, (line + ' ').c_str()) < width) {
                rememberedSpace = result.size();
                result += ' ';
                line += ' ';
            } else {
                // A space that does not fit is dropped and the mark takes its place, so the new
                // line does not begin with a blank.
                newLine(result.size(), 0);
                line.clear();
                rememberedSpace = std::string::npos;
            }
            continue;
        }
        // The first character of a line is accepted whatever its width, so a very small width
        // gives one character per line instead of empty lines.
        if (!line.empty() && textWidth(font, (line + *p).c_str()) >= width) {
            if (rememberedSpace != std::string::npos) {
                // The word is copied before the mark goes in, because the mark is one byte longer
                // than the space and shifts what follows. With "ab cd" and a next character e that
                // does not fit, the space becomes a line mark and the current line is "cde".
                const std::string word = result.substr(rememberedSpace + 1);
                newLine(rememberedSpace, 1);
                line = word + *p;
                result += *p;
                rememberedSpace = std::string::npos;
                if (textWidth(font, line.c_str()) >= width) {
                    newLine(result.size(), 0);
                    line.clear();
                }
                continue;
            }
            // No space to go back to: the word is broken before this character.
            newLine(result.size(), 0);
            line.clear();
        }
        result += *p;
        line += *p;
    }
    // A mark at the very end would open an empty line or page, so it is removed, and a page mark
    // takes its page off the count.
    if (result.size() >= 2 && result[result.size() - 2] == '\\' && (result.back() == 'n' || result.back() == 'p')) {
        if (result.back() == 'p') --pages;
        result.resize(result.size() - 2);
    }
    // Text beyond the buffer is cut off, while the returned page count still covers the whole
    // result.
    const size_t n = std::min(result.size(), outSize - 1);
    std::memcpy(out, result.data(), n);
    out[n] = '\0';
    return pages;
}

// Pages count from 0. With "ab\pcd" page 1 copies "cd" and returns 1, page 0 copies "ab" and
// returns 0, and page 2 also returns 0 but leaves out empty. Missing arguments give -1.
int Display::extractTextPage(int page, const char* text, char* out, size_t outSize) {
    if (!text || !out || outSize == 0) return -1;
    out[0] = '\0';
    int current = 0;
    const char* start = text;
    for (const char* p = text;; ++p) {
        const bool end = *p == '\0';
        // The end of the text closes the last page just as a page mark closes the earlier ones.
        if (end || markAt(p) == Mark::Page) {
            if (current == page) {
                const size_t n = std::min(static_cast<size_t>(p - start), outSize - 1);
                std::memcpy(out, start, n);
                out[n] = '\0';
                return page >= 1 ? 1 : 0;
            }
            if (end) return 0;
            ++current;
            start = p + 2;
            ++p;
        }
    }
}

}  // namespace gfx
