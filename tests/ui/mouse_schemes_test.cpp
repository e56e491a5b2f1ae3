// The mouse schemes: what a press, a drag and a release on the map fill in (kind, object, tile,
// marker) and whether it runs, for both schemes, the pointer modes, the group-movement setting
// and what lies under the pointer; clicks against boxes, double clicks, the patrol pick, wall
// laying and the cursor shapes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "datakit/cfg_table_writer.h"
#include "game/game_rules_state.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/map_action.h"
#include "ui/mouse_schemes.h"
#include "ui/screen_state.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/terrain_fixture.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "world/building.h"
#include "world/figure_fixture.h"
#include "world/figures/army_figure.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"

using namespace ui;

namespace {

// Modifier bits as the schemes receive them in flags. They do not overlap, so a case can combine
// them: kCtrl | kShift is 12.
constexpr int32_t kCtrl = 4, kShift = 8, kAlt = 16;

// A marker in screen pixels, not tiles: the tests compare x and y with the point pressed. The
// defaulted comparison lets EXPECT_EQ compare whole vectors of markers.
struct Marker {
    int x, y, kind;
    bool operator==(const Marker&) const = default;
};

// The marker hook is a plain function pointer and can carry no fixture with it, so the list lives
// in a function static. It outlives a single test, which is why SetUp and the case loops clear it
// before they expect anything.
std::vector<Marker>& markers() {
    static std::vector<Marker> list;
    return list;
}
void recordMarker(int x, int y, int kind) { markers().push_back({x, y, kind}); }
// The kinds of the markers shown; expected: one marker of a kind, or none for 0.
std::vector<int> markerKinds() {
    // Drops the positions, for tests whose point of interest is which marker appeared and how many
    // there were. Two markers for one press give two entries and fail against oneMarker.
    std::vector<int> kinds;
    for (const Marker& m : markers()) kinds.push_back(m.kind);
    return kinds;
}
// Kind 0 stands for no marker in the case tables, so it becomes an empty list and not a list
// holding 0.
std::vector<int> oneMarker(int kind) { return kind ? std::vector<int>{kind} : std::vector<int>{}; }

// Answers the screen's calls to the panel without a real panel, and keeps what was reported so
// that a test can read it afterwards.
class RecordingPanel : public GameScreenServices {
public:
    void setPanelModeFromSelection() override { ++panelModeResets; }
    // A made-up minimap with ten pixels to a tile, starting at the panel's top, 450. The point
    // (100, 500) becomes tile (10, 5), x = 5 becomes column 0, and from x = 700 on the point
    // counts as outside, leaving tileX and tileY untouched.
    bool minimapPointToTile(int x, int y, int& tileX, int& tileY) override {
        if (x >= 700) return false;
        tileX = x / 10;
        tileY = (y - 450) / 10;
        return true;
    }
    void setHoverObject(int side, int32_t id) override { hovered = {side, id}; }
    // The pair (-1, -1) means nothing is hovered. It is also the starting value, so a test can
    // tell that no object has been reported yet.
    void clearHoverObject() override { hovered = {-1, -1}; }
    int panelModeResets = 0;
    std::pair<int, int32_t> hovered{-1, -1};
};

// The screen point at the middle of a unit figure standing on a tile.
int px(int tileX) { return tileX * world::kTileWidth + 14; }
// The 14 is the 4 pixel inset plus half of the 20 pixel square that soldier() gives a figure, so
// px and py hit its centre. The same point also falls inside the 40 by 30 rectangle of house().
int py(int tileY) { return tileY * world::kTileHeight + 14; }

// Picks the function under test in callScheme, so that one case table can hold rows for both
// schemes.
enum Scheme { kRight, kClassic };

// The action is emptied before the call, so what a test reads afterwards was filled in by this
// call alone. In a gesture of several calls the results of the earlier ones are lost, and a check
// on the press has to come before the release.
bool callScheme(Scheme scheme, int kind, bool left, int x, int y, int32_t flags, MapAction& action) {
    action = MapAction{};
    return scheme == kRight ? rightClickScheme(kind, left, x, y, flags, action, 1)
                            : classicScheme(kind, left, x, y, flags, action, 1);
}

// Sets up the global state the schemes read: screen, view, preferences, local side and hooks. The
// schemes take no context argument, so whatever a test needs to differ it changes in these globals
// after SetUp.
class MouseSchemeTest : public testsupport::FigureTest {
protected:
    // The base fixture comes first because the later steps build on it. The screen is reset before
    // its fields are filled, as a reset afterwards would undo them.
    void SetUp() override {
        FigureTest::SetUp();
        resetGameScreen();
        GameScreen& gs = gameScreen();
        gs.pointerMode = kPointerNormal;
        // The line between map and panel. A point with y = 450 already belongs to the panel, and
        // the view below is made 450 pixels high to match.
        gs.panelTop = 450;
        gs.inputEnabled = 1;
        screenState().clearScreenState();
        setGameScreenServices(&panel);
        setClickMarkerHook(&recordMarker);
        markers().clear();
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, 800, 600, 0, 0, 800, 450, 64, 64);
        // The global is a raw pointer and view_ stays the owner, so the pointer must be unset
        // before the fixture goes away.
        view::gameView() = view_.get();
        game::ownControlState().localSide = 0;
        core::preferences().mouseEffects = 0;
        // With 1 a plain order moves the group together and Ctrl moves the units apart; with 0 the
        // two change places. Tests that don't touch the setting rely on the first meaning.
        core::preferences().defaultGroupMovement = 1;
        core::preferences().helpLevel = 0;
    }
    // Unsets the globals that point at the fixture's panel and view, or at a display local to a
    // test, so that the next test can't reach them. The base teardown goes last, mirroring SetUp.
    void TearDown() override {
        core::appGlobals().display = nullptr;
        view::gameView() = nullptr;
        setClickMarkerHook(nullptr);
        setGameScreenServices(nullptr);
        screenState().clearScreenState();
        resetGameScreen();
        FigureTest::TearDown();
    }

    // Makes a unit that the pointer can find: placed on a tile, with a hit rectangle, marked as
    // seen, alive and in its side's list. It returns null if the base fixture has no unit to give.
    // Selecting it is left to the test, because the order of selection decides who is ordered.
    world::Unit* soldier(int16_t side, int tileX, int tileY, const char* code = "AFOO") {
        world::Unit* u = unit(side);
        if (!u) return nullptr;
        auto* f = static_cast<world::ArmyFigure*>(u->figure);
        f->init(rules::makeTypeCode(code), 0, 0, 0, -1);
        f->attachWorldUnit(*u);
        f->placeFigureAtTile(tileX, tileY, u);
        // A 20 by 20 square set 4 pixels into the tile, the same for drawing and for hits. px and
        // py depend on these numbers, so a change here needs one there.
        f->screenRect = f->hitRect = {tileX * world::kTileWidth + 4, tileY * world::kTileHeight + 4, 20, 20};
        f->everSeen = 1;
        // Through an ArmyFigure pointer the name finds the nearest member called everSeen. The
        // cast makes sure that the one reached through Figure is set as well.
        static_cast<world::Figure*>(f)->everSeen = 1;
        u->stats.hitPoints = 10;
        u->joinSideList();
        return u;
    }
    // The building counterpart of soldier(). The code BZZZ is a neutral default; tests that need a
    // special building overwrite it afterwards, which leaves position and rectangle as they are.
    world::Building* house(int16_t side, int tileX, int tileY) {
        world::Building* b = building(side);
        if (!b) return nullptr;
        b->figure->code = rules::makeTypeCode("BZZZ");
        b->figure->placeFigureAtTile(tileX, tileY, b);
        // Larger than the soldier's square and flush with the tile's corner, so the point px, py
        // lies 14 pixels in from the left and the top.
        b->figure->screenRect = b->figure->hitRect = {tileX * world::kTileWidth, tileY * world::kTileHeight, 40, 30};
        b->figure->everSeen = 1;
        b->stats.hp = 100;
        b->joinSideList();
        return b;
    }

