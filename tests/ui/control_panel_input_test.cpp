// The control panel's input: the hit tests of its areas per display width, the clicks on the
// hero portrait, the pages and their timers, the card's press and release, the tick, the garrison
// badges' eject request, the tooltips and their erase rectangle, the screen callbacks' gates and
// the minimap's steering.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "datakit/cfg_table_writer.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "support/temp_folder.h"
#include "ui/building_card_fixture.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "ui/mouse_schemes.h"
#include "ui/object_info.h"
#include "ui/object_info_fixture.h"
#include "view/fog_map.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"

namespace {

using ui::ControlPanel;

// The windows the panel opens, recorded.
class OpenerRecorder : public testsupport::RecordingCardServices {
public:
    void openLevelUpWindow(int variant) override { opened.push_back("levelup" + std::to_string(variant)); }
    void openQuestWindow() override { opened.push_back("quest"); }
    void openTributeWindow() override { opened.push_back("tribute"); }
    void openGameMenuWindow() override { opened.push_back("menu"); }
    void openInventoryWindow() override { opened.push_back("inventory"); }
    std::vector<std::string> opened;
};

// Tooltips placed by a pointer the test sets, on an 800 x 600 display, 10 pixels a character.
class TipServices : public ui::ObjectInfoServices {
public:
    int displayWidth() override { return 800; }
    int displayHeight() override { return 600; }
    void pointerPosition(int& x, int& y) override {
        x = pointerX;
        y = pointerY;
    }
    int textWidth(int, const char* text) override { return static_cast<int>(std::strlen(text)) * 10; }
    int pointerX = 0, pointerY = 0;
};

int pressed = 0;
void countPress(int) { ++pressed; }

class PanelInputTest : public testsupport::BuildingCardTest {
protected:
    void SetUp() override {
        BuildingCardTest::SetUp();
        ui::setCardServices(&openers);
        ui::destroyControlPanel();
        panel_ = &ui::createControlPanel();
        useWidth(800);
        // A tower that holds four.
        const std::string all(20, 'X');
        datakit::BuildingCfgRow row;
        row.code = "BHTW";
        row.races = row.raceFlags1 = row.recruits = all;
        row.rallyPoint = std::string(20, '-');
        row.garrison = '4';
        row.name = "Tower";
        const std::string cfg = datakit::buildingCfgContent({datakit::buildingCfgRow(row)});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        pressed = 0;
        // A hero far from its next level: the tick raises no level here.
        rules::currentHero().clear();
        rules::currentHero().put32(60, 0x7FFFFFFF);
    }
    void TearDown() override {
        rules::currentHero().clear();
        rules::clearQuestRecords();
        rules::freeBuildingTables();
        game::controlState().localSide = 0;
        game::gameOverFlag() = 0;
        core::preferences().rightClickInterface = 0;
        ui::destroyControlPanel();
        ui::setCardServices(&card);
        BuildingCardTest::TearDown();
    }

    // The game's panel laid out for a display width, as its constructor would set it.
    void useWidth(int width) {
        *panel_ = ControlPanel{};
        ui::setPanelLayout(*panel_, width);
        panel_->wideLayout = panel_->focusShown = width == 800 ? 0 : 1;
    }
    ControlPanel& panel() { return *panel_; }
    int16_t& infoMode() { return panel_->panelValues[ui::kInfoMode]; }
    int16_t& heroPage() { return panel_->panelValues[ui::kHeroPage]; }
    int infoTop() const { return panel_->yBase + panel_->infoRect.y; }

    int infoPart(int x, int y) {
        int detail = 0;
        return ui::infoAreaPartAt(*panel_, x, y, detail);
    }
    ui::InterfaceEvent event(int kind, int x, int y, int32_t flags, int32_t time = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.x = e.relativeX = x;
        e.y = e.relativeY = y;
        e.flags = flags;
        e.time = time;
        return e;
    }
    void press(int x, int y, int32_t flags, int32_t time = 0) { ui::onPanelButtonDown(*panel_, event(1, x, y, flags, time)); }
    void release(int x, int y, int32_t flags = 0) { ui::onPanelButtonUp(*panel_, event(2, x, y, flags)); }
    void move(int x, int y, int kind = ui::kEventMove) { ui::onPanelMouseMove(*panel_, event(kind, x, y, 0)); }
    void tick() { ui::onPanelTick(*panel_, event(ui::kEventTick, 0, 0, 0)); }
    // A point inside card button b.
    std::pair<int, int> cardPoint(int b) const {
        return {panel_->cardRect.x + 45 * (b % 3) + 20, panel_->cardRect.y + 45 * (b / 3) + 20};
    }
    world::Unit& localHero(int x = 30, int y = 20) {
        world::Unit& h = hero(x, y);
        registry().sideHero[0] = &h;
        registry().sideHeroId[0] = h.id;
        return h;
    }
    // The view's scroll target moved away from the corner: the view was centred.
    bool centredAndReset() {
        const bool centred = view_.scrollTargetX() != 0 || view_.scrollTargetY() != 0;
        view_.setViewTarget(0, 0);
        return centred;
    }
    world::Building& producer(int queued) {
        world::Building& b = site("BBAR", 12, 12);
        b.stats.production = rules::makeTypeCode("AFOO");
        for (int i = 0; i < queued; ++i) {
            world::Order entry;
            entry.type = 2;
            b.productionQueue.appendRecord(entry);
        }
        select({&b});
        infoMode() = 5;
        return b;
    }

