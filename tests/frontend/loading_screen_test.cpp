// The loading screen on the demo interface: the bar's frame and the caption for each percentage,
// the history entry's rows, the player rows of a network game; and the loading commands between
// the machines of one network game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "core/dice.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/loading_screen_writer.h"
#include "frontend/front_end.h"
#include "frontend/loading_screen.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "gfx/layers.h"
#include "net/control_authority.h"
#include "support/world_machines.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace {

using testsupport::WorldMachines;

// Four-letter words: at 8 pixels a character (the measure without a display) four of them fill
// one 170-pixel row, so `words(4 * n)` wraps into n rows.
std::string words(int count) {
    // The space goes in front of each word after the first, so the text has no trailing blank that
    // could change the wrapping. `words(0)` is an empty string, and `words(4)` is "word word word
    // word", 19 characters.
    std::string out;
    for (int i = 0; i < count; ++i) out += i ? " word" : "word";
    return out;
}

// The rows as a pattern: 'x' for a row with text, '.' for an empty one.
std::string pattern(const frontend::HistoryTip& tip) {
    // The result has one character for each element of `tip.rows`. The expected strings are 26
    // characters long, so comparing against them also checks that the tip holds 26 rows.
    std::string out;
    for (const std::string& row : tip.rows) out += row.empty() ? '.' : 'x';
    return out;
}

// This state lives outside the test objects and would carry percentages from one test into the
// next, so the fixture clears both parts before and after each test.
void resetLoadingState() {
    game::ownControlState().game.loading = {};
    frontend::loadingProgressShown().clear();
}

TEST(LoadingData, PayloadsAgreeWithTheWriterAndEveryBarFrameDiffers) {
    // Side 300 needs both bytes of its 16-bit field, and -1 and -2 check the sign. The two packers
    // have to agree on values outside the playing range too, because range checks belong to the
    // receiving handler and not to the packing.
    for (int16_t side : {0, 5, -1, 300}) {
        for (int16_t percent : {0, 45, 100, -2}) {
            EXPECT_EQ(frontend::packLoadingProgress(percent, side), datakit::loadingProgressPayload(percent, side)) << percent << " " << side;
        }
        EXPECT_EQ(frontend::packPlayerLoaded(side), datakit::playerLoadedPayload(side)) << side;
    }
    const std::vector<uint32_t> picture = datakit::percentagePicture();
    // The picture is one column of eleven square frames, so a frame's pixels lie together: frame
    // `a` starts at element `a * 18225`, and the whole picture has 200475 elements.
    const std::ptrdiff_t frame = 135 * 135;
    ASSERT_EQ(picture.size(), static_cast<size_t>(11 * frame));
    // Each pair is compared once, 55 comparisons in all. Two equal frames would make two steps of
    // the bar look the same, and no check of the picture offset would notice it.
    for (std::ptrdiff_t a = 0; a < 11; ++a)
        for (std::ptrdiff_t b = a + 1; b < 11; ++b)
            EXPECT_FALSE(std::equal(picture.begin() + a * frame, picture.begin() + (a + 1) * frame, picture.begin() + b * frame))
                << a << " " << b;
}

// The layout has 26 rows, and a total of exactly thirteen is the special case: row 11 is left out
// and whatever would have stood there, text or separator, moves to row 12. A total of twelve or
// fourteen uses row 11 as usual.
TEST(HistoryRows, ThirteenRowsNeverStartRowEleven) {
    struct Case {
        const char* what;
        std::vector<std::string> paragraphs;
        // The total is the wrapped text rows plus one separator between paragraphs, counted before
        // anything is cut off and without the skipped row 11. Two paragraphs of 16 rows give 16 +
        // 1 + 16 = 33 although 26 rows exist.
        int total;
        const char* rows;
    };
    // Worked through for eleven rows and one: 11 + 1 + 1 = 13, so the text takes rows 0-10, row 11
    // is skipped, the separator is row 12 and the last line is row 13. With two lines in the
    // second paragraph the total is 14, and the separator stands on row 11 itself. An empty first
    // paragraph adds no text row, but its separator still counts, which puts the next text on row
    // 1.
    const Case cases[] = {
        {"twelve rows fill 0-11", {words(48)}, 12, "xxxxxxxxxxxx.............."},
        {"thirteen rows of one paragraph skip row 11", {words(52)}, 13, "xxxxxxxxxxx.xx............"},
        {"eleven rows and one: the separator moves to row 12", {words(44), words(4)}, 13, "xxxxxxxxxxx..x............"},
        {"ten rows and two: the second paragraph starts at 12", {words(40), words(8)}, 13, "xxxxxxxxxx..xx............"},
        {"fourteen rows keep row 11", {words(44), words(8)}, 14, "xxxxxxxxxxx.xx............"},
        {"a second paragraph stops at row 25", {words(64), words(64)}, 33, "xxxxxxxxxxxxxxxx.xxxxxxxxx"},
        {"an empty paragraph takes no row", {"", words(4)}, 2, ".x........................"},
        {"no paragraph", {}, 0, ".........................."},
    };
    for (const Case& c : cases) {
        // A new tip for each case keeps rows of a longer earlier layout from showing up in the
        // pattern of a shorter one.
        frontend::HistoryTip tip;
        frontend::layOutHistoryRows(c.paragraphs, tip);
        EXPECT_EQ(tip.totalRows, c.total) << c.what;
        EXPECT_EQ(pattern(tip), c.rows) << c.what;
    }
}

