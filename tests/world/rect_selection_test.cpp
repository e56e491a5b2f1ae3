// Selection by a rectangle: the size limit, the units passed over, the ground and flying modes,
// the panel mode left behind, the fallback to a figure under the box, adding to a selection,
// selection by type code, and the speaker with its one selection sound.
#include <gtest/gtest.h>

#include <vector>

#include "figure_fixture.h"
#include "net/play_services.h"
#include "world/feature.h"
#include "world/figures/army_figure.h"
#include "world/object_registry.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/unit_figure.h"

using namespace world;

namespace {

class RecordingPlay : public net::PlayServices {
public:
    // The information page and card mode the selection steps leave, in order (the rectangle's
    // deselect-all first).
    void setSelectionPanel(int mode) override { modes.push_back(mode); }
    // Gives -1 when no page was recorded, so a missing call shows up as a mismatch. Only the last
    // mode is compared, because the deselecting at the start of a box selection records one too.
    int lastMode() const { return modes.empty() ? -1 : modes.back(); }
    std::vector<int> modes;
};

// One unit of a case. Units stand one to a tile, 16 to a row, in the rows 0-3 the test box
// covers; `away` puts a unit on row 10, in view but outside the box.
struct Trooper {
    // The share of the selection limit this unit uses up: the limit counts sizes, not units, so
    // eight units of size 4 make 32.
    int size = 1;
    bool flying = false;
    int hp = 10;
    bool inside = false;
    bool away = false;
    int16_t side = 0;
    const char* code = "AFOO";
    int16_t importance = 0;
};

// Sixteen tiles wide and four high, which holds indices 0 to 63 of the placing scheme; its centre
// lies at the corner of column 8 and row 2.
constexpr FigureRect kBox{0, 0, 16 * kTileWidth, 4 * kTileHeight};  // view pixels

// Places units by index and reports selections as the same indices. This works only while units_
// starts empty and every placement succeeds, so a test with several sets of units must call
// clearUnits between them.
class RectSelectionTest : public testsupport::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        net::setPlayServices(&play);
    }
    void TearDown() override {
        // The recorder is a member of this fixture, so its registration has to end before the
        // fixture is destroyed.
        net::setPlayServices(nullptr);
        FigureTest::TearDown();
    }

    Unit* place(const Trooper& s, int index) {
        Unit* u = unit(s.side, -1, static_cast<int16_t>(s.size));
        if (!u) return nullptr;
        auto* f = static_cast<ArmyFigure*>(u->figure);
        f->init(rules::makeTypeCode(s.code), 0, 0, 0, -1);
        f->attachWorldUnit(*u);
        // Index 17, for example, stands at column 1 of row 1. With `away` the column stays the
        // same and the row becomes 10.
        const int x = index % 16, y = s.away ? 10 : index / 16;
        f->placeFigureAtTile(x, y, u);
        // The rectangles are set by hand, 4 pixels in from the tile's corner and counted from tile
        // 0,0 with no regard to the view's position.
        f->screenRect = f->hitRect = {x * kTileWidth + 4, y * kTileHeight + 4, 20, 20};
        f->everSeen = 1;
        u->stats.hitPoints = static_cast<int16_t>(s.hp);
        u->inside = s.inside;
        u->importance = s.importance;
        u->armyFlags = u->kindFlags = s.flying ? kArmyFlagFlying : 0;  // pool slots are reused
        u->joinSideList();
        units_.push_back(u);
        return u;
    }
    std::vector<Unit*> placeAll(const std::vector<Trooper>& troops) {
        for (size_t i = 0; i < troops.size(); ++i) place(troops[i], static_cast<int>(i));
        return units_;
    }
    Feature* featureAt(int x, int y) {
        // The feature does not go into units_, so clearUnits leaves it alone and the calling test
        // has to delete it.
        Feature* f = feature(kNeutralSide);
        f->figure->placeFigureAtTile(x, y, f);
        f->figure->screenRect = f->figure->hitRect = {x * kTileWidth, y * kTileHeight, 30, 30};
        f->figure->everSeen = 1;
        return f;
    }
    // Indices of the selected units, in placing order.
    std::vector<int> selectedIndices() const {
        // Reads each unit's own flag rather than the registry's list, so the result is ascending
        // and says nothing about the order of selection.
        std::vector<int> out;
        for (size_t i = 0; i < units_.size(); ++i)
            if (units_[i]->selected) out.push_back(static_cast<int>(i));
        return out;
    }
    // Every unit and the selection go, for the next case.
    void clearUnits() {
        // Deselecting goes first so that no deleted unit is left in the selection. The recorders
        // are emptied last, which also drops whatever these steps added to them.
        registry().deselectAll();
        for (Unit* u : units_) registry().deleteObjectByLogic(*u);
        units_.clear();
        play.modes.clear();
        services.soundRequests.clear();
    }
    // The end is excluded: range(0, 8) gives 0 to 7, and equal bounds give an empty list.
    std::vector<int> range(int from, int to) const {
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }

    RecordingPlay play;
    std::vector<Unit*> units_;
};

