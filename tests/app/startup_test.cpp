/*
 * Runs the program's start-up and shut-down inside the test process, on a throw-away demo
 * installation, and judges them by what they leave behind: the log's lines, the captured message
 * boxes, the running timers and the global records. The fixture first points folders, sound and
 * message boxes at test doubles and resets the process-wide state. A test then calls phase one,
 * needs 0 from it before calling phase two, and ends a successful phase two with
 * shutdownApplication. Tests that run phase two more than once put fresh globals in before each
 * further start, because the state outlives a start.
 */
#include "app/main_loop.h"
#include "app/startup.h"
#include "audio/video_player.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "core/log_file.h"
#include "core/revision.h"
#include "core/settings.h"
#include "datakit/catalogue_writer.h"
#include "datakit/demo_set.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "gfx/display.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/multimedia_timer.h"
#include "platform/shell_folders.h"
#include "platform/window_backend.h"
#include "world/path_finder.h"
#include "world/world_state.h"
#include "support/fake_system_probe.h"
#include "support/fake_video_stream.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each box is kept as "caption|text", so one comparison checks both parts. The list stands at
// namespace scope because the presenter is a free function with no fixture to write to; tests with
// several cases clear it before each case.
std::vector<std::string> shownBoxes;
void captureBox(const char* caption, const char* text) { shownBoxes.push_back(std::string(caption) + "|" + text); }

