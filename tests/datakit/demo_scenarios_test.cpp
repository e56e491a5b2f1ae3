// The demo set's scenarios read back through the game's scenario reader: each loads into an
// editor world and writes back byte for byte, the files are framed as the writer frames them, the
// tutorial and the six-side map hold the sides they promise, the protected copy loads like its
// source and the old-form fixture loads.
#include "campaign/trigger_table.h"
#include "core/user_folders.h"
#include "datakit/demo_scenarios.h"
#include "datakit/demo_set.h"
#include "datakit/demo_triggers.h"
#include "frontend/scenario_file.h"
#include "game/game_setup.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"
#include "world/save_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The chunks after the header, as (tag, size); a size that breaks the framing ends the walk with
// the tag "????".
std::vector<std::pair<std::string, uint32_t>> chunksOf(const Bytes& file) {
    std::vector<std::pair<std::string, uint32_t>> chunks;
    size_t at = game::kScenarioHeaderBytes;
    while (at + 8 <= file.size()) {
        platform::ByteReader in(file.data() + at, 8);
        const uint32_t tag = in.u32();
        const uint32_t size = in.u32();
        std::string text(4, ' ');
        for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(tag >> (8 * i) & 0xFF);
        if (size < 8 || at + size > file.size()) {
            chunks.emplace_back("????", size);
            break;
        }
        chunks.emplace_back(text, size);
        at += size;
    }
    return chunks;
}

std::map<std::string, int> chunkCounts(const Bytes& file) {
    std::map<std::string, int> counts;
    for (const auto& chunk : chunksOf(file)) ++counts[chunk.first];
    return counts;
}

uint32_t xorOfWords(const Bytes& file) {
    uint32_t sum = 0;
    for (size_t at = 0; at < file.size(); at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4 && at + i < file.size(); ++i) word |= static_cast<uint32_t>(file[at + i]) << (8 * i);
        sum ^= word;
    }
    return sum;
}

// Equal files, or where they part.
::testing::AssertionResult sameBytes(const Bytes& a, const Bytes& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << at;
}

// The file with its units' records and its checksum blanked.
Bytes withoutUnitRecords(Bytes file) {
    size_t at = game::kScenarioHeaderBytes;
    for (const auto& [tag, size] : chunksOf(file)) {
        if (tag == "ARMH") std::fill(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size), 0);
        at += size;
    }
    if (file.size() >= 340) std::fill(file.begin() + 336, file.begin() + 340, 0);
    return file;
}

game::ScenarioHeader headerOf(const Bytes& file) {
    game::ScenarioHeader header;
    platform::ByteReader in(file.data(), file.size());
    EXPECT_TRUE(game::readScenarioHeaderBytes(in, header));
    return header;
}

// The seven side records of a file written by the writer (right after the header and its head).
std::vector<game::PlayerHeader> sidesOf(const Bytes& file) {
    std::vector<game::PlayerHeader> sides(game::kPlayerHeaderCount);
    platform::ByteReader in(file.data(), file.size());
    in.skip(game::kScenarioHeaderBytes + 8);
    for (game::PlayerHeader& side : sides) EXPECT_TRUE(game::readPlayerHeader(in, side));
    return sides;
}

class DemoScenarios : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(shared->path());
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(written);
        working = std::make_unique<testsupport::ScopedWorkingFolder>(shared->path());
        saved = core::folderPaths();
        user.makeFolder("Scenario");
        core::FolderPaths& paths = core::folderPaths();
        std::snprintf(paths.install, sizeof paths.install, "%s", shared->path().c_str());
        std::snprintf(paths.user, sizeof paths.user, "%s", user.path().c_str());
        std::snprintf(paths.temp, sizeof paths.temp, "%s", user.path().c_str());
        platform::setTempFolderOverride(user.path());
    }
    void TearDown() override {
        world.close();
        campaign::clearTriggerTable(campaign::triggerTable());
        platform::setTempFolderOverride("");
        core::folderPaths() = saved;
        working.reset();
    }

    static Bytes installed(const std::string& name) {
        Bytes bytes;
        EXPECT_TRUE(platform::readWholeFile(*shared / name, bytes)) << name;
        return bytes;
    }
    // The bytes of an installed scenario as the reader sees them: a protected file restored.
    static Bytes plain(const std::string& name) {
        Bytes bytes = installed(name);
        if (bytes.size() >= 8 && std::memcmp(bytes.data(), "ZQ2A", 4) == 0) {
            bytes.erase(bytes.begin(), bytes.begin() + 8);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
        }
        return bytes;
    }

    // Loads a scenario of the user's or the installed scenario folder into a fresh editor world
    // of its size, as the editor opens it: the reader's result.
    int load(const std::string& baseName, const Bytes& file) {
        const game::ScenarioHeader header = headerOf(file);
        std::string error;
        if (!world.open(header.width, header.height, error)) {
            ADD_FAILURE() << error;
            return 99;
        }
        const int result = frontend::loadScenario(baseName.c_str(), false, false);
        world.createRequestedObjects();
        return result;
    }
    // Writes the loaded map again under its title into the user's scenario folder; its bytes.
    Bytes writeAgain() {
        EXPECT_EQ(frontend::writeScenario(game::currentScenarioHeader(), false), 1);
        Bytes bytes;
        const std::string title = game::currentScenarioHeader().title;
        EXPECT_TRUE(platform::readWholeFile(user / ("Scenario/" + title + ".SCN"), bytes)) << title;
        return bytes;
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    testsupport::TempFolder user;
    std::unique_ptr<testsupport::ScopedWorkingFolder> working;
    core::FolderPaths saved;
    datakit::DemoEditorWorld world;
};

