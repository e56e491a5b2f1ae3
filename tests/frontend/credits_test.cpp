// The credits screen: reading the credits file, the two-column page layout (columns, headings,
// blanks, pages and the restart), the reveal and delay ticks, and the screen opening and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datakit/options_screen_writer.h"
#include "frontend/credits_screen.h"
#include "support/temp_folder.h"
#include "ui/help_fixture.h"

namespace {

using frontend::CreditLine;
using frontend::CreditsState;

// One recorded draw call. The defaulted comparison lets the tests compare whole lists of calls,
// with font, position and text checked together.
struct Drawn {
    int font, x, y;
    std::string text;
    bool operator==(const Drawn&) const = default;
};

// Runs the layout with a callback that records each call instead of drawing it. The layout also
// changes the state: when a page or the list ends it moves pageStart, clears revealed and sets the
// delay, so a second call gives the next page.
std::vector<Drawn> layout(CreditsState& state) {
    std::vector<Drawn> out;
    frontend::layoutCredits(state, [&](int font, int x, int y, const char* text) { out.push_back({font, x, y, text}); });
    return out;
}

// Lines from a compact description: "H" heading, "-" blank, anything else a plain line.
CreditsState linesOf(const std::vector<std::string>& lines, int16_t revealed = 1000) {
    // Fields not set here keep their defaults, so the layout starts at the first line. The default
    // of 1000 revealed lines is more than any list in these tests, which shows whole pages.
    CreditsState state;
    for (const std::string& line : lines) {
        if (line == "-") state.lines.push_back({" ", false, true});
        else if (line[0] == 'H') state.lines.push_back({line, true, false});
        else state.lines.push_back({line, false, false});
    }
    state.revealed = revealed;
    return state;
}

// Each text carries its index, so an expected n31 tells which line was drawn, not just how many.
std::vector<std::string> plainLines(int count, const char* prefix = "n") {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

TEST(CreditsLayout, TwentyLinesFillSixteenAndFourThenRestartAfterTheDelay) {
    // The count revealed is the index of the last line shown, so 19 is just enough to draw all 20
    // lines and reach the end of the list.
    CreditsState state = linesOf(plainLines(20), 19);
    const std::vector<Drawn> drawn = layout(state);
    ASSERT_EQ(drawn.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const int column = i < 16 ? 0 : 1, row = i < 16 ? i : i - 16;
        EXPECT_EQ(drawn[i], (Drawn{31, column ? 535 : 270, 150 + 20 * row, "n" + std::to_string(i)})) << i;
    }
    EXPECT_EQ(state.pageStart, 0);
    EXPECT_EQ(state.revealed, 0);
    EXPECT_EQ(state.delay, 24);

    // While fewer lines are revealed, only revealed + 1 are drawn and nothing restarts.
    CreditsState partly = linesOf(plainLines(20), 3);
    EXPECT_EQ(layout(partly).size(), 4u);
    EXPECT_EQ(partly.delay, 0);
    EXPECT_EQ(partly.revealed, 3);
}

TEST(CreditsLayout, HeadingsBlanksAndPages) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Drawn> expected;  // only the drawn lines checked here
        size_t firstChecked;
    };
    // Fifteen plain lines fill rows 0 to 14, so the heading would land on row 15, the last of the
    // column, with its text in the next one. It moves over together with what follows.
    std::vector<std::string> headingAtFifteen = plainLines(15);
    headingAtFifteen.push_back("Heading");
    headingAtFifteen.push_back("after");
    std::vector<std::string> blankAtTop = plainLines(16);
    blankAtTop.push_back("-");
    blankAtTop.push_back("after");
    // A heading straight after another is drawn 5 below its row: H2 is row 1, at 170 + 5 = 175.
    // The rows themselves do not shift, so x stands at 190 and H3, which follows a plain line, at
    // 210.
    const Case cases[] = {
        {"a heading at row 15 opens the next column", headingAtFifteen,
         {{21, 535, 150, "Heading"}, {31, 535, 170, "after"}}, 15},
        {"two headings in a row are 25 apart", {"H1", "H2", "x", "H3"},
         {{21, 270, 150, "H1"}, {21, 270, 175, "H2"}, {31, 270, 190, "x"}, {21, 270, 210, "H3"}}, 0},
        {"a blank at a column's top is passed over", blankAtTop, {{31, 535, 150, "after"}}, 16},
        {"a blank inside a column takes its row", {"a", "-", "b"},
         {{31, 270, 150, "a"}, {31, 270, 170, " "}, {31, 270, 190, "b"}}, 0},
        {"a blank first line", {"-", "a"}, {{31, 270, 150, "a"}}, 0},
        {"a lone blank", {"-"}, {}, 0},
        {"an empty file", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreditsState state = linesOf(c.lines);
        const std::vector<Drawn> drawn = layout(state);
        // Must stop the test when too few lines were drawn, because the iterator built below would
        // otherwise point past the end.
        ASSERT_GE(drawn.size(), c.firstChecked);
        EXPECT_EQ(std::vector<Drawn>(drawn.begin() + static_cast<long>(c.firstChecked), drawn.end()), c.expected);
        EXPECT_EQ(state.pageStart, 0) << "the list ran out: the credits start again";
        EXPECT_EQ(state.delay, 24);
    }
}

TEST(CreditsLayout, AFullPageEndsAndTheNextStartsAfterIt) {
    // Two columns of 16 hold 32 lines, so n31 closes the page at 150 + 20 * 15 = 450, and 8 of the
    // 40 are left for the second page.
    CreditsState state = linesOf(plainLines(40), 1000);
    std::vector<Drawn> drawn = layout(state);
    ASSERT_EQ(drawn.size(), 32u);
    EXPECT_EQ(drawn.back(), (Drawn{31, 535, 450, "n31"}));
    EXPECT_EQ(state.pageStart, 32);
    EXPECT_EQ(state.revealed, 0);
    EXPECT_EQ(state.delay, 24);
    // The page change set revealed to 0, which would draw a single line. The delay is still 24
    // here: it holds back the ticks, not the layout.
    state.revealed = 100;
    drawn = layout(state);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn.front(), (Drawn{31, 270, 150, "n32"}));
    EXPECT_EQ(state.pageStart, 0);