class HistoryFile : public ::testing::Test {
protected:
    // Repeated calls use the same file name, so the returned path leads to the text written last.
    // A test that needs an absent file has to use another name.
    std::string write(const std::string& text) {
        folder.write("History.xml", text);
        return folder / "History.xml";
    }
    testsupport::TempFolder folder;
    // `readHistoryTip` draws its choice from this generator. Files with number 1 leave a single
    // possible draw, which keeps the table of cases below independent of the dice.
    core::DiceGenerator dice;
};

TEST_F(HistoryFile, AnEntryIsPickedOnlyFromAFileWithANumberOfAtLeastOne) {
    struct Case {
        const char* what;
        const char* xml;  // null: no file
        bool picked;
        const char* title;
        const char* firstRow;
    };
    // The number attribute sets the range of the draw, and the draw picks a child element, not an
    // Entry. With number 1 the first child is chosen; where that is a Note, the search goes on to
    // the next Entry, and if none follows, nothing is picked.
    const Case cases[] = {
        {"no file", nullptr, false, "", ""},
        {"no History element", "<Other number=\"1\"><Entry><Title>T</Title></Entry></Other>", false, "", ""},
        {"number 0", "<History number=\"0\"><Entry><Title>T</Title><P>text</P></Entry></History>", false, "", ""},
        {"negative number", "<History number=\"-4\"><Entry><Title>T</Title></Entry></History>", false, "", ""},
        {"no number", "<History><Entry><Title>T</Title></Entry></History>", false, "", ""},
        {"the first Entry from the chosen child on, names without case",
         "<History number=\"1\"><Note>skipped</Note><eNTRY><TITLE>Kings</TITLE><P>They ruled long.</P></eNTRY></History>", true,
         "Kings", "They ruled long."},
        {"an entry without a title", "<History number=\"1\"><Entry><P>Only text</P></Entry></History>", true, "", "Only text"},
        {"no Entry at or after the chosen child", "<History number=\"1\"><Note>x</Note></History>", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::string path = c.xml ? write(c.xml) : folder / "Missing.xml";
        frontend::HistoryTip tip;
        // The old title shows that a failed read also clears the tip: the cases that pick nothing
        // expect an empty title, not "stale".
        tip.title = "stale";
        EXPECT_EQ(frontend::readHistoryTip(path.c_str(), dice, tip), c.picked) << c.what;
        EXPECT_EQ(tip.title, c.title) << c.what;
        EXPECT_EQ(tip.rows[0], c.firstRow) << c.what;
    }
}

TEST_F(HistoryFile, EveryDemoEntryCanBePickedAndTheIronRidersTakeThirteenRows) {
    const std::string path = write(datakit::demoHistoryXml());
    std::vector<std::string> titles;
    // With four entries about equally likely, 200 draws miss one of them with a chance far below
    // one in a billion, so the count of titles at the end is dependable. The assertion inside the
    // loop also shows that no draw runs past the last entry.
    for (int pick = 0; pick < 200; ++pick) {
        frontend::HistoryTip tip;
        ASSERT_TRUE(frontend::readHistoryTip(path.c_str(), dice, tip));
        if (std::find(titles.begin(), titles.end(), tip.title) == titles.end()) titles.push_back(tip.title);
        // This entry wraps to eleven rows and one, so with its separator it reaches the total of
        // thirteen that moves the separator to row 12.
        if (tip.title == "The Iron Riders") {
            EXPECT_EQ(tip.totalRows, 13);
            EXPECT_EQ(pattern(tip), "xxxxxxxxxxx..x............");
        }
    }
    EXPECT_EQ(titles.size(), 4u);
}

// The demo data's graphics and interface on a display, installed as the program's display and
// interface, with a language folder of the test's own.
class LoadingScreens {
public:
    // The steps are chained through `ok`, so a failed one skips those that need its result, and a
    // test has to assert `ok` before it uses the screens. The data files are written before the
    // archive and the interface are opened from them, and the device format is set before the
    // display opens.
    explicit LoadingScreens(platform::PixelFormat format = platform::PixelFormat::Rgb565) {
        // The folder starts without a History.xml. A test that wants a history entry calls
        // `writeHistory` before it opens the loading screen.
        harness.folder.makeFolder("English");
        const std::string root = harness.folder.path();
        ok = datakit::writeDemoGraphics(root) && datakit::writeDemoInterface(root);
        ok = ok && harness.archives.initArchiveManager() &&
             harness.archives.openArchive((harness.folder / "Assets/Graphixs.xcr").c_str(), false, true) >= 0;
        platform::DeviceConfig config;
        config.format = format;
        platform::setDeviceConfig(config);
        harness.display = std::make_unique<gfx::Display>();
        // The parameters keep a bare pointer to this text, so it needs a name that lives until
        // `openDisplay` has returned.
        const std::string catalogue = harness.folder / "Orm4Gfx35.xcg";
        gfx::DisplayOpenParams params;
        params.catalogue = catalogue.c_str();
        params.mode = 1;
        params.archives = &harness.archives;
        params.cacheBudget = 18000000;
        params.windowClass = "KTRClass";
        params.title = "Loading screen test";
        ok = ok && harness.display->openDisplay(params);
        // There is a present thread to stop only when the display has opened, hence the condition.
        if (ok) harness.display->stopPresentThread();
        manager.setLanguageFolder((root + "/English/").c_str());
        ok = ok && manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw);
        core::appGlobals().display = harness.display.get();
        core::appGlobals().interface = &manager;
    }
    // The program's globals are bare pointers to this object's members. They are cleared first, so
    // that nothing run while the interface closes, or in a later test, can reach a display or
    // manager that is going away.
    ~LoadingScreens() {
        core::appGlobals().display = nullptr;
        core::appGlobals().interface = nullptr;
        manager.closeInterface();
    }
    void writeHistory(const std::string& xml) { harness.folder.write("English/History.xml", xml); }
    // Gives the x and y offset of the control's picture within its layer. A missing control or
    // layer gives (-1, -1), which no test expects, so it fails the comparison instead of passing
    // as offset zero.
    std::pair<int, int> pictureOffset(int control, int index) {
        const ui::ControlInstance* c = manager.findControl(frontend::kLoadingScreen, control, index);
        gfx::LayerContent content;
        if (!c || !harness.display->getLayerContent(c->layer, content)) return {-1, -1};
        return {content.value2, content.value3};
    }
    // A missing control answers "(none)", so a check for an empty caption cannot pass because the
    // control does not exist.
    std::string label(int control, int index) {
        const ui::ControlInstance* c = manager.findControl(frontend::kLoadingScreen, control, index);
        return c ? c->text : "(none)";
    }
    bool open() const { return manager.isScreenOpen(frontend::kLoadingScreen); }

    // The harness owns the display and is declared before the manager, so it is destroyed after
    // it. The manager was given a bare pointer to that display, and swapping the two members would
    // let the display go first.
    gfxtest::DisplayHarness harness;
    ui::InterfaceManager manager;
    bool ok = false;
};