    // Press and release at the same point, or with a move between them.
    bool click(Scheme scheme, int x, int y, int32_t flags, MapAction& action, int toX = -1, int toY = -1) {
        // Plays a whole left-button gesture: press, at most one move, release. Since callScheme
        // empties the action each time, the caller sees what the release filled in. A negative toX
        // means no move, and the release then happens at the point of the press.
        callScheme(scheme, kEventPress, true, x, y, flags, action);
        if (toX >= 0) callScheme(scheme, kEventDragMove, true, toX, toY, flags, action);
        // The release's flags no longer hold the left button.
        return callScheme(scheme, kEventClick, false, toX >= 0 ? toX : x, toY >= 0 ? toY : y, flags, action);
    }

    // Tests read panelModeResets and hovered from here. SetUp registers its address, and TearDown
    // takes it back before the member is destroyed.
    RecordingPanel panel;
    std::unique_ptr<view::GameView> view_;
};

// --- presses ---------------------------------------------------------------------------------------

TEST_F(MouseSchemeTest, ARightPressOrdersTheSelectionByWhatLiesUnderThePointer) {
    // What the pressed point lies on. The last two are ground as well, but in column 0 or row 0 of
    // the map, where an order is filled in and not run.
    enum Under { kGround, kEnemy, kAlly, kOwn, kColumnZero, kRowZero };
    struct Case {
        const char* name;
        Scheme scheme;
        int32_t flags;
        bool groupMovement;
        Under under;
        int16_t kind;
        bool run;
        int marker;  // 0 none
    };
    // Ctrl swaps moving together and apart, and the setting swaps the two again. With the setting
    // on, Shift gives 21 and Ctrl Shift 34; with it off, Shift gives 34 and Ctrl Shift 21. On
    // ground Shift wins over Alt when both are held, so that row expects 21 and not 24. Rows with
    // run false still expect a kind and a marker: the action is filled in, but the scheme returns
    // false.
    const Case cases[] = {
        {"ground", kRight, 0, true, kGround, 4, true, 16},
        {"ground Shift", kRight, kShift, true, kGround, 21, true, 16},
        {"ground Alt", kRight, kAlt, true, kGround, 24, true, 16},
        {"ground Shift before Alt", kRight, kShift | kAlt, true, kGround, 21, true, 16},
        {"ground Ctrl", kRight, kCtrl, true, kGround, 33, true, 16},
        {"ground Ctrl Shift", kRight, kCtrl | kShift, true, kGround, 34, true, 16},
        {"ground Ctrl Alt", kRight, kCtrl | kAlt, true, kGround, 35, true, 16},
        {"setting off: plain apart", kRight, 0, false, kGround, 33, true, 16},
        {"setting off: Shift", kRight, kShift, false, kGround, 34, true, 16},
        {"setting off: Alt", kRight, kAlt, false, kGround, 35, true, 16},
        {"setting off: Ctrl together", kRight, kCtrl, false, kGround, 4, true, 16},
        {"setting off: Ctrl Shift", kRight, kCtrl | kShift, false, kGround, 21, true, 16},
        {"setting off: Ctrl Alt", kRight, kCtrl | kAlt, false, kGround, 24, true, 16},
        {"enemy", kRight, 0, true, kEnemy, 3, true, 2},
        {"enemy Shift", kRight, kShift, true, kEnemy, 22, true, 2},
        {"enemy Alt", kRight, kAlt, true, kEnemy, 23, true, 2},
        {"ally: filled, not run", kRight, 0, true, kAlly, 4, false, 16},
        {"ally Shift: guard, not run", kRight, kShift, true, kAlly, 32, false, 32},
        {"own unit: a move onto it", kRight, 0, true, kOwn, 4, true, 16},
        {"tile column 0", kRight, 0, true, kColumnZero, 4, false, 16},
        {"tile row 0", kRight, kCtrl, true, kRowZero, 33, false, 16},
        {"classic: ground deselects", kClassic, 0, true, kGround, 5, true, 0},
        {"classic: Shift on an enemy guards", kClassic, kShift, true, kEnemy, 32, true, 32},
        {"classic: Shift on ground deselects", kClassic, kShift, true, kGround, 5, true, 0},
    };
    // Makes side 2 an ally of the local side 0. Side 1 is left alone and serves as the enemy.
    world::setAllianceForTest(0, 2, true);
    world::Unit* mine = soldier(0, 3, 3);
    world::Unit* enemy = soldier(1, 6, 3);
    world::Unit* ally = soldier(2, 8, 3);
    world::Unit* other = soldier(0, 9, 6);
    // Just one unit is selected, so it is the first of the selection and the one that ground
    // orders carry as their object.
    registry().addToSelection(*mine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::preferences().defaultGroupMovement = c.groupMovement ? 1 : 0;
        markers().clear();
        // Every case starts as a press on open ground at tile (10, 5), and the switch changes what
        // differs. On ground the action's object is the selected unit; on a figure it is the
        // figure pressed.
        int x = px(10), y = py(5), tileX = 10, tileY = 5;
        world::GameObject* object = mine;
        switch (c.under) {
        case kGround: break;
        case kEnemy: x = px(6), y = py(3), tileX = 6, tileY = 3, object = enemy; break;
        case kAlly: x = px(8), y = py(3), tileX = 8, tileY = 3, object = ally; break;
        case kOwn: x = px(9), y = py(6), tileX = 9, tileY = 6, object = other; break;
        // Pixel 5 lies inside the first tile, so the expected tile is 0 while the other coordinate
        // keeps its default.
        case kColumnZero: x = 5, tileX = 0; break;
        case kRowZero: y = 5, tileY = 0; break;
        }
        // Kind 5, the deselection, names no object. Its tile isn't compared further down either.
        if (c.kind == 5) object = nullptr;
        MapAction action;
        EXPECT_EQ(callScheme(c.scheme, kEventPress, false, x, y, c.flags, action), c.run);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.object, object);
        if (c.kind != 5) {
            EXPECT_EQ(action.x, tileX);
            EXPECT_EQ(action.y, tileY);
        }
        // The marker is expected at the pressed pixel and not at a tile's corner, which is why x
        // and y go in unchanged.
        const std::vector<Marker> expected =
            c.marker ? std::vector<Marker>{{x, y, c.marker}} : std::vector<Marker>{};
        EXPECT_EQ(markers(), expected);
    }
}

// A hidden target must not show through the order. If the enemy can't be seen, the press has to
// look just like one on empty ground: a move, with the selected unit as its object.
TEST_F(MouseSchemeTest, UnderTheFogAPressFindsOnlyWhatThePlayerMaySee) {
    struct Case {
        const char* name;
        bool fogOfWar, hiddenMap;
        uint8_t visible, explored;
        bool enemyBuilding;  // else an enemy unit stands there
        int16_t kind;
    };
    // The hidden map depends on explored alone: 0 turns the enemy into ground, 1 makes it a
    // target. Under fog a unit also needs visible, while a building on explored ground is found
    // without it.
    const Case cases[] = {
        {"hidden map, unexplored: ground", false, true, 0, 0, false, kActMoveTogether},
        {"hidden map, explored", false, true, 0, 1, false, kActAttack},
        {"fog, out of sight: no unit", true, false, 0, 1, false, kActMoveTogether},
        {"fog, out of sight: a building is seen", true, false, 0, 1, true, kActAttack},
        {"fog, in sight", true, false, 1, 1, false, kActAttack},
    };
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    auto fog = std::make_unique<view::FogMap>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fog->constructFogMap(c.fogOfWar, c.hiddenMap, *view_);
        // The live and the shown cell get the same values, so the outcome doesn't hang on which of
        // the two is consulted. Tile (6, 3) is where the target of each case stands.
        fog->liveCellRef(6, 3) = fog->shownCellRef(6, 3) = view::FogCell{c.visible, c.explored, 0, 0};
        view::fogMap() = fog.get();
        world::GameObject* target = c.enemyBuilding ? static_cast<world::GameObject*>(house(1, 6, 3))
                                                    : soldier(1, 6, 3);
        MapAction action;
        EXPECT_TRUE(callScheme(kRight, kEventPress, false, px(6), py(3), 0, action));
        EXPECT_EQ(action.kind, c.kind);
        // A press that found nothing reports the selected unit, so the object tells the two
        // outcomes apart as well as the kind does.
        EXPECT_EQ(action.object, c.kind == kActAttack ? target : mine);
        view::fogMap() = nullptr;
        // The target goes at the end of the case, or the next one would have two objects on tile
        // (6, 3) and the press could find the wrong one.
        registry().deleteObjectByLogic(*target);
    }
}

