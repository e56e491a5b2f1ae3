// The command card built from a small world: the fixed buttons of each panel mode, a building's
// buttons, the ability row (its limit of three, the transformations, the mana rows, the combine)
// and what the earlier revision leaves out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "building_card_fixture.h"
#include "core/revision.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"

namespace {

using rules::makeTypeCode;
using Icons = std::array<int, ui::kCardButtons>;

// Rebuilds the shared command card from a panel mode and the world around it, then reads back
// which icons it shows and which buttons are enabled. Each test sets up selection, race, research,
// stock or mana first and then calls build(), since a later change is seen only after another
// rebuild. The card and the revision are global, so both are reset around each test.
class CardBuildTest : public testsupport::BuildingCardTest {
protected:
    void SetUp() override {
        // The base fixture has to be up before the stock is set. Starting from zero means that a
        // button with a price stays disabled until a test pays for it.
        BuildingCardTest::SetUp();
        ui::clearCommandCard();
        setStock(0, 0, 0, 0);
    }
    void TearDown() override {
        // One test ends in the earlier revision, which would otherwise carry over into whatever
        // runs next.
        core::setRevision(core::RevisionId::Current);
        ui::clearCommandCard();
        BuildingCardTest::TearDown();
    }

    // The card for a panel mode, rebuilt with reset on a panel of this test.
    void build(int16_t mode) {
        panel.panelValues[ui::kPanelMode] = mode;
        // A hovered and a pressed button are planted on purpose, so that a test can see the reset
        // wipe them.
        panel.activeButton = 4;
        panel.buttonPressed = 1;
        ui::rebuildCommandCard(panel, true);
    }
    // An icon of 0 means an empty button, so a whole card can be compared in one step, gaps
    // included.
    static Icons icons() {
        Icons out{};
        for (int b = 0; b < ui::kCardButtons; ++b) out[static_cast<size_t>(b)] = ui::commandCard().buttons[static_cast<size_t>(b)].icon;
        return out;
    }
    static bool enabled(int b) { return ui::commandCard().buttons[static_cast<size_t>(b)].enabled != 0; }
    // Empty buttons are skipped, so the result gives the order of the icons but not their
    // positions. Button 8 belongs to this range too, so a cancel button there would be listed.
    static std::vector<int> abilityRow() {
        std::vector<int> out;
        for (int b = 6; b < ui::kCardButtons; ++b)
            if (int icon = ui::commandCard().buttons[static_cast<size_t>(b)].icon) out.push_back(icon);
        return out;
    }
    static bool showsIcon(int icon) {
        const Icons all = icons();
        return std::find(all.begin(), all.end(), icon) != all.end();
    }
    // n units of a type in a row from (x, 10), selected in that order, with mana.
    std::vector<world::Unit*> units(int n, const char* code, int x = 10, int step = 1, int mana = 0) {
        std::vector<world::Unit*> out;
        std::vector<world::GameObject*> objects;
        for (int i = 0; i < n; ++i) {
            world::Unit& u = soldier(x + i * step, 10, 0, 10, code);
            u.maxMana = 100;
            u.mana = static_cast<int16_t>(mana);
            out.push_back(&u);
            objects.push_back(&u);
        }
        select(objects);
        return out;
    }

