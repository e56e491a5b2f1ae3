// The spell book in a real window: the map viewer plays the demo map in the game screen with side
// 0's demo hero on a virtual 800 x 600 X screen. The spell book key opens the book at (94, 2) on
// the hero's strongest school (Life, all ten spells known); the next-school arrow turns to Light,
// where the hero knows five spells and the other five show the unknown spell's grey icon; a row under
// the pointer fills the right pane with its cost, description and chance lines. The book is saved
// as a PNG picture in the build folder ("spell_book.png").
#include "datakit/hero_file_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "support/map_viewer_window.h"
#include "support/png_file.h"
#include "ui/spell_book_window.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kBookX = 94, kBookY = 2;
// The demo palette's colour of an index of its 6 x 6 x 6 cube or of its greys (216-223).
int64_t paletteColour(int index) {
    if (index >= 216) {
        const int64_t v = 40 + (index - 216) * 30;
        return v << 16 | v << 8 | v;
    }
    return int64_t{index / 36 * 51} << 16 | int64_t{index / 6 % 6 * 51} << 8 | index % 6 * 51;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

class SpellBookRealWindow : public ::testing::Test, protected testsupport::MapViewerWindow {
protected:
    static int64_t shown(int index) { return viewtest::shownDemoColour(paletteColour(index), false); }
    int64_t pixel(int rx, int ry) const { return screen.pixel(kBookX + rx, kBookY + ry); }
    // The pixels of a band of the right pane that are not the page.
    int inkInBand(int top) const {
        std::vector<testsupport::ScreenPoint> points;
        for (int y = top - 2; y < top + 16; ++y)
            for (int x = 330; x < 556; ++x) points.push_back({kBookX + x, kBookY + y});
        int ink = 0;
        for (int64_t c : screen.pixels(points)) ink += c != shown(datakit::kSpellBookPageIndex) ? 1 : 0;
        return ink;
    }
    // The colour of row r's icon where frame k has its pip.
    int64_t pipOf(int row, int k) const {
        return pixel(47 + datakit::spellIconPipX(k) + 1, 104 + 23 * row + datakit::spellIconPipY(k) + 1);
    }
    void save(const std::string& name) const { EXPECT_TRUE(saveScreen(name, kWidth, kHeight)) << name; }
};

TEST_F(SpellBookRealWindow, TheKeyOpensTheHerosBookAndAHoveredRowFillsThePane) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(startGameScreen({"GAME", "STILL", "HERO"}, kWaitMs)) << errors();
    ASSERT_TRUE(run("mousemove 790 300 sleep 0.2 key s"));
    const bool opened = testsupport::waitUntil(kWaitMs, [&] { return pixel(150, 60) == shown(datakit::kSpellBookPageIndex); });
    ASSERT_TRUE(opened) << "no spell book at (94, 2); " << errors();

    // Life, the strongest school: every row shows Life's pip.
    const int life = datakit::kDemoHeroSpellSchools[1][0], light = datakit::kDemoHeroSpellSchools[2][0];
    for (int row = 0; row < 10; ++row) EXPECT_EQ(pipOf(row, life), shown(datakit::kSpellIconColours[life])) << "row " << row;

    // The next school the hero knows is Light, at level 5: rows 5-9 are unknown (frame 16).
    ASSERT_TRUE(run("mousemove " + at(kBookX + 510, kBookY + 50) + " click 1 sleep 0.3"));
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return pipOf(0, light) == shown(datakit::kSpellIconColours[light]); }))
        << "the arrow did not turn to Light; " << errors();
    for (int row = 5; row < 10; ++row)
        EXPECT_EQ(pipOf(row, 15), shown(datakit::kSpellIconColours[ui::kUnknownSpellIconFrame])) << "row " << row;

    // Nothing in the pane until a row is under the pointer; then the cost, the description and
    // the chance lines.
    EXPECT_EQ(inkInBand(109), 0);
    ASSERT_TRUE(run("mousemove " + at(kBookX + 120, kBookY + 100 + 23 * 2 + 10) + " sleep 0.5"));
    const bool pane = testsupport::waitUntil(kWaitMs, [&] { return inkInBand(109) > 0; });
    save("spell_book.png");
    EXPECT_TRUE(pane) << "no cost line; " << errors();
    EXPECT_GT(inkInBand(134), 0) << "no description";
    EXPECT_GT(inkInBand(220), 0) << "no chance line";

    ASSERT_TRUE(run("key Escape sleep 0.3"));
    EXPECT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return pixel(150, 60) != shown(datakit::kSpellBookPageIndex); }))
        << "Escape did not close the book";
    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
}

}  // namespace