// A demo installation as the working folder, and a machine with its own documents, settings and
// temporary folders, a manual clock and a made-up processor.
class StartupFixture : public ::testing::Test {
protected:
    // The demo set is written before the working folder moves into it. The log is restarted last,
    // after the folder overrides and the state resets, so that a test finds only its own start in
    // it.
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test's body but still run TearDown,
        // which therefore has to cope with an empty "here".
        ASSERT_TRUE(writeDemoInstall());
        platform::keepWindowSystemHeadless(true);
        platform::setInstanceLockFolderOverride(temp.path());
        platform::setConfigFolderOverride(config.path());
        platform::setTempFolderOverride(temp.path());
        platform::setMessageBoxPresenter(captureBox);
        platform::setSoundLibrary(&soundLibrary);
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        shownBoxes.clear();
        // Globals, error record, main loop and command line belong to the process, not to the
        // fixture. Without these resets a test would begin with what the previous one in the same
        // process left.
        core::appGlobals() = core::AppGlobals{};
        core::startupError() = core::StartupError{};
        app::resetMainLoopState();
        core::resetCommandLineState();
        core::restartStartupLog();
    }
    // Takes back what SetUp and the tests installed. The working folder is left first, while the
    // install folder still exists, and the sound library is unhooked before the member it points
    // to is destroyed. The revision goes back to Current because some tests end on Earlier.
    void TearDown() override {
        here.reset();
        platform::setSoundLibrary(nullptr);
        platform::setMessageBoxPresenter(nullptr);
        platform::setConfigFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setInstanceLockFolderOverride("");
        platform::setDesktopSizeSource(nullptr);
        platform::messageQueue().setEventPump(nullptr);
        core::setRevision(core::RevisionId::Current);
    }

    // The log's lines after the header (the header is 11 lines).
    std::vector<std::string> logLines() const {
        // Reads the file itself, so the lines are what reached the disk. A log of 13 lines gives
        // the last 2 and one of 11 gives none; a log shorter than the header is returned whole, so
        // a failed check still shows what was written.
        std::istringstream in(machine.documents.read("Morvanth Valdrekon III/Startup.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= 11) lines.erase(lines.begin(), lines.begin() + 11);
        return lines;
    }

    // The demo set with its graphics catalogue and pictures.
    bool writeDemoInstall() { return datakit::writeDemoSet(install.path()); }

    // applicationMain takes a writable command line, so the literal is copied into a string that
    // lives until the call returns.
    int run(const char* commandLine) {
        std::string line = commandLine;
        return app::applicationMain(nullptr, line.data(), 1);
    }

    testsupport::SystemFixture machine;
    testsupport::TempFolder install, config, temp;
    testsupport::RecordingSoundLibrary soundLibrary;
    // A pointer, because the working folder may change only once SetUp has filled the install
    // folder. Declared last, it is also destroyed before the folders above it.
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
};

const std::string kSeparator(80, '-');

// Closes the main window through its close command once it exists.
void closeWhenOpen(platform::MessageQueue& queue) {
    // The pump is called again and again, so this flag limits the close command to one for each
    // window. It is cleared while there is no window, which arms the pump for the next start.
    static bool sent = false;
    gfx::Display* display = core::appGlobals().display;
    if (!display || !display->mainWindowHandle()) {
        sent = false;
        return;
    }
    if (!sent) {
        sent = true;
        queue.post(display->mainWindowHandle(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    }
}

}  // namespace

// The one test that goes through applicationMain, main loop included. The event pump must be set
// before the run, since it is what asks the window to close; the return value 0 then stands for an
// ordinary end.
TEST_F(StartupFixture, DemoInstallStartsRunsAndShutsDownInOrder) {
    platform::messageQueue().setEventPump(closeWhenOpen);
    EXPECT_EQ(run("\"C:\\Games\\Valdrekon35.exe\""), 0);
    const std::vector<std::string> expected = {
        "Starting Morvanth Valdrekon III",
        "Parsing the command line: <\"C:\\Games\\Valdrekon35.exe\">",
        "Initializing string library",
        "No display: running without a window",
        "Testing game resolution (desktop res = 1024x768)",
        kSeparator,
        "Initializing files & directories",
        "Reading Help Status",
        "Reading Advanced Options",
        "Reading Standard Options",
        "Checking hero data file",
        "Files have been successfully initialized",
        kSeparator,
        "Initializing Comms System",
        "Comms System been successfully initialized",
        kSeparator,
        "Initializing Resources",
        "Adding Terrain Packs",
        "   Adding: Grassland.xcr",
        "Adding Feature Packs",
        "   Adding: Nature.xcr",
        "Adding Side Packs",
        "   Adding: Dwarves.xcr",
        "   Adding: DwarvesVoicesen.xcr",
        "   Adding: Humans.xcr",
        "   Adding: HumansVoicesen.xcr",
        "   Adding: Neutral.xcr",
        "   Adding: NeutralVoicesen.xcr",
        "   Adding: SideD.xcr",
        "   Adding: SideDVoicesen.xcr",
        "   Adding: SideH.xcr",
        "   Adding: SideHVoicesen.xcr",
        "Adding Effect Packs",
        "   Adding: Effects1.xcr",
        "Adding GameSpeech.xcr",
        "Adding Assets\\SoundFX.xcr",
        "Adding Quest.xcr",
        "Adding Graphixs.xcr",
        "Adding GTexx.xcr",
        "Adding Portraits.xcr",
        "Resources have been successfully initialized",
        kSeparator,
        "Initializing the graphics system",
        "   Selected graphics mode 800x600x16",
        "      Main Window has been created",
        "      Initializing sound system",
        "      Opening channels",
        "      Checking for 3d provider",
        "      Initializing music system",
        "      Sound system complete",
        "   Read in XCG file",
        "   Initialize DirectDraw",
        "   Creating DirectDraw Object",
        "   Get Exclusive mode",
        "   Set Display mode",
        "   Create Primary Surface",
        "   Create Back Buffer",
        "   This surface is a 565 surface",
        "   Initialize DirectDraw Gamma",
        "   DirectDraw has been successfully opened",
        "Setting gamma levels",
        kSeparator,
        "Initializing the interface system",
        "Using the following language directory: <English\\>",
        "Interface system successfully initialized",
        kSeparator,
        "Initializing the font system",
        "Font system successfully initialized",
        "Initial file caching",
        "Defining font families",
        "Performing state initialization",
        "Task switching is OFF",
        "Video System Initialized",
        "Particle Paths Initialized",
        "Game Timer Initialized",
        "Options Data Initialized",
        "Ability Data Initialized",
        "Attitude Configuration Initialized",
        "Item Manager Initialized",
        "Timer Event Initialized",
        "Enter through main menu...",
        "   Skip video and go straight there",
        kSeparator,
        "Closing game down",
        "Stop Music",
        "Stop page flipping",
        "Close video system",
        "Kill timers",
        "Free up display systems",
        "Close sound systems",
        "Close interface system",
        "Close graphics system",
        "Close resource system",
        "Close comms system",
        "Close database systems",
        "Game Successfully shut down!",
        kSeparator,
    };
    // The whole list is compared, so a missing, added or reordered step fails. The order of the
    // closing lines matters as much as that of the opening ones.
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(platform::runningTimers(), 0) << "the frame timer was killed";
    EXPECT_EQ(frontend::mainMenuOpenings(), 1);
    // The test puts no hero archive into the documents folder, so finding one shows that the run
    // created it.
    EXPECT_TRUE(platform::fileExists(machine.documents / "Morvanth Valdrekon III/HeroData35.xcr"));
    EXPECT_EQ(core::appGlobals().display, nullptr);
}

// The logo plays when the adapter offers 640 x 480 and Escape skips it (counted once), or start-up
// goes straight to the main menu: without the mode, or after two skips.
TEST_F(StartupFixture, LogoPlaysWithA640ModeAndEscapeSkipsItCountingTheSkip) {
    // The cases bracket the limit of two skips: with one skip counted before, the logo still plays
    // and Escape raises the count to 2; with 2 counted, it no longer plays. The case without the
    // 640 mode has no skips, so the missing mode alone decides it.
    struct Case {
        bool mode640;
        int16_t skippedBefore;
        bool plays;
    } cases[] = {{true, 0, true}, {true, 1, true}, {false, 0, false}, {true, 2, false}};
    // The logo needs both a file in the installation and a fake video registered under the path
    // with the backslash. The file's content is plain text, so no real film is needed.
    install.write("Video/Logo.bik", "a logo");
    testsupport::FakeVideoFiles videos;
    videos.videos["VIDEO\\Logo.bik"] = testsupport::FakeVideo{};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode640) + "/" + std::to_string(c.skippedBefore));
        machine.probe.adapterPresent = true;
        // The probe is shared by all the cases. Without the clearing, the third case would still
        // find the 640 x 480 mode the first two added.
        machine.probe.adapter.modes.clear();
        if (c.mode640) machine.probe.adapter.modes.push_back(platform::AdapterMode{640, 480, 60, platform::AdapterFormat::R5G6B5});
        machine.probe.adapter.modes.push_back(platform::AdapterMode{800, 600, 60, platform::AdapterFormat::R5G6B5});
        core::appGlobals() = core::AppGlobals{};
        // A fresh log for each case: the line about playing from an earlier case would otherwise
        // be found again and make a skipped logo look played.
        core::restartStartupLog();
        // Start-up reads the options from disk, so the count must be saved before phase one; a
        // value set in memory alone would not prove that the stored one is used.
        core::preferences().timesSkippedThroughIntro = c.skippedBefore;
        ASSERT_TRUE(core::saveOptions());
        ASSERT_EQ(app::startupPhaseOne(), 0);
        // The openings add up over the cases, so each case checks the increase from here and not
        // the total.
        const int menus = frontend::mainMenuOpenings();
        ASSERT_EQ(app::startupPhaseTwo(), 0);
        const std::vector<std::string> lines = logLines();
        const bool played = std::find(lines.begin(), lines.end(), "   Playing has started successfully") != lines.end();
        EXPECT_EQ(played, c.plays);
        if (c.plays) {
            EXPECT_EQ(frontend::mainMenuOpenings(), menus);
            gfx::Display* display = core::appGlobals().display;
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display->screenWidth(), 640) << "the logo's mode";
            // A key other than Escape must neither end the logo nor open the menu, which the
            // unchanged count below confirms.
            EXPECT_EQ(app::mainWindowProc(display->mainWindowHandle(), platform::WM_KEYDOWN, 'Q', 0), 1) << "swallowed";
            EXPECT_EQ(frontend::mainMenuOpenings(), menus);
            app::mainWindowProc(display->mainWindowHandle(), platform::WM_KEYDOWN, 0x1B, 0);
            EXPECT_EQ(display->screenWidth(), 800) << "the mode comes back";
            EXPECT_EQ(core::preferences().timesSkippedThroughIntro, c.skippedBefore + 1);
            // The count in memory is wiped before loading, so the next check can pass only if the
            // skip was written to disk.
            core::preferences().timesSkippedThroughIntro = 0;
            ASSERT_TRUE(core::loadOptions());
            EXPECT_EQ(core::preferences().timesSkippedThroughIntro, c.skippedBefore + 1) << "saved";
        } else {
            const bool skipped = std::find(lines.begin(), lines.end(), "   Skip video and go straight there") != lines.end();
            EXPECT_TRUE(skipped);
        }
        // Both ways meet here with exactly one opening more: without the logo it happened during
        // phase two, with it only after Escape. No video may be left open at this point, before
        // the shut-down could close it.
        EXPECT_EQ(frontend::mainMenuOpenings(), menus + 1);
        EXPECT_EQ(audio::videoSystem().openCount, 0);
        app::shutdownApplication();
    }
}

