// The video players over made-up streams (and the real video library where it encodes): repeats
// and end callbacks, skipping, the list surviving removals during a step, self-deleting players
// freed once, the display mode around an open, and pictures larger than the screen.
#include "audio/video_player.h"

#include "audio/subtitle_box.h"
#include "audio/talking_head.h"
#include "core/app_globals.h"
#include "core/program_heap.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "platform/messages.h"
#include "platform/video_library.h"
#include "support/fake_video_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using audio::VideoPlayer;

// The arguments of the end callbacks in the order they came: 1 for a video that ran to its end, 0
// for one closed early. closeVideo(true) and shut-down add nothing.
std::vector<int> endCalls;
void recordEnd(int finished) { endCalls.push_back(finished); }

// Gives each test a fresh display, an open video system and a set of made-up files. It also owns
// the players that do not delete themselves.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { openDisplay(platform::PixelFormat::Rgb565, 0); }
    void TearDown() override {
        // Owned players go while the display still exists, then closeAllVideos takes whatever is
        // still listed. endCalls is emptied last, so nothing carries over into the next test.
        for (VideoPlayer* p : owned) audio::destroyVideoPlayer(p);
        audio::closeAllVideos();
        core::appGlobals().display = nullptr;
        endCalls.clear();
    }
    // Also called from within a test to change the format or the row padding. Videos are closed
    // and the global display pointer is cleared before the old harness goes, since both refer to
    // its display; the video system opens only once the new display is in place.
    void openDisplay(platform::PixelFormat format, int padding) {
        audio::closeAllVideos();
        core::appGlobals().display = nullptr;
        // The old harness goes first: its end clears the instance lock folder the new one sets.
        harness.reset();
        harness = std::make_unique<gfxtest::DisplayHarness>();
        ASSERT_TRUE(harness->open(datakit::CatalogueSource{}, {}, format, padding, 1));
        core::appGlobals().display = harness->display.get();
        ASSERT_TRUE(audio::openVideoSystem());
    }
    gfx::Display& display() { return *harness->display; }

    // A player the test owns (freed at the end) or a self-deleting one (flag 0x2).
    VideoPlayer* player(const char* file, uint32_t flags) {
        VideoPlayer* p = audio::constructVideoPlayer(file, flags, nullptr);
        // A self-deleting player must stay out of owned: it frees itself on closing, and TearDown
        // would then destroy it a second time.
        if (!(flags & audio::kVideoSelfDeleting)) owned.push_back(p);
        p->setEndCallback(recordEnd);
        return p;
    }
    // Each round steps the listed videos once, and a made-up video whose frame is due decodes one
    // frame per step. Tests can therefore count frames in ticks.
    void tick(int times) {
        for (int i = 0; i < times; ++i) audio::tickVideos();
    }

    testsupport::FakeVideoFiles files;
    std::unique_ptr<gfxtest::DisplayHarness> harness;
    std::vector<VideoPlayer*> owned;
};

// The made-up video has three frames, and a limit of n plays it n + 1 times. A limit of 3 gives 3
// * 4 = 12 decoded frames and 3 jumps back to the start.
TEST_F(VideoPlayerTest, RepeatLimitRestartsThenEndsWithCallbackOne) {
    struct Case {
        int repeatLimit;
        int frames;  // decoded before the end
        int restarts;
    } cases[] = {{0, 3, 0}, {1, 6, 1}, {3, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatLimit);
        // A new FakeVideo sets the decode and jump counters back to zero for each case.
        files.videos["a.bik"] = testsupport::FakeVideo{};
        endCalls.clear();
        VideoPlayer* p = player("a.bik", audio::kVideoEndCallback);
        ASSERT_TRUE(p->openVideo(0, 0, c.repeatLimit));
        // Stops one frame short of the end. The next tick decodes the last frame and also closes
        // the video, with no extra tick in between.
        tick(c.frames - 1);
        EXPECT_TRUE(p->open);
        EXPECT_TRUE(endCalls.empty());
        tick(1);
        EXPECT_FALSE(p->open);
        EXPECT_FALSE(audio::videoListed(p));
        EXPECT_EQ(endCalls, std::vector<int>{1});
        EXPECT_EQ(files.videos["a.bik"].framesDecoded, c.frames);
        EXPECT_EQ(files.videos["a.bik"].gotos, c.restarts);
        EXPECT_EQ(files.videos["a.bik"].streamsAlive, 0);
    }
}

