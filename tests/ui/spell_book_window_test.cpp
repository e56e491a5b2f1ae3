// The spell book window: the school it opens on, the school arrows and keys, digit keys held back
// just after opening, the F-key binding of the hovered spell, the chance lines, mana that grows
// into a spell's cost, its place by display width, and the closing when the hero is gone.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/revision.h"
#include "datakit/popup_sprite_writer.h"
#include "game/game_rules_state.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/side_hero_record.h"
#include "ui/card_services.h"
#include "ui/key_map.h"
#include "ui/map_action_fixture.h"
#include "ui/popup_sprite_harness.h"
#include "ui/screen_state.h"
#include "ui/spell_book_window.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

constexpr int kPress = 1, kRelease = 2, kMove = 10, kTick = 9, kKey = 5;

// For key events, control carries the key code; the mouse events leave it at 0.
ui::InterfaceEvent event(int kind, int x, int y, int control = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.control = control;
    return e;
}

// Spell s costs 10 + s.
class BookServices : public testsupport::FakeUnitServices {
public:
    // Spells are numbered ten to a school, school * 10 + row, so row 1 of school 2 is spell 21 and
    // costs 31.
    int spellBaseManaCost(int spell) override { return 10 + spell; }
};

// Runs the book against a hand-driven clock and a fake source of mana and costs. The hero's
// schools, the last school and the local side are globals, so they are saved in SetUp and written
// back in TearDown.
class SpellBookTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        // This comes after the base SetUp so that book_ is the one in use; TearDown hands the
        // fixture's own services back before the base TearDown.
        world::setUnitServices(&book_);
        platform::setClock(&clock_);
        savedLocal_ = game::controlState().localSide;
        game::controlState().localSide = 0;
        savedRecord_ = rules::sideHeroRecord(0);
        savedSchool_ = ui::lastSpellSchool();
        savedLocalRules_ = game::rulesLocalPlayer();
        game::rulesLocalPlayer() = 0;
        // localHero only adds levels, so all schools start at zero here and a test's hero knows
        // just what it lists.
        for (auto& level : rules::sideHeroRecord(0).spellSchools) level = 0;
        ui::setDefaultKeyMap();
    }
    // The popup goes first, while its clock and services are still installed. The revision is
    // reset for every test because one of them switches it, and the clock is unhooked because
    // clock_ ends with the fixture.
    void TearDown() override {
        slot().closePopup();
        core::setRevision(core::RevisionId::Current);
        ui::lastSpellSchool() = savedSchool_;
        rules::sideHeroRecord(0) = savedRecord_;
        game::rulesLocalPlayer() = savedLocalRules_;
        game::controlState().localSide = savedLocal_;
        platform::setClock(nullptr);
        world::setUnitServices(&services);
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // The local side's hero with levels in schools.
    world::Unit& localHero(const std::vector<std::pair<int, int>>& levels) {
        // Levels already in the record stay as they are. A test that opens the book for several
        // heroes has to clear them itself, or can build on them by passing an empty list.
        for (const auto& [school, level] : levels) rules::sideHeroRecord(0).spellSchools[school] = static_cast<int16_t>(level);
        world::Unit& h = hero(5, 5);
        registry().sideHero[0] = &h;
        return h;
    }
    ui::SpellBookWindow* open(world::Unit& h) {
        // The contents are taken from the unit and handed over through the card services, so that
        // path is tested along with the window.
        ui::SpellBookRecord record;
        EXPECT_TRUE(ui::spellBookContents(&h, &record));
        ui::cardServices().openSpellBookWindow(record);
        return dynamic_cast<ui::SpellBookWindow*>(ui::openPopupWindow());
    }
    // A point inside the window.
    static ui::InterfaceEvent at(const ui::SpellBookWindow& w, int kind, int rx, int ry, int control = 0) {
        return event(kind, w.x + rx, w.y + ry, control);
    }

    BookServices book_;
    // Time stands still unless a test advances it, which makes limits such as 149 against 150 ms
    // exact.
    platform::ManualClock clock_{50000};

private:
    int32_t savedLocal_ = 0;
    int16_t savedLocalRules_ = 0;
    int16_t savedSchool_ = 0;
    rules::SideHeroRecord savedRecord_;
};

