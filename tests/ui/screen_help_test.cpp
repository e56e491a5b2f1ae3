// Screen help: the seen flags, the multiplayer rule, the close guard, reading the help file
// (prefixes, the ten-text limit, wrapping into at most eight lines), the page's layout and the
// arrows' corners, and the hovered box.
#include "gfx/blitters.h"
#include "help_fixture.h"
#include "ui/screen_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::ScreenHelpPage;
using ui::ScreenHelpText;

// The tests show a page, feed it events and read back the page object, the seen flags or the back
// buffer. Most call the screen's own functions directly; one goes through the interface manager to
// check that its ticks and clicks arrive.
class ScreenHelp : public uitest::HelpFixture {
protected:
    // A test that stops at a failed ASSERT may leave its page open, so the page is closed here,
    // before the base fixture takes down what it set up.
    void TearDown() override {
        ui::closeScreenHelp();
        HelpFixture::TearDown();
    }
    // Hands the event straight to the screen's handler, so no hit test by the manager comes
    // between. For a key event the control field carries the key code, such as 27 for Escape; for
    // a click it is the control's number.
    static void send(int kind, int control = 0, int x = 0, int y = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.x = x;
        e.y = y;
        ui::onScreenHelpEvent(e);
    }
    // True only while the manager lists the screen and the page object exists. A false result
    // therefore doesn't tell which of the two is gone.
    bool helpOpen() const { return manager.isScreenOpen(ui::kScreenHelpScreen) && ui::screenHelpPage(); }
};