TEST_F(VideoPlayerTest, EndlessRepeatPlaysUntilClosedAndFramesWaitUntilDue) {
    testsupport::FakeVideo& video = files.videos["a.bik"];
    VideoPlayer* p = player("a.bik", audio::kVideoEndCallback);
    // A repeat limit of -1 never runs out. Forty ticks over three frames pass the end many times,
    // and each restart jumps to frame 1, since frames count from one.
    ASSERT_TRUE(p->openVideo(0, 0, -1));
    tick(40);
    EXPECT_TRUE(p->open);
    EXPECT_EQ(video.framesDecoded, 40);
    EXPECT_EQ(video.lastGoto, 1);
    // While the stream says its frame is not due, a tick leaves the video open and decodes
    // nothing.
    video.due = false;
    tick(5);
    EXPECT_EQ(video.framesDecoded, 40);
    EXPECT_TRUE(p->closeVideo(false));
    EXPECT_EQ(endCalls, std::vector<int>{0});
    EXPECT_FALSE(p->closeVideo(false)) << "closed already";
}

// The refused open must leave the running video registered once, so the open count stays at 1.
TEST_F(VideoPlayerTest, SecondOpenIsRefused) {
    files.videos["a.bik"] = {};
    VideoPlayer* p = player("a.bik", 0);
    ASSERT_TRUE(p->openVideo(0, 0, 0));
    EXPECT_FALSE(p->openVideo(0, 0, 0));
    EXPECT_EQ(audio::videoSystem().openCount, 1);
}

// missing.bik has no size in the table and so never gets a made-up file, while the other three
// exist but have a width or height that cannot be used. All four must fail alike, with the display
// at 800 by 600 and nothing counted as open.
TEST_F(VideoPlayerTest, MissingFileOrUnusableSizeFailsWith2002AndTheModeComesBack) {
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{"missing.bik", 0, 0}, {"empty.bik", 0, 48}, {"wide.bik", 70000, 48}, {"tall.bik", 64, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.width || c.height) {
            testsupport::FakeVideo v;
            v.width = c.width;
            v.height = c.height;
            files.videos[c.file] = v;
        }
        VideoPlayer* p = player(c.file, audio::kVideoModeSwitch | audio::kVideoRestoreMode);
        // Asks for a mode other than the current one, so a failed open that left the switch in
        // place would show in the screen size.
        p->setSize(640, 480);
        EXPECT_FALSE(p->openVideo(0, 0, 0));
        EXPECT_EQ(p->errorCode, audio::kVideoOpenFailed);
        EXPECT_EQ(display().screenWidth(), 800);
        EXPECT_EQ(display().screenHeight(), 600);
        EXPECT_EQ(audio::videoSystem().openCount, 0);
    }
}

TEST_F(VideoPlayerTest, ModeSwitchesWhilePlayingAndComesBackAfterClose) {
    files.videos["a.bik"] = {};
    VideoPlayer* p = player("a.bik", audio::kVideoModeSwitch | audio::kVideoRestoreMode);
    p->setSize(640, 480);
    // -1 for both coordinates centres the picture in the new mode, not the old one: (640 - 64) / 2
    // = 288 and (480 - 48) / 2 = 216. At 800 wide, x would have been 368.
    ASSERT_TRUE(p->openVideo(-1, -1, 0));
    EXPECT_EQ(display().screenWidth(), 640);
    EXPECT_EQ(p->x, (640 - 64) / 2);
    EXPECT_EQ(p->y, (480 - 48) / 2);
    EXPECT_TRUE(p->closeVideo(true));
    EXPECT_EQ(display().screenWidth(), 800);
    EXPECT_TRUE(endCalls.empty());
}