// Building.cfg rows for race 0: a barracks that recruits and takes a rally point, a gate that
// only takes a rally point, a tower with room for four and a mine; and a gatherer's army type.
class BuildingSchemeTest : public MouseSchemeTest {
protected:
    // Writes a small Building.cfg and loads it through the real reader, so the schemes get their
    // answers from the same tables as in the game. The changed race and army type are saved first,
    // because both live in global tables.
    void SetUp() override {
        MouseSchemeTest::SetUp();
        const std::string all(20, 'X'), none(20, '-');
        // Builds one row in which a yes or no holds for all twenty race columns. The code serves
        // as the name too, as the tests never look at the name.
        auto row = [&](const char* code, bool recruits, bool rally, char garrison, char shop = '-') {
            datakit::BuildingCfgRow r;
            r.code = code;
            r.races = all;
            r.recruits = recruits ? all : none;
            r.rallyPoint = rally ? all : none;
            r.garrison = garrison;
            r.shop = shop;
            r.name = code;
            return datakit::buildingCfgRow(r);
        };
        const std::string cfg = datakit::buildingCfgContent(
            {row("BHBA", true, true, '-'), row("BHGA", false, true, '-'), row("BHTW", false, false, '4'),
             row("BRGM", false, false, '-'), row("BHSH", false, false, '-', 'X'), row("BQST", false, false, '-')});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        savedRace_ = game::playerRace(0);
        // Ties the local player to a race the rows cover. Since the columns are all alike, the
        // answer would be the same for another covered race.
        game::playerRace(0) = 0;
        savedArmy_ = rules::typeTables().armies[kGathererType];
        rules::ArmyType& gatherer = rules::typeTables().armies[kGathererType];
        // The entry is emptied first, so the single innate ability set below is the only thing
        // that sets this type apart.
        gatherer = rules::ArmyType{};
        gatherer.innate[0].kind = 50;
        gatherer.innate[0].strength = 4;
    }
    // Puts back what SetUp replaced and frees the building tables before the base fixture is taken
    // down, so later tests don't see these rows.
    void TearDown() override {
        rules::typeTables().armies[kGathererType] = savedArmy_;
        game::playerRace(0) = savedRace_;
        rules::freeBuildingTables();
        MouseSchemeTest::TearDown();
    }
    // An own building with a code from the table above. The code is looked up when the press
    // comes, so changing it after placement is enough.
    world::Building* coded(const char* code, int tileX, int tileY) {
        world::Building* b = house(0, tileX, tileY);
        b->figure->code = rules::makeTypeCode(code);
        return b;
    }

    // An arbitrary slot in the army table. A unit becomes a gatherer by getting this number as its
    // typeIndex.
    static constexpr int kGathererType = 7;
    testsupport::TempFolder folder_;
    int16_t savedRace_ = 0;
    rules::ArmyType savedArmy_;
};

// The same press can mean different things depending on who was selected first. A building waiting
// for a builder opens for a soldier, yet takes a gatherer as a helper.
TEST_F(BuildingSchemeTest, OwnBuildingsOpenTakeWorkersOrTheirRallyPoint) {
    world::Unit* soldierFirst = soldier(0, 1, 10);
    world::Unit* gatherer = soldier(0, 2, 10);
    // The code stays that of a common soldier. What changes is the entry of the army table that is
    // looked up for the unit.
    gatherer->typeIndex = kGathererType;
    world::Building* barracks = coded("BHBA", 3, 3);
    world::Building* building = coded("BHBA", 6, 3);
    building->underConstruction = 1;
    world::Building* mine = coded("BRGM", 9, 3);
    mine->stats.resourceRate[0] = 2;
    world::Building* fullMine = coded("BRGM", 12, 3);
    fullMine->stats.resourceRate[0] = 2;
    // Eight workers fill the mine. The gatherer then isn't sent in, and the press becomes a plain
    // move whose object is the mine itself.
    fullMine->garrisonCount = 8;
    world::Building* tower = coded("BHTW", 15, 3);
    world::Building* fullTower = coded("BHTW", 18, 3);
    // The tower's row gives it room for four, so this one is full while the empty tower beside it
    // still takes a soldier.
    fullTower->garrisonCount = 4;
    world::Building* gate = coded("BHGA", 3, 8);
    world::Unit* buddy = soldier(0, 6, 8);
    struct Case {
        const char* name;
        world::GameObject* first;
        int tileX, tileY;
        int32_t flags;
        int16_t kind;
        bool run;
        world::GameObject* object;
        world::GameObject* target;
        int marker;
        int actionX = -1, actionY = -1;  // -1: the tile pressed
    };
    // When a unit is sent to work or to enter, object is that unit and target the building; when a
    // building is opened, object is the building and target stays null. Help with building checks
    // Alt before Shift, so both together give 31, the opposite of the order on ground. Entering a
    // tower has no form of its own for Alt and gives 42 as a plain press does.
    const Case cases[] = {
        {"a recruiting building opens", soldierFirst, 3, 3, 0, 48, true, barracks, nullptr, 0},
        {"one waiting for a builder opens for a soldier", soldierFirst, 6, 3, 0, 48, true, building, nullptr, 0},
        {"a gatherer helps build it", gatherer, 6, 3, 0, 29, true, gatherer, building, 8},
        {"help build, Shift", gatherer, 6, 3, kShift, 30, true, gatherer, building, 8},
        {"help build, Alt before Shift", gatherer, 6, 3, kShift | kAlt, 31, true, gatherer, building, 8},
        {"a gatherer works the mine", gatherer, 9, 3, 0, 36, true, gatherer, mine, 8},
        {"work the mine, Alt", gatherer, 9, 3, kAlt, 38, true, gatherer, mine, 8},
        {"a mine with eight workers: a move onto it", gatherer, 12, 3, 0, 4, true, fullMine, nullptr, 16},
        {"a soldier enters the tower", soldierFirst, 15, 3, 0, 42, true, soldierFirst, tower, 8},
        {"enter, Shift", soldierFirst, 15, 3, kShift, 43, true, soldierFirst, tower, 8},
        {"enter, Alt", soldierFirst, 15, 3, kAlt, 42, true, soldierFirst, tower, 8},
        {"a full tower: a move onto it", soldierFirst, 18, 3, 0, 4, true, fullTower, nullptr, 16},
        {"Ctrl on a rally building", soldierFirst, 3, 8, kCtrl, 60, true, gate, nullptr, 32},
        {"Ctrl on an own unit", soldierFirst, 6, 8, kCtrl, 60, true, buddy, nullptr, 32},
        {"a rally building first: kind 12", gate, 14, 12, 0, 12, true, gate, nullptr, 4},
        {"the rally point on a mine is its tile", gate, 9, 3, 0, 12, true, gate, nullptr, 4, 9, 3},
        {"a rally point in column 0 is not run", gate, 0, 12, 0, 12, false, gate, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is rebuilt for each case so that c.first really is the first one selected,
        // which is what the scheme goes by.
        registry().deselectAll();
        registry().addToSelection(*c.first);
        markers().clear();
        // Tile 0 is pressed at pixel 5, still inside the first column, to reach the case that is
        // filled in but not run.
        const int x = c.tileX ? px(c.tileX) : 5, y = py(c.tileY);
        MapAction action;
        EXPECT_EQ(callScheme(kRight, kEventPress, false, x, y, c.flags, action), c.run);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.object, c.object);
        EXPECT_EQ(action.target, c.target);
        EXPECT_EQ(action.x, c.actionX < 0 ? c.tileX : c.actionX);
        EXPECT_EQ(action.y, c.actionY < 0 ? c.tileY : c.actionY);
        EXPECT_EQ(markerKinds(), oneMarker(c.marker));
    }
    // Ctrl on a selected own unit opens the pick list.
    registry().addToSelection(*buddy);
    MapAction action;
    // In the table the same press on the same unit gave kind 60, because buddy wasn't part of the
    // selection then. Being selected is the one thing that turns it into the pick list.
    EXPECT_TRUE(callScheme(kRight, kEventPress, false, px(6), py(8), kCtrl, action));
    EXPECT_EQ(action.kind, kActPickList);
    // The classic right press opens a recruiting building too, and deselects elsewhere.
    EXPECT_TRUE(callScheme(kClassic, kEventPress, false, px(3), py(3), 0, action));
    EXPECT_EQ(action.kind, kActOpenBuilding);
    registry().deselectAll();
    registry().addToSelection(*gate);
    // With a rally building first in the selection, the classic right press on ground sets the
    // rally point where it would otherwise deselect.
    EXPECT_TRUE(callScheme(kClassic, kEventPress, false, px(14), py(12), 0, action));
    EXPECT_EQ(action.kind, kActRallyPoint);
}