class LoadingScreen : public ::testing::Test {
protected:
    // The mode is read after the game setup has been reset, so the value put back at the end is
    // the one that holds after a reset.
    void SetUp() override {
        resetLoadingState();
        game::resetGameSetup();
        mode = game::gameMode();
    }
    void TearDown() override {
        // The network test marks a side as a computer player. The flags are cleared for each side
        // here so that a later test starts with no computer slots.
        for (int side = 0; side < game::kSideCount; ++side) game::setComputerSlot(side, false);
        game::gameMode() = mode;
        game::resetGameSetup();
        resetLoadingState();
    }
    int16_t mode = 0;
};

TEST_F(LoadingScreen, EachPercentageShowsItsBarFrameAndCaption) {
    LoadingScreens screens;
    ASSERT_TRUE(screens.ok);
    frontend::openLoadingScreen(0);
    ASSERT_TRUE(screens.open());
    EXPECT_EQ(screens.label(frontend::kLoadingCaption, 0), datakit::loadingCaptions(194)[0]);
    const std::vector<std::string> first = datakit::loadingCaptions(194), second = datakit::loadingCaptions(195);
    struct Case {
        // The frame is the percentage divided by ten and rounded down: 45 gives frame 4 and 79
        // gives frame 7. The caption has the same index in the first list up to 79; from 80 on it
        // comes from the second list counted from its start, so 99 gives caption 9 - 8 = 1.
        int percent;
        int frame;
        std::string caption;
    };
    const Case cases[] = {{0, 0, first[0]},  {9, 0, first[0]},   {45, 4, first[4]},   {75, 7, first[7]},
                          {79, 7, first[7]}, {80, 8, second[0]}, {99, 9, second[1]}, {-5, 0, first[0]}};
    // The cases run on one open screen, so the last one also shows the display going back from 99
    // to the start: a negative percentage counts as 0.
    for (const Case& c : cases) {
        frontend::setLoadingProgress(c.percent);
        // Frames are stacked downwards, so only the y offset changes: 45 percent shows the picture
        // from row 4 * 135 = 540.
        EXPECT_EQ(screens.pictureOffset(frontend::kLoadingBar, 0), std::make_pair(0, 135 * c.frame)) << c.percent;
        EXPECT_EQ(screens.label(frontend::kLoadingCaption, 0), c.caption) << c.percent;
    }
    // Outside a network game the players' panel and rows are out of sight.
    EXPECT_EQ(screens.pictureOffset(frontend::kLoadingPlayerPanel, 0), std::make_pair(4000, 4000));
    for (int side = 0; side < 6; ++side) EXPECT_EQ(screens.label(frontend::kLoadingPlayerName, side), "");
    // The bar's graphic is the percentage picture.
    EXPECT_STREQ(screens.harness.display->graphicEntry(frontend::kPercentageGraphic)->imageName, "Percentage.bmp");
    // At 100 the screen closes after its pause, leaving the loading picture and the first cursor.
    const uint32_t before = platform::timeGetTime();
    frontend::setLoadingProgress(100);
    EXPECT_FALSE(screens.open());
    EXPECT_FALSE(frontend::isLoadingScreenOpen());
    // The comparison is exact, so closing may spend nothing on this clock except the one pause.
    EXPECT_EQ(platform::timeGetTime() - before, frontend::kLoadingClosePauseMs);
    EXPECT_TRUE(screens.harness.display->loadingScreenOn());
    EXPECT_EQ(screens.harness.display->cursorShape(), 1);
    // Closed, the screen takes no percentage; it opens again for the next load.
    frontend::setLoadingProgress(50);
    EXPECT_FALSE(screens.open());
    frontend::openLoadingScreen(0);
    EXPECT_TRUE(screens.open());
    // The first caption is back, so neither the finished load nor the ignored 50 has left anything
    // for the new one.
    EXPECT_EQ(screens.label(frontend::kLoadingCaption, 0), first[0]);
}

