// The demo fonts fit the places the game sets their texts in: drawn at a text's y, every glyph
// pixel, shadow included, stays inside the rows between that line and the next (the tooltip's
// 12-pixel lines of small text, the item tooltip's name above its rule 15 pixels down, the
// 16-pixel lines of the information popup), and the level-up lines fit the hero's portrait.
#include "datakit/catalogue_writer.h"
#include "datakit/panel_texts.h"
#include "gfx/display_fixture.h"
#include "gfx/font_system.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Capitals, ascenders and descenders.
constexpr const char* kSample = "Hbdfhklt gjpqy Footman";
constexpr int kOutlineFonts = 45;

class DemoFonts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::fileExists(kDejaVu)) GTEST_SKIP() << "no DejaVu fonts";
        ASSERT_TRUE(datakit::writeDemoFonts(install_.path()));
        ASSERT_TRUE(fonts_.loadFonts("English\\Font.ini"));
        ASSERT_EQ(fonts_.fontCount(), kOutlineFonts);
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 8, 8)};
        catalogue.fonts.resize(kOutlineFonts);  // the display takes font numbers up to the catalogue's count
        ASSERT_TRUE(harness_.open(catalogue, {}));
        harness_.display->setFontSystem(&fonts_);
    }
    void TearDown() override {
        if (harness_.display) harness_.display->setFontSystem(nullptr);
    }
    // The first and last rows, relative to y, that a text drawn at (x, y) paints; -1 for none.
    void paintedRows(int font, int y, const char* text, int& top, int& bottom) {
        harness_.fillGraphic(0, 0);
        {
            platform::RecursiveLock hold(harness_.display->displayLock());
            ASSERT_TRUE(harness_.display->drawTextLeft(font, 20, y, text));
        }
        top = bottom = -1;
        for (int row = 0; row < 100; ++row)
            for (int x = 0; x < 400; ++x)
                if (harness_.backPixel(x, row) != 0) {
                    if (top < 0) top = row - y;
                    bottom = row - y;
                    break;
                }
    }

    testsupport::TempFolder install_;
    testsupport::ScopedWorkingFolder working_{install_.path()};
    gfx::FontSystem fonts_;
    gfxtest::DisplayHarness harness_;
};

TEST_F(DemoFonts, EveryLineStaysInsideTheRowsTheGameGivesIt) {
    const struct {
        int font;
        int rows;
        const char* where;
    } cases[] = {
        {2, 12, "small text: tooltip lines 12 apart, the panel's values 14 apart"},
        {5, 15, "names: the item tooltip's name above its rule 15 pixels down, the panel's 20-pixel name box"},
        {16, 15, "the item tooltip's gold name"},
        {20, 15, "the item tooltip's description lines, 15 apart"},
        {14, 16, "the information popup's lines, 16 apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        int top = 0, bottom = 0;
        paintedRows(c.font, 40, kSample, top, bottom);
        ASSERT_GE(bottom, 0) << "font " << c.font << " draws";
        EXPECT_GE(top, 0) << "font " << c.font << " starts at the text's y";
        EXPECT_LT(bottom, c.rows) << "font " << c.font << " ends before the next line";
    }
}

TEST_F(DemoFonts, TheLevelUpLinesFitTheHerosPortrait) {
    constexpr int kPortraitWidth = 98;
    const std::map<int, std::string> texts = datakit::panelGameTexts(false);
    for (int number : {768, 769, 770}) {
        ASSERT_EQ(texts.count(number), 1u) << number;
        platform::RecursiveLock hold(harness_.display->displayLock());
        const int width = harness_.display->textWidth(2, texts.at(number).c_str());
        EXPECT_GT(width, 0) << texts.at(number);
        EXPECT_LE(width, kPortraitWidth) << texts.at(number);
    }
}

}  // namespace