// While a modal video plays, the filter uses up key presses, mouse messages and timers even when
// they do not close it. Key releases and characters pass through, even for Escape. Escape, Enter,
// Space and the release of the left button close it.
TEST_F(VideoPlayerTest, SkipKeysAndLeftReleaseCloseAModalVideoWithCallbackZero) {
    struct Case {
        uint32_t message;
        uintptr_t key;
        bool closes;
        bool usedUp;
    } cases[] = {
        {platform::WM_KEYDOWN, 0x1B, true, true},  {platform::WM_KEYDOWN, 0x0D, true, true},
        {platform::WM_KEYDOWN, 0x20, true, true},  {platform::WM_LBUTTONUP, 0, true, true},
        {platform::WM_KEYDOWN, 'A', false, true},  {platform::WM_MOUSEMOVE, 0, false, true},
        {platform::WM_RBUTTONUP, 0, false, true},  {platform::WM_TIMER, 0, false, true},
        {platform::WM_KEYUP, 0x1B, false, false},  {platform::WM_CHAR, 0x1B, false, false},
    };
    files.videos["Logo.bik"] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.key));
        endCalls.clear();
        // Counted before the player is made, so an equal count afterwards shows that both the
        // player and its list node are gone.
        const size_t blocks = core::programHeapBlockCount();
        VideoPlayer* p = player("Logo.bik", audio::kLogoVideoFlags);  // self-deleting
        p->setSize(640, 480);
        ASSERT_TRUE(p->openVideo(0, 0, 0));
        EXPECT_EQ(audio::videoMessageFilter(c.message, c.key, 0), c.usedUp);
        // In this branch the player has already freed itself inside the filter call, so p must not
        // be used again; the checks read the video system instead.
        if (c.closes) {
            EXPECT_EQ(endCalls, std::vector<int>{0});
            EXPECT_EQ(audio::videoSystem().openCount, 0);
            EXPECT_EQ(audio::videoSystem().modalCount, 0);
            EXPECT_EQ(audio::videoSystem().latestModal, nullptr);
            EXPECT_EQ(core::programHeapBlockCount(), blocks) << "the player and its node are freed";
            EXPECT_EQ(display().screenWidth(), 800);
            // No modal video: nothing is taken any more.
            EXPECT_FALSE(audio::videoMessageFilter(c.message, c.key, 0));
        } else {
            EXPECT_TRUE(endCalls.empty());
            EXPECT_TRUE(audio::videoListed(p));
            // The player is still open here and has to go before the next case opens its own.
            audio::closeAllVideos();
            EXPECT_TRUE(endCalls.empty()) << "shut-down closes without calling back";
        }
    }
}

// A talking head is not modal, so Escape and a left release, which would close a modal video, are
// neither used up nor acted on.
TEST_F(VideoPlayerTest, ATalkingHeadLeavesTheInputAlone) {
    files.videos["Head.bik"] = {};
    VideoPlayer* p = player("Head.bik", audio::kTalkingHeadVideoFlags);
    ASSERT_TRUE(p->openVideo(365, 475, 0));
    for (uint32_t message : {platform::WM_KEYDOWN, platform::WM_LBUTTONUP, platform::WM_MOUSEMOVE}) {
        EXPECT_FALSE(audio::videoMessageFilter(message, 0x1B, 0));
    }
    EXPECT_TRUE(audio::videoListed(p));
}

