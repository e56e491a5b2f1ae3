// The demo save written into a documents folder that already holds a user's files: the demo
// heroes join the user's heroes (taking the place only of the program's unplayed copies of the
// installed heroes), the saved battle is added, the user's start-up log stays as it is, and
// whatever would replace a hero or a file of the user's stops it before anything is written.
// The saved battle is played with the build level of its map's options, as a battle the player
// sets up is, so that side 0's keep offers its worker in a loaded game.
#include "core/archive_format.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_save_writer.h"
#include "datakit/demo_set.h"
#include "datakit/hero_file_writer.h"
#include "datakit/hero_select_writer.h"
#include "frontend/game_state_region.h"
#include "frontend/saved_game.h"
#include "frontend/saved_game_load.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "rules/hero_files.h"
#include "rules/side_hero_record.h"
#include "rules/type_requirements.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* kUser = "Documents/Morvanth Valdrekon III";

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::vector<unsigned char> bytes;
    platform::readWholeFile(path, bytes);
    return {bytes.begin(), bytes.end()};
}

// An archive's hero entries: each name with its checksum and stored bytes; and its index's names.
struct Heroes {
    std::map<std::string, std::pair<uint32_t, std::vector<uint8_t>>> entries;
    std::vector<std::string> listed;
};
Heroes heroesOf(const std::vector<uint8_t>& archive) {
    Heroes heroes;
    core::ArchiveImage image;
    EXPECT_TRUE(core::parseArchiveImage(archive, image));
    for (const core::ArchiveEntry& e : image.directory) {
        std::vector<uint8_t> stored(image.bytes.begin() + e.dataOffset, image.bytes.begin() + e.dataOffset + e.dataSize);
        if (std::string(e.name) == "data.dat") {
            if (e.codedFlag) core::archiveCodeTable().decodeBytes(stored.data(), stored.size());
            heroes.listed = rules::HeroNameIndex::decode(stored).names;
        } else {
            heroes.entries[e.name] = {e.checksum, stored};
        }
    }
    return heroes;
}

class DemoSaveIntoDocuments : public ::testing::Test {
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
        home.makeFolder(kUser);
        home.write(std::string(kUser) + "/Startup.log", "the player's last start\n");
    }
    // The demo save written into the documents folder, deciphered and checked sound.
    void openDemoSave(std::vector<uint8_t>& plain, frontend::SaveCheck& check) {
        const datakit::DemoSave demo = datakit::writeDemoSave(shared->path(), home / "Documents");
        ASSERT_TRUE(demo.ok) << demo.error;
        std::vector<uint8_t> file;
        ASSERT_TRUE(platform::readWholeFile(demo.savePath, file));
        ASSERT_TRUE(frontend::decryptSaveBytes(file.data(), file.size(), SIZE_MAX, plain));
        check = frontend::checkSaveBytes(plain.data(), plain.size());
        ASSERT_EQ(check.status, frontend::SaveCheckStatus::Sound);
    }
    std::string archive() const { return home / (std::string(kUser) + "/HeroData35.xcr"); }
    std::string save() const { return home / (std::string(kUser) + "/Saved Games/Aldric.ZQ3"); }

    static testsupport::TempFolder* shared;
    static bool written;
    testsupport::TempFolder home;
};
testsupport::TempFolder* DemoSaveIntoDocuments::shared = nullptr;
bool DemoSaveIntoDocuments::written = false;

