#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "gfx/display_fixture.h"
#include "ui/message_window.h"
#include "view/game_view.h"

namespace {

class MessageWindowTest : public ::testing::TestWithParam<gfxtest::DeviceCase> {};

// The window draws its box at the centre of the view, in either back buffer format, and only when
// the rectangle being redrawn meets it.
TEST_P(MessageWindowTest, BoxAtTheCentreOfTheView) {
    gfxtest::DisplayHarness harness;
    ASSERT_TRUE(harness.open(datakit::CatalogueSource{}, {}, GetParam().format, GetParam().padding));
    gfx::Display& display = *harness.display;
    gfx::Display* before = core::appGlobals().display;
    core::appGlobals().display = &display;
    view::GameView view;
    view.constructGameView(0, 0, 800, 600, 0, 0, 800, 456, 0, 0);
    view::GameView* beforeView = view::gameView();
    view::gameView() = &view;

    harness.fillGraphic(0, 0);
    ASSERT_TRUE(display.setDrawColour(24, 20, 16));
    const uint16_t fill = display.drawColour();
    ASSERT_TRUE(display.setDrawColour(200, 170, 90));
    const uint16_t frame = display.drawColour();
    const int left = (800 - ui::kMessageWindowWidth) / 2, top = (456 - ui::kMessageWindowHeight) / 2;

    ui::MessageWindow window("", "", "", "");
    display.displayLock().lock();
    window.draw(0, 0, 100, 100);  // a corner of the view far from the box
    EXPECT_EQ(harness.backPixel(left + 5, top + 100), 0);
    window.draw(-1, -1, -1, -1);
    display.displayLock().unlock();
    EXPECT_EQ(harness.backPixel(left + 5, top + 100), fill);
    EXPECT_EQ(harness.backPixel(left, top + 50), frame);
    EXPECT_EQ(harness.backPixel(left + ui::kMessageWindowWidth - 1, top + 50), frame);
    EXPECT_EQ(harness.backPixel(left - 1, top + 50), 0);
    EXPECT_EQ(harness.backPixel(left + 5, top + ui::kMessageWindowHeight), 0);

    view::gameView() = beforeView;
    core::appGlobals().display = before;
}

INSTANTIATE_TEST_SUITE_P(Formats, MessageWindowTest, ::testing::ValuesIn(gfxtest::kDeviceCases),
                         gfxtest::deviceCaseName);

}  // namespace
