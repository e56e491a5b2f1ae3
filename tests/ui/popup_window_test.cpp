// The popup base: placement by the screen width, the slot's one popup, closing from inside any
// handler, the object information popup under the pointer, the close button's looks and the help
// balloon's layout and pixels.
#include "popup_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "ui/control_panel.h"

namespace {

using Log = std::vector<std::string>;
using popuptest::PopupFixture;

// A popup that notes its handlers, draws and end; `closer` closes it from inside a handler of
// that name, after which it reads its own fields and asks the slot for more.
class NotingPopup : public ui::PopupWindow {
public:
    NotingPopup(std::string name, Log& log) : ui::PopupWindow(200, 150, 100, 100), name_(std::move(name)), log_(log) {}
    ~NotingPopup() override { log_.push_back("destroy " + name_); }

    bool onMouseMove(const ui::InterfaceEvent& e) override { return handle("move", e); }
    bool onButtonDown(const ui::InterfaceEvent& e) override { return handle("press", e); }
    bool onButtonUp(const ui::InterfaceEvent& e) override { return handle("release", e); }
    bool onTick(const ui::InterfaceEvent& e) override { return handle("tick", e); }
    bool onKey(const ui::InterfaceEvent& e) override { return handle("key", e); }
    void checkSubject() override { handle("subject", {}); }
    void draw(int, int, int, int) override { log_.push_back("draw " + name_); }

    std::string closer;
    std::function<void()> afterClose;

private:
    bool handle(const char* what, const ui::InterfaceEvent&) {
        log_.push_back(std::string(what) + " " + name_);
        if (closer != what) return false;
        ui::closeAndRestorePanel();
        // The popup is out of the slot but alive: its fields still read, nothing reaches it.
        log_.push_back("closed " + name_ + (ui::openPopupWindow() ? " slot open" : " slot empty"));
        if (afterClose) afterClose();
        return true;
    }