TEST_F(LoadingScreen, TheHistoryEntryFillsTitleAndRowsAndAMissingFileLeavesThemEmpty) {
    LoadingScreens screens;
    ASSERT_TRUE(screens.ok);
    frontend::openLoadingScreen(0);
    EXPECT_EQ(screens.label(frontend::kHistoryTitle, 0), "");
    for (int row = 0; row < 26; ++row) EXPECT_EQ(screens.label(frontend::kHistoryRowLabel, row), "") << row;
    // The screen is closed and opened again because the entry is read at opening; a file written
    // while the screen is open would not reach the labels.
    frontend::closeLoadingScreen();

    screens.writeHistory("<History number=\"1\"><Entry><Title>The Iron Riders</Title><Text>" + words(52) +
                         "</Text></Entry></History>");
    frontend::openLoadingScreen(0);
    EXPECT_EQ(screens.label(frontend::kHistoryTitle, 0), "The Iron Riders");
    // The labels are gathered in the same pattern as `pattern()` gives, so the thirteen wrapped
    // rows can be checked on the screen with the gap at row 11.
    std::string shown;
    for (int row = 0; row < 26; ++row) shown += screens.label(frontend::kHistoryRowLabel, row).empty() ? '.' : 'x';
    EXPECT_EQ(shown, "xxxxxxxxxxx.xx............");
    // Four words are 19 characters, 152 pixels at 8 each. A fifth would make 24 characters and 192
    // pixels, more than the 170 of a row.
    EXPECT_EQ(screens.label(frontend::kHistoryRowLabel, 0), "word word word word");
}