// Gives the tests a switch for quest items. The flag is public so that a case can turn it while
// the object stays registered.
class QuestPlay : public net::PlayServices {
public:
    bool questItemsOn() const override { return quests; }
    bool quests = false;
};

// Three rights belong to the unit selected first: a hero may visit, a capturer may take creatures
// of its own side, and others fall back to an attack or a move.
TEST_F(BuildingSchemeTest, HeroesVisitQuestSitesAndShopsAndCapturersTakeCreatures) {
    QuestPlay play;
    // play is a local variable, so it is unregistered at the end of the test, before it goes out
    // of scope.
    net::setPlayServices(&play);
    world::Unit* hero = soldier(0, 1, 10);
    hero->stats.hero = 1;
    world::Unit* capturer = soldier(0, 2, 10);
    // This flag bit makes the unit a capturer. The plain soldier beside it differs in nothing else
    // that matters here.
    capturer->armyFlags = 0x80;
    world::Unit* plain = soldier(0, 4, 10);
    world::Building* site = house(world::kNeutralSide, 3, 3);
    site->figure->code = rules::makeTypeCode("BQST");
    // The test gives the building both the code from the table and this mark before it expects a
    // visit.
    site->questSite = 1;
    world::Building* shop = house(world::kNeutralSide, 6, 3);
    shop->figure->code = rules::makeTypeCode("BHSH");
    world::Unit* creature = soldier(0, 9, 3, "ACCA");
    struct Case {
        const char* name;
        world::Unit* first;
        bool quests;
        int tileX;
        int32_t flags;
        int16_t kind;
        world::GameObject* object;
        int marker;
    };
    // A quest site needs both a hero and quests switched on; if either is missing, the neutral
    // building is attacked with kind 3. A shop needs the hero but not the quests, which is why its
    // rows have quests off. Capturing uses the attack kinds 3 and 23, even though the creature is
    // on the local side.
    const Case cases[] = {
        {"a quest site with quests on", hero, true, 3, 0, 18, site, 8},
        {"a quest site, Shift", hero, true, 3, kShift, 53, site, 8},
        {"a quest site, Alt", hero, true, 3, kAlt, 54, site, 8},
        {"quests off: attacked", hero, false, 3, 0, 3, site, 2},
        {"not a hero: attacked", plain, true, 3, 0, 3, site, 2},
        {"a shop", hero, false, 6, 0, 63, shop, 8},
        {"a shop, Shift", hero, false, 6, kShift, 64, shop, 8},
        {"a shop, Alt", hero, false, 6, kAlt, 65, shop, 8},
        {"a capturer takes an own creature", capturer, false, 9, 0, 3, creature, 2},
        {"capture, Alt", capturer, false, 9, kAlt, 23, creature, 2},
        {"anyone else moves onto it", plain, false, 9, 0, 4, creature, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play.quests = c.quests;
        registry().deselectAll();
        registry().addToSelection(*c.first);
        markers().clear();
        MapAction action;
        EXPECT_TRUE(callScheme(kRight, kEventPress, false, px(c.tileX), py(3), c.flags, action));
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.object, c.object);
        EXPECT_EQ(markerKinds(), oneMarker(c.marker));
    }
    // The cursor promises the visit to the local hero.
    registry().deselectAll();
    registry().addToSelection(*hero);
    // Quests are still off after the last case of the loop. The shop shows the visit cursor all
    // the same.
    EXPECT_EQ(pointerCursorShape(px(6), py(3), 0), kCursorVisit);
    net::setPlayServices(nullptr);
}

// Checked in two steps: first with nothing selected, then with a unit of side 1 while the local
// side is 0. In both the press gives no kind, no run and no marker, so the foreign unit can be
// looked at but not ordered.
TEST_F(MouseSchemeTest, WithoutASelectionOfTheLocalSideARightPressOrdersNothing) {
    world::Unit* theirs = soldier(1, 3, 3);
    MapAction action;
    EXPECT_FALSE(callScheme(kRight, kEventPress, false, px(10), py(5), 0, action));
    EXPECT_EQ(action.kind, kActNone);
    registry().addToSelection(*theirs);
    EXPECT_FALSE(callScheme(kRight, kEventPress, false, px(10), py(5), 0, action));
    EXPECT_EQ(action.kind, kActNone);
    EXPECT_TRUE(markers().empty());
}

