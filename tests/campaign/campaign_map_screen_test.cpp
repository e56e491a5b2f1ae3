// The campaign map screen on small campaigns built in memory, without windows: scrolling by keys
// and edge ticks, centring, the click and right-click on locations, the location menu's rows,
// position and width, what a chosen row or campaign menu button starts, and the links painter; then
// the status lines and the menus' buttons in windows of a small interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_screens.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/text_metrics.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace {

using namespace campaign;

// The dialog openers and hooks of the tests append a line here, so one comparison checks which
// ran, in what order and with what arguments. SetUp empties it.
std::vector<std::string> calls;

class CampaignMapScreenTest : public ::testing::Test {
protected:
    // The campaign, the view and the menu are global, so each is put back to its defaults here and
    // no test sees another's scrolling or open menu. Input is switched on because the handlers
    // ignore keys, ticks and clicks on the map without it.
    void SetUp() override {
        resetCampaign();
        campaignMapView() = CampaignMapView{};
        campaignMapView().inputEnabled = true;
        locationMenu() = LocationMenu{};
        calls.clear();
    }
    // The openers and hooks hold lambdas of the test that ran, and the display pointer may refer
    // to a harness that test owned, so they are dropped before the next test.
    void TearDown() override {
        campaignDialogOpeners() = CampaignDialogOpeners{};
        campaignHooks() = CampaignHooks{};
        core::appGlobals().display = nullptr;
        resetCampaign();
    }
    static Campaign& c() { return campaignState(); }
    // Returns the index of the new location, which is also the number in its code and name: the
    // first is 0, LOC_0 and "Place 0". Tests rely on this order when they name locations by
    // number.
    static int addLocation(int32_t x, int32_t y, bool shown = true) {
        const int i = c().locationCount++;
        CampaignLocation& l = c().locations[i];
        copyField(l.code, ("LOC_" + std::to_string(i)).c_str());
        copyField(l.name, ("Place " + std::to_string(i)).c_str());
        l.x = x;
        l.y = y;
        l.shown = shown ? 1 : 0;
        return i;
    }
    // The link is entered at a alone, so a road known from both ends takes two calls. The count
    // goes up on the last line, after both fields of the same slot are written.
    static void link(int a, int b, bool land = true) {
        CampaignLocation& l = c().locations[a];
        l.links[l.linkCount].location = static_cast<int16_t>(b);
        l.links[l.linkCount++].land = land ? 1 : 0;
    }
    // An action of the type that passes at the location.
    static int addAction(int location, int type) {
        // The action goes into the campaign's own array and its index into the location's list.
        // The order of the calls for one location is therefore the order of its menu rows.
        const int a = c().actionCount++;
        c().actions[a].type = type;
        copyField(c().actions[a].code, ("ACT_" + std::to_string(a)).c_str());
        CampaignLocation& l = c().locations[location];
        l.actionIndexes[l.actionCount++] = static_cast<int16_t>(a);
        return a;
    }
    // For key events the control field carries the key code. For ticks and clicks x and y are the
    // mouse position on the screen, not on the map.
    static ui::InterfaceEvent event(int kind, int control, int x = 0, int y = 0, int index = 0) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        e.x = x;
        e.y = y;
        e.index = index;
        return e;
    }
    static void send(ui::InterfaceEvent e) { campaignMapEvents(e); }
};