    std::string name_;
    Log& log_;
};

class PopupWindowTest : public PopupFixture {
protected:
    Log log;
};

TEST_F(PopupWindowTest, MinusOnePlacesThePopupByTheScreenWidth) {
    struct Case {
        int screenWidth, x, y;
    };
    for (const Case& c : {Case{800, 460, 40}, Case{1024, 684, 120}, Case{1280, 924, 332}, Case{1600, 1084, 420},
                          Case{640, 460, 40}}) {
        build(c.screenWidth);
        const ui::PopupWindow popup(300, 200, -1, 999);
        EXPECT_EQ(popup.x, c.x) << c.screenWidth;
        EXPECT_EQ(popup.y, c.y) << c.screenWidth;
        EXPECT_EQ(popup.width, 300);
        EXPECT_EQ(popup.popupKind, ui::kPopupNone);
    }
    const ui::PopupWindow placed(300, 200, 5, 999);
    EXPECT_EQ(placed.x, 5);
    EXPECT_EQ(placed.y, 999);
}

TEST_F(PopupWindowTest, ARefusedSecondPopupIsFreedAndTheFirstStays) {
    auto first = std::make_unique<NotingPopup>("first", log);
    ui::PopupWindow* open = first.get();
    EXPECT_EQ(ui::openPopup(std::move(first)), open);
    EXPECT_EQ(ui::openPopup(std::make_unique<NotingPopup>("second", log)), open);
    EXPECT_EQ(log, Log{"destroy second"});
    EXPECT_EQ(ui::openPopupWindow(), open);
    ui::closePopup();
    EXPECT_EQ(log.back(), "destroy first");
    EXPECT_EQ(ui::openPopupKind(), -1);

    // Without a game view nothing opens and the popup is freed.
    view::gameView() = nullptr;
    EXPECT_EQ(ui::openPopup(std::make_unique<NotingPopup>("lost", log)), nullptr);
    EXPECT_EQ(log.back(), "destroy lost");
}

// Under the address checker: a popup closing itself from any handler, and from the check after a
// panel notice, is freed only after the handler; while closed it gets no event and no draw, and
// a popup opened meanwhile takes the slot.
TEST_F(PopupWindowTest, ClosingFromAnyHandlerUsesNothingFreed) {
    ui::ControlPanel& panel = ui::createControlPanel();
    const std::vector<std::pair<std::string, std::function<bool()>>> handlers = {
        {"move", [&] { return slot().pointerMove(event(ui::kEventMove, 150, 150)); }},
        {"press", [&] { return slot().buttonDown(event(ui::kEventPress, 150, 150)); }},
        {"release", [&] { return slot().buttonUp(event(ui::kEventClick, 150, 150)); }},
        {"tick", [&] { return slot().tick(event(ui::kEventTick, 150, 150)); }},
        {"key", [&] { return slot().key(event(ui::kEventKey, 0, 0, 27)); }},
        {"subject",
         [&] {
             ui::onPanelNotification(panel, ui::PanelNotice{9, 0, 0});
             return true;
         }},
    };
    for (const auto& [name, run] : handlers) {
        log.clear();
        auto popup = std::make_unique<NotingPopup>("p", log);
        popup->closer = name;
        popup->afterClose = [&] {
            // Everything the game does meanwhile passes the closed popup by.
            slot().draw(-1, -1, -1, -1);
            slot().key(event(ui::kEventKey, 0, 0, 'a'));
            slot().checkSubject();
            ui::openPopup(std::make_unique<NotingPopup>("next", log));
        };
        slot().openPopup(std::move(popup));
        EXPECT_TRUE(run()) << name;
        EXPECT_EQ(log, (Log{name + " p", "closed p slot empty", "destroy p"})) << name;
        ASSERT_NE(ui::openPopupWindow(), nullptr) << name;
        log.clear();
        slot().draw(-1, -1, -1, -1);
        EXPECT_EQ(log, Log{"draw next"}) << name;
        ui::closePopup();
    }
    ui::destroyControlPanel();
}

TEST_F(PopupWindowTest, OnlyHelpLevelTwoHidesTheInformationOverThePopup) {
    struct Case {
        int helpLevel;
        int x, y;
        bool hidden;
    };
    ui::PopupWindow popup(200, 150, 100, 100);
    for (const Case& c : {Case{1, 150, 150, false}, Case{2, 150, 150, true}, Case{2, 99, 150, false},
                          Case{2, 299, 249, true}, Case{3, 300, 150, false}}) {
        for (int kind : {ui::kEventMove, ui::kEventTick}) {
            core::preferences().helpLevel = static_cast<int16_t>(c.helpLevel);
            view_->overlays().infoPopup().setInfoPopup(1, "unit", nullptr, nullptr, nullptr, nullptr, 0, 0);
            view::infoPopupHideTime() = 0;
            const ui::InterfaceEvent e = event(kind, c.x, c.y);
            EXPECT_FALSE(kind == ui::kEventMove ? popup.onMouseMove(e) : popup.onTick(e));
            EXPECT_EQ(view::infoPopupHideTime() != 0, c.hidden) << c.helpLevel << " at " << c.x << ", " << c.y;
        }
    }
    EXPECT_TRUE(popup.onSetCursor(event(ui::kEventMove, 100, 100)));
    EXPECT_FALSE(popup.onSetCursor(event(ui::kEventMove, 300, 100)));
}

TEST_F(PopupWindowTest, CloseButtonLooks) {
    ui::PopupWindow popup(100, 100, 0, 0);
    ui::CloseButton button;
    struct Step {
        const char* what;
        uint8_t look, onButton, inside;
        bool closes;
    };
    const auto run = [&](const std::vector<Step>& steps) {
        button = {};
        for (const Step& s : steps) {
            const std::string what = s.what;
            bool closes = false;
            if (what == "over") button.hover(true);
            if (what == "off") button.hover(false);
            if (what == "press") closes = !button.press(popup);  // a press is always consumed
            if (what == "inside") button.pressedInside = 1;  // a press elsewhere in the popup
            if (what == "release over") closes = button.release(true);
            if (what == "release off") closes = button.release(false);
            EXPECT_EQ(button.look, s.look) << what;
            EXPECT_EQ(button.pressedOnButton, s.onButton) << what;
            EXPECT_EQ(button.pressedInside, s.inside) << what;
            EXPECT_EQ(closes, s.closes) << what;
        }
    };
    run({{"over", 1, 0, 0, false}, {"off", 0, 0, 0, false}, {"press", 2, 1, 1, false}, {"off", 1, 1, 1, false},
         {"off", 1, 1, 1, false}, {"over", 2, 1, 1, false}, {"release over", 2, 1, 1, true}});
    // Pressed and released off the button: nothing closes, the flags go, the look returns.
    run({{"press", 2, 1, 1, false}, {"off", 1, 1, 1, false}, {"release off", 1, 0, 0, false}, {"off", 0, 0, 0, false}});
    // Pressed elsewhere in the popup: moving over the button keeps its look; a release there does
    // not close.
    run({{"inside", 0, 0, 1, false}, {"over", 0, 0, 1, false}, {"release over", 0, 0, 0, false}, {"over", 1, 0, 0, false}});
}

// --- help balloons -------------------------------------------------------------------------------

struct BalloonCase {
    const char* text;
    int16_t x, y, width, height, anchorX, anchorY, tipX, tipY;
    const char* shown;
};

TEST_F(PopupWindowTest, BalloonLayoutFromItsText) {
    core::languageSelection().number = 0;
    const std::string sixteen = "abcdefghijklmnop";  // 128 pixels at 8 a character: one word a line
    std::string fourteenLines = "At(0,0) Corner(0) To(0,0) \"";
    for (int i = 0; i < 14; ++i) fourteenLines += sixteen + " ";
    fourteenLines += "\"";
    const BalloonCase cases[] = {
        {"At(10,20) Corner(3) To(100,5) \"three short words\"", 10, 20, 160, 28, 169, 47, 100, 5, "three short words"},
        {"At(10,20) Corner(1) To(100,5) \"a\"", 10, 20, 160, 28, 169, 20, 100, 5, "a"},
        {"At(10,20) Corner(2) To(-4,5) \"a\"", 10, 20, 160, 28, 10, 47, -4, 5, "a"},
        {"At(10,20) Corner(9) To(1,2) \"a\"", 10, 20, 160, 28, 10, 20, 1, 2, "a"},
        // Missing numbers are 0; the text is taken from the first quote, up to the end.
        {"At(10,20) \"open ended", 10, 20, 160, 28, 10, 20, 0, 0, "open ended"},
        {"\"just text\"", 0, 0, 160, 28, 0, 0, 0, 0, "just text"},
        {"At(7,x) Corner(3) To(1,1)", 7, 0, 160, 8, 7, 0, 0, 0, ""},
        {"At(99999999999999,-99999999999999) \"a\"", -1, 0, 160, 28, -1, 0, 0, 0, "a"},
        {fourteenLines.c_str(), 0, 0, 160, 8 + 20 * 13, 0, 0, 0, 0, nullptr},
    };
    for (const BalloonCase& c : cases) {
        ui::PopupWindow popup(400, 400, 0, 0);
        ui::attachHelpBalloon(popup, c.text);
        EXPECT_EQ(popup.balloonShown, 1);
        const std::vector<int> got = {popup.balloonX,  popup.balloonY,  popup.balloonWidth, popup.balloonHeight,
                                      popup.anchorX,   popup.anchorY,   popup.tipX,         popup.tipY};
        EXPECT_EQ(got, (std::vector<int>{c.x, c.y, c.width, c.height, c.anchorX, c.anchorY, c.tipX, c.tipY})) << c.text;
        if (c.shown) {
            EXPECT_STREQ(popup.balloonText, c.shown);
        }
    }
    // Fourteen lines of text: thirteen are laid out.
    ui::PopupWindow popup(400, 400, 0, 0);
    ui::attachHelpBalloon(popup, fourteenLines.c_str());
    ui::BalloonLines lines;
    EXPECT_EQ(ui::helpBalloonLines(popup, lines), 13);
    EXPECT_STREQ(lines[12], sixteen.c_str());
}

TEST_F(PopupWindowTest, BalloonTextKeepsAtMost255Characters) {
    ui::PopupWindow popup(400, 400, 0, 0);
    const std::string text = "At(1,2) Corner(0) To(3,4) \"" + std::string(300, 'x') + "\"";
    ui::attachHelpBalloon(popup, text.c_str());
    EXPECT_EQ(std::string(popup.balloonText), std::string(255, 'x'));
    EXPECT_EQ(popup.tipY, 4);
    // Another balloon replaces it; hiding clears the mark.
    ui::attachHelpBalloon(popup, "At(5,5) Corner(0) To(0,0) \"b\"");
    EXPECT_STREQ(popup.balloonText, "b");
    ui::hideHelpBalloon(popup);
    EXPECT_EQ(popup.balloonShown, 0);
}

TEST_F(PopupWindowTest, BalloonInOtherLanguagesIsWiderWithCloserLines) {
    core::languageSelection().number = 3;
    ui::PopupWindow popup(400, 400, 0, 0);
    // 8 pixels a character: 21 characters fit 170 pixels, not 150.
    ui::attachHelpBalloon(popup, "At(0,0) Corner(3) To(0,0) \"twenty one characters x\"");
    ui::BalloonLines lines;
    ASSERT_EQ(ui::helpBalloonLines(popup, lines), 2);
    EXPECT_STREQ(lines[0], "twenty one characters");
    EXPECT_EQ(popup.balloonWidth, 180);
    EXPECT_EQ(popup.balloonHeight, 8 + 2 * 15);
    EXPECT_EQ(popup.anchorX, 179);
    EXPECT_EQ(popup.anchorY, 37);
}

// The balloon's box, frame and pointer line in the back buffer, clipped to the popup and to the
// rectangle being drawn, in both pixel formats.
class BalloonPixels : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 8, 8)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1));
        core::appGlobals().display = harness.display.get();
        savedLanguage_ = core::languageSelection().number;
        core::languageSelection().number = 0;
        rgb555 = harness.display->isRgb555();
        background = gfx::buildColour(40, 80, 120, rgb555);
        harness.fillGraphic(0, background);
    }
    void TearDown() override {
        core::appGlobals().display = nullptr;
        core::languageSelection().number = savedLanguage_;
    }
    uint16_t pixel(int x, int y) const { return harness.backPixel(x, y); }

    gfxtest::DisplayHarness harness;
    bool rgb555 = false;
    uint16_t background = 0;
    int16_t savedLanguage_ = 0;
};