TEST_F(SpellBookTest, OpensOnTheLastSchoolWhileTheHeroHasALevelThereElseOnItsStrongest) {
    const struct {
        const char* what;
        int last;
        std::vector<std::pair<int, int>> levels;
        // In the second case school 3 has no level, and schools 6 and 9 share the highest, 12; the
        // lower number wins, so the book opens on 6.
        int opened;
    } cases[] = {
        {"level in the last school", 6, {{2, 12}, {6, 1}}, 6},
        {"no level there: the strongest", 3, {{1, 5}, {6, 12}, {9, 12}}, 6},
        {"the first of equal ones", 15, {{4, 7}, {11, 7}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the levels of the previous case would remain and could change which school
        // is the strongest.
        for (auto& level : rules::sideHeroRecord(0).spellSchools) level = 0;
        ui::lastSpellSchool() = static_cast<int16_t>(c.last);
        ui::SpellBookWindow* w = open(localHero(c.levels));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->popupKind, ui::kPopupSpellBook);
        EXPECT_EQ(w->school, c.opened);
        // Opening also stores the school it chose, so a fallback to the strongest becomes the new
        // last school.
        EXPECT_EQ(ui::lastSpellSchool(), c.opened);
        EXPECT_EQ(w->hoverRow, -1);
        slot().closePopup();
    }
}

TEST_F(SpellBookTest, TheArrowsSkipSchoolsTheHeroHasNotStarted) {
    const int previousX = 80, nextX = 500, arrowY = 50;
    // One school: both arrows stay on it.
    ui::SpellBookWindow* w = open(localHero({{4, 3}}));
    ASSERT_NE(w, nullptr);
    for (int x : {previousX, nextX}) {
        EXPECT_TRUE(slot().buttonDown(at(*w, kPress, x, arrowY)));
        EXPECT_EQ(w->school, 4);
    }
    slot().closePopup();

    // Two schools: each arrow goes to the other, round the ends.
    rules::sideHeroRecord(0).spellSchools[14] = 1;
    w = open(localHero({}));
    ASSERT_NE(w, nullptr);
    // The last school is still 4 and still has a level, so the book opens there although 14 was
    // added.
    ASSERT_EQ(w->school, 4);
    slot().buttonDown(at(*w, kPress, nextX, arrowY));
    EXPECT_EQ(w->school, 14);
    EXPECT_EQ(ui::lastSpellSchool(), 14);
    // From 14 the search passes the last school and goes on from 0 until it meets 4; the previous
    // arrow makes the same trip the other way.
    slot().buttonDown(at(*w, kPress, nextX, arrowY));
    EXPECT_EQ(w->school, 4);
    slot().buttonDown(at(*w, kPress, previousX, arrowY));
    EXPECT_EQ(w->school, 14);
    slot().closePopup();

    // The earlier revision's 13 schools: backwards from school 0 reaches school 12.
    core::setRevision(core::RevisionId::Earlier);
    for (auto& level : rules::sideHeroRecord(0).spellSchools) level = 0;
    ui::lastSpellSchool() = 0;
    w = open(localHero({{0, 2}, {12, 2}}));
    ASSERT_NE(w, nullptr);
    slot().buttonDown(at(*w, kPress, previousX, arrowY));
    EXPECT_EQ(w->school, 12);
    slot().buttonDown(at(*w, kPress, nextX, arrowY));
    EXPECT_EQ(w->school, 0);
}

TEST_F(SpellBookTest, SchoolKeysChooseOnlySchoolsTheHeroKnows) {
    ui::SpellBookWindow* w = open(localHero({{2, 3}, {5, 3}}));
    ASSERT_NE(w, nullptr);
    // The key actions of the schools start at action 2, so school 5 is action 7. The codes are
    // looked up rather than written out, and the asserts make sure both actions have a key.
    const int16_t school5 = ui::actionKeyCode(2 + 5), school7 = ui::actionKeyCode(2 + 7);
    ASSERT_NE(school5, ui::kNoKeyCode);
    ASSERT_NE(school7, ui::kNoKeyCode);
    // The row is set by hand to show that changing school clears the hover, since that row would
    // now mean another spell.
    w->hoverRow = 1;
    EXPECT_TRUE(slot().key(event(kKey, 0, 0, school7)));  // consumed, nothing changes
    EXPECT_EQ(w->school, 2);
    EXPECT_TRUE(slot().key(event(kKey, 0, 0, school5)));
    EXPECT_EQ(w->school, 5);
    EXPECT_EQ(ui::lastSpellSchool(), 5);
    EXPECT_EQ(w->hoverRow, -1);
}

TEST_F(SpellBookTest, ADigitWithin150MsOfOpeningIsIgnored) {
    world::Unit& h = localHero({{3, 5}});
    ui::SpellBookWindow* w = open(h);
    ASSERT_NE(w, nullptr);
    // At 149 ms the digit is passed on and the book stays; one millisecond more reaches the limit
    // and the same key works.
    clock_.advance(149);
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, '2')));
    EXPECT_EQ(ui::openPopupWindow(), w);
    clock_.advance(1);
    // "2" is row 1, spell 31: the book closes and the cast is asked for.
    EXPECT_TRUE(slot().key(event(kKey, 0, 0, '2')));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);

    // "0" is row 9, which a level of 5 does not know: not consumed.
    w = open(h);
    // 200 ms is past the waiting time, so the refusal can only come from the unknown row.
    clock_.advance(200);
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, '0')));
    EXPECT_EQ(ui::openPopupWindow(), w);
}