    // A heading at row 15 of the second column ends the page before it.
    std::vector<std::string> lines = plainLines(31);
    lines.push_back("Heading");
    state = linesOf(lines);
    EXPECT_EQ(layout(state).size(), 31u);
    EXPECT_EQ(state.pageStart, 31);
    EXPECT_EQ(layout(state), (std::vector<Drawn>{{21, 270, 150, "Heading"}}));

    // A page start past the list (the list changed) starts from the top.
    state.pageStart = 500;
    state.revealed = 0;
    EXPECT_EQ(layout(state), (std::vector<Drawn>{{31, 270, 150, "n0"}}));
}

// --- the file and the screen --------------------------------------------------------------------

// The demo interface, with the language folder's parent as the working folder, as the game runs.
class CreditsScreen : public uitest::HelpFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, because the lines after it use its language folder and
        // display.
        HelpFixture::SetUp();
        working = std::make_unique<testsupport::ScopedWorkingFolder>(language.path());
        core::appGlobals().display = harness.display.get();
    }
    void TearDown() override {
        // The global only borrows the harness's display, so it is cleared before the base class
        // takes its own things down. The working folder is likewise given up before that.
        core::appGlobals().display = nullptr;
        working.reset();
        if (manager.isScreenOpen(frontend::kCreditsScreen)) manager.closeScreen(frontend::kCreditsScreen);
        frontend::creditsState() = {};
        HelpFixture::TearDown();
    }
    // Hands the event straight to the credits handler, so the tests decide exactly how many ticks
    // it sees.
    static void send(int kind, int control = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        frontend::creditsEvent(e);
    }
    std::string writeCredits(const std::string& content) const { return writeLanguageFile("Credits35.xml", content); }

    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
};