TEST_P(BalloonPixels, BoxFrameAndLineLandClipped) {
    ui::PopupWindow popup(300, 200, 100, 100);
    ui::drawHelpBalloon(popup, -1, -1, -1, -1);  // none attached: nothing
    EXPECT_EQ(pixel(150, 150), background);
    ui::attachHelpBalloon(popup, "At(10,20) Corner(3) To(250,180) \"\"");
    ui::drawHelpBalloon(popup, -1, -1, -1, -1);
    const uint16_t black = gfx::buildColour(0, 0, 0, rgb555), green = gfx::buildColour(0, 255, 0, rgb555);
    // The box: 160 x 8 at (110, 120), framed in green; the line from (269, 127) to (350, 280).
    EXPECT_EQ(pixel(110, 120), green);
    EXPECT_EQ(pixel(269, 127), green);
    EXPECT_EQ(pixel(150, 123), black);
    EXPECT_EQ(pixel(150, 128), background);
    EXPECT_EQ(pixel(350, 280), green);
    EXPECT_EQ(pixel(109, 120), background);
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    harness.display->getClipBox(clipX, clipY, clipW, clipH);
    EXPECT_EQ(clipW, 0) << "the clip box is cleared after drawing";

    // Drawn under a rectangle: only its part changes; a tip outside the popup is cut at its edge.
    harness.fillGraphic(0, background);
    ui::attachHelpBalloon(popup, "At(10,20) Corner(0) To(500,20) \"\"");
    ui::drawHelpBalloon(popup, 200, 0, 20, 600);
    EXPECT_EQ(pixel(199, 120), background);
    EXPECT_EQ(pixel(200, 120), green);
    EXPECT_EQ(pixel(205, 123), black);
    EXPECT_EQ(pixel(220, 120), background);
    harness.fillGraphic(0, background);
    ui::drawHelpBalloon(popup, -1, -1, -1, -1);
    EXPECT_EQ(pixel(399, 120), green);
    EXPECT_EQ(pixel(400, 120), background);
}

INSTANTIATE_TEST_SUITE_P(Formats, BalloonPixels,
                         ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),
                         gfxtest::deviceCaseName);

}  // namespace