struct Scenario {
    const char* file;      // in the demo set
    const char* baseName;  // as the reader is asked for it
    int units, buildings, features, items;
};
const Scenario kWritten[] = {
    {"Tutorial/Tutorial.scn", "Tutorial", 4 + datakit::kTutorialMiners, 3, 2, 1},
    {"Scenario/Two Rivers.SCN", "Two Rivers", 6, 6, 4, 7},
    {"Scenario/Six Crowns.SCN", "Six Crowns", 6, 6, 4, 1},
};

TEST_F(DemoScenarios, FilesAreFramedAsTheWriterFramesThem) {
    for (const Scenario& s : {kWritten[0], kWritten[1], kWritten[2], Scenario{"Scenario/Sealed Rivers.SCN", "", 6, 6, 4, 7}}) {
        SCOPED_TRACE(s.file);
        const Bytes file = plain(s.file);
        EXPECT_EQ(xorOfWords(file), 0u);
        const game::ScenarioHeader header = headerOf(file);
        EXPECT_EQ(header.tag, world::chunkTag("SCNH"));
        EXPECT_STREQ(header.format, game::kScenarioFormatText);
        const auto chunks = chunksOf(file);
        ASSERT_GE(chunks.size(), 5u);
        EXPECT_EQ(chunks[0], std::make_pair(std::string("SIDH"), 316u));
        EXPECT_EQ(chunks[1], std::make_pair(std::string("SAIH"), 260u));
        EXPECT_EQ(chunks[chunks.size() - 2], std::make_pair(std::string("EVSH"), 153096u));
        EXPECT_EQ(chunks.back(), std::make_pair(std::string("ENDX"), 8u));
        std::map<std::string, int> counts = chunkCounts(file);
        EXPECT_EQ(counts["MAPH"], 1);
        EXPECT_EQ(counts["ARMH"], s.units);
        EXPECT_EQ(counts["BLDH"], s.buildings);
        EXPECT_EQ(counts["FTRH"], s.features);
        EXPECT_EQ(counts["ITMH"], s.items);
    }
}

TEST_F(DemoScenarios, EachScenarioLoadsAndWritesBackTheSameBytes) {
    // The tutorial is opened from the user's scenario folder, as the editor opens its maps.
    const Bytes tutorial = installed("Tutorial/Tutorial.scn");
    ASSERT_TRUE(platform::writeFileAtomically(user / "Scenario/Tutorial.SCN", tutorial.data(), tutorial.size()));
    for (const Scenario& s : kWritten) {
        SCOPED_TRACE(s.file);
        const Bytes source = plain(s.file);
        ASSERT_EQ(load(s.baseName, source), 0);
        const Bytes first = writeAgain();
        world.close();
        // The map written again is read back and written once more: the same bytes.
        ASSERT_EQ(load(game::currentScenarioHeader().title, first), 0);
        EXPECT_TRUE(sameBytes(writeAgain(), first));
        world.close();
        // Everything but the units' records is as the demo set wrote it.
        EXPECT_EQ(chunksOf(first), chunksOf(source));
        EXPECT_TRUE(sameBytes(withoutUnitRecords(first), withoutUnitRecords(source)));
    }
}

TEST_F(DemoScenarios, SealedRiversLoadsLikeItsSource) {
    const Bytes source = plain("Scenario/Sealed Rivers.SCN");
    ASSERT_EQ(load(datakit::kSealedRiversTitle, source), 0);
    const Bytes again = writeAgain();
    EXPECT_EQ(chunksOf(again), chunksOf(source));
    EXPECT_TRUE(sameBytes(withoutUnitRecords(again), withoutUnitRecords(source)));
}

