/*
 * Checks how heroes are stored in, loaded from and deleted from the user's hero archive, together
 * with the name index kept beside them in data.dat. Heroes travel through two program-wide
 * records: storing and deleting act on the current hero, and loading looks up the remembered name
 * and key. The fixture's helpers read the archive on their own, so the tests see what was written
 * and not what is still in memory. The remaining tests cover the password field, the hashes under
 * it and the record layout of both revisions.
 */
#include "rules_fixture.h"

#include "core/revision.h"
#include "datakit/archive_writer.h"
#include "datakit/hero_file_writer.h"
#include "platform/paths.h"
#include "rules/hero_files.h"
#include "rules/hero_password.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

class HeroFilesTest : public rulestest::RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        // The user's hero archive as start-up copies it on the first run.
        ASSERT_TRUE(platform::copyFile(install / "Data/Data.xcr", platform::resolvePath(rules::heroArchivePath()), true));
        // Both records outlive a test, and loading compares against the current hero, so one left
        // over could suppress a load.
        rules::currentHero().clear();
        rules::rememberedHero() = {};
    }
    static rules::HeroRecord hero(const char* name, uint32_t key) {
        const int32_t attributes[4] = {5, 6, 7, 8};
        return datakit::readyMadeHero(name, 1, 2, key, attributes);
    }
    // Stores the hero as the current one; true when it reached the archive.
    static bool store(const rules::HeroRecord& record) {
        rules::currentHero() = record;
        // The return value does not tell success: it is false for a stored hero and for a failed
        // store alike, and true only for a hero marked as not to be stored. The separate success
        // flag tells the first two apart.
        EXPECT_FALSE(rules::storeCurrentHero());
        return rules::lastHeroStoreSucceeded();
    }
    // Reads the index straight from the archive, in stored order. The archive is closed again
    // before returning, so that it is not held open when the rules rewrite it.
    std::vector<std::string> indexNames() {
        std::vector<uint8_t> bytes;
        const std::string archive = rules::heroArchivePath();
        const int32_t slot = archives.openArchive(archive.c_str(), false, false);
        const int32_t handle = archives.openArchiveEntryInSlot(slot, "data.dat");
        EXPECT_GE(handle, 0);
        // A negative size would turn into a huge one in the cast, so it is raised to 0 and the
        // size check below reports it.
        bytes.resize(static_cast<size_t>(std::max(0, archives.archiveEntrySize(handle))));
        archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        archives.closeArchive(slot);
        EXPECT_EQ(bytes.size(), size_t{rules::HeroNameIndex::kSize});
        return rules::HeroNameIndex::decode(bytes).names;
    }
    // The archive is opened just for the question and closed before the answer is returned, for
    // the same reason as in indexNames.
    bool archiveHas(const char* entry) {
        const std::string archive = rules::heroArchivePath();
        const int32_t slot = archives.openArchive(archive.c_str(), false, false);
        const bool found = archives.archiveContains(archive.c_str(), entry);
        archives.closeArchive(slot);
        return found;
    }
    // The name is copied without a length check and must fit the field. The key only decides
    // whether the current hero will do; the archive entry is found by name, so tests pass a
    // different key to force a reload.
    void loadRemembered(const char* name, uint32_t key) {
        std::strcpy(rules::rememberedHero().name, name);
        rules::rememberedHero().heroKey = key;
        rules::loadHero();
    }
};

}  // namespace