// The window shows the picture scaled on the desktop: it offers every standard size that fits.
TEST(WindowModes, StandardSizesThatFitTheDesktopAreOffered) {
    // A size must fit in both directions: a 1280 x 800 desktop is wide enough for 1280 but does
    // not get that mode. An exact fit counts, as 800 x 600 shows, and a desktop of 639 x 480, one
    // pixel too narrow for the smallest mode, gets an empty list.
    struct Case {
        int width, height;
        std::vector<int> widths;
    } cases[] = {{800, 600, {640, 800}}, {1024, 768, {640, 800, 1024}}, {1280, 800, {640, 800, 1024}},
                 {1920, 1200, {640, 800, 1024, 1280, 1600}}, {639, 480, {}}};
    for (const Case& c : cases) {
        std::vector<int> widths;
        for (const platform::AdapterMode& m : platform::standardModesWithin(c.width, c.height)) widths.push_back(m.width);
        EXPECT_EQ(widths, c.widths) << c.width << "x" << c.height;
    }
}

// The hero file holds plain text, so reading the same text back shows that start-up neither
// replaced nor rewrote it. The number 000 is already taken in the folder, so the new log gets 001.
TEST_F(StartupFixture, ExistingHeroArchiveIsKeptAndTheLogSwitchOpensANumberedLog) {
    machine.documents.write("Morvanth Valdrekon III/HeroData35.xcr", "my heroes");
    machine.documents.write("Morvanth Valdrekon III/Valdrekon_Multiplayer_000.log", "old");
    ASSERT_EQ(app::startupPhaseOne(), 0);
    // Set by hand between the phases, in place of a command line; phase two is the one that acts
    // on it.
    core::switches().multiplayerLog = true;
    ASSERT_EQ(app::startupPhaseTwo(), 0);
    EXPECT_EQ(machine.documents.read("Morvanth Valdrekon III/HeroData35.xcr"), "my heroes");
    ASSERT_NE(core::appGlobals().multiplayerLog, nullptr);
    EXPECT_TRUE(platform::fileExists(machine.documents / "Morvanth Valdrekon III/Valdrekon_Multiplayer_001.log"));
    const std::vector<std::string> lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Comms System logging is active"), lines.end());
    app::shutdownApplication();
}