// The press does the work and the release ends the mode. That holds for a press with nothing to
// act on too, such as a guard pick on bare ground: no action, but the pick is over.
TEST_F(MouseSchemeTest, PickModesTakeAnyButtonAndEndOnTheRelease) {
    struct Case {
        const char* name;
        uint16_t mode;
        bool onFigure;
        int32_t flags;
        int16_t kind;
        bool run;
        int marker;
        uint16_t modeAfterRelease;
    };
    // Move pick and guard pick are opposites: the first refuses a figure, the second refuses
    // ground. Advance pick takes both and turns into an attack on a figure. The patrol row with
    // Shift is the one that stays in its mode after the release, so that more points can follow.
    const Case cases[] = {
        {"move pick on ground", kPointerMovePick, false, 0, 4, true, 16, kPointerNormal},
        {"move pick on a figure", kPointerMovePick, true, 0, 0, false, 0, kPointerNormal},
        {"advance pick on ground", kPointerAdvancePick, false, 0, 26, true, 2, kPointerNormal},
        {"advance pick Ctrl Shift", kPointerAdvancePick, false, kCtrl | kShift, 58, true, 2, kPointerNormal},
        {"advance pick on a figure attacks", kPointerAdvancePick, true, 0, 3, true, 2, kPointerNormal},
        {"guard pick on a figure", kPointerGuardPick, true, 0, 32, true, 32, kPointerNormal},
        {"guard pick on ground", kPointerGuardPick, false, 0, 0, false, 0, kPointerNormal},
        {"profile target on a figure", kPointerProfileTarget, true, 0, 62, true, 32, kPointerNormal},
        {"patrol point with Shift keeps the mode", kPointerPatrolPick, false, kShift, 14, true, 16,
         kPointerPatrolPick},
        {"patrol without Shift ends it", kPointerPatrolPick, false, 0, 13, true, 16, kPointerNormal},
    };
    world::Unit* mine = soldier(0, 3, 3);
    soldier(1, 6, 3);
    registry().addToSelection(*mine);
    for (const Case& c : cases) {
        // Both buttons must give the same result, since a pick mode doesn't tell them apart.
        for (bool left : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (left ? " (left)" : " (right)"));
            setPointerMode(c.mode, 0, 0, 0, 0);
            markers().clear();
            // Counted after the mode is set, so any reset that came from setting it isn't mistaken
            // for the one the press has to make.
            const int resetsBefore = panel.panelModeResets;
            const int x = c.onFigure ? px(6) : px(10), y = c.onFigure ? py(3) : py(5);
            MapAction action;
            EXPECT_EQ(callScheme(kRight, kEventPress, left, x, y, c.flags, action), c.run);
            EXPECT_EQ(action.kind, c.kind);
            EXPECT_EQ(panel.panelModeResets, resetsBefore + 1);
            EXPECT_EQ(markerKinds(), oneMarker(c.marker));
            // Empties and refills the action, so the kind has been checked before this point.
            callScheme(kRight, kEventClick, left, x, y, c.flags, action);
            EXPECT_EQ(gameScreen().pointerMode, c.modeAfterRelease);
            // The wish to keep the mode lasts for one click. Left at 1, it would carry over to the
            // next release.
            EXPECT_EQ(gameScreen().keepPointerMode, 0);
        }
    }
}

// Limits the points of a patrol. With 14 pending a Shift click still adds the fifteenth; with 15
// pending the same click becomes the closing order and leaves the mode at the press, before the
// release.
TEST_F(MouseSchemeTest, APatrolPickTakesFifteenPointsThenTheShiftClickIsTheLastOne) {
    world::Unit* mine = soldier(0, 3, 4);
    registry().addToSelection(*mine);
    setPointerMode(kPointerPatrolPick, 0, 0, 0, 0);
    // Entering the mode records the tile of the selected unit, (3, 4), as the start of the route.
    EXPECT_EQ(gameScreen().patrolStartX, 3);
    EXPECT_EQ(gameScreen().patrolStartY, 4);
    for (int pending : {0, 14, 15}) {
        SCOPED_TRACE(pending);
        gameScreen().pointerMode = kPointerPatrolPick;
        // Sets the number of pending points directly, which spares the test fourteen clicks.
        gameScreen().patrolCount = static_cast<int16_t>(pending);
        MapAction action;
        EXPECT_TRUE(callScheme(kRight, kEventPress, false, px(10), py(5), kShift, action));
        EXPECT_EQ(action.kind, pending < 15 ? kActPatrolPoint : kActPatrol);
        EXPECT_EQ(action.x, 10);
        EXPECT_EQ(action.y, 5);
        EXPECT_EQ(gameScreen().pointerMode, pending < 15 ? kPointerPatrolPick : kPointerNormal);
        callScheme(kRight, kEventClick, false, px(10), py(5), kShift, action);
        EXPECT_EQ(gameScreen().pointerMode, pending < 15 ? kPointerPatrolPick : kPointerNormal);
    }
}

// A press on the minimap is a whole order by itself. It ends a pick mode at once instead of
// waiting for the release, and Shift for patrol points or Alt for advancing keeps the mode.
TEST_F(MouseSchemeTest, TheMinimapsRightPressOrdersTheLocalUnits) {
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    struct Case {
        const char* name;
        uint16_t mode;
        bool left;
        int x;
        int32_t flags;
        int16_t kind;
        bool run;
        uint16_t modeAfter;
    };
    // At y = 500 the recording panel turns x = 100 into tile (10, 5). x = 750 is off the minimap
    // and gives nothing, and x = 5 gives column 0, where the move is filled in but not run.
    const Case cases[] = {
        {"normal", kPointerNormal, false, 100, 0, 4, true, kPointerNormal},
        {"left does nothing", kPointerNormal, true, 100, 0, 0, false, kPointerNormal},
        {"outside the minimap", kPointerNormal, false, 750, 0, 0, false, kPointerNormal},
        {"move pick ends", kPointerMovePick, false, 100, kShift, 21, true, kPointerNormal},
        {"advance pick", kPointerAdvancePick, false, 100, 0, 26, true, kPointerNormal},
        {"advance pick stays with Alt", kPointerAdvancePick, false, 100, kAlt, 56, true, kPointerAdvancePick},
        {"patrol point", kPointerPatrolPick, false, 100, kShift, 14, true, kPointerPatrolPick},
        {"map column 0", kPointerNormal, false, 5, 0, 4, false, kPointerNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameScreen().pointerMode = c.mode;
        MapAction action;
        EXPECT_EQ(callScheme(kRight, kEventPress, c.left, c.x, 500, c.flags, action), c.run);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind != 0) {
            EXPECT_EQ(action.x, c.x / 10);
            EXPECT_EQ(action.y, 5);
        }
        EXPECT_EQ(gameScreen().pointerMode, c.modeAfter);
    }
    // The left press among the cases must not have begun a selection box, as it was made over the
    // panel.
    EXPECT_FALSE(screenState().dragBox.isDragArmed());
}

// --- releases: clicks, boxes and double clicks --------------------------------------------------

TEST_F(MouseSchemeTest, AReleaseWithinThreePixelsIsAClickAndBeyondItABox) {
    world::Unit* a = soldier(0, 3, 3);
    world::Unit* b = soldier(0, 5, 3);
    world::Unit* enemy = soldier(1, 8, 8);
    struct Case {
        const char* name;
        int x, y, toX, toY;
        int32_t flags;
        bool firstSelected;  // unit a selected before the gesture
        int16_t kind;
        world::GameObject* object;
    };
    // The centre of unit a. Ten pixels to each side take in its square, which reaches 10 pixels
    // from the centre, without touching b two tiles away.
    const int ax = px(3), ay = py(3);
    // Three pixels to the side and three up still make a click; four to the side make a box, even
    // an empty one. Shift changes the outcome only if a local unit is already selected: the same
    // box gives 2 without one and 20 with one. Ctrl and Alt have kinds of their own, and others
    // again together with Shift.
    const Case cases[] = {
        {"click on an own unit", ax, ay, -1, -1, 0, false, 1, a},
        {"moved 3 pixels is a click", ax, ay, ax + 3, ay - 3, 0, false, 1, a},
        {"click on an enemy", px(8), py(8), -1, -1, 0, false, 1, enemy},
        {"click on nothing", px(12), py(12), -1, -1, 0, false, 5, nullptr},
        {"Shift-click with a unit first adds", px(5), py(3), -1, -1, kShift, true, 19, b},
        {"one own unit in a box is a click", ax - 10, ay - 10, ax + 10, ay + 10, 0, false, 1, a},
        {"two own units: the box", ax - 10, ay - 10, px(5) + 10, ay + 10, 0, false, 2, nullptr},
        {"box Ctrl", ax - 10, ay - 10, px(5) + 10, ay + 10, kCtrl, false, 49, nullptr},
        {"box Alt", ax - 10, ay - 10, px(5) + 10, ay + 10, kAlt, false, 50, nullptr},
        {"box Shift without a unit first", ax - 10, ay - 10, px(5) + 10, ay + 10, kShift, false, 2, nullptr},
        {"box Shift adds", ax - 10, ay - 10, px(5) + 10, ay + 10, kShift, true, 20, nullptr},
        {"box Shift Ctrl", ax - 10, ay - 10, px(5) + 10, ay + 10, kShift | kCtrl, true, 51, nullptr},
        {"box Shift Alt", ax - 10, ay - 10, px(5) + 10, ay + 10, kShift | kAlt, true, 52, nullptr},
        {"moved 4 pixels on ground is a box", px(12), py(12), px(12) + 4, py(12), 0, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry().deselectAll();
        if (c.firstSelected) registry().addToSelection(*a);
        // No ticks pass between the cases, so a second click on the same unit would count as a
        // double click unless the last object is forgotten.
        gameScreen().lastClickedObject = nullptr;
        MapAction action;
        EXPECT_TRUE(click(kRight, c.x, c.y, c.flags, action, c.toX, c.toY));
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.object, c.object);
        EXPECT_FALSE(screenState().dragBox.isDragArmed());
        // For the plain box the corners are compared too. They come out sorted, the smaller values
        // in x and y and the larger in x2 and y2.
        if (c.kind == 2) {
            const int toX = c.toX, toY = c.toY;
            EXPECT_EQ(action.x, std::min(c.x, toX));
            EXPECT_EQ(action.y, std::min(c.y, toY));
            EXPECT_EQ(action.x2, std::max(c.x, toX));
            EXPECT_EQ(action.y2, std::max(c.y, toY));
        }
    }
}