// The expectations give steps of 10, 18 and 26 pixels for speeds 0, 1 and 2, and speed 9 moves
// like speed 2. Scrolling ends at 0 and at 400 across and 600 down: from 390 a step of 26 would
// reach 416 and is held at 400.
TEST_F(CampaignMapScreenTest, KeysAndEdgeTicksScrollByTheSpeedsStepWithinTheMap) {
    struct Case {
        const char* name;
        int speed;
        int startX, startY;
        int kind, code, mouseX, mouseY;
        int x, y;
    };
    const Case cases[] = {
        {"right at speed 0", 0, 100, 100, ui::kEventKey, kKeyRight, 0, 0, 110, 100},
        {"left at speed 1", 1, 100, 100, ui::kEventKey, kKeyLeft, 0, 0, 82, 100},
        {"down at speed 2", 2, 100, 100, ui::kEventKey, kKeyDown, 0, 0, 100, 126},
        {"up stops at 0", 2, 100, 10, ui::kEventKey, kKeyUp, 0, 0, 100, 0},
        {"right stops at 400", 2, 390, 0, ui::kEventKey, kKeyRight, 0, 0, 400, 0},
        {"down stops at 600", 1, 0, 590, ui::kEventKey, kKeyDown, 0, 0, 0, 600},
        {"tick in a corner moves both ways", 0, 100, 100, ui::kEventTick, 0, 799, 599, 110, 110},
        {"tick at the top left", 1, 100, 100, ui::kEventTick, 0, 0, 0, 82, 82},
        {"tick inside the view", 0, 100, 100, ui::kEventTick, 0, 400, 300, 100, 100},
        {"a speed outside the options", 9, 100, 100, ui::kEventKey, kKeyRight, 0, 0, 126, 100},
    };
    for (const Case& k : cases) {
        // Speed and start are set for each case, so the cases do not build on one another. The
        // position the last one leaves, (126, 100), is what the checks after the loop compare
        // with.
        c().options.scrollSpeed = static_cast<int16_t>(k.speed);
        campaignMapView().scrollX = k.startX;
        campaignMapView().scrollY = k.startY;
        send(event(k.kind, k.code, k.mouseX, k.mouseY));
        EXPECT_EQ(campaignMapView().scrollX, k.x) << k.name;
        EXPECT_EQ(campaignMapView().scrollY, k.y) << k.name;
    }
    // With input off neither a key nor a tick in the far corner may move the view.
    setCampaignMapInput(false);
    send(event(ui::kEventKey, kKeyRight));
    send(event(ui::kEventTick, 0, 799, 599));
    EXPECT_EQ(campaignMapView().scrollX, 126);
    EXPECT_EQ(campaignMapView().scrollY, 100);
}

// Centring puts the location at (400, 300) on the screen and then clamps. For (600, 600) that is
// 600 - 400 = 200 and 600 - 300 = 300. For (1150, 1150) it would be 750 and 850, held at 400 and
// 600, and for (100, 20) both are negative and become 0.
TEST_F(CampaignMapScreenTest, CentringKeepsTheViewOnTheMap) {
    const int far = addLocation(1150, 1150), near = addLocation(100, 20), middle = addLocation(600, 600);
    const int expected[][3] = {{far, 400, 600}, {near, 0, 0}, {middle, 200, 300}};
    for (const auto& e : expected) {
        centreCampaignMapOn(e[0]);
        EXPECT_EQ(campaignMapView().scrollX, e[1]) << e[0];
        EXPECT_EQ(campaignMapView().scrollY, e[2]) << e[0];
    }
    c().currentLocation = static_cast<int16_t>(far);
    // Cleared first, so the 400 checked below can only come from the refresh, which centres on the
    // current location when passed true.
    campaignMapView().scrollX = campaignMapView().scrollY = 0;
    refreshCampaignStatus(true);
    EXPECT_EQ(campaignMapView().scrollX, 400);
    int x = 0, y = 0;
    heroMarkerPosition(1150, 1150, x, y);
    // The marker's place is the map point less the scroll position and a fixed 22, here (728,
    // 528).
    EXPECT_EQ(x, 1150 - 400 - 22);
    EXPECT_EQ(y, 1150 - 600 - 22);
}

// A location answers up to 75 pixels away and no longer at 76. Between two in reach the nearer
// wins: at 560 the distances are 60 and 40, so location 1. At 550 both are 50 and the lower index
// stays.
TEST_F(CampaignMapScreenTest, AClickOpensTheMenuOfTheNearestShownLocationWithinReach) {
    addLocation(500, 500);         // 0
    addLocation(600, 500);         // 1
    addLocation(300, 300, false);  // 2: unknown
    // The view is scrolled by (100, 50): each case names the map point clicked.
    struct Case {
        const char* name;
        int mapX, mapY;
        int location;
    };
    const Case cases[] = {
        {"on 0", 500, 500, 0},
        {"half way: the first", 550, 500, 0},
        {"nearer 1", 560, 500, 1},
        {"75 left of 0", 425, 500, 0},
        {"76 left of 0", 424, 500, -1},
        {"75 below 0", 500, 575, 0},
        {"76 below 0", 500, 576, -1},
        {"on the unknown one", 300, 300, -1},
    };
    for (const Case& k : cases) {
        campaignMapView().scrollX = 100;
        campaignMapView().scrollY = 50;
        // A fresh menu has location -1, so a click that hits nothing is told apart from a menu
        // left by the case before.
        locationMenu() = LocationMenu{};
        // The event takes screen coordinates, so the scroll position is taken off: map point (500,
        // 500) is sent as (400, 450).
        send(event(ui::kEventClick, kMapAreaControl, k.mapX - 100, k.mapY - 50));
        EXPECT_EQ(locationMenu().location, k.location) << k.name;
    }
    c().locations[0].shown = 0;
    // Screen point (450, 450) is map point (550, 500), the tie that location 0 won above. Once it
    // is hidden, location 1 answers.
    EXPECT_EQ(campaignMapLocationAt(450, 450), 1);
    // Without input the map area does not answer.
    c().locations[0].shown = 1;
    setCampaignMapInput(false);
    locationMenu() = LocationMenu{};
    // This is exactly on location 0, so only the switched-off input can keep the menu shut.
    send(event(ui::kEventClick, kMapAreaControl, 400, 450));
    EXPECT_EQ(locationMenu().location, -1);
}

