// Scenario files: the writer's checksum and its temporary file, the reader's framing and header
// checks, protected files, the old chunk forms, and the readers at fixed places.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaign/trigger_table.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"
#include "view/game_view.h"
#include "game/scenario_side_settings.h"
#include "world/figures/figure_map.h"
#include "world/save_chunk.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

using world::chunkTag;

// Both overrides drop the command, so whatever world code sends through the registered services
// during a test goes nowhere.
class QuietServices : public world::UnitServices {
public:
    void sendCommand(uint16_t, const uint8_t*, uint32_t, bool) override {}
    void sendCommandToHost(uint16_t, const uint8_t*, uint32_t) override {}
};

using Bytes = std::vector<uint8_t>;

// The size in the head counts the 8 bytes of the head itself, so an empty body gives a chunk of
// size 8. The tag parameter accepts just a four-letter literal with its terminator; another length
// does not compile.
Bytes chunk(const char (&tag)[5], const Bytes& body) {
    Bytes out;
    platform::ByteWriter w(out);
    world::writeChunkHead(w, chunkTag(tag), static_cast<uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Low byte first. The top byte is cast before the shift because a value of 0x80 or more, shifted
// by 24 as a signed int, would reach the sign bit. There is no bounds check: at + 4 must not pass
// the end.
uint32_t u32At(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
// Overwrites four bytes in place, low byte first, and does not grow the vector, so they must exist
// already.
void putU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The protected form of a file: "ZQ2A", the check value, the bytes inverted.
Bytes protect(const Bytes& plain) {
    // Eight bytes are made up front: the tag fills the first four, and putU32 needs the other four
    // to be there.
    Bytes out(8);
    std::memcpy(out.data(), "ZQ2A", 4);
    uint32_t check = static_cast<uint32_t>(plain.size());
    // The check starts from the plain length and takes in the inverted words of the first 256
    // bytes at most, 64 words. A tail shorter than four bytes is left out of it, though it is
    // still inverted and stored below.
    for (size_t i = 0; i + 4 <= plain.size() && i < 256; i += 4) check ^= ~u32At(plain, i);
    putU32(out, 4, check);
    for (uint8_t b : plain) out.push_back(static_cast<uint8_t>(~b));
    return out;
}

// Each test gets a fresh fixture, but the records it works on are global to the program. SetUp
// points the globals at the fixture's members and folders, and TearDown must undo that before the
// members die.
class ScenarioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Both overrides come before setupUserFolders, so the user folders are made under the
        // temporary documents folder, where scenarioPath looks for them.
        platform::setDocumentsFolderOverride(documents_.path());
        platform::setTempFolderOverride(temp_.path());
        // Paths relative to the current folder now fall in install_; the random templates depend
        // on this.
        here_ = std::make_unique<testsupport::ScopedWorkingFolder>(install_.path());
        core::setupUserFolders(true);
        game::resetGameSetup();
        game::gameMode() = game::kEditor;
        game::setPlayMode(0);
        // The view gets its size first because the movement grid below is made from the same view.
        view_.setMapSize(64, 64);
        view::gameView() = &view_;
        world::setCurrentWorld(&world_);
        world_.grid().createMovementGrid(&view_, 64, 64);
        figures_.initFigureMap(64);
        world::setFigureMap(&figures_);
        world::setUnitServices(&services_);
        campaign::clearTriggerTable(campaign::triggerTable());
        game::resetScenarioSideSettings();
    }
    void TearDown() override {
        // The figures are let go while the figure map, the services and the world are still
        // registered; the pointers are cleared after that.
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setUnitServices(nullptr);
        world::setCurrentWorld(nullptr);
        view::gameView() = nullptr;
        game::resetGameSetup();
        game::gameMode() = -1;
        game::setPlayMode(1);
        campaign::clearTriggerTable(campaign::triggerTable());
        game::resetScenarioSideSettings();
        game::currentScenarioHeader() = {};
        // The working folder scope ends here, while install_ still exists.
        here_.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }

    // A map with two sides, side settings and triggers, held in the program's records.
    static void fillSample() {
        // Writes to the global records, not to a file. The values differ between the two sides, so
        // a load that mixed them up would show.
        game::playerHeader(6).colour = game::kNeutralColour;
        game::PlayerHeader& first = game::playerHeader(0);
        first.active = 1;
        first.race = 3;
        first.startX = 10;
        first.startY = 12;
        game::PlayerHeader& second = game::playerHeader(1);
        second.active = 1;
        second.team = 2;
        second.startX = 50;
        second.startY = 40;
        game::ScenarioSideSettings settings;
        settings.heroLevel = 4;
        std::strcpy(settings.aiFile, "Cautious.ai");
        game::setScenarioSideSettings(1, settings);
        campaign::TriggerTable& table = campaign::triggerTable();
        for (int i : {0, 1}) {
            campaign::setDefaultTriggerHeader(table.triggers[i]);
            table.triggers[i].inUse = 1;
            // Values 5 and 6 differ from the indexes 0 and 1, and from the default header set just
            // before.
            table.triggers[i].value = static_cast<int16_t>(i + 5);
            std::snprintf(table.triggers[i].name, sizeof table.triggers[i].name, "Event %d", i);
        }
        // The count is kept by hand here and has to match the number of slots marked in use.
        table.count = 2;
    }
    // The title also gives the file its name: writing this header makes Sample.SCN. No width or
    // height is set here, so a test that writes the header without writeScenario has to fill them
    // in.
    static game::ScenarioHeader sampleHeader() {
        game::ScenarioHeader header;
        std::strcpy(header.title, "Sample");
        std::strcpy(header.description, "Two sides by a river.");
        header.playerCount = 2;
        header.options.fogOfWar = 1;
        header.values342[2] = 7;
        return header;
    }
    // Clears what a load fills.
    static void clearRecords() {
        // Called between a write and a load, so that later checks can pass only on what the load
        // put back. The world, the view and the figure map are not touched and keep the map they
        // hold.
        game::resetGameSetup();
        game::gameMode() = game::kEditor;
        game::setPlayMode(0);
        campaign::clearTriggerTable(campaign::triggerTable());
        game::resetScenarioSideSettings();
        game::currentScenarioHeader() = {};
    }

    std::string scenarioPath(const char* name) const {
        // The name goes in without its extension, just as loadScenario takes it.
        return documents_.path() + "/" + core::kProductFolderName + "/Scenario/" + name + ".SCN";
    }
    Bytes fileBytes(const std::string& path) const {
        std::vector<unsigned char> bytes;
        // A fatal assertion cannot stand in a function that returns a value, so a failed read is
        // reported and the test goes on with the bytes it has.
        EXPECT_TRUE(platform::readWholeFile(path, bytes)) << path;
        return bytes;
    }
    // The file name is free of the title inside: a copy put down as "Locked" still carries the
    // title "Sample".
    void putScenario(const char* name, const Bytes& bytes) const {
        EXPECT_TRUE(platform::writeFileAtomically(scenarioPath(name), bytes.data(), bytes.size()));
    }
    // Fills the global records and leaves them filled, so a test that loads afterwards should call
    // clearRecords first. Success is 1 for writeScenario but 0 for loadScenario.
    Bytes writeSample() {
        fillSample();
        EXPECT_EQ(frontend::writeScenario(sampleHeader(), false), 1);
        return fileBytes(scenarioPath("Sample"));
    }

    // Members die in reverse order, so here_ goes before the folder it points into.
    testsupport::TempFolder install_, documents_, temp_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here_;
    view::GameView view_;
    world::WorldState world_;
    world::FigureMap figures_;
    QuietServices services_;
};

// The sum is the xor of little-endian words. For 1, 2, 3, 4, 5 the last word is 5, and 0x04030201
// ^ 5 = 0x04030204. Two equal words cancel to 0, and so does an empty input.
TEST(ScenarioChecksum, PadsALastPartialWordWithZeros) {
    struct Case {
        Bytes bytes;
        uint32_t sum;
    } cases[] = {
        {{}, 0},
        {{1, 2, 3, 4}, 0x04030201},
        {{1, 2, 3, 4, 5}, 0x04030204},
        {{1, 2, 3, 4, 0xFF, 0xEE, 0xDD}, 0x04030201 ^ 0x00DDEEFF},
        {{0x10, 0, 0, 0, 0x10, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frontend::scenarioChecksum(c.bytes.data(), c.bytes.size()), c.sum);
}

TEST_F(ScenarioFiles, WrittenFileXorsToZeroAndHoldsItsChunksInOrder) {
    const Bytes bytes = writeSample();
    EXPECT_EQ(frontend::scenarioChecksum(bytes.data(), bytes.size()), 0u);
    // A whole file that xors to zero needs a word that balances the rest. It is looked for at 336,
    // inside the 352-byte header.
    EXPECT_NE(u32At(bytes, 336), 0u);
    // Header, sides, side settings, map blocks (no minimap: no preview), triggers, end.
    const char* order[] = {"SCNH", "SIDH", "SAIH", "MAPH", "EVSH", "ENDX"};
    // Walks the file by the sizes in the chunk heads: 352 for the header, 316 for the sides and
    // 260 for the settings bring it to the map at 928. Each size has to be exact, or the next tag
    // is read from the wrong place.
    size_t at = 0;
    for (const char* tag : order) {
        ASSERT_LE(at + 8, bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at]), 4), tag);
        at += u32At(bytes, at + 4);
    }
    // Ending exactly at the file size shows that nothing follows the end mark.
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8])), "MORVANTH 3.00");
    // The temporary file beside the target must be gone after a good write.
    EXPECT_FALSE(platform::fileExists(scenarioPath("Sample") + ".tmp"));
}

