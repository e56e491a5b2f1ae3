// The choice window: placement, the inclusive option rectangles, what each press, move, release
// and key reports, that the report comes after the window left the slot, its pixels in both
// formats, and the unit type choice that opens it.
#include "popup_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "datakit/archive_writer.h"
#include "datakit/building_command_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "game/game_rules_state.h"
#include "gfx/display_fixture.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "net/research_commands.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "ui/choice_window.h"
#include "ui/side_unit_choice.h"
#include "world/unit_services.h"
#include "world/world_digest.h"

namespace {

using popuptest::PopupFixture;

// One call of the callback: the value it got, and whether the popup slot was already empty at that
// moment.
struct Report {
    int result;
    bool slotEmpty;
};
// The callback is a plain function with no context argument, so its calls collect in this one
// static list. SetUp clears it, and a test that opens several windows clears it again between
// rounds.
std::vector<Report>& reports() {
    static std::vector<Report> r;
    return r;
}
// The slot is looked at inside the callback, not after it. That is what lets a test tell "window
// gone, then report" from the opposite order, which looks the same once the release has returned.
void recordResult(int32_t result) { reports().push_back({result, ui::openPopupWindow() == nullptr}); }

// Four enabled options with codes "ZZZ0" to "ZZZ3", which have no animation here. A test changes
// single fields of the returned set before it builds a window from it.
ui::ChoiceOptionSet fourOptions() {
    ui::ChoiceOptionSet set;
    for (int i = 0; i < 4; ++i) {
        set.codes[i] = gfx::spriteCode("ZZZ" + std::to_string(i));
        set.names[i] = "option " + std::to_string(i);
        set.enabled[i] = 1;
    }
    return set;
}

class ChoiceWindowTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        reports().clear();
    }
    // Opens the window (at (400, 10) on the 800-pixel view) and answers it.
    ui::ChoiceWindow& open(const ui::ChoiceOptionSet& set = fourOptions()) {
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a reference.
        EXPECT_TRUE(ui::constructChoiceWindow("Pick one", set, recordResult, 0, 0));
        auto* window = dynamic_cast<ui::ChoiceWindow*>(ui::openPopupWindow());
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Events at window-relative points, through the slot as the game screen sends them.
    bool press(int rx, int ry) { return slot().buttonDown(event(ui::kEventPress, 400 + rx, 10 + ry)); }
    bool release(int rx, int ry) { return slot().buttonUp(event(ui::kEventClick, 400 + rx, 10 + ry)); }
    bool move(int rx, int ry) { return slot().pointerMove(event(ui::kEventMove, 400 + rx, 10 + ry)); }
    // Drops the slot flag so that a test can compare the whole list of values. Comparing with {-1}
    // or {3} also fails when a callback runs twice, which a check of the last value would miss.
    std::vector<int> results() const {
        std::vector<int> out;
        for (const Report& r : reports()) out.push_back(r.result);
        return out;
    }
};

TEST_F(ChoiceWindowTest, PlacedByTheScreenWidth) {
    struct Case {
        int screenWidth, x, y;
    };
    // The positions follow no single ratio: a width of 800 gives x 400, which is half, while 1600
    // gives 1000. So each width has its own row.
    for (const Case& c : {Case{1600, 1000, 350}, Case{1280, 800, 195}, Case{1024, 600, 90}, Case{800, 400, 10}}) {
        build(c.screenWidth);
        // Built directly and not put into the slot, because placement is settled by the
        // constructor from the view that build() has just made.
        const ui::ChoiceWindow window("t", fourOptions(), recordResult, 0, 0);
        EXPECT_EQ(window.x, c.x) << c.screenWidth;
        EXPECT_EQ(window.y, c.y) << c.screenWidth;
        EXPECT_EQ(window.width, 370);
        EXPECT_EQ(window.height, 431);
        EXPECT_EQ(window.popupKind, ui::kPopupChoice);
        EXPECT_EQ(window.hoverOption, -1);
    }
}