// The flag is set by a right press within reach of a location, here 10 pixels off on each axis,
// and not by one on empty map. The next click on the map clears it without opening a menu, and the
// click after that works as usual.
TEST_F(CampaignMapScreenTest, ARightClickOnALocationSwallowsTheNextClickEvenWithoutInput) {
    addLocation(100, 100);
    setCampaignMapInput(false);
    send(event(ui::kEventRightDown, 0, 500, 500));
    EXPECT_FALSE(campaignMapView().swallowNextClick);
    send(event(ui::kEventRightDown, 0, 110, 90));
    EXPECT_TRUE(campaignMapView().swallowNextClick);
    setCampaignMapInput(true);
    send(event(ui::kEventClick, kMapAreaControl, 100, 100));
    EXPECT_FALSE(campaignMapView().swallowNextClick);
    EXPECT_EQ(locationMenu().location, -1);
    send(event(ui::kEventClick, kMapAreaControl, 100, 100));
    EXPECT_EQ(locationMenu().location, 0);
}

// Rows are numbered with the actions first, then information, then leave. buttonRows gives the row
// behind each button, or -1 for a button without one, while leaveRow is the number of a button and
// not of a row.
TEST_F(CampaignMapScreenTest, MenuRowsLeaveAGapBeforeTheLeaveRowAndOfferOnlyRowsWithAButton) {
    const int here = addLocation(100, 100), there = addLocation(400, 100), unknown = addLocation(700, 100, false);
    c().currentLocation = static_cast<int16_t>(here);
    // An unknown location has no rows and opens no menu.
    openLocationMenu(unknown, 10, 10);
    EXPECT_EQ(locationMenu().location, -1);

    // Another known location: information, then leave one button lower.
    openLocationMenu(there, 300, 300);
    // A reference to the global menu, so the checks after the second opening read the new contents
    // through it.
    const LocationMenu& menu = locationMenu();
    // With no actions to offer here, row 0 is information and row 1 is leave. Leave sits on button
    // 2, because button 1 is the gap.
    EXPECT_EQ(menu.rowCount, 2);
    EXPECT_EQ(menu.leaveRow, 2);
    EXPECT_EQ(menu.buttonRows[0], 0);
    EXPECT_EQ(menu.buttonRows[1], -1);
    EXPECT_EQ(menu.buttonRows[2], 1);
    EXPECT_EQ(menu.icons[0], 10);
    EXPECT_EQ(menu.icons[2], -1);

    // Nine actions: seven fit before the information row and the leave row's two buttons.
    for (int i = 0; i < 9; ++i) addAction(here, kActionMessage);
    openLocationMenu(here, 300, 300);
    // Seven actions, information and leave make nine. Actions 7 and 8 get no button, so button 6
    // is row 6 and button 7 jumps to row 9.
    EXPECT_EQ(menu.rowCount, 9);
    for (int b = 0; b < 7; ++b) EXPECT_EQ(menu.buttonRows[b], b);
    EXPECT_EQ(menu.buttonRows[7], 9);  // information
    EXPECT_EQ(menu.buttonRows[8], -1);
    EXPECT_EQ(menu.buttonRows[9], 10);  // leave
    EXPECT_EQ(menu.leaveRow, 9);
    EXPECT_EQ(menu.icons[7], 10);
}