TEST_F(ScenarioFiles, WriteLoadWriteIsByteIdenticalAndRestoresTheRecords) {
    const Bytes first = writeSample();
    // A copy, not a reference, since clearRecords wipes the record it comes from.
    const game::PlayerHeader side1 = game::playerHeader(1);
    clearRecords();
    ASSERT_EQ(frontend::loadScenario("Sample", false, false), 0);
    // The stored path may be spelled differently from the one built here, so it is resolved before
    // the two are compared.
    EXPECT_EQ(platform::resolvePath(frontend::currentScenarioPath()), scenarioPath("Sample"));
    EXPECT_STREQ(game::currentScenarioHeader().title, "Sample");
    EXPECT_EQ(game::currentScenarioHeader().values342[2], 7);
    EXPECT_EQ(game::playerHeader(1), side1);
    EXPECT_STREQ(game::getScenarioSideSettings(1).aiFile, "Cautious.ai");
    EXPECT_EQ(campaign::triggerTable().count, 2);
    // Writes from the loaded header and records over the same file, as the title is unchanged.
    // Equal bytes then show that the load lost nothing the writer needs.
    EXPECT_EQ(frontend::writeScenario(game::currentScenarioHeader(), false), 1);
    EXPECT_EQ(fileBytes(scenarioPath("Sample")), first);
}

