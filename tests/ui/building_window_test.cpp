// The production window: where its cells lie, each entry's status, that only available entries
// are hit by clicks and hotkeys, Shift on units and research, the build mode's placement, and
// the once-a-second look that replaces an upgraded building's window and closes one whose
// building is no longer selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/research.h"
#include "rules/type_requirements.h"
#include "ui/building_window.h"
#include "ui/game_screen.h"
#include "ui/map_action_fixture.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/side_tick.h"

namespace {

// Drives production windows through the popup slot with hand-made events and a clock that only the
// tests advance. What follows is read from the window's status arrays, from the orders caught by a
// recording queue, and from the popup left open. Tests that need a window fill a ProductionList
// first, open it in building or build mode, then press, release, type or tick. Clock, side
// services, research, requirements, race and local side are process-wide, so the fixture replaces
// or saves them before each test and puts them back afterwards.
constexpr int kPress = 1, kRelease = 2, kTick = 9, kKey = 5;
constexpr int kShift = 8;

rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

// Absolute and relative positions get the same values, so a handler may read either pair. For key
// events the control argument carries the character; for clicks, flags carries Shift.
ui::InterfaceEvent event(int kind, int x, int y, int control = 0, int flags = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.control = control;
    e.flags = flags;
    return e;
}

// Takes the place of the side services and keeps one row per call as side, building id and type
// code. Because a repeated order is a repeated row, the length of the list tells five units from
// one.
class RecordingQueue : public world::SideServices {
public:
    void queueUnitProduction(int side, int32_t buildingId, rules::TypeCode c) override {
        queued.push_back({side, buildingId, static_cast<int32_t>(c)});
    }
    std::vector<std::array<int32_t, 3>> queued;
};

class BuildingWindowTest : public testsupport::MapActionTest {
protected:
    // The base fixture goes first, and each global is copied before it is changed. With 500 of
    // each resource, entries costing 50 or 100 can be paid and the one costing 5000 cannot.
    void SetUp() override {
        MapActionTest::SetUp();
        platform::setClock(&clock_);
        world::setSideServices(&queue_);
        savedResearch_ = rules::researchState();
        savedRequirements_ = std::make_unique<rules::RequirementsTable>(rules::requirementsTable());
        savedLocal_ = game::controlState().localSide;
        savedRace_ = game::playerRace(0);
        game::controlState().localSide = 0;
        game::playerRace(0) = 0;
        int16_t* stock = game::playerResources(0);
        std::fill(stock, stock + 4, int16_t{500});
        barracks_ = &place("BBAR", 130);
        select({barracks_});
    }
    // The popup closes first, while the clock, queue and rules it was opened with are still
    // installed. The queue and clock are members of this fixture, so the global pointers to them
    // must be cleared before it is destroyed.
    void TearDown() override {
        slot().closePopup();
        game::playerRace(0) = savedRace_;
        game::controlState().localSide = savedLocal_;
        rules::requirementsTable() = *savedRequirements_;
        rules::researchState() = savedResearch_;
        world::setSideServices(nullptr);
        platform::setClock(nullptr);
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    world::Building& place(const char* c, int32_t id) {
        world::Building* b = building(0, id);
        EXPECT_NE(b, nullptr);
        b->figure->code = code(c);
        return *b;
    }
    // The slot index is also the cell index, so gaps in the numbering stay as empty cells. The
    // cost lies wholly in the first resource, and the code is registered as a type as well.
    static void entry(ui::ProductionList& list, int i, uint8_t kind, const char* c, int16_t r0) {
        ui::ProductionSlot& s = list.slots[static_cast<size_t>(i)];
        s.inUse = 1;
        s.kind = kind;
        s.code = static_cast<int32_t>(code(c));
        s.cost = {r0, 0, 0, 0};
        rules::addTypeRecord(code(c));
    }
    // Entries 0-6 of the barracks: ready unit, ready research, ready race research, too
    // expensive, requirement missing, already researched, in production elsewhere.
    ui::ProductionList barracksList() {
        ui::ProductionList list;
        list.objectId = barracks_->id;
        list.object = barracks_;
        entry(list, 0, ui::kProduceUnit, "AFOO", 50);
        entry(list, 1, ui::kProduceResearchP, "PAR1", 100);
        entry(list, 2, ui::kProduceResearchR, "RSPD", 100);
        entry(list, 3, ui::kProduceUnit, "AKNX", 5000);
        entry(list, 4, ui::kProduceUnit, "ABLK", 50);
        entry(list, 5, ui::kProduceResearchP, "PAR0", 50);
        entry(list, 6, ui::kProduceResearchP, "PINP", 50);
        rules::addTypeRecord(code("BZZZ"));
        // Side 0 is given no BZZZ here, which is what leaves ABLK with its requirement missing.
        rules::setTypeRequirements(0, code("ABLK"), code("BZZZ"), 0, 0, 0, 1);
        rules::ResearchState& research = rules::researchState();
        // The count is both the index of the next free place and the length, so it has to grow
        // with the write.
        research.lists[0][research.counts[0]++] = code("PAR0");
        // One test calls this method twice, so building 131 is looked up before it is placed, and
        // below it joins the side's list only if it is not there yet.
        world::GameObject* placed = registry().findObject(131);
        world::Building& lab = placed ? static_cast<world::Building&>(*placed) : place("BLAB", 131);
        if (!lab.inSideList) lab.joinSideList();
        // PINP counts as in production because another building of the side is making it; the
        // barracks itself is idle.
        lab.stats.production = code("PINP");
        return list;
    }
    ui::BuildingWindow* open(const ui::ProductionList& list, int mode) {
        return static_cast<ui::BuildingWindow*>(ui::constructBuildingWindow(list, mode));
    }
    // Cell positions are relative to the window, so its corner is added, and 40 more pixels land
    // well inside the cell. For cell 1 of a window at (95, 6) the click falls on (95+202+40,
    // 6+58+40), that is (337, 104).
    void clickCell(const ui::BuildingWindow& w, int i, int flags = 0) {
        int cx = 0, cy = 0;
        ui::BuildingWindow::entryCell(i, cx, cy);
        slot().buttonDown(event(kPress, w.x + cx + 40, w.y + cy + 40, 0, flags));
        slot().buttonUp(event(kRelease, w.x + cx + 40, w.y + cy + 40, 0, flags));
    }
    std::vector<int32_t> queuedCodes() const {
        std::vector<int32_t> out;
        for (const auto& q : queue_.queued) out.push_back(q[2]);
        return out;
    }

    platform::ManualClock clock_{70000};
    RecordingQueue queue_;
    world::Building* barracks_ = nullptr;

private:
    rules::ResearchState savedResearch_;
    std::unique_ptr<rules::RequirementsTable> savedRequirements_;
    int32_t savedLocal_ = 0;
    int16_t savedRace_ = 0;
};

// Cells repeat every 107 pixels both ways: x is 95 + 107 * (i % 4) and y is 58 + 107 * (i / 4).
// Cell 7 gives 95+321 = 416 and 58+107 = 165.
TEST(BuildingWindowCells, NineCellsFourToARow) {
    const struct {
        int i, x, y;
    } cases[] = {{0, 95, 58}, {1, 202, 58}, {3, 416, 58}, {4, 95, 165}, {7, 416, 165}, {8, 95, 272}};
    for (const auto& c : cases) {
        int x = 0, y = 0;
        ui::BuildingWindow::entryCell(c.i, x, y);
        EXPECT_EQ(x, c.x) << c.i;
        EXPECT_EQ(y, c.y) << c.i;
    }
}

TEST_F(BuildingWindowTest, EachEntryGetsItsStatusAndOnlyReadyOnesAreHit) {
    ui::BuildingWindow* w = open(barracksList(), ui::kBuildingMode);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 95);  // an 800-pixel display
    EXPECT_EQ(w->y, 6);
    const struct {
        int i;
        uint8_t status;
        uint8_t available;
        bool hit;
    } cases[] = {
        {0, ui::kEntryReady, 1, true},
        {1, ui::kEntryReady, 1, true},
        {2, ui::kEntryReady, 1, true},
        {3, ui::kEntryTooExpensive, 0, false},
        {4, ui::kEntryRequirementMissing, 0, false},
        {5, ui::kEntryResearched, 1, false},
        {6, ui::kEntryInProduction, 1, false},
        {7, ui::kEntryReady, 0, false},  // absent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        // Status and availability are separate. Entries 5 and 6 are available yet not hit, while
        // the absent entry 7 keeps the ready status but is not available.
        EXPECT_EQ(w->status[c.i], c.status);
        EXPECT_EQ(w->available[c.i], c.available);
        int cx = 0, cy = 0;
        ui::BuildingWindow::entryCell(c.i, cx, cy);
        EXPECT_EQ(w->productionEntryAt(w->x + cx, w->y + cy, false), c.hit ? c.i : -1);
        // With true as the last argument any present entry is found, whatever its status. The
        // offset of 106 is the last pixel before the next cell's start at 107, so this also checks
        // the far corner.
        EXPECT_EQ(w->productionEntryAt(w->x + cx + 106, w->y + cy + 106, true), c.i == 7 ? -1 : c.i);
    }
    // Clicks on the entries that are not hit queue nothing and leave the window open.
    for (int i : {3, 4, 5, 6, 7}) clickCell(*w, i);
    EXPECT_TRUE(queue_.queued.empty());
    EXPECT_EQ(ui::openPopupWindow(), w);
}

TEST_F(BuildingWindowTest, ShiftQueuesFiveUnitsButOneResearch) {
    ui::BuildingWindow* w = open(barracksList(), ui::kBuildingMode);
    ASSERT_NE(w, nullptr);
    clickCell(*w, 0, kShift);
    // The parentheses build a vector of five equal codes. The queue is cleared between clicks so
    // that each one is counted by itself.
    EXPECT_EQ(queuedCodes(), std::vector<int32_t>(5, static_cast<int32_t>(code("AFOO"))));
    queue_.queued.clear();
    clickCell(*w, 1, kShift);
    EXPECT_EQ(queuedCodes(), std::vector<int32_t>{static_cast<int32_t>(code("PAR1"))});
    queue_.queued.clear();
    clickCell(*w, 0);
    ASSERT_EQ(queue_.queued.size(), 1u);
    EXPECT_EQ(queue_.queued[0], (std::array<int32_t, 3>{0, barracks_->id, static_cast<int32_t>(code("AFOO"))}));
    EXPECT_EQ(ui::openPopupWindow(), w);  // building mode stays open
}

TEST_F(BuildingWindowTest, HotkeysWorkOnlyOnAvailableEntries) {
    ui::BuildingWindow* w = open(barracksList(), ui::kBuildingMode);
    ASSERT_NE(w, nullptr);
    // The letters are written straight into the window, so the test does not depend on how hotkeys
    // are normally assigned. K and B belong to entries but must be refused just like Q, which
    // belongs to none.
    w->hotkey[0] = 'F';
    w->hotkey[3] = 'K';  // too expensive
    w->hotkey[4] = 'B';  // requirement missing
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, 'K')));
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, 'B')));
    EXPECT_FALSE(slot().key(event(kKey, 0, 0, 'Q')));
    EXPECT_TRUE(queue_.queued.empty());
    EXPECT_TRUE(slot().key(event(kKey, 0, 0, 'F')));
    EXPECT_EQ(queuedCodes(), std::vector<int32_t>{static_cast<int32_t>(code("AFOO"))});
    EXPECT_EQ(ui::openPopupWindow(), w);
}

