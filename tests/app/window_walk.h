#pragma once
// What the walks through the real program in a virtual 800 x 600 X screen share: reading the
// screen's pixels and the screens' corner marks, clicking buttons with xdotool, clicking away a
// first visit's screen help, and screenshots as PNG pictures in the build folder.
#include "datakit/battle_results_writer.h"
#include "datakit/demo_set.h"
#include "datakit/hero_select_writer.h"
#include "datakit/hero_info_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/retinue_screens_writer.h"
#include "datakit/victory_screen_writer.h"
#include "frontend/hero_select.h"
#include "platform/files.h"
#include "support/png_file.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace windowwalk {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kWaitMs = 30000;

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A walk's folders under its root: the demo set in "install", the user's home in "home" with the
// documents and their user folder, the screen's frames in "screen".
constexpr const char* kUserFolder = "home/Documents/Morvanth Valdrekon III";

// The program started on the demo set, its user machine under the root, shown on the screen.
inline bool startProgram(testsupport::ProgramProcess& program, const testsupport::TempFolder& root,
                         const testsupport::VirtualScreen& screen) {
    return program.start(VALDREKON_PROGRAM, {"NOSOUND"}, root / "install",
                         testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt");
}

// What the program wrote: its start-up log and its error output.
inline std::string programSays(const testsupport::TempFolder& root) {
    return fileText(root / (std::string(kUserFolder) + "/Startup.log")) + "\nstderr:\n" + fileText(root / "stderr.txt");
}

// The demo set with the screen marks that tell the walks' screens apart.
inline bool writeMarkedDemoSet(const std::string& folder) {
    datakit::DemoSetOptions options;
    options.screenMarks = true;
    return datakit::writeDemoSet(folder, options);
}

// A walk's folders: the marked demo set without the logo video (the logo's own window test plays
// it) and the user's hero archive with the heroes given.
inline bool prepareWalkFolders(const testsupport::TempFolder& root, const std::vector<datakit::ListedHero>& heroes) {
    for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
    if (!writeMarkedDemoSet(root / "install")) return false;
    platform::deleteFile(root / "install/Video/Logo.bik");
    root.makeFolder(kUserFolder);
    return datakit::writeHeroListArchive(root / (std::string(kUserFolder) + "/HeroData35.xcr"), heroes);
}

inline int64_t rgb(const datakit::XciColour& c) { return int64_t{c[0]} << 16 | int64_t{c[1]} << 8 | c[2]; }

// Colours as the 16-bit back buffer gives them back: each channel within 8.
inline bool near(int64_t seen, int64_t wanted) {
    if (seen < 0) return false;
    for (int shift : {0, 8, 16}) {
        const int64_t a = (seen >> shift) & 0xFF, b = (wanted >> shift) & 0xFF;
        if (a - b > 8 || b - a > 8) return false;
    }
    return true;
}

// The colour of the screen marks' centre.
inline int64_t markColour(const testsupport::VirtualScreen& screen) {
    return screen.pixel(datakit::kScreenMarkX + datakit::kScreenMarkSize / 2, datakit::kScreenMarkY + datakit::kScreenMarkSize / 2);
}

inline bool waitForMark(const testsupport::VirtualScreen& screen, int64_t colour) {
    return testsupport::waitUntil(kWaitMs, [&] { return near(markColour(screen), colour); });
}

// The mark of the saved game dialog, which stands moved to the dialog's place.
inline int64_t continueDialogMark(const testsupport::VirtualScreen& screen) {
    return screen.pixel(frontend::kContinueX + datakit::kScreenMarkX + datakit::kScreenMarkSize / 2,
                        frontend::kContinueY + datakit::kScreenMarkY + datakit::kScreenMarkSize / 2);
}

inline std::vector<int64_t> region(const testsupport::VirtualScreen& screen, int x0, int y0, int x1, int y1) {
    std::vector<testsupport::ScreenPoint> points;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) points.push_back({x, y});
    return screen.pixels(points);
}

// A click in the middle of a button whose top-left corner is given.
inline std::string click(int x, int y) { return "xdotool mousemove " + std::to_string(x + 60) + " " + std::to_string(y + 14) + " click 1"; }

// "<name>.png" in the working (build) folder.
inline void screenshot(const testsupport::VirtualScreen& screen, const std::string& name) {
    const std::string path = std::filesystem::current_path().string() + "/" + name + ".png";
    testsupport::PngFile::write(path, kWidth, kHeight, region(screen, 0, 0, kWidth, kHeight));
}

// A first visit's screen help (a light page over the middle) opens after its screen shows and
// goes with a click anywhere.
inline bool helpShows(const testsupport::VirtualScreen& screen) {
    const int64_t seen = screen.pixel(400, 380);
    return seen >= 0 && ((seen >> 16) & 0xFF) > 200 && ((seen >> 8) & 0xFF) > 200 && (seen & 0xFF) > 150;
}

