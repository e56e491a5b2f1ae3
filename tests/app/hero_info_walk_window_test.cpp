// A walk through the real program on the demo set in a virtual 800 x 600 X screen: from a single
// battle's hero selection the info button opens the hero information screen (its mark), each of
// its six tabs is clicked and shot ("hero_info_walk_<tab>.png" in the build folder, for a person
// to look at), and its close button returns to the hero selection.
#include "window_walk.h"

#include "datakit/demo_set.h"
#include "datakit/hero_info_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace windowwalk;

TEST(HeroInfoWalkWindow, TheSelectedHerosSixPagesAndBack) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::TempFolder root;
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    ASSERT_TRUE(writeMarkedDemoSet(root / "install"));
    root.makeFolder(kUserFolder);
    ASSERT_TRUE(datakit::writeHeroListArchive(root / (std::string(kUserFolder) + "/HeroData35.xcr"), datakit::demoListHeroes()));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
    testsupport::ProgramProcess program;
    ASSERT_TRUE(startProgram(program, root, screen));
    const auto run = [&](const std::string& command) { return screen.run(command); };

    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << programSays(root);
    ASSERT_TRUE(clickHelpAway(screen));
    ASSERT_EQ(run("xdotool mousemove 150 207 click 1"), 0);  // single battle
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << programSays(root);
    ASSERT_TRUE(clickHelpAway(screen));

    ASSERT_EQ(run(click(datakit::kHeroInfoX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroInfoMark))) << programSays(root);
    const std::vector<int64_t> firstPage = region(screen, 99, 262, 700, 440);
    for (int tab = 0; tab < 6; ++tab) {
        const int x = 99 + 100 * tab + 50;
        ASSERT_EQ(run("xdotool mousemove " + std::to_string(x) + " 249 click 1"), 0);
        if (tab > 0) {
            EXPECT_TRUE(testsupport::waitUntil(3000, [&] { return region(screen, 99, 262, 700, 440) != firstPage; }))
                << "page " << tab << " differs from the first";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot(screen, "hero_info_walk_" + std::to_string(tab));
    }
    ASSERT_EQ(run(click(640, 560)), 0);  // close
    EXPECT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << programSays(root);
}

}  // namespace