TEST_F(ChoiceWindowTest, OptionRectanglesAreInclusiveAndOnlyEnabledOnesAnswer) {
    ui::ChoiceOptionSet set = fourOptions();
    const ui::ChoiceWindow window("t", set, recordResult, 0, 0);
    struct Point {
        int rx, ry, option;
    };
    // Both ends count: option 0 covers x 86 to 176 and y 68 to 158, so 85 and 177 miss. The second
    // column starts at 185 and the second row at 167, 99 further on, which leaves a gap of 8
    // pixels. The point (180, 162) lies in that gap in both directions. optionAt takes screen
    // points, hence the added 400 and 10.
    for (const Point& p : {Point{86, 68, 0}, Point{176, 158, 0}, Point{85, 68, -1}, Point{177, 100, -1},
                           Point{185, 68, 1}, Point{275, 158, 1}, Point{86, 167, 2}, Point{176, 257, 2},
                           Point{185, 167, 3}, Point{275, 257, 3}, Point{276, 257, -1}, Point{200, 258, -1},
                           Point{180, 162, -1}})
        EXPECT_EQ(window.optionAt(400 + p.rx, 10 + p.ry), p.option) << p.rx << ", " << p.ry;
    // The button covers 163 to 192 by 369 to 398, again with both ends: 30 by 30 pixels, the frame
    // size of the sprite "EMDC".
    EXPECT_TRUE(window.onCloseButton(400 + 163, 10 + 369));
    EXPECT_TRUE(window.onCloseButton(400 + 192, 10 + 398));
    EXPECT_FALSE(window.onCloseButton(400 + 193, 10 + 398));
    // A second window is built because the first one holds its own copy of the set and would not
    // see this change.
    set.enabled[3] = 0;
    const ui::ChoiceWindow partly("t", set, recordResult, 0, 0);
    EXPECT_EQ(partly.optionAt(400 + 200, 10 + 200), -1);
}

TEST_F(ChoiceWindowTest, ReleaseReportsTheOptionUnderThePointerAfterTheWindowWent) {
    ui::ChoiceWindow& window = open();
    EXPECT_EQ(window.title, std::string("Pick one"));
    // The press falls on option 1 and the release on option 3, so the result 3 shows that the
    // place of the release decides. The window reference must not be used after the release,
    // because the window has left the slot by then.
    EXPECT_TRUE(press(190, 70));  // option 1
    EXPECT_EQ(window.hoverOption, 1);
    // A move answers false even when it lies inside the window and changes the hover; a press or
    // release inside answers true.
    EXPECT_FALSE(move(200, 200));  // onto option 3
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(release(200, 200));
    ASSERT_EQ(results(), std::vector<int>{3});
    EXPECT_TRUE(reports()[0].slotEmpty) << "the callback finds the slot empty";
    EXPECT_EQ(ui::openPopupWindow(), nullptr);

    // Released between the options, or on the close button: none.
    for (const auto& [rx, ry] : {std::pair{180, 162}, std::pair{170, 380}}) {
        // Without this the second round would compare against two reports.
        reports().clear();
        open();
        EXPECT_TRUE(press(100, 100));
        EXPECT_TRUE(release(rx, ry));
        // The press was on option 0 and is enough to make the release count. A release in the gap
        // or on the close button then ends the choice with -1 instead of leaving the window open.
        EXPECT_EQ(results(), std::vector<int>{-1}) << rx << ", " << ry;
        EXPECT_TRUE(reports()[0].slotEmpty);
    }
}