TEST_F(LoadingScreen, ANetworkGameShowsAHumanRowPerSideAndTheirProgress) {
    LoadingScreens screens;
    ASSERT_TRUE(screens.ok);
    game::gameMode() = game::kMultiplayer;
    struct Side {
        int side;
        bool computer;
        const char* name;
    };
    // Sides 0 and 3 are human, side 1 is a computer and side 2 is left out on purpose: the gap
    // shows that a row belongs to its side number and that rows do not move up.
    for (const Side& s : {Side{0, false, "Aldric"}, Side{1, true, "Computer"}, Side{3, false, "Brenna"}}) {
        game::playerHeader(s.side).active = 1;
        game::playerHeader(s.side).colour = static_cast<int16_t>(s.side + 2);
        game::setComputerSlot(s.side, s.computer);
        std::snprintf(game::sideGameState(s.side).playerName, game::kPlayerNameBytes, "%s", s.name);
    }
    game::localPlayer() = 0;
    frontend::openLoadingScreen(1);
    EXPECT_EQ(screens.pictureOffset(frontend::kLoadingPlayerPanel, 0), std::make_pair(0, 0));
    // A colour strip starts at 25 pixels times the colour. Side 0 has colour 2 and offset 50, side
    // 3 has colour 5 and offset 125. Rows without a human player are pushed out of sight to 4000,
    // and such sides count as loaded from the start, so that nobody waits for them.
    struct Row {
        const char* name;
        std::pair<int, int> strip;
        bool loaded;
    };
    const Row rows[6] = {{"Aldric", {50, 0}, false}, {"", {4000, 0}, true}, {"", {4000, 0}, true},
                         {"Brenna", {125, 0}, false}, {"", {4000, 0}, true}, {"", {4000, 0}, true}};
    for (int side = 0; side < 6; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(screens.label(frontend::kLoadingPlayerName, side), rows[side].name);
        EXPECT_EQ(screens.pictureOffset(frontend::kLoadingPlayerColour, side), rows[side].strip);
        EXPECT_EQ(frontend::sideLoaded(side), rows[side].loaded);
    }
    EXPECT_EQ(frontend::firstSideNotLoaded(), 0);
    // The local progress shows in its own row; the other player's arrives as 4000.
    frontend::setLoadingProgress(45);
    frontend::onLoadingProgressCommand(frontend::packLoadingProgress(30, 3).data(), 4, 0);
    // The handler is called directly here, without a network: row 0 is filled by the local call
    // because side 0 is the local player, row 3 by the side named in the payload.
    EXPECT_EQ(screens.label(frontend::kLoadingPlayerPercent, 0), "45%");
    EXPECT_EQ(screens.label(frontend::kLoadingPlayerPercent, 3), "30%");
    EXPECT_EQ(screens.label(frontend::kLoadingPlayerPercent, 1), "");
    // Payloads that name no player side or no percentage change nothing.
    for (const std::vector<uint8_t>& bad : {frontend::packLoadingProgress(60, 6), frontend::packLoadingProgress(60, -1),
                                            frontend::packLoadingProgress(101, 3), frontend::packLoadingProgress(-1, 3)}) {
        // The values lie one step outside the valid ranges, sides 0 to 5 and percentages 0 to 100.
        // Two of them name side 3, whose 30 has to survive.
        frontend::onLoadingProgressCommand(bad.data(), 4, 0);
    }
    EXPECT_EQ(frontend::loadingPercentage(3), 30);
    // A player who leaves counts as loaded at 100.
    frontend::markSideLoaded(3);
    EXPECT_EQ(screens.label(frontend::kLoadingPlayerPercent, 3), "100%");
    // The handler marks the side and answers with the first side still loading. Side 0 was the
    // last one open, so the answer is 6, one past the last side, which means that all have
    // finished.
    EXPECT_EQ(frontend::onPlayerLoadedCommand(frontend::packPlayerLoaded(0).data(), 4, 0), 6);
    frontend::clearLoadingPercentages();
    for (int side = 0; side < 6; ++side) EXPECT_EQ(frontend::loadingPercentage(side), 0);
}