// The corners must not depend on the direction of the drag, or code that reads the rectangle would
// have to deal with a negative width or height.
TEST_F(MouseSchemeTest, ABoxDraggedUpAndLeftIsTheBoxDraggedDownAndRight) {
    soldier(0, 3, 3);
    soldier(0, 5, 3);
    // The box reaches ten pixels past the centres of both units. With only one of them inside, the
    // gesture would turn into a click.
    const int x0 = px(3) - 10, y0 = py(3) - 10, x1 = px(5) + 10, y1 = py(3) + 10;
    MapAction down, up;
    EXPECT_TRUE(click(kRight, x0, y0, 0, down, x1, y1));
    EXPECT_TRUE(click(kRight, x1, y1, 0, up, x0, y0));
    EXPECT_EQ(down.kind, kActSelectRect);
    EXPECT_EQ(up.kind, kActSelectRect);
    EXPECT_EQ(std::vector<int>({up.x, up.y, up.x2, up.y2}), std::vector<int>({down.x, down.y, down.x2, down.y2}));
}

// Follows the two states of the drag box. A left press arms it and reports nothing; the first move
// makes it active and reports kActDragging. A move without a press before it does neither.
TEST_F(MouseSchemeTest, TheDragReportsKindElevenOnlyWhileArmed) {
    MapAction action;
    EXPECT_FALSE(callScheme(kRight, kEventDragMove, true, 40, 40, 0, action));
    EXPECT_EQ(action.kind, kActNone);
    EXPECT_FALSE(callScheme(kRight, kEventPress, true, 30, 30, 0, action));
    EXPECT_TRUE(screenState().dragBox.isDragArmed());
    EXPECT_TRUE(callScheme(kRight, kEventDragMove, true, 60, 70, 0, action));
    EXPECT_EQ(action.kind, kActDragging);
    EXPECT_TRUE(screenState().dragBox.isDragBoxActive());
    // A right release (the left button still held) ends the drag and does nothing more; the box
    // stays for the left release.
    EXPECT_FALSE(callScheme(kRight, kEventClick, true, 60, 70, 0, action));
    // Active and armed part ways here: the visible box is gone, but the left press is still
    // remembered, so a further move can open the box again.
    EXPECT_FALSE(screenState().dragBox.isDragBoxActive());
    EXPECT_TRUE(screenState().dragBox.isDragArmed());
    // A key that chose a pick mode during the drag: the release ends the mode's click and the box.
    EXPECT_TRUE(callScheme(kRight, kEventDragMove, true, 80, 90, 0, action));
    // The mode is set directly, as if by a key, while the box is open. The release must then clean
    // up both, or an armed box would be left behind in normal mode.
    gameScreen().pointerMode = kPointerMovePick;
    EXPECT_FALSE(callScheme(kRight, kEventClick, true, 80, 90, 0, action));
    EXPECT_FALSE(screenState().dragBox.isDragBoxActive());
    EXPECT_FALSE(screenState().dragBox.isDragArmed());
    EXPECT_EQ(gameScreen().pointerMode, kPointerNormal);
    // Over the panel without an armed drag nothing happens.
    screenState().dragBox.cancelDragBox();
    // y = 500 lies below the panel's top at 450, and the drag was cancelled just before.
    EXPECT_FALSE(callScheme(kRight, kEventClick, true, 60, 500, 0, action));
    EXPECT_EQ(action.kind, kActNone);
}

// A double click needs the same object and fewer than eight ticks. The gaps 7 and 8 sit on either
// side of that limit.
TEST_F(MouseSchemeTest, ASecondClickWithinEightTicksSelectsTheTypeAndAThirdIsPlain) {
    world::Unit* a = soldier(0, 3, 3, "ABAR");
    for (uint32_t gap : {0u, 7u, 8u}) {
        SCOPED_TRACE(gap);
        // Without this the first click of a round could pair up with the last click of the round
        // before.
        gameScreen().lastClickedObject = nullptr;
        MapAction first, second, third;
        EXPECT_TRUE(click(kRight, px(3), py(3), 0, first));
        EXPECT_EQ(first.kind, kActSelect);
        // The click starts the count at 0, so the counter shows the ticks since that click.
        EXPECT_EQ(gameScreen().tickCounter, 0u);
        gameScreen().tickCounter += gap;
        EXPECT_TRUE(click(kRight, px(3), py(3), 0, second));
        if (gap < 8) {
            EXPECT_EQ(second.kind, kActSelectType);
            EXPECT_EQ(second.object, a);
            EXPECT_EQ(gameScreen().doubleClickType, rules::makeTypeCode("ABAR"));
            // After a double click the counter is set to a value past the limit, so a third quick
            // click starts afresh as a plain one.
            EXPECT_EQ(gameScreen().tickCounter, kAfterDoubleClick);
            // The rectangle for selecting the type is the whole visible map, 800 by 450 pixels
            // from the view's origin.
            EXPECT_EQ(std::vector<int>({second.x, second.y, second.x2, second.y2}),
                      std::vector<int>({0, 0, 800, 450}));
        } else {
            EXPECT_EQ(second.kind, kActSelect);
        }
        EXPECT_TRUE(click(kRight, px(3), py(3), 0, third));
        // At a gap of 8 the second click was a plain one and restarted the count. The third comes
        // 0 ticks after it and is therefore the double click.
        EXPECT_EQ(third.kind, gap < 8 ? kActSelect : kActSelectType);
    }
}

// Here the left button both selects and orders. With a local unit selected, ground and enemies get
// orders on the release, while an own unit under the pointer is selected instead. Without a
// selection a click only selects or deselects.
TEST_F(MouseSchemeTest, TheClassicLeftClickOrdersWithALocalSelection) {
    world::setAllianceForTest(0, 2, true);
    world::Unit* mine = soldier(0, 3, 3);
    world::Unit* other = soldier(0, 5, 3);
    world::Unit* enemy = soldier(1, 8, 8);
    world::Unit* ally = soldier(2, 10, 8);
    struct Case {
        const char* name;
        bool selected;
        int x, y;
        int32_t flags;
        int16_t kind;
        bool run;
        world::GameObject* object;
        int marker;
    };
    // The order kinds and markers match those of the right press in the other scheme: Ctrl on
    // ground gives 33 and Shift on an enemy 22. An ally or column 0 is again filled in without
    // being run.
    const Case cases[] = {
        {"ground moves", true, px(12), py(12), 0, 4, true, mine, 16},
        {"ground Ctrl", true, px(12), py(12), kCtrl, 33, true, mine, 16},
        {"enemy is attacked", true, px(8), py(8), kShift, 22, true, enemy, 2},
        {"ally: filled, not run", true, px(10), py(8), 0, 4, false, ally, 16},
        {"own unit is selected", true, px(5), py(3), 0, 1, true, other, 0},
        {"no selection: the enemy is selected", false, px(8), py(8), 0, 1, true, enemy, 0},
        {"no selection: ground deselects", false, px(12), py(12), 0, 5, true, nullptr, 0},
        {"ground in column 0", true, 6, py(12), 0, 4, false, mine, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry().deselectAll();
        // Selecting mine is what separates the two groups of rows: the same click on the enemy
        // gives an attack with it and a selection without it.
        if (c.selected) registry().addToSelection(*mine);
        markers().clear();
        MapAction action;
        EXPECT_EQ(click(kClassic, c.x, c.y, c.flags, action), c.run);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.object, c.object);
        EXPECT_EQ(markerKinds(), oneMarker(c.marker));
    }
}

