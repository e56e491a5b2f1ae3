// The tutorial's first frame in a real 800 x 600 window on a virtual X screen, once per
// back-buffer format: the tutorial starts on the demo set, the game screen takes its interface
// ticks and frames, and the window shows the demo map's ground over the view (800 x 456, the view
// at the map's corner: side 0 starts near it) and the control panel strip from y = 456 down. The
// frame is saved as a PNG picture in the build folder ("tutorial_first_frame_<format>.png") for a
// person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/text_metrics.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/tutorial_start.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "gfx/font_system.h"
#include "net/net_session.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/shell_folders.h"
#include "platform/surfaces.h"
#include "support/png_file.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"
#include "ui/custom_draw.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "view/demo_map_points.h"
#include "view/game_view.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kPanelTop = 456;   // the present area's strip
constexpr int kPanelEdge = 450;  // the panel picture's top edge over the view's last rows

ui::InterfaceManager* windowInterface = nullptr;

// The window's messages go to the interface system, as the game's window procedure sends them.
intptr_t tutorialWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (windowInterface) return windowInterface->translateWindowMessage(window, message, wParam, lParam);
    return platform::messageQueue().defaultWindowProc(window, message, wParam, lParam);
}

class TutorialWindow : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override {
        frontend::resetGameLifecycle();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        core::AppGlobals& app = core::appGlobals();
        app.display = nullptr;
        app.interface = nullptr;
        app.archives = nullptr;
        app.session = nullptr;
        app.fonts = nullptr;
        windowInterface = nullptr;
        core::setTextWidthSource(nullptr);
        core::freeGameText();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setInstanceLockFolderOverride("");
    }
};

TEST_P(TutorialWindow, TheFirstFrameShowsTheMapAndThePanelStripFrom456) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    const bool rgb555 = GetParam();
    const std::string pictureFolder = std::filesystem::current_path().string();
    testsupport::TempFolder root;
    for (const char* name : {"install", "documents", "tmp", "screen"}) root.makeFolder(name);
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    testsupport::ScopedWindowSystem windowSystem(screen);
    ASSERT_TRUE(windowSystem.started());
    ASSERT_TRUE(datakit::writeDemoSet(root / "install"));
    testsupport::ScopedWorkingFolder installation(root / "install");
    platform::setDocumentsFolderOverride(root / "documents");
    platform::setTempFolderOverride(root / "tmp");
    // The display's single-instance lock in this test's own folder: the other format's run may
    // hold the program's lock at the same time.
    platform::setInstanceLockFolderOverride(root / "tmp");
    core::setupUserFolders(true);
    core::AppGlobals& app = core::appGlobals();

    core::ArchiveManager archives;
    ASSERT_TRUE(archives.initArchiveManager());
    ASSERT_GE(archives.openArchive(core::revision().graphicsArchive, false, true), 0);
    for (const char* folder : {"Assets/Terrain", "Assets/Features", "Assets/Sides", "Assets/Effects"})
        for (const auto& entry : std::filesystem::directory_iterator(root / "install/" + folder))
            if (entry.path().extension() == ".xcr") {
                const std::string name = std::string(folder) + "/" + entry.path().filename().string();
                ASSERT_GE(archives.openArchive(name.c_str(), false, true), 0) << name;
            }
    app.archives = &archives;

    platform::DeviceConfig config;
    config.format = rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    platform::setDeviceConfig(config);
    gfx::Display display;
    gfx::DisplayOpenParams params;
    params.catalogue = gfx::catalogueFileName();
    params.mode = 1;
    params.archives = &archives;
    params.windowProc = tutorialWindowProc;
    params.windowClass = "KTRClass";
    params.title = "Tutorial";
    ASSERT_TRUE(display.openDisplay(params));
    display.stopPresentThread();
    app.display = &display;

    gfx::FontSystem fonts;
    ASSERT_TRUE(fonts.loadFontSettings("English\\Font.ini"));
    app.fonts = &fonts;
    display.setFontSystem(&fonts);
    core::setTextWidthSource(gfx::programDisplayTextWidth);
    std::vector<uint8_t> texts;
    ASSERT_TRUE(platform::readWholeFile("English/GAME35.TXT", texts));
    ASSERT_TRUE(core::parseGameText(reinterpret_cast<const char*>(texts.data()), texts.size()));
    ui::InterfaceManager manager;
    manager.setLanguageFolder("English\\");
    ASSERT_TRUE(manager.openInterface("Orm4Int35.xci", &display, ui::onCustomDraw));
    app.interface = &manager;
    windowInterface = &manager;
    net::NetSession session;
    app.session = &session;

    game::gameMode() = game::kTutorial;
    const int menus = frontend::mainMenuOpenings();
    frontend::startTutorial();
    ASSERT_EQ(frontend::mainMenuOpenings(), menus) << "the tutorial went back to the main menu";

    // A grid over the screen: above the panel's top edge (450) the view shows the map's ground
    // (the pointer covers a few points); from 456 down the strip covers what the map would show.
    std::vector<testsupport::ScreenPoint> mapGrid, stripGrid;
    std::vector<int64_t> mapColours, groundBelow;
    for (int y = 6; y < kHeight; y += 12)
        for (int x = 10; x < kWidth; x += 20) {
            const int64_t ground = viewtest::shownDemoColour(viewtest::demoMapColour(x, y, 0, 0), rgb555);
            if (y < kPanelEdge) {
                mapGrid.push_back({x, y});
                mapColours.push_back(ground);
            } else if (y >= kPanelTop) {
                stripGrid.push_back({x, y});
                groundBelow.push_back(ground);
            }
        }
    const auto matching = [](const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] == b[i] ? 1 : 0;
        return n;
    };

    // The interface ticks and the frames as the main loop runs them, until the first frame shows
    // the map (or ten seconds pass).
    size_t mapShown = 0;
    for (int i = 0; i < 400 && mapShown * 20 < mapGrid.size() * 19; ++i) {
        manager.interfaceTimerTick(0);
        core::updateGameClock();
        ui::runDeferredScreenActions();
        if (view::GameView* v = view::gameView()) {
            v->updateView();
            v->renderFrame(-1, -1, -1, -1);
        }
        platform::Message message;
        while (platform::messageQueue().peek(message, true)) platform::messageQueue().dispatch(message);
        mapShown = matching(screen.pixels(mapGrid), mapColours);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::vector<testsupport::ScreenPoint> all;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) all.push_back({x, y});
    const std::string picture = pictureFolder + "/tutorial_first_frame_" + (rgb555 ? "rgb555" : "rgb565") + ".png";
    EXPECT_TRUE(testsupport::PngFile::write(picture, kWidth, kHeight, screen.pixels(all))) << picture;
    EXPECT_GE(mapShown * 20, mapGrid.size() * 19) << mapShown << " of " << mapGrid.size() << " points show the map; see "
                                                  << picture;
    const size_t stripOverMap = matching(screen.pixels(stripGrid), groundBelow);
    EXPECT_LE(stripOverMap * 20, stripGrid.size()) << stripOverMap << " of " << stripGrid.size()
                                                   << " points below 456 show the map; see " << picture;
    const gfx::ScreenRect area = display.presentArea();
    EXPECT_EQ(area.y, kPanelTop);
    EXPECT_EQ(area.height, kHeight - kPanelTop);

    frontend::endGame(0);
    manager.closeInterface();
    display.setFontSystem(nullptr);
    display.closeDisplay();
}

INSTANTIATE_TEST_SUITE_P(Formats, TutorialWindow, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