// The top is the mouse less 40, not above 0. The lifted case fits a height of 68 plus 20 a row:
// eight rows take 228, so the top goes to 570 - 228 = 342. The left is the mouse less 117, or less
// 200 for the wide menu, not below 0. The narrow menu at 790 would start at 673 and is held at
// 564, while the wide one stays at 590.
TEST_F(CampaignMapScreenTest, MenuPositionAndWidth) {
    struct Case {
        int rows, mouseX, mouseY;
        bool wide;
        int x, y;
    };
    const Case cases[] = {
        {8, 300, 500, false, 183, 342},  // lifted so that every row fits
        {2, 50, 10, false, 0, 0},
        {2, 790, 200, false, 564, 160},
        {2, 790, 200, true, 590, 160},
        {2, 150, 200, true, 0, 160},
        {3, 300, 482, false, 183, 442},  // 570 - 128: still fits
        {3, 300, 300, false, 183, 260},
    };
    for (const Case& k : cases) {
        // Start at -1, a value no case expects, so an output that is not written shows up.
        int x = -1, y = -1;
        locationMenuPosition(k.rows, k.mouseX, k.mouseY, k.wide, x, y);
        EXPECT_EQ(x, k.x) << k.rows << " rows at " << k.mouseX << "," << k.mouseY;
        EXPECT_EQ(y, k.y) << k.rows << " rows at " << k.mouseX << "," << k.mouseY;
    }
    // The wide menu needs both a text of at least 166 pixels and a language number other than 0.
    // With number 0 even 400 pixels keep the narrow one.
    EXPECT_TRUE(wideLocationMenu(166, 1));
    EXPECT_FALSE(wideLocationMenu(165, 1));
    EXPECT_FALSE(wideLocationMenu(400, 0));
}

// Each row is given the road as destination, so a type whose icon depends on the route takes the
// one for land. The port's link has land 0, and a travel row to it gets 5.
TEST_F(CampaignMapScreenTest, RowIconsFollowTheTypeTheRouteAndTheBattleMap) {
    const int here = addLocation(0, 0), port = addLocation(10, 0), road = addLocation(20, 0);
    link(here, port, false);
    link(here, road, true);
    c().currentLocation = static_cast<int16_t>(here);
    // Two maps make index 1 valid and 7 invalid. Only a battle on a map marked random gets icon 9.
    // Map 0, which is not random, and the indexes -1 and 7 give the ordinary 3.
    c().mapCount = 2;
    c().maps[1].random = 1;
    const int expected[] = {0, 1, 2, 3, 10, 4, 7, 8, -1, 6};
    for (int type = 0; type < 10; ++type) {
        LocationAction row;
        row.type = type;
        row.destination = static_cast<int16_t>(road);
        EXPECT_EQ(actionIcon(row), expected[type]) << type;
    }
    LocationAction row;
    row.type = kActionTravel;
    row.destination = static_cast<int16_t>(port);
    EXPECT_EQ(actionIcon(row), 5);
    row.type = kActionBattle;
    for (const auto& [map, icon] : {std::pair{1, 9}, {0, 3}, {-1, 3}, {7, 3}}) {
        row.battle.map = static_cast<int16_t>(map);
        EXPECT_EQ(actionIcon(row), icon) << map;
    }
    // A type beyond the ten in the table gives -1, no icon, and does not read past anything.
    row.type = 12;
    EXPECT_EQ(actionIcon(row), -1);
}