TEST_F(ChoiceWindowTest, LeavingTheWindowWhilePressedReportsNoneAtOnce) {
    ui::ChoiceWindow& window = open();
    // The window is 370 by 431, so (369, 430) is its last pixel inside and x 370 below is the
    // first one outside.
    EXPECT_FALSE(move(369, 430));  // inside, nothing pressed: stays open
    EXPECT_EQ(ui::openPopupWindow(), &window);
    EXPECT_TRUE(press(100, 100));
    // The report comes from the move itself; no release follows. An opener must therefore expect
    // its callback during pointer movement too.
    EXPECT_FALSE(move(370, 100));
    ASSERT_EQ(results(), std::vector<int>{-1});
    EXPECT_TRUE(reports()[0].slotEmpty);
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

TEST_F(ChoiceWindowTest, EscapeClosesWithoutAReportAndTheCloseButtonReportsNone) {
    open();
    EXPECT_FALSE(slot().key(event(ui::kEventKey, 0, 0, 'a')));
    // 27 is Escape. It closes the window without running the callback, unlike the close button,
    // which reports -1. An opener cannot count on being told that the choice was dropped.
    EXPECT_TRUE(slot().key(event(ui::kEventKey, 0, 0, 27)));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
    EXPECT_TRUE(reports().empty());

    ui::ChoiceWindow& window = open();
    EXPECT_TRUE(press(170, 380));
    // The looks seen in these tests are 0 for normal, 1 under the pointer and 2 while pressed; the
    // look is also the frame of the button's sprite that gets drawn.
    EXPECT_EQ(window.closeButton.look, 2);
    EXPECT_TRUE(release(170, 380));
    ASSERT_EQ(results(), std::vector<int>{-1});
    EXPECT_TRUE(reports()[0].slotEmpty);

    // Pressed on the button and released elsewhere inside: consumed, nothing reported, still open.
    reports().clear();
    ui::ChoiceWindow& again = open();
    EXPECT_TRUE(press(170, 380));
    // The point is inside the window, so the release is consumed, but it is off the button and
    // nothing was pressed on an option. It clears the button's press without closing the window.
    EXPECT_TRUE(release(20, 20));
    EXPECT_EQ(again.closeButton.pressedOnButton, 0);
    // Sent through the slot directly, because the helpers add the window's origin. The screen
    // point (10, 500) is left of x 400 and below the last row at y 440.
    EXPECT_FALSE(slot().buttonUp(event(ui::kEventClick, 10, 500)));  // outside: not consumed
    EXPECT_FALSE(slot().buttonDown(event(ui::kEventPress, 10, 500)));
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(ui::openPopupWindow(), &again);
}

TEST_F(ChoiceWindowTest, DisabledOptionsNeverHoverNorReport) {
    ui::ChoiceOptionSet set = fourOptions();
    set.enabled[2] = 0;
    ui::ChoiceWindow& window = open(set);
    // The point (100, 200) lies in the rectangle of option 2 (x 86 to 176, y 167 to 257), so the
    // -1 comes from the disabled flag and not from a miss.
    move(100, 200);  // option 2
    EXPECT_EQ(window.hoverOption, -1);
    move(100, 100);
    EXPECT_EQ(window.hoverOption, 0);
    move(170, 380);  // the close button
    EXPECT_EQ(window.hoverOption, -1);
    EXPECT_EQ(window.closeButton.look, 1);
    // A press on a disabled option is consumed because it is inside the window, yet optionPressed
    // stays 0. That is why the release after it reports nothing, while a press on an enabled
    // option followed by a release in the gap reports -1.
    EXPECT_TRUE(press(100, 200));
    EXPECT_EQ(window.optionPressed, 0);
    EXPECT_TRUE(release(100, 200));
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(ui::openPopupWindow(), &window);
}

TEST_F(ChoiceWindowTest, OpeningClosesTheOpenPopupAndCopiesWhatTheOpenerGave) {
    // A popup that tells of its own destruction through a flag outside it, which has to outlive
    // the popup. The check on the flag shows that opening a window destroys the previous one and
    // does not merely hide it.
    struct Other : ui::PopupWindow {
        explicit Other(bool& gone) : ui::PopupWindow(10, 10, 0, 0), gone_(gone) {}
        ~Other() override { gone_ = true; }
        bool& gone_;
    };
    bool gone = false;
    ui::openPopup(std::make_unique<Other>(gone));
    std::string title(100, 't');
    ui::ChoiceOptionSet set = fourOptions();
    set.names[1] = "a name the opener frees";
    open();
    EXPECT_TRUE(gone);
    ui::closePopup();
    ASSERT_TRUE(ui::constructChoiceWindow(title.c_str(), set, recordResult, 3, 4));
    // The opener's text and option set are overwritten while the window is open. A window that had
    // kept pointers to them would now show the letters 'x' and empty names.
    title.assign(100, 'x');
    set = {};
    auto* copy = dynamic_cast<ui::ChoiceWindow*>(ui::openPopupWindow());
    ASSERT_NE(copy, nullptr);
    // The title had 100 letters; the window keeps the first 79.
    EXPECT_EQ(std::string(copy->title), std::string(79, 't'));
    EXPECT_EQ(copy->options.names[1], "a name the opener frees");
    EXPECT_EQ(copy->iconOffsetY, 4);
    // Codes without an animation keep index -1.
    EXPECT_EQ(copy->optionAnimations[0], -1);
}

// --- pixels ----------------------------------------------------------------------------------------

class ChoicePixels : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    // Builds a display, a sprite pack on disk and a view, in that order. The working folder has to
    // change before openArchive, because the pack is named by a relative path, and
    // registerAnimation uses the same name again.
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 8, 8)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        core::appGlobals().display = harness.display.get();
        harness.folder.makeFolder("Assets/Effects");
        std::vector<datakit::ArchiveEntrySource> entries;
        for (const std::string& code : datakit::demoPopupSpriteCodes())
            for (auto& e : datakit::demoPopupSpriteEntries(code)) entries.push_back(std::move(e));
        ASSERT_TRUE(datakit::writeArchive(harness.folder / "Assets/Effects/Effects1.xcr", entries));
        working_ = std::make_unique<testsupport::ScopedWorkingFolder>(harness.folder.path());
        core::appGlobals().archives = &harness.archives;
        const char* pack = "Assets\\Effects\\Effects1.xcr";
        ASSERT_GE(harness.archives.openArchive(pack, false, true), 0);
        gfx::SpriteSet& sprites = gfx::createMainSpriteSet(64, 16 << 20);
        const std::vector<std::string>& codes = datakit::demoPopupSpriteCodes();
        sprites.addAnimationCount(4, static_cast<int>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i)
            sprites.registerAnimation(4, static_cast<int>(i), gfx::spriteCode(codes[i]), pack);
        view_.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 64, 64);
        // view_ belongs to the fixture, so the global pointer has to go back to its old value in
        // TearDown, before the fixture is destroyed.
        savedView_ = view::gameView();
        view::gameView() = &view_;
        // The colour is built for the pixel format of the current case, so that it can be compared
        // directly with a pixel read from the back buffer.
        background = gfx::buildColour(40, 80, 120, harness.display->isRgb555());
        harness.fillGraphic(0, background);
    }
    // The popup closes first, while the view, the sprites and the display are still in place. The
    // global pointers to the display and the archives are cleared last, since they point into the
    // harness, which goes with the fixture.
    void TearDown() override {
        view_.overlays().popup().closePopup();
        view::gameView() = savedView_;
        gfx::releaseMainSpriteSet();
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        working_.reset();
    }
    // Takes the expected colour from the loaded palette of "EMD4", so it fits the pixel format of
    // the case. The close button's colours are looked up here as well, although they are drawn
    // from "EMDC", so the demo sprites must agree on those palette entries.
    uint16_t colour(uint8_t index) {
        gfx::SpriteSet& sprites = gfx::mainSpriteSet();
        const int animation = sprites.findAnimation(gfx::spriteCode("EMD4"));
        EXPECT_TRUE(sprites.loadAnimationAction(animation, 0));
        const gfx::ActionFrames* frames = sprites.actionFrames(animation, 0);
        return frames ? frames->palettes[0][index] : 0;
    }
    uint16_t pixel(int x, int y) const { return harness.backPixel(x, y); }

    gfxtest::DisplayHarness harness;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working_;
    view::GameView view_;
    view::GameView* savedView_ = nullptr;
    uint16_t background = 0;
};