// The program closed while a game runs (a loaded battle, say): the shut-down frees the game's
// view, figure map, paths and world state each once, the paths before the movement grid they point
// into, and leaves no world record for the program's end.
TEST_F(StartupFixture, AGameRunningAtShutDownHasItsWorldFreedOnce) {
    ASSERT_EQ(app::startupPhaseOne(), 0);
    ASSERT_EQ(app::startupPhaseTwo(), 0);
    // No main loop runs here, so the world is still in place when the shut-down begins. The sector
    // graph is built as well, so that the path finder is not freed in its bare state.
    ASSERT_TRUE(frontend::createWorld(64, 64, 1));
    ASSERT_NE(frontend::worldPathContext(), nullptr);
    frontend::worldPathContext()->sectors.buildSectorGraph();
    app::shutdownApplication();
    EXPECT_FALSE(frontend::worldRecordsExist());
    EXPECT_EQ(world::currentWorld(), nullptr);
    // What the program's end runs over its records: nothing is left to free a second time.
    frontend::resetGameLifecycle();
}

// Each case spoils one archive and expects phase two to stop with a single box naming it. The
// expected names also fix the form: an archive in the language folder appears with that folder and
// a backslash.
TEST_F(StartupFixture, MissingArchivesStopStartUpWithErrorOneNamingThem) {
    struct Case { const char* remove; const char* broken; const char* named; };
    const Case cases[] = {
        {"Quest.xcr", nullptr, "Quest.xcr"},
        {"English/GameSpeech.xcr", nullptr, "English\\GameSpeech.xcr"},
        {nullptr, "Assets/Sides/Broken.xcr", "Broken.xcr"},  // a pack is named by its bare file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Writing the set again brings back the archive the previous case deleted, so each case
        // has one fault only.
        ASSERT_TRUE(writeDemoInstall());
        if (c.remove) platform::deleteFile(install / c.remove);
        if (c.broken) install.write(c.broken, "not an archive");
        shownBoxes.clear();
        core::appGlobals() = core::AppGlobals{};
        ASSERT_EQ(app::startupPhaseOne(), 0);
        EXPECT_EQ(app::startupPhaseTwo(), -1);
        // An assertion and not an expectation, because the next lines index the first box.
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_NE(shownBoxes[0].find(c.named), std::string::npos) << shownBoxes[0];
        // The message comes from a text with a placeholder; a "%s" left in it would mean the name
        // was never filled in.
        EXPECT_EQ(shownBoxes[0].find("%s"), std::string::npos);
        EXPECT_EQ(core::appGlobals().frameTimer, 0u);
        // The broken pack is no part of the demo set and would also stop the last start below,
        // which has to succeed.
        if (c.broken) platform::deleteFile(install / c.broken);
    }
    platform::deleteFile(install / "PatchData.xcr");  // the patch archive is optional
    core::appGlobals() = core::AppGlobals{};
    ASSERT_EQ(app::startupPhaseOne(), 0);
    EXPECT_EQ(app::startupPhaseTwo(), 0);
    app::shutdownApplication();
}

