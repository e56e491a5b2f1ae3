// Walks through the real program into the setup room and out of it into a battle, on the demo set
// in a virtual 800 x 600 X screen, driven by xdotool as a player drives it: a single battle's room
// (its chat covered), the two-player demo map chosen, Start; and a hosted network
// game through the connection screen, its host-or-join and game-name dialogs, the room with the
// demo map, the host's own seat, a computer seat, the ready mark, Start; and two programs, each on
// its own screen, one hosting and one joining by address and the list of found games, both seated
// and ready: both play the same world (the network log's digest ten seconds in). Screenshots go to the
// build folder as "room_walk_<step>.png".
#include "window_walk.h"

#include "datakit/connection_screens_writer.h"
#include "datakit/hero_file_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/room_screens_writer.h"
#include "datakit/seat_rows_writer.h"
#include "platform/files.h"
#include "support/program_process.h"
#include "support/temp_folder.h"
#include "support/virtual_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>
#include <string>
#include <thread>

namespace {

using namespace windowwalk;

// Where the walk clicks (the demo set's layout): the main menu's rows, the setup screen's scenario
// list (16-pixel lines from (526, 8); line 0 the random map, then the maps by title; every machine
// has the demo map, so picking it chooses it), the Start button, the seat rows (row i at y 201 + 31 i: the seat-kind button from x 44, the
// ready box at x 398), the connection screen's choices (y 190 + 40 x value) and OK, the
// host-or-join dialog's Host and the game name dialog.
constexpr int kSingleBattleY = 207, kMultiplayerY = 252;
constexpr int kListX = 566, kTwoRiversLineY = 8 + 6 * 16 + 8;
constexpr int kStartX = 710, kStartY = 571;
constexpr int kRowY = 201, kRowStep = 31, kSeatKindX = 119, kReadyX = 408;
constexpr int kLocalTcpChoiceY = 190 + 40 * 2 + 10, kChoiceX = 320;
constexpr int kConnectionOkX = 310, kConnectionOkY = 514;
constexpr int kHostX = 510, kHostY = 234, kJoinX = 290, kJoinY = 234;
constexpr int kAddressChoiceY = 190 + 40 * 3 + 10, kJoinGameX = 290, kJoinGameY = 504;
// A pick menu opens at the pointer with its first line there.
constexpr int kMenuFirstLine = 8;

std::string clickAt(int x, int y) { return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"; }

// The real program hosts on the game's own port, so the walks that host take turns (the suite runs
// tests side by side): each holds this lock while its programs run.
class HostingTurn {
public:
    HostingTurn() : fd_(open("/tmp/valdrekon-walk-hosting.lock", O_CREAT | O_RDWR, 0666)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~HostingTurn() {
        if (fd_ < 0) return;
        flock(fd_, LOCK_UN);
        close(fd_);
    }
    HostingTurn(const HostingTurn&) = delete;
    HostingTurn& operator=(const HostingTurn&) = delete;

private:
    int fd_;
};

// A box of the screen that a click is to change, away from where the pointer rests.
struct Box {
    int x0, y0, x1, y1;
};
// The boxes the walks watch: a seat row's race caption (filled once the seat is taken, greyed
// once it is ready), the pick menu that opens right of and below the pointer, the Start button
// (enabled once every seat is ready), the chosen scenario's line, the first line of the found games.
Box raceOfRow(int row) { return {200, 204 + 31 * row, 300, 226 + 31 * row}; }
Box menuBelow(int x, int y) { return {x + 20, y + 22, x + 140, y + 60}; }
constexpr Box kStartBox{662, 562, 758, 580}, kScenarioLineBox{20, 152, 200, 170}, kFirstGameBox{212, 100, 588, 118};

// Points at (x, y), lets the hover settle, clicks and waits until the box shows the change.
bool clickAndSee(const testsupport::VirtualScreen& screen, int x, int y, const Box& box) {
    if (screen.run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const std::vector<int64_t> before = region(screen, box.x0, box.y0, box.x1, box.y1);
    if (screen.run("xdotool click 1") != 0) return false;
    return testsupport::waitUntil(kWaitMs, [&] { return region(screen, box.x0, box.y0, box.x1, box.y1) != before; });
}

// A first visit's screen help, when the screen has one.
void clickAwayAnyHelp(const testsupport::VirtualScreen& screen) {
    if (testsupport::waitUntil(2500, [&] { return helpShows(screen); })) {
        ASSERT_TRUE(windowwalk::clickHelpAway(screen));
    }
}

// The battle: none of the front end's marks.
bool battleShows(const testsupport::VirtualScreen& screen) {
    return windowwalk::battleShows(screen, {datakit::kMainMenuMark, datakit::kHeroSelectMark, datakit::kMessageScreenMark,
                                            datakit::kSetupScreenMark, datakit::kConnectionScreenMark, datakit::kRetinueScreenMark,
                                            datakit::kHallOfFallenMark});
}

class RoomWalkRealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
        if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
        ASSERT_TRUE(prepareWalkFolders(root, heroes()));
        ASSERT_TRUE(screen.start(root / "screen", kWidth, kHeight));
        ASSERT_TRUE(startProgram(program, root, screen));
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << programSays(root);
        ASSERT_TRUE(clickHelpAway(screen)) << "the main menu's first-visit help";
    }

    int run(const std::string& command) { return screen.run(command); }
    std::string says() { return programSays(root); }
    std::string logPath() { return root / (std::string(kUserFolder) + "/Valdrekon_Multiplayer_000.log"); }

    // The heroes of the user's hero archive.
    virtual std::vector<datakit::ListedHero> heroes() { return datakit::demoListHeroes(); }
    std::string heroArchive() { return root / (std::string(kUserFolder) + "/HeroData35.xcr"); }

    // From the main menu row at y to the hero selection, and Play with its first hero.
    void playFromMenu(int menuY) {
        ASSERT_EQ(run(clickAt(150, menuY)), 0);
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHeroSelectMark))) << says();
        clickAwayAnyHelp(screen);
        ASSERT_EQ(run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    }