TEST_P(ChoicePixels, BackgroundAndCloseButtonLookDrawnClipped) {
    ui::ChoiceOptionSet set = fourOptions();
    set.codes[0] = gfx::spriteCode("EMDC");  // an icon with an animation
    ASSERT_TRUE(ui::constructChoiceWindow("t", set, recordResult, 0, 0));
    auto* window = dynamic_cast<ui::ChoiceWindow*>(ui::openPopupWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->backgroundAnimation, 0);
    EXPECT_EQ(window->optionAnimations[1], -1);
    // Four times -1 draws the popup without a clip rectangle; further down the same call gets x,
    // y, width and height.
    view_.overlays().popup().draw(-1, -1, -1, -1);
    // The panel at (400, 10), an option's well, the close button's face in its normal look.
    EXPECT_EQ(pixel(400 + 50, 10 + 50), colour(datakit::kPopupPanelIndex));
    // Option 3 starts at (185, 167), so this point is inside it. With no icon to draw, the
    // background's own well stays visible.
    EXPECT_EQ(pixel(400 + 200, 10 + 180), colour(datakit::kPopupWellIndex)) << "option 3 has no animation";
    EXPECT_EQ(pixel(400 + 163 + 4, 10 + 369 + 4), colour(datakit::kCloseButtonFill[0]));
    EXPECT_EQ(pixel(400 + 86 + 4, 10 + 68 + 4), colour(datakit::kCloseButtonFill[0])) << "option 0's icon";
    // The panel spans x 400 to 769, so 399 and 770 are the first columns outside it on either
    // side.
    EXPECT_EQ(pixel(399, 50), background);
    EXPECT_EQ(pixel(400 + 370, 50), background);

    // Pressed: the close button's third look, drawn under its own rectangle only.
    harness.fillGraphic(0, background);
    // Pressing the button directly sets its look without a pointer event, so the draw below is the
    // one change on the screen. The refill before it makes untouched pixels recognisable.
    window->closeButton.press(*window);
    view_.overlays().popup().draw(400 + 163, 10 + 369, 30, 30);
    EXPECT_EQ(pixel(400 + 163 + 4, 10 + 369 + 4), colour(datakit::kCloseButtonFill[2]));
    EXPECT_EQ(pixel(400 + 50, 10 + 50), background);
    // One pixel left of the clip rectangle, which starts at x 563. It would carry the panel's
    // colour if the clip were ignored.
    EXPECT_EQ(pixel(400 + 162, 10 + 380), background);
}

