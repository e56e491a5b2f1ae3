// The front end's screens as the demo set draws them: the set a player gets shows no screen mark
// in any screen's top-left corner, while the set the window tests ask for marks each screen with
// its own colour there. In both back-buffer formats.
#include "datakit/demo_files_fixture.h"
#include "datakit/battle_results_writer.h"
#include "datakit/demo_set.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "frontend/battle_results.h"
#include "frontend/hero_select.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int onNothing(ui::InterfaceEvent&) { return 0; }

struct MarkedScreen {
    const char* what;
    int number;
    datakit::XciColour mark;
};
const MarkedScreen kScreens[] = {
    {"main menu", 309, datakit::kMainMenuMark},
    {"message", 341, datakit::kMessageScreenMark},
    {"second message", 342, datakit::kSecondMessageScreenMark},
    {"information", 26, datakit::kInfoDialogMark},
    {"hero selection", frontend::kHeroSelectScreen, datakit::kHeroSelectMark},
    {"continue or start anew", frontend::kContinueOrNewScreen, datakit::kContinueOrNewMark},
    {"saved battle", frontend::kContinueScreen, datakit::kContinueDialogMark},
    {"hero password", frontend::kHeroPasswordScreen, datakit::kHeroPasswordMark},
    {"battle results", frontend::kBattleResultsScreen, datakit::kBattleResultsMark},
};

class DemoScreenMarks : public testsupport::DemoInstallFiles {
protected:
    // Whether the installation is the window tests' one.
    virtual bool marked() const { return false; }
    void SetUp() override {
        datakit::DemoSetOptions options;
        options.screenMarks = marked();
        ASSERT_TRUE(datakit::writeDemoSet(installFolder(), options));
        DemoInstallFiles::SetUp();
    }
    bool writesInstall() const override { return false; }

    // How many of the corner's pixels show the screen's mark colour, the screen opened alone
    // at the top-left corner over a black screen.
    int cornerMarkPixels(const MarkedScreen& screen) {
        display->backBufferSurface()->fill(nullptr, 0);
        if (!manager.openBackdrop(0, onNothing) || !manager.openScreen(screen.number, 0, 0, 0, onNothing)) return -1;
        display->invalidateScreen();
        const bool presented = display->presentFrame(false, true, true, false);
        const uint16_t mark = colour(uint32_t{screen.mark[0]} << 16 | uint32_t{screen.mark[1]} << 8 | screen.mark[2]);
        int seen = 0;
        const int corner = datakit::kScreenMarkX + datakit::kScreenMarkSize + 4;
        for (int y = 0; y < corner; ++y)
            for (int x = 0; x < corner; ++x) seen += backPixel(x, y) == mark ? 1 : 0;
        manager.closeScreen(screen.number);
        return presented ? seen : -1;
    }
};

class MarkedDemoScreens : public DemoScreenMarks {
protected:
    bool marked() const override { return true; }
};

TEST_P(DemoScreenMarks, APlayersScreensShowNoMarkInTheirCorner) {
    for (const MarkedScreen& screen : kScreens) EXPECT_EQ(cornerMarkPixels(screen), 0) << screen.what;
}

TEST_P(MarkedDemoScreens, TheWindowTestsScreensEachShowTheirMark) {
    // The mark's inside, within its one-pixel frame.
    const int inside = (datakit::kScreenMarkSize - 2) * (datakit::kScreenMarkSize - 2);
    for (const MarkedScreen& screen : kScreens) EXPECT_GE(cornerMarkPixels(screen), inside) << screen.what;
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoScreenMarks, ::testing::Values(false, true), viewtest::formatName);
INSTANTIATE_TEST_SUITE_P(Formats, MarkedDemoScreens, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