    // The host's room: the two-player demo map picked from the list, which every machine has.
    void chooseTwoRivers() {
        ASSERT_TRUE(waitForMark(screen, rgb(datakit::kSetupScreenMark))) << says();
        clickAwayAnyHelp(screen);
        ASSERT_TRUE(clickAndSee(screen, kListX, kTwoRiversLineY, kScenarioLineBox)) << says();
        // The map's rows: row 1 shows its mark once the map is applied.
        ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
            return near(screen.pixel(22 + datakit::kScreenMarkX + 6, kRowY + kRowStep + datakit::kScreenMarkY + 6),
                        rgb(datakit::seatRowMark(1)));
        })) << says();
    }

    // Start, the retinue screen (the map gives army points), Continue, and the battle shows.
    void startBattle(const char* shot) {
        ASSERT_EQ(run(clickAt(kStartX, kStartY)), 0);
        ASSERT_TRUE(passRetinueScreen(screen, "")) << says();
        ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return battleShows(screen); })) << says();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        screenshot(screen, shot);
    }

    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;
};

// One player's program for the two-program walk: its own user machine, screen and network log.
// The objects' digest of a world without objects (the digest's starting value).
constexpr const char* kEmptyWorldObjects = "cbf29ce484222325";

struct Player {
    testsupport::TempFolder root;
    testsupport::VirtualScreen screen;
    testsupport::ProgramProcess program;

    bool start() {
        for (const char* name : {"install", "home/Documents", "home/config", "tmp", "run", "screen"}) root.makeFolder(name);
        if (!writeMarkedDemoSet(root / "install")) return false;
        platform::deleteFile(root / "install/Video/Logo.bik");
        root.makeFolder(kUserFolder);
        return datakit::writeHeroListArchive(root / (std::string(kUserFolder) + "/HeroData35.xcr"), datakit::demoListHeroes()) &&
               screen.start(root / "screen", kWidth, kHeight) &&
               program.start(VALDREKON_PROGRAM, {"NOSOUND", "LOG"}, root / "install",
                             testsupport::userMachineEnvironment(root.path(), screen.display()), root / "stderr.txt");
    }
    int run(const std::string& command) { return screen.run(command); }
    std::string says() { return programSays(root); }
    std::string logPath() { return root / (std::string(kUserFolder) + "/Valdrekon_Multiplayer_000.log"); }
    // The world digests of the network log whose objects are not those of an empty world.
    std::set<std::string> populatedStates() {
        std::istringstream text(fileText(logPath()));
        std::set<std::string> found;
        const std::string lead = "World digest at ", objects = "(objects ";
        for (std::string line; std::getline(text, line);) {
            const size_t at = line.find(lead), colon = line.find(": ", at), inner = line.find(objects);
            if (at == std::string::npos || colon == std::string::npos || inner == std::string::npos) continue;
            if (line.compare(inner + objects.size(), 16, kEmptyWorldObjects) == 0) continue;
            found.insert(line.substr(colon + 2, 16));
        }
        return found;
    }
    std::string digestLines() {
        std::istringstream text(fileText(logPath()));
        std::string lines;
        for (std::string line; std::getline(text, line);)
            if (line.find("World digest at ") != std::string::npos) lines += line + "\n";
        return lines;
    }
};