// The steps run in order on the same flags, so each depends on those before it. Screen 0 shows
// once, is refused, then shows by force. Screen 7 is forced first and still counts as unvisited,
// so the next unforced call shows it and the one after doesn't. 15 and -1 lie just outside the
// range 0 to 14.
TEST_F(ScreenHelp, FirstVisitShowsSecondOnlyWhenForcedAndTheFlagIsSaved) {
    struct Step {
        int screen;
        bool force;
        bool shows;
    };
    const Step steps[] = {{0, false, true}, {0, false, false}, {0, true, true}, {7, true, true}, {7, false, true}, {7, false, false},
                          {14, false, true}, {15, false, false}, {-1, false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE("screen " + std::to_string(s.screen) + (s.force ? " forced" : ""));
        EXPECT_EQ(ui::showScreenHelp(s.screen, s.force), s.shows);
        EXPECT_EQ(helpOpen(), s.shows);
        // Runs after refused steps too, so closing must be harmless when nothing is open.
        ui::closeScreenHelp();
    }
    // Forcing shows without marking: screen 7's first unforced visit marked it.
    core::helpScreenFlags() = {};
    // The flags in memory were just cleared, so the values checked next can only come from what
    // the visits saved.
    ASSERT_TRUE(core::loadHelpScreenFlags());
    for (int n = 0; n < ui::kHelpScreenCount; ++n) EXPECT_EQ(core::helpScreenFlags().seen[n], n == 0 || n == 7 || n == 14 ? 1 : 0) << n;
}

// The result says whether the call changed a flag: screen 0 gives true, then false on the second
// call. The order of the cases therefore matters.
TEST_F(ScreenHelp, MarkingIsFalseOutsideTheFifteenScreens) {
    const struct {
        int screen;
        bool marks;
    } cases[] = {{-1, false}, {-32768, false}, {15, false}, {0, true}, {0, false}, {14, true}};
    for (const auto& c : cases) EXPECT_EQ(ui::markHelpScreenSeen(c.screen), c.marks) << c.screen;
}

// Goes through all the screens unforced with fresh flags, so a refusal can only come from the game
// mode and not from an earlier visit.
TEST_F(ScreenHelp, InAMultiplayerGameOnlyScreenElevenShows) {
    game::gameMode() = game::kMultiplayer;
    for (int n = 0; n < ui::kHelpScreenCount; ++n) {
        EXPECT_EQ(ui::showScreenHelp(n, false), n == ui::kHelpMultiplayer) << n;
        // The requested number becomes the current help screen even when showing it is refused.
        EXPECT_EQ(ui::currentHelpScreen(), n);
        ui::closeScreenHelp();
    }
    // A refused screen is not marked seen either.
    for (int n = 0; n < ui::kHelpScreenCount; ++n) EXPECT_EQ(core::helpScreenFlags().seen[n], n == ui::kHelpMultiplayer ? 1 : 0) << n;
}

// Each case opens the page anew, sends its ticks and then one event. Four ticks leave the guard up
// and five lift it; after that a click, Escape, Enter or Space closes the page, while other keys
// and the wheel don't.
TEST_F(ScreenHelp, AClickOrKeyClosesOnlyAfterFiveTicks) {
    struct Case {
        const char* what;
        int ticks;
        int kind;
        int control;
        bool closes;
    };
    const Case cases[] = {{"click at once", 0, ui::kEventClick, ui::kScreenHelpArea, false},
                          {"click after 4 ticks", 4, ui::kEventClick, ui::kScreenHelpArea, false},
                          {"click after 5 ticks", 5, ui::kEventClick, ui::kScreenHelpArea, true},
                          {"Escape after 4 ticks", 4, ui::kEventKey, 27, false},
                          {"Escape after 9 ticks", 9, ui::kEventKey, 27, true},
                          {"Enter", 5, ui::kEventKey, 13, true},
                          {"Space", 5, ui::kEventKey, 32, true},
                          {"another key", 5, ui::kEventKey, 'a', false},
                          {"a wheel turn", 5, ui::kEventWheelUp, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forced, because screen 0 is opened again in each case and a seen flag must not stop it.
        ASSERT_TRUE(ui::showScreenHelp(0, true));
        for (int i = 0; i < c.ticks; ++i) send(ui::kEventTick);
        // The counter stops at 5: the case with 9 ticks still reads 5. It also has to start from
        // zero at each opening, or the cases with 0 and 4 ticks would fail.
        EXPECT_EQ(ui::screenHelpCloseCounter(), std::min(c.ticks, 5));
        send(c.kind, c.control);
        EXPECT_EQ(helpOpen(), !c.closes);
        ui::closeScreenHelp();
    }
}

// Uses the manager's timer and mouse entry points instead of the handler, so it also covers the
// way events reach the help screen.
TEST_F(ScreenHelp, TheInterfacesTicksAndClickCloseTheScreen) {
    writeLanguageFile("ScreenHelp.txt", "[SCREEN00_TEXT00] Hello\n");
    ASSERT_TRUE(ui::showScreenHelp(0, false));
    // A full click: the pointer moves to the spot, then the left button goes down and up there.
    const auto click = [&] {
        manager.interfaceMouseMove(400, 550, 0);
        manager.interfaceLeftDown(400, 550, ui::kFlagLeft);
        manager.interfaceLeftUp(400, 550, 0);
    };
    for (int i = 0; i < 4; ++i) manager.interfaceTimerTick(0);
    click();
    EXPECT_TRUE(helpOpen()) << "a click within 250 ms";
    // One more tick after the refused click makes five, so that click must neither close the page
    // nor restart the count.
    manager.interfaceTimerTick(0);
    click();
    // The screen and the page object are checked apart, since helpOpen() would be false with only
    // one of them gone.
    EXPECT_FALSE(manager.isScreenOpen(ui::kScreenHelpScreen));
    EXPECT_EQ(ui::screenHelpPage(), nullptr);
}

// A box is its lines times the line height plus 6. The gap is what remains of 290 pixels, shared
// among the spaces between boxes and capped at 23. For 2, 3 and 2 lines of 14 the heights are 34,
// 48 and 34; (290 - 116) / 2 = 87 becomes 23, so the second box is at 150 + 34 + 23 = 207. A
// negative gap is kept, and the boxes then overlap: 150 + 166 - 42 = 274.
TEST_F(ScreenHelp, BoxesStackFromY150WithAGapOfAtMost23) {
    struct Case {
        std::vector<int> lines;
        int lineHeight;
        std::vector<int> heights, ys;
    };
    const Case cases[] = {
        {{2, 3, 2}, 14, {34, 48, 34}, {150, 207, 278}},
        {{1}, 14, {20}, {150}},
        {{8, 8}, 20, {166, 166}, {150, 274}},            // 290 - 332 leaves a gap of -42
        {{6, 6, 1}, 14, {90, 90, 20}, {150, 263, 376}},  // (290 - 200) / 2 = 45, capped
        {{3, 3, 3, 3}, 20, {66, 66, 66, 66}, {150, 224, 298, 372}},  // (290 - 264) / 3 = 8
        {{2, 2}, 17, {40, 40}, {150, 213}},
    };
    for (const Case& c : cases) {
        ScreenHelpPage page;
        page.lineHeight = static_cast<int16_t>(c.lineHeight);
        page.textCount = static_cast<int16_t>(c.lines.size());
        // Only the line counts are filled in; the layout needs no text. The case with a single box
        // has no space between boxes, so the gap must not be found by dividing by count - 1.
        for (size_t i = 0; i < c.lines.size(); ++i) page.texts[i].lineCount = static_cast<int16_t>(c.lines[i]);
        ui::layoutScreenHelpPage(page);
        std::vector<int> heights, ys;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            heights.push_back(page.texts[i].height);
            ys.push_back(page.texts[i].y);
            EXPECT_EQ(page.texts[i].x, 208);
            EXPECT_EQ(page.texts[i].width, 375);
        }
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(ys, c.ys);
    }
}

// A prefix is "<>" or "<ddd,ddd>" plus one more character of any kind, which is dropped with it:
// three or ten characters in all. If a part is missing or wrong, the whole text stays as it was,
// unboxed and with a target of 0, 0.
TEST_F(ScreenHelp, OnlyAWholePrefixIsStripped) {
    struct Case {
        const char* raw;
        const char* text;
        bool boxed;
        int targetX, targetY;
    };
    const Case cases[] = {
        {"<050,120>xPoint here", "Point here", true, 50, 120},
        {"<999,000> Far", "Far", true, 999, 0},
        {"<000,120>xNo arrow", "No arrow", true, 0, 120},
        {"<>xBoxed", "Boxed", true, 0, 0},
        {"<> ", "", true, 0, 0},
        {"Plain text", "Plain text", false, 0, 0},
        {"", "", false, 0, 0},
        {"<>", "<>", false, 0, 0},                  // the character after "<>" is missing
        {"<", "<", false, 0, 0},
        {"<050,120>", "<050,120>", false, 0, 0},    // the tenth character is missing
        {"<050,12>xy", "<050,12>xy", false, 0, 0},  // not three digits
        {"<05a,120>xy", "<05a,120>xy", false, 0, 0},
        {"<050;120>xy", "<050;120>xy", false, 0, 0},
        {"<050,120)xy", "<050,120)xy", false, 0, 0},
        {"<-50,120>xy", "<-50,120>xy", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        ScreenHelpText t;
        ui::takeHelpText(t, c.raw);
        EXPECT_STREQ(t.text, c.text);
        EXPECT_EQ(t.boxed, c.boxed ? 1 : 0);
        // The two flags are opposites: a text with a prefix is boxed, one without is plain.
        EXPECT_EQ(t.plain, c.boxed ? 0 : 1);
        EXPECT_EQ(t.arrowTargetX, c.targetX);
        EXPECT_EQ(t.arrowTargetY, c.boxed ? c.targetY : 0);
    }
}

// The far corners are inclusive: 208 + 375 - 1 = 582 and 150 + 34 - 1 = 183. Column 395 is 187
// from both sides, a tie that goes left. The height is even, so no row ties: row 166 is 16 from
// the top and 17 from the bottom, row 167 the reverse.
TEST_F(ScreenHelp, TheArrowStartsAtTheNearestCornerTiesGoingUpAndLeft) {
    // The box (208, 150) 375 x 34: corners (208, 150), (582, 150), (208, 183), (582, 183).
    struct Case {
        const char* what;
        int targetX, targetY;
        int startX, startY;
    };
    const Case cases[] = {
        {"above left", 50, 120, 208, 150},     {"above right", 700, 100, 582, 150},
        {"below left", 50, 400, 208, 183},     {"below right", 700, 400, 582, 183},
        {"above the middle", 395, 20, 208, 150},  // top corners tie: top-left
        {"below the middle", 395, 500, 208, 183},  // bottom corners tie: bottom-left
        {"left, 16 below the top", 10, 166, 208, 150},    {"right, 16 below the top", 790, 166, 582, 150},
        {"right, 16 above the bottom", 790, 167, 582, 183},
        {"the box's centre", 395, 166, 208, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenHelpText t;
        t.x = 208;
        t.y = 150;
        t.width = 375;
        t.height = 34;
        t.arrowTargetX = static_cast<int16_t>(c.targetX);
        t.arrowTargetY = static_cast<int16_t>(c.targetY);
        ui::placeHelpArrow(t);
        EXPECT_EQ(t.arrowStartX, c.startX);
        EXPECT_EQ(t.arrowStartY, c.startY);
    }
}

// The same page object is read into three times, so each read must also replace what the last one
// left.
TEST_F(ScreenHelp, TheFileGivesUpToTenTextsEachWrappedToAtMostEightLines) {
    std::string file = "// help\n[CLICKTOCONTINUE] Click to go on.\n";
    // Eleven texts, 00 to 10, one more than a page holds. The number in the tag has two digits,
    // hence the added zero.
    for (int i = 0; i < 11; ++i) file += "[SCREEN03_TEXT" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "] Text " + std::to_string(i) + "\n";
    // Text 0: eleven words, one a line at 200 pixels a character: eight lines kept.
    file += "[SCREEN04_TEXT00] <>xaaaaaaaa b c d e f g h i j k\n";
    file += "[SCREEN04_TEXT01] <120,040>x" + std::string(70, 'w') + "\n";
    file += "[SCREEN04_TEXT03] never read: text 2 is missing\n";
    const std::string path = writeLanguageFile("ScreenHelp.txt", file);

    ScreenHelpPage page;
    ui::readScreenHelpPage(page, path.c_str(), 3, 14);
    EXPECT_STREQ(page.clickToContinue, "Click to go on.");
    ASSERT_EQ(page.textCount, 10);
    EXPECT_STREQ(page.texts[9].text, "Text 9");
    EXPECT_EQ(page.texts[9].lineCount, 1);
    EXPECT_EQ(page.texts[9].plain, 1);

    // With 200 pixels a character, two short words and their space need 600, more than the 375 of
    // a box, so each word gets its own line. The first word is too wide by itself but is not
    // split.
    core::setTextWidthSource([](int, const char* text) { return text ? 200 * static_cast<int>(std::strlen(text)) : -1; });
    ui::readScreenHelpPage(page, path.c_str(), 4, 14);
    // Reading stops at the first missing number, so text 3 is not reached although it is in the
    // file.
    ASSERT_EQ(page.textCount, 2);
    const ScreenHelpText& words = page.texts[0];
    EXPECT_EQ(words.lineCount, 8);
    EXPECT_STREQ(words.lines[0], "aaaaaaaa");
    // The eighth of the eleven words; i, j and k are dropped.
    EXPECT_STREQ(words.lines[7], "h");
    EXPECT_EQ(words.height, 8 * 14 + 6);
    // A word longer than a wrapped line is cut to the line's 63 characters.
    const ScreenHelpText& longWord = page.texts[1];
    EXPECT_EQ(longWord.lineCount, 1);
    EXPECT_EQ(std::string(longWord.lines[0]), std::string(63, 'w'));
    EXPECT_EQ(longWord.arrowTargetX, 120);
    // The target's row 40 lies above the box, so the arrow starts at the top edge. This shows that
    // reading also lays out the page and places the arrows.
    EXPECT_EQ(longWord.arrowStartY, longWord.y);

    // Without the file the page is empty.
    ui::readScreenHelpPage(page, (language / "English/None.txt").c_str(), 0, 14);
    // The page held two texts before this read, so a missing file has to clear it.
    EXPECT_EQ(page.textCount, 0);
    EXPECT_STREQ(page.clickToContinue, "");
}

TEST_F(ScreenHelp, TheHoveredTextIsTheFirstBoxedOneUnderThePointer) {
    writeLanguageFile("ScreenHelp.txt",
                      "[SCREEN00_TEXT00] A plain text\n[SCREEN00_TEXT01] <>xA boxed text\n"
                      "[SCREEN00_TEXT02] <050,120>xAn arrow text\n");
    ASSERT_TRUE(ui::showScreenHelp(0, true));
    // The reference is to the live page, so it shows each change of the hovered index while the
    // help stays open.
    const ScreenHelpPage& page = *ui::screenHelpPage();
    ASSERT_EQ(page.textCount, 3);
    const ScreenHelpText& boxed = page.texts[1];
    struct Case {
        const char* what;
        int x, y;
        int hovered;
    };
    // The hovered value is an index into the texts, or -1. The last pixel inside is x + width - 1
    // and the next column is outside. The cases that expect -1 after a hit show that the index is
    // cleared again.
    const Case cases[] = {
        {"the plain text's box", 300, page.texts[0].y + 2, -1},
        {"the boxed text's top left", boxed.x, boxed.y, 1},
        {"the boxed text's bottom right", boxed.x + boxed.width - 1, boxed.y + boxed.height - 1, 1},
        {"just right of it", boxed.x + boxed.width, boxed.y, -1},
        {"the arrow text", 300, page.texts[2].y + 1, 2},
        {"nowhere", 10, 10, -1},
    };
    for (const Case& c : cases) {
        send(ui::kEventMove, 0, c.x, c.y);
        EXPECT_EQ(page.hovered, c.hovered) << c.what;
    }
}

// No help file is written here. The page still opens, and the usual five ticks and a key close it.
TEST_F(ScreenHelp, AMissingFileGivesAnEmptyPageThatCloses) {
    ASSERT_TRUE(ui::showScreenHelp(5, false));
    EXPECT_EQ(ui::screenHelpPage()->textCount, 0);
    for (int i = 0; i < 5; ++i) send(ui::kEventTick);
    send(ui::kEventKey, 27);
    EXPECT_FALSE(helpOpen());
}

// Drawing the hovered box in both back-buffer formats over a white screen: a green frame and a
// green line to the arrow's target, each with a black shadow one pixel left and down.
class ScreenHelpDrawing : public ScreenHelp, public ::testing::WithParamInterface<bool> {
protected:
    // The test parameter picks the back buffer's format: true is 5-5-5, false 5-6-5.
    platform::PixelFormat pixelFormat() const override {
        return GetParam() ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    }
};

TEST_P(ScreenHelpDrawing, TheHoveredBoxIsFramedAndItsArrowDrawnInGreenWithAShadow) {
    writeLanguageFile("ScreenHelp.txt", "[SCREEN00_TEXT00] <>xA boxed text\n[SCREEN00_TEXT01] <050,120>xAn arrow text\n");
    ASSERT_TRUE(ui::showScreenHelp(0, true));
    const ScreenHelpPage& page = *ui::screenHelpPage();
    const ScreenHelpText& other = page.texts[0];
    const ScreenHelpText& t = page.texts[1];
    // Only the hovered box gets a frame and an arrow, so the pointer must be inside it before
    // drawing.
    send(ui::kEventMove, 0, t.x + 5, t.y + 2);
    ASSERT_EQ(page.hovered, 1);
    ASSERT_EQ(t.arrowStartX, t.x);  // the target lies up and left: the top-left corner
    ASSERT_EQ(t.arrowStartY, t.y);

    gfx::Display& display = *harness.display;
    // A picture wholly in the colour key adds no pixels, so the white fill stays as the background
    // for the points below.
    ASSERT_TRUE(display.fillColouredRect(30, 0, 0, 500, 360, 255, 0, 255));  // the picture all colour key
    display.fillColouredRect(0, 0, 0, 800, 600, 255, 255, 255);
    ui::drawScreenHelp(ui::CustomDrawRequest{});
    const uint16_t green = GetParam() ? 0x03E0 : 0x07E0, white = GetParam() ? 0x7FFF : 0xFFFF, black = 0;
    struct Point {
        const char* what;
        int x, y;
        uint16_t colour;
    };
    // Shadow points are the green ones moved one left and one down: the target (50, 120) gives
    // (49, 121). The white points show that the box isn't filled, that the line stays on its path
    // and that the other box gets no frame.
    const Point points[] = {
        {"frame top", t.x + 100, t.y, green},
        {"frame right", t.x + t.width - 1, t.y + 2, green},
        {"frame bottom", t.x + 100, t.y + t.height - 1, green},
        {"shadow under the bottom", t.x + 100, t.y + t.height, black},
        {"shadow left of the frame", t.x - 1, t.y + 3, black},
        {"arrow target", 50, 120, green},
        {"arrow's shadow at the target", 49, 121, black},
        {"inside the box", t.x + t.width - 20, t.y + t.height / 2, white},
        {"beside the arrow", 60, 100, white},
        {"the other box's top", other.x + 100, other.y, white},
    };
    // A 5-5-5 pixel's top bit is not a colour bit.
    const uint16_t mask = GetParam() ? 0x7FFF : 0xFFFF;
    for (const Point& p : points) EXPECT_EQ(harness.backPixel(p.x, p.y) & mask, p.colour) << p.what;
}

// With any lighting value but 0 the picture darkens the white under it; with 0 it is copied as
// black. Screen 6 is copied in either case.
TEST_P(ScreenHelpDrawing, ThePictureCastsAShadowWithLightingExceptOnTheItemStashHelp) {
    // The picture is black: the shadow blitter darkens what lies under it, the colour key copies it.
    gfx::Display& display = *harness.display;
    const bool rgb555 = GetParam();
    const uint16_t white = rgb555 ? 0x7FFF : 0xFFFF, mask = rgb555 ? 0x7FFF : 0xFFFF;
    const uint16_t shaded = gfx::shadowPixel(white, rgb555) & mask;
    // The shaded colour must differ from black and white, or the cases could not tell a shadow
    // from a copy or from nothing drawn.
    ASSERT_NE(shaded, 0);
    ASSERT_NE(shaded, white);
    struct Case {
        int screen;
        uint8_t lighting;
        uint16_t colour;
    };
    const Case cases[] = {{0, 1, shaded}, {0, 0, 0}, {6, 1, 0}, {6, 0, 0}, {14, 3, shaded}};
    for (const Case& c : cases) {
        core::preferences().lightingEffects = c.lighting;
        ASSERT_TRUE(ui::showScreenHelp(c.screen, true));
        ASSERT_TRUE(display.fillColouredRect(30, 0, 0, 500, 360, 0, 0, 0));
        // White again for each case, so pixels of the previous drawing can't pass for this one.
        display.fillColouredRect(0, 0, 0, 800, 600, 255, 255, 255);
        ui::drawScreenHelp(ui::CustomDrawRequest{});
        EXPECT_EQ(harness.backPixel(160, 130) & mask, c.colour) << "screen " << c.screen << ", lighting " << int{c.lighting};
        EXPECT_EQ(harness.backPixel(140, 130) & mask, white) << "left of the picture";
        ui::closeScreenHelp();
    }
}

// The suffix names the format, so a failure shows which back buffer it happened on.
INSTANTIATE_TEST_SUITE_P(Formats, ScreenHelpDrawing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Rgb555" : "Rgb565"; });

}  // namespace