TEST_F(CampaignMapScreenTest, ChosenRowsAndMenuButtonsStartTheirDialogs) {
    const int here = addLocation(100, 100);
    c().currentLocation = static_cast<int16_t>(here);
    for (int type : {kActionItem, kActionMercenary, kActionXp, kActionRetinue}) addAction(here, type);
    // runLocationAction takes only a row, so the location has to be in the menu already. It is set
    // directly, without opening a menu.
    locationMenu().location = static_cast<int16_t>(here);
    CampaignDialogOpeners& o = campaignDialogOpeners();
    // An opener left unset does nothing.
    runLocationAction(0);
    o.openMerchant = [](int l, int r) { calls.push_back("merchant " + std::to_string(l) + " " + std::to_string(r)); };
    o.openTavern = [](int l, int r) { calls.push_back("tavern " + std::to_string(l) + " " + std::to_string(r)); };
    o.openTraining = [](int l, int r) { calls.push_back("training " + std::to_string(l) + " " + std::to_string(r)); };
    o.openRecruit = [](int l, int r) { calls.push_back("recruit " + std::to_string(l) + " " + std::to_string(r)); };
    // The openers get the location and the row. Rows 4 and 5 lie past the four actions and add no
    // call.
    for (int row = 0; row < 6; ++row) runLocationAction(row);
    EXPECT_EQ(calls, (std::vector<std::string>{"merchant 0 0", "tavern 0 1", "training 0 2", "recruit 0 3"}));

    calls.clear();
    o.openJournal = [] { calls.push_back("journal"); };
    o.openOptions = [] { calls.push_back("options"); };
    o.openEquipment = [] { calls.push_back("equipment"); };
    campaignHooks().openHeroSheet = [] { calls.push_back("hero sheet"); };
    // The hook records whether the map is still open when it runs. The expected "quit" shows that
    // the map is closed before the hook is called.
    campaignHooks().quitToMainMenu = [] { calls.push_back(isCampaignMapOpen() ? "quit while open" : "quit"); };
    campaignMapView().open = true;
    // 9999 belongs to no button and must add nothing to the list.
    for (int control : {kJournalButton, kOptionsButton, kEquipmentButton, kHeroSheetButton, kQuitButton, 9999}) {
        ui::InterfaceEvent e = event(ui::kEventClick, control);
        campaignMenuEvents(e);
    }
    // Gives the second "journal" of the list. The capital J after it comes with input off and is
    // ignored.
    send(event(ui::kEventKey, 'j'));
    setCampaignMapInput(false);
    send(event(ui::kEventKey, 'J'));
    EXPECT_EQ(calls, (std::vector<std::string>{"journal", "options", "equipment", "hero sheet", "quit", "journal"}));
}

// The two locations are linked from both ends, which must still give one line. The line runs 11
// pixels right of and below the map points, so (100, 100) is sampled at (111, 111) and (300, 100)
// near (311, 111).
TEST_F(CampaignMapScreenTest, LinksAreShadedFromEndToEndAndDrawnOncePerPair) {
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("", 16, 16)};
    ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1));
    harness.fillGraphic(0, 0);
    core::appGlobals().display = harness.display.get();

    const int right = addLocation(300, 100), left = addLocation(100, 100), hidden = addLocation(100, 400, false);
    link(left, right);
    link(right, left);
    link(left, hidden);
    // A link whose location is -1 must be passed over before it is used as an index.
    c().locations[left].links[c().locations[left].linkCount++].location = -1;  // unresolved
    c().currentLocation = static_cast<int16_t>(left);
    drawCampaignMap();
    // Colours are built in the display's own format, so they can be compared with the pixels
    // exactly.
    const auto colour = [](int r, int g, int b) { return gfx::buildColour(r, g, b, false); };
    // The left end (current, standing 0) to the right end (linked, standing 1).
    EXPECT_EQ(harness.backPixel(111, 111), colour(181, 0, 0));
    EXPECT_EQ(harness.backPixel(111, 110), colour(181, 0, 0));
    EXPECT_EQ(harness.backPixel(311, 112), colour(99, 0, 0));
    // The translucent edge under the half black line; nothing beyond it.
    const uint16_t edge = harness.backPixel(200, 109);
    EXPECT_NE(edge, 0);
    // The shift leaves the red bits of an Rgb565 pixel. 140 is the middle of 181 and 99, the shade
    // near the middle of the line, and the edge has to be darker because it is mixed with the
    // black below.
    EXPECT_LT(edge >> 11, colour(140, 0, 0) >> 11);
    // Rows 108 and 114 stay black, so the line with its edges lies within rows 109 to 113 here.
    EXPECT_EQ(harness.backPixel(200, 108), 0);
    EXPECT_EQ(harness.backPixel(200, 114), 0);
    // No link towards the unknown location.
    EXPECT_EQ(harness.backPixel(111, 300), 0);

    // Scrolled, the link moves with the view.
    harness.fillGraphic(0, 0);
    // The left end moves from 111 to 61. The right end moves to about 261, so the old place at 311
    // must now be empty. The refill above removes the first drawing, which would hide this.
    campaignMapView().scrollX = 50;
    drawCampaignMap();
    EXPECT_EQ(harness.backPixel(61, 111), colour(181, 0, 0));
    EXPECT_EQ(harness.backPixel(111 + 200, 111), 0);
}