    OpenerRecorder openers;
    ControlPanel* panel_ = nullptr;
    testsupport::TempFolder folder_;
};

constexpr int kWidths[] = {800, 1024, 1280, 1600};

// The repeat toggle and the six production entries at the places of the table, per width; a
// running item with two queue entries shows three entries, and without production nothing
// answers. Without a running item the area gives nothing.
TEST_F(PanelInputTest, ProductionEntriesAndTheRepeatToggleByWidth) {
    struct Row {
        int toggleX, toggleY, entryX0, entryY;
    } rows[] = {{390, 478, 315, 523}, {502, 646, 427, 691}, {630, 902, 555, 947}, {790, 1078, 715, 1123}};
    world::Building& b = producer(7);
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(kWidths[w]);
        useWidth(kWidths[w]);
        infoMode() = 5;
        const Row& r = rows[w];
        EXPECT_EQ(infoPart(r.toggleX, r.toggleY), ui::kInfoPartRepeat);
        EXPECT_EQ(infoPart(r.toggleX + 128, r.toggleY + 14), ui::kInfoPartRepeat);
        EXPECT_NE(infoPart(r.toggleX + 129, r.toggleY), ui::kInfoPartRepeat);
        for (int j = 0; j < 6; ++j) {
            const int x = r.entryX0 + 41 * j;
            EXPECT_EQ(infoPart(x, r.entryY), 34 + j) << j;
            EXPECT_EQ(infoPart(x + 32, r.entryY + 50), 34 + j) << j;
            EXPECT_EQ(infoPart(x + 33, r.entryY), -1) << "the gap after " << j;
        }
    }
    useWidth(800);
    infoMode() = 5;
    b.productionQueue.clearRecordList();
    for (int i = 0; i < 2; ++i) {
        world::Order entry;
        entry.type = 2;
        b.productionQueue.appendRecord(entry);
    }
    world::Order other;
    other.type = 1;
    b.productionQueue.appendRecord(other);
    EXPECT_EQ(infoPart(397, 523), 36);
    EXPECT_EQ(infoPart(438, 523), -1) << "only entries of kind 2 count";
    b.stats.production = 0;
    EXPECT_EQ(infoPart(315, 523), -1);
    EXPECT_EQ(infoPart(390, 478), -1);
}

// Pressing an entry cancels it (the running one refunds), the toggle flips the repeat flag.
TEST_F(PanelInputTest, PressesOnTheProductionEntriesAndTheToggle) {
    world::Building& b = producer(2);
    press(390, 478, ui::kFlagLeft);
    EXPECT_EQ(b.repeatProduction, 1);
    EXPECT_EQ(panel().dirty[ui::kRegionInfo], 1);
    press(390, 478, ui::kFlagLeft);
    EXPECT_EQ(b.repeatProduction, 0);
    press(356, 523, ui::kFlagLeft);
    EXPECT_EQ(b.productionQueue.count(), 1u) << "the first queue entry went";
}

// The 8 x 4 grid of several units: a cell answers only when a selected unit occupies it; the
// badge answers 32 with detail 5. Per width.
TEST_F(PanelInputTest, TheSelectionGridByWidth) {
    world::Unit& a = soldier(5, 5);
    world::Unit& b = soldier(6, 5);
    world::Unit& c = soldier(7, 5);
    select({&a, &b, &c});
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        useWidth(width);
        infoMode() = 4;
        const int left = panel().infoPositions[2].x + 6, top = panel().yBase + 19;
        for (int cell : {0, 1, 2}) {
            EXPECT_EQ(infoPart(left + 29 * cell + 2, top), cell);
            EXPECT_EQ(infoPart(left + 29 * cell + 28, top + 31), -1) << "row 1 is empty";
        }
        // Neighbouring cells share a pixel column: the first cell takes it.
        EXPECT_EQ(infoPart(left + 29, top + 29), 0);
        EXPECT_EQ(infoPart(left + 29 * 3 + 5, top + 5), -1);
        int detail = 0;
        EXPECT_EQ(ui::infoAreaPartAt(panel(), panel().badgeRect2.x + 1, panel().badgeRect2.y + 1, detail), 32);
        EXPECT_EQ(detail, 5);
    }
    // Presses on the grid: plain selects alone, shift toggles, right toggles, control with the
    // right button drops the clicked one's type.
    useWidth(800);
    infoMode() = 4;
    const int left = panel().infoPositions[2].x + 6 + 3, top = panel().yBase + 19 + 3;
    press(left + 29, top, ui::kFlagLeft | ui::kFlagShift);
    EXPECT_EQ(registry().countObjects(), 2);
    press(left, top, ui::kFlagLeft);
    EXPECT_EQ(registry().countObjects(), 1);
}

