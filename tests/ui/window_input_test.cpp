// Keys and clicks sent to the real window on a virtual X screen reach the demo interface's popup
// menu and the front-end backdrop as their events.
#include "datakit/interface_writer.h"
#include "gfx/display_fixture.h"
#include "support/virtual_screen.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<ui::InterfaceEvent> backdropEvents;
int pickedLine = -2;

int onBackdrop(ui::InterfaceEvent& event) {
    backdropEvents.push_back(event);
    return 0;
}

std::vector<int> keyCodes() {
    std::vector<int> codes;
    for (const ui::InterfaceEvent& e : backdropEvents) {
        if (e.kind == ui::kEventKey) codes.push_back(e.control);
    }
    return codes;
}

TEST(WindowInput, KeysAndClicksReachTheDemoInterface) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    gfxtest::DisplayHarness harness;
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(harness.folder.path()));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("", 8, 8)};
    ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1)) << harness.display->lastError;
    harness.folder.makeFolder("English");
    ASSERT_TRUE(datakit::writeDemoInterface(harness.folder.path()));
    ui::InterfaceManager manager;
    manager.setLanguageFolder((harness.folder.path() + "/English/").c_str());
    ASSERT_TRUE(manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), nullptr));
    backdropEvents.clear();
    pickedLine = -2;
    ASSERT_TRUE(manager.openBackdrop(0, onBackdrop));
    ASSERT_TRUE(manager.openPopupMenu("alpha\nbeta\ngamma", 100, 100, [](int line, int, int, int) { pickedLine = line; }, 0, 0, 0));

    // The window's messages go through the interface as the main window procedure hands them on.
    auto pumpFor = [&](int milliseconds, auto done) {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            platform::Message m;
            while (platform::messageQueue().peek(m, true)) {
                if (m.message == platform::WM_TIMER) continue;  // ticks are not looked at here
                manager.translateWindowMessage(m.window, m.message, m.wParam, m.lParam);
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    pumpFor(300, [] { return false; });  // the window settles
    ASSERT_EQ(screen.run("xdotool mousemove 110 140"), 0);
    EXPECT_TRUE(pumpFor(3000, [&] { return manager.popupHighlight() == 2; }));
    ASSERT_EQ(screen.run("xdotool click 1"), 0);
    EXPECT_TRUE(pumpFor(3000, [] { return pickedLine != -2; }));
    EXPECT_EQ(pickedLine, 2);  // the third line, 18 pixels each from the menu's top at 100
    EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));

    ASSERT_EQ(screen.run("xdotool key F12 shift+Tab ctrl+5 KP_7 x"), 0);
    // The Shift and Ctrl keys themselves have codes 16 and 17; keypad 7 also types its digit.
    const std::vector<int> expected = {277, 16, 11, 17, 305, 507, '7', 'x'};
    EXPECT_TRUE(pumpFor(3000, [&] { return keyCodes().size() >= expected.size(); }));
    EXPECT_EQ(keyCodes(), expected);
    bool shiftFlag = false;
    for (const ui::InterfaceEvent& e : backdropEvents) {
        if (e.kind == ui::kEventKey && e.control == 11) shiftFlag = (e.flags & ui::kFlagShift) != 0;
    }
    EXPECT_TRUE(shiftFlag);

    // A left press and release on nothing: the backdrop's down, press, up and click.
    backdropEvents.clear();
    ASSERT_EQ(screen.run("xdotool mousemove 600 500 click 1"), 0);
    auto kinds = [] {
        std::vector<int> k;
        for (const ui::InterfaceEvent& e : backdropEvents) {
            if (e.kind != ui::kEventMove) k.push_back(e.kind);
        }
        return k;
    };
    EXPECT_TRUE(pumpFor(3000, [&] { return kinds().size() >= 4; }));
    const std::vector<int> clickKinds = {ui::kEventLeftDown, ui::kEventPress, ui::kEventLeftUp, ui::kEventClick};
    EXPECT_EQ(kinds(), clickKinds);
    manager.closeInterface();
    harness.display->closeDisplay();
    harness.display.reset();
}

}  // namespace