// These files are needed later than the archives, when window and display already exist, so the
// failure has to undo them. The same missing font file is reported with text 747 in the current
// revision and 735 in the earlier one.
TEST_F(StartupFixture, LaterFailuresShowTheirErrorAndStopEveryThread) {
    struct Case { const char* remove; int textNumber; core::RevisionId revision; };
    const Case cases[] = {
        {"English/Font.ini", 747, core::RevisionId::Current},
        {"English/Font.ini", 735, core::RevisionId::Earlier},
        {"Orm4Int35.xci", 356, core::RevisionId::Current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        ASSERT_TRUE(writeDemoInstall());
        platform::deleteFile(install / c.remove);
        // Set before phase one, so that the whole start runs under one revision. The last case
        // switches back to Current.
        core::setRevision(c.revision);
        shownBoxes.clear();
        core::appGlobals() = core::AppGlobals{};
        ASSERT_EQ(app::startupPhaseOne(), 0);
        EXPECT_EQ(app::startupPhaseTwo(), -1);
        ASSERT_EQ(shownBoxes.size(), 1u);
        // The expected box is built from the demo set's own texts for that revision, with text 351
        // as the caption. Looking up with at() throws on an unknown number instead of comparing
        // with an empty text.
        const auto texts = datakit::demoGameTexts(c.revision == core::RevisionId::Earlier);
        EXPECT_EQ(shownBoxes[0], texts.at(351) + "|" + texts.at(c.textNumber));
        EXPECT_EQ(platform::runningTimers(), 0);
        EXPECT_EQ(core::appGlobals().display, nullptr) << "the display was taken down again";
    }
}

// The limit lies between the two cases: 699 ends phase one with one box, 700 passes without any.
// The height stays at 480, so the width alone decides.
TEST_F(StartupFixture, NarrowDesktopEndsPhaseOneWithItsMessage) {
    struct Case { int width; int result; size_t boxes; };
    for (const Case c : {Case{699, -1, 1}, Case{700, 0, 0}}) {
        // A lambda without captures can still read a static variable. The value is assigned
        // separately because a static's initializer runs once, which would leave 699 in place for
        // the second case.
        static int width;
        width = c.width;
        platform::setDesktopSizeSource([] { return platform::DesktopSize{width, 480}; });
        shownBoxes.clear();
        EXPECT_EQ(app::startupPhaseOne(), c.result) << c.width;
        EXPECT_EQ(shownBoxes.size(), c.boxes);
    }
    EXPECT_EQ(shownBoxes.size(), 0u);
}

// Three starts share one documents folder: the first stores settings, the second reads them with
// simple sound on, the third runs as the earlier revision.
TEST_F(StartupFixture, SettingsReachTheClockTheSoundAndTheEarlierRevisionsNames) {
    ASSERT_EQ(app::startupPhaseOne(), 0);
    ASSERT_EQ(app::startupPhaseTwo(), 0);
    core::preferences().gameSpeed = 4;
    core::preferences().sound3D = 1;
    std::snprintf(core::preferences().provider3D, sizeof core::preferences().provider3D, "%s", "Room Provider");
    core::saveOptions();
    app::shutdownApplication();

    core::appGlobals() = core::AppGlobals{};
    core::restartStartupLog();
    // The first word stands where the program's path would be. The globals keep a pointer into
    // this string, so it must outlive the start, and it is set after the globals are replaced,
    // which would drop it.
    std::string line = "x SIMPLESOUND";
    core::appGlobals().commandLine = line.data();
    ASSERT_EQ(app::startupPhaseOne(), 0);
    ASSERT_EQ(app::startupPhaseTwo(), 0);
    // The stored speed 4 arrives at the clock as 5, one higher.
    EXPECT_EQ(core::gameClock().speed, 5);
    // Simple sound forgets the provider for the sound engine; the main menu then reads the stored
    // options again, and the stored provider is not used.
    EXPECT_STREQ(core::preferences().provider3D, "Room Provider");
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "   Using provider: <Room Provider>"), lines.end());
    app::shutdownApplication();

    core::setRevision(core::RevisionId::Earlier);
    core::appGlobals() = core::AppGlobals{};
    core::restartStartupLog();
    ASSERT_EQ(app::startupPhaseOne(), 0);
    ASSERT_EQ(app::startupPhaseTwo(), 0);
    const std::vector<std::string> earlier = logLines();
    EXPECT_NE(std::find(earlier.begin(), earlier.end(), "Adding Graphics.xcr"), earlier.end());
    EXPECT_NE(std::find(earlier.begin(), earlier.end(), "Adding GText.xcr"), earlier.end());
    // The current revision's starts have already left HeroData35.xcr in this folder; the earlier
    // one has to make its own file under its own name.
    EXPECT_TRUE(platform::fileExists(machine.documents / "Morvanth Valdrekon III/HeroData.xcr"));
    EXPECT_EQ(core::appGlobals().archives->slotCount(), 256);
    app::shutdownApplication();
}

