// The information area's pages drawn into a sentinel-filled back buffer, in both pixel formats.
#include "ui/panel_info_fixture.h"

#include <algorithm>

#include "ui/map_action_fixture.h"
#include "world/game_object.h"
#include "world/world_state.h"

namespace panelinfotest {
namespace {

// A baseline that each test alters in one or two fields. Pairs hold the base value and the value
// with bonuses: armour {4, 6} shows as "4 +2", while equal pairs such as speed {5, 5} show no
// bonus. The attack is a single digit, which the icon position tests rely on.
ui::UnitInfoValues plainUnit() {
    ui::UnitInfoValues u;
    u.name = "Spearman";
    u.armour = {4, 6};
    u.hitPoints = 30;
    u.maxHitPoints = 40;
    u.speed = {5, 5};
    u.hasAttack = true;
    u.attack = {8, 8};
    u.damageKind = 2;
    u.combat = {10, 13};
    u.resistance = {3, 1};
    u.code = "ASPX";
    u.own = true;
    return u;
}

// Screen place of a point of the area.
constexpr int ax(int x) { return 304 + x; }
// With ax this turns area coordinates into screen ones for the layout the tests start with: the
// point (10, 95) is the pixel (314, 547).
constexpr int ay(int y) { return 452 + y; }

// The insignia is two stacked pieces of 29 by 16, the upper for whole fives of the level and the
// lower for the remainder, with the experience written near them.
TEST_P(PanelInfoDrawTest, RankShowsTheInsigniaOfTheLevelAndTheExperience) {
    struct Case {
        int level;
        int fivesSx;  // -1: no upper piece
        int onesSx;
        int textY;
    };
    // The source columns fit 45 + 29 * n, where n is level / 5 above and level % 5 below. Level 7
    // gives 1 and 2, so 74 and 103. Level 25 is held at 19, which gives 3 and 4, so 132 and 161.
    const Case cases[] = {
        {7, 74, 103, 80},    // the case: (74, 142) at (10, 95), (103, 158) at (10, 111)
        {3, -1, 132, 92},    // below five: the lower piece alone, the text lower
        {25, 132, 161, 80},  // capped at 19
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Both the buffer and the recorded texts are reset for each case, since an insignia or
        // text left by the previous case could otherwise satisfy or spoil the checks.
        harness.fillGraphic(0, sentinel);
        services.texts.clear();
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.showsRank = true;
        services.unit.level = c.level;
        services.unit.experience = 321;
        draw(3);
        if (c.fivesSx >= 0) EXPECT_TRUE(pieceAt(c.fivesSx, 142, 29, 16, ax(10), ay(95)));
        else EXPECT_TRUE(untouched(ax(10), ay(95), 29, 16));
        EXPECT_TRUE(pieceAt(c.onesSx, 158, 29, 16, ax(10), ay(111)));
        const DrawnText* t = services.textStarting("T265");
        // The lookup yields null when no such text was drawn, so this must be fatal before the
        // pointer is used.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, "T265 321");
        EXPECT_EQ(t->x, ax(25));
        EXPECT_EQ(t->y, ay(c.textY));
        EXPECT_EQ(t->alignment, 1);
    }

    // A hero, a creature or a unit with the no-rank flag shows no rank.
    harness.fillGraphic(0, sentinel);
    services.texts.clear();
    services.unit.showsRank = false;
    draw(3);
    // One rectangle covers both pieces, because the lower one starts at 111, right where the 16
    // lines of the upper one end.
    EXPECT_TRUE(untouched(ax(10), ay(95), 29, 32));
    EXPECT_EQ(services.textStarting("T265"), nullptr);
}

// Each row prints the base value followed by the signed difference to the second number of its
// pair, and the attack row joins two such values with a slash.
TEST_P(PanelInfoDrawTest, OneUnitShowsItsValuesWithTheirBonuses) {
    services.hasUnit = true;
    services.unit = plainUnit();
    services.unit.attackThird = {2, 3};
    draw(3);
    // Finds a value by its exact anchor, so a text drawn at another column or row counts as
    // missing. The "(none)" result also lets a test state that a row is absent.
    auto valueAt = [&](int y) -> std::string {
        for (const DrawnText& t : services.texts)
            if (t.x == ax(224) && t.y == ay(y)) return t.text;
        return "(none)";
    };
    EXPECT_EQ(valueAt(44), "4 +2");
    EXPECT_EQ(valueAt(58), "30 / 40");
    EXPECT_EQ(valueAt(72), "5");
    // The attack {8, 8} has no bonus and prints as "8", while attackThird {2, 3} adds "2 +1" after
    // the slash.
    EXPECT_EQ(valueAt(86), "8 / 2 +1");
    EXPECT_EQ(valueAt(100), "10 +3");
    // The difference may be negative: {3, 1} gives 1 - 3 = -2.
    EXPECT_EQ(valueAt(114), "3 -2");
    const DrawnText* label = services.textStarting("T263");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, ax(213));
    EXPECT_EQ(label->alignment, 2);