TEST_F(SpellBookTest, TheFKeysBindTheHoveredKnownSpell) {
    ui::SpellBookWindow* w = open(localHero({{7, 4}}));
    ASSERT_NE(w, nullptr);
    ui::SelectionGroups& groups = ui::screenState().groups;
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, 266)));  // no row under the pointer
    // Eight keys share four known rows, so each spell is bound twice and the later key counts: 266
    // and 270 both meet row 0, and spell 70 moves from hotkey 1 to hotkey 5.
    for (int key = 266; key <= 273; ++key) {
        const int row = (key - 266) % 4;  // rows 0-3 are known
        // Rows are 23 pixels high and start at y = 100; the extra 5 puts the pointer inside the
        // row, for example at 174 for row 3.
        slot().pointerMove(at(*w, kMove, 100, 100 + 23 * row + 5));
        ASSERT_EQ(w->hoverRow, row);
        EXPECT_TRUE(slot().key(event(kKey, 0, 0, key))) << key;
        EXPECT_EQ(groups.spellHotkeyOf(70 + row), key - 266 + 1) << key;
    }
    // Row 4 is not known: the key passes on and binds nothing.
    slot().pointerMove(at(*w, kMove, 100, 100 + 23 * 4 + 5));
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, 266)));
    // Zero means that no hotkey is bound to the spell.
    EXPECT_EQ(groups.spellHotkeyOf(74), 0);
}

TEST(SpellBookChance, EachLineIsOneLevelLessAndFiftyPercentMore) {
    // With 3 and 30 the lines are 30, 80 and 130 cut to 100. Negative chances are listed as they
    // are. The list ends at level 1, at 100 percent, or after four lines, which is why the last
    // case stops at level 2.
    const struct {
        int count, percent;
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        {3, 30, {{3, 30}, {2, 80}, {1, 100}}},
        {2, 100, {{2, 100}}},
        {3, -40, {{3, -40}, {2, 10}, {1, 60}}},
        {1, 20, {{1, 20}}},
        {5, -120, {{5, -120}, {4, -70}, {3, -20}, {2, 30}}},
    };
    for (const auto& c : cases) {
        // Four is the most lines chanceLines fills; its return value tells how many of them are
        // valid.
        int levels[4], percents[4];
        const int n = ui::SpellBookWindow::chanceLines(c.count, c.percent, levels, percents);
        std::vector<std::pair<int, int>> lines;
        for (int i = 0; i < n; ++i) lines.push_back({levels[i], percents[i]});
        EXPECT_EQ(lines, c.lines) << c.count << " " << c.percent;
    }
}