TEST_F(RectSelectionTest, SelectOwnTakesUpToTheLimitBySizeAndModeAndSetsThePanelMode) {
    const Trooper big{.size = 4}, two{.size = 2}, one{}, flyer{.flying = true};
    struct Case {
        const char* name;
        std::vector<Trooper> troops;
        int mode;
        std::vector<int> selected;
        int panelMode;
    };
    // Eight units of size 4 reach exactly 32, so the ninth, of size 1, finds no room.
    std::vector<Trooper> eightBigAndOne(8, big);
    eightBigAndOne.push_back(one);
    // Fifteen units of size 2 make 30. The big one would make 34 and is skipped, but the walk goes
    // on: units 16 and 17 bring the total to 32, and unit 18 would make 33.
    std::vector<Trooper> thirtyThenBig(15, two);
    for (const Trooper& s : {big, one, one, one}) thirtyThenBig.push_back(s);
    std::vector<int> thirtyThenTwoSmall = range(0, 15);
    thirtyThenTwoSmall.insert(thirtyThenTwoSmall.end(), {16, 17});
    // In the case without flyers unit 1 wins over unit 0 because column 1 is nearer the centre at
    // column 8. The mode no longer filters at that point, since the chosen unit is a ground unit.
    const Case cases[] = {
        {"eight of size 4 fill it", eightBigAndOne, kRectAnyUnits, range(0, 8), kPanelModeSeveral},
        {"a unit passing 32 is skipped", thirtyThenBig, kRectAnyUnits, thirtyThenTwoSmall, kPanelModeSeveral},
        {"dead, inside and away passed over",
         {Trooper{.hp = 0}, Trooper{.hp = -3}, Trooper{.inside = true}, Trooper{.away = true}, one},
         kRectAnyUnits, {4}, kPanelModeOne},
        {"enemies are not taken", {Trooper{.side = 1}, one, one}, kRectAnyUnits, {1, 2}, kPanelModeSeveral},
        {"mode 1: ground only", {flyer, one, one}, kRectGroundUnits, {1, 2}, kPanelModeSeveral},
        {"mode 2: flying only", {flyer, one, one}, kRectFlyingUnits, {0}, kPanelModeOne},
        // Nothing taken: the unit nearest the box's centre is selected alone, which tells the
        // panel itself.
        {"mode 2 without flyers", {one, one}, kRectFlyingUnits, {1}, kPanelModeOne},
        {"nothing in the box", {Trooper{.away = true}}, kRectAnyUnits, {}, kPanelModeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeAll(c.troops);
        selectOwnInRect(registry(), kBox, c.mode);
        EXPECT_EQ(selectedIndices(), c.selected);
        EXPECT_LE(registry().selectionSize(), kSelectionLimit);
        EXPECT_EQ(play.lastMode(), c.panelMode);
        // One sound for the whole box however many units it takes, and none when nothing ends up
        // selected.
        EXPECT_EQ(services.soundRequests.size(), c.selected.empty() ? 0u : 1u);
        clearUnits();
    }
}

TEST_F(RectSelectionTest, TheBoxIsInViewPixelsAndEitherCornerMayComeFirst) {
    services.view.x = 4;  // the view starts at tile 4
    placeAll({Trooper{}, Trooper{}, Trooper{}, Trooper{}, Trooper{}, Trooper{}});  // tiles 0-5 of row 0
    // The second box covers the same area as the first, given from its lower right corner with
    // negative width and height. The third covers only a 10 by 10 corner of view tile 1, which is
    // map tile 5, and still takes the unit there.
    struct Case {
        FigureRect box;
        std::vector<int> selected;
    } cases[] = {
        {{0, 0, 2 * kTileWidth - 8, kTileHeight}, {4, 5}},        // view tiles 0-1 = map tiles 4-5
        {{2 * kTileWidth - 8, kTileHeight, -(2 * kTileWidth - 8), -kTileHeight}, {4, 5}},
        {{kTileWidth, 0, 10, 10}, {5}},
    };
    for (const Case& c : cases) {
        // The units stay in place from case to case, because each call replaces the previous
        // selection.
        selectOwnInRect(registry(), c.box, kRectAnyUnits);
        EXPECT_EQ(selectedIndices(), c.selected) << c.box.x << "," << c.box.width;
    }
}

TEST_F(RectSelectionTest, WithNothingOwnInTheBoxAFigureThereIsSelectedAlone) {
    struct Case {
        const char* name;
        bool enemy, enemySeen, featureInBox;
        int expected;  // 0 none, 1 the enemy, 2 the feature
    } cases[] = {
        {"enemy before feature", true, true, true, 1},
        {"feature alone", false, false, true, 2},
        {"an enemy never seen", true, false, false, 0},
        {"nothing", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The enemy stands at tile 2,0 and the feature at 3,1, which is nearer the box's centre.
        // The enemy is still expected, so being a unit counts for more than distance.
        Unit* enemy = c.enemy ? place(Trooper{.side = 1}, 2) : nullptr;
        // Overrides the mark that place() sets; a figure that was never seen may not be picked by
        // the fallback.
        if (enemy) enemy->figure->everSeen = c.enemySeen;
        // Without a feature in the box it stands on row 12 instead of being absent, so each case
        // can delete it in the same way.
        Feature* tree = featureAt(3, c.featureInBox ? 1 : 12);
        // Shows that an own unit elsewhere is neither selected itself nor keeps the fallback from
        // running.
        place(Trooper{.away = true}, 0);  // own, but outside the box
        selectOwnInRect(registry(), kBox, kRectAnyUnits);
        GameObject* expected = c.expected == 1 ? static_cast<GameObject*>(enemy) : c.expected == 2 ? tree : nullptr;
        EXPECT_EQ(registry().firstObject(), expected);
        EXPECT_EQ(registry().countObjects(), expected ? 1 : 0);
        // An enemy unit selected alone shows one unit; a feature leaves the emptied selection's page.
        EXPECT_EQ(play.lastMode(), c.expected == 1 ? kPanelModeOne : kPanelModeNone);
        // The feature may be the selected object, so the selection is emptied before it is
        // deleted.
        registry().deselectAll();
        registry().deleteObjectByLogic(*tree);
        clearUnits();
    }
}

TEST_F(RectSelectionTest, AddInRectTogglesInOwnUnitsWhileBelowTheLimit) {
    struct Case {
        const char* name;
        std::vector<Trooper> troops;
        std::vector<int> preselected;
        int mode;
        std::vector<int> selected;
    };
    // The `away` kinds are selected beforehand from outside the box, so they use up room under the
    // limit without being met by the box.
    const Trooper one{}, awayOne{.away = true}, awayTwo{.size = 2, .away = true}, awayBig{.size = 4, .away = true};
    // Eight times 4 is already 32, so the unit in the box must stay out.
    std::vector<Trooper> fullThenOne(8, awayBig);
    fullThenOne.push_back(one);
    // The fifteen selected units make 30, which leaves room for two of the three in the box.
    std::vector<Trooper> thirtyThenThree(15, awayTwo);
    for (int i = 0; i < 3; ++i) thirtyThenThree.push_back(one);
    // The figure map gives its bottom row first: units 16 and 17 join, then 15 would pass 32.
    std::vector<int> thirtyThenTwo = range(0, 15);
    thirtyThenTwo.insert(thirtyThenTwo.end(), {16, 17});
    const Case cases[] = {
        {"an empty selection selects anew", {one, one, Trooper{.side = 1}}, {}, kRectAnyUnits, {0, 1}},
        {"a full selection stays", fullThenOne, range(0, 8), kRectAnyUnits, range(0, 8)},
        {"until 32", thirtyThenThree, range(0, 15), kRectAnyUnits, thirtyThenTwo},
        {"the selected stay, the others join, enemies not",
         {awayOne, one, one, Trooper{.side = 1}}, {0, 1}, kRectAnyUnits, {0, 1, 2}},
        {"mode 2: flyers", {awayOne, Trooper{.flying = true}, one}, {0}, kRectFlyingUnits, {0, 1}},
        {"mode 1: ground", {awayOne, Trooper{.flying = true}, one}, {0}, kRectGroundUnits, {0, 2}},
        {"dead ones stay out", {awayOne, Trooper{.hp = 0}, one}, {0}, kRectAnyUnits, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeAll(c.troops);
        // Goes straight to the registry, so the starting selection does not depend on the box code
        // under test.
        for (int i : c.preselected) registry().addToSelection(*units_[i]);
        // A unit that is selected and also in the box must remain selected, as unit 1 does in the
        // case with {0, 1} beforehand; a plain toggle of everything in the box would drop it.
        addInRect(registry(), kBox, c.mode);
        EXPECT_EQ(selectedIndices(), c.selected);
        EXPECT_LE(registry().selectionSize(), kSelectionLimit);
        clearUnits();
    }
}

TEST_F(RectSelectionTest, SelectTypeTakesTheLocalSidesUnitsOfTheCode) {
    struct Case {
        const char* name;
        const char* code;
        std::vector<int> selected;
        int panelMode;
    } cases[] = {
        {"two of the code", "AFOO", {0, 3}, kPanelModeSeveral},
        {"one of the code", "ABAR", {1}, kPanelModeOne},
        {"none: no figure is looked up", "AZZZ", {}, kPanelModeNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Units 0 and 3 are the only ones that qualify for AFOO: 2 belongs to another side, 4
        // stands outside the box and 5 is inside something. AZZZ matches nobody and must leave the
        // selection empty, with no fallback to a nearby figure.
        placeAll({Trooper{}, Trooper{.code = "ABAR"}, Trooper{.side = 1}, Trooper{}, Trooper{.away = true},
                  Trooper{.inside = true}});
        selectTypeInRect(registry(), kBox, rules::makeTypeCode(c.code));
        EXPECT_EQ(selectedIndices(), c.selected);
        EXPECT_EQ(play.lastMode(), c.panelMode);
        EXPECT_EQ(services.soundRequests.size(), c.selected.empty() ? 0u : 1u);
        clearUnits();
    }
}

TEST_F(RectSelectionTest, TheSpeakerIsANonUnitFirstElseTheMostImportantUnit) {
    struct Case {
        const char* name;
        std::vector<int16_t> importances;  // units, selected in this order (the last is first)
        bool featureLast;                  // a feature selected after them
        int speaker;                       // unit index, -1 the feature
    } cases[] = {
        {"the hero answers", {5, 10000, 7}, false, 1},
        {"equals: the newest", {3, 3}, false, 1},
        {"a non-unit first", {5, 10000}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.importances.size(); ++i)
            place(Trooper{.importance = c.importances[i]}, static_cast<int>(i));
        // Each addition goes to the front of the selection. With importances 5, 10000, 7 the front
        // unit is index 2, yet index 1 has to speak; with 3 and 3 the tie goes to the front one,
        // index 1.
        for (Unit* u : units_) registry().addToSelection(*u);
        Feature* tree = featureAt(5, 12);
        // Added last, the feature is at the front and speaks even though a unit of importance
        // 10000 is selected. In the other cases it exists but is not selected, so it must not be
        // chosen.
        if (c.featureLast) registry().addToSelection(*tree);
        GameObject* expected = c.speaker < 0 ? static_cast<GameObject*>(tree) : units_[c.speaker];
        EXPECT_EQ(selectionSpeaker(registry()), expected);
        registry().deselectAll();
        registry().deleteObjectByLogic(*tree);
        clearUnits();
    }
    // The loop leaves the selection empty, and then there is no speaker.
    EXPECT_EQ(selectionSpeaker(registry()), nullptr);

    // The box selection's sound: once, on the hero's figure, as a selection sound.
    place(Trooper{.importance = 2}, 0);
    // Placed between two lesser units, so a choice by first or last place would give the wrong
    // figure.
    Unit* hero = place(Trooper{.importance = 10000}, 1);
    place(Trooper{.importance = 9}, 2);
    services.soundRequests.clear();
    selectOwnInRect(registry(), kBox, kRectAnyUnits);
    // Stops the test here when the count is wrong, because the lines below read element 0.
    ASSERT_EQ(services.soundRequests.size(), 1u);
    EXPECT_EQ(services.soundRequests[0].figure, hero->figure);
    EXPECT_EQ(services.soundRequests[0].event, kSoundSelection);
    EXPECT_EQ(services.soundRequests[0].on, 1);
}

}  // namespace