    // A running timed action replaces the lower rows with its progress.
    services.texts.clear();
    services.unit.timedActionPercent = 25;
    draw(3);
    EXPECT_EQ(valueAt(72), "(none)");
    EXPECT_EQ(services.textStarting("T260"), nullptr);
    ASSERT_NE(services.textStarting("T264"), nullptr);
    EXPECT_EQ(pixel(ax(261) + 2, ay(79) + 2), black());
    EXPECT_EQ(pixel(ax(261) + 2, ay(79) + 2 + 24), frameColour());
}

// Kinds come as plain numbers and have to be checked before they select a piece of the icon sheet.
// A kind without an icon must leave the place alone.
TEST_P(PanelInfoDrawTest, DamageKindIconOnlyForKnownKinds) {
    struct Case {
        int kind;
        int shownKind;  // -1: no icon
    };
    // Kinds 0 and 7 use their own icon, and kind 11 borrows that of kind 3. The values 8 and 12
    // lie just beyond accepted ones, and -1 and 30000 are far enough out to catch a missing range
    // check.
    const Case cases[] = {{0, 0}, {7, 7}, {11, 3}, {12, -1}, {8, -1}, {-1, -1}, {30000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        harness.fillGraphic(0, sentinel);
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.damageKind = c.kind;
        draw(3);
        // "8" is one character: the icon 4 pixels right of its end.
        const int x = ax(224 + 6 + 4), y = ay(81);
        if (c.shownKind >= 0) {
            EXPECT_EQ(pixel(x, y), damageColour(c.shownKind));
            // The opposite corner of the 24 by 20 icon, so the two checks together catch a clipped
            // or shifted copy.
            EXPECT_EQ(pixel(x + 23, y + 19), damageColour(c.shownKind));
        } else {
            EXPECT_TRUE(untouched(x, y, 24, 20));
        }
    }

    // A long attack text puts the icon at x 290 at most.
    harness.fillGraphic(0, sentinel);
    services.unit = plainUnit();
    services.unit.damageKind = 11;
    // Both pairs carry bonuses, which makes about 15 characters. At 6 pixels each the icon would
    // start near 224 + 90 + 4 = 318 without the limit.
    services.unit.attack = {100, 150};
    services.unit.attackThird = {12, 20};
    draw(3);
    EXPECT_EQ(pixel(ax(290), ay(81)), damageColour(3));
    // The neighbouring pixel still holds the sentinel, which pins the icon's left edge to exactly
    // 290.
    EXPECT_EQ(pixel(ax(289), ay(81)), sentinel);
}

// The value picks a 16-pixel icon at x 80 + 16 * value, and it is drawn only if the whole icon
// lies on the sheet.
TEST_P(PanelInfoDrawTest, BehaviourProfileIconOnlyFromTheSheet) {
    struct Case {
        int value;
        bool shown;
    };
    // The sheet is 344 wide: icons from x 0 (value -5) to x 320 (value 15).
    const Case cases[] = {{0, true}, {2, true}, {-5, true}, {15, true}, {16, false}, {-6, false}, {32767, false},
                          {-32768, false}};
    // Value 15 ends at 336 and fits in 344, while 16 would end at 352 and -6 would start at -16.
    // The extremes matter for narrow arithmetic: -32768 * 16 cut to 16 bits is 0, which would pass
    // for value 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        harness.fillGraphic(0, sentinel);
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.profileValue = c.value;
        draw(3);
        if (c.shown) EXPECT_TRUE(pieceAt(80 + 16 * c.value, 40, 16, 16, panel.badgeRect1.x, panel.badgeRect1.y));
        else EXPECT_TRUE(untouched(panel.badgeRect1.x, panel.badgeRect1.y, 16, 16));
    }
    // A unit of another side, or one in a timed action, shows none.
    for (bool own : {false, true}) {
        harness.fillGraphic(0, sentinel);
        services.unit = plainUnit();
        services.unit.profileValue = 1;
        services.unit.own = own;
        // Each pass has a single reason to hide the icon: first a foreign unit with no action
        // running, then an own unit halfway through one.
        services.unit.timedActionPercent = own ? 50 : 0;
        draw(3);
        // (The progress frame of the timed action reaches over the badge's place.)
        EXPECT_FALSE(pieceAt(80 + 16, 40, 16, 16, panel.badgeRect1.x, panel.badgeRect1.y));
    }
}

// Several states may hold at once but there is room for one mark, so the order of the tests inside
// the drawing decides which is seen.
TEST_P(PanelInfoDrawTest, StatusMarkIsTheFirstThatApplies) {
    struct Case {
        int bits, first, second;
        int sx;  // -1 none
    };
    // Bit 8 wins over 4, then 1, then 2, and after the bits the first further status wins over the
    // second. So 8 | 4 | 1 shows the mark at 232, and 1 | 2 shows the one at 200, not 216.
    const Case cases[] = {{8 | 4 | 1, 1, 1, 232}, {4 | 2, 0, 0, 248}, {1 | 2, 0, 0, 200}, {2, 1, 0, 216},
                          {0, 1, 1, 280},         {0, 0, 1, 264},     {0, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        harness.fillGraphic(0, sentinel);
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.statusBits = c.bits;
        services.unit.furtherStatus[0] = c.first;
        services.unit.furtherStatus[1] = c.second;
        draw(3);
        if (c.sx >= 0) EXPECT_TRUE(pieceAt(c.sx, 0, 16, 16, ax(10), ay(10)));
        else EXPECT_TRUE(untouched(ax(10), ay(10), 16, 16));
    }
}

// The unit's name becomes a file name by adding ".bmp", so only a name without path parts may
// reach the loader. The record of requested pictures shows that refused names are not even tried.
TEST_P(PanelInfoDrawTest, OwnPictureOnlyForABareName) {
    struct Case {
        const char* name;
        bool asked;
    };
    // The refused names cover dot-dot, both slash directions, a drive colon, a control character
    // and the empty name. In the last but one the escape ends after 01, since "v" is not a
    // hexadecimal digit.
    const Case cases[] = {{"Gorvald", true},         {"..", false},        {"../Gorvald", false}, {"Maps\\Gorvald", false},
                          {"Maps/Gorvald", false},   {"C:Gorvald", false}, {"Gor\x01vald", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.fillGraphic(0, sentinel);
        services.picturesAsked.clear();
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.ownPicture = c.name;
        draw(3);
        if (c.asked) {
            ASSERT_EQ(services.picturesAsked.size(), 1u);
            EXPECT_EQ(services.picturesAsked[0], std::string(c.name) + ".bmp");
            EXPECT_EQ(pixel(ax(99), ay(73)), pictureColour()) << "at the sprite's place";
        } else {
            EXPECT_TRUE(services.picturesAsked.empty());
            EXPECT_EQ(pixel(ax(99), ay(73)), sentinel);
        }
    }
    // A picture that cannot be loaded leaves the sprite.
    harness.fillGraphic(0, sentinel);
    // Here the name is acceptable but the load fails. Drawing must carry on and leave the
    // picture's place as it was.
    services.pictureLoads = false;
    services.unit.ownPicture = "Gorvald";
    draw(3);
    EXPECT_EQ(pixel(ax(99), ay(73)), sentinel);
}

// The type code decides which mark stands beside the carried count, and mana has a mark and text
// of its own.
TEST_P(PanelInfoDrawTest, ManaAndCarriedCounts) {
    struct Case {
        const char* code;
        bool mana;
        int sx;  // the carried mark, -1 none
    };
    // Two codes share the mark at 186 and two have marks of their own. The last is a mana user
    // with no carried mark expected.
    const Case cases[] = {{"AOMX", false, 186}, {"AJRX", false, 186}, {"ASGC", false, 319},
                          {"ASCA", false, 218}, {"ASPX", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        harness.fillGraphic(0, sentinel);
        services.texts.clear();
        services.hasUnit = true;
        services.unit = plainUnit();
        services.unit.code = c.code;
        services.unit.hasMana = c.mana;
        services.unit.mana = 7;
        services.unit.maxMana = 20;
        services.unit.carried = 3;
        draw(3);
        if (c.sx >= 0) {
            EXPECT_TRUE(pieceAt(c.sx, 125, 16, 16, ax(15), ay(43)));
            const DrawnText* t = services.textEqual("3");
            ASSERT_NE(t, nullptr);
            // The count is anchored at the middle of its 16-pixel mark: 15 + 8 = 23. The mana text
            // below follows the same rule with 20 + 8 = 28.
            EXPECT_EQ(t->x, ax(23));
            EXPECT_EQ(t->y, ay(63));
        }
        if (c.mana) {
            EXPECT_TRUE(pieceAt(170, 125, 16, 16, ax(20), ay(43)));
            const DrawnText* t = services.textEqual("7/20");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->x, ax(28));
        }
    }
}

// The text for further entries appears from five queued on and gives the number above five, while
// progress blacks out the frame from the top down.
TEST_P(PanelInfoDrawTest, ProductionShowsTheQueueBeyondFiveAndTheProgress) {
    struct Case {
        int queued;
        const char* more;  // null: no "+ %d"
    };
    // With exactly five the text is still drawn, as "+ 0". Four is the largest count without it.
    const Case cases[] = {{4, nullptr}, {5, "+ 0"}, {7, "+ 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        harness.fillGraphic(0, sentinel);
        services.texts.clear();
        services.hasBuilding = true;
        services.building = {};
        services.building.own = true;
        services.building.producing = true;
        services.building.runningCode = "PARX";
        services.building.runningResearchPlace = 1;
        services.building.queuedCount = c.queued;
        services.building.productionPercent = 25;
        draw(5);
        const DrawnText* more = services.textStarting("+ ");
        // A missing text is the expected result in the first case, so the null check has to differ
        // from the fatal one in the other branch.
        if (!c.more) {
            EXPECT_EQ(more, nullptr);
        } else {
            ASSERT_NE(more, nullptr);
            EXPECT_EQ(more->text, c.more);
            EXPECT_EQ(more->x, 562);
            EXPECT_EQ(more->y, 540);
            EXPECT_EQ(more->font, ui::kPanelNameFont);
        }
        // 25 %: the frame's inside blacked out 32 wide and 24 high from the top.
        for (int dx : {0, 31}) {
            EXPECT_EQ(pixel(319 + 2 + dx, 464 + 2), black());
            EXPECT_EQ(pixel(319 + 2 + dx, 464 + 2 + 23), black());
            EXPECT_EQ(pixel(319 + 2 + dx, 464 + 2 + 24), frameColour());
        }
        // The first column right of the 32-pixel inside must keep the frame's colour, so a fill
        // that is too wide is caught.
        EXPECT_EQ(pixel(319 + 2 + 32, 464 + 2), frameColour());
    }

    // The places follow the display width.
    struct Width {
        int width, moreX, moreY;
    };
    // The x values fit 562 + (width - 800) / 2, so 1024 gives 562 + 112 = 674. The y values move
    // with the display height: 768 is 168 more than 600, and 540 + 168 = 708.
    for (const Width& w : {Width{1024, 674, 708}, Width{1280, 802, 964}, Width{1600, 962, 1140}}) {
        SCOPED_TRACE(w.width);
        services.texts.clear();
        // The building of the last case, with 7 queued, is still set, so the text is drawn at
        // every width. Only the recorded texts are compared here, not pixels.
        ui::setPanelLayout(panel, w.width);
        draw(5);
        const DrawnText* more = services.textStarting("+ ");
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->x, w.moreX);
        EXPECT_EQ(more->y, w.moreY);
    }
}

// The box is a 12 by 12 outline that is drawn either way. Only its inside depends on the repeat
// flag.
TEST_P(PanelInfoDrawTest, RepeatBoxIsFilledWhileRepeatRuns) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        harness.fillGraphic(0, sentinel);
        services.hasBuilding = true;
        services.building = {};
        services.building.own = true;
        services.building.producing = true;
        services.building.waitingItem = true;
        services.building.repeat = repeat;
        draw(5);
        EXPECT_EQ(pixel(390, 478), gfx::buildColour(200, 200, 200, rgb555));
        EXPECT_EQ(pixel(390 + 11, 478 + 11), gfx::buildColour(200, 200, 200, rgb555));
        // Without repeat the middle must still be the sentinel, so an inside filled with some
        // other colour would fail too.
        EXPECT_EQ(pixel(390 + 5, 478 + 5), repeat ? gfx::buildColour(180, 180, 180, rgb555) : sentinel);
    }
}

// A building can qualify for several forms, and the first match in a fixed order is drawn.
TEST_P(PanelInfoDrawTest, BuildingFormsInOrder) {
    struct Case {
        const char* name;
        void (*set)(ui::BuildingInfoValues&);
        const char* marker;  // a text only that form draws
    };
    // Every case but the last also sets a field belonging to a later form. The garrison case is
    // producing as well, for example, so its marker appears only if the garrison is tested first.
    // Keep this overlap when adding a form.
    const Case cases[] = {
        {"garrison", [](ui::BuildingInfoValues& b) { b.own = true; b.garrisonCapacity = 4; b.producing = true; }, "T126"},
        {"production", [](ui::BuildingInfoValues& b) { b.own = true; b.producing = true; b.attack = {5, 5}; }, "T523"},
        {"defence", [](ui::BuildingInfoValues& b) { b.own = true; b.attack = {5, 5}; b.producesResources = true; }, "T767"},
        {"resources", [](ui::BuildingInfoValues& b) { b.producesResources = true; b.roleCode = true; }, "T272"},
        {"role code", [](ui::BuildingInfoValues& b) { b.roleCode = true; b.rowFlag = true; }, "T275"},
        {"row flag", [](ui::BuildingInfoValues& b) { b.rowFlag = true; b.questSite = true; }, "T1183"},
        {"conversion", [](ui::BuildingInfoValues& b) { b.conversionPercent = 40; }, "T264"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.texts.clear();
        services.hasBuilding = true;
        // Starting from an empty record keeps the flags set by earlier cases from selecting an
        // earlier form.
        services.building = {};
        services.building.name = "Hall";
        c.set(services.building);
        draw(5);
        EXPECT_NE(services.textStarting(c.marker), nullptr);
    }
    // Form 4 names the first rate above 0, and the boost.
    services.texts.clear();
    services.building = {};
    services.building.producesResources = true;
    // Two rates are positive, and the expected 5 rather than 9 shows that the lower index wins,
    // not the larger rate.
    services.building.rates[2] = 5;
    services.building.rates[3] = 9;
    services.building.boostRunning = true;
    services.building.boostSecondsLeft = 12;
    draw(5);
    ASSERT_NE(services.textStarting("T253"), nullptr);
    EXPECT_EQ(services.textStarting("T253")->text, "T253: 5 (*)");
    ASSERT_NE(services.textStarting("T273"), nullptr);
    EXPECT_EQ(services.textStarting("T273")->text, "T273 12");
    // The flag building's hit points are "-".
    services.texts.clear();
    services.building = {};
    services.building.code = "BMFL";
    draw(5);
    bool dash = false;
    // The dash is matched together with its place, since another row might draw the same
    // character.
    for (const DrawnText& t : services.texts) dash = dash || (t.text == "-" && t.x == ax(192) && t.y == ay(65));
    EXPECT_TRUE(dash);
}

// For a garrison the icon follows garrisonDamageKind and not the building's own damageKind. The
// two differ here (11 and 1) so that a mix-up shows, and 11 maps to icon 3 as it does for units.
TEST_P(PanelInfoDrawTest, GarrisonAttackIconShowsTheKindOfTheUnitInside) {
    services.hasBuilding = true;
    services.building = {};
    services.building.own = true;
    services.building.garrisonCapacity = 4;
    services.building.attack = {5, 5};
    services.building.damageKind = 1;
    services.building.garrisonDamageKind = 11;
    draw(5);
    // "5" at x 248 on row 103: the icon 4 right of it, 2 higher.
    EXPECT_EQ(pixel(ax(248 + 6 + 4), ay(103 - 2)), damageColour(3));
    // Kind 12 has no icon, and the building's own valid kind 1 must not step in for it.
    harness.fillGraphic(0, sentinel);
    services.building.garrisonDamageKind = 12;
    draw(5);
    // An unknown kind inside draws no icon: the garrison page stays.
    const uint16_t page = gfx::buildColour(0, 160, 40, rgb555);
    // This form paints its own page over the area, so an undrawn icon leaves the page colour here
    // and not the sentinel.
    EXPECT_EQ(pixel(ax(248 + 6 + 4), ay(103 - 2)), page);
    EXPECT_EQ(pixel(ax(248 + 6 + 4 + 23), ay(103 - 2 + 19)), page);
}

// Cells of the grid may repeat an object, and the drawing has to recognise the repeats and place
// one badge for each object.
TEST_P(PanelInfoDrawTest, SeveralUnitsDrawEachBadgeOnceAtItsFirstCell) {
    // The objects are built on a reference to this state, which therefore has to outlive them.
    static world::WorldState state;
    world::GameObject bigUnit(state), smallUnit(state);
    world::GameObject* big = &bigUnit;
    world::GameObject* small = &smallUnit;
    // Rows are 8 cells long, so these four cells form a 2 by 2 block.
    for (int cell : {0, 1, 8, 9}) services.grid[cell] = big;
    services.grid[2] = small;
    // This repeat is far from cell 2, so comparing only neighbouring cells would not be enough to
    // avoid a second badge.
    services.grid[31] = small;
    services.profileAgrees = true;
    services.profile = 3;
    draw(4);
    ASSERT_EQ(services.badges.size(), 2u);
    EXPECT_EQ(services.badges[0].object, big);
    EXPECT_EQ(services.badges[0].x, 304 + 6);
    EXPECT_EQ(services.badges[0].y, 456 + 19);
    EXPECT_EQ(services.badges[1].object, small);
    // The badge goes by the first cell: cell 2 at 29 pixels a cell is 58 to the right.
    EXPECT_EQ(services.badges[1].x, 304 + 6 + 58);
    EXPECT_TRUE(pieceAt(80 + 48, 40, 16, 16, panel.badgeRect2.x, panel.badgeRect2.y));
}

// Draws one page after another with demanding values and requires that no pixel outside the
// information area changes.
TEST_P(PanelInfoDrawTest, OnlyTheAreaChanges) {
    // Every page with values that reach beyond the area: a picture larger than the area's corner,
    // progress and badges.
    services.hasUnit = services.hasBuilding = services.hasCombat = services.hasHero = true;
    // Everything is filled in before the loop, because each mode reads a different record and a
    // page without its data would have little to draw and prove little.
    services.unit = plainUnit();
    services.unit.ownPicture = "Gorvald";
    services.unit.showsRank = true;
    services.unit.level = 12;
    services.unit.profileValue = 1;
    services.unit.statusBits = 8;
    services.building.own = true;
    services.building.producing = true;
    services.building.waitingItem = true;
    services.building.queuedCount = 9;
    services.building.repeat = true;
    services.building.productionPercent = 60;
    services.combat.attackKind = 1;
    services.hero.name = "Gorvald";
    services.haste = 40;
    // Refilling the buffer for each mode lets the trace name the page that drew too far.
    for (int mode : {3, 4, 5, 8, 9, 10, 0}) {
        SCOPED_TRACE(mode);
        harness.fillGraphic(0, sentinel);
        draw(mode);
        EXPECT_EQ(changedOutsideArea(), "");
    }
    // The building forms that draw pictures of their own.
    services.building = {};
    services.building.own = true;
    services.building.garrisonCapacity = 2;
    harness.fillGraphic(0, sentinel);
    draw(5);
    EXPECT_EQ(changedOutsideArea(), "");
    // A positive check on top of the negative one: drawing nothing at all would also leave the
    // outside unchanged.
    EXPECT_EQ(pixel(ax(3), ay(1)), gfx::buildColour(0, 160, 40, rgb555)) << "the garrison page";
}

// Follows the rows of two hero pages and the army page, including rows that move when an optional
// one appears.
TEST_P(PanelInfoDrawTest, HeroPagesAndArmyPageDrawTheirRows) {
    services.hasHero = true;
    services.hero.name = "Gorvald";
    services.hero.firstKind = 9;
    services.hero.secondKind = 26;
    services.hero.level = 6;
    // The intervals print divided by 1000 with one decimal: 2500 becomes "2.5" and 1200 becomes
    // "1.2".
    services.hero.hitPointRegenInterval = 2500;
    services.hero.manaRegenInterval = 1200;
    draw(9);
    // Gives a text's place relative to the area's corner. A text that was not drawn gives (-1,
    // -1), so a missing row fails with a readable value.
    auto at = [&](const std::string& text) -> std::pair<int, int> {
        for (const DrawnText& t : services.texts)
            if (t.text == text) return {t.x - 304, t.y - 452};
        return {-1, -1};
    };
    EXPECT_EQ(at("Gorvald"), std::make_pair(14, 5));
    EXPECT_EQ(at("S6/3 S104/1"), std::make_pair(22, 25));
    EXPECT_EQ(at("S6/4 S11/2"), std::make_pair(22, 43));
    EXPECT_EQ(at("S6/5 6"), std::make_pair(22, 61));
    EXPECT_EQ(at("T686 2.5"), std::make_pair(26, 85));
    EXPECT_EQ(at("T687 1.2"), std::make_pair(26, 105));
    services.texts.clear();
    // The flag inserts a row at y 101, which moves the row after it from 105 down to 121.
    services.hero.flag4 = true;
    draw(9);
    EXPECT_EQ(at("T688"), std::make_pair(34, 101));
    EXPECT_EQ(at("T687 1.2"), std::make_pair(26, 121));

    // Skills: only those set with a level, two a row.
    services.texts.clear();
    // Only entries 0, 3 and 5 have both a code and a level. They are packed without gaps, so entry
    // 3 takes the second place of the first row and entry 5 opens the next.
    services.hero.skillCodes[0] = 1;
    services.hero.skillLevels[0] = 2;
    services.hero.skillCodes[1] = 2;  // level 0: not shown
    services.hero.skillCodes[3] = 3;
    services.hero.skillLevels[3] = 1;
    services.hero.skillCodes[5] = 4;
    services.hero.skillLevels[5] = 3;
    draw(10);
    EXPECT_EQ(at("S18/2"), std::make_pair(14, 5));
    std::vector<std::pair<int, int>> skillPlaces;
    for (const DrawnText& t : services.texts)
        if (t.text != "S18/2") skillPlaces.emplace_back(t.x - 304, t.y - 452);
    EXPECT_EQ(skillPlaces, (std::vector<std::pair<int, int>>{{22, 29}, {162, 29}, {22, 47}}));

    // Without a hero neither page draws anything.
    services.texts.clear();
    services.hasHero = false;
    // Neither page may use the hero record left over from above once hasHero is off.
    draw(9);
    draw(10);
    EXPECT_TRUE(services.texts.empty());

    // The army page, centred 15 left of the middle; a wide discount text wraps in 16-pixel lines.
    services.texts.clear();
    // A haste of 40 fills the upper rows, while the discount has its own text from y 108 down.
    services.haste = 40;
    services.discount = 25;
    draw(0);
    EXPECT_EQ(at("T1157 40"), std::make_pair(156, 10));
    EXPECT_EQ(at("T1158 20"), std::make_pair(156, 42));
    EXPECT_EQ(at("T1159 40"), std::make_pair(156, 60));
    EXPECT_EQ(at("T1160 1.10 40"), std::make_pair(156, 78));
    std::vector<int> discountRows;
    std::string joined;
    for (const DrawnText& t : services.texts)
        if (t.y - 452 >= 108) {
            discountRows.push_back(t.y - 452);
            // Text is counted at 6 pixels a character, so a line holds at most 50. The whole
            // sentence has 75 and needs two lines.
            EXPECT_LE(static_cast<int>(t.text.size()) * 6, 300);
            // Joining the lines with single spaces must give back the full sentence, which shows
            // that no word is lost or split at the break.
            joined += (joined.empty() ? "" : " ") + t.text;
        }
    EXPECT_EQ(discountRows, (std::vector<int>{108, 124}));
    EXPECT_EQ(joined, "T901 25 saves 20 of every hundred in the prices of the units the hero leads");
    services.texts.clear();
    // The sign selects another text, and the number is then shown without it.
    services.discount = -10;
    draw(0);
    EXPECT_EQ(at("T900 10"), std::make_pair(156, 108));
}

// The attack and defence kinds each name a line if known, and the lines close up when one is
// unknown.
TEST_P(PanelInfoDrawTest, CombatPageNamesTheKindsItKnows) {
    struct Case {
        int attack, defence;
        const char* at91;
        const char* at114;
    };
    // With only a defence kind its text moves up to row 91, and with neither kind a fallback text
    // stands there. A null in the last column means that row 114 stays empty.
    const Case cases[] = {{2, 1, "T951", "T961"}, {2, -1, "T951", nullptr}, {-1, 4, "T964", nullptr},
                          {-1, -1, "T971", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at91);
        services.texts.clear();
        services.hasCombat = true;
        services.combat = {};
        // The seventh value is the only one set, and its place is checked in every case because it
        // must not depend on the kinds.
        services.combat.values[6] = 77;
        services.combat.attackKind = c.attack;
        services.combat.defenceKind = c.defence;
        draw(8);
        std::string row91, row114, seventh;
        for (const DrawnText& t : services.texts) {
            if (t.x == ax(10) && t.y == ay(91)) row91 = t.text;
            if (t.x == ax(10) && t.y == ay(114)) row114 = t.text;
            if (t.x == ax(247) && t.y == ay(50)) seventh = t.text;
        }
        EXPECT_EQ(row91, c.at91);
        EXPECT_EQ(row114, c.at114 ? c.at114 : "");
        EXPECT_EQ(seventh, "77");
    }
}

// Each test above runs once for every device case listed here.
INSTANTIATE_TEST_SUITE_P(Formats, PanelInfoDrawTest,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

}  // namespace
}  // namespace panelinfotest

namespace panelinfoworld {
namespace {

// The default services read the first selected object of a real world.
class PanelInfoDrawWorldTest : public testsupport::MapActionTest {};

// The default services take their values from the selection, and the first selected object
// decides. The damage kind is passed on as 11, since mapping it to an icon is left to the drawing.
TEST_F(PanelInfoDrawWorldTest, UnitValuesComeFromTheSelectedUnit) {
    world::UnitStats stats;
    stats.level = 7;
    stats.experience = 640;
    stats.armour = 6;
    stats.hitPoints = 30;
    stats.maxHitPoints = 45;
    stats.damage = 9;
    stats.damageKind = 11;
    world::setUnitName(stats, "Gorvald");
    world::Unit& u = placeUnit(striker("AFOO"), 5, 5, 0, stats);
    world::Unit& other = soldier(8, 8, 1);
    // The order is part of the test: the own unit comes first and the foreign one must not affect
    // the values.
    select({&u, &other});

    ui::InfoAreaServices info;
    ui::UnitInfoValues v;
    ASSERT_TRUE(info.unitValues(v));
    EXPECT_EQ(v.code, "AFOO");
    EXPECT_EQ(v.ownPicture, "Gorvald");
    EXPECT_EQ(v.hitPoints, 30);
    EXPECT_EQ(v.maxHitPoints, 45);
    EXPECT_EQ(v.armour.base, 6);
    EXPECT_EQ(v.attack.base, 9);
    EXPECT_EQ(v.damageKind, 11);
    EXPECT_TRUE(v.hasAttack);
    EXPECT_TRUE(v.showsRank);
    EXPECT_EQ(v.level, 7);
    EXPECT_EQ(v.experience, 640);
    EXPECT_TRUE(v.own);
    EXPECT_EQ(v.profileValue, 0) << "the icon of built-in profile 0";

    ui::BuildingInfoValues b;
    EXPECT_FALSE(info.buildingValues(b)) << "the first selected object is a unit";
    select({&other});
    ASSERT_TRUE(info.unitValues(v));
    EXPECT_FALSE(v.own);
    // The same record is used again, so the name from the previous call must have been cleared and
    // not merely left unset.
    EXPECT_TRUE(v.ownPicture.empty());
}

// The count covers every unit entry of the queue and does not stop at five.
TEST_F(PanelInfoDrawWorldTest, BuildingValuesCountTheQueueBeyondFive) {
    world::Building& b = site("BFOO", 10, 10);
    b.stats.production = rules::makeTypeCode("AFOO");
    b.stats.productionPercent = 25;
    for (int i = 0; i < 7; ++i) {
        world::Order entry;
        // The entry at index 3 is a move order, so 7 entries give a count of 6.
        entry.type = i == 3 ? world::kOrderMove : 2;  // only kind-2 entries count
        entry.targetId = static_cast<int32_t>(rules::makeTypeCode(i == 0 ? "PARX" : "AFOO"));
        ASSERT_TRUE(b.productionQueue.appendRecord(entry));
    }
    select({&b});

    ui::InfoAreaServices info;
    ui::BuildingInfoValues v;
    ASSERT_TRUE(info.buildingValues(v));
    EXPECT_TRUE(v.own);
    EXPECT_TRUE(v.producing);
    EXPECT_FALSE(v.waitingItem);
    EXPECT_EQ(v.runningCode, "AFOO");
    EXPECT_EQ(v.queuedCount, 6);
    EXPECT_EQ(v.queued[0], "PARX");
    EXPECT_EQ(v.queued[1], "AFOO");
    EXPECT_EQ(v.productionPercent, 25);

    // A production value of -1 means that the item is still waiting. The record is reused on
    // purpose: runningCode held "AFOO" and has to come back empty.
    b.stats.production = static_cast<rules::TypeCode>(-1);
    ASSERT_TRUE(info.buildingValues(v));
    EXPECT_TRUE(v.waitingItem);
    EXPECT_TRUE(v.runningCode.empty());
}

}  // namespace
}  // namespace panelinfoworld