// With the view at the map's corner, screen and world positions are the same and a missing offset
// would go unnoticed. Here orders must come out in map tiles and boxes in world pixels.
TEST_F(MouseSchemeTest, AScrolledViewGivesTilesAndWorldPixelsPastItsOrigin) {
    view::gameView() = nullptr;  // the program's view is made below; the fixture's stays its own
    terraintest::TerrainHarness harness;
    harness.writePack("Grassland", {terraintest::packType("TGX0", 0, 0)});
    view::GameView* scrolled = view::createGameView(800, false, 64, 64);
    ASSERT_NE(scrolled, nullptr);
    scrolled->setViewTarget(4, 2);
    scrolled->updateView();
    // Four tiles of 32 pixels and two of 24. These are asserted because the numbers expected below
    // are built on them.
    ASSERT_EQ(scrolled->viewX(1), 128);
    ASSERT_EQ(scrolled->viewY(1), 48);
    services.view.x = 4;  // the figures' queries look through the same view
    services.view.y = 2;
    world::Unit* a = soldier(0, 7, 5);  // screen tiles (3, 3) and (5, 3)
    soldier(0, 9, 5);
    registry().addToSelection(*a);

    MapAction action;
    // The pressed point is tile (8, 6) on the screen. With the view starting at (4, 2) that is map
    // tile (12, 8).
    EXPECT_TRUE(callScheme(kRight, kEventPress, false, px(8), py(6), 0, action));
    EXPECT_EQ(std::vector<int>({action.kind, action.x, action.y}), std::vector<int>({kActMoveTogether, 12, 8}));

    const int x0 = px(3) - 10, y0 = py(3) - 10, x1 = px(5) + 10, y1 = py(3) + 10;
    // Dragged from the lower right to the upper left, so the sorting of the corners and the shift
    // by the origin are checked together. x0 is 100 on the screen and must come out as 228.
    EXPECT_TRUE(click(kRight, x1, y1, 0, action, x0, y0));
    EXPECT_EQ(action.kind, kActSelectRect);
    EXPECT_EQ(std::vector<int>({action.x, action.y, action.x2, action.y2}),
              std::vector<int>({x0 + 128, y0 + 48, x1 + 128, y1 + 48}));

    // The first click only has to find the unit through the scrolled view. The second follows
    // without a tick between them and is the double click checked below.
    gameScreen().lastClickedObject = nullptr;
    EXPECT_TRUE(click(kRight, px(3), py(3), 0, action));
    EXPECT_EQ(action.object, a);
    EXPECT_TRUE(click(kRight, px(3), py(3), 0, action));
    EXPECT_EQ(action.kind, kActSelectType);
    EXPECT_EQ(std::vector<int>({action.x, action.y, action.x2, action.y2}),
              std::vector<int>({128, 48, 128 + 800, 48 + scrolled->viewHeightPixels()}));
    // This view isn't owned by the fixture, so the test frees it itself.
    view::freeGameView();
}

// --- placement and wall laying ------------------------------------------------------------------

TEST_F(MouseSchemeTest, PlacementPlacesOrLaysWallsAndARightPressLeavesIt) {
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    struct Case {
        const char* name;
        const char* code;
        bool left;
        int32_t flags;
        int16_t kind;
        bool laying;
        uint16_t modeAfter;
    };
    const Case cases[] = {
        {"a building", "BZZZ", true, 0, 16, false, kPointerPlacement},
        {"Shift appends", "BZZZ", true, kShift, 28, false, kPointerPlacement},
        {"Alt in front", "BZZZ", true, kAlt, 27, false, kPointerPlacement},
        {"a wall code lays walls", "BWE0", true, 0, 0, true, kPointerPlacement},
        {"a wall code with Shift places", "BWG1", true, kShift, 28, false, kPointerPlacement},
        {"the right button leaves", "BZZZ", false, 0, 0, false, kPointerNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering the mode shows the placement cursor and ties it to the first selected unit, the
        // one that will build.
        setPointerMode(kPointerPlacement, rules::makeTypeCode(c.code), 0, 0, 0);
        EXPECT_TRUE(view_->overlays().cursor().shown());
        EXPECT_EQ(view_->overlays().cursor().placingObject(), mine);
        MapAction action;
        // The return value goes with the kind: the start of a wall line and leaving the mode both
        // return false, although the first changes the state.
        EXPECT_EQ(callScheme(kRight, kEventPress, c.left, px(10), py(5), c.flags, action), c.kind != 0);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind) {
            EXPECT_EQ(action.object, mine);
            EXPECT_EQ(action.x, 10);
            EXPECT_EQ(action.y, 5);
        }
        EXPECT_EQ(screenState().wallPlan.isPlacingWalls(), c.laying);
        // The wall plan and the screen each keep a record of the laying, and the two must agree.
        EXPECT_EQ(gameScreen().wallLaying, c.laying ? 1 : 0);
        EXPECT_EQ(gameScreen().pointerMode, c.modeAfter);
        EXPECT_EQ(view_->overlays().cursor().shown(), c.modeAfter == kPointerPlacement);
        // A wall line begun in one case would still be open in the next one, so both records are
        // cleared by hand.
        screenState().wallPlan.cancelWallLaying();
        gameScreen().wallLaying = 0;
    }
}

// Both ways out must leave the same state behind: normal mode, no open wall plan and wallLaying at
// 0. They differ in whether an action comes out.
TEST_F(MouseSchemeTest, WallLayingEndsWithTheBuildActionOrARightPress) {
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "right press" : "release");
        setPointerMode(kPointerPlacement, rules::makeTypeCode("BWN2"), 0, 0, 0);
        MapAction action;
        EXPECT_FALSE(callScheme(kRight, kEventPress, true, px(10), py(5), 0, action));
        ASSERT_TRUE(screenState().wallPlan.isPlacingWalls());
        // Moves with the button held go to the wall plan, not to a drag box.
        EXPECT_FALSE(callScheme(kRight, kEventDragMove, true, px(14), py(5), 0, action));
        EXPECT_FALSE(screenState().dragBox.isDragArmed());
        if (cancel) {
            // A right press during the laying drops the line without an action and leaves
            // placement altogether.
            EXPECT_FALSE(callScheme(kRight, kEventPress, false, px(14), py(5), 0, action));
            EXPECT_EQ(gameScreen().pointerMode, kPointerNormal);
        } else {
            // The release hands over the line from tile 10 to tile 14. It counts as one wall
            // handed over, not one for each tile.
            EXPECT_TRUE(callScheme(kRight, kEventClick, true, px(14), py(5), 0, action));
            EXPECT_EQ(action.kind, kActBuildWall);
            EXPECT_EQ(action.object, mine);
            EXPECT_EQ(screenState().wallPlan.handedWallCount(), 1);
            EXPECT_EQ(gameScreen().pointerMode, kPointerNormal);
        }
        EXPECT_FALSE(screenState().wallPlan.isPlacingWalls());
        EXPECT_EQ(gameScreen().wallLaying, 0);
    }
}