TEST_F(ScenarioFiles, ProtectedCopyLoadsLikeThePlainFile) {
    const Bytes plain = writeSample();
    putScenario("Locked", protect(plain));
    // A stale restored copy from before is replaced.
    platform::writeFileAtomically(temp_.path() + "/SData.tmp", "old", 3);
    clearRecords();
    ASSERT_EQ(frontend::loadScenario("Locked", false, false), 0);
    // Loading a protected file leaves its plain form in the temp folder, byte for byte the file
    // that protect was given.
    EXPECT_EQ(fileBytes(temp_.path() + "/SData.tmp"), plain);
    EXPECT_STREQ(game::currentScenarioHeader().title, "Sample");
    EXPECT_EQ(game::playerHeader(1).startX, 50);
    EXPECT_EQ(campaign::triggerTable().count, 2);

    // The tag is there, but just two of the four check bytes follow, so there is no whole 8-byte
    // head to read.
    putScenario("Stub", {'Z', 'Q', '2', 'A', 1, 2});
    EXPECT_EQ(frontend::loadScenario("Stub", false, false), frontend::kScenarioBadHeader);
}

TEST_F(ScenarioFiles, HeaderTagsAndSizesDecideWhetherTheMapIsRead) {
    const Bytes plain = writeSample();
    // One 32-bit field of a good file is replaced: the tag at 0, the player count at 72, the width
    // at 76 or the height at 80. The checksum is not made good afterwards, and the cases that
    // expect 0 show that the load accepts this.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int8_t result;
    } cases[] = {
        {"old tag", 0, chunkTag("SCNU"), 0},
        {"other tag", 0, chunkTag("SCNX"), frontend::kScenarioBadHeader},
        {"width 600", 76, 600, frontend::kScenarioBadHeader},
        {"width 32", 76, 32, frontend::kScenarioBadHeader},
        {"height 513", 80, 513, frontend::kScenarioBadHeader},
        {"32 players", 72, 32, frontend::kScenarioBadHeader},
        {"-1 players", 72, 0xFFFFFFFF, frontend::kScenarioBadHeader},
        {"6 players", 72, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = plain;
        putU32(bytes, c.at, c.value);
        putScenario("Edited", bytes);
        clearRecords();
        EXPECT_EQ(frontend::loadScenario("Edited", false, false), c.result);
        // clearRecords emptied the title, so it is filled again exactly when the load succeeds; a
        // refused header must not reach the current record.
        EXPECT_EQ(game::currentScenarioHeader().title[0] != 0, c.result == 0);
    }
    EXPECT_EQ(frontend::loadScenario("Missing", false, false), frontend::kScenarioNotOpened);
    EXPECT_EQ(frontend::loadScenario("..\\Sample", false, false), frontend::kScenarioNotOpened);
    // 100 bytes cannot hold the 352-byte header.
    putScenario("Short", Bytes(100, 0));
    EXPECT_EQ(frontend::loadScenario("Short", false, false), frontend::kScenarioBadHeader);
}

