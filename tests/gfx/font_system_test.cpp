// The outline font system over the installed DejaVu fonts: settings, shared faces and caches,
// the most-recently-used glyph cache, and drawing with the shadow styles in both pixel formats.
#include "display_fixture.h"
#include "gfx/font_system.h"
#include "gfx/images.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Tests that need this font skip themselves when it is not installed.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sections are numbered from 1, while FontSystem's own indexes start at 0. White text with a red
// key colour lets the drawing tests tell glyph pixels from shadow pixels by value.
std::string fontSection(int n, const std::string& file, int size, const std::string& style) {
    return "[FONT." + std::to_string(n) + "]\nPointSize=" + std::to_string(size) +
           "\nBaseline=" + std::to_string(size) +
           "\nColorRed=255\nColorGreen=255\nColorBlue=255\nKeyRed=255\nKeyGreen=0\nKeyBlue=0\nFile=" + file +
           "\nStyle=" + style + "\n";
}

// A working folder with the font file under Fonts\ (and a copy named Other.ttf under English\).
class FontFolder {
public:
    // working is built from folder.path(), so folder must stay declared before it. Destruction
    // runs the other way round, and working goes while the folder still exists.
    FontFolder() : working(folder.path()) {
        folder.makeFolder("Fonts");
        folder.makeFolder("English");
        // Each name exists in one folder only, so a font that loads shows which folder was
        // searched. If either copy fails, available stays false and the tests skip.
        available = platform::copyFile(kDejaVu, folder / "Fonts/DejaVuSans.ttf", false) &&
                    platform::copyFile(kDejaVu, folder / "English/Other.ttf", false);
    }
    // Every call writes the same English/Font.ini, so load one text before writing the next.
    std::string settings(const std::string& text) const { return folder.write("English/Font.ini", text); }
    testsupport::TempFolder folder;
    testsupport::ScopedWorkingFolder working;
    bool available = false;
};