// Placement can be tied to an area around a tile. A press outside it isn't ignored but ends the
// mode, without placing anything.
TEST_F(MouseSchemeTest, APressOutsideThePlacementRangeLeavesPlacement) {
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    for (int tileX : {6, 12}) {
        SCOPED_TRACE(tileX);
        // The last three arguments are the range, 4, and its centre, tile (3, 3). Tile 6 is three
        // tiles away and inside; tile 12 is nine away and outside.
        setPointerMode(kPointerPlacement, rules::makeTypeCode("BZZZ"), 4, 3, 3);
        MapAction action;
        const bool inside = tileX == 6;
        EXPECT_EQ(callScheme(kRight, kEventPress, true, px(tileX), py(3), 0, action), inside);
        EXPECT_EQ(action.kind, inside ? kActPlace : kActNone);
        EXPECT_EQ(gameScreen().pointerMode, inside ? kPointerPlacement : kPointerNormal);
    }
}

// Another unit is selected on purpose. If the cursor followed the selection, as it does for
// buildings, placingObject would be that unit and not the hero.
TEST_F(MouseSchemeTest, TheSpellPointCursorFollowsTheLocalHeroAndAMissLeavesTheMode) {
    world::Unit* hero = soldier(0, 3, 3);
    world::Unit* other = soldier(0, 5, 3);
    registry().addToSelection(*other);
    // The local hero is looked up by side in the registry and not in the selection. The entry is a
    // plain pointer, so the test clears it again at the end.
    registry().sideHero[0] = hero;
    setPointerMode(kPointerSpellPoint, rules::makeTypeCode("EZ56"), 4, 3, 3);
    EXPECT_TRUE(view_->overlays().cursor().shown());
    EXPECT_EQ(view_->overlays().cursor().placingObject(), hero);
    MapAction action;
    // Tile 12 is nine tiles from the centre and the range is 4, so the press misses: no action,
    // normal mode, and the cursor goes away with the mode.
    EXPECT_FALSE(callScheme(kRight, kEventPress, true, px(12), py(3), 0, action));
    EXPECT_EQ(action.kind, kActNone);
    EXPECT_EQ(gameScreen().pointerMode, kPointerNormal);
    EXPECT_FALSE(view_->overlays().cursor().shown());
    registry().sideHero[0] = nullptr;
}

// --- cursor shapes ------------------------------------------------------------------------------

TEST_F(MouseSchemeTest, TheCursorShapeFollowsTheModeAndWhatTheSelectionWouldDo) {
    world::setAllianceForTest(0, 2, true);
    world::Unit* mine = soldier(0, 3, 3);
    soldier(0, 5, 3);
    soldier(1, 8, 8);
    soldier(2, 10, 8);
    struct Case {
        const char* name;
        uint16_t mode;
        bool selected;
        int x, y;
        int16_t shape;
    };
    // The first row uses y = 450, the first line that belongs to the panel. Allies and own units
    // share a shape, and so do the guard and profile picks. Without a selection even an enemy
    // shows the plain arrow.
    const Case cases[] = {
        {"panel", kPointerNormal, true, 100, 450, kCursorPanel},
        {"move pick", kPointerMovePick, true, px(12), py(12), kCursorMove},
        {"advance pick", kPointerAdvancePick, true, px(12), py(12), kCursorAttack},
        {"patrol pick", kPointerPatrolPick, true, px(12), py(12), kCursorPatrol},
        {"guard pick", kPointerGuardPick, true, px(12), py(12), kCursorTarget},
        {"profile target", kPointerProfileTarget, true, px(12), py(12), kCursorTarget},
        {"rally pick", kPointerRallyPick, true, px(12), py(12), kCursorRally},
        {"placement", kPointerPlacement, true, px(12), py(12), kCursorArrow},
        {"ground with units", kPointerNormal, true, px(12), py(12), kCursorMove},
        {"enemy with units", kPointerNormal, true, px(8), py(8), kCursorAttack},
        {"ally", kPointerNormal, true, px(10), py(8), kCursorRally},
        {"own unit", kPointerNormal, true, px(5), py(3), kCursorRally},
        {"no selection", kPointerNormal, false, px(8), py(8), kCursorArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry().deselectAll();
        if (c.selected) registry().addToSelection(*mine);
        gameScreen().pointerMode = c.mode;
        EXPECT_EQ(pointerCursorShape(c.x, c.y, 0), c.shape);
    }
    // Without a view there is no map to point at, so even a point over the map gets the panel's
    // shape.
    view::gameView() = nullptr;
    EXPECT_EQ(pointerCursorShape(px(12), py(12), 0), kCursorPanel);
}

// The steps build on one another: the button held in one step is what gives the next tick its
// shape. Their order can't be changed without changing the expected values.
TEST_F(MouseSchemeTest, TheDisplaysCursorFollowsTicksAndTheButtonsOverThePanel) {
    gfx::Display display;
    core::appGlobals().display = &display;
    world::Unit* mine = soldier(0, 3, 3);
    registry().addToSelection(*mine);
    // Fills the absolute and the relative position alike, so it doesn't matter which of the two is
    // read.
    auto event = [](int kind, int x, int y) {
        InterfaceEvent e;
        e.kind = kind;
        e.x = e.relativeX = x;
        e.y = e.relativeY = y;
        return e;
    };
    struct Step {
        const char* name;
        InterfaceEvent event;
        bool handled;
        int shape;
        uint8_t held;
    };
    // A right button up ends what a left button down began, so the held state isn't kept by
    // button. In the last step a press over the map isn't handled and leaves the shape alone, yet
    // it still sets heldButtonOverPanel to 1.
    const Step steps[] = {
        {"tick over the map", event(kEventTick, px(12), py(12)), true, kCursorMove, 0},
        {"move over the panel", event(kEventMove, 100, 500), true, kCursorPanel, 0},
        {"button down over the panel", event(kEventLeftDown, 100, 500), true, kCursorPanelHeld, 1},
        {"tick while held", event(kEventTick, 100, 500), true, kCursorPanelHeld, 1},
        {"button up over the panel", event(kEventRightUp, 100, 500), true, kCursorPanelReleased, 0},
        {"button down over the map keeps the shape", event(kEventRightDown, px(12), py(12)), false,
         kCursorPanelReleased, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(updatePointerCursor(s.event), s.handled);
        EXPECT_EQ(display.cursorShape(), s.shape);
        EXPECT_EQ(gameScreen().heldButtonOverPanel, s.held);
    }
    // With input switched off the event is refused and the display keeps the shape it had.
    gameScreen().inputEnabled = 0;
    EXPECT_FALSE(updatePointerCursor(event(kEventTick, 100, 500)));
    EXPECT_EQ(display.cursorShape(), kCursorPanelReleased);
}

TEST_F(MouseSchemeTest, TheHoverDisplayShowsTheObjectUnderThePointerOnWidePanels) {
    world::Unit* mine = soldier(0, 3, 3);
    InterfaceEvent e;
    e.kind = kEventMove;
    e.x = px(3);
    e.y = py(3);
    updatePointerCursor(e);
    // The pointer is on the unit, but nothing is reported as long as widePanel is 0.
    EXPECT_EQ(panel.hovered.first, -1);
    // Both entries are set, so the test doesn't depend on which of them is asked for.
    gameScreen().widePanel[0] = gameScreen().widePanel[1] = 1;
    updatePointerCursor(e);
    EXPECT_EQ(panel.hovered, std::make_pair(0, mine->id));
    e.y = 500;
    updatePointerCursor(e);
    // Moving on to the panel takes the report back; otherwise it would go on showing a unit the
    // pointer has left.
    EXPECT_EQ(panel.hovered.first, -1);
}

}  // namespace