// The program's first start copied the installed heroes; the player made a hero of his own.
TEST_F(DemoSaveIntoDocuments, TheDemoHeroesAndTheSaveJoinTheUsersOwn) {
    const int32_t attributes[4] = {7, 7, 7, 7};
    const Heroes installed = heroesOf(bytesOf(*shared / "Data/Data.xcr"));
    {
        // The program's copy of the installed heroes, with the player's own hero beside them.
        ASSERT_TRUE(datakit::writeHeroArchive(home / "mine.xcr", {datakit::readyMadeHero("Mine", 1, 2, 0x0BADCAFEu, attributes)}));
        core::ArchiveImage mine, into;
        ASSERT_TRUE(core::parseArchiveImage(bytesOf(home / "mine.xcr"), mine));
        ASSERT_TRUE(core::parseArchiveImage(bytesOf(*shared / "Data/Data.xcr"), into));
        const core::ArchiveEntry& own = mine.directory[0];
        ASSERT_EQ(std::string(own.name), "Mine.hro");
        ASSERT_TRUE(core::archiveAddEntry(into, own, std::span<const uint8_t>(mine.bytes).subspan(own.dataOffset, own.dataSize)));
        std::vector<std::string> listed = heroesOf(into.bytes).listed;
        listed.push_back("Mine.hro");
        std::vector<uint8_t> index = datakit::heroNameIndexBytes(listed);
        core::archiveCodeTable().codeBytes(index.data(), index.size());
        size_t at = 0;
        while (std::string(into.directory[at].name) != "data.dat") ++at;
        ASSERT_TRUE(core::archiveReplaceEntry(into, at, into.directory[at], index));
        ASSERT_TRUE(platform::writeFileAtomically(archive(), into.bytes.data(), into.bytes.size()));
    }
    const Heroes before = heroesOf(bytesOf(archive()));

    const datakit::DemoSave demo = datakit::writeDemoSave(shared->path(), home / "Documents");
    ASSERT_TRUE(demo.ok) << demo.error;
    EXPECT_EQ(demo.savePath, save());
    EXPECT_TRUE(platform::fileExists(save()));
    EXPECT_EQ(home.read(std::string(kUser) + "/Startup.log"), "the player's last start\n");

    const Heroes after = heroesOf(bytesOf(archive()));
    const Heroes demoHeroes = heroesOf(datakit::heroListArchiveBytes(datakit::demoListHeroes()));
    EXPECT_EQ(after.entries.at("Mine.hro"), before.entries.at("Mine.hro")) << "the player's hero is kept as it was";
    for (const auto& [name, entry] : installed.entries) {
        if (demoHeroes.entries.count(name)) continue;
        EXPECT_EQ(after.entries.at(name), entry) << name << ", an installed hero of another name, is kept";
    }
    // Every demo hero as the demo list stores it, the spoilt one spoilt still; each listed once.
    for (const auto& [name, entry] : demoHeroes.entries) {
        ASSERT_TRUE(after.entries.count(name)) << name;
        EXPECT_EQ(after.entries.at(name), entry) << name;
        EXPECT_EQ(std::count(after.listed.begin(), after.listed.end(), name), 1) << name;
    }
    EXPECT_EQ(std::count(after.listed.begin(), after.listed.end(), "Mine.hro"), 1);
    // The program's copy of the installed Aldric is the demo's own: only the others are added.
    size_t notHeldYet = 0;
    for (const auto& [name, entry] : demoHeroes.entries) notHeldYet += before.entries.count(name) == 0 || before.entries.at(name) != entry;
    EXPECT_EQ(notHeldYet, demoHeroes.entries.size() - 1);
    EXPECT_EQ(demo.addedHeroes, notHeldYet);

    // A second run would replace the saved battle: it stops and says so, and changes nothing.
    const std::vector<uint8_t> archiveBefore = bytesOf(archive()), saveBefore = bytesOf(save());
    const datakit::DemoSave again = datakit::writeDemoSave(shared->path(), home / "Documents");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find(save()), std::string::npos) << again.error;
    EXPECT_EQ(bytesOf(archive()), archiveBefore);
    EXPECT_EQ(bytesOf(save()), saveBefore);
}

// A hero the player made with a demo hero's name is never replaced: nothing is written.
TEST_F(DemoSaveIntoDocuments, AHeroOfTheUsersWithADemoNameStopsIt) {
    const int32_t attributes[4] = {9, 9, 9, 9};
    ASSERT_TRUE(datakit::writeHeroArchive(archive(), {datakit::readyMadeHero("Brenna", 1, 1, 0x12345678u, attributes),
                                                      datakit::readyMadeHero("Aldric", 1, 3, 0x0BADCAFEu, attributes)}));
    const std::vector<uint8_t> before = bytesOf(archive());
    const datakit::DemoSave demo = datakit::writeDemoSave(shared->path(), home / "Documents");
    EXPECT_FALSE(demo.ok);
    EXPECT_NE(demo.error.find("Aldric"), std::string::npos) << demo.error;
    EXPECT_NE(demo.error.find("Brenna"), std::string::npos) << demo.error;
    EXPECT_EQ(bytesOf(archive()), before);
    EXPECT_FALSE(platform::fileExists(save()));
    EXPECT_EQ(home.read(std::string(kUser) + "/Startup.log"), "the player's last start\n");
}

TEST_F(DemoSaveIntoDocuments, TheBattleKeepsTheBuildLevelOfItsMap) {
    std::vector<uint8_t> plain;
    frontend::SaveCheck check;
    openDemoSave(plain, check);
    if (HasFatalFailure()) return;
    platform::ByteReader region(plain.data() + check.regionOffset, plain.size() - check.regionOffset);
    ASSERT_TRUE(frontend::readGameStateRegion(region));
    EXPECT_EQ(game::gameOptions().buildLevel, 5) << "the demo map's options";
    EXPECT_GT(rules::buildLevelLimit(), 1) << "a keep's worker can be recruited";
    EXPECT_EQ(rules::sideHeroRecord(1).heroClass, datakit::kDemoComputerHeroClass) << "the computer side's caster";
}

}  // namespace

namespace {

// The saved battle holds the demo hero on the map and passes the loader's checks of every chunk,
// also in a program that has read no game data yet (a load from the main menu): the hero's unit
// type is one of the hero rows that follow the ordinary ones.
TEST_F(DemoSaveIntoDocuments, TheBattleWithItsHeroPassesTheLoadersChecks) {
    std::vector<uint8_t> plain;
    frontend::SaveCheck check;
    openDemoSave(plain, check);
    if (HasFatalFailure()) return;
    rules::freeArmyTables();
    EXPECT_TRUE(frontend::acceptSavedGame(plain.data(), plain.size(), check));
}

}  // namespace