// The spell texts' formats come from a file: only "%d" takes a number, only as many as given.
TEST(SpellBookTexts, AFormatTextTakesOnlyItsNumbers) {
    const int numbers[2] = {3, 80};
    // "%%" becomes a single percent sign, while other sequences and a lone "%" at the end are
    // copied unchanged. A "%d" beyond the count stays as text, as the third one does with two
    // numbers.
    const struct {
        const char* format;
        int count;
        const char* filled;
    } cases[] = {
        {"Chance to cast (level %d): %d%%", 2, "Chance to cast (level 3): 80%"},
        {"%d Mana", 1, "3 Mana"},
        {"%s %n %x %d", 1, "%s %n %x 3"},
        {"%d %d %d", 2, "3 80 %d"},
        {"100%", 1, "100%"},
    };
    for (const auto& c : cases) {
        char out[64];
        ui::fillTextNumbers(out, sizeof out, c.format, numbers, c.count);
        EXPECT_STREQ(out, c.filled) << c.format;
    }
    // Six bytes hold five characters and the terminator, so "3 Mana" loses its last letter.
    char small[6];
    ui::fillTextNumbers(small, sizeof small, "%d Mana", numbers, 1);
    EXPECT_STREQ(small, "3 Man");
}

TEST_F(SpellBookTest, ManaThatGrowsMakesASpellCastableWithinTenTicks) {
    book_.heroManaValue = 30;
    book_.heroManaTop = 100;
    world::Unit& h = localHero({{2, 3}});
    ui::SpellBookWindow* w = open(h);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->castable(0));   // spell 20 costs 30
    EXPECT_FALSE(w->castable(1));  // 31
    book_.heroManaValue = 31;
    int ticks = 0;
    // The bound of 20 ends the loop if the spell never becomes castable. Each round advances the
    // clock by 100 ms before the tick, so the ten allowed ticks are one second.
    while (!w->castable(1) && ticks < 20) {
        clock_.advance(100);
        slot().tick(event(kTick, 0, 0));
        ++ticks;
    }
    EXPECT_TRUE(w->castable(1));
    EXPECT_LE(ticks, 10);

    // The hero gone: the next notice closes the book.
    registry().sideHero[0] = nullptr;
    // The registry no longer names a hero for the side; the check finds that and closes the book,
    // so w must not be used afterwards.
    w->checkSubject();
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