TEST_P(ChoicePixels, DemoPopupSpritesHaveTheirSizes) {
    struct Size {
        const char* code;
        int width, height, frames;
    };
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    // "EMD4" must be 370 by 431, the size of the choice window, or its rectangles would not match
    // the picture. "EMDC" needs three frames, one for each look of the close button.
    for (const Size& s : {Size{"EMD4", 370, 431, 1}, Size{"EMDC", 30, 30, 3}, Size{"EMDM", 600, 300, 1},
                          Size{"EMDE", 180, 35, 3}, Size{"EMDV", 600, 348, 1}}) {
        const int animation = sprites.findAnimation(gfx::spriteCode(s.code));
        ASSERT_GE(animation, 0) << s.code;
        ASSERT_TRUE(sprites.loadAnimationAction(animation, 0)) << s.code;
        const gfx::AniActionRecord* record = sprites.actionRecord(animation, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->frameWidth, s.width) << s.code;
        EXPECT_EQ(record->frameHeight, s.height) << s.code;
        EXPECT_EQ(record->frameCount, s.frames) << s.code;
        EXPECT_EQ(record->hotSpotX, 0) << s.code;
    }
}

// Each pixel test runs once per case listed here, and SetUp takes the pixel format and the padding
// from it. A new device case has to be added to this list to be covered.
INSTANTIATE_TEST_SUITE_P(Formats, ChoicePixels,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

// --- the unit type choice ---------------------------------------------------------------------------

class ComputerSides : public rules::RuleServices {
public:
    // One switch for all sides: the player number is ignored, and the default treats each side as
    // a human player.
    bool computer = false;
    bool isComputerPlayer(int) override { return computer; }
};

// Adds research data to the window tests, so the press and release helpers work on the window that
// the unit choice opens. The research state, the type tables and the active flags are global;
// SetUp saves them before its first change and TearDown puts them back.
class SideUnitChoiceTest : public ChoiceWindowTest {
protected:
    void SetUp() override {
        ChoiceWindowTest::SetUp();
        savedResearch_ = rules::researchState();
        savedTables_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::setRuleServices(&services);
        rules::ResearchState& state = rules::researchState();
        // The offer when no other player is in the game: the four types of any race.
        for (int player = 0; player < 7; ++player) {
            savedActive_[player] = game::playerActive(player);
            game::playerActive(player) = 0;
        }
        const char* codes[4] = {"AAEE", "AAEF", "AAEA", "AAEW"};
        rules::TypeTables& tables = rules::typeTables();
        tables.armyCount = 4;
        // Each offered code gets an army record with the same code, because the window takes the
        // option's name from there: "AAEW" shows as "Type AAEW".
        for (int i = 0; i < 4; ++i) {
            state.offeredUnits[i] = rules::makeTypeCode(codes[i]);
            tables.armies[i] = {};
            tables.armies[i].code = state.offeredUnits[i];
            std::snprintf(tables.armies[i].name, sizeof tables.armies[i].name, "Type %s", codes[i]);
        }
        // A code of 0 marks a free slot, so here every side starts with four free slots.
        std::memset(state.chosenUnits, 0, sizeof state.chosenUnits);
        const std::string texts = datakit::gameTextFileContent({{908, "Choose a unit type"}}, 1000);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    void TearDown() override {
        // The services object is a member of the fixture, so the global pointer to it must be
        // cleared before the fixture goes.
        rules::setRuleServices(nullptr);
        for (int player = 0; player < 7; ++player) game::playerActive(player) = savedActive_[player];
        rules::researchState() = savedResearch_;
        rules::typeTables() = *savedTables_;
        ChoiceWindowTest::TearDown();
    }
    // Reads whichever research state is in place at the moment. In the game of two machines it
    // therefore has to be called inside asMachine to see the right one.
    const rules::TypeCode* chosen(int side) { return rules::researchState().chosenUnits[side]; }
    rules::TypeCode offered(int i) { return rules::researchState().offeredUnits[i]; }

    ComputerSides services;
    rules::ResearchState savedResearch_;
    std::unique_ptr<rules::TypeTables> savedTables_;
    uint8_t savedActive_[7] = {};
};

TEST_F(SideUnitChoiceTest, AComputerSideTakesTheOfferOfTheFreeSlotsPosition) {
    services.computer = true;
    // Slot 0 is already taken by offer 3, so the first free slot is 1 and gets offer 1. The slot's
    // index picks the offer and earlier picks are not looked at, which is why offer 3 appears
    // twice at the end: 3, 1, 2, 3.
    rules::researchState().chosenUnits[2][0] = offered(3);
    ui::chooseSideUnitType(2);
    EXPECT_EQ(chosen(2)[1], offered(1));
    ui::chooseSideUnitType(2);
    ui::chooseSideUnitType(2);
    ui::chooseSideUnitType(2);  // all four filled: nothing more
    EXPECT_EQ(std::vector<rules::TypeCode>(chosen(2), chosen(2) + 4),
              (std::vector<rules::TypeCode>{offered(3), offered(1), offered(2), offered(3)}));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
    // Sides run from 0 to 6. Nothing is checked afterwards; the call just has to return.
    ui::chooseSideUnitType(7);  // no such side
}

TEST_F(SideUnitChoiceTest, ThePlayerPicksInTheWindowAndThePickFillsTheFirstFreeSlot) {
    rules::researchState().chosenUnits[1][0] = offered(2);
    ui::chooseSideUnitType(1);
    auto* window = dynamic_cast<ui::ChoiceWindow*>(ui::openPopupWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->title, "Choose a unit type");
    // Offer 2 is already in slot 0 of this side, so option 2 is disabled and has draw mode 4 where
    // the others have 3.
    EXPECT_EQ(window->options.enabled, (std::array<uint8_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(window->options.drawModes, (std::array<int16_t, 4>{3, 3, 4, 3}));
    EXPECT_EQ(window->options.directions, (std::array<int16_t, 4>{8, 8, 8, 8}));
    EXPECT_EQ(window->options.codes[1], offered(1));
    EXPECT_EQ(window->options.names[3], "Type AAEW");
    // The taken type cannot be picked; the next one can.
    EXPECT_TRUE(press(100, 200));
    EXPECT_TRUE(release(100, 200));
    EXPECT_EQ(chosen(1)[1], 0u);
    EXPECT_TRUE(press(200, 200));
    EXPECT_TRUE(release(200, 200));
    // Slot 0 was filled beforehand, so the pick lands in slot 1, whatever its position in the
    // window.
    EXPECT_EQ(chosen(1)[1], offered(3));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);

    // Closed without a pick: nothing is stored.
    ui::chooseSideUnitType(1);
    EXPECT_TRUE(slot().key(event(ui::kEventKey, 0, 0, 27)));
    ui::chooseSideUnitType(1);
    // The close button does run the callback, with -1; that value must not be taken for an option.
    // Slot 2 is the next free one, so a wrong store would show there.
    EXPECT_TRUE(press(170, 380));
    EXPECT_TRUE(release(170, 380));
    EXPECT_EQ(chosen(1)[2], 0u);
}


// Two machines of one game: the guest's player (side 1) finishes research "PQKN"; its machine
// opens the choice and the player picks the fourth type. The pick reaches the host, and both
// machines hold the same chosen type (their digests agree). A pick that no research asked for,
// or one of a type the side is not offered, changes nothing.
TEST_F(SideUnitChoiceTest, APickInTheChoiceWindowIsTheSameTypeOnEveryMachine) {
    testsupport::WorldMachines machines(2);
    machines.separateGameValues();
    // The research state is one object for the whole process, so each machine gets a copy. They
    // are made after SetUp, so both start with the same offer and with free slots.
    std::vector<rules::ResearchState> research(2, rules::researchState());
    // Exchanges the live state with the machine's copy. A swap undoes itself, so the same call
    // serves to enter a machine and to leave it, as long as the calls come in pairs.
    machines.swapMachineState = [&](testsupport::WorldMachine& m) {
        std::swap(rules::researchState(), research[static_cast<size_t>(m.slot)]);
    };
    testsupport::WorldMachine& host = machines.host();
    testsupport::WorldMachine& guest = machines.guest();
    const auto chosenOn = [&](testsupport::WorldMachine& m) {
        std::vector<rules::TypeCode> out;
        machines.asMachine(m, [&] { out.assign(chosen(1), chosen(1) + 4); });
        return out;
    };
    // The command is packed and sent as the guest. The pump runs after that, outside the guest's
    // turn, so that checks made on return see both machines after delivery.
    const auto sendFromGuest = [&](const net::ResearchDoneCommand& c) {
        machines.asMachine(guest, [&] {
            const auto payload = net::packResearchDone(c);
            world::unitServices().sendCommand(net::kResearchDoneCode, payload.data(), net::kResearchDoneBytes, true);
        });
        machines.pumpAll();
    };

    // A pick sent before any research asked for one is refused everywhere.
    net::ResearchDoneCommand early;
    early.player = 1;
    early.code = offered(0);
    sendFromGuest(early);
    EXPECT_EQ(chosenOn(host), std::vector<rules::TypeCode>(4, 0));
    EXPECT_EQ(chosenOn(guest), std::vector<rules::TypeCode>(4, 0));

    // The guest's building finishes the research: the window opens on the guest alone.
    net::ResearchDoneCommand done;
    done.buildingId = 2050;
    done.player = 1;
    done.code = rules::makeTypeCode("PQKN");
    const auto doneBytes = net::packResearchDone(done);
    // Holds the packing against bytes put together separately by the test data writer, so a
    // mistake made alike in packing and unpacking would still show.
    EXPECT_EQ(std::vector<uint8_t>(doneBytes.begin(), doneBytes.end()), datakit::researchDonePayload(2050, 1, "PQKN"));
    machines.asMachine(host, [] { EXPECT_EQ(ui::openPopupWindow(), nullptr); });
    sendFromGuest(done);
    auto* window = dynamic_cast<ui::ChoiceWindow*>(ui::openPopupWindow());
    ASSERT_NE(window, nullptr);
    // The click has to happen as the guest, so that the pick is sent from that machine and works
    // on its research state.
    machines.asMachine(guest, [&] {
        EXPECT_TRUE(press(200, 200));
        EXPECT_TRUE(release(200, 200));
    });
    machines.pumpAll();
    // offered() reads the process's own state here, whose offer is the same as in both copies.
    const std::vector<rules::TypeCode> expected = {offered(3), 0, 0, 0};
    EXPECT_EQ(chosenOn(guest), expected);
    EXPECT_EQ(chosenOn(host), expected);
    EXPECT_EQ(machines.worldDigest(host), machines.worldDigest(guest));

    // The pick is taken once; a type outside the side's offer is refused as well.
    net::ResearchDoneCommand again = early;
    // Offer 1 is valid and not yet chosen, so the only ground for refusing it is that no research
    // is waiting for a pick.
    again.code = offered(1);
    sendFromGuest(again);
    // Without this second request the unknown type would be refused for want of an open choice,
    // and the check of the side's offer would go untested.
    sendFromGuest(done);  // a second research asks again
    net::ResearchDoneCommand stranger = early;
    stranger.code = rules::makeTypeCode("AKGX");
    sendFromGuest(stranger);
    EXPECT_EQ(chosenOn(host), expected);
    EXPECT_EQ(chosenOn(guest), expected);
    // The second research left its window open with no pick made; it is closed before the final
    // comparison.
    ui::closePopup();
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