// The screen's windows over the demo interface: each added unless the demo has it.
datakit::InterfaceSource mapWindows() {
    using namespace datakit;
    InterfaceSource s = demoInterface();
    // Returns without adding when the screen number is already present, so the demo interface's
    // own window is kept and no number occurs twice.
    const auto add = [&s](int number, std::vector<XciPlacement> placements) {
        for (const XciScreen& screen : s.screens)
            if (screen.number == number) return;
        s.screens.push_back(xciScreen(number, "map", std::move(placements), kScreenKeys | kScreenTicks));
    };
    const auto button = [&s](int id) { addControlOnce(s, captionButtonControl(id, "button", 100, 20, -1, 0)); };
    for (int id : {kMapAreaControl, kCampaignMenuButton, kMenuRowButton, kWideMenuRowButton, kBonusListButton, kJournalButton,
                   kAttitudesButton, kOptionsButton, kQuitButton, kHeroSheetButton, kEquipmentButton, kHintsButton})
        button(id);
    addControlOnce(s, labelControl(kMapStatusLabel, "lines", 200, 2));
    addControlOnce(s, labelControl(kMapStatusLine, "status", 600, 2));
    // The same label stands twice, told apart by index: 0 shows the crowns and 1 the date. Tests
    // read them by these indexes.
    add(kCampaignMapScreen, {{kMapAreaControl, 0, 0, 0, 1}, {kCampaignMenuButton, 0, 700, 0, 2}, {kMapStatusLabel, 0, 0, 560, 2},
                             {kMapStatusLabel, 1, 300, 560, 2}, {kMapStatusLine, 0, 0, 580, 2}});
    add(kMenuCatcherScreen, {{kMapAreaControl, 0, 0, 0, 1}});
    std::vector<XciPlacement> campaignMenu;
    // Each button is placed 20 pixels below the one before, worked out from the number already in
    // the list.
    for (int id : {kMapAreaControl, kBonusListButton, kJournalButton, kAttitudesButton, kOptionsButton, kQuitButton,
                   kHeroSheetButton, kEquipmentButton, kHintsButton})
        campaignMenu.push_back({id, 0, 0, static_cast<int32_t>(campaignMenu.size()) * 20, 1});
    add(kCampaignMenuScreen, campaignMenu);
    // The narrow and the wide menu differ in their row button. Both hold kMenuRows of them,
    // numbered from the top, and that index is what the menu's events carry.
    for (const auto& [screen, row] : {std::pair{kLocationMenuScreen, kMenuRowButton}, {kWideLocationMenuScreen, kWideMenuRowButton}}) {
        std::vector<XciPlacement> rows;
        for (int i = 0; i < kMenuRows; ++i) rows.push_back({row, i, 10, 30 + 20 * i, 1});
        add(screen, rows);
    }
    // Texts are found by their place in the group, so the empty ones must stay to keep the others
    // at their numbers. The default status line is put together from two neighbours, "Choose a
    // place" and " on the map".
    setStringGroup(s, 313, {"", "Year %d, day %d", "%d crowns", "Choose a place", " on the map", "About this place", "", "Hero"});
    setStringGroup(s, 285, {"", "Leave"});
    setStringGroup(s, 327, {"", "Close the menu", "", "", "Journal", "Bonuses", "Attitudes", "Options"});
    return s;
}