// Both videos repeat without end, so only the test closes them. Without the mode switch flag,
// neither open changes the display. When the newer one goes, latestModal must fall back to the
// older one, otherwise the keys would reach no video or point to a freed player.
TEST_F(VideoPlayerTest, ClosingTheLatestModalVideoLeavesTheKeysToTheOneBelow) {
    files.videos["a.bik"] = {};
    files.videos["b.bik"] = {};
    VideoPlayer* first = player("a.bik", audio::kCutSceneVideoFlags & ~audio::kVideoModeSwitch);
    VideoPlayer* second = player("b.bik", audio::kCutSceneVideoFlags & ~audio::kVideoModeSwitch);
    ASSERT_TRUE(first->openVideo(0, 0, -1));
    ASSERT_TRUE(second->openVideo(0, 0, -1));
    EXPECT_EQ(audio::videoSystem().latestModal, second);
    second->closeVideo(true);  // freed: self-deleting
    EXPECT_EQ(audio::videoSystem().latestModal, first);
    EXPECT_TRUE(audio::videoMessageFilter(platform::WM_KEYDOWN, 0x1B, 0));
    // The single 0 comes from the older video, closed by Escape; closing the newer one with true
    // made no call.
    EXPECT_EQ(endCalls, std::vector<int>{0});
    EXPECT_EQ(audio::videoSystem().openCount, 0);
    EXPECT_EQ(audio::videoSystem().latestModal, nullptr);
    EXPECT_TRUE(audio::videoMessageFilter(platform::WM_KEYDOWN, 0x1B, 0) == false);
}

