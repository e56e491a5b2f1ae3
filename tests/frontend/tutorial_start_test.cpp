// The tutorial start: a tutorial file that is missing, damaged or without usable side records
// ends the local session and opens the main menu again, touching none of the game's records; the
// side records are found wherever their chunk stands, also in a protected file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "frontend/front_end.h"
#include "frontend/game_setup.h"
#include "frontend/scenario_file.h"
#include "frontend/tutorial_start.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"
#include "world/save_chunk.h"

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
    for (size_t at = frontend::kScenarioHeaderBytes; at + 8 <= file.size();) {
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

class TutorialFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(shared->path());
        if (written) written = platform::readWholeFile(shared->path() + "/Tutorial/Tutorial.scn", demo);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(written);
        install_.makeFolder("Tutorial");
        platform::setDocumentsFolderOverride(documents_.path());
        platform::setTempFolderOverride(temp_.path());
        here_ = std::make_unique<testsupport::ScopedWorkingFolder>(install_.path());
        core::setupUserFolders(true);
        frontend::resetGameSetup();
        frontend::gameMode() = frontend::kTutorial;
        previousSession_ = core::appGlobals().session;
        core::appGlobals().session = &session_;
    }
    void TearDown() override {
        core::appGlobals().session = previousSession_;
        frontend::resetGameSetup();
        frontend::gameMode() = frontend::kSinglePlayer;
        here_.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    void install(const Bytes& bytes) const {
        ASSERT_TRUE(platform::writeFileAtomically(install_ / "Tutorial/Tutorial.scn", bytes.data(), bytes.size()));
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    static inline Bytes demo;
    testsupport::TempFolder install_, documents_, temp_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here_;
    net::NetSession session_;
    net::NetSession* previousSession_ = nullptr;
};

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
        {"cut after the header", [](Bytes& f) { f.resize(frontend::kScenarioHeaderBytes + 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(install_ / "Tutorial/Tutorial.scn");
        if (c.damage) {
            Bytes file = demo;
            c.damage(file);
            install(file);
        }
        frontend::playerHeader(0).race = 7;
        frontend::playerHeader(2).active = 1;
        const int menus = frontend::mainMenuOpenings();
        frontend::startTutorial();
        EXPECT_EQ(frontend::mainMenuOpenings(), menus + 1);
        EXPECT_EQ(frontend::playerHeader(0).race, 7);
        EXPECT_EQ(frontend::playerHeader(2).active, 1);
    }
}

// The side records are read from their chunk wherever it stands, in a plain and a protected
// file, byte for byte.
TEST_F(TutorialFiles, ThePlayerChunkIsFoundWhereverItStands) {
    const size_t sides = chunkAt(demo, "SIDH");
    const size_t settings = chunkAt(demo, "SAIH");
    ASSERT_NE(sides, std::string::npos);
    ASSERT_EQ(settings, sides + 316);
    const size_t settingsSize = u32At(demo, settings + 4);
    // The side settings first, then the side records, with side 1's race, colour, team and
    // handicap out of range.
    Bytes moved(demo.begin(), demo.begin() + static_cast<long>(sides));
    moved.insert(moved.end(), demo.begin() + static_cast<long>(settings),
                 demo.begin() + static_cast<long>(settings + settingsSize));
    Bytes records(demo.begin() + static_cast<long>(sides), demo.begin() + static_cast<long>(settings));
    const size_t side1 = 8 + 44;
    for (size_t field : {2u, 6u, 8u, 12u}) records[side1 + field] = 99;
    moved.insert(moved.end(), records.begin(), records.end());
    moved.insert(moved.end(), demo.begin() + static_cast<long>(settings + settingsSize), demo.end());

    for (const bool protectedFile : {false, true}) {
        SCOPED_TRACE(protectedFile ? "protected" : "plain");
        const std::string path = install_ / "moved.scn";
        const Bytes bytes = protectedFile ? protect(moved) : moved;
        ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
        platform::File file;
        ASSERT_TRUE(file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        uint8_t found[frontend::kSideRecordBytes] = {};
        ASSERT_TRUE(frontend::findScenarioPlayers(file, found));
        EXPECT_EQ(0, std::memcmp(found, records.data() + 8, sizeof found));
        // The fixed-place reader does not see them there.
        EXPECT_FALSE(frontend::readScenarioPlayers(file, found));
    }
}

}  // namespace