// Adds real windows to the plain fixture: a display, an interface read from files and the open map
// screen. Tests still call the handlers directly, then read the results from the controls.
class CampaignMapWindowsTest : public CampaignMapScreenTest {
protected:
    // The base resets the campaign first. The strings are written under English and the interface
    // file beside that folder, so the language folder has to be set before the interface is
    // opened. The map screen comes last, since it is opened from that interface.
    void SetUp() override {
        CampaignMapScreenTest::SetUp();
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 16, 16)};
        ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1));
        folder.makeFolder("English");
        const std::string file = folder / "Test.xci";
        ASSERT_TRUE(datakit::writeInterface(file, folder / "English/XCIStrings35DR.txt", mapWindows()));
        manager.setLanguageFolder((folder / "English/").c_str());
        ASSERT_TRUE(manager.openInterface(file.c_str(), harness.display.get(), ui::onCustomDraw)) << manager.lastError;
        core::appGlobals().interface = &manager;
        // Takes 8 pixels a character in place of real font metrics, so the menu's width can be
        // worked out by hand. A null text gives -1.
        core::setTextWidthSource([](int, const char* text) { return text ? 8 * static_cast<int>(std::strlen(text)) : -1; });
        ASSERT_TRUE(manager.openScreen(kCampaignMapScreen, 0, 0, kCampaignMapDepth, campaignMapEvents));
    }
    // The interface is closed while its display still exists, and the width source and the
    // language number, both global, go back to their defaults before the base cleans up.
    void TearDown() override {
        manager.closeInterface();
        core::appGlobals().interface = nullptr;
        core::setTextWidthSource(nullptr);
        core::languageSelection().number = 0;
        CampaignMapScreenTest::TearDown();
    }
    // A missing control gives "(none)", which cannot be taken for a control with empty text. state
    // uses -99 for the same purpose.
    std::string text(int screen, int id, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, id, index);
        return c ? c->text : "(none)";
    }
    int state(int screen, int id, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, id, index);
        return c ? c->state : -99;
    }
    std::string status() { return text(kCampaignMapScreen, kMapStatusLine); }

    testsupport::TempFolder folder;
    // Declared before the manager, which draws on its display, so it is destroyed after it.
    gfxtest::DisplayHarness harness;
    ui::InterfaceManager manager;
};

// The day count runs on across years: day 400 is shown as day 36 of its year. The refresh also
// replaces the earlier status text with the default.
TEST_F(CampaignMapWindowsTest, StatusLinesShowTheDateTheCrownsAndTheDefaultText) {
    c().day = 400;
    c().crowns = 75;
    setCampaignStatusText("something");
    refreshCampaignStatus(false);
    EXPECT_EQ(text(kCampaignMapScreen, kMapStatusLabel, 1), "Year 3801, day 36");
    EXPECT_EQ(text(kCampaignMapScreen, kMapStatusLabel, 0), "75 crowns");
    EXPECT_EQ(status(), "Choose a place on the map");
}