TEST_F(SpellBookTest, APickedSpellClosesTheBookOnRelease) {
    // Enough for both known spells, which cost 20 and 21, so mana cannot be why a press fails.
    book_.heroManaValue = 100;
    ui::SpellBookWindow* w = open(localHero({{1, 2}}));
    ASSERT_NE(w, nullptr);
    // A row the hero does not know: consumed, the book stays.
    EXPECT_TRUE(slot().buttonDown(at(*w, kPress, 100, 100 + 23 * 5 + 5)));
    EXPECT_EQ(w->castStarted, 0);
    slot().buttonUp(at(*w, kRelease, 100, 100 + 23 * 5 + 5));
    EXPECT_EQ(ui::openPopupWindow(), w);
    // Row 1: the cast starts; the release closes the book.
    EXPECT_TRUE(slot().buttonDown(at(*w, kPress, 100, 100 + 23 + 5)));
    // The press only marks the cast as started. The window has to live until the release, which is
    // what closes it.
    EXPECT_EQ(w->castStarted, 1);
    EXPECT_TRUE(slot().buttonUp(at(*w, kRelease, 100, 100 + 23 + 5)));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

TEST_F(SpellBookTest, TheBookStandsByTheDisplayWidth) {
    world::Unit& h = localHero({{0, 1}});
    view_.overlays().popup().closePopup();
    // The view height is 1200 in every case, so the differences in y come from the width alone.
    // The x places centre a width of 612: (1024 - 612) / 2 = 206.
    for (const auto& [width, x, y] : std::vector<std::tuple<int, int, int>>{{800, 94, 2}, {1024, 206, 90}, {1280, 334, 185}, {1600, 494, 285}}) {
        view::GameView wide;
        wide.constructGameView(0, 0, width, 1200, 0, 0, width, 1056, 60, 40);
        view::gameView() = &wide;
        ui::SpellBookWindow* w = open(h);
        ASSERT_NE(w, nullptr) << width;
        EXPECT_EQ(w->x, x) << width;
        EXPECT_EQ(w->y, y) << width;
        EXPECT_EQ(w->width, ui::kSpellBookWidth);
        EXPECT_EQ(w->height, ui::kSpellBookHeight);
        // The popup belongs to this round's view, so it is closed and the fixture's view is put
        // back before wide is destroyed.
        wide.overlays().popup().closePopup();
        view::gameView() = &view_;
    }
}

// The demo pictures drawn at 800 x 600 and 1024 x 768: the book at its place, a known spell's
// icon with its school's pip, an unknown one on frame 16's grey square.
class SpellBookPixels : public SpellBookTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SpellBookTest::SetUp();
        // A failed assertion inside open() only returns from open(); this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(sprites.open({"EMDS", "EMDC", "EMDI"}, &datakit::demoPopupSpriteEntries, GetParam() == 1024 ? 2 : 1));
        wide_.constructGameView(0, 0, GetParam(), GetParam() == 1024 ? 768 : 600, 0, 0, GetParam(), 456, 60, 40);
        view::gameView() = &wide_;
    }
    void TearDown() override {
        // The base TearDown closes the popup of view_, not the one of wide_, so this one is closed
        // here while its view is still the current one.
        wide_.overlays().popup().closePopup();
        view::gameView() = &view_;
        sprites.close();
        SpellBookTest::TearDown();
    }
    uint16_t colour(const char* code, uint8_t index) { return sprites.colour(code, index); }

    popuptest::PopupSpriteHarness sprites;
    view::GameView wide_;
};

TEST_P(SpellBookPixels, KnownSpellsShowTheirSchoolUnknownOnesFrame16) {
    // Life at level 4: rows 0-3 known, 4-9 not.
    ui::lastSpellSchool() = 4;
    ui::SpellBookWindow* w = open(localHero({{4, 4}}));
    ASSERT_NE(w, nullptr);
    const int placeX = GetParam() == 1024 ? 206 : 94, placeY = GetParam() == 1024 ? 90 : 2;
    EXPECT_EQ(w->x, placeX);
    EXPECT_EQ(w->y, placeY);
    w->draw(-1, -1, -1, -1);
    EXPECT_EQ(sprites.backPixel(placeX + 150, placeY + 60), colour("EMDS", datakit::kSpellBookPageIndex));
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        // The icon of row 0 is at (47, 104) in the book, and each further row is 23 pixels lower,
        // so row 3 is at y = 173.
        const int iconX = placeX + 47, iconY = placeY + 104 + 23 * row;
        // Each frame has its pip at a place of its own, so the place that is coloured tells which
        // frame was drawn; the 1 added steps inside the pip.
        const auto pip = [&](int k) { return sprites.backPixel(iconX + datakit::spellIconPipX(k) + 1, iconY + datakit::spellIconPipY(k) + 1); };
        // The row's ring and pip over it.
        EXPECT_EQ(sprites.backPixel(iconX, iconY + 10), colour("EMDI", datakit::kSpellIconColours[row]));
        EXPECT_EQ(pip(row), colour("EMDI", datakit::kSpellIconColours[row]));
        // A known spell: the school's pip; an unknown one: frame 16's grey where a pip could be.
        if (row < 4) EXPECT_EQ(pip(4), colour("EMDI", datakit::kSpellIconColours[4]));
        else EXPECT_EQ(pip(15), colour("EMDI", datakit::kSpellIconColours[ui::kUnknownSpellIconFrame]));
    }
}

// The two widths differ in the sprite set opened, the size of the view and the place of the book.
INSTANTIATE_TEST_SUITE_P(Widths, SpellBookPixels, ::testing::Values(800, 1024));

}  // namespace