TEST(FontSystem, ReadsFacesCachesAndFontFolders) {
    FontFolder fonts;
    if (!fonts.available) GTEST_SKIP() << "no DejaVu fonts";
    struct Case {
        const char* name;
        std::string settings;
        bool loads;
        // Compared only when loads is true; the zeros in the failing cases are placeholders.
        int fonts, faces, caches;
    };
    // Faces are shared by file, and caches by file and size. In the shared case, sizes 12, 16 and
    // 12 of one file give one face and two caches, and the differing style of the third font does
    // not split its cache. Other.ttf counts as a second face although its bytes equal
    // DejaVuSans.ttf.
    const Case cases[] = {
        {"no fonts", "[FONTSYSTEM]\nNumFonts=0\n", true, 0, 0, 0},
        {"negative count", "[FONTSYSTEM]\nNumFonts=-4\n", true, 0, 0, 0},
        {"shared face and cache",
         "[FONTSYSTEM]\nNumFonts=3\n" + fontSection(1, "DejaVuSans.ttf", 12, "") + fontSection(2, "DejaVuSans.ttf", 16, "") +
             fontSection(3, "DejaVuSans.ttf", 12, "KeyLine"),
         true, 3, 1, 2},
        {"from the language folder", "[FONTSYSTEM]\nNumFonts=2\n" + fontSection(1, "Other.ttf", 12, "") + fontSection(2, "DejaVuSans.ttf", 12, ""),
         true, 2, 2, 2},
        {"missing file", "[FONTSYSTEM]\nNumFonts=1\n" + fontSection(1, "Missing.ttf", 12, ""), false, 0, 0, 0},
        {"path in the name", "[FONTSYSTEM]\nNumFonts=1\n" + fontSection(1, "../Fonts/DejaVuSans.ttf", 12, ""), false, 0, 0, 0},
        {"absurd count", "[FONTSYSTEM]\nNumFonts=99999999\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new system for each case keeps the counts of one from running into the next.
        gfx::FontSystem system;
        const std::string path = fonts.settings(c.settings);
        EXPECT_EQ(system.loadFonts(path.c_str()), c.loads) << c.name;
        if (!c.loads) continue;
        EXPECT_EQ(system.fontCount(), c.fonts) << c.name;
        EXPECT_EQ(system.faceCount(), c.faces) << c.name;
        EXPECT_EQ(system.cacheCount(), c.caches) << c.name;
    }
    gfx::FontSystem system;
    EXPECT_FALSE(system.loadFonts((fonts.folder / "English/None.ini").c_str()));
    ASSERT_TRUE(system.loadFonts(fonts.settings("[FONTSYSTEM]\nNumFonts=1\n" + fontSection(1, "DejaVuSans.ttf", 20, "DropShadowLeft")).c_str()));
    // Section FONT.1 becomes record 0, so with one font loaded index 1 is already out of range.
    EXPECT_EQ(system.fontRecord(0)->style, gfx::kStyleDropShadowLeft);
    EXPECT_EQ(system.fontRecord(0)->keyColour.red, 255);
    EXPECT_EQ(system.fontRecord(1), nullptr);
    // Indexes below and above the range both measure as 0 instead of failing.
    EXPECT_EQ(system.textHeight(-1, "A"), 0);
    EXPECT_EQ(system.fontTextWidth(1, "A"), 0);
    EXPECT_GT(system.textHeight(0, "x"), 10);
    const int width = system.fontTextWidth(0, "AA");
    EXPECT_GT(width, 10);
    system.setLetterSpacing(3);
    // The spacing is added after every letter, the last one included: two letters at 3 make 6.
    EXPECT_EQ(system.fontTextWidth(0, "AA"), width + 6);
}

TEST(FontSystem, GlyphCacheKeepsTheFortyMostRecentlyUsed) {
    FontFolder fonts;
    if (!fonts.available) GTEST_SKIP() << "no DejaVu fonts";
    gfx::FontSystem system;
    ASSERT_TRUE(system.loadFonts(fonts.settings("[FONTSYSTEM]\nNumFonts=1\n" + fontSection(1, "DejaVuSans.ttf", 12, "")).c_str()));
    // Measuring a one-letter string is enough to bring its glyph into the cache, so no display is
    // needed here.
    auto use = [&](char c) { return system.fontTextWidth(0, std::string(1, c).c_str()); };
    int32_t order[gfx::kGlyphCacheEntries];
    ASSERT_EQ(system.cachedGlyphs(0, order, gfx::kGlyphCacheEntries), gfx::kGlyphCacheEntries);
    // A fresh cache already reports all its entries, with -1 in the unused ones.
    EXPECT_EQ(order[0], -1);
    // Runs from 'A' to 'h'. The most recently used glyph comes first, so afterwards 'h' is at the
    // front and 'A' is last, next to be replaced.
    for (char c = 'A'; c < 'A' + 40; ++c) use(c);  // 40 distinct glyphs fill the cache
    use('A');                                      // used again: protected
    use('z');                                      // the 41st replaces the one used longest ago ('B')
    system.cachedGlyphs(0, order, gfx::kGlyphCacheEntries);
    EXPECT_EQ(order[0], system.glyphIndexOf(0, 'z'));
    EXPECT_EQ(order[1], system.glyphIndexOf(0, 'A'));
    // The order is now z, A, then h down to C: 2 + 38 = 40 entries, with 'C' the next to go.
    EXPECT_EQ(order[39], system.glyphIndexOf(0, 'C'));
    for (int32_t g : order) EXPECT_NE(g, system.glyphIndexOf(0, 'B'));
}

class OutlineText : public ::testing::TestWithParam<gfxtest::DeviceCase> {};

TEST_P(OutlineText, DejaVuTextRendersWithItsShadowStyleIntoTheTarget) {
    FontFolder fonts;
    if (!fonts.available) GTEST_SKIP() << "no DejaVu fonts";
    gfx::FontSystem system;
    ASSERT_TRUE(system.loadFonts(fonts.settings("[FONTSYSTEM]\nNumFonts=2\n" + fontSection(1, "DejaVuSans.ttf", 24, "DropShadow") +
                                                fontSection(2, "DejaVuSans.ttf", 24, "KeyLine"))
                                     .c_str()));
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    // Graphic 1 has no picture behind it; it serves as the off-screen target of the second half.
    catalogue.graphics = {gfxtest::picture("", 100, 40)};
    catalogue.fonts.resize(3);  // numbers 1 and 2 are the outline fonts, 3 a bitmap font
    catalogue.fonts[2].graphic = 1;
    ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
    gfx::Display& display = *harness.display;
    // The display keeps using this system, which is declared before the harness and therefore
    // outlives the display.
    display.setFontSystem(&system);
    // Both targets start at 0, so any other value found later was drawn by the text calls.
    harness.fillGraphic(0, 0);
    harness.fillGraphic(1, 0);
    const bool rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
    const uint16_t white = gfx::buildColour(255, 255, 255, rgb555), red = gfx::buildColour(255, 0, 0, rgb555);

    ASSERT_TRUE(display.drawTextLeft(1, 10, 10, "I"));
    // Every pixel left in the full key colour is the shadow of a fully covered glyph pixel one step
    // up and left, which is in the text colour.
    int reds = 0, whites = 0;
    // Starts at 1 because the check looks one pixel up and to the left.
    for (int y = 1; y < 60; ++y)
        for (int x = 1; x < 60; ++x) {
            whites += harness.backPixel(x, y) == white;
            // Only the pure key colour is checked. Blended edge pixels match neither colour and
            // are passed over.
            if (harness.backPixel(x, y) != red) continue;
            ++reds;
            EXPECT_EQ(harness.backPixel(x - 1, y - 1), white) << x << "," << y;
        }
    EXPECT_GT(whites, 10);
    EXPECT_GT(reds, 0);
    // Display font numbers start at 1 and the system's indexes at 0, so number 1 is index 0.
    EXPECT_EQ(display.textWidth(1, "I"), system.fontTextWidth(0, "I"));
    EXPECT_EQ(display.textLineHeight(1, "I"), system.textHeight(0, "I"));
    // Number 3 is past the outline fonts: the catalogue's bitmap font answers.
    EXPECT_EQ(display.textWidth(3, "I"), 0);

    // Key-line text drawn into another graphic leaves the back buffer alone.
    harness.fillGraphic(0, 0);
    // Font 2 is the key-line font and 1 is the graphic drawn into.
    ASSERT_TRUE(display.drawTextOnGraphic(2, 1, 5, 5, "I"));
    reds = whites = 0;
    // Stops one pixel short of each edge of the 100 x 40 graphic, since all four diagonal
    // neighbours are read.
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 99; ++x) {
            whites += harness.graphicPixel(1, x, y) == white;
            EXPECT_EQ(harness.backPixel(x, y), 0);
            if (harness.graphicPixel(1, x, y) != red) continue;
            ++reds;  // a key-line pixel: the glyph lies on one of its four diagonals
            const bool diagonal = harness.graphicPixel(1, x - 1, y - 1) == white || harness.graphicPixel(1, x + 1, y - 1) == white ||
                                  harness.graphicPixel(1, x - 1, y + 1) == white || harness.graphicPixel(1, x + 1, y + 1) == white;
            EXPECT_TRUE(diagonal) << x << "," << y;
        }
    EXPECT_GT(whites, 10);
    EXPECT_GE(reds, 4);
}

