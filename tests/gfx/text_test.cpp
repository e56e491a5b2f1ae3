// Bitmap-font text: measuring, drawing with alignment and effects, wrapping and pages, and the
// refusal of font numbers outside the catalogue, in both pixel formats.
#include "display_fixture.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr int kBaseline = 10;
constexpr int kSpacing = 1;
constexpr int kSpaceWidth = 4;

// Glyph 'a': 5 x 8, advance 5; 'b': 7 x 8 with advance 5 (2 wider than its advance); 'c': 3 x 12
// reaching 4 below the baseline. Sheet graphic 1 is a blank picture filled white.
datakit::CatalogueFont testFont() {
    datakit::CatalogueFont f;
    f.graphic = 1;
    f.baseline = kBaseline;
    f.spaceWidth = kSpaceWidth;
    f.spacing = kSpacing;
    // The fifth value is the height above the baseline and the sixth the advance: 'c' is 12 high
    // with 8 above, so 4 hang below.
    f.glyphs['a'] = {0, 0, 5, 8, 8, 5, 0};
    f.glyphs['b'] = {8, 0, 7, 8, 8, 5, 0};
    f.glyphs['c'] = {16, 0, 3, 12, 8, 4, 0};
    return f;
}

class Text : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 64, 16)};
        // Two equal fonts make 1 and 2 the valid numbers, so 0 and 3 are the nearest ones to
        // refuse.
        catalogue.fonts = {testFont(), testFont()};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1)) << harness.display->lastError;
        // Glyph pixels must be nonzero, since top() and span() take zero for undrawn.
        harness.fillGraphic(1, 0xFFFF & ~0x8000);
        harness.fillGraphic(0, 0);
    }
    gfx::Display& display() { return *harness.display; }
    // The topmost drawn row in column x, or -1.
    int top(int x) const {
        for (int y = 0; y < 100; ++y)
            if (harness.backPixel(x, y) != 0) return y;
        return -1;
    }
    // The leftmost and rightmost drawn columns of row y.
    std::pair<int, int> span(int y) const {
        // A row with nothing drawn gives {INT_MAX, -1}, which no real span can equal.
        int left = INT_MAX, right = -1;
        for (int x = 0; x < 300; ++x) {
            if (harness.backPixel(x, y) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        return {left, right};
    }
    gfxtest::DisplayHarness harness;
};

TEST_P(Text, MeasuresTheFirstLineUnlessThePageEnds) {
    EXPECT_EQ(display().textWidth(1, "a"), 5);
    EXPECT_EQ(display().textWidth(1, "a\\nbbbb"), display().textWidth(1, "a"));
    // Text closed by the page mark is measured beyond its first line: the result follows bbbb plus
    // one spacing, not the shorter a. The marks are a backslash and a letter in the text itself; a
    // real line break splits too.
    EXPECT_EQ(display().textWidth(1, "a\r\nbbbb\\p"), display().textWidth(1, "bbbb") + kSpacing);
    EXPECT_EQ(display().textLineHeight(1, "ac"), display().textLineHeight(1, "ac\\p") + 1);
    EXPECT_EQ(display().textLineHeight(1, "ac\\p"), kBaseline + 4);
    EXPECT_EQ(display().textBlockHeight(1, "a"), kBaseline);
    EXPECT_EQ(display().textBlockHeight(1, "ac\\nc"), kBaseline + 4);
}

TEST_P(Text, RefusesFontNumbersOutsideTheCatalogue) {
    for (int font : {0, -1, 3, INT_MAX, INT_MIN}) {
        // Cleared in each round, or the error of the round before would satisfy the check.
        display().lastError = 0;
        EXPECT_EQ(display().textWidth(font, "a"), -1) << font;
        EXPECT_EQ(display().lastError, gfx::kErrorNoFont) << font;
        EXPECT_FALSE(display().drawText(font, 0, 10, 10, "a", 0, 0)) << font;
        EXPECT_EQ(display().textBlockHeight(font, "a"), -1) << font;
    }
    EXPECT_EQ(display().textWidth(2, "a"), 5);
    EXPECT_EQ(display().textWidth(1, nullptr), -1);
}

TEST_P(Text, ASpaceAfterAWideGlyphMovesFurther) {
    // Row 5 cuts through the letters, which fill rows 2 to 9. Both letters advance by 5, so the
    // shift of 2 comes from the space making up for the part of 'b' beyond its advance, 7 - 5.
    ASSERT_TRUE(display().drawTextLeft(1, 0, 0, "a a"));
    const int afterNarrow = span(5).second;
    harness.fillGraphic(0, 0);
    ASSERT_TRUE(display().drawTextLeft(1, 0, 0, "b a"));
    EXPECT_EQ(span(5).second, afterNarrow + 2);
    EXPECT_EQ(top(0), kBaseline - 8);
}

TEST_P(Text, AlignsSingleLinesAndDrawsSeveralLinesFromTheLeft) {
    ASSERT_TRUE(display().drawTextRight(1, 100, 0, "ab"));
    // The x given is the column after the text: 'a' takes 87 to 91, one column is spacing, 'b'
    // takes 93 to 99.
    EXPECT_EQ(span(4).second, 99);
    harness.fillGraphic(0, 0);
    ASSERT_TRUE(display().drawTextCentred(1, 100, 0, "aa"));
    // The text is 5 + 1 + 5 = 11 wide and 11 / 2 rounds down to 5, so it covers columns 95 to 105.
    EXPECT_EQ(span(4), std::make_pair(100 - 11 / 2, 100 - 11 / 2 + 10));
    harness.fillGraphic(0, 0);
    ASSERT_TRUE(display().drawTextRight(1, 100, 0, "a\\naa"));
    EXPECT_EQ(span(4).first, 100);
    const int secondLine = display().textLineHeight(1, "a\\naa");
    EXPECT_EQ(span(4 + secondLine), std::make_pair(100, 110));
}

TEST_P(Text, ArchEffectRaisesTheMiddleLetters) {
    // Letters start 6 columns apart with their tops on row 42. Effect 1 lifts letters 1, 2 and 3
    // by 4, 5 and 4; effect -2 turns the arch over and doubles it, so the middle letter sits 10
    // lower.
    ASSERT_TRUE(display().drawText(1, 0, 0, 40, "aaaaa", 0, 1));
    const int base = 40 + kBaseline - 8;
    const int step = 5 + kSpacing;
    EXPECT_EQ(top(0), base);
    EXPECT_EQ(top(step), base - 4);
    EXPECT_EQ(top(2 * step), base - 5);
    EXPECT_EQ(top(3 * step), base - 4);
    harness.fillGraphic(0, 0);
    ASSERT_TRUE(display().drawText(1, 0, 0, 40, "aaaaa", 0, -2));
    EXPECT_EQ(top(2 * step), base + 10);
    harness.fillGraphic(0, 0);
    // With 33 letters the middle one, index 16 at column 96, is no longer lifted.
    ASSERT_TRUE(display().drawText(1, 0, 0, 40, std::string(33, 'a').c_str(), 0, 1));
    EXPECT_EQ(top(16 * step), base);
}

TEST_P(Text, WrapsAtSpacesIntoLinesAndPages) {
    const int width = display().textWidth(1, "aaa aaa") + 2;
    char out[64];
    // The return value is the number of pages; a height of -1 sets no limit, so both lines stay on
    // one page.
    EXPECT_EQ(display().wrapTextToWidth(1, "aaa aaa aaa", out, sizeof out, width, -1), 1);
    EXPECT_STREQ(out, "aaa aaa\\naaa");
    const int oneLine = display().textBlockHeight(1, "aaa aaa aaa");
    EXPECT_EQ(display().wrapTextToWidth(1, "aaa aaa aaa", out, sizeof out, width, oneLine), 2);
    EXPECT_STREQ(out, "aaa aaa\\paaa");
    // The wrapped text needs 13 bytes with its terminator, so the upper half of out is free to
    // receive the page.
    EXPECT_EQ(display().extractTextPage(1, out, out + 32, 32), 1);
    EXPECT_STREQ(out + 32, "aaa");
    EXPECT_EQ(display().extractTextPage(0, out, out + 32, 32), 0);
    EXPECT_STREQ(out + 32, "aaa aaa");
    // A page past the last returns 0, as page 0 does.
    EXPECT_EQ(display().extractTextPage(5, out, out + 32, 32), 0);
    // A small output buffer is cut and terminated.
    char small[5];
    display().wrapTextToWidth(1, "aaa aaa aaa", small, sizeof small, width, -1);
    EXPECT_STREQ(small, "aaa ");
}

INSTANTIATE_TEST_SUITE_P(Formats, Text, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
