// The tutorial start: on the demo "Tutorial.scn" the game starts in mode 3 with the file's sides
// (side 0 the player's with the new hero "Tavrel" at its start, the others computers at level 0),
// the game's header marked 3, the sides' starting resources, and no hero file written; a file
// that is missing, damaged or without usable side records ends the local session and opens the
// main menu again with the reason over it (and in the start-up log), touching none of the game's
// records. The side records are found wherever
// their chunk stands, also in a protected file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/log_file.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/message_screen.h"
#include "frontend/scenario_file.h"
#include "frontend/tutorial_start.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "support/temp_folder.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t u32At(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
void putU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the chunk of a tag starts after the header (npos when absent).
size_t chunkAt(const Bytes& file, const char (&tag)[5]) {
    for (size_t at = game::kScenarioHeaderBytes; at + 8 <= file.size();) {
        if (u32At(file, at) == world::chunkTag(tag)) return at;
        const uint32_t size = u32At(file, at + 4);
        if (size < 8) break;
        at += size;
    }
    return std::string::npos;
}

// The protected form: "ZQ2A", a check value the reader does not weigh, the bytes inverted.
Bytes protect(const Bytes& plain) {
    Bytes out = {'Z', 'Q', '2', 'A', 0, 0, 0, 0};
    for (uint8_t b : plain) out.push_back(static_cast<uint8_t>(~b));
    return out;
}

// The demo file with its side records moved behind the side settings, side 1's race, colour,
// team and handicap set out of range; `records` gets the moved chunk.
Bytes sidesAfterSettings(const Bytes& file, Bytes& records) {
    const size_t sides = chunkAt(file, "SIDH");
    const size_t settings = sides + 8 + game::kSideRecordBytes;
    if (sides == std::string::npos || chunkAt(file, "SAIH") != settings) return {};
    const size_t settingsEnd = settings + u32At(file, settings + 4);
    Bytes moved(file.begin(), file.begin() + static_cast<long>(sides));
    moved.insert(moved.end(), file.begin() + static_cast<long>(settings), file.begin() + static_cast<long>(settingsEnd));
    records.assign(file.begin() + static_cast<long>(sides), file.begin() + static_cast<long>(settings));
    constexpr size_t kSide1 = 8 + game::kPlayerHeaderBytes;
    for (size_t field : {2u, 6u, 8u, 12u}) records[kSide1 + field] = 99;
    moved.insert(moved.end(), records.begin(), records.end());
    moved.insert(moved.end(), file.begin() + static_cast<long>(settingsEnd), file.end());
    return moved;
}

// The list of files below a folder with their sizes.
std::vector<std::pair<std::string, uintmax_t>> filesBelow(const std::string& folder) {
    std::vector<std::pair<std::string, uintmax_t>> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.emplace_back(entry.path().string(), entry.file_size());
    std::sort(files.begin(), files.end());
    return files;
}

// The harness's program: the demo set as the installation, every archive, a headless display and
// interface, a local session. Each test puts the demo "Tutorial.scn" back when it ends.
class TutorialFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::GameStartHarness::installFolder();
        read = platform::readWholeFile(tutorialPath(), demo);
    }
    void SetUp() override {
        ASSERT_TRUE(read);
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        game::gameMode() = game::kTutorial;
    }
    void TearDown() override {
        frontend::resetGameLifecycle();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        install(demo);
    }
    static std::string tutorialPath() { return testsupport::GameStartHarness::installFolder() + "/Tutorial/Tutorial.scn"; }
    static void install(const Bytes& bytes) {
        ASSERT_TRUE(platform::writeFileAtomically(tutorialPath(), bytes.data(), bytes.size()));
    }

    static inline bool read = false;
    static inline Bytes demo;
    testsupport::GameStartHarness harness_;
    testsupport::TempFolder temp_;
};

