// The demo conversation on a real 800 x 600 window on a virtual X screen: the map viewer plays the
// Ford Council scenario as a game with the demo hero (its GAME, HERO and SCENARIO words), and a
// second in the scenario's trigger opens the conversation over the map: the hero's box at (20, 70)
// in the hero's blue frame with his portrait, name and message; a click after the first second
// brings the captain's box at (70, 120) in the brown frame with his face; Escape ends the
// conversation, the map shows again, and the program reports the script's trigger switch on when
// it ends. Both boxes are saved as PNG pictures in the build folder
// ("conversation_window_hero.png", "conversation_window_captain.png") for a person to look at.
#include "datakit/conversation_scenario.h"
#include "datakit/conversation_writer.h"
#include "datakit/demo_set.h"
#include "support/png_file.h"
#include "support/map_viewer_window.h"
#include "view/demo_map_points.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kPanelTop = 450;
constexpr int64_t kStripFieldColour = 0x2C2A22;  // as the game window test finds the strip
constexpr int kPortraitSide = 98;
// The hero's portrait (the panel's "Portrait00.bmp"): its blue ground and the face.
constexpr int64_t kHeroPortraitGround = 0x304870, kHeroPortraitFace = 0xE0B090;

struct Box {
    int x, y;
    int64_t innerFrame;  // the second outline, one pixel inside the black one
};
constexpr Box kHeroBox{20, 70, 0x004080}, kCaptainBox{70, 120, 0x804000};

int64_t shown(int64_t rgb) { return viewtest::shownDemoColour(rgb, false); }

// The outline's corners and edges, black outside and the speaker's colour inside.
bool framed(const testsupport::VirtualScreen& screen, const Box& box) {
    const std::vector<testsupport::ScreenPoint> outer = {{box.x, box.y}, {box.x + 399, box.y}, {box.x + 200, box.y}};
    const std::vector<testsupport::ScreenPoint> inner = {{box.x + 1, box.y + 1}, {box.x + 398, box.y + 1}, {box.x + 200, box.y + 1}};
    return screen.pixels(outer) == std::vector<int64_t>(outer.size(), 0) &&
           screen.pixels(inner) == std::vector<int64_t>(inner.size(), shown(box.innerFrame));
}

// Pixels of text (the name and the message are drawn light over the darkened map) in a rectangle.
size_t textPixels(const testsupport::VirtualScreen& screen, int left, int top, int right, int bottom) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) points.push_back({x, y});
    size_t n = 0;
    for (int64_t c : screen.pixels(points)) n += (c >> 16 & 0xFF) >= 0xC0 && (c >> 8 & 0xFF) >= 0xC0 ? 1 : 0;
    return n;
}

void savePicture(const testsupport::VirtualScreen& screen, const std::string& name) {
    std::vector<testsupport::ScreenPoint> all;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) all.push_back({x, y});
    EXPECT_TRUE(testsupport::PngFile::write(name, kWidth, kHeight, screen.pixels(all))) << name;
}

TEST(RealWindow, TheDemoConversationShowsEachSpeakerAndEscapeSetsItsSwitch) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    testsupport::MapViewerWindow viewer;
    const testsupport::VirtualScreen& screen = viewer.screen;
    testsupport::ProgramProcess& program = viewer.program;
    const auto errors = [&] { return viewer.errors(); };
    const auto run = [&](const std::string& command) { return viewer.run(command); };
    ASSERT_TRUE(viewer.startViewer({"GAME", "STILL", "HERO", std::string("SCENARIO=") + datakit::kConversationScenarioTitle}, kWidth,
                                   kHeight))
        << errors();
    // The start window with the victory condition holds the game until Escape closes it.
    const testsupport::ScreenPoint strip{295, kPanelTop + 110};
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return screen.pixels({strip})[0] == shown(kStripFieldColour); })) << errors();
    ASSERT_TRUE(run("mousemove 600 420 key Escape"));

    // The hero's box: his portrait (the ground beside the face, the face), his name and his words.
    const int heroPortraitX = kHeroBox.x + 4, heroPortraitY = kHeroBox.y + 4;
    const std::vector<testsupport::ScreenPoint> heroPortrait = {{heroPortraitX + 90, heroPortraitY + 20},
                                                                {heroPortraitX + 49, heroPortraitY + 40}};
    const std::vector<int64_t> heroColours = {shown(kHeroPortraitGround), shown(kHeroPortraitFace)};
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return framed(screen, kHeroBox) && screen.pixels(heroPortrait) == heroColours; }))
        << "no conversation box at " << kHeroBox.x << "," << kHeroBox.y << "; " << errors();
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_GE(textPixels(screen, kHeroBox.x + 104, kHeroBox.y + 4, kHeroBox.x + 300, kHeroBox.y + 22), 20u) << "the name";
    EXPECT_GE(textPixels(screen, kHeroBox.x + 108, kHeroBox.y + 24, kHeroBox.x + 398, kHeroBox.y + 60), 100u) << "the message";
    savePicture(screen, "conversation_window_hero.png");

    // After the first second a click anywhere shows the next message: the captain's box.
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(1100));
    ASSERT_TRUE(run("click 1"));
    const std::vector<uint32_t> face = datakit::conversationFace(datakit::demoConversation().characters[0].portrait);
    ASSERT_EQ(face.size(), static_cast<size_t>(kPortraitSide * kPortraitSide));
    std::vector<testsupport::ScreenPoint> captainPortrait;
    std::vector<int64_t> faceColours;
    for (int y = 1; y < kPortraitSide; y += 6)
        for (int x = 1; x < kPortraitSide; x += 6) {
            captainPortrait.push_back({kCaptainBox.x + 4 + x, kCaptainBox.y + 4 + y});
            faceColours.push_back(shown(face[static_cast<size_t>(y * kPortraitSide + x)]));
        }
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] { return framed(screen, kCaptainBox) && screen.pixels(captainPortrait) == faceColours; }))
        << "the click brought no box with the captain's face at " << kCaptainBox.x << "," << kCaptainBox.y << "; " << errors();
    EXPECT_GE(textPixels(screen, kCaptainBox.x + 104, kCaptainBox.y + 4, kCaptainBox.x + 300, kCaptainBox.y + 22), 20u) << "the name";
    EXPECT_GE(textPixels(screen, kCaptainBox.x + 108, kCaptainBox.y + 24, kCaptainBox.x + 398, kCaptainBox.y + 60), 100u) << "the message";
    savePicture(screen, "conversation_window_captain.png");

    // Escape ends the conversation: the box goes and the map shows there again.
    ASSERT_TRUE(run("key Escape"));
    size_t still = 0;
    const bool gone = testsupport::waitUntil(kWaitMs, [&] {
        const std::vector<int64_t> now = screen.pixels(captainPortrait);
        still = 0;
        for (size_t i = 0; i < now.size(); ++i) still += now[i] == faceColours[i] ? 1 : 0;
        return !framed(screen, kCaptainBox) && still * 4 < now.size();
    });
    EXPECT_TRUE(gone) << still << " of " << captainPortrait.size() << " points still show the face";

    ASSERT_TRUE(program.signal(SIGTERM));
    EXPECT_EQ(program.wait(kWaitMs), std::optional<int>(0)) << errors();
    const std::string expected = "switches " + std::to_string(datakit::demoConversation().flag);
    bool reported = false;
    std::istringstream lines(errors());
    for (std::string line; std::getline(lines, line);) reported = reported || line == expected;
    EXPECT_TRUE(reported) << "no \"" << expected << "\" line; " << errors();
}

}  // namespace