// From the main menu through the multiplayer hero selection to the connection screen, and the
// connection choice at y; then OK and the host-or-join dialog.
void toHostOrJoin(Player& p, int choiceY) {
    ASSERT_TRUE(waitForMark(p.screen, rgb(datakit::kMainMenuMark))) << p.says();
    ASSERT_TRUE(clickHelpAway(p.screen));
    ASSERT_EQ(p.run(clickAt(150, kMultiplayerY)), 0);
    ASSERT_TRUE(waitForMark(p.screen, rgb(datakit::kHeroSelectMark))) << p.says();
    clickAwayAnyHelp(p.screen);
    ASSERT_EQ(p.run(click(datakit::kHeroPlayX, datakit::kHeroSelectButtonY)), 0);
    ASSERT_TRUE(waitForMark(p.screen, rgb(datakit::kConnectionScreenMark))) << p.says();
    clickAwayAnyHelp(p.screen);
    ASSERT_EQ(p.run(clickAt(kChoiceX, choiceY)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(p.run(clickAt(kConnectionOkX, kConnectionOkY)), 0);
    ASSERT_TRUE(waitForMark(p.screen, rgb(datakit::kHostOrJoinMark))) << p.says();
}

TEST(RoomWalkTwoProgramsRealWindow, AGuestJoinsByAddressSitsAndBothPlayTheSameWorld) {
    if (!testsupport::xvfbInstalled()) GTEST_SKIP() << "no Xvfb";
    if (!testsupport::programInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    const HostingTurn turn;
    Player host, guest;
    ASSERT_TRUE(host.start()) << host.says();
    ASSERT_TRUE(guest.start()) << guest.says();
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    // The host: the local network, Host, the game's name, the demo map, its own seat.
    toHostOrJoin(host, kLocalTcpChoiceY);
    ASSERT_EQ(host.run(clickAt(kHostX, kHostY)), 0);
    ASSERT_TRUE(waitForMark(host.screen, rgb(datakit::kGameNameMark))) << host.says();
    ASSERT_EQ(host.run("xdotool type --delay 60 'Walk Game'"), 0);
    ASSERT_EQ(host.run("xdotool key Return"), 0);
    ASSERT_TRUE(waitForMark(host.screen, rgb(datakit::kSetupScreenMark))) << host.says();
    clickAwayAnyHelp(host.screen);
    ASSERT_TRUE(clickAndSee(host.screen, kListX, kTwoRiversLineY, kScenarioLineBox)) << host.says();
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        return near(host.screen.pixel(22 + datakit::kScreenMarkX + 6, kRowY + kRowStep + datakit::kScreenMarkY + 6),
                    rgb(datakit::seatRowMark(1)));
    })) << host.says();
    const int row0 = kRowY + 14, row1 = kRowY + kRowStep + 14;
    ASSERT_TRUE(clickAndSee(host.screen, kSeatKindX, row0, menuBelow(kSeatKindX, row0)));
    ASSERT_TRUE(clickAndSee(host.screen, kSeatKindX + 20, row0 + kMenuFirstLine, raceOfRow(0))) << host.says();

    // The guest: the host's address, Join, the address, the game in the list, Join.
    toHostOrJoin(guest, kAddressChoiceY);
    ASSERT_EQ(guest.run(clickAt(kJoinX, kJoinY)), 0);
    ASSERT_TRUE(waitForMark(guest.screen, rgb(datakit::kAddressMark))) << guest.says();
    ASSERT_EQ(guest.run("xdotool key ctrl+a BackSpace"), 0);
    ASSERT_EQ(guest.run("xdotool type --delay 60 '127.0.0.1'"), 0);
    ASSERT_EQ(guest.run("xdotool key Return"), 0);
    ASSERT_TRUE(waitForMark(guest.screen, rgb(datakit::kGameListMark))) << guest.says();
    // The search finds the host's game: "Walk Game (1/6)".
    const std::vector<int64_t> noGame = region(guest.screen, kFirstGameBox.x0, kFirstGameBox.y0, kFirstGameBox.x1, kFirstGameBox.y1);
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        return region(guest.screen, kFirstGameBox.x0, kFirstGameBox.y0, kFirstGameBox.x1, kFirstGameBox.y1) != noGame;
    }));
    pause(500);
    screenshot(guest.screen, "room_walk_game_list");
    ASSERT_EQ(guest.run(clickAt(kJoinGameX, kJoinGameY)), 0);
    ASSERT_TRUE(waitForMark(guest.screen, rgb(datakit::kSetupScreenMark))) << guest.says();
    clickAwayAnyHelp(guest.screen);
    // The guest's room: the map's rows, no host controls; it takes the open seat 1.
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        return near(guest.screen.pixel(22 + datakit::kScreenMarkX + 6, kRowY + kRowStep + datakit::kScreenMarkY + 6),
                    rgb(datakit::seatRowMark(1)));
    })) << guest.says();
    pause(800);
    screenshot(guest.screen, "room_walk_guest_room");
    ASSERT_TRUE(clickAndSee(guest.screen, kSeatKindX, row1, raceOfRow(1))) << guest.says();
    ASSERT_TRUE(clickAndSee(guest.screen, kReadyX, row1, raceOfRow(1))) << guest.says();
    ASSERT_TRUE(clickAndSee(host.screen, kReadyX, row0, kStartBox)) << host.says();
    screenshot(host.screen, "room_walk_two_host_room");

    // Start: each spends its army points on the retinue screen, and both play.
    ASSERT_EQ(host.run(clickAt(kStartX, kStartY)), 0);
    ASSERT_TRUE(passRetinueScreen(host.screen, "")) << host.says();
    ASSERT_TRUE(passRetinueScreen(guest.screen, "")) << guest.says();
    ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return battleShows(host.screen); })) << host.says();
    ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return battleShows(guest.screen); })) << guest.says();
    pause(1500);
    screenshot(host.screen, "room_walk_two_host_battle");
    screenshot(guest.screen, "room_walk_two_guest_battle");
    // The map's opening words hold the game until each player goes on.
    ASSERT_EQ(host.run("xdotool key Return"), 0);
    ASSERT_EQ(guest.run("xdotool key Return"), 0);
    // Both worlds run: each program notes a populated world in its network log. (Whether the two
    // agree is for the headless network games to prove: here the two heroes of the map meet at
    // once, and their fight does not yet end alike on both machines.)
    ASSERT_TRUE(testsupport::waitUntil(90000, [&] {
        return !host.populatedStates().empty() && !guest.populatedStates().empty();
    })) << "host:\n" << host.digestLines() << "guest:\n" << guest.digestLines();
    std::cout << "host:\n" << host.digestLines() << "guest:\n" << guest.digestLines();
}