// Of five garrisoned units only the four drawn badges answer (parts 42-45); the fifth place and
// the places past it give nothing.
TEST_F(PanelInputTest, OfFiveGarrisonedUnitsFourBadgesAnswer) {
    world::Building& t = site("BHTW", 20, 20);
    t.garrisonCount = 5;
    select({&t});
    const int columns[] = {0, 1, 4, 5, 6, 7, 8};
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        useWidth(width);
        infoMode() = 5;
        const int left = panel().infoRect.x + 112, top = infoTop() + 50;
        for (int i = 0; i < 7; ++i) {
            const int c = columns[i];
            const int x = left + 29 * (c % 4) + 15, y = top + 29 * (c / 4) + 15;
            EXPECT_EQ(infoPart(x, y), i < 4 ? 42 + i : -1) << "entry " << i;
        }
    }
    t.side = 1;
    useWidth(800);
    infoMode() = 5;
    EXPECT_EQ(infoPart(panel().infoRect.x + 112 + 15, infoTop() + 50 + 15), -1) << "another side's building";
}

// A press on badge 2 of building 37 (side 1) sends the eject request for that unit alone.
TEST_F(PanelInputTest, TheBadgeEjectSendsItsUnit) {
    game::controlState().localSide = 1;
    world::Building* t = building(1, 37);
    ASSERT_NE(t, nullptr);
    t->figure->code = rules::makeTypeCode("BHTW");
    t->figure->tileX = 20;
    t->figure->tileY = 30;
    t->garrisonCount = 3;
    t->garrison[0] = 101;
    t->garrison[1] = 102;
    t->garrison[2] = 105;
    select({t});
    infoMode() = 5;
    press(panel().infoRect.x + 112 + 5, infoTop() + 50 + 29 + 5, ui::kFlagLeft);
    const auto sent = sentOf(523);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x25, 0x00, 0x45, 0x08, 0x09, 0x69, 0x00, 0, 0, 0, 0, 0, 0}));
}