TEST_F(CampaignMapWindowsTest, LocationMenuButtonsHintsAndLeaving) {
    const int here = addLocation(100, 100);
    c().currentLocation = static_cast<int16_t>(here);
    const int sign = addAction(here, kActionMessage);
    copyField(c().actions[sign].label, "Read the sign");
    copyField(c().actions[sign].help, "An old sign by the road");
    openLocationMenu(here, 300, 300);
    ASSERT_TRUE(manager.isScreenOpen(kLocationMenuScreen));
    EXPECT_TRUE(manager.isScreenOpen(kMenuCatcherScreen));
    // Button 2 is the gap and button 4 has no row: both are blank with state 3. Leave is therefore
    // button 3, the index used for the hover and the click below.
    const std::pair<std::string, int> rows[] = {{"Read the sign", 0}, {"About this place", 0}, {"", 3}, {"Leave", 0}, {"", 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(text(kLocationMenuScreen, kMenuRowButton, i), rows[i].first) << i;
        EXPECT_EQ(state(kLocationMenuScreen, kMenuRowButton, i), rows[i].second) << i;
    }
    const auto hover = [](int control, int index) {
        ui::InterfaceEvent e = event(ui::kEventHighlightChanged, control, 0, 0, index);
        locationMenuEvents(e);
    };
    // An action row shows the action's own help text, leave shows a text from the strings, and
    // leaving the buttons (control -1) clears the line.
    hover(kMenuRowButton, 0);
    EXPECT_EQ(status(), "An old sign by the road");
    hover(kMenuRowButton, 3);
    EXPECT_EQ(status(), "Close the menu");
    hover(-1, -1);
    EXPECT_EQ(status(), "");
    // Leaving closes the menu and the catcher window opened with it, and puts the default status
    // text back.
    ui::InterfaceEvent leave = event(ui::kEventClick, kMenuRowButton, 0, 0, 3);
    locationMenuEvents(leave);
    EXPECT_FALSE(manager.isScreenOpen(kLocationMenuScreen));
    EXPECT_FALSE(manager.isScreenOpen(kMenuCatcherScreen));
    EXPECT_EQ(status(), "Choose a place on the map");

    // A long label in another language than the first opens the wide menu.
    copyField(c().actions[sign].label, "Read the weathered old sign");
    // Both conditions for the wide menu now hold: the label has 27 characters, 27 * 8 = 216 pixels
    // against the 166 needed, and the language number is not 0.
    core::languageSelection().number = 1;
    openLocationMenu(here, 300, 300);
    EXPECT_TRUE(manager.isScreenOpen(kWideLocationMenuScreen));
    // The wide menu starts 200 pixels left of the mouse, 300 - 200 = 100.
    EXPECT_EQ(locationMenu().x, 100);
    EXPECT_EQ(text(kWideLocationMenuScreen, kWideMenuRowButton, 0), "Read the weathered old sign");
    ui::InterfaceEvent escape = event(ui::kEventKey, kKeyEscape);
    locationMenuEvents(escape);
    EXPECT_FALSE(manager.isScreenOpen(kWideLocationMenuScreen));
}

TEST_F(CampaignMapWindowsTest, CampaignMenuHoverTextsAndClosing) {
    ui::InterfaceEvent open = event(ui::kEventClick, kCampaignMenuButton);
    campaignMapEvents(open);
    ASSERT_TRUE(manager.isScreenOpen(kCampaignMenuScreen));
    EXPECT_EQ(state(kCampaignMenuScreen, kQuitButton), 0);
    // The map area behind the buttons brings back the default text, while no control at all (-1)
    // empties the line.
    const std::pair<int, std::string> hovers[] = {
        {kBonusListButton, "Bonuses"}, {kJournalButton, "Journal"}, {kMapAreaControl, "Choose a place on the map"}, {-1, ""}};
    for (const auto& [control, expected] : hovers) {
        ui::InterfaceEvent e = event(ui::kEventHighlightChanged, control);
        campaignMenuEvents(e);
        EXPECT_EQ(status(), expected) << control;
    }
    // A click beside the buttons, on the map area, closes this menu and leaves the map screen
    // open.
    ui::InterfaceEvent click = event(ui::kEventClick, kMapAreaControl);
    campaignMenuEvents(click);
    EXPECT_FALSE(manager.isScreenOpen(kCampaignMenuScreen));
    EXPECT_TRUE(manager.isScreenOpen(kCampaignMapScreen));
}

// Runs without the fixtures, so it saves the folder paths and puts the globals back itself. The
// paths must point at the demo set before the archive manager starts, and the archives must be
// published before the map opens.
TEST(CampaignMapOpening, OpensTheHerosCampaignCentredOnItsStart) {
    testsupport::TempFolder install, user, temp, config;
    const core::FolderPaths saved = core::folderPaths();
    ASSERT_TRUE(datakit::writeDemoSet(install.path()));
    std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", install.path().c_str());
    std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", user.path().c_str());
    std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", temp.path().c_str());
    platform::setConfigFolderOverride(config.path());
    core::ArchiveManager archives;
    ASSERT_TRUE(archives.initArchiveManager());
    core::appGlobals().archives = &archives;
    rules::currentHero().clear();
    rules::currentHero().setName("Aldric");
    campaignMapView() = CampaignMapView{};
    // A leftover position that opening the map has to replace. The check below expects the start
    // location's centred value.
    campaignMapView().scrollX = 17;

    openCampaignMap("Aldric");
    EXPECT_TRUE(isCampaignMapOpen());
    EXPECT_TRUE(campaignMapView().inputEnabled);
    EXPECT_STREQ(campaignState().name, "Aldric");
    const int start = findLocation("LOC_GREYHOLM");
    // Stops the test if the location is not found, because start is used as an index below.
    ASSERT_GE(start, 0);
    EXPECT_EQ(campaignState().currentLocation, start);
    const CampaignLocation& l = campaignState().locations[start];
    // The same centring and limits as in the tests above: 400 and 300 off the location, held
    // within 0 to 400 and 0 to 600.
    EXPECT_EQ(campaignMapView().scrollX, std::clamp(l.x - 400, 0, 400));
    EXPECT_EQ(campaignMapView().scrollY, std::clamp(l.y - 300, 0, 600));
    closeCampaignMap();
    EXPECT_FALSE(isCampaignMapOpen());

    resetCampaign();
    rules::currentHero().clear();
    // The archive manager is a local, so the global pointer to it is cleared before it goes out of
    // scope.
    core::appGlobals().archives = nullptr;
    platform::setConfigFolderOverride("");
    core::folderPaths() = saved;
}

}  // namespace