TEST_F(ScenarioFiles, DamagedFramingEndsTheLoadWithoutHanging) {
    const Bytes plain = writeSample();
    // Offsets follow from the whole chunk sizes: sides at 352, settings at 668, map at 928. The
    // end mark is a bare head, so it starts 8 bytes before the end of the file.
    const size_t sides = 352, settings = 352 + 316, map = settings + 260;
    const size_t end = plain.size() - 8;
    // A size of 0 would keep a reader that steps by sizes on the same chunk for good, and 7 is
    // less than the head. Size 8 is a possible chunk but leaves the sides without their 308 bytes;
    // 264 is four more than the settings take. An end mark of 16 claims 8 bytes beyond the file.
    struct Case {
        const char* name;
        size_t at;
        uint32_t size;
    } cases[] = {
        {"side size 0", sides, 0},          {"side size 7", sides, 7},
        {"side size 8", sides, 8},          {"settings size 264", settings, 264},
        {"map past the end", map, 0x7FFFFFF0}, {"end mark size 4", end, 4},
        {"end mark past the end", end, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = plain;
        // The size field lies four bytes into the head, after the tag.
        putU32(bytes, c.at + 4, c.size);
        putScenario("Damaged", bytes);
        EXPECT_EQ(frontend::loadScenario("Damaged", false, false), frontend::kScenarioDamaged);
    }
    // No end mark; an unknown chunk of size 8 before it is passed over.
    Bytes cut(plain.begin(), plain.end() - 8);
    putScenario("Damaged", cut);
    EXPECT_EQ(frontend::loadScenario("Damaged", false, false), frontend::kScenarioDamaged);
    Bytes extra = cut;
    // Both chunks before the new end mark are bare heads of size 8. They do not stop the load,
    // unlike the sides chunk cut to the same size above.
    for (const Bytes& part : {chunk("GBDX", {}), chunk("ITSU", {}), chunk("ENDX", {})})
        extra.insert(extra.end(), part.begin(), part.end());
    putScenario("Damaged", extra);
    EXPECT_EQ(frontend::loadScenario("Damaged", false, false), 0);
}

TEST_F(ScenarioFiles, OldFormLoadsAndTriggerGapsCompact) {
    const Bytes plain = writeSample();
    // This header goes out through writeScenarioHeader directly, so the tag, the size and the map
    // dimensions are set by hand.
    game::ScenarioHeader header = sampleHeader();
    header.tag = chunkTag("SCNU");
    header.size = 352;
    header.width = header.height = 64;
    Bytes file;
    platform::ByteWriter out(file);
    game::writeScenarioHeader(out, header);
    // Sides as written; settings whole; a 16-bit preview; the item sets; the map blocks; the
    // trigger table with a gap.
    file.insert(file.end(), plain.begin() + 352, plain.begin() + 352 + 316);
    // Six records of 42 bytes, with the AI file name in the 32 bytes from offset 10 of a record.
    Bytes settings(252, 0);
    std::strcpy(reinterpret_cast<char*>(&settings[42 * 2 + 10]), "Old.ai");
    // A name with a folder path in it; the load is expected to leave this side's name empty.
    std::strcpy(reinterpret_cast<char*>(&settings[42 * 3 + 10]), "..\\Data\\Old.ai");
    // Fills the name field to its last byte: 42 * 4 + 10 + 32 = 210, where record 5 begins. The
    // load must cut it to 31 letters and a terminator.
    std::memset(&settings[42 * 4 + 10], 'A', 32);  // no terminator
    const Bytes parts[] = {chunk("SAIU", settings), chunk("SMAP", Bytes(32768, 0x5A)), chunk("ITSH", Bytes(128, 3))};
    for (const Bytes& part : parts) file.insert(file.end(), part.begin(), part.end());
    // An offset into plain, not into the file being built, which has a preview and item sets
    // before its map. The map chunk is copied with its own head, using the size stored there.
    const size_t map = 352 + 316 + 260;
    file.insert(file.end(), plain.begin() + map, plain.begin() + map + u32At(plain, map + 4));
    campaign::TriggerTable gaps;
    // Each value equals its slot number, so after the load the values tell where a trigger came
    // from: slots 3 and 70 must become 0 and 1, in that order.
    for (int i : {3, 70}) {
        gaps.triggers[i].inUse = 1;
        gaps.triggers[i].value = static_cast<int16_t>(i);
    }
    Bytes table;
    platform::ByteWriter tableOut(table);
    campaign::writeTriggerTable(tableOut, gaps);
    for (const Bytes& part : {chunk("EVSU", table), chunk("ENDX", {})}) file.insert(file.end(), part.begin(), part.end());
    putScenario("Old", file);

    clearRecords();
    // clearRecords does not reset this table. Filling it with 0xFF means a 3 in the last entry can
    // only come from the file.
    frontend::itemSetTable().fill(0xFF);
    ASSERT_EQ(frontend::loadScenario("Old", false, false), 0);
    EXPECT_EQ(game::currentScenarioHeader().tag, chunkTag("SCNU"));
    EXPECT_STREQ(game::getScenarioSideSettings(2).aiFile, "Old.ai");
    EXPECT_STREQ(game::getScenarioSideSettings(3).aiFile, "");
    EXPECT_EQ(std::string(game::getScenarioSideSettings(4).aiFile), std::string(31, 'A'));
    EXPECT_EQ(frontend::itemSetTable()[127], 3);
    const campaign::TriggerTable& loaded = campaign::triggerTable();
    ASSERT_EQ(loaded.count, 2);
    EXPECT_EQ(loaded.triggers[0].value, 3);
    EXPECT_EQ(loaded.triggers[1].value, 70);
    // The slot after the last packed trigger must be free.
    EXPECT_EQ(loaded.triggers[2].inUse, 0);
}

TEST_F(ScenarioFiles, FailedWriteKeepsTheOldFile) {
    const Bytes old = writeSample();
    // The temporary file cannot be made: a folder stands in its place.
    std::filesystem::create_directory(scenarioPath("Sample") + ".tmp");
    // The description is changed so that a write that got through would alter the bytes compared
    // below.
    game::ScenarioHeader header = sampleHeader();
    std::strcpy(header.description, "Changed");
    EXPECT_EQ(frontend::writeScenario(header, false), frontend::kScenarioNotOpened);
    EXPECT_EQ(fileBytes(scenarioPath("Sample")), old);
    // An empty title gives no file name to write to.
    game::ScenarioHeader unnamed;
    EXPECT_EQ(frontend::writeScenario(unnamed, false), frontend::kScenarioNotOpened);
}

TEST_F(ScenarioFiles, RandomTemplatesLiveInTheCurrentFolder) {
    fillSample();
    // The last argument picks the RANDOM folder under the current folder, which SetUp made
    // install_.
    ASSERT_EQ(frontend::writeScenario(sampleHeader(), true), 1);
    const Bytes bytes = fileBytes(install_.path() + "/RANDOM/Sample.SCN");
    EXPECT_EQ(frontend::scenarioChecksum(bytes.data(), bytes.size()), 0u);
    EXPECT_FALSE(platform::fileExists(scenarioPath("Sample")));
    clearRecords();
    // Without the flag the load looks in the user's Scenario folder, where this file was not put;
    // the two places do not stand in for each other.
    EXPECT_EQ(frontend::loadScenario("Sample", false, false), frontend::kScenarioNotOpened);
    ASSERT_EQ(frontend::loadScenario("Sample", false, true), 0);
    EXPECT_EQ(campaign::triggerTable().count, 2);
}

TEST_F(ScenarioFiles, HeaderByNameAnswersFalseForAMissingFile) {
    writeSample();
    game::ScenarioHeader header;
    EXPECT_FALSE(frontend::readScenarioHeaderByName("Missing", header));
    ASSERT_TRUE(frontend::readScenarioHeaderByName("Sample", header));
    EXPECT_STREQ(header.description, "Two sides by a river.");
    // sampleHeader sets no width; 64 matches the map that SetUp made.
    EXPECT_EQ(header.width, 64);
}

// The readers at fixed places, on a plain and a protected copy with a 24-bit preview.
TEST_F(ScenarioFiles, FixedPlaceReadersTakeTheirChunksInBothForms) {
    Bytes plain = writeSample();
    // 128 * 128 pixels of three bytes each. The three channel values differ, so a swap of blue and
    // red would show.
    Bytes preview(49152);
    for (size_t i = 0; i < preview.size(); i += 3) {
        preview[i] = 0xF8;      // blue
        preview[i + 1] = 0x84;  // green
        preview[i + 2] = 0x10;  // red
    }
    const Bytes previewChunk = chunk("SM24", preview);
    // 928 is the end of the settings chunk, so the preview goes in between the settings and the
    // map blocks.
    plain.insert(plain.begin() + 928, previewChunk.begin(), previewChunk.end());
    putScenario("Plain", plain);
    putScenario("Locked", protect(plain));
    // The records need no clearing here, since the readers below fill buffers of the caller's.
    const game::PlayerHeader side1 = game::playerHeader(1);
    std::vector<uint16_t> mask(frontend::kPreviewPixels, 0);
    // One masked pixel; the rest of the mask stays 0.
    mask[5] = 0xF81F;

    // Channels lose their low bits: blue 0xF8 gives 0x1F, red 0x10 gives 2, and green 0x84 gives
    // 0x21 in six bits or 0x10 in five. That makes 0x143F in 5-6-5, and 0x8A1F in 5-5-5 with the
    // top bit set. Pixel 5 takes the mask's colour in the protected copy alone; in the plain one
    // it stays a preview pixel.
    struct Case {
        const char* name;
        bool rgb555;
        uint16_t pixel;
        uint16_t pixel5;
    } cases[] = {
        {"Plain", false, 0x2 << 11 | 0x21 << 5 | 0x1F, 0x2 << 11 | 0x21 << 5 | 0x1F},
        {"Plain", true, 0x8000 | 0x2 << 10 | 0x10 << 5 | 0x1F, 0x8000 | 0x2 << 10 | 0x10 << 5 | 0x1F},
        {"Locked", false, 0x2 << 11 | 0x21 << 5 | 0x1F, 0xF81F},
        {"Locked", true, 0x8000 | 0x2 << 10 | 0x10 << 5 | 0x1F, 0xF81F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.rgb555 ? " 5-5-5" : " 5-6-5"));
        platform::File file;
        ASSERT_TRUE(file.open(scenarioPath(c.name), platform::Access::Read, platform::Share::Read,
                              platform::Disposition::OpenExisting));
        game::ScenarioHeader header;
        ASSERT_TRUE(frontend::readScenarioHeader(file, header));
        EXPECT_STREQ(header.title, "Sample");
        // The body of the sides chunk without its head, 316 - 8.
        Bytes records(308);
        ASSERT_TRUE(frontend::readScenarioPlayers(file, records.data()));
        platform::ByteReader in(records.data(), records.size());
        game::PlayerHeader read;
        game::readPlayerHeader(in, read);
        // The second read overwrites the first, leaving side 1 to compare.
        game::readPlayerHeader(in, read);
        EXPECT_EQ(read, side1);
        // The 0xEE filling shows which bytes the reader writes.
        Bytes settings(252, 0xEE);
        ASSERT_TRUE(frontend::readScenarioSideSettings(file, settings.data()));
        // Offset 10 is where the first record's AI file name starts, and side 0 has none. Offset
        // 42 is the first byte of the second record.
        EXPECT_EQ(settings[10], 0);   // the first record, taken
        EXPECT_EQ(settings[42], 0xEE);  // the others stay
        std::vector<uint16_t> pixels(frontend::kPreviewPixels, 0);
        frontend::PreviewFormat format;
        format.rgb555 = c.rgb555;
        format.mask = mask.data();
        format.key = 0xF81F;
        ASSERT_TRUE(frontend::readScenarioPreview(file, pixels.data(), format));
        EXPECT_EQ(pixels[0], c.pixel);
        EXPECT_EQ(pixels[5], c.pixel5);
    }

    // A chunk head of another tag or size at the fixed place: nothing is taken.
    struct Bad {
        size_t at;
        uint32_t value;
    } bad[] = {{352, chunkTag("SIDX")}, {356, 300}, {668, chunkTag("SAIX")}, {932, 100}};
    for (const Bad& b : bad) {
        Bytes bytes = plain;
        putU32(bytes, b.at, b.value);
        putScenario("Bad", bytes);
        platform::File file;
        ASSERT_TRUE(file.open(scenarioPath("Bad"), platform::Access::Read, platform::Share::Read,
                              platform::Disposition::OpenExisting));
        // Large enough for both the 308 bytes of sides and the 252 of settings, so the two readers
        // share it.
        Bytes buffer(308);
        std::vector<uint16_t> pixels(frontend::kPreviewPixels, 7);
        // Stops at the first reader that refuses. With one chunk damaged per case, a single
        // refusal is enough to make the result false.
        const bool ok = frontend::readScenarioPlayers(file, buffer.data()) &&
                        frontend::readScenarioSideSettings(file, buffer.data()) &&
                        frontend::readScenarioPreview(file, pixels.data(), frontend::PreviewFormat{});
        EXPECT_FALSE(ok) << b.at;
    }
}

// The chunk wraps the whole 352-byte header in a head of its own, which gives 360 bytes.
TEST_F(ScenarioFiles, HeaderChunkRoundTrips) {
    game::currentScenarioHeader() = sampleHeader();
    const std::string path = temp_.path() + "/header.bin";
    {
        // The inner block ends this File's life before the same path is read back; it was opened
        // with no sharing.
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways));
        ASSERT_TRUE(frontend::writeScenarioHeaderChunk(file));
    }
    const Bytes bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 360u);
    EXPECT_EQ(u32At(bytes, 0), chunkTag("SSHC"));
    EXPECT_EQ(u32At(bytes, 4), 360u);
    // Emptied so that the copy compared at the end has to come from the file.
    game::currentScenarioHeader() = {};
    platform::File file;
    ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
    // The reader expects the chunk's head to have been consumed, so the caller moves past those 8
    // bytes first.
    file.seek(8, platform::SeekBegin);
    ASSERT_TRUE(frontend::readScenarioHeaderChunk(file));
    game::ScenarioHeader copy;
    frontend::copyCurrentScenarioHeader(copy);
    EXPECT_EQ(copy, sampleHeader());
}

}  // namespace
