// The saved game window: the pause it keeps, the thumbnail copied into what the graphic holds
// (5-6-5 to 5-5-5 on such a back buffer), the load button's edges, a header that cannot be read,
// and the load run by the main loop after the event, once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_clock.h"
#include "ui/card_services.h"
#include "ui/game_screen.h"
#include "ui/popup_fixture.h"
#include "ui/saved_game_window.h"

namespace {

constexpr int kPress = 1, kRelease = 2;

class SaveHooks : public ui::CardServices {
public:
    bool readSaveHeader(ui::SaveHeader& header) override {
        if (!readable) return false;
        std::snprintf(header.title, sizeof header.title, "%s", "The keep");
        return true;
    }
    void loadSavedGame() override { ++loads; }
    bool readable = true;
    int loads = 0;
};

class SavedGameWindowTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        savedClock_ = core::gameClock();
        core::gameClock().speed = 3;
        ui::setCardServices(&hooks_);
    }
    void TearDown() override {
        slot().closePopup();
        ui::runDeferredScreenActions();
        ui::setCardServices(nullptr);
        core::gameClock() = savedClock_;
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    void click(int rx, int ry) {
        const ui::PopupWindow* w = ui::openPopupWindow();
        ASSERT_NE(w, nullptr);
        slot().buttonDown(event(kPress, w->x + rx, w->y + ry));
        slot().buttonUp(event(kRelease, w->x + rx, w->y + ry));
    }

    SaveHooks hooks_;
    core::GameClock savedClock_;
};

TEST_F(SavedGameWindowTest, PausesARunningGameAndLeavesAPausedOnePaused) {
    ASSERT_NE(ui::openSavedGameWindow(), nullptr);
    EXPECT_EQ(core::gameClock().speed, 0);
    slot().closePopup();
    EXPECT_EQ(core::gameClock().speed, 3);
    core::gameClock().speed = 0;
    ASSERT_NE(ui::openSavedGameWindow(), nullptr);
    slot().closePopup();
    EXPECT_EQ(core::gameClock().speed, 0);
}

TEST_F(SavedGameWindowTest, CopiesTheThumbnailIntoWhatTheGraphicHolds) {
    auto header = std::make_unique<ui::SaveHeader>();
    header->thumbnail[0][0] = 0xFFFF;
    header->thumbnail[0][1] = 0x07E0;  // green only
    header->thumbnail[1][0] = 0x001F;
    const struct {
        bool rgb555;
        uint16_t first, green, secondRow;
    } cases[] = {{false, 0xFFFF, 0x07E0, 0x001F}, {true, 0x7FFF, 0x03E0, 0x001F}};
    for (const auto& c : cases) {
        // A graphic of 3 x 2 pixels with a pitch of 4 pixels: nothing is written past it.
        std::vector<uint16_t> pixels(4 * 2, 0xABCD);
        ui::copyThumbnail(*header, pixels.data(), 8, 3, 2, c.rgb555);
        EXPECT_EQ(pixels[0], c.first);
        EXPECT_EQ(pixels[1], c.green);
        EXPECT_EQ(pixels[4], c.secondRow);
        EXPECT_EQ(pixels[3], 0xABCD) << "the row's padding";
        EXPECT_EQ(pixels[7], 0xABCD);
    }
}

TEST_F(SavedGameWindowTest, TheLoadButtonsEdgesAndItsLoadAfterTheEventOnce) {
    ASSERT_NE(ui::openSavedGameWindow(), nullptr);
    const auto* window = dynamic_cast<const ui::LoadGameWindow*>(ui::openPopupWindow());
    const struct {
        int x, y;
        bool over;
    } edges[] = {{131, 330, false}, {132, 330, true}, {260, 330, true}, {261, 330, false},
                 {200, 317, false}, {200, 318, true}, {200, 351, true}, {200, 352, false}};
    for (const auto& e : edges)
        EXPECT_EQ(window->overLoadButton(window->x + e.x, window->y + e.y), e.over) << e.x << "," << e.y;

    // A release over the button loads, even after a press elsewhere; the main loop does it.
    const ui::PopupWindow* w = ui::openPopupWindow();
    slot().buttonDown(event(kPress, w->x + 20, w->y + 20));
    slot().buttonUp(event(kRelease, w->x + 200, w->y + 330));
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(hooks_.loads, 0);
    EXPECT_EQ(core::gameClock().speed, 3) << "closing resumed the game";
    ASSERT_NE(ui::openSavedGameWindow(), nullptr);
    click(200, 330);
    ui::runDeferredScreenActions();
    ui::runDeferredScreenActions();
    EXPECT_EQ(hooks_.loads, 1);

    // A header that cannot be read: no texts, and the button loads nothing.
    hooks_.readable = false;
    ASSERT_NE(ui::openSavedGameWindow(), nullptr);
    EXPECT_STREQ(dynamic_cast<const ui::LoadGameWindow*>(ui::openPopupWindow())->header.title, "");
    click(200, 330);
    ui::runDeferredScreenActions();
    EXPECT_EQ(hooks_.loads, 1);
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupLoadGame);
}

}  // namespace