// This failure is told by the log alone. Its line must be the last one, so nothing is logged after
// it. In a full start the game timer is set up before the items, so the timer count shows that the
// failure stopped it again.
TEST_F(StartupFixture, MissingItemsStopStartUpWithoutAMessageBox) {
    platform::deleteFile(install / "English/Items35.xcr");
    ASSERT_EQ(app::startupPhaseOne(), 0);
    EXPECT_EQ(app::startupPhaseTwo(), -1);
    EXPECT_TRUE(shownBoxes.empty());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Item Manager Failed");
    EXPECT_EQ(platform::runningTimers(), 0);
}

// The folder's name alone has 260 characters, so the result does not depend on where the test's
// own temporary folder lies. Phase one still succeeds; the length is noticed in phase two.
TEST_F(StartupFixture, TemporaryFolderTooLongForThePathsStopsStartUpAndSaysSo) {
    platform::setTempFolderOverride(temp.path() + "/" + std::string(260, 't'));
    ASSERT_EQ(app::startupPhaseOne(), 0);
    EXPECT_EQ(app::startupPhaseTwo(), -1);
    EXPECT_NE(app::startupFailure().find("set TMPDIR to a shorter folder"), std::string::npos) << app::startupFailure();
}

TEST_F(StartupFixture, MissingTemporaryFolderStopsStartUpAndSaysWhere) {
    // The parent is a plain file, so no folder can exist or be created below it, whatever rights
    // the user has.
    platform::setTempFolderOverride(install.write("plain", "") + "/temp");
    ASSERT_EQ(app::startupPhaseOne(), 0);
    EXPECT_EQ(app::startupPhaseTwo(), -1);
    EXPECT_NE(app::startupFailure().find("private temporary folder"), std::string::npos) << app::startupFailure();
    // Phase two records the reason in startupFailure; this call is what puts it into the log and,
    // as no box has been shown yet, on the screen. The log is therefore read after it.
    app::reportStartupFailure();
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Start-up failed: " + app::startupFailure());
    ASSERT_EQ(shownBoxes.size(), 1u) << "no message was shown before, so the report shows it";
    // The box breaks the long line; the log keeps it whole.
    EXPECT_EQ(shownBoxes[0], "Morvanth Valdrekon III|" + platform::wrapMessageText("Start-up failed: " + app::startupFailure(),
                                                                                   platform::kMessageBoxColumns));
}