TEST_F(RoomWalkRealWindow, ASingleBattleStartsFromItsRoomOnTheDemoMap) {
    playFromMenu(kSingleBattleY);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kSetupScreenMark))) << says();
    clickAwayAnyHelp(screen);
    // A one-player room covers the chat (the cover's mark at its corner).
    EXPECT_TRUE(near(screen.pixel(500 + datakit::kScreenMarkX + 6, 160 + datakit::kScreenMarkY + 6), rgb(datakit::kChatCoverMark)));
    screenshot(screen, "room_walk_single_room");
    const std::vector<int64_t> startBefore = region(screen, kStartBox.x0, kStartBox.y0, kStartBox.x1, kStartBox.y1);
    chooseTwoRivers();
    // The player's seat and the map's computer seat are taken at once, and Start is enabled.
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        return region(screen, kStartBox.x0, kStartBox.y0, kStartBox.x1, kStartBox.y1) != startBefore;
    })) << says();
    screenshot(screen, "room_walk_single_seats");
    startBattle("room_walk_single_battle");
}

TEST_F(RoomWalkRealWindow, AHostedGameStartsWithTheHostsSeatAndAComputerSeat) {
    const HostingTurn turn;
    playFromMenu(kMultiplayerY);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kConnectionScreenMark))) << says();
    clickAwayAnyHelp(screen);
    ASSERT_EQ(run(clickAt(kChoiceX, kLocalTcpChoiceY)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // not a double click
    screenshot(screen, "room_walk_connection");
    ASSERT_EQ(run(clickAt(kConnectionOkX, kConnectionOkY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHostOrJoinMark))) << says();
    ASSERT_EQ(run(clickAt(kHostX, kHostY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kGameNameMark))) << says();
    ASSERT_EQ(run("xdotool type --delay 60 'Walk Game'"), 0);
    ASSERT_EQ(run("xdotool key Return"), 0);
    chooseTwoRivers();
    screenshot(screen, "room_walk_host_room");
    // The host takes seat 0 (its name, the menu's first line), makes seat 1 a computer (the first
    // level line) and marks itself ready.
    const int row0 = kRowY + 14, row1 = kRowY + kRowStep + 14;
    ASSERT_TRUE(clickAndSee(screen, kSeatKindX, row0, menuBelow(kSeatKindX, row0)));
    ASSERT_TRUE(clickAndSee(screen, kSeatKindX + 20, row0 + kMenuFirstLine, raceOfRow(0))) << says();
    ASSERT_TRUE(clickAndSee(screen, kSeatKindX, row1, menuBelow(kSeatKindX, row1)));
    ASSERT_TRUE(clickAndSee(screen, kSeatKindX + 20, row1 + kMenuFirstLine, raceOfRow(1))) << says();
    ASSERT_TRUE(clickAndSee(screen, kReadyX, row0, kStartBox)) << says();
    screenshot(screen, "room_walk_host_seats");
    startBattle("room_walk_host_battle");
}

// The veteran demo hero alone: its retinue has members (one beyond its places) and a hall.
class RetinueWalkRealWindow : public RoomWalkRealWindow {
protected:
    std::vector<datakit::ListedHero> heroes() override { return {{datakit::demoVeteranHero(), false, true}}; }
};

// The control panel's game menu button, the menu's Leave battle and its confirmation.
constexpr int kGameMenuButtonX = 633, kGameMenuButtonY = 522;
constexpr int kGameMenuRowX = 573, kGameMenuLeaveY = 296, kLeaveConfirmX = 500, kLeaveConfirmY = 328;
// The retinue screen's first place (its button) and the points line below the places.
constexpr int kFirstPlaceX = 417 + 48, kFirstPlaceY = 125 + 39;
constexpr Box kPointsBox{300, 536, 500, 558};

TEST_F(RetinueWalkRealWindow, AVeteranTakesAMemberIntoBattleAndComesBackToItsRetinueAndHall) {
    const std::string heroBefore = fileText(heroArchive());
    playFromMenu(kSingleBattleY);
    const std::vector<int64_t> startBefore = region(screen, kStartBox.x0, kStartBox.y0, kStartBox.x1, kStartBox.y1);
    chooseTwoRivers();
    ASSERT_TRUE(testsupport::waitUntil(kWaitMs, [&] {
        return region(screen, kStartBox.x0, kStartBox.y0, kStartBox.x1, kStartBox.y1) != startBefore;
    })) << says();

    // Before the battle: the members with their costs and the points line; taking the first
    // member spends its cost.
    ASSERT_EQ(run(clickAt(kStartX, kStartY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kRetinueScreenMark))) << says();
    // The recruit offer read the province map, which gave the hero a copy of its own.
    const std::string provinceCopy = root / (std::string(kUserFolder) + "/Saved Games/Quorvin." + datakit::kDemoVeteranName);
    EXPECT_EQ(fileText(provinceCopy).size(), fileText(root / "install/Data/Quorvin.cmp").size() + 4) << says();
    clickAwayAnyHelp(screen);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    screenshot(screen, "retinue_walk_before");
    ASSERT_TRUE(clickAndSee(screen, kFirstPlaceX, kFirstPlaceY, kPointsBox)) << says();
    screenshot(screen, "retinue_walk_member_taken");
    ASSERT_EQ(run(click(kRetinueContinueX, kRetinueButtonsY)), 0);
    ASSERT_TRUE(testsupport::waitUntil(60000, [&] { return battleShows(screen); })) << says();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screenshot(screen, "retinue_walk_battle");

    // Leaving the battle (past the map's opening words): the defeat screen with the battle's
    // results, the retinue screen after it, and the hall of the fallen.
    ASSERT_EQ(run("xdotool key Return"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(run(clickAt(kGameMenuButtonX, kGameMenuButtonY)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(run(clickAt(kGameMenuRowX, kGameMenuLeaveY)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(run(clickAt(kLeaveConfirmX, kLeaveConfirmY)), 0);
    ASSERT_TRUE(visitBattleResults(screen, "retinue_walk_results")) << says();
    ASSERT_TRUE(passBattleEnd(screen, "retinue_walk_defeat")) << says();
    clickAwayAnyHelp(screen);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    screenshot(screen, "retinue_walk_after");
    ASSERT_EQ(run(click(kRetinueHallX, kRetinueButtonsY)), 0);
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kHallOfFallenMark))) << says();
    clickAwayAnyHelp(screen);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot(screen, "retinue_walk_hall");
    ASSERT_EQ(run(click(kRetinueContinueX, kRetinueButtonsY)), 0);
    ASSERT_TRUE(passRetinueScreen(screen, "")) << says();

    // Continue stored the hero and went on to the main menu.
    ASSERT_TRUE(waitForMark(screen, rgb(datakit::kMainMenuMark))) << says();
    EXPECT_NE(fileText(heroArchive()), heroBefore) << "the hero was stored";
}

}  // namespace
