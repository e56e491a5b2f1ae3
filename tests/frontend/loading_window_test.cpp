// Screen 278 of the demo data in a real 800 x 600 window on a virtual X screen, once per
// back-buffer format: in a network game two player rows show their colour strips on the
// players' panel; at 45 percent the bar shows its fifth frame (four tenths filled, four notches)
// with a history entry beside it. Each state is saved as a PNG picture in the build folder
// ("loading_screen_<format>_<state>.png") for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_globals.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/loading_screen_writer.h"
#include "frontend/front_end.h"
#include "frontend/loading_screen.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/display_fixture.h"
#include "gfx/font_system.h"
#include "net/control_authority.h"
#include "platform/messages.h"
#include "support/png_file.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "view/demo_map_points.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Probe {
    int x, y;
    uint32_t rgb;  // the picture's colour
};

class LoadingWindow : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        game::gameMode() = game::kSinglePlayer;
        game::resetGameSetup();
        for (int side = 0; side < game::kSideCount; ++side) game::setComputerSlot(side, false);
        game::ownControlState().game.loading = {};
    }

    // Lets the window take its frames until every probe shows its colour (or five seconds pass).
    bool shows(const testsupport::VirtualScreen& screen, const std::vector<Probe>& probes, std::vector<int64_t>& seen) {
        std::vector<testsupport::ScreenPoint> points;
        std::vector<int64_t> wanted;
        for (const Probe& p : probes) {
            points.push_back({p.x, p.y});
            wanted.push_back(viewtest::shownDemoColour(p.rgb, GetParam()));
        }
        for (int i = 0; i < 500; ++i) {
            platform::Message message;
            while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
            seen = screen.pixels(points);
            if (seen == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The test's own working folder (the build folder), where the pictures go.
    const std::string pictureFolder = std::filesystem::current_path().string();

    void savePicture(const testsupport::VirtualScreen& screen, const char* state) {
        std::vector<testsupport::ScreenPoint> all;
        all.reserve(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) all.push_back({x, y});
        const std::string name = pictureFolder + "/loading_screen_" + std::string() + (GetParam() ? "rgb555_" : "rgb565_") + state + ".png";
        EXPECT_TRUE(testsupport::PngFile::write(name, kWidth, kHeight, screen.pixels(all))) << name;
    }
};

TEST_P(LoadingWindow, TheBarAtFortyFivePercentWithAHistoryEntryAndTwoPlayerRows) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    gfxtest::DisplayHarness harness;
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(harness.folder.path(), kWidth, kHeight));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());

    const std::string root = harness.folder.path();
    harness.folder.makeFolder("English");
    ASSERT_TRUE(datakit::writeDemoGraphics(root) && datakit::writeDemoInterface(root) && datakit::writeDemoFonts(root) &&
                datakit::writeDemoLoadingScreen(root));
    ASSERT_TRUE(harness.archives.initArchiveManager());
    ASSERT_GE(harness.archives.openArchive((harness.folder / "Assets/Graphixs.xcr").c_str(), false, true), 0);
    platform::DeviceConfig config;
    config.format = GetParam() ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    platform::setDeviceConfig(config);
    testsupport::ScopedWorkingFolder installation(root);
    harness.display = std::make_unique<gfx::Display>();
    const std::string catalogue = harness.folder / "Orm4Gfx35.xcg";
    gfx::DisplayOpenParams params;
    params.catalogue = catalogue.c_str();
    params.mode = 1;
    params.archives = &harness.archives;
    params.cacheBudget = 18000000;
    params.windowClass = "KTRClass";
    params.title = "Loading screen";
    ASSERT_TRUE(harness.display->openDisplay(params));
    harness.display->stopPresentThread();
    gfx::FontSystem fonts;
    fonts.loadFonts((root + "/English/Font.ini").c_str());
    harness.display->setFontSystem(&fonts);
    ui::InterfaceManager manager;
    manager.setLanguageFolder((root + "/English/").c_str());
    ASSERT_TRUE(manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw));
    core::appGlobals().display = harness.display.get();
    core::appGlobals().interface = &manager;

    // A network game of two players: the panel and the two rows' colour strips.
    game::gameMode() = game::kMultiplayer;
    const char* names[2] = {"Aldric", "Brenna"};
    for (int side = 0; side < 2; ++side) {
        game::playerHeader(side).active = 1;
        game::playerHeader(side).colour = static_cast<int16_t>(side * 2);
        std::snprintf(game::sideGameState(side).playerName, game::kPlayerNameBytes, "%s", names[side]);
    }
    game::localPlayer() = 0;
    frontend::openLoadingScreen(1);
    frontend::onLoadingProgressCommand(frontend::packLoadingProgress(60, 1).data(), 4, 0);
    frontend::setLoadingProgress(45);
    const int stripX = datakit::kLoadingPlayersX + 12 + 10, stripY = datakit::kLoadingPlayersY + 12 + 4 + 6;
    std::vector<int64_t> seen;
    const std::vector<Probe> rows = {
        {stripX, stripY, 0xD02020},              // colour 0
        {stripX, stripY + 26, 0x20A030},         // colour 2
        {stripX, stripY + 52, datakit::kLoadingPlayersColour},  // no third row
        {datakit::kLoadingPlayersX + 1, datakit::kLoadingPlayersY + 80, datakit::kPercentageBorder},
    };
    EXPECT_TRUE(shows(screen, rows, seen)) << std::hex << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    savePicture(screen, "two_players");
    frontend::closeLoadingScreen();
    game::gameMode() = game::kSinglePlayer;

    // One player: the bar's fifth frame and a history entry's rows in the window.
    frontend::openLoadingScreen(0);
    frontend::setLoadingProgress(45);
    const int x = datakit::kPercentageX, y = datakit::kPercentageY;
    const std::vector<Probe> bar = {
        {x + 67, y + 110, datakit::kPercentageFill},   // the lowest four tenths filled
        {x + 67, y + 70, datakit::kPercentageEmpty},   // the fifth tenth empty
        {x + 10 + 36, y + 2, datakit::kPercentageFill},  // the fourth notch
        {x + 10 + 48, y + 2, datakit::kPercentageBorder},  // no fifth
    };
    EXPECT_TRUE(shows(screen, bar, seen)) << std::hex << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    bool rowsShown = false;
    for (int row = 0; row < frontend::kHistoryRows; ++row) {
        const ui::ControlInstance* c = manager.findControl(frontend::kLoadingScreen, frontend::kHistoryRowLabel, row);
        rowsShown = rowsShown || (c && c->text[0]);
    }
    EXPECT_TRUE(rowsShown);
    savePicture(screen, "45_percent");
    frontend::closeLoadingScreen();

    core::appGlobals().display = nullptr;
    core::appGlobals().interface = nullptr;
    manager.closeInterface();
    harness.display->setFontSystem(nullptr);
    harness.display->closeDisplay();
    harness.display.reset();
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadingWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