TEST_F(HeroFilesTest, StoreReloadAndDeleteRoundTrip) {
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Aldric.hro", "Seren.hro", "Varro.hro"}));
    rules::HeroRecord brand = hero("Brand", 0x11223344u);
    brand.raw[4000] = 0x5A;  // an uninterpreted byte travels unchanged
    ASSERT_TRUE(store(brand));
    // A new name goes to the end of the index; the list is not sorted.
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Aldric.hro", "Seren.hro", "Varro.hro", "Brand.hro"}));
    EXPECT_FALSE(platform::fileExists(platform::resolvePath(std::string(core::userFolder()) + "\\HERODATA\\Brand.hro")))
        << "the work file is deleted";

    // Storing it again replaces the entry (the archive is closed before its writers run) and
    // leaves the index alone.
    brand.setLevel(7);
    ASSERT_TRUE(store(brand));
    EXPECT_EQ(indexNames().size(), 4u);

    // Every entry the game writes is coded and verified.
    const std::string archive = rules::heroArchivePath();
    const int32_t slot = archives.openArchive(archive.c_str(), false, false);
    const core::ArchiveSlot* info = archives.slot(slot);
    for (uint32_t i = 0; i < info->entryCount; ++i) {
        if (std::strcmp(info->directory[i].name, "Brand.hro") == 0) {
            EXPECT_EQ(info->directory[i].codedFlag, 1);
            EXPECT_EQ(info->directory[i].verifyFlag, 1);
        }
    }
    archives.closeArchive(slot);

    // Another hero is made current first, otherwise loading would keep the Brand in memory and
    // prove nothing about the archive.
    rules::currentHero() = hero("Seren", 1);
    // The lookup ignores case, and the hero comes back with its stored spelling.
    loadRemembered("brand", 0x11223344u);
    EXPECT_STREQ(rules::currentHero().name(), "Brand");
    EXPECT_EQ(rules::currentHero().level(), 7);
    EXPECT_EQ(rules::currentHero().raw[4000], 0x5A);

    // The folder must exist before the saved game can be written into it.
    platform::createFolder(platform::resolvePath(core::savedGamesFolder()));
    const std::string save = platform::resolvePath(std::string(core::savedGamesFolder()) + "\\Brand.ZQ3");
    ASSERT_TRUE(platform::writeFileAtomically(save, "x", 1));
    EXPECT_TRUE(rules::heroSaveExists());
    // Deleting acts on the current hero, Brand, and takes its entry, its index name and its saved
    // game.
    rules::deleteHero();
    EXPECT_FALSE(archiveHas("Brand.hro"));
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Aldric.hro", "Seren.hro", "Varro.hro"}));
    EXPECT_FALSE(platform::fileExists(save));
}

// A rewrite that fails (here the coding file is blocked by a folder) leaves the stored hero and
// the name index as they were: each is replaced in one rewrite of the archive.
TEST_F(HeroFilesTest, AFailedStoreOrIndexRewriteKeepsTheOldEntries) {
    rules::HeroRecord brand = hero("Brand", 0x11223344u);
    brand.setLevel(3);
    ASSERT_TRUE(store(brand));
    const std::string blocker = temp / "tempfile.xcr";
    // A folder under the name of the work file keeps that file from being created, so each rewrite
    // that needs it fails until the folder is removed.
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    brand.setLevel(9);
    EXPECT_FALSE(store(brand));
    rules::currentHero() = hero("Aldric", 1);
    rules::deleteHero();  // the hero's entry goes; the index cannot be rewritten
    std::filesystem::remove(blocker);

    EXPECT_TRUE(archiveHas("Brand.hro"));
    // Aldric is still listed although his entry was deleted, because the index rewrite failed and
    // left the old list whole.
    EXPECT_EQ(indexNames(), (std::vector<std::string>{"Aldric.hro", "Seren.hro", "Varro.hro", "Brand.hro"}));
    rules::currentHero() = hero("Seren", 1);
    loadRemembered("Brand", 0x11223344u);
    EXPECT_STREQ(rules::currentHero().name(), "Brand");
    // Level 3 comes from the first store; the 9 of the failed one never reached the archive.
    EXPECT_EQ(rules::currentHero().level(), 3);
}

TEST_F(HeroFilesTest, LoadHeroSkipsTheCurrentHeroButReloadsAnotherKey) {
    const rules::HeroRecord aldric = hero("Aldric", 1);
    rules::currentHero() = aldric;
    // Level 40 exists only in memory, so it shows whether a reload took place: it survives when
    // nothing is loaded and gives way to the stored level otherwise.
    rules::currentHero().setLevel(40);
    loadRemembered("ALDRIC", 1);
    EXPECT_EQ(rules::currentHero().level(), 40) << "same name and key: already current";
    loadRemembered("ALDRIC", 2);
    EXPECT_EQ(rules::currentHero().level(), datakit::kDemoHeroLevel) << "another key reloads the stored hero";
    rules::currentHero().setLevel(40);
    // An empty name loads nothing, even with a key that differs.
    loadRemembered("", 9);
    EXPECT_EQ(rules::currentHero().level(), 40);
}

