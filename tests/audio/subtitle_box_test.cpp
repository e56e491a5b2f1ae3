// The subtitle box: the lines it holds and shows over time, their places in the box, and its
// completion callback.
#include "audio/subtitle_box.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded drawLine call. The defaulted equality compares font, position and text together, so
// a single EXPECT_EQ checks everything about a drawn line.
struct DrawnLine {
    int font, x, y;
    std::string text;
    bool operator==(const DrawnLine&) const = default;
};

// Stands in for the real drawer and keeps what the box asked for. begin empties lines and fills,
// so those two describe just the latest draw, while draws keeps adding up and shows whether a draw
// happened at all.
class RecordingDrawer final : public audio::SubtitleDrawer {
public:
    void begin(const audio::SubtitleBox&) override {
        ++draws;
        lines.clear();
        fills = 0;
    }
    void end() override {}
    void fillBox(int, int, int, int) override { ++fills; }
    void drawLine(int font, int x, int y, const char* text) override { lines.push_back({font, x, y, text}); }

    int draws = 0;
    int fills = 0;
    std::vector<DrawnLine> lines;
};

std::vector<int> callbacks;
void recordCallback(int reason) { callbacks.push_back(reason); }

// Words of 50 characters: at 8 pixels a character two never share a 478-pixel line.
std::string words(int count) {
    std::string text;
    // Word i is fifty copies of one letter, so it is 400 pixels wide, and two with the space
    // between them would need 808. The letter also tells which line was drawn.
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(50, static_cast<char>('a' + i));
    return text;
}

class SubtitleBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        audio::setSubtitleDrawer(&drawer);
        audio::setupSubtitleBox(80, 408, 480, 72, 20, 3, 5);
        callbacks.clear();
    }
    void TearDown() override {
        // The drawer and the clock are members of the fixture and die with it, so the global
        // pointers to them have to be taken back here.
        audio::setSubtitleDrawer(nullptr);
        audio::clearSubtitleBox();
        platform::setClock(nullptr);
    }
    platform::ManualClock clock{10000};
    RecordingDrawer drawer;
};

// Four lines at the given spacing of 20 would need 80 pixels in a box of 72, so the spacing drops
// to 72 / 4 = 18. The fifth word is not held.
TEST_F(SubtitleBoxTest, FiveLinesKeepFourCloserTogetherToFitTheBox) {
    audio::setSubtitleText(words(5).c_str());
    const audio::SubtitleBox& box = audio::subtitleBox();
    EXPECT_EQ(box.linesHeld, 4);
    EXPECT_EQ(box.spacingInUse, 18);
    audio::setSubtitleTiming(20000, 0, recordCallback);
    audio::drawSubtitles();
    ASSERT_EQ(drawer.lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // x is the middle of the box, 80 + 480 / 2 = 320, and the rows fall at 408, 426, 444 and
        // 462.
        EXPECT_EQ(drawer.lines[static_cast<size_t>(i)], (DrawnLine{5, 320, 408 + 18 * i, std::string(50, static_cast<char>('a' + i))}));
    }
    EXPECT_EQ(drawer.fills, 1);

    audio::setSubtitleText(words(3).c_str());
    EXPECT_EQ(audio::subtitleBox().spacingInUse, 20) << "three lines fit at the given spacing";
}

// The last step lies far beyond the 9000 total, and all three lines are still drawn: running out
// of time does not hide them.
TEST_F(SubtitleBoxTest, LinesAppearOneIntervalApart) {
    audio::setSubtitleText(words(3).c_str());
    audio::setSubtitleTiming(9000, 3000, recordCallback);
    struct Step {
        uint32_t at;  // since the first draw
        size_t lines;
    } steps[] = {{0, 1}, {2999, 1}, {3000, 2}, {5999, 2}, {6000, 3}, {60000, 3}};
    uint32_t previous = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // The table counts from the first draw, but the clock moves by steps, so it gets the
        // difference from the previous entry.
        clock.advance(s.at - previous);
        previous = s.at;
        audio::drawSubtitles();
        EXPECT_EQ(drawer.lines.size(), s.lines);
    }
}

TEST_F(SubtitleBoxTest, AnIntervalOfZeroOrLessShowsEveryLineAtOnce) {
    for (int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        audio::setSubtitleText(words(4).c_str());
        audio::setSubtitleTiming(1000, interval, recordCallback);
        audio::drawSubtitles();
        EXPECT_EQ(drawer.lines.size(), 4u);
    }
}

// The end falls exactly at 3000: the draw at 2999 is silent, those at 3000 and 3500 each report 0.
// Reporting does not deactivate the box; endSubtitle does that and reports 1.
TEST_F(SubtitleBoxTest, CallbackOnEveryDrawAfterTheEndThenOneFromEndSubtitle) {
    audio::setSubtitleText("Hold the bridge");
    audio::setSubtitleTiming(3000, 3000, recordCallback);
    audio::drawSubtitles();
    clock.advance(2999);
    audio::drawSubtitles();
    EXPECT_TRUE(callbacks.empty());
    clock.advance(1);
    audio::drawSubtitles();
    clock.advance(500);
    audio::drawSubtitles();
    EXPECT_EQ(callbacks, (std::vector<int>{0, 0}));
    audio::endSubtitle();
    EXPECT_EQ(callbacks, (std::vector<int>{0, 0, 1}));
    EXPECT_FALSE(audio::subtitleBox().active);
    const int draws = drawer.draws;
    audio::drawSubtitles();
    audio::endSubtitle();
    EXPECT_EQ(drawer.draws, draws) << "an inactive box draws nothing";
    EXPECT_EQ(callbacks.size(), 3u) << "and ends only once";
}

TEST_F(SubtitleBoxTest, NoTextMakesTheBoxInactive) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        // A real text goes in first, so the check shows that the null or empty text switched an
        // active box off.
        audio::setSubtitleText("Something");
        audio::setSubtitleText(text);
        EXPECT_FALSE(audio::subtitleBox().active);
        audio::drawSubtitles();
        EXPECT_EQ(drawer.draws, 0);
    }
    // Spaces are not an empty text, but they wrap to no lines at all.
    audio::setSubtitleText("   ");
    EXPECT_EQ(audio::subtitleBox().linesHeld, 0);
    EXPECT_EQ(audio::subtitleBox().linesShown, 0);
    audio::drawSubtitles();
    EXPECT_TRUE(drawer.lines.empty());
    EXPECT_EQ(drawer.fills, 0) << "nothing to show leaves the screen alone";
}

}  // namespace