TEST_F(DemoScenarios, TutorialIsSideZeroAgainstTwoComputerSides) {
    // Where the tutorial start looks for it.
    const std::string found = core::locateFile("Tutorial.SCN", 6, false);
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(platform::fileExists(found)) << found;
    const Bytes file = installed("Tutorial/Tutorial.scn");
    const game::ScenarioHeader header = headerOf(file);
    EXPECT_STREQ(header.title, "Tutorial");
    EXPECT_EQ(header.playerCount, 3);
    EXPECT_EQ(header.options.armyPoints, 0);
    const std::vector<game::PlayerHeader> sides = sidesOf(file);
    struct Side {
        int side;
        uint8_t active, playerSeat, computerSeat;
    };
    for (const Side& c : {Side{0, 1, 1, 0}, Side{1, 1, 0, 1}, Side{2, 1, 0, 1}, Side{3, 0, 0, 0}, Side{5, 0, 0, 0}}) {
        SCOPED_TRACE(c.side);
        const game::PlayerHeader& h = sides[static_cast<size_t>(c.side)];
        EXPECT_EQ(h.active, c.active);
        EXPECT_EQ(h.editorSetting1, c.playerSeat);
        EXPECT_EQ(h.editorSetting2, c.computerSeat);
        if (c.active) {
            EXPECT_EQ(h.aiLevel, 0);
        }
    }
    // The tutorial's steps survive the reader, after the standard trigger.
    ASSERT_TRUE(platform::writeFileAtomically(user / "Scenario/Tutorial.SCN", file.data(), file.size()));
    ASSERT_EQ(load("Tutorial", file), 0);
    const campaign::TriggerTable& table = campaign::triggerTable();
    campaign::TriggerTable steps;
    datakit::fillTutorialTriggers(steps);
    ASSERT_EQ(table.count, 6);
    for (int i = 0; i < table.count; ++i) EXPECT_EQ(table.triggers[i], steps.triggers[i]) << i;
    const char* names[] = {"", "Opening", "Select", "Walk", "Miners", "Waymark"};
    const uint16_t conditions[] = {10, 0, 24, 1, 6, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(table.triggers[i].name, names[i]);
        EXPECT_EQ(table.triggers[i].condition, conditions[i]);
    }
}

TEST_F(DemoScenarios, SixCrownsHasSixStartsOnItsMap) {
    const Bytes file = installed("Scenario/Six Crowns.SCN");
    const game::ScenarioHeader header = headerOf(file);
    EXPECT_EQ(header.playerCount, 6);
    EXPECT_EQ(header.width, datakit::kSixCrownsSize);
    EXPECT_EQ(header.height, datakit::kSixCrownsSize);
    ASSERT_EQ(load("Six Crowns", file), 0);
    std::set<std::pair<int, int>> starts;
    for (int side = 0; side < 6; ++side) {
        const game::PlayerHeader& h = game::playerHeader(side);
        EXPECT_EQ(h.active, 1) << side;
        EXPECT_TRUE(h.startX >= 0 && h.startX < header.width && h.startY >= 0 && h.startY < header.height) << side;
        starts.insert({h.startX, h.startY});
    }
    EXPECT_EQ(starts.size(), 6u);
}

TEST_F(DemoScenarios, SealedRiversIsAProtectedTwoRivers) {
    const Bytes sealed = installed("Scenario/Sealed Rivers.SCN");
    ASSERT_GT(sealed.size(), 8u + 64 * 4);
    EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 4), "ZQ2A");
    platform::ByteReader check(sealed.data() + 4, 4);
    EXPECT_EQ(check.u32(), datakit::protectedCheckValue(sealed));
    // Restored, it is Two Rivers but for the title and the checksum.
    Bytes restored = plain("Scenario/Sealed Rivers.SCN");
    Bytes rivers = installed("Scenario/Two Rivers.SCN");
    ASSERT_EQ(restored.size(), rivers.size());
    for (Bytes* file : {&restored, &rivers}) {
        std::fill(file->begin() + 40, file->begin() + 72, 0);
        std::fill(file->begin() + 336, file->begin() + 340, 0);
    }
    EXPECT_TRUE(sameBytes(restored, rivers));
}

TEST_F(DemoScenarios, OldFormFixtureLoads) {
    const Bytes file = installed("Scenario/Old Ford.SCN");
    EXPECT_EQ(file, datakit::oldFormScenarioBytes());
    std::set<std::string> tags;
    for (const auto& chunk : chunksOf(file)) tags.insert(chunk.first);
    for (const char* tag : {"SAIU", "SMAP", "ITSH", "EVSU", "ARMU", "ENDX"}) EXPECT_TRUE(tags.count(tag)) << tag;
    EXPECT_EQ(headerOf(file).tag, world::chunkTag("SCNU"));

    ASSERT_EQ(load("Old Ford", file), 0);
    EXPECT_STREQ(game::currentScenarioHeader().title, datakit::kOldFordTitle);
    EXPECT_EQ(campaign::triggerTable().count, 1);
    // Written again, it is in the present form with everything the old one placed.
    const Bytes again = writeAgain();
    EXPECT_EQ(headerOf(again).tag, world::chunkTag("SCNH"));
    std::map<std::string, int> counts = chunkCounts(again);
    EXPECT_EQ(counts["ARMH"], 2);
    EXPECT_EQ(counts["BLDH"], 2);
    EXPECT_EQ(counts["FTRH"], 1);
    EXPECT_EQ(counts["EVSH"], 1);
}

}  // namespace
