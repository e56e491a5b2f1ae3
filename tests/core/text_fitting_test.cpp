/*
 * Checks how text is split into words, fitted to a pixel width, wrapped into fixed-size lines,
 * joined with line break escapes and altered by replacement. A made-up width function replaces
 * real fonts, so the expected breaks can be worked out by counting characters. The wrap helper
 * lays out into prefilled lines and returns them without the empty tail, which lets the table
 * compare plain lists. The width source is global: it must be set before any fitting and is reset
 * after each test.
 */
#include "core/text_fitting.h"

#include "core/text_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// 10 pixels a character, "W" 30.
int testWidth(int /*font*/, const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c) width += *c == 'W' ? 30 : 10;
    return width;
}

class TextFitting : public testing::Test {
protected:
    void SetUp() override { core::setTextWidthSource(testWidth); }
    void TearDown() override { core::setTextWidthSource(nullptr); }
};

using Lines = std::vector<std::string>;

// The lines up to the last filled one.
Lines usedLines(const core::WrappedLines& lines) {
    // Empty lines ahead of filled ones are kept, since they show how far centring moved the text.
    Lines result;
    for (const auto& line : lines) result.emplace_back(line);
    while (!result.empty() && result.back().empty()) result.pop_back();
    return result;
}

Lines wrap(const char* text, int width, int maxLines, bool centre = false, const core::WrapExtras& extras = {}) {
    core::WrappedLines lines;
    // Prefilled with a letter, so a line that wrapText leaves unwritten turns up as text instead
    // of passing for an empty one.
    std::memset(lines, 'z', sizeof lines);
    core::wrapText(text, extras, 0, width, maxLines, centre, lines);
    // A line has 64 bytes including its terminator, which leaves 63 characters.
    for (const auto& line : lines) EXPECT_LT(std::strlen(line), 64u);
    return usedLines(lines);
}

TEST_F(TextFitting, NthWord) {
    struct Case {
        const char* text;
        int index;
        const char* word;
        int after;  // offset after the word, -1 for none
    };
    // Only blanks separate words; a tab or line break stays inside one. The offset points just
    // past the word: in "  one  two" the second word starts at 7 and ends at 10. A missing word or
    // a negative index gives null and an empty output.
    for (const Case& c : {Case{"  one  two", 1, "two", 10}, Case{"  one  two", 0, "one", 5}, Case{"  one  two", 2, "", -1},
                          Case{"a\tb c\nd", 0, "a\tb", 3}, Case{"a\tb c\nd", 1, "c\nd", 7}, Case{"", 0, "", -1},
                          Case{"   ", 0, "", -1}, Case{"one", -1, "", -1}}) {
        char out[16] = "stale";
        const char* after = core::nthWord(c.text, c.index, out, sizeof out);
        EXPECT_STREQ(out, c.word) << c.text << " " << c.index;
        EXPECT_EQ(after ? after - c.text : -1, c.after) << c.text << " " << c.index;
    }
    // Three characters and the terminator fit. The word is cut, but the call still counts as a
    // success.
    char small[4];
    EXPECT_NE(core::nthWord("wordy", 0, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "wor");
}

TEST_F(TextFitting, FitWordsToWidth) {
    struct Case {
        const char* text;
        int width;
        const char* line;
        int after;
    };
    // The width is inclusive: "one two" is 7 x 10 = 70 pixels and fits 70, while 69 leaves only
    // "one". The first word is taken however wide it is, as WWW with 90 pixels in a width of 10,
    // so a caller that loops always moves forward.
    for (const Case& c : {Case{"one two three", 70, "one two", 7}, Case{"one two three", 69, "one", 3},
                          Case{"  one two", 200, "one two", 9}, Case{"WWW next", 10, "WWW", 3},
                          Case{"   ", 100, "", -1}, Case{"", 100, "", -1}}) {
        char out[64] = "stale";
        const char* after = core::fitWordsToWidth(0, c.text, c.width, out, sizeof out);
        EXPECT_STREQ(out, c.line) << c.text << " " << c.width;
        EXPECT_EQ(after ? after - c.text : -1, c.after) << c.text << " " << c.width;
    }
    // The output's size ends the line as the width does.
    const char* text = "one two three";
    // Exactly "one two" and its terminator. The third word is left for the next call rather than
    // cut.
    char out[8];
    EXPECT_EQ(core::fitWordsToWidth(0, text, 1000, out, sizeof out), text + 7);
    EXPECT_STREQ(out, "one two");
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    int maxLines;
    bool centre;
    Lines expected;
};

// GoogleTest finds this by its name and prints the case name in a failure instead of the raw bytes
// of the struct.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapText : public TextFitting, public testing::WithParamInterface<WrapCase> {};

TEST_P(WrapText, LaysOutLines) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrap(c.text.c_str(), c.width, c.maxLines, c.centre), c.expected);
}

// Longer than a line can hold: the wrap case expects 63 characters, and the other 37 are dropped
// rather than moved to the next line.
const std::string kLongWord(100, 'q');