// The one unit's fields, the temporary pages, the tribute and menu buttons.
TEST_F(PanelInputTest, OneUnitFieldsAndPages) {
    world::Unit& a = soldier(5, 5);
    select({&a});
    infoMode() = 3;
    const int left = panel().infoRect.x, top = infoTop();
    int detail = -7;
    struct Case {
        int dx, dy, detail;
    } cases[] = {{0, 85, 3}, {39, 144 - 2, 3}, {40, 100, 1}, {12, 12, 0}, {27, 3, 1}, {154, 136, 1}, {155, 50, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui::infoAreaPartAt(panel(), left + c.dx + (c.dx == 0 ? 1 : 0), top + c.dy, detail), 32);
        EXPECT_EQ(detail, c.detail) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(infoPart(panel().tributeButtonRect.x, panel().tributeButtonRect.y), 40);
    EXPECT_EQ(infoPart(panel().menuButtonRect.x, panel().menuButtonRect.y), 41);
    EXPECT_EQ(infoPart(left, top + 50), -1) << "strictly inside";
    // A right click opens page 8; its button leads to page 10 and back; the tick ends a page after
    // 9000 ms.
    press(left + 50, top + 50, ui::kFlagRight);
    EXPECT_EQ(infoMode(), 8);
    EXPECT_EQ(infoPart(left + 50, top + 50), ui::kInfoPartBackToUnit);
    infoMode() = 9;
    press(left + 50, top + 50, ui::kFlagLeft);
    EXPECT_EQ(infoMode(), 10);
    clock.advance(8999);
    tick();
    EXPECT_EQ(infoMode(), 10);
    clock.advance(1);
    tick();
    EXPECT_EQ(infoMode(), 3);
    EXPECT_EQ(panel().infoModeTimer, 0);
}

// Portrait clicks: 249 ms apart select then centre, 250 ms apart select twice; a third click
// less than 250 ms after the first centres again. Shift adds the hero to the selection.
TEST_F(PanelInputTest, PortraitClicksSelectThenCentre) {
    world::Unit& other = soldier(5, 5);
    world::Unit& h = localHero();
    const int x = panel().portraitRect.x + 40, y = panel().portraitRect.y + 40;
    struct Case {
        int32_t second;
        bool centred;
    } cases[] = {{249, true}, {250, false}};
    for (const Case& c : cases) {
        panel().heroClickTime = 0;
        select({&other});
        view_.setViewTarget(0, 0);
        press(x, y, ui::kFlagLeft, 1000);
        EXPECT_EQ(registry().firstObject(), &h);
        EXPECT_EQ(registry().countObjects(), 1);
        EXPECT_FALSE(centredAndReset());
        select({&other});
        press(x, y, ui::kFlagLeft, 1000 + c.second);
        EXPECT_EQ(centredAndReset(), c.centred) << c.second;
        EXPECT_EQ(registry().firstObject(), c.centred ? &other : &h) << c.second;
        EXPECT_EQ(panel().heroClickTime, c.centred ? 1000 : 1000 + c.second);
    }
    panel().heroClickTime = 0;
    press(x, y, ui::kFlagLeft, 5000);
    press(x, y, ui::kFlagLeft, 5100);
    EXPECT_TRUE(centredAndReset());
    press(x, y, ui::kFlagLeft, 5249);
    EXPECT_TRUE(centredAndReset()) << "the click time stayed at the first click";
    select({&other});
    panel().heroClickTime = 0;
    press(x, y, ui::kFlagLeft | ui::kFlagShift, 9000);
    EXPECT_EQ(registry().countObjects(), 2);
}

// Right clicks step the hero's pages: 1 and 2 with a timer, the third back to 0 without one; a
// page falls back after 9000 ms.
TEST_F(PanelInputTest, RightClicksStepTheHeroPages) {
    localHero();
    const int x = panel().portraitRect.x + 40, y = panel().portraitRect.y + 40;
    press(x, y, ui::kFlagRight);
    EXPECT_EQ(heroPage(), 1);
    EXPECT_EQ(panel().heroPageTimer, 100000 + 9000);
    int detail = 0;
    EXPECT_EQ(ui::heroAreaPartAt(panel(), x, y, detail), 0);
    EXPECT_EQ(detail, -1) << "page 1 has no tooltip";
    press(x, y, ui::kFlagRight);
    EXPECT_EQ(heroPage(), 2);
    press(x, y, ui::kFlagRight);
    EXPECT_EQ(heroPage(), 0);
    EXPECT_EQ(panel().heroPageTimer, 0);
    EXPECT_EQ(panel().dirty[ui::kRegionHero], 1);
    press(x, y, ui::kFlagRight);
    clock.advance(8999);
    tick();
    EXPECT_EQ(heroPage(), 1);
    clock.advance(1);
    tick();
    EXPECT_EQ(heroPage(), 0);
    EXPECT_EQ(panel().heroPageTimer, 0);
}

// The hero area's parts, and the windows the portrait, the quest marker and the two buttons open.
TEST_F(PanelInputTest, HeroAreaPartsAndTheirWindows) {
    const int px = panel().portraitRect.x, py = panel().portraitRect.y;
    int detail = 0;
    EXPECT_EQ(ui::heroAreaPartAt(panel(), px + 40, py + 40, detail), 0) << "no hero";
    EXPECT_EQ(ui::heroAreaPartAt(panel(), panel().heroRect.x, py + 40, detail), -1) << "strictly inside";
    world::Unit& h = localHero();
    const auto& spell = panel().spellBookButtonRect;
    const auto& inventory = panel().inventoryButtonRect;
    EXPECT_EQ(ui::heroAreaPartAt(panel(), spell.x + 5, spell.y + 5, detail), 1);
    EXPECT_EQ(ui::heroAreaPartAt(panel(), inventory.x + 5, inventory.y + 5, detail), 2);
    EXPECT_EQ(ui::heroAreaPartAt(panel(), px + 10, py + 80, detail), 0) << "no quest";
    rules::questRecord(0).active = 1;
    EXPECT_EQ(ui::heroAreaPartAt(panel(), px + 2, py + 76, detail), 3);
    EXPECT_EQ(ui::heroAreaPartAt(panel(), px + 20, py + 97, detail), 3);
    EXPECT_EQ(ui::heroAreaPartAt(panel(), px + 21, py + 80, detail), 0);
    press(px + 10, py + 80, ui::kFlagLeft);
    EXPECT_TRUE(cardRebuilt());
    // The inventory button: pressed, then opened on the release over it.
    press(inventory.x + 5, inventory.y + 5, ui::kFlagLeft);
    EXPECT_EQ(panel().inventoryButtonState, 2);
    EXPECT_EQ(panel().mouseHeld, 1);
    release(inventory.x + 5, inventory.y + 5);
    EXPECT_EQ(panel().inventoryButtonState, 1);
    EXPECT_EQ(panel().mouseHeld, 0);
    // A pending level-up: attribute points first, then skill points; with neither it ends.
    rules::HeroRecord& record = rules::currentHero();
    record.raw[64] = 1;
    record.put16(380, 2);
    record.put16(382, 1);
    press(px + 40, py + 40, ui::kFlagRight);
    record.put16(380, 0);
    press(px + 40, py + 40, ui::kFlagRight);
    record.put16(382, 0);
    press(px + 40, py + 40, ui::kFlagRight);
    EXPECT_EQ(record.raw[64], 0);
    EXPECT_EQ(heroPage(), 0) << "the pages did not step";
    EXPECT_EQ(openers.opened, (std::vector<std::string>{"quest", "inventory", "levelup0", "levelup1"}));
    // A decided game opens neither the level-up nor the quest window.
    record.raw[64] = 1;
    game::gameOverFlag() = 1;
    press(px + 40, py + 40, ui::kFlagRight);
    press(px + 10, py + 80, ui::kFlagLeft);
    EXPECT_EQ(openers.opened.size(), 4u);
    EXPECT_EQ(heroPage(), 1);
    h.stats.hitPoints = 0;
    EXPECT_EQ(ui::heroAreaPartAt(panel(), spell.x + 5, spell.y + 5, detail), 0) << "a dead hero";
}

// The tribute and menu buttons: pressed, then opened on the release while the game runs; the
// tribute not in a campaign, the menu not over a tutorial window.
TEST_F(PanelInputTest, TributeAndMenuButtonsOpenOnTheirRelease) {
    const auto& tribute = panel().tributeButtonRect;
    const auto& menu = panel().menuButtonRect;
    press(tribute.x + 5, tribute.y + 5, ui::kFlagLeft);
    EXPECT_EQ(panel().tributeButtonState, 2);
    release(tribute.x + 5, tribute.y + 5);
    EXPECT_TRUE(openers.opened.empty()) << "the game does not run";
    ui::gameScreen().gameScreenState = 2;
    release(tribute.x + 5, tribute.y + 5);
    release(menu.x + 5, menu.y + 5);
    EXPECT_EQ(panel().menuButtonState, 1);
    EXPECT_EQ(panel().tributeButtonState, 0);
    game::gameMode() = game::kCampaign;
    release(tribute.x + 5, tribute.y + 5);
    game::gameMode() = game::kSinglePlayer;
    release(0, 0);
    EXPECT_EQ(panel().menuButtonState, 0);
    EXPECT_EQ(openers.opened, (std::vector<std::string>{"tribute", "menu"}));
    EXPECT_EQ(play.clicks, 2);
}

// A card button fires on a release over the button it was pressed on; a release over another
// enabled button fires nothing and makes that one active. Moves while held show it pressed only
// over the held button.
TEST_F(PanelInputTest, ACardButtonFiresOnlyOnItsOwnRelease) {
    ui::setCardButton(0, countPress, 5, true);
    ui::setCardButton(1, countPress, 6, true);
    ui::setCardButton(2, countPress, 7, false);
    const auto [x0, y0] = cardPoint(0);
    const auto [x1, y1] = cardPoint(1);
    const auto [x2, y2] = cardPoint(2);
    EXPECT_FALSE(ui::onPanelButtonDown(panel(), event(1, x2, y2, ui::kFlagLeft))) << "disabled: not taken";
    EXPECT_FALSE(panel().mouseHeld);
    EXPECT_TRUE(ui::onPanelButtonDown(panel(), event(1, x0, y0, ui::kFlagLeft)));
    EXPECT_EQ(panel().activeButton, 0);
    EXPECT_EQ(panel().buttonPressed, 1);
    move(x1, y1, ui::kEventDragMove);
    EXPECT_EQ(panel().buttonPressed, 0);
    EXPECT_EQ(panel().activeButton, 0);
    move(x0, y0, ui::kEventDragMove);
    EXPECT_EQ(panel().buttonPressed, 1);
    release(x1, y1);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(panel().activeButton, 1);
    EXPECT_FALSE(panel().mouseHeld);
    press(x1, y1, ui::kFlagLeft);
    release(x1, y1);
    EXPECT_EQ(pressed, 1);
    press(x1, y1, ui::kFlagLeft);
    release(x2, y2);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(panel().activeButton, -1) << "a disabled button is no active one";
    // Not held: the pointer's button becomes active, and leaving the card clears it.
    move(x0, y0);
    EXPECT_EQ(panel().activeButton, 0);
    move(10, 10);
    EXPECT_EQ(panel().activeButton, -1);
}

// Moves: the panel buttons follow the pointer (pressed while held), the minimap lights up while
// the pointer is over it; on an 800-pixel panel the hover box shows no tooltip.
TEST_F(PanelInputTest, MovesLightTheButtonsAndTheMinimap) {
    const auto& tribute = panel().tributeButtonRect;
    const auto& menu = panel().menuButtonRect;
    move(tribute.x + 3, tribute.y + 3);
    EXPECT_EQ(panel().tributeButtonState, 1);
    EXPECT_EQ(panel().dirty[ui::kRegionInfo], 1);
    panel().dirty = {};
    move(tribute.x + 4, tribute.y + 4);
    EXPECT_EQ(panel().dirty[ui::kRegionInfo], 0) << "no change, no mark";
    panel().mouseHeld = 1;
    move(menu.x + 3, menu.y + 3, ui::kEventDragMove);
    EXPECT_EQ(panel().tributeButtonState, 0);
    EXPECT_EQ(panel().menuButtonState, 2);
    panel().mouseHeld = 0;
    const auto& book = panel().spellBookButtonRect;
    move(book.x + 3, book.y + 3);
    EXPECT_EQ(panel().spellBookButtonState, 1);
    EXPECT_EQ(panel().menuButtonState, 0);
    EXPECT_EQ(panel().dirty[ui::kRegionHero], 1);
    panel().dirty = {};
    move(60, 500);
    EXPECT_TRUE(ui::panelInputState().pointerOverMinimap);
    EXPECT_EQ(panel().dirty[ui::kRegionMinimap], 1);
    EXPECT_EQ(panel().spellBookButtonState, 0);
    move(10, 10);
    EXPECT_FALSE(ui::panelInputState().pointerOverMinimap);
    world::Unit& a = soldier(5, 5);
    panel().hoverId = 0;
    panel().hoverSerial = a.id;
    for (int y = 440; y < 600; y += 10)
        for (int x = 0; x < 800; x += 10) {
            move(x, y);
            ASSERT_FALSE(panel().tipShown && panel().tipKind == 4) << x << "," << y;
        }
}

// The tick: the animation frame every 5th, the card updated every 27th.
TEST_F(PanelInputTest, TheTickStepsTheFrameAndTheCard) {
    std::vector<int> frames, rebuilt;
    for (int n = 1; n <= 54; ++n) {
        tick();
        if (n % 5 == 0 || n % 5 == 1) frames.push_back(panel().animFrame);
        if (cardRebuilt()) rebuilt.push_back(n);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(rebuilt, (std::vector<int>{27, 54}));
}

// Key 12 makes the first selected object the focus, key 21 clears it; only on a wide panel.
TEST_F(PanelInputTest, FocusKeysAndTheFocusBox) {
    world::Unit& a = soldier(30, 20);
    select({&a});
    const auto key = [this](int code) {
        ui::InterfaceEvent e = event(ui::kEventKey, 0, 0, 0);
        e.control = code;
        return ui::onPanelKey(panel(), e);
    };
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        useWidth(width);
        EXPECT_TRUE(key(12));
        const ui::PanelRect r = ui::panelRegionRect(panel(), ui::kRegionFocus);
        if (width == 800) {
            EXPECT_EQ(panel().focusSide, -1);
            panel().focusSide = 0;
            panel().focusId = a.id;
            for (int x = -2; x < 800; x += 7)
                for (int y = 440; y < 600; y += 7) ASSERT_EQ(ui::focusBoxAt(panel(), x, y), -1) << x << "," << y;
            continue;
        }
        EXPECT_EQ(panel().focusId, a.id);
        EXPECT_EQ(ui::focusBoxAt(panel(), r.x + 1, r.y + 1), 0);
        EXPECT_EQ(ui::focusBoxAt(panel(), r.x, r.y + 1), -1);
        EXPECT_TRUE(key(21));
        EXPECT_EQ(ui::focusBoxAt(panel(), r.x + 1, r.y + 1), -1);
        EXPECT_FALSE(key(13));
    }
    // A click on the focus box selects its object, a quick second one centres; a gone object
    // clears the box.
    useWidth(1024);
    key(12);
    registry().deselectAll();
    const ui::PanelRect r = ui::panelRegionRect(panel(), ui::kRegionFocus);
    press(r.x + 5, r.y + 5, ui::kFlagLeft, 700);
    EXPECT_EQ(registry().firstObject(), &a);
    view_.setViewTarget(0, 0);
    press(r.x + 5, r.y + 5, ui::kFlagLeft, 800);
    EXPECT_TRUE(centredAndReset());
    panel().focusId = 9999;
    press(r.x + 5, r.y + 5, ui::kFlagLeft, 2000);
    EXPECT_EQ(panel().focusSide, -1);
}

// Another side's focus object answers a click only where the local player sees it: under the fog
// of war an unseen one is neither selected nor centred on; the right button centres on a seen one.
TEST_F(PanelInputTest, AnotherSidesFocusObjectCountsOnlyWhereItIsSeen) {
    useWidth(1024);
    world::Unit& stranger = soldier(30, 20, 1);
    ui::setFocusObject(panel(), &stranger);
    const ui::PanelRect r = ui::panelRegionRect(panel(), ui::kRegionFocus);
    ASSERT_NE(view::createFogMap(1, 0), nullptr);
    press(r.x + 5, r.y + 5, ui::kFlagLeft, 700);
    press(r.x + 5, r.y + 5, ui::kFlagRight, 800);
    EXPECT_EQ(registry().countObjects(), 0);
    EXPECT_FALSE(centredAndReset());
    EXPECT_EQ(panel().focusClickTime, 0);
    view::freeFogMap();
    press(r.x + 5, r.y + 5, ui::kFlagRight, 900);
    EXPECT_TRUE(centredAndReset());
    EXPECT_EQ(panel().focusSide, 1) << "the object stays the focus";
}

// Tooltips over the card: shown once per button, the erase rectangle the union of what was shown
// while an erase is pending; the panel's regions under a hidden one are marked.
TEST_F(PanelInputTest, TooltipsAndTheEraseRectangle) {
    objinfotest::loadTexts(objinfotest::testGameTexts());
    TipServices tips;
    ui::setObjectInfoServices(&tips);
    ui::setTooltipLevel(2);
    ui::setCardButton(0, countPress, 1, true);
    ui::setCardButton(4, countPress, 2, false);
    const auto [x0, y0] = cardPoint(0);
    const auto [x4, y4] = cardPoint(4);
    tips.pointerX = x0;
    tips.pointerY = y0;
    move(x0, y0);
    ASSERT_TRUE(panel().tipShown);
    EXPECT_STREQ(panel().tip.title, "T1");
    // "T1": 20 wide, one line: a 24 x 16 box, 10 left of centre under the pointer.
    const ui::PanelRect first{static_cast<int16_t>(x0 - 12 - 10), static_cast<int16_t>(y0 + 26), 24, 16};
    EXPECT_EQ(panel().tipRect.x, first.x);
    EXPECT_EQ(panel().tipRect.y, first.y);
    EXPECT_EQ(panel().tipRect.width, 24);
    EXPECT_EQ(panel().tipRect.height, 16);
    EXPECT_EQ(panel().tipKind, 0);
    EXPECT_EQ(panel().tipArg, 1);
    panel().tipDirty = 0;
    move(x0, y0);
    EXPECT_EQ(panel().tipDirty, 0) << "the same tooltip is not built again";
    tips.pointerX = x4;
    tips.pointerY = y4;
    move(x4, y4);
    ASSERT_TRUE(panel().tipShown) << "a disabled button's tooltip stays";
    EXPECT_EQ(panel().tipExtra, 1);
    EXPECT_EQ(panel().eraseRect.x, first.x);
    EXPECT_EQ(panel().eraseRect.width, 24);
    const ui::PanelRect second = panel().tipRect;
    panel().dirty = {};
    move(10, 10);
    EXPECT_FALSE(panel().tipShown);
    EXPECT_EQ(panel().eraseRect.x, first.x);
    EXPECT_EQ(panel().eraseRect.y, first.y);
    EXPECT_EQ(panel().eraseRect.x + panel().eraseRect.width, second.x + second.width);
    EXPECT_EQ(panel().eraseRect.y + panel().eraseRect.height, second.y + second.height);
    EXPECT_EQ(panel().dirty[ui::kRegionCard], 1) << "the card lay under the tooltip";
    // With the erase drawn, the next hidden tooltip is erased alone.
    ui::updateControlPanel(panel());
    panel().eraseDrawPending = 0;
    move(x0, y0);
    move(10, 10);
    EXPECT_EQ(panel().eraseRect.width, 24);
    // A held move shows no tooltip, and the tooltip level 0 shows none.
    move(x0, y0, ui::kEventHeld);
    EXPECT_FALSE(panel().tipShown);
    ui::setTooltipLevel(0);
    move(x0, y0);
    EXPECT_FALSE(panel().tipShown);
    // Over the information area a part with a text shows it, as kind 3.
    ui::setTooltipLevel(2);
    world::Unit& a = soldier(5, 5);
    select({&a});
    infoMode() = 3;
    const int tx = panel().infoRect.x + 60, ty = infoTop() + 60;
    tips.pointerX = tx;
    tips.pointerY = ty;
    move(tx, ty);
    EXPECT_TRUE(panel().tipShown);
    EXPECT_EQ(panel().tipKind, 3);
    EXPECT_EQ(panel().tipArg, 32);
    EXPECT_EQ(panel().tipExtra, 1);
    // Any key but a modifier hides it.
    ui::InterfaceEvent shift = event(ui::kEventKey, 0, 0, 0);
    shift.control = 17;
    ui::onPanelKey(panel(), shift);
    EXPECT_TRUE(panel().tipShown);
    shift.control = 65;
    ui::onPanelKey(panel(), shift);
    EXPECT_FALSE(panel().tipShown);
    // On a wide panel the hover and focus boxes show their object's name, as kinds 4 and 5.
    useWidth(1024);
    world::Building& tower = site("BHTW", 20, 20);
    tower.stats.hp = 50;
    ui::setHoverTarget(panel(), &tower);
    const ui::PanelRect hover = ui::panelRegionRect(panel(), ui::kRegionHover);
    move(hover.x + 10, hover.y + 10);
    EXPECT_TRUE(panel().tipShown);
    EXPECT_EQ(panel().tipKind, 4);
    EXPECT_STREQ(panel().tip.title, "Tower");
    const ui::PanelRect focus = ui::panelRegionRect(panel(), ui::kRegionFocus);
    move(focus.x + 10, focus.y + 10);
    EXPECT_FALSE(panel().tipShown) << "no focus object";
    ui::setFocusObject(panel(), &tower);
    move(focus.x + 10, focus.y + 10);
    EXPECT_EQ(panel().tipKind, 5);
    EXPECT_STREQ(panel().tip.title, "Tower");
    ui::setObjectInfoServices(nullptr);
    core::freeGameText();
}

// The strip's callback: presses, releases and keys wait for play to start; a press taken on the
// card ends a placement; without a panel nothing happens.
TEST_F(PanelInputTest, TheStripCallbackGatesAndEndsAPlacement) {
    ui::setCardButton(0, countPress, 5, true);
    const auto [x0, y0] = cardPoint(0);
    ui::InterfaceEvent down = event(ui::kEventPress, x0, y0, ui::kFlagLeft);
    ui::gameScreen().allPlayersReady = 0;
    EXPECT_EQ(ui::gameScreenServices().panelCallback(down), 0);
    EXPECT_FALSE(panel().mouseHeld);
    ui::gameScreen().allPlayersReady = 1;
    ui::gameScreen().pointerMode = ui::kPointerPlacement;
    view_.overlays().cursor().setPlacementCursor(true, rules::makeTypeCode("BHTW"), 0, 0, nullptr);
    const bool shown = view_.overlays().cursor().shown();
    EXPECT_EQ(ui::onPanelScreenEvent(down), 1);
    EXPECT_TRUE(panel().mouseHeld);
    if (shown) {
        EXPECT_EQ(ui::gameScreen().pointerMode, ui::kPointerNormal);
        EXPECT_FALSE(view_.overlays().cursor().shown());
    }
    ui::InterfaceEvent up = event(ui::kEventClick, x0, y0, ui::kFlagLeft);
    ui::onPanelScreenEvent(up);
    EXPECT_EQ(pressed, 1);
    ui::destroyControlPanel();
    EXPECT_EQ(ui::onPanelScreenEvent(down), 0);
    EXPECT_EQ(ui::onMinimapScreenEvent(down), 0);
}

// The minimap: the tile under a point; the steering button centres the view and the other one
// passes the click on, swapped by the right-click interface option.
TEST_F(PanelInputTest, MinimapTilesAndSteering) {
    int tx = 0, ty = 0;
    EXPECT_TRUE(ui::minimapTileAt(panel(), 20 + 127, 456 + 64, tx, ty));
    EXPECT_EQ(tx, 127 * 60 / 128);
    EXPECT_EQ(ty, 64 * 60 / 128);
    EXPECT_FALSE(ui::minimapTileAt(panel(), 20 + 128, 456, tx, ty));
    EXPECT_TRUE(ui::gameScreenServices().minimapPointToTile(20, 456, tx, ty)) << "the game screen's mapping";

    int schemeCalls = 0;
    static int* calls = nullptr;
    calls = &schemeCalls;
    ui::gameScreen().mouseScheme = [](int, bool, int, int, int32_t, ui::MapAction&, int) {
        ++*calls;
        return false;
    };
    const auto minimap = [this](int kind, int dx, int dy, int32_t flags) {
        ui::InterfaceEvent e = event(kind, 20 + dx, 456 + dy, flags);
        e.control = ui::kMinimapPictureControl;
        e.relativeX = e.relativeY = -1;  // the control's own place is not the minimap's origin
        return ui::onMinimapScreenEvent(e);
    };
    // Where the view's left column and top row go when it is centred on a tile.
    const auto centredLeft = [this](int tile) {
        const int w = view_.viewWidthTiles();
        return std::clamp(tile - w / 2, 0, std::max(0, view_.mapWidth() - w - 1));
    };
    const auto centredTop = [this](int tile) {
        const int h = view_.viewHeightTiles();
        return std::clamp(tile - h / 2, 0, std::max(0, view_.mapHeight() - h - 1));
    };
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        core::preferences().rightClickInterface = static_cast<uint8_t>(option);
        const int32_t steer = option ? ui::kFlagLeft : ui::kFlagRight;
        const int32_t pass = option ? ui::kFlagRight : ui::kFlagLeft;
        view_.setViewTarget(0, 0);
        // 60 tiles on 128 pixels: tile 46 at 100 pixels, tile 14 at 30.
        minimap(ui::kEventPress, 100, 70, steer);
        EXPECT_EQ(view_.scrollTargetX(), centredLeft(46));
        EXPECT_EQ(view_.scrollTargetY(), centredTop(32));
        minimap(ui::kEventDragMove, 30, 30, 0);
        EXPECT_EQ(view_.scrollTargetX(), centredLeft(14)) << "a drag steers after the steering button";
        const int before = schemeCalls;
        minimap(ui::kEventPress, 100, 100, pass);
        EXPECT_EQ(schemeCalls, before + 1);
        minimap(ui::kEventDragMove, 100, 100, 0);
        EXPECT_EQ(view_.scrollTargetX(), centredLeft(14)) << "no steering after the other button";
    }
    ui::InterfaceEvent other = event(ui::kEventPress, 30, 470, ui::kFlagLeft);
    other.control = 104;
    EXPECT_EQ(ui::onMinimapScreenEvent(other), 0);
    ui::gameScreen().mouseScheme = nullptr;
}

}  // namespace