// Two or three machines of one network game, each loading with its own loading screen (without
// a display).
struct LoadingGame {
    // The active sides are set before the game values are separated. From then on each read or
    // change has to name its machine through `on`, which is also how each one opens its own
    // loading screen.
    explicit LoadingGame(int count) : machines(count) {
        for (int side = 0; side < count; ++side) game::playerHeader(side).active = 1;
        machines.separateGameValues();
        for (int m = 0; m < count; ++m) on(m, [] { frontend::openLoadingScreen(1); });
    }
    // The loading functions are free functions that work on the current machine's state, so a call
    // made outside `on` would not belong to a chosen machine.
    void on(int m, const std::function<void()>& f) { machines.asMachine(machines[m], f); }
    // The pump after the change delivers the command to the other machines. Without it their
    // percentages would still be the old ones when a test reads them.
    void progress(int m, int percent) {
        on(m, [&] { frontend::setLoadingProgress(percent); });
        machines.pumpAll();
    }
    // The start value -1 is no valid percentage, so a read that did not take place cannot be
    // mistaken for a side at 0.
    int percentAt(int m, int side) {
        int value = -1;
        on(m, [&] { value = frontend::loadingPercentage(side); });
        return value;
    }
    // Answers a side number, or 6 when machine `m` knows of no side that is still loading.
    int firstNotLoadedAt(int m) {
        int value = -1;
        on(m, [&] { value = frontend::firstSideNotLoaded(); });
        return value;
    }
    WorldMachines machines;
};

// The derived class adds nothing; it puts the network tests in a suite of their own with the same
// reset before and after.
class LoadingCommands : public LoadingScreen {};

TEST_F(LoadingCommands, EachMachineSeesTheOthersProgressButNoOneSpeaksForAnothersSide) {
    LoadingGame game(2);
    game.progress(0, 30);
    game.progress(1, 60);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(game.percentAt(m, 0), 30) << m;
        EXPECT_EQ(game.percentAt(m, 1), 60) << m;
    }
    // The host has sent one progress command, its own. Receiving the guest's 60 has not made it
    // send anything, so progress is not passed on.
    EXPECT_EQ(game.machines.services(game.machines[0]).sentPayloads(frontend::kLoadingProgressCode),
              (std::vector<std::vector<uint8_t>>{frontend::packLoadingProgress(30, 0)}));
    // The guest names the host's side: the host's own progress stays.
    std::vector<uint8_t> message{0xA0, 0x0F};
    const std::vector<uint8_t> forged = frontend::packLoadingProgress(90, 0);
    message.insert(message.end(), forged.begin(), forged.end());
    // The message goes straight into the host's inbox with the guest as sender. Whose side may be
    // changed depends on that sender and not on the side number in the payload.
    game.machines[0].inbox.push_back({game.machines[1].playerId, message, false});
    game.machines.pumpAll();
    EXPECT_EQ(game.percentAt(0, 0), 30);
    // Its own side it may name.
    game.machines[0].inbox.push_back({game.machines[1].playerId, {0xA0, 0x0F, 70, 0, 1, 0}, false});
    // After the command code, 4000 with the low byte first, come percentage 70 and side 1, each in
    // two bytes. Side 1 belongs to the sender, so the 60 from before is replaced.
    game.machines.pumpAll();
    EXPECT_EQ(game.percentAt(0, 1), 70);
}

TEST_F(LoadingCommands, APlayerWhoLeavesCountsAsLoadedSoTheLastFinishAnswersSix) {
    LoadingGame game(3);
    game.progress(2, 40);
    // Side 2 stopped at 40 and will send no more. Unless it is marked as loaded, the others would
    // wait for it without end.
    game.machines.leaveGame(game.machines[2]);
    game.machines.pumpAll();
    // The departure handling marks the side loaded on the machines that stay.
    for (int m = 0; m < 2; ++m) game.on(m, [] { frontend::markSideLoaded(2); });
    // Reaching 100 also tells the other machines that this side has finished, which is why both of
    // them now name side 1 as the first one missing.
    game.progress(0, 100);
    EXPECT_EQ(game.firstNotLoadedAt(0), 1);
    EXPECT_EQ(game.firstNotLoadedAt(1), 1);
    game.progress(1, 100);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(game.firstNotLoadedAt(m), 6) << m;
        // Starting from true makes the check fail if the screen state is never read.
        bool open = true;
        game.on(m, [&] { open = frontend::isLoadingScreenOpen(); });
        EXPECT_FALSE(open) << m;
    }
    // The guest reports its own finish once. It sends nothing for side 2, which each remaining
    // machine marked for itself.
    EXPECT_EQ(game.machines.services(game.machines[1]).sentPayloads(frontend::kPlayerLoadedCode),
              (std::vector<std::vector<uint8_t>>{frontend::packPlayerLoaded(1)}));
}

}  // namespace
