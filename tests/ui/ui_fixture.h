/*
 * Writes a small interface to a temporary folder, opens it with a real manager and drives it
 * through window messages, so a test takes the same path as input to a real window. What the
 * handlers receive goes into one shared list, which the tests read back by screen, kind or
 * control. The order in SetUp matters: the display opens first, then the interface file is
 * written, then the manager opens that file on the display.
 */
#pragma once
// An interface opened over a headless 800 x 600 display, with a test screen of every control kind
// that takes input, an overlapping screen, a screen with a placement that has no definition and a
// backdrop; events reaching the screens and the backdrop are recorded.
#include "datakit/interface_writer.h"
#include "gfx/display_fixture.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace uitest {

constexpr int kMain = 1, kOverlay = 2, kBroken = 3;
constexpr int kButton = 100, kCheck = 101, kHold = 102, kSlider = 103, kNumber = 104, kList = 105, kPicture = 107,
              kRadio = 108, kScroll = 109, kWide = 200, kHigh = 201;

struct Recorded {
    int screen;  // 0 for the backdrop
    ui::InterfaceEvent event;
};

// A static inside an inline function is one object for the whole program, so handlers and tests in
// different source files see the same list. It outlives a test, which is why SetUp clears it.
inline std::vector<Recorded>& recorded() {
    static std::vector<Recorded> events;
    return events;
}

// The screen number is a template argument, so each instance is a plain function that needs no
// extra data to say whose event it stored.
template <int Screen>
int record(ui::InterfaceEvent& event) {
    recorded().push_back(Recorded{Screen, event});
    return 0;
}

inline datakit::XciControl control(int id, int kind, int style, int width, int height) {
    datakit::XciControl c;
    c.id = id;
    c.kind = kind;
    c.style = style;
    c.width = width;
    c.height = height;
    return c;
}

inline datakit::InterfaceSource testInterface() {
    using datakit::XciPlacement;
    datakit::InterfaceSource s;
    datakit::XciControl check = control(kCheck, 0, 1, 80, 20);
    check.hotkey = 'c';
    datakit::XciControl slider = control(kSlider, 2, 8, 16, 100);
    slider.maximum = 10;
    slider.pageStep = 3;
    slider.keyboard = true;
    datakit::XciControl number = control(kNumber, 1, 6, 60, 16);
    number.numeric = true;
    number.minimum = 10;
    number.maximum = 20;
    number.maxLength = 5;
    // Lines of 12 in a height of 60 make five rows. The list covers x 100 to 200, and the bar
    // named by linkedId stands beside it at x 202 with the same height.
    datakit::XciControl list = control(kList, 3, 10, 100, 60);
    list.lineHeight = 12;
    list.hasScrollBar = true;
    list.linkedId = kScroll;
    datakit::XciControl scroll = control(kScroll, 2, 8, 16, 60);
    // One definition placed twice on the main screen, at y 10 and y 40, which gives group 5 two
    // buttons.
    datakit::XciControl radio = control(kRadio, 0, 0, 20, 20);
    radio.radioGroup = 5;
    s.controls = {control(kButton, 0, 3, 80, 20), check, control(kHold, 0, 5, 40, 40), slider, number, list,
                  control(kPicture, 7, 22, 30, 30), radio, control(kWide, 0, 4, 100, 100), control(kHigh, 0, 4, 50, 50), scroll};
    datakit::XciScreen main;
    main.number = kMain;
    main.moves = main.ticks = main.keys = true;
    main.placements = {XciPlacement{kButton, 0, 10, 10, 0, 0, 0},  XciPlacement{kCheck, 0, 10, 40, 0, 0, 0},
                       XciPlacement{kHold, 0, 10, 70, 0, 0, 0},    XciPlacement{kSlider, 0, 200, 10, 0, 0, 0},
                       XciPlacement{kNumber, 0, 10, 120, 0, 0, 0}, XciPlacement{kList, 0, 100, 150, 0, 0, 0},
                       XciPlacement{kPicture, 0, 5, 5, 9, 0, 0},   XciPlacement{kRadio, 0, 300, 10, 0, 0, 0},
                       XciPlacement{kRadio, 1, 300, 40, 0, 0, 0},  XciPlacement{kScroll, 0, 202, 150, 0, 0, 0}};
    datakit::XciScreen overlay;
    overlay.number = kOverlay;
    // The wide controls cover 0 to 100 and 20 to 120 on both axes and the high one 40 to 90, so
    // the point 50, 50 lies in all three and 10, 10 in the first alone.
    overlay.placements = {XciPlacement{kWide, 0, 0, 0, 1, 0, 0}, XciPlacement{kWide, 1, 20, 20, 1, 0, 0},
                          XciPlacement{kHigh, 0, 40, 40, 2, 0, 0}};
    datakit::XciScreen broken;
    broken.number = kBroken;
    broken.placements = {XciPlacement{kButton, 0, 0, 0, 0, 0, 0}, XciPlacement{999, 0, 0, 0, 0, 0, 0}};
    s.screens = {main, overlay, broken};
    datakit::XciBackdrop backdrop;
    backdrop.kind = 4;
    backdrop.moves = backdrop.ticks = backdrop.keys = true;
    s.backdrops = {backdrop};
    return s;
}

class InterfaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        recorded().clear();
        platform::setAsyncKeyFlags(0);
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 64, 200)};
        // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs, so
        // closeInterface can meet a manager that opened nothing.
        ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1)) << harness.display->lastError;
        const std::string file = harness.folder / "Test.xci";
        ASSERT_TRUE(datakit::writeInterface(file, harness.folder / "XCIStrings35DR.txt", testInterface()));
        manager.setLanguageFolder((harness.folder.path() + "/").c_str());
        ASSERT_TRUE(manager.openInterface(file.c_str(), harness.display.get(), nullptr)) << manager.lastError;
        window = harness.display->mainWindowHandle();
    }
    void TearDown() override {
        manager.closeInterface();
        platform::setAsyncKeyFlags(0);
    }

    intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return manager.translateWindowMessage(window, message, wParam, lParam);
    }
    // Packs y above x as mouse messages do: 10, 40 becomes 40 * 65536 + 10. The cast to 16 bits
    // keeps a negative x from spilling into y.
    static intptr_t point(int x, int y) { return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x)); }
    void move(int x, int y) { send(platform::WM_MOUSEMOVE, 0, point(x, y)); }
    void press(int x, int y) { send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, point(x, y)); }
    void release(int x, int y) { send(platform::WM_LBUTTONUP, 0, point(x, y)); }
    void click(int x, int y) {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    void tick() { send(platform::WM_TIMER, ui::kInterfaceTimerId); }
    // The modifiers stay set after the call, until the next key() or TearDown.
    void key(uint32_t virtualKey, uint32_t modifiers = 0) {
        platform::setAsyncKeyFlags(modifiers);
        send(platform::WM_KEYDOWN, virtualKey);
    }
    void typeChar(uint32_t ch) { send(platform::WM_CHAR, ch); }
    int usedLayers() const {
        int n = 0;
        for (int i = 0; i < gfx::kLayerRecords; ++i) n += harness.display->layer(i) ? 1 : 0;
        return n;
    }
    // The kinds of the recorded events of one screen (0 the backdrop), in order.
    static std::vector<int> kinds(int screen, int control = -2) {
        // A control of -2 matches any control, so -1 can still be asked for as an exact value.
        std::vector<int> out;
        for (const Recorded& r : recorded()) {
            if (r.screen == screen && (control == -2 || r.event.control == control)) out.push_back(r.event.kind);
        }
        return out;
    }
    static std::vector<Recorded> of(int screen, int kind) {
        std::vector<Recorded> out;
        for (const Recorded& r : recorded()) {
            if (r.screen == screen && r.event.kind == kind) out.push_back(r);
        }
        return out;
    }

    // Declared before the manager and therefore destroyed after it, because the manager is given a
    // raw pointer to the harness's display.
    gfxtest::DisplayHarness harness;
    ui::InterfaceManager manager;
    platform::WindowHandle window = nullptr;
};

}  // namespace uitest