inline bool clickHelpAway(const testsupport::VirtualScreen& screen) {
    if (!testsupport::waitUntil(kWaitMs, [&] { return helpShows(screen); })) return false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (screen.run("xdotool mousemove 700 560 click 1") != 0) return false;
        if (testsupport::waitUntil(1000, [&] { return !helpShows(screen); })) return true;
    }
    return false;
}

// The battle: none of the given screens' marks, the panel strip along the bottom and the map above
// it (the loading screen before it is dark there).
inline bool battleShows(const testsupport::VirtualScreen& screen, std::initializer_list<datakit::XciColour> screens) {
    const int64_t mark = markColour(screen);
    for (const datakit::XciColour& other : screens)
        if (near(mark, rgb(other))) return false;
    const int64_t map = screen.pixel(200, 60);
    const bool dark = map >= 0 && ((map >> 16) & 0xFF) < 40 && ((map >> 8) & 0xFF) < 40 && (map & 0xFF) < 40;
    return screen.pixel(400, 470) > 0 && !dark;
}

// The retinue screen's buttons (the demo set's layout; `click` points into a button's box).
constexpr int kRetinueContinueX = 640, kRetinueHallX = 40, kRetinueButtonsY = 560;

// The retinue screen before or after a battle: waits for it, clicks its first visit's help away,
// takes the screenshot (when named) and clicks Continue once the screen's first second, which
// ignores Continue, has passed. (What follows shows whether it went on: in a network game the
// start's waiting dialog opens over the screen's last picture.)
inline bool passRetinueScreen(const testsupport::VirtualScreen& screen, const std::string& shot) {
    if (!waitForMark(screen, rgb(datakit::kRetinueScreenMark))) return false;
    if (testsupport::waitUntil(2500, [&] { return helpShows(screen); }) && !clickHelpAway(screen)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    if (!shot.empty()) screenshot(screen, shot);
    return screen.run(click(kRetinueContinueX, kRetinueButtonsY)) == 0;
}

// The victory or defeat screen's Continue, the level-up screens' marks and their done button.
constexpr int kVictoryContinueX = 640, kVictoryResultsX = 40, kVictoryButtonsY = 560;
constexpr int kLevelUpDoneX = 640, kLevelUpDoneY = 560;
constexpr int kResultsBackX = 640, kResultsBackY = 560;

// From the victory or defeat screen to the battle results and back: waits for the results' mark,
// takes the screenshot (when named) once the bars have risen, and goes back.
inline bool visitBattleResults(const testsupport::VirtualScreen& screen, const std::string& shot) {
    if (!waitForMark(screen, rgb(datakit::kVictoryScreenMark))) return false;
    if (testsupport::waitUntil(2500, [&] { return helpShows(screen); }) && !clickHelpAway(screen)) return false;
    if (screen.run(click(kVictoryResultsX, kVictoryButtonsY)) != 0) return false;
    if (!waitForMark(screen, rgb(datakit::kBattleResultsMark))) return false;
    if (testsupport::waitUntil(2500, [&] { return helpShows(screen); }) && !clickHelpAway(screen)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (!shot.empty()) screenshot(screen, shot);
    if (screen.run(click(kResultsBackX, kResultsBackY)) != 0) return false;
    return waitForMark(screen, rgb(datakit::kVictoryScreenMark));
}

// The end of a battle that counts for the hero: the victory or defeat screen (its first visit's
// help clicked away, the screenshot when named), Continue, then done on each level-up screen that
// shows, until the retinue screen's mark shows (passRetinueScreen goes on from there).
inline bool passBattleEnd(const testsupport::VirtualScreen& screen, const std::string& shot) {
    if (!waitForMark(screen, rgb(datakit::kVictoryScreenMark))) return false;
    if (testsupport::waitUntil(2500, [&] { return helpShows(screen); }) && !clickHelpAway(screen)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!shot.empty()) screenshot(screen, shot);
    if (screen.run(click(kVictoryContinueX, kVictoryButtonsY)) != 0) return false;
    return testsupport::waitUntil(kWaitMs, [&] {
        const int64_t mark = markColour(screen);
        if (near(mark, rgb(datakit::kAttributePointsMark)) || near(mark, rgb(datakit::kSkillPointsMark))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!shot.empty()) screenshot(screen, shot + (near(mark, rgb(datakit::kSkillPointsMark)) ? "_skills" : "_attributes"));
            if (screen.run(click(kLevelUpDoneX, kLevelUpDoneY)) != 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return near(markColour(screen), rgb(datakit::kRetinueScreenMark));
    });
}

}  // namespace windowwalk