TEST_F(HeroFilesTest, NamesNeedingTheSanitiserUseOneEntryEverywhere) {
    struct Case {
        const char* name;
        const char* entry;
    };
    // Dots, slashes, backslashes, colons, bars, apostrophes and tabs each become one underscore.
    // The two dots and a backslash, twice over, therefore give the six underscores before evil,
    // and the name cannot lead to another folder.
    for (const Case& c : {Case{"Mr. O'Hara", "Mr_ O_Hara.hro"}, Case{"..\\..\\evil", "______evil.hro"},
                          Case{"a/b:c|d", "a_b_c_d.hro"}, Case{"Tab\there", "Tab_here.hro"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::heroEntryName(c.name), c.entry);
        ASSERT_TRUE(store(hero(c.name, 5)));
        EXPECT_TRUE(archiveHas(c.entry));
        rules::currentHero() = hero("Other", 0);
        loadRemembered(c.name, 6);
        // Only the entry name is altered; the hero keeps the name as typed.
        EXPECT_STREQ(rules::currentHero().name(), c.name);
        rules::deleteHero();
        EXPECT_FALSE(archiveHas(c.entry));
        EXPECT_EQ(indexNames().size(), 3u);
    }
    // Nothing was written outside the user folder.
    EXPECT_FALSE(platform::fileExists(documents / "evil.hro"));
    // An empty name gets no extension either, and the store below fails for want of an entry name.
    EXPECT_EQ(rules::heroEntryName(""), "");
    rules::currentHero() = hero("", 1);
    EXPECT_FALSE(rules::storeCurrentHero());
    EXPECT_FALSE(rules::lastHeroStoreSucceeded());
}

TEST_F(HeroFilesTest, NameIndexIsClampedAndAFullIndexRefusesTheNextHero) {
    std::vector<std::string> names;
    // 256 names fill the index to its capacity.
    for (int i = 0; i < 256; ++i) names.push_back("H" + std::to_string(i) + ".hro");
    std::vector<uint8_t> full = datakit::heroNameIndexBytes(names);
    // This replaces the whole archive, so the index is its only entry and the three demo heroes
    // are gone.
    ASSERT_TRUE(datakit::writeArchive(platform::resolvePath(rules::heroArchivePath()),
                                      {datakit::ArchiveEntrySource{"data.dat", full, "", true, true, 0}}));
    // With no room in the index the hero's entry is not written either, so no hero is stored that
    // the index does not list.
    EXPECT_FALSE(store(hero("Extra", 1)));
    EXPECT_FALSE(archiveHas("Extra.hro"));
    EXPECT_EQ(indexNames().size(), 256u);

    // The index starts with a signed four-byte count, lowest byte first. A negative count gives no
    // names, and 00 10 00 00 is 4096, cut to 256.
    std::fill(full.begin(), full.begin() + 4, uint8_t{0xFF});  // count -1
    EXPECT_TRUE(rules::HeroNameIndex::decode(full).names.empty());
    full[0] = 0x00;
    full[1] = 0x10;  // count 4096
    full[2] = full[3] = 0x00;
    EXPECT_EQ(rules::HeroNameIndex::decode(full).names.size(), 256u);
    // Each name takes 256 bytes after the count, so 772 bytes hold three names, whatever the count
    // claims.
    full.resize(4 + 256 * 3);
    EXPECT_EQ(rules::HeroNameIndex::decode(full).names.size(), 3u) << "a short index gives what it holds";
}

TEST_F(HeroFilesTest, NotStoredHeroWritesNothing) {
    rules::HeroRecord ghost = hero("Ghost", 1);
    // A nonzero byte here marks the hero as one that is not stored.
    ghost.raw[4] = 1;
    rules::currentHero() = ghost;
    EXPECT_TRUE(rules::storeCurrentHero());
    EXPECT_FALSE(archiveHas("Ghost.hro"));
}

TEST_F(HeroFilesTest, PasswordIsStoredAsASaltedHashAndComparedWithoutCase) {
    rules::HeroRecord a = hero("Locked", 1);
    rules::setHeroPassword(a, "Secret", 0x01020304u);
    EXPECT_TRUE(rules::heroHasPassword(a));
    // The password field is 19 bytes from offset 65. It is searched for the upper-case form as
    // well, since matching ignores case.
    const std::string field(reinterpret_cast<const char*>(a.raw + 65), 19);
    EXPECT_EQ(field.find("Secret"), std::string::npos);
    EXPECT_EQ(field.find("SECRET"), std::string::npos);
    EXPECT_TRUE(rules::heroPasswordMatches(a, "sEcReT"));
    EXPECT_FALSE(rules::heroPasswordMatches(a, "secret!"));
    rules::HeroRecord b = hero("Locked2", 1);
    rules::setHeroPassword(b, "Secret", 0x0A0B0C0Du);
    EXPECT_NE(std::memcmp(a.raw + 65, b.raw + 65, 19), 0) << "the salt makes equal passwords differ";
    // An empty password clears the field, and from then on the empty password matches.
    rules::setHeroPassword(b, "", 7);
    EXPECT_FALSE(rules::heroHasPassword(b));
    EXPECT_TRUE(rules::heroPasswordMatches(b, ""));

    // A password that an older file holds in the clear still matches, and is hashed when stored.
    rules::HeroRecord old = hero("Older", 1);
    std::memcpy(old.raw + 65, "Open", 4);
    EXPECT_TRUE(rules::heroPasswordMatches(old, "OPEN"));
    ASSERT_TRUE(store(old));
    // Key 99 differs from the current hero's, so the record is read back from the archive and the
    // check sees what was stored there.
    loadRemembered("Older", 99);
    // The first byte of the field tells a hashed password from one in the clear.
    EXPECT_EQ(rules::currentHero().raw[65], rules::kHeroPasswordTag);
    EXPECT_TRUE(rules::heroPasswordMatches(rules::currentHero(), "open"));
}

// The field keeps 18 characters of a password; a longer one typed the same way still matches.
TEST_F(HeroFilesTest, PasswordsLongerThanTheFieldMatchOnWhatItHolds) {
    // The first password fills the 18 characters exactly, the second has 25. Leaving out or
    // changing the 18th character must fail for both, which shows that all 18 count.
    for (const std::string& password : {std::string("EighteenCharacters"), std::string("TwentyFiveCharactersLong!")}) {
        rules::HeroRecord record = hero("Lock", 1);
        rules::setHeroPassword(record, password.c_str(), 0x55667788u);
        EXPECT_TRUE(rules::heroPasswordMatches(record, password.c_str())) << password;
        EXPECT_FALSE(rules::heroPasswordMatches(record, password.substr(0, 17).c_str())) << password;
        EXPECT_FALSE(rules::heroPasswordMatches(record, (password.substr(0, 17) + "?").c_str())) << password;
        // The same in the clear, as an older file holds it.
        std::memset(record.raw + rules::HeroRecord::kPasswordOffset, 0, rules::HeroRecord::kPasswordSize);
        std::memcpy(record.raw + rules::HeroRecord::kPasswordOffset, password.c_str(),
                    std::min<size_t>(password.size(), rules::HeroRecord::kPasswordSize - 1));
        EXPECT_TRUE(rules::heroPasswordMatches(record, password.c_str())) << password;
    }
}

TEST(HeroPasswordHash, KnownAnswers) {
    // Writes each byte as two digits, high half first.
    auto hex = [](const uint8_t* bytes, size_t size) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < size; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
        return out;
    };
    const auto abc = rules::sha256({reinterpret_cast<const uint8_t*>("abc"), 3});
    EXPECT_EQ(hex(abc.data(), 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: with the end marker and the eight-byte length that makes 65, one more than a block
    // holds, so the padding runs into a second block.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const auto long_ = rules::sha256({reinterpret_cast<const uint8_t*>(twoBlocks.data()), twoBlocks.size()});
    EXPECT_EQ(hex(long_.data(), 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    uint8_t derived[32];
    // Two rounds, so the step that feeds one round into the next is covered too.
    rules::pbkdf2Sha256({reinterpret_cast<const uint8_t*>("password"), 8}, {reinterpret_cast<const uint8_t*>("salt"), 4}, 2,
                        derived, sizeof derived);
    EXPECT_EQ(hex(derived, 32), "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
}

TEST(HeroRecordSize, BothRevisions) {
    EXPECT_EQ(rules::HeroRecord::size(), 4456);
    // The revision is program-wide and changes size and field offsets for every record, so it is
    // set back to Current further down, before the checks of the current layout and for the tests
    // that follow.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(rules::HeroRecord::size(), 4328);
    rules::HeroRecord earlier;
    earlier.setHeroKey(0xA1B2C3D4u);
    // The key lies at 384 in the earlier layout and at 401 in the current one, lowest byte first,
    // so D4 leads.
    EXPECT_EQ(earlier.raw[384], 0xD4);
    earlier.setSkill(0, {12, 3, 4});
    EXPECT_EQ(earlier.i32(252), 12);
    EXPECT_EQ(earlier.bytes().size(), 4328u);
    std::vector<uint8_t> image(4328, 7);
    EXPECT_TRUE(earlier.assign(image));
    EXPECT_EQ(earlier.raw[4327], 7);
    // The buffer is larger than the earlier record; assign fills bytes 0 to 4327 and leaves the
    // rest at 0.
    EXPECT_EQ(earlier.raw[4328], 0);
    core::setRevision(core::RevisionId::Current);
    EXPECT_FALSE(earlier.assign(image)) << "the earlier record is too short for the current one";
    rules::HeroRecord current;
    current.setHeroKey(0xA1B2C3D4u);
    EXPECT_EQ(current.raw[401], 0xD4);
    current.setName("A name far longer than its field");
    // A name that is too long is cut to 19 characters.
    EXPECT_EQ(std::strlen(current.name()), 19u);
}