// Each way of closing must give back the same heap blocks and leave no stream alive. Running
// through its three frames is the one way that calls back here, with 1; destroying, shutting down
// and unregistering are silent. After the switch p points to freed memory in every case.
TEST_F(VideoPlayerTest, SelfDeletingPlayerIsFreedExactlyOnceHoweverItCloses) {
    files.videos["a.bik"] = {};
    const uint32_t flags = audio::kVideoSelfDeleting | audio::kVideoEndCallback;
    enum class Way { EndsByItself, Destroyed, ShutDown, Unregistered };
    for (Way way : {Way::EndsByItself, Way::Destroyed, Way::ShutDown, Way::Unregistered}) {
        SCOPED_TRACE(static_cast<int>(way));
        endCalls.clear();
        const size_t blocks = core::programHeapBlockCount();
        VideoPlayer* p = player("a.bik", flags);
        ASSERT_TRUE(p->openVideo(0, 0, 0));
        switch (way) {
            case Way::EndsByItself: tick(3); break;
            case Way::Destroyed: audio::destroyVideoPlayer(p); break;
            case Way::ShutDown: audio::closeAllVideos(); break;
            case Way::Unregistered: audio::unregisterVideo(p); break;
        }
        EXPECT_EQ(core::programHeapBlockCount(), blocks);
        EXPECT_EQ(endCalls, way == Way::EndsByItself ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(files.videos["a.bik"].streamsAlive, 0);
    }
}

// End callbacks that close other players while the list is stepped.
VideoPlayer* victims[2] = {};
// Serves as an end callback. The victims delete themselves on closing, so each pointer is cleared
// straight away and a later call cannot reach a freed player.
void closeVictims(int) {
    for (VideoPlayer*& v : victims) {
        if (v) v->closeVideo(false);
        v = nullptr;
    }
}

// The step order is victims[1], the one-frame video, then victims[0]. In the first tick the middle
// one ends, and its callback frees both the player just stepped and the one due next. A step that
// kept a plain pointer to its neighbour would then read freed memory.
TEST_F(VideoPlayerTest, AStepMayCloseAndFreeOtherPlayers) {
    testsupport::FakeVideo shortVideo;
    shortVideo.frameCount = 1;
    files.videos["short.bik"] = shortVideo;
    files.videos["long.bik"] = {};
    const size_t blocks = core::programHeapBlockCount();
    const uint32_t selfDeleting = audio::kVideoSelfDeleting | audio::kVideoEndCallback;
    // Opened oldest first, stepped newest first: the ending one is stepped before its victims,
    // one on each side of it in the list.
    victims[0] = player("long.bik", selfDeleting);
    ASSERT_TRUE(victims[0]->openVideo(0, 0, -1));
    VideoPlayer* ending = audio::constructVideoPlayer("short.bik", selfDeleting, nullptr);
    ending->setEndCallback(closeVictims);
    ASSERT_TRUE(ending->openVideo(0, 0, 0));
    victims[1] = player("long.bik", selfDeleting);
    ASSERT_TRUE(victims[1]->openVideo(0, 0, -1));
    tick(1);
    // Runs over the list as the first tick left it, now empty, so a stale entry would be stepped
    // here.
    tick(1);
    EXPECT_EQ(audio::videoSystem().openCount, 0);
    // Both zeros come from the victims. The ending player reports to closeVictims, which records
    // nothing.
    EXPECT_EQ(endCalls, (std::vector<int>{0, 0}));
    EXPECT_EQ(core::programHeapBlockCount(), blocks);
}

// A frame that goes through the back buffer reaches the screen with the software cursor over it,
// and leaves no cursor behind in the back buffer.
class CursorOverVideoTest : public VideoPlayerTest, public ::testing::WithParamInterface<platform::PixelFormat> {};

// Builds its own harness because the display needs a catalogue with a cursor in it. The video
// system is already open from SetUp, so it is only bound to the new display.
TEST_P(CursorOverVideoTest, TheCursorStaysOnTheScreenOnly) {
    const bool rgb555 = GetParam() == platform::PixelFormat::Rgb555;
    audio::closeAllVideos();
    core::appGlobals().display = nullptr;
    harness.reset();
    harness = std::make_unique<gfxtest::DisplayHarness>();
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("", 32, 16, true, 0, false)};
    catalogue.cursors = {gfxtest::twoFrameCursor(1, 16, 0)};
    ASSERT_TRUE(harness->open(catalogue, {}, GetParam(), 0, 1));
    const uint16_t cursorColour = gfx::buildColour(255, 255, 0, rgb555);
    harness->paintCursorSheet(1, 16, cursorColour, cursorColour, rgb555);
    display().setCursorShape(1);
    display().setMousePosition(100, 100);
    ASSERT_TRUE(display().presentFrame(true, false, true, false));
    core::appGlobals().display = harness->display.get();
    audio::bindVideoToDisplay();

    testsupport::FakeVideo head;
    head.width = 80;
    head.height = 90;
    // The made-up stream fills frame n with the colour base plus n, so frame 1 comes out as
    // 0x0422.
    head.colourBase = 0x0421;
    files.videos["head.bik"] = head;
    VideoPlayer* p = player("head.bik", audio::kTalkingHeadVideoFlags);
    // The picture covers x 60 to 139 and y 60 to 149. Of the points checked below, (100, 100) lies
    // under the cursor, (130, 140) is in the picture but clear of the 16-pixel cursor, and (150,
    // 160) is outside both.
    ASSERT_TRUE(p->openVideo(60, 60, 0));
    tick(1);
    const uint16_t frameColour = 0x0422;
    EXPECT_EQ(harness->primaryPixel(100, 100), cursorColour);
    EXPECT_EQ(harness->primaryPixel(130, 140), frameColour);
    // The same point that shows the cursor on the screen must hold the plain frame here. A cursor
    // left in the back buffer would be copied along with later frames.
    EXPECT_EQ(harness->backPixel(100, 100), frameColour);
    EXPECT_EQ(harness->primaryPixel(150, 160), 0) << "outside the picture";
}

INSTANTIATE_TEST_SUITE_P(Formats, CursorOverVideoTest, ::testing::Values(platform::PixelFormat::Rgb565, platform::PixelFormat::Rgb555),
                         [](const ::testing::TestParamInfo<platform::PixelFormat>& param) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores, and it must differ for each
                             // value.
                             return std::string(param.param == platform::PixelFormat::Rgb565 ? "Rgb565" : "Rgb555");
                         });

