// The victory counters: their boxes and digits, the values taken from the triggers' statistics,
// and the 14 bytes they keep in a saved game.
#include "overlay_fixture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/game_setup.h"
#include "view/victory_counters.h"

namespace {

using viewtest::box;
using viewtest::glyph;
using viewtest::OverlayDraw;

// Drives the counters through the overlays the fixture builds. victory() looks them up on each
// call, so a test can build a new view halfway and go on without keeping a reference to the
// counters of the old one.
class VictoryCountersTest : public viewtest::OverlayFixture {
protected:
    view::VictoryCounters& victory() { return overlays().victoryCounters(); }
    void SetUp() override {
        OverlayFixture::SetUp();
        // The colours run against the sides: side 0 has colour 5, side 5 colour 0. A box is number
        // 10 plus the colour, so side 2 draws box 13, and a box picked by side would fail.
        for (int side = 0; side < 6; ++side) game::playerHeader(side).colour = static_cast<int16_t>(5 - side);
    }
};

TEST_F(VictoryCountersTest, SidesWithValuesStackTheirBoxesAndShowAtMostFourDigits) {
    // A side with -1 gets no box and leaves no gap, so sides 0, 2, 3 and 5 stack 21 pixels apart
    // at 90, 111, 132 and 153. Zero counts as a value.
    const int16_t values[6] = {3, -1, 12000, 0, -1, 42};
    victory().setVictoryCounters(values);
    EXPECT_TRUE(redrawCovers(victory().rect()));
    victory().showVictoryCounters(true);
    victory().drawVictoryCounters(whole());
    // Digits are drawn from the lowest one, going left in steps of 8 pixels: 42 is the 2 at 762,
    // then the 4 at 754. 12000 is shown as 9999.
    const std::vector<OverlayDraw> expected = {
        box(15, 730, 90),  glyph(3, 754, 95),                                                              // side 0
        box(13, 730, 111), glyph(9, 778, 116), glyph(9, 770, 116), glyph(9, 762, 116), glyph(9, 754, 116),  // side 2
        box(12, 730, 132), glyph(0, 754, 137),                                                             // side 3
        box(10, 730, 153), glyph(2, 762, 158), glyph(4, 754, 158),                                         // side 5
    };
    EXPECT_EQ(sprites, expected);

    // Taken from the statistics, only sides whose flag is set show.
    build(1600);
    view::triggerVictoryValues().statisticsFlag[5] = 1;
    view::triggerVictoryValues().value[5] = 7;
    game::playerHeader(5).active = 1;
    // Set but not shown, these values give way to the statistics on the refresh. Only side 5 is
    // left, now in the first row, and the box keeps 70 pixels from the right edge: 1600 - 70 =
    // 1530.
    victory().setVictoryCounters(values);
    victory().refreshVictoryCounters();
    ASSERT_TRUE(victory().takenFromStatistics());
    victory().drawVictoryCounters(whole());
    EXPECT_EQ(sprites, (std::vector<OverlayDraw>{box(10, 1530, 90), glyph(7, 1554, 95)}));
}

TEST_F(VictoryCountersTest, StatisticsShowAndHideTheCountersAsTheTriggersFlagSides) {
    view::TriggerVictoryValues& triggers = view::triggerVictoryValues();
    game::playerHeader(1).active = 1;
    game::playerHeader(3).active = 1;
    triggers.value[1] = 5;
    triggers.value[3] = 9;
    triggers.value[4] = 11;
    triggers.statisticsFlag[4] = 1;  // side 4 is not in the game

    struct Step {
        const char* what;
        uint8_t flag1, flag3;
        bool shown, redraw;
        std::array<int16_t, 6> values;
    };
    // Each step starts from the state the one before left. In the last, the counters are hidden
    // but keep the old 5 and 9, so values alone do not tell whether anything shows.
    const Step steps[] = {
        {"nothing flagged", 0, 0, false, false, {-1, -1, -1, -1, -1, -1}},
        {"side 3 flagged", 0, 1, true, true, {-1, -1, -1, 9, -1, -1}},
        {"no change", 0, 1, true, false, {-1, -1, -1, 9, -1, -1}},
        {"side 1 too", 1, 1, true, true, {-1, 5, -1, 9, -1, -1}},
        {"none left", 0, 0, false, true, {-1, 5, -1, 9, -1, -1}},
    };
    for (const Step& s : steps) {
        // Without this, a request left by the step before would look like a redraw in the "no
        // change" step.
        view_->redrawList().fullRedraw = 0;
        triggers.statisticsFlag[1] = s.flag1;
        triggers.statisticsFlag[3] = s.flag3;
        victory().refreshVictoryCounters();
        EXPECT_EQ(victory().shown(), s.shown) << s.what;
        EXPECT_EQ(view_->redrawList().fullRedraw != 0, s.redraw) << s.what;
        EXPECT_EQ(victory().values(), s.values) << s.what;
        if (s.shown) {
            EXPECT_TRUE(victory().takenFromStatistics()) << s.what;
        }
    }

    // The game screen's own counters are left alone.
    build(800);
    const int16_t own[6] = {1, 2, 3, 4, 5, 6};
    victory().setVictoryCounters(own);
    victory().showVictoryCounters(true);
    triggers.statisticsFlag[1] = 1;
    victory().refreshVictoryCounters();
    EXPECT_FALSE(victory().takenFromStatistics());
    EXPECT_EQ(victory().values()[1], 2);
}

TEST_F(VictoryCountersTest, SavedGamesKeepExactly14Bytes) {
    // Two bytes for the shown flag come first, then six little-endian values: 12000 is 0x2EE0,
    // stored as E0 2E. The four-digit cap belongs to the drawing, so the save keeps the full
    // number.
    const int16_t values[6] = {5, -1, 12000, 0, 32767, -32768};
    victory().setVictoryCounters(values);
    victory().showVictoryCounters(true);
    uint8_t saved[view::kVictoryCountersSaveSize] = {};
    victory().saveVictoryCounters(saved);
    const std::array<uint8_t, 14> expected = {1, 0, 5, 0, 0xFF, 0xFF, 0xE0, 0x2E, 0, 0, 0xFF, 0x7F, 0x00, 0x80};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved));

    // Restored into a new view and saved again: the same bytes, also for bytes no save made.
    const std::array<uint8_t, 14> odd = {2, 7, 0x34, 0x12, 0xFE, 0xFF, 0x10, 0x27, 0x11, 0x27, 0, 0x80, 0xFF, 0x7F};
    // The list needs one pointer type, hence the cast. The second input starts with 2, 7, which
    // must come back as they are and not as 1, 0.
    for (const uint8_t* in : {static_cast<const uint8_t*>(saved), odd.data()}) {
        const std::array<uint8_t, 14> before = [&] {
            std::array<uint8_t, 14> copy{};
            std::copy_n(in, 14, copy.begin());
            return copy;
        }();
        build(1024);
        victory().restoreVictoryCounters(before.data());
        std::array<uint8_t, 14> again{};
        victory().saveVictoryCounters(again.data());
        EXPECT_EQ(again, before);
    }
    EXPECT_EQ(victory().values()[0], 0x1234);
    EXPECT_EQ(victory().values()[1], -2);
}

}  // namespace