// The colour a glyph pixel of level k (coverage / 16, less the lightening) leaves over the
// background: nothing at 0 or below, the text colour from 14, else weight (k + 2) / 16.
uint16_t glyphLevelColour(uint16_t text, uint16_t background, int k, bool rgb555) {
    if (k <= 0) return background;
    if (k >= 14) return text;
    // Mixes one channel in place with weights that add up to 16, rounding down. At k = 6 both
    // weights are 8, so a channel going from 32 to 63 gives (504 + 256) / 16 = 47.
    auto mix = [&](int shift, int mask) { return (((k + 2) * ((text >> shift) & mask) + (14 - k) * ((background >> shift) & mask)) / 16) << shift; };
    // The 555 result carries the top bit as well, because the pixels are compared as whole 16-bit
    // values.
    return rgb555 ? static_cast<uint16_t>(0x8000 | mix(10, 31) | mix(5, 31) | mix(0, 31))
                  : static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}

TEST_P(OutlineText, TheLightenedBlitterDrawsEveryGlyphPixelLevelsWeaker) {
    FontFolder fonts;
    if (!fonts.available) GTEST_SKIP() << "no DejaVu fonts";
    gfx::FontSystem system;
    // Style "None" keeps shadow pixels out, so each pixel is either background or a glyph level.
    ASSERT_TRUE(system.loadFonts(fonts.settings("[FONTSYSTEM]\nNumFonts=1\n" + fontSection(1, "DejaVuSans.ttf", 20, "None")).c_str()));
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    catalogue.fonts.resize(2);  // number 1 is the outline font
    ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
    gfx::Display& display = *harness.display;
    display.setFontSystem(&system);
    const bool rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
    const uint16_t white = gfx::buildColour(255, 255, 255, rgb555), background = gfx::buildColour(64, 128, 192, rgb555);
    constexpr int kWidth = 120, kHeight = 40;
    // Repaints the background on every call, so each pass blends over the same ground. Pixels are
    // stored row by row, so an index means the same position in every result.
    auto draw = [&](int lightening) {
        harness.fillGraphic(0, background);
        system.selectGlyphBlitter(lightening);
        EXPECT_TRUE(display.drawTextLeft(1, 4, 4, "Wave&g"));
        std::vector<uint16_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(harness.backPixel(x, y));
        return pixels;
    };
    // The normal blitter's pixels name their levels (1-13 exactly; 14 and 15 both give the text
    // colour); the lightened one must draw each pixel that many levels lower.
    const std::vector<uint16_t> normal = draw(0);
    for (int lightening : {1, 2, 6, 15}) {
        const std::vector<uint16_t> lightened = draw(lightening);
        int checked = 0;
        for (size_t i = 0; i < normal.size(); ++i) {
            int level = 0;
            // Recovers the level by trying each colour in turn. This works only while the text and
            // background colours are far enough apart for levels 1-14 to give different values.
            for (int k = 1; k <= 14 && level == 0; ++k) {
                if (normal[i] == glyphLevelColour(white, background, k, rgb555)) level = k;
            }
            ASSERT_TRUE(level > 0 || normal[i] == background) << "pixel " << i << " is no glyph level";
            if (level == 0) {
                EXPECT_EQ(lightened[i], background) << lightening << ": pixel " << i;
            } else if (level < 14) {
                ++checked;
                // A difference of 0 or less means background: level 5 lightened by 6 leaves the
                // pixel untouched.
                EXPECT_EQ(lightened[i], glyphLevelColour(white, background, level - lightening, rgb555)) << lightening << ": pixel " << i;
            } else {  // level 14 or 15
                // Levels 14 and 15 look alike in the normal picture, so either origin is accepted.
                // With a lightening of 2 the pixel may show level 12 or 13.
                const uint16_t from14 = glyphLevelColour(white, background, 14 - lightening, rgb555);
                const uint16_t from15 = glyphLevelColour(white, background, 15 - lightening, rgb555);
                EXPECT_TRUE(lightened[i] == from14 || lightened[i] == from15) << lightening << ": pixel " << i;
            }
        }
        // Guards against an empty pass: without enough partly covered pixels the exact comparisons
        // above would prove little.
        EXPECT_GT(checked, 20);
    }
    EXPECT_EQ(draw(15), std::vector<uint16_t>(normal.size(), background)) << "no coverage reaches level 16";
    // Coming straight after the strongest lightening, this also shows that a new selection fully
    // replaces the previous one.
    EXPECT_EQ(draw(-3), normal) << "a negative lightening is the normal blitter";
}