// A picture larger than the screen, centred: everything outside the surface stays as it was.
struct PictureCase {
    // One way of drawing the large picture: the pixel format, the extra room at the end of each
    // surface row, straight to the screen or through the back buffer, and the real decoder or a
    // made-up stream.
    platform::PixelFormat format;
    int padding;
    bool toScreen;
    bool realLibrary;
};
// Test names carry the printed case, which must not show the padding bytes.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << (c.format == platform::PixelFormat::Rgb565 ? "565" : "555") << " padding " << c.padding
         << (c.toScreen ? " screen" : " back buffer") << (c.realLibrary ? " decoder" : " fake");
}

class LargePictureTest : public VideoPlayerTest, public ::testing::WithParamInterface<PictureCase> {};

// The picture is 1000 by 700 on a surface of 800 by 600, so centring gives (800 - 1000) / 2 = -100
// and (600 - 700) / 2 = -50. It sticks out on all four sides, and each one has to be cut off.
TEST_P(LargePictureTest, IsClippedToTheSurface) {
    const PictureCase c = GetParam();
    openDisplay(c.format, c.padding);
    // All colour bits set: 15 of them in the 555 format, 16 in the 565 one.
    const uint16_t white = c.format == platform::PixelFormat::Rgb555 ? 0x7FFF : 0xFFFF;
    std::vector<uint8_t> image;
    if (c.realLibrary) {
        platform::VideoEncodeInput input;
        input.width = 1000;
        input.height = 700;
        input.frames.resize(2);
        for (platform::VideoEncodeFrame& f : input.frames) f.rgb.assign(1000 * 700 * 3, 0xFF);
        if (!platform::encodeVideo(input, image)) GTEST_SKIP() << "no video encoder";
        // The opener ignores the file name and reads from image, a local it holds by reference. No
        // stream and no opener may outlive this test body.
        audio::setVideoOpener([&image](const char*, const uint8_t*, size_t) { return platform::openVideoMemory(image.data(), image.size()); });
    } else {
        testsupport::FakeVideo v;
        v.width = 1000;
        v.height = 700;
        v.colourBase = static_cast<uint16_t>(white - 1);  // frame 1 is white
        files.videos["big.bik"] = v;
    }
    platform::Surface& target = c.toScreen ? *display().primarySurface() : *display().backBufferSurface();
    // Sentinels in every row's padding and a known picture below.
    constexpr uint8_t kSentinel = 0xA5;
    // Blackens the visible part of each row, two bytes a pixel, and fills the rest up to the pitch
    // with the sentinel. A picture row written too far to the right then destroys sentinels
    // instead of passing unnoticed.
    auto paint = [&](platform::Surface& s) {
        uint16_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(s.lock(nullptr, pixels, pitch), platform::SurfaceResult::Ok);
        for (int y = 0; y < s.height(); ++y) {
            uint8_t* row = reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
            std::memset(row, 0, static_cast<size_t>(s.width()) * 2);
            std::memset(row + s.width() * 2, kSentinel, static_cast<size_t>(pitch - s.width() * 2));
        }
        s.unlock();
    };
    paint(target);
    VideoPlayer* p = player("big.bik", c.toScreen ? uint32_t{audio::kVideoToScreen} : 0u);
    ASSERT_TRUE(p->openVideo(-1, -1, 0));
    EXPECT_EQ(p->x, -100);
    EXPECT_EQ(p->y, -50);
    tick(1);
    uint16_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(target.lock(nullptr, pixels, pitch), platform::SurfaceResult::Ok);
    // Lost bytes are added up and checked once, so a bad clip gives one failure with a count
    // instead of one per byte.
    int sentinelsLost = 0;
    for (int y = 0; y < target.height(); ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        for (int b = target.width() * 2; b < pitch; ++b) sentinelsLost += row[b] != kSentinel;
    }
    target.unlock();
    EXPECT_EQ(sentinelsLost, 0);
    // The picture covers the whole surface, so the four corners and the middle must all be white.
    // A black corner would mean that too much was cut off or that the offset was wrong.
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
        EXPECT_EQ(target.pixel(x, y), white) << x << "," << y;
    }
    if (!c.toScreen) {
        EXPECT_EQ(display().primarySurface()->pixel(799, 599), white) << "the frame reaches the screen";
    }
    // Done here and not left to TearDown, which runs after image is gone: first the streams
    // reading from it are closed, then the opener that refers to it is removed.
    audio::closeAllVideos();
    audio::setVideoOpener(nullptr);
}