// The demo file as it stands, and with its side records after the side settings and side 1's
// race, colour, team and handicap out of range: the game takes the file's sides (the bad values
// made safe), plays side 0 with a new "Tavrel" at its start, marks its header 3 and gives each
// side its starting resources; no hero file is written.
TEST_F(TutorialFiles, TheDemoTutorialStartsWithTheFilesSidesAndANewHero) {
    const size_t sides = chunkAt(demo, "SIDH");
    Bytes records;
    const Bytes moved = sidesAfterSettings(demo, records);
    ASSERT_FALSE(moved.empty());

    for (const bool reordered : {false, true}) {
        SCOPED_TRACE(reordered ? "reordered, side 1 out of range" : "as written");
        install(reordered ? moved : demo);
        // What the file says of its sides.
        game::PlayerHeader file[game::kPlayerHeaderCount];
        {
            platform::ByteReader in(demo.data() + sides + 8, game::kSideRecordBytes);
            for (game::PlayerHeader& h : file) ASSERT_TRUE(game::readPlayerHeader(in, h));
        }
        if (reordered) file[1].race = file[1].team = file[1].handicap = 0, file[1].colour = 1;
        const auto documentsBefore = filesBelow(core::userFolder());
        rules::currentHero().setName("Someone Else");
        const int menus = frontend::mainMenuOpenings();

        game::gameMode() = game::kTutorial;
        frontend::startTutorial();

        ASSERT_EQ(frontend::mainMenuOpenings(), menus);
        EXPECT_EQ(game::gameMode(), game::kTutorial);
        EXPECT_EQ(game::gameHeader().value328, 3);
        EXPECT_EQ(game::localPlayer(), 0);
        EXPECT_STREQ(rules::currentHero().name(), "Tavrel");
        EXPECT_EQ(rules::currentHero().race(), 1);
        EXPECT_EQ(rules::currentHero().heroClass(), 0);
        int computers = 0;
        for (int side = 0; side < game::kPlayerSideCount; ++side) {
            SCOPED_TRACE(side);
            const game::PlayerHeader& h = game::playerHeader(side);
            EXPECT_EQ(h.active, file[side].active);
            if (!file[side].active) continue;
            EXPECT_EQ(h.race, file[side].race);
            EXPECT_EQ(h.colour, file[side].colour);
            EXPECT_EQ(h.team, file[side].team);
            EXPECT_EQ(h.handicap, file[side].handicap);
            EXPECT_EQ(h.aiLevel, 0);
            EXPECT_EQ(game::isComputerSlot(side), side != 0);
            computers += side != 0 ? 1 : 0;
            // The starting resources by the side's handicap (the demo's: 2 gives 300 each).
            static constexpr int16_t kEach[5] = {20, 100, 300, 600, 1000};
            for (int r = 0; r < 4; ++r) EXPECT_EQ(game::playerResources(side)[r], kEach[h.handicap]) << r;
        }
        int fileComputers = -1;
        for (int side = 0; side < game::kPlayerSideCount; ++side) fileComputers += file[side].active ? 1 : 0;
        EXPECT_EQ(computers, fileComputers);
        EXPECT_GE(computers, 1);
        // The hero, named for side 0, stands at its start once the creations have run.
        EXPECT_STREQ(game::sideGameState(0).playerName, "Tavrel");
        harness_.run(1000);
        const world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        const world::Unit* hero = registry->sideHero[0];
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->figure, nullptr);
        // (It defends its post: a step or two more when it already went for an enemy in reach.)
        EXPECT_LE(std::abs(hero->figure->tileX - game::playerHeader(0).startX), 4);
        EXPECT_LE(std::abs(hero->figure->tileY - game::playerHeader(0).startY), 4);
        EXPECT_EQ(filesBelow(core::userFolder()), documentsBefore);
        frontend::endGame(0);
        // Back in the menus, which pump the session (the end asked its transport to reset).
        harness_.run(testsupport::kHarnessTickMs);
    }
}

TEST_F(TutorialFiles, AnUnusableFileLeadsBackToTheMainMenuAndLeavesTheRecords) {
    const size_t sides = chunkAt(demo, "SIDH");
    ASSERT_NE(sides, std::string::npos);
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;  // null: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"header tag", [](Bytes& f) { f[0] = 'X'; }},
        {"cut in the header", [](Bytes& f) { f.resize(200); }},
        {"map width 40", [](Bytes& f) { putU32(f, 76, 40); }},
        {"no player chunk", [sides](Bytes& f) { putU32(f, sides, world::chunkTag("XIDH")); }},
        {"player chunk of 300 bytes", [sides](Bytes& f) { putU32(f, sides + 4, 300); }},
        {"chunk size breaking the frame", [sides](Bytes& f) { putU32(f, sides + 4, 0x7FFFFFF0); }},
        {"side 0 not in play", [sides](Bytes& f) { f[sides + 8] = 0; }},
        {"cut after the header", [](Bytes& f) { f.resize(game::kScenarioHeaderBytes + 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tutorialPath());
        if (c.damage) {
            Bytes file = demo;
            c.damage(file);
            install(file);
        }
        game::playerHeader(0).race = 7;
        game::playerHeader(2).active = 1;
        core::restartStartupLog();
        const int menus = frontend::mainMenuOpenings();
        frontend::startTutorial();
        EXPECT_EQ(frontend::mainMenuOpenings(), menus + 1);
        EXPECT_EQ(game::playerHeader(0).race, 7);
        EXPECT_EQ(game::playerHeader(2).active, 1);
        // The reason shows over the main menu and stands in the start-up log; OK closes it.
        const char* reason = c.damage ? frontend::kTutorialUnreadableText : frontend::kTutorialMissingText;
        ui::InterfaceManager& screens = harness_.interface();
        ASSERT_TRUE(screens.isScreenOpen(frontend::kMessageScreen));
        EXPECT_TRUE(screens.isScreenOpen(frontend::kMainMenuScreen));
        const ui::ControlInstance* line = screens.findControl(frontend::kMessageScreen, frontend::kMessageLinesLabel, 1);
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->text, reason);
        std::vector<unsigned char> log;
        ASSERT_TRUE(platform::readWholeFile(core::startupLog().realPath(), log));
        EXPECT_NE(std::string(log.begin(), log.end()).find(std::string("Tutorial: ") + reason), std::string::npos);
        ui::InterfaceEvent ok;
        ok.kind = ui::kEventClick;
        ok.control = frontend::kMessageCentreButton;
        frontend::onMessageScreenEvent(ok);
        EXPECT_FALSE(screens.isScreenOpen(frontend::kMessageScreen));
    }
}

// The side records are read from their chunk wherever it stands, in a plain and a protected
// file, byte for byte.
TEST_F(TutorialFiles, ThePlayerChunkIsFoundWhereverItStands) {
    Bytes records;
    const Bytes moved = sidesAfterSettings(demo, records);
    ASSERT_FALSE(moved.empty());
    for (const bool protectedFile : {false, true}) {
        SCOPED_TRACE(protectedFile ? "protected" : "plain");
        const std::string path = temp_ / "moved.scn";
        const Bytes bytes = protectedFile ? protect(moved) : moved;
        ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        uint8_t found[game::kSideRecordBytes] = {};
        ASSERT_TRUE(frontend::findScenarioPlayers(file, found));
        EXPECT_EQ(0, std::memcmp(found, records.data() + 8, sizeof found));
        // The fixed-place reader does not see them there.
        EXPECT_FALSE(frontend::readScenarioPlayers(file, found));
    }
}

}  // namespace