// The line count is capped at 16 before centring, and the text moves down by half the unused
// lines, rounded down: 2 of 6 lines start after 2 empty ones, 2 of 3 do not move, and 1 of 40
// counts as 1 of 16 and starts after 7. In the 63 character case six words take 6 x 9 + 5 = 59
// characters, and a seventh would make 69.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapText,
    testing::Values(
        WrapCase{"TwoWordsFitThenThird", "aa bb cc", 50, 16, false, {"aa bb", "cc"}},
        WrapCase{"WideWordTakesItsOwnLine", "a WWWWWWW b c", 40, 16, false, {"a", "WWWWWWW", "b c"}},
        WrapCase{"BlanksCollapse", "   aa    bb  ", 1000, 16, false, {"aa bb"}},
        WrapCase{"MaxLinesLimits", "aa bb cc dd", 20, 2, false, {"aa", "bb"}},
        WrapCase{"ZeroLines", "aa bb", 100, 0, false, {}},
        WrapCase{"EmptyText", "", 100, 16, false, {}},
        WrapCase{"LongWordCutToLineAndNextWordContinues", "x " + kLongWord + " y", 100000, 16, false,
                 {"x", std::string(63, 'q'), "y"}},
        WrapCase{"LinesStayWithin63Characters",
                 "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi", 100000, 16, false,
                 {"abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi", "abcdefghi"}},
        WrapCase{"CentredTwoOfSix", "aa bb", 20, 6, true, {"", "", "aa", "bb"}},
        WrapCase{"CentredNotMovedWhenNearlyFull", "aa bb", 20, 3, true, {"aa", "bb"}},
        WrapCase{"CentredLineCountClampedTo16", "aa", 20, 40, true, {"", "", "", "", "", "", "", "aa"}},
        WrapCase{"LineCountClampedTo16", "a b c d e f g h i j k l m n o p q r s t", 5, 40, false,
                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"}}),
    [](const testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

TEST_F(TextFitting, ExtrasAreAppendedWithOneBlank) {
    // Null and empty extras are skipped without adding a blank, and blanks of their own do not
    // double the separator.
    EXPECT_EQ(wrap("Gold:", 1000, 16, false, {"12", nullptr, "", " more", "x "}), Lines{"Gold: 12 more x"});
    EXPECT_EQ(wrap("Gold: ", 1000, 16, false, {"12"}), Lines{"Gold: 12"});
    // The extras are laid out only after a text.
    EXPECT_EQ(wrap("", 1000, 16, false, {"12"}), Lines{});
    core::WrappedLines lines;
    std::memset(lines, 'z', sizeof lines);
    // The form without extras also accepts a null text and must still empty the lines.
    core::wrapText(nullptr, 0, 100, 16, false, lines);
    EXPECT_EQ(usedLines(lines), Lines{});
}

TEST_F(TextFitting, WrapTextJoinedUsesTheLineBreakEscape) {
    char out[64];
    core::wrapTextJoined(0, "aa bb cc", out, sizeof out, 50);
    // The break is the two characters backslash and n, not a real line break.
    EXPECT_STREQ(out, "aa bb\\ncc");
    core::wrapTextJoined(0, "", out, sizeof out, 50);
    EXPECT_STREQ(out, "");
    // Six characters fit, so the cut falls inside the escape and leaves a lone backslash.
    char small[7];
    core::wrapTextJoined(0, "aa bb cc", small, sizeof small, 50);
    EXPECT_STREQ(small, "aa bb\\");
    // Sixteen full lines and their escapes fit a buffer of 16 x 63 + 15 x 2 + 1 bytes.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "abcdefghi ";
    std::vector<char> big(16 * 63 + 15 * 2 + 1);
    core::wrapTextJoined(0, text.c_str(), big.data(), big.size(), 100000);
    // Each line holds six words, which is 59 characters, so the total is 16 x 59 + 30 = 974 and
    // the remaining words are dropped.
    EXPECT_EQ(std::strlen(big.data()), 16u * 59 + 15 * 2);
}

TEST(ReplaceAllInText, Cases) {
    struct Case {
        std::string text;
        const char* pattern;
        const char* replacement;
        size_t capacity;
        std::string expected;
        int count;
    };
    const std::string k600(600, 'a');
    // Matches are taken from left to right without overlap, and a null replacement deletes.
    // Results stop at 511 characters even in a larger buffer, also when nothing matches. With 600
    // letters doubled, 255 replacements fill 510 characters and the 256th fits only by half, yet
    // it is counted.
    for (const Case& c : {Case{"~NAME~ meets ~NAME~.", "~NAME~", "Orla", 512, "Orla meets Orla.", 2},
                          Case{"aaa", "a", "aa", 512, "aaaaaa", 3},  // replacements are not scanned again
                          Case{"aaaaa", "aa", "b", 512, "bba", 2},
                          Case{"abc", "", "x", 512, "abc", 0},
                          Case{"abc", "b", nullptr, 512, "ac", 1},
                          Case{"abc", "z", "y", 512, "abc", 0},
                          Case{"ab", "b", "0123456789", 8, "a012345", 1},
                          Case{k600, "a", "bb", 1024, std::string(511, 'b'), 256},
                          Case{k600, "z", "y", 1024, std::string(511, 'a'), 0}}) {
        // The extra byte beyond the capacity is a guard that shows any write past the end.
        std::vector<char> buffer(c.capacity + 1, '#');
        std::memcpy(buffer.data(), c.text.c_str(), std::min(c.text.size() + 1, c.capacity));
        EXPECT_EQ(core::replaceAllInText(buffer.data(), c.capacity, c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.text;
        EXPECT_EQ(buffer[c.capacity], '#');
    }
}

}  // namespace