// Four cases are enough to bring each format together with both targets and both sources, and each
// target with both sources. The padding goes with the format: 6 for 565 and 10 for 555.
INSTANTIATE_TEST_SUITE_P(Formats, LargePictureTest,
                         ::testing::Values(PictureCase{platform::PixelFormat::Rgb565, 6, true, false},
                                           PictureCase{platform::PixelFormat::Rgb555, 10, false, false},
                                           PictureCase{platform::PixelFormat::Rgb565, 6, false, true},
                                           PictureCase{platform::PixelFormat::Rgb555, 10, true, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                             const PictureCase& c = param.param;
                             return std::string(c.format == platform::PixelFormat::Rgb565 ? "Rgb565" : "Rgb555") +
                                    (c.toScreen ? "Screen" : "BackBuffer") + (c.realLibrary ? "Decoder" : "Fake");
                         });

// A talking head over the real player: it plays in the panel until its end or until shut-down
// closes it, and either way the self-deleting player is freed once and the panel's state clears.
class TalkingHeadPlayerTest : public VideoPlayerTest {
protected:
    // Claims that every file exists, so whether a head can play depends on the made-up files
    // alone. The panel marks are ignored.
    struct Host : audio::TalkingHeadHost {
        bool fileExists(const std::string&) override { return true; }
        void markPanelRegion(int) override {}
        void markPanelAll() override {}
    } host;
    void SetUp() override {
        VideoPlayerTest::SetUp();
        audio::setTalkingHeadHost(&host);
        testsupport::FakeVideo head;
        head.width = audio::kTalkingHeadWidth;
        head.height = audio::kTalkingHeadHeight;
        // playTalkingHead gets just the name and builds this path from it, so the key has to match
        // it exactly, folder and extension included.
        files.videos["Characters\\Aldric.bik"] = head;
    }
    void TearDown() override {
        // The head closes while its host is still set and the display still exists; the base class
        // takes the display away afterwards.
        audio::closeTalkingHead();
        audio::setTalkingHeadHost(nullptr);
        VideoPlayerTest::TearDown();
    }
};

// The second round also shows that the first left nothing behind, since a new head has to start in
// the same panel.
TEST_F(TalkingHeadPlayerTest, PlaysInThePanelAndClearsItsStateAtTheEndOrAtShutDown) {
    for (const bool shutDown : {false, true}) {
        SCOPED_TRACE(shutDown);
        ASSERT_TRUE(audio::playTalkingHead("Aldric"));
        VideoPlayer* head = audio::controlPanelVideo();
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(audio::speechVideoFlag());
        EXPECT_EQ(head->x, 365);
        EXPECT_EQ(head->y, 475);
        tick(1);
        EXPECT_EQ(harness->backPixel(365, 475), 0x1001) << "frame 1 in the panel";
        if (shutDown) audio::closeTalkingHead();
        else tick(6);  // three frames, shown twice (repeat limit 1)
        EXPECT_EQ(audio::controlPanelVideo(), nullptr);
        EXPECT_FALSE(audio::speechVideoFlag());
        EXPECT_EQ(files.videos["Characters\\Aldric.bik"].streamsAlive, 0);
    }
}

}  // namespace