    ui::ControlPanel panel;
};

TEST_F(CardBuildTest, UnitModesPlaceTheirFixedButtons) {
    world::Unit& enemy = soldier(10, 10, 1);
    // Selecting a unit of side 1 leaves the card wholly empty, even in the mode that gives an own
    // unit six buttons.
    select({&enemy});
    build(ui::kModeOneUnit);
    EXPECT_EQ(icons(), Icons{});
    // The rebuild with reset forgot the hovered and pressed button.
    EXPECT_EQ(panel.activeButton, -1);
    EXPECT_EQ(panel.buttonPressed, 0);

    world::Unit& own = soldier(12, 10);
    select({&own});
    build(ui::kModeOneUnit);
    EXPECT_EQ(icons(), (Icons{1, 2, 3, 4, 5, 21, 0, 0, 0}));
    for (int b = 0; b < 6; ++b) EXPECT_TRUE(enabled(b)) << b;

    // Two plain types: only the two formation steps in the ability row.
    world::Unit& other = soldier(14, 10, 0, 10, "ABAR");
    select({&own, &other});
    build(ui::kModeUnits);
    // With several units, button 1 changes from icon 2 to 18, and icons 42 and 43 take the first
    // two places of the ability row.
    EXPECT_EQ(icons(), (Icons{1, 18, 3, 4, 5, 21, 42, 43, 0}));
}

TEST_F(CardBuildTest, OtherModesAndEmptySelections) {
    world::Unit& own = soldier(12, 10);
    select({&own});
    build(ui::kModeFormation);
    EXPECT_EQ(icons(), (Icons{34, 35, 36, 37, 38, 39, 40, 41, 16}));
    for (int b = 0; b < ui::kCardButtons; ++b) EXPECT_TRUE(enabled(b)) << b;

    const struct {
        int popup;
        Icons card;
    } picks[] = {{-1, {16, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, {16, 0, 0, 0, 0, 0, 0, 0, 0}}, {12, {}}};
    // In pick mode the cancel button depends on the open popup: it stands on button 0 with no
    // popup or kind 1, and kind 12 removes it.
    for (const auto& p : picks) {
        SCOPED_TRACE(p.popup);
        play.popupKind = p.popup;
        build(ui::kModePick);
        EXPECT_EQ(icons(), p.card);
    }
    play.popupKind = -1;

    const Icons idleWorker{0, 0, 0, 0, 0, 28, 0, 0, 0};
    // The own unit is still selected, yet these modes ignore it and show only the idle worker
    // button.
    for (int16_t mode : {0, 1, 2, 8}) {
        SCOPED_TRACE(mode);
        build(mode);
        EXPECT_EQ(icons(), idleWorker);
        EXPECT_TRUE(enabled(5));
    }
    // Modes 3 and 5 with nothing selected, and mode 5 over a unit, give mode 0's card.
    build(ui::kModeBuilding);
    EXPECT_EQ(icons(), idleWorker);
    registry().deselectAll();
    for (int16_t mode : {ui::kModeOneUnit, ui::kModeBuilding}) {
        SCOPED_TRACE(mode);
        build(mode);
        EXPECT_EQ(icons(), idleWorker);
        // build() had just written mode 3 or 5 here, so a 0 shows that the rebuild changed the
        // panel's mode itself and not only the card.
        EXPECT_EQ(panel.panelValues[ui::kPanelMode], 0);
    }
}

TEST_F(CardBuildTest, BuildingUnderConstructionAndTheCancelButtonOfAPopup) {
    world::Building& b = selectedSite("BHBA");
    world::Unit& worker = soldier(22, 22, 0, 10, "AABX");
    b.underConstruction = 1;
    // While the builder stands outside, buttons 0, 3 and 6 are shown but disabled. Once it is
    // inside, 0 and 3 become usable.
    b.builder = &worker;
    build(ui::kModeBuilding);
    EXPECT_EQ(icons(), (Icons{1, 0, 0, 27, 0, 28, 17, 0, 0}));
    EXPECT_FALSE(enabled(0));
    EXPECT_FALSE(enabled(3));
    EXPECT_FALSE(enabled(6));
    worker.inside = 1;
    build(ui::kModeBuilding);
    EXPECT_TRUE(enabled(0));
    EXPECT_TRUE(enabled(3));
    // Races 5 and 16 have no repair.
    game::playerRace(0) = 5;
    build(ui::kModeBuilding);
    EXPECT_EQ(icons()[6], 0);
    game::playerRace(0) = 0;
    // The repair button opens the repair window on the building and rebuilds the card.
    ui::clearCommandCard();
    ui::cardRepair(6);
    EXPECT_EQ(card.repairWindows, std::vector<world::Building*>{&b});
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(icons()[3], 27);

    // Finished and damaged: repair, unless the building window is open (which also takes 8).
    b.underConstruction = 0;
    b.builder = nullptr;
    // With 60 of 100 hit points there is damage to repair, so the popup kind alone decides between
    // the rows. Kind 1 disables repair and adds the cancel button, kind 4 adds the button but
    // keeps repair, and kind 12 does neither.
    b.stats.maxHp = 100;
    b.stats.hp = 60;
    const struct {
        int popup;
        bool repair;
        int button8;
    } cases[] = {{-1, true, 0}, {1, false, 16}, {4, true, 16}, {12, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        play.popupKind = c.popup;
        build(ui::kModeBuilding);
        EXPECT_EQ(icons()[6], 17);
        EXPECT_EQ(enabled(6), c.repair);
        EXPECT_EQ(icons()[8], c.button8);
        if (c.button8) {
            EXPECT_TRUE(enabled(8));
        }
    }
}

// For race 0, button 7 shows icon 9 in each case but is enabled only with the upgrade and by day.
// Race 13 shows the same icon disabled by day and gains icon 91 on button 8.
TEST_F(CardBuildTest, BuildingPowersFollowRaceUpgradeAndDay) {
    selectedSite("BKL2");
    const struct {
        const char* what;
        int race;
        std::vector<const char*> upgrades;
        bool day;
        int button7;
        bool enabled7;
        int button8;
    } cases[] = {
        {"other race", 3, {}, true, 0, false, 0},
        {"race 0 by day without the upgrade", 0, {}, true, 9, false, 0},
        {"race 0 by day", 0, {"PROD"}, true, 9, true, 0},
        {"race 0 at night, dry", 0, {"PROD"}, false, 9, false, 0},
        {"race 13", 13, {"PCWR"}, true, 9, false, 91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Upgrades add up, so research is emptied before each row; otherwise PROD from one row
        // would still count in the next.
        rules::researchState() = {};
        for (const char* u : c.upgrades) grant(u);
        game::playerRace(0) = static_cast<int16_t>(c.race);
        play.day = c.day;
        build(ui::kModeBuilding);
        EXPECT_EQ(icons()[7], c.button7);
        if (c.button7) {
            EXPECT_EQ(enabled(7), c.enabled7);
        }
        EXPECT_EQ(icons()[8], c.button8);
        if (c.button8) {
            EXPECT_TRUE(enabled(8));
        }
    }
}

TEST_F(CardBuildTest, TheAbilityRowHoldsThreeButtons) {
    // Three mana rows of "AIMX"; the brew of race 1 would be a fourth.
    game::playerRace(0) = 1;
    std::vector<world::Unit*> us = units(1, "AIMX", 10, 1, 100);
    us[0]->timedStateAble = 1;
    build(ui::kModeOneUnit);
    EXPECT_EQ(abilityRow(), (std::vector<int>{58, 92, 112}));
    // Called directly, the function returns the number of buttons it placed, which shows that the
    // limit holds in the count as well as on the card.
    EXPECT_EQ(ui::addAbilityButtons(ui::kModeOneUnit), 3);

    // A converting builder hero: conversion, spell book and build options come first.
    const_cast<rules::ArmyType*>(us[0]->armyType())->innate[0].kind = 50;
    const_cast<rules::ArmyType*>(us[0]->armyType())->innate[0].strength = 4;
    us[0]->stats.hero = 1;
    host.conversionSeconds = 5;
    build(ui::kModeOneUnit);
    // All three mana rows are gone: the row fills in a fixed order, and the entries placed first
    // use up its three places.
    EXPECT_EQ(abilityRow(), (std::vector<int>{6, 8, 31}));
}

TEST_F(CardBuildTest, TransformationsAppearByRaceAndTypeAndEnableByRequirementAndStock) {
    game::playerRace(0) = 2;
    std::vector<world::Unit*> us = units(1, "AUIX");
    build(ui::kModeOneUnit);
    // Race and type decide that the buttons appear, while requirement and stock decide whether
    // they work. Here both appear and both stay disabled, with the stock at zero.
    EXPECT_EQ(abilityRow(), (std::vector<int>{46, 44}));
    EXPECT_FALSE(enabled(6));  // no "BPDM"
    EXPECT_FALSE(enabled(7));

    // A named unit changes into nothing.
    world::setUnitName(us[0]->stats, "Gorm");
    build(ui::kModeOneUnit);
    EXPECT_EQ(abilityRow(), std::vector<int>{});

    // Another race has no transformations.
    world::setUnitName(us[0]->stats, "");
    game::playerRace(0) = 0;
    build(ui::kModeOneUnit);
    EXPECT_EQ(abilityRow(), std::vector<int>{});
}

// The price is multiplied by the number of units: two at 10, 20, 30 and 40 need 20, 40, 60 and 80.
// Exactly that much is enough, and being one short in a single resource disables the button.
TEST_F(CardBuildTest, TheFireTransformationNeedsEveryStockForTheWholeSelection) {
    rules::ArmyType& target = const_cast<rules::ArmyType&>(striker("ANFX"));
    const int16_t cost[4] = {10, 20, 30, 40};
    std::copy(cost, cost + 4, target.cost);
    game::playerRace(0) = 18;
    grant("PBFR");
    units(2, "ANLX");
    const struct {
        std::array<int16_t, 4> stock;
        bool enabled;
    } cases[] = {
        {{20, 40, 60, 80}, true},
        {{20, 40, 60, 79}, false},
        {{19, 40, 60, 80}, false},
        {{20, 39, 60, 80}, false},
        {{10, 20, 30, 40}, false},  // one unit's worth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock[3]);
        setStock(c.stock[0], c.stock[1], c.stock[2], c.stock[3]);
        build(ui::kModeUnits);
        // The icon is asserted first, so that the enabled flag checked next is known to belong to
        // this transformation and not to another button.
        ASSERT_EQ(icons()[7], 100);
        EXPECT_EQ(enabled(7), c.enabled);
    }
}

TEST_F(CardBuildTest, ManaRowsEnableWithTheirMana) {
    const struct {
        const char* what;
        const char* code;
        int mana;
        std::vector<const char*> upgrades;
        int button;
        int icon;
        bool enabled;
    } cases[] = {
        {"AHGW short of 30", "AHGW", 29, {}, 6, 49, false},
        {"AHGW with 30", "AHGW", 30, {}, 6, 49, true},
        {"AHGW's second row at 30", "AHGW", 30, {}, 7, 57, false},
        {"ALBX without its upgrade", "ALBX", 35, {}, 6, 30, false},
        {"ALBX with it", "ALBX", 35, {"PBLE"}, 6, 30, true},
        {"AKGX needs no upgrade", "AKGX", 35, {}, 6, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rules::researchState() = {};
        for (const char* u : c.upgrades) grant(u);
        units(1, c.code, 10, 1, c.mana);
        build(ui::kModeOneUnit);
        EXPECT_EQ(icons()[static_cast<size_t>(c.button)], c.icon);
        EXPECT_EQ(enabled(c.button), c.enabled);
        // The units' own mana is passed as the amount asked for, so an exact match has to count as
        // enough.
        EXPECT_EQ(ui::selectedTypeHasMana(makeTypeCode(c.code), c.mana), c.mana > 0);
    }
    // The row's handler runs its ability key.
    units(1, "AHGW", 10, 1, 30);
    build(ui::kModeOneUnit);
    EXPECT_NE(ui::commandCard().buttons[6].handler, nullptr);
}

// The units start on tiles 10 to 13, then the fourth is moved to 10 + span. At tile 40 the
// distance is 30 and the combine button shows; at tile 41 it is 31 and the button is gone.
TEST_F(CardBuildTest, FourAEBXCombineWithinThirtyTiles) {
    for (int span : {30, 31}) {
        SCOPED_TRACE(span);
        units(4, "AEBX");
        // The first and last stand exactly `span` apart.
        registry().selectedObjectAt(3)->figure->tileX = static_cast<int16_t>(10 + span);
        build(ui::kModeUnits);
        EXPECT_EQ(showsIcon(13), span == 30);
    }
}

TEST_F(CardBuildTest, TheEarlierRevisionLeavesOutTheNewerRows) {
    const struct {
        const char* code;
        int race;
        std::vector<const char*> upgrades;
        std::vector<int> current;
        std::vector<int> earlier;
    } cases[] = {
        {"AIMX", 0, {}, {58, 92, 112}, {58, 92}},
        {"ANLX", 18, {"PBST", "PBFR", "PBAC"}, {99, 100, 101}, {}},
        {"ASFP", 0, {}, {107, 108, 109}, {}},
        {"AJJX", 0, {}, {64, 98}, {64}},
        {"AEPX", 0, {}, {106}, {}},
        {"AOSX", 17, {}, {76}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        rules::researchState() = {};
        for (const char* u : c.upgrades) grant(u);
        game::playerRace(0) = static_cast<int16_t>(c.race);
        // These units have no mana. The rows are still listed because abilityRow() looks at icons
        // and not at the enabled flags.
        units(1, c.code);
        // The previous row of the table ended in the earlier revision, so the current one has to
        // be set again before its card is built.
        core::setRevision(core::RevisionId::Current);
        build(ui::kModeOneUnit);
        EXPECT_EQ(abilityRow(), c.current);
        core::setRevision(core::RevisionId::Earlier);
        build(ui::kModeOneUnit);
        EXPECT_EQ(abilityRow(), c.earlier);
        // Under the earlier revision no icon from 98 to 112 may appear anywhere on the card, 105
        // excepted. Icon 76 of AOSX lies outside this range, so only the expected list above
        // covers it.
        for (int icon = 98; icon <= 112; ++icon)
            if (icon != 105) {
                EXPECT_FALSE(showsIcon(icon)) << icon;
            }
    }
}

// The first selected object and the number of objects decide the kind. One unit gives 3 for either
// side, several that start with a unit give 4, a building in front of a unit gives 5, and an empty
// selection gives 0.
TEST_F(CardBuildTest, SelectionKindAndTheCancelButton) {
    EXPECT_EQ(ui::selectionKind(), 0);
    world::Unit& a = soldier(10, 10);
    world::Unit& c = soldier(12, 10, 1);
    world::Building& b = site("BHBA", 20, 20);
    const struct {
        std::vector<world::GameObject*> selection;
        int kind;
    } cases[] = {{{&a}, 3}, {{&c}, 3}, {{&a, &c}, 4}, {{&a, &b}, 4}, {{&b, &a}, 5}, {{}, 0}};
    for (const auto& k : cases) {
        select(k.selection);
        EXPECT_EQ(ui::selectionKind(), k.kind) << k.selection.size();
    }

    // Cancelling a pick: the popup closes, the pointer rests and the card follows the selection.
    select({&a});
    build(ui::kModePick);
    play.popupKind = 1;
    ui::gameScreen().pointerMode = ui::kPointerMovePick;
    // The test does not call build() after this, so the one-unit card checked below has to come
    // from the cancel itself, which picks the mode from the unit still selected.
    ui::cancelCardMode(0);
    EXPECT_EQ(play.popupsClosed, 1);
    EXPECT_EQ(play.clicks, 1);
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerNormal);
    EXPECT_EQ(icons(), (Icons{1, 2, 3, 4, 5, 21, 0, 0, 0}));
}

}  // namespace