TEST_F(BuildingWindowTest, BuildModePlacesTheChosenBuildingAndClosesOnRelease) {
    world::Unit& builder = soldier(10, 10);
    select({&builder});
    ui::ProductionList list;
    list.objectId = builder.id;
    list.object = &builder;
    entry(list, 2, ui::kProduceUnitOption, "BHUT", 40);
    ui::BuildingWindow* w = open(list, ui::kBuildMode);
    ASSERT_NE(w, nullptr);
    int cx = 0, cy = 0;
    ui::BuildingWindow::entryCell(2, cx, cy);
    // The press alone switches the pointer to placement; the window goes only on the release, so
    // both events are needed and are checked separately.
    slot().buttonDown(event(kPress, w->x + cx + 10, w->y + cy + 10));
    EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerPlacement);
    EXPECT_EQ(ui::gameScreen().pointerParam, code("BHUT"));
    EXPECT_TRUE(queue_.queued.empty());  // the placement request queues nothing
    slot().buttonUp(event(kRelease, w->x + cx + 10, w->y + cy + 10));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

TEST_F(BuildingWindowTest, TheLookOnceASecondFollowsTheBuildingAndTheSelection) {
    // Upgraded: a new window for the new code at the next look, not before.
    ui::BuildingWindow* w = open(barracksList(), ui::kBuildingMode);
    ASSERT_NE(w, nullptr);
    // The window is not told of the change; it has to notice it by itself. At 999 after opening
    // the tick must do nothing, and one more makes the full 1000.
    barracks_->figure->code = code("BBA2");
    clock_.advance(999);
    slot().tick(event(kTick, 0, 0));
    EXPECT_EQ(ui::openPopupWindow(), w);
    clock_.advance(1);
    slot().tick(event(kTick, 0, 0));
    // The old window has been replaced by now, so from here on the test uses only the pointer
    // fetched anew.
    auto* replaced = dynamic_cast<ui::BuildingWindow*>(ui::openPopupWindow());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->subjectCode, static_cast<int32_t>(code("BBA2")));
    EXPECT_EQ(replaced->list.objectId, barracks_->id);

    // Another building selected: closed at the next look.
    world::Building& other = place("BTWR", 132);
    select({&other});
    clock_.advance(1000);
    slot().tick(event(kTick, 0, 0));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);

    // The subject deselected: closed when the panel next checks the popup's subject.
    select({barracks_});
    ASSERT_NE(open(barracksList(), ui::kBuildingMode), nullptr);
    registry().deselectAll();
    // No time is advanced here: this check acts at once and does not wait for the next look.
    ui::openPopupWindow()->checkSubject();
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

}  // namespace