TEST_F(CreditsScreen, TheFileGivesOneLinePerElementByItsExactType) {
    // The type is matched with its case, so "Heading" gives a plain line, and the element's name
    // does not matter. A blank drops its own text for a single space, and an empty heading is
    // still a line.
    const std::string path = writeCredits(
        "<?xml version=\"1.0\"?><Credits><L type=\"heading\">Title</L><L>Name</L><L type=\"blank\">ignored</L>"
        "<L type=\"Heading\">Not a heading</L><Other type=\"other\">Kept</Other><L type=\"heading\"/></Credits>");
    ASSERT_TRUE(frontend::loadCreditsFrom(path.c_str()));
    const std::vector<CreditLine>& lines = frontend::creditsState().lines;
    ASSERT_EQ(lines.size(), 6u);
    const CreditLine expected[] = {{"Title", true, false}, {"Name", false, false}, {" ", false, true},
                                   {"Not a heading", false, false}, {"Kept", false, false}, {"", true, false}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].heading, expected[i].heading) << i;
        EXPECT_EQ(lines[i].blank, expected[i].blank) << i;
    }
    // A wrong root, a cut-off tag and an empty file. The first follows a good load, so it also
    // shows that a failure clears the lines already held.
    for (const std::string& broken : {std::string("<Thanks><L>x</L></Thanks>"), std::string("<Credits><L>x</L"), std::string()}) {
        EXPECT_FALSE(frontend::loadCreditsFrom(writeCredits(broken).c_str())) << broken;
        EXPECT_TRUE(frontend::creditsState().lines.empty());
    }
    EXPECT_FALSE(frontend::loadCreditsFrom((language / "English/Missing.xml").c_str()));
    EXPECT_TRUE(frontend::loadCreditsFrom(writeCredits(datakit::demoCreditsXml()).c_str()));
    EXPECT_EQ(frontend::creditsState().lines.size(), 20u);
}

TEST_F(CreditsScreen, TicksWaitOutTheDelayThenRevealALineEveryEighth) {
    CreditsState& state = frontend::creditsState();
    state = linesOf(plainLines(20), 19);
    layout(state);  // the last line drawn: restart with a delay
    ASSERT_EQ(state.delay, 24);
    // The count is taken after the layout, so only redraws asked for by the ticks show up in it.
    const int before = harness.display->invalidations();
    for (int i = 0; i < 24; ++i) send(ui::kEventTick);
    EXPECT_EQ(state.delay, 0);
    EXPECT_EQ(state.revealed, 0);
    EXPECT_EQ(harness.display->invalidations(), before) << "nothing is redrawn while the page waits";
    // Seven ticks are one short of a line; the eighth reveals it and sets subTick back to 0. The
    // 16 ticks further down then add two more lines, from 1 to 3.
    for (int i = 0; i < 7; ++i) send(ui::kEventTick);
    EXPECT_EQ(state.revealed, 0);
    send(ui::kEventTick);
    EXPECT_EQ(state.revealed, 1);
    EXPECT_EQ(state.subTick, 0);
    EXPECT_GT(harness.display->invalidations(), before);
    for (int i = 0; i < 16; ++i) send(ui::kEventTick);
    EXPECT_EQ(state.revealed, 3);
}

TEST_F(CreditsScreen, OpensOverTheOptionsAndItsCloseButtonClosesIt) {
    // The file has to be there before the screen opens, because opening is what loads it.
    writeCredits(datakit::demoCreditsXml());
    frontend::openCreditsScreen();
    ASSERT_TRUE(manager.isScreenOpen(frontend::kCreditsScreen));
    EXPECT_EQ(frontend::creditsState().lines.size(), 20u);
    EXPECT_EQ(frontend::creditsState().revealed, 0);
    // A click on a control the handler does not know leaves the screen open.
    send(ui::kEventClick, 12345);
    EXPECT_TRUE(manager.isScreenOpen(frontend::kCreditsScreen));
    send(ui::kEventClick, frontend::kCreditsClose);
    EXPECT_FALSE(manager.isScreenOpen(frontend::kCreditsScreen));
    EXPECT_TRUE(frontend::creditsState().lines.empty());

    // Without the file the screen opens empty and stays open.
    writeCredits("");
    frontend::openCreditsScreen();
    EXPECT_TRUE(manager.isScreenOpen(frontend::kCreditsScreen));
    EXPECT_TRUE(frontend::creditsState().lines.empty());
}

}  // namespace