// Runs both tests in 565 and 555, with and without row padding, so a blitter that takes the width
// for the pitch fails in the padded cases.
INSTANTIATE_TEST_SUITE_P(Formats, OutlineText, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace

namespace {

TEST(FontSystem, TheDemoFontsLoadAndDrawThroughTheDemoCatalogue) {
    testsupport::TempFolder install;
    // Makes the relative settings path below resolve inside the install folder.
    testsupport::ScopedWorkingFolder working(install.path());
    if (!platform::fileExists(kDejaVu)) GTEST_SKIP() << "no DejaVu fonts";
    ASSERT_TRUE(datakit::writeDemoGraphics(install.path()));
    ASSERT_TRUE(datakit::writeDemoFonts(install.path()));
    gfx::FontSystem system;
    ASSERT_TRUE(system.loadFonts("English\\Font.ini"));
    EXPECT_EQ(system.fontCount(), 45);
    // The 45 fonts share three faces, since a face is loaded once per file.
    EXPECT_EQ(system.faceCount(), 3);
    gfxtest::DisplayHarness harness;
    // The steps of the harness's open are done by hand, because open writes its own small archive
    // and catalogue instead of using the demo ones.
    ASSERT_TRUE(harness.archives.initArchiveManager());
    ASSERT_GE(harness.archives.openArchive((install / "Assets/Graphixs.xcr").c_str(), false, true), 0);
    harness.display = std::make_unique<gfx::Display>();
    // Has to be a named string: params keeps only the character pointer, which must stay valid
    // until openDisplay has run.
    const std::string catalogue = install / "Orm4Gfx35.xcg";
    gfx::DisplayOpenParams params;
    params.catalogue = catalogue.c_str();
    params.archives = &harness.archives;
    params.windowClass = "KTRClass";
    ASSERT_TRUE(harness.display->openDisplay(params));
    harness.display->stopPresentThread();
    harness.display->setFontSystem(&system);
    // Held for the remaining calls. It is declared last, so it is released before the harness
    // closes the display that owns the lock.
    platform::RecursiveLock hold(harness.display->displayLock());
    EXPECT_EQ(harness.display->textWidth(1, "Valdrekon"), system.fontTextWidth(0, "Valdrekon"));
    // Number 45 is index 44, which catches an off-by-one at the upper end of the outline fonts.
    EXPECT_EQ(harness.display->textWidth(45, "Valdrekon"), system.fontTextWidth(44, "Valdrekon")) << "the last font";
    EXPECT_TRUE(harness.display->drawTextLeft(24, 10, 10, "Valdrekon"));
    EXPECT_TRUE(harness.display->drawTextLeft(2, 10, 40, "Valdrekon"));
    // A number that no font answers to gives -1, unlike the 0 that FontSystem returns for an index
    // out of range.
    EXPECT_EQ(harness.display->textWidth(46, "x"), -1);
    EXPECT_TRUE(harness.display->cursorOn());
}

}  // namespace
