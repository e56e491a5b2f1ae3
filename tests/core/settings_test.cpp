/*
 * Checks that each group of settings survives a save and a load through the registry, and what is
 * read when values are missing, oddly shaped or too long. Each test gets a registry kept in its
 * own temporary folder, so it starts with nothing stored. Some groups live in records shared by
 * the whole program, which is why tests clear them between saving and loading and the fixture
 * clears them at the end. Raw values are planted and inspected directly through the platform
 * layer, so that loading and saving are checked against the stored bytes and not just against each
 * other.
 */
#include "core/registry_key.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace core;
using platform::HKEY_CURRENT_USER;

namespace {

// A registry of the test's own, on a made-up 2.5 GHz machine (a first run measures it).
class Settings : public ::testing::Test {
protected:
    void SetUp() override { platform::setConfigFolderOverride(config.path()); }
    // The three records outlive a test, so values left in them would show up in the next one.
    void TearDown() override {
        platform::setConfigFolderOverride("");
        preferences() = {};
        advancedOptions() = {};
        helpScreenFlags() = {};
    }
    // Creates the key first, then writes exactly the given bytes. No NUL is added, so a row that
    // wants one has to include it.
    static void store(const char* path, const char* name, uint32_t type, const std::string& bytes) {
        ASSERT_EQ(platform::createRegistryKey(HKEY_CURRENT_USER, path), platform::kRegistrySuccess);
        ASSERT_EQ(platform::setRegistryValue(HKEY_CURRENT_USER, path, name, type, bytes.data(),
                                             static_cast<uint32_t>(bytes.size())),
                  platform::kRegistrySuccess);
    }
    static std::string stored(const char* path, const char* name, uint32_t* type = nullptr) {
        char bytes[512] = {};
        // Goes in as the room available and comes back as the value's length, so NULs inside or at
        // the end stay part of the result.
        uint32_t size = sizeof bytes;
        if (platform::queryRegistryValue(HKEY_CURRENT_USER, path, name, type, bytes, &size) != 0) return "missing";
        return std::string(bytes, size);
    }
    // The second folder serves as another empty registry for a test that has to begin anew halfway
    // through.
    testsupport::TempFolder config, other;
    testsupport::SystemFixture machine;
};

// Lowest byte first, as numbers are stored: 0xffffffc8 gives c8 ff ff ff.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST_F(Settings, EveryGroupReadsBackWhatItSaved) {
    Preferences p;
    // Several values sit where a wrong width would show: 300 does not fit a byte, 200 is negative
    // as a signed byte, and 32767 and 255 are the largest a short and a byte can hold.
    p.sound3D = 0; p.musicVolume = -2; p.sfxVolume = 300; p.gammaCorrection = 6; p.helpLevel = 1;
    p.unitSpeech = 200; p.gameSpeed = 4; p.timesSkippedThroughIntro = 32767; p.floatingText = 255;
    std::strcpy(p.provider3D, "Software Renderer");
    std::strcpy(p.musicIniFile, "C:\\Music\\Valdrekon3.ini");
    preferences() = p;
    ASSERT_TRUE(saveOptions());
    // Cleared so that the comparison cannot succeed on what was left in memory.
    preferences() = {};
    ASSERT_TRUE(loadOptions());
    EXPECT_TRUE(preferences() == p);

    AdvancedOptions a{1, 0, 1, 1, -5, 1, 1, 1};
    ASSERT_TRUE(saveAdvancedOptions(a));
    AdvancedOptions aBack;
    loadAdvancedOptions(aBack);
    EXPECT_TRUE(aBack == a);

    MultiplayerOptions m;
    m.mode = 3;
    // This text has 31 characters and the phone number below 33, the longest that the cutting test
    // further down shows to fit.
    std::strcpy(m.gameName, "Thirty-one characters long game");
    std::strcpy(m.tcpipAddress, "192.168.100.200");
    std::strcpy(m.phoneNumber, "+44 20 7946 0000 ext 1234 5678 90");
    ASSERT_TRUE(saveMultiplayerOptions(m));
    MultiplayerOptions mBack;
    loadMultiplayerOptions(mBack);
    EXPECT_TRUE(mBack == m);

    // Alternating values, so a flag stored under its neighbour's name would be noticed.
    for (int i = 0; i < HelpScreenFlags::kCount; ++i) helpScreenFlags().seen[i] = static_cast<int16_t>(i % 2);
    const HelpScreenFlags h = helpScreenFlags();
    ASSERT_TRUE(saveHelpScreenFlags());
    helpScreenFlags() = {};
    loadHelpScreenFlags();
    EXPECT_TRUE(helpScreenFlags() == h);
    // A value that was never stored reads as 0, and saving takes no argument because it can only
    // mark the screen as seen.
    EXPECT_EQ(loadCampaignDifficultyHelpSeen(), 0);
    ASSERT_TRUE(saveCampaignDifficultyHelpSeen());
    EXPECT_EQ(loadCampaignDifficultyHelpSeen(), 1);

    RandomMapSettings r{3, 2, 1, 0, 2, 1, 7, 0, 0, 1, 0, 1500};
    ASSERT_TRUE(saveRandomMapSettings(r));
    RandomMapSettings rBack;
    loadRandomMapSettings(rBack);
    EXPECT_TRUE(rBack == r);

    ASSERT_TRUE(savePreselectedHero("Aldric the Bold"));
    char hero[8];
    readPreselectedHero(hero, sizeof hero);
    EXPECT_STREQ(hero, "Aldric ");  // cut to the caller's buffer
}

TEST_F(Settings, MissingValuesTakeTheirDefaults) {
    // The keys exist but are empty, so this does not count as a first run, and what comes back is
    // each value's read default.
    platform::createRegistryKey(HKEY_CURRENT_USER, kOptionsKey);
    platform::createRegistryKey(HKEY_CURRENT_USER, kAdvancedOptionsKey);
    loadOptions();
    const Preferences& p = preferences();
    EXPECT_EQ(p.sound3D, 1);
    EXPECT_EQ(p.musicVolume, 4);
    EXPECT_EQ(p.helpLevel, 2);
    EXPECT_EQ(p.gameSpeed, 3);
    EXPECT_EQ(p.resolutionSelected, 2);
    EXPECT_EQ(p.systemVoice, 0);
    EXPECT_STREQ(p.provider3D, "");
    AdvancedOptions a;
    loadAdvancedOptions(a);
    EXPECT_EQ(a.randomWeather, 1);
    EXPECT_EQ(a.tournamentModePoints, 15);
    RandomMapSettings r;
    loadRandomMapSettings(r);
    EXPECT_TRUE(r == (RandomMapSettings{2, 0, 0, 1, 1, 0, 5, 1, 1, 1, 1, 0}));
}

// How numbers and texts are stored: bytes as 1 byte, shorts as 4, "UnitSpeech" as 4 bytes
// sign-extended from its byte, texts as REG_SZ with their NUL.
TEST_F(Settings, SavedValuesHaveTheirStoredWidths) {
    Preferences p;
    p.sound3D = 1; p.musicVolume = -2; p.unitSpeech = 200; p.gameSpeed = 2;
    std::strcpy(p.provider3D, "EAX");
    preferences() = p;
    ASSERT_TRUE(saveOptions());
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
    };
    // A short of -2 widens to 0xfffffffe. The byte 200 is 0xc8 with its top bit set, so extending
    // the sign gives 0xffffffc8, and its low byte is still 200 when read back. The length 4 for
    // "EAX" takes in the literal's NUL, and an empty text is stored as a single NUL, not as
    // nothing.
    for (const Case& c : std::vector<Case>{{"3DSound", platform::REG_BINARY, "\x01"},
                                          {"MusicVolume", platform::REG_BINARY, le32(0xfffffffe)},
                                          {"UnitSpeech", platform::REG_BINARY, le32(0xffffffc8)},
                                          {"GameSpeed", platform::REG_BINARY, le32(2)},
                                          {"3DProvider", platform::REG_SZ, std::string("EAX", 4)},
                                          {"MusicINIFile", platform::REG_SZ, std::string(1, '\0')}}) {
        uint32_t type = 0;
        EXPECT_EQ(stored(kOptionsKey, c.name, &type), c.bytes) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

// Values written by hand or by another program: the stored type of a number is not checked, a
// value longer than the read buffer gives the default, a shorter one reads as its own bytes, and
// out-of-range speeds and gamma values are brought back into range.
TEST_F(Settings, StoredValuesOfOtherShapesReadSafely) {
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
        std::function<int(const Preferences&)> field;
        int expected;
    };
    const auto speed = [](const Preferences& p) { return int{p.gameSpeed}; };
    const auto gamma = [](const Preferences& p) { return int{p.gammaCorrection}; };
    const auto sound = [](const Preferences& p) { return int{p.sound3D}; };
    const auto music = [](const Preferences& p) { return int{p.musicVolume}; };
    const auto speech = [](const Preferences& p) { return int{p.unitSpeech}; };
    // Text rows compare the length alone, and 0 stands for the empty default. Unlike numbers,
    // texts do have their type checked: the binary "abc" is refused, the expandable one accepted.
    // 255 bytes without a NUL are read in full, 256 bytes are refused, and a NUL inside ends the
    // text early.
    const auto providerLength = [](const Preferences& p) { return int(std::strlen(p.provider3D)); };
    // Gamma goes to the nearer end of 0 to 7, so 12 gives 7 and -3 gives 0. A speed out of range
    // gives 3, which is the default and not a limit, since 4 survives a save and load above. Wider
    // numbers lose their upper part: 0x00012345 reads as 0x2345 in a short, and 0x1234 as 0x34 in
    // a byte.
    const std::vector<Case> cases = {
        {"GameSpeed", platform::REG_DWORD, le32(1), speed, 1},
        {"GameSpeed", platform::REG_BINARY, "\x02", speed, 2},          // shorter: upper bytes zero
        {"GameSpeed", platform::REG_BINARY, le32(9), speed, 3},         // would stop the game clock
        {"GameSpeed", platform::REG_BINARY, le32(0xffffffff), speed, 3},
        {"GameSpeed", platform::REG_BINARY, le32(0x00010002), speed, 2},  // low 16 bits
        {"GammaCorrection", platform::REG_BINARY, le32(12), gamma, 7},
        {"GammaCorrection", platform::REG_BINARY, le32(0xfffffffd), gamma, 0},
        {"GammaCorrection", platform::REG_BINARY, le32(5), gamma, 5},
        {"3DSound", platform::REG_BINARY, le32(0), sound, 1},           // 4 bytes into a 1-byte read
        {"3DSound", platform::REG_DWORD, std::string(1, '\0'), sound, 0},
        {"MusicVolume", platform::REG_BINARY, le32(0x00012345), music, 0x2345},
        {"UnitSpeech", platform::REG_BINARY, "\x01", speech, 1},
        {"UnitSpeech", platform::REG_BINARY, le32(0x1234), speech, 0x34},
        {"3DProvider", platform::REG_BINARY, "abc", providerLength, 0},
        {"3DProvider", platform::REG_EXPAND_SZ, std::string("abc", 4), providerLength, 3},
        {"3DProvider", platform::REG_SZ, std::string(255, 'x') + '\0', providerLength, 0},  // 256 bytes: too long
        {"3DProvider", platform::REG_SZ, std::string(255, 'x'), providerLength, 255},        // no NUL
        {"3DProvider", platform::REG_SZ, std::string("ab\0cd", 5), providerLength, 2},
    };
    for (const Case& c : cases) {
        // The rows share one registry and each replaces the value of that name. Values from
        // earlier rows remain stored, so a row checks only its own field.
        store(kOptionsKey, c.name, c.type, c.bytes);
        loadOptions();
        EXPECT_EQ(c.field(preferences()), c.expected) << c.name << " " << c.bytes.size();
    }
}

TEST_F(Settings, LongStoredTextsAreCutToTheirFields) {
    // The three values are longer than their fields and differ in form: two end in a NUL, and the
    // address has none.
    store(kMultiplayerOptionsKey, "GameName", platform::REG_SZ, std::string(100, 'g') + '\0');
    store(kMultiplayerOptionsKey, "TCPIPAddress", platform::REG_SZ, std::string(40, 'a'));
    store(kMultiplayerOptionsKey, "PhoneNumber", platform::REG_EXPAND_SZ, std::string(200, '5') + '\0');
    MultiplayerOptions m;
    // Filled with a visible character so that a missing terminator would show as trailing "z"s in
    // the comparison.
    std::memset(m.gameName, 'z', sizeof m.gameName);
    std::memset(m.tcpipAddress, 'z', sizeof m.tcpipAddress);
    std::memset(m.phoneNumber, 'z', sizeof m.phoneNumber);
    loadMultiplayerOptions(m);
    EXPECT_EQ(std::string(m.gameName), std::string(31, 'g'));
    EXPECT_EQ(std::string(m.tcpipAddress), std::string(31, 'a'));
    EXPECT_EQ(std::string(m.phoneNumber), std::string(33, '5'));
    EXPECT_EQ(m.mode, 0);
}

TEST_F(Settings, RegistryKeyRulesAndResults) {
    RegistryKey key;
    EXPECT_EQ(key.root(), HKEY_CURRENT_USER);
    // An unknown root is refused and the one set before stays in force.
    EXPECT_FALSE(key.setRoot(0x1234));
    EXPECT_EQ(key.root(), HKEY_CURRENT_USER);
    EXPECT_TRUE(key.openKey(HeapString(""), false));
    // Without permission to create, a missing key is an error, and the object's path stays as it
    // was.
    EXPECT_FALSE(key.openKey(HeapString("SOFTWARE\\Nowhere"), false));
    EXPECT_EQ(key.lastError(), platform::kRegistryNotFound);
    EXPECT_STREQ(key.path().c_str(), "");
    ASSERT_TRUE(key.openKey(HeapString("SOFTWARE\\Here"), true));
    EXPECT_STREQ(key.path().c_str(), "SOFTWARE\\Here");
    // 255 characters and the NUL make 256 bytes, one more than a text read accepts, so nothing is
    // stored and the type stays 0. With 254 characters the value is exactly 255 bytes and comes
    // back whole.
    EXPECT_FALSE(key.writeString(HeapString("Text"), HeapString(std::string(255, 't').c_str())));
    EXPECT_EQ(key.valueType(HeapString("Text")), 0u);
    EXPECT_TRUE(key.writeString(HeapString("Text"), HeapString(std::string(254, 't').c_str())));
    EXPECT_EQ(key.valueType(HeapString("Text")), platform::REG_SZ);
    EXPECT_EQ(std::string(key.readString(HeapString("Text"), HeapString("")).c_str()), std::string(254, 't'));
    // The caller's default comes back, and lastError() is how a caller can tell it from a stored
    // -7.
    EXPECT_EQ(key.readInt(HeapString("Missing"), -7), -7);
    EXPECT_EQ(key.lastError(), platform::kRegistryNotFound);
    EXPECT_TRUE(key.keyExists(HeapString("SOFTWARE\\Here")));

    machine.probe.graphicsVersion = "4.09.00.0904";
    // The test for existence asks for write access too, so a key that can merely be read counts as
    // absent, with the error telling why.
    EXPECT_FALSE(key.keyExists(HeapString("SOFTWARE\\Microsoft\\DirectX"), platform::HKEY_LOCAL_MACHINE));
    EXPECT_EQ(key.lastError(), platform::kRegistryAccessDenied);  // readable, not writable
    RegistryKey machineKey;
    ASSERT_TRUE(machineKey.setRoot(platform::HKEY_LOCAL_MACHINE));
    // Asking for creation does not help under this root: the refusal is the same.
    EXPECT_FALSE(machineKey.openKey(HeapString("SOFTWARE\\Microsoft\\DirectX"), true));
    EXPECT_EQ(machineKey.lastError(), platform::kRegistryAccessDenied);
}

TEST_F(Settings, FirstRunAppliesTheInstalledRoutinesOnlyWhileNothingIsStored) {
    static int optionRuns, advancedRuns;
    // Statics keep their values when the test is repeated in one process, so the counts start over
    // here. They are static so that the routines below can reach them without capturing anything.
    optionRuns = advancedRuns = 0;
    // Each routine changes the shared record and saves it. That save is what ends the first run:
    // once something is stored, the routine is not called again.
    setFirstRunRoutines({[] {
                             ++optionRuns;
                             preferences().sfxVolume = 127;
                             saveOptions();
                         },
                         [] {
                             ++advancedRuns;
                             advancedOptions().tournamentModePoints = 10;
                             saveAdvancedOptions(advancedOptions());
                         }});
    // Making the settings key alone does not use up the first run, as the loads below still call
    // both routines.
    ASSERT_TRUE(ensureSettingsKey());
    EXPECT_EQ(platform::openRegistryKey(HKEY_CURRENT_USER, kSettingsKey, platform::RegistryAccess::Write), 0);

    AdvancedOptions a;
    loadAdvancedOptions(a);
    EXPECT_EQ(a.tournamentModePoints, 10) << "a caller's own record gets the first-run values too";
    EXPECT_EQ(stored(kAdvancedOptionsKey, "TournamentModePoints"), le32(10));
    loadOptions();
    EXPECT_EQ(preferences().sfxVolume, 127);
    EXPECT_EQ(stored(kOptionsKey, "SFXVolume"), le32(127));
    // Both groups are stored by now, so these loads must leave the counts at 1.
    loadOptions();
    loadAdvancedOptions(a);
    EXPECT_EQ(optionRuns, 1);
    EXPECT_EQ(advancedRuns, 1);

    // Later runs read what is stored; a value missing by itself takes the read default.
    platform::setConfigFolderOverride(other.path());
    // One value in a fresh registry is enough to make this a later run, so the missing points read
    // as the default 15 and not as the routine's 10.
    store(kAdvancedOptionsKey, "RandomWeather", platform::REG_BINARY, std::string(1, '\0'));
    loadAdvancedOptions(a);
    EXPECT_EQ(a.tournamentModePoints, 15);
    EXPECT_EQ(a.resignationKillsSide, 1);
    EXPECT_EQ(advancedRuns, 1);

    // Without routines a first run leaves the records as they are.
    setFirstRunRoutines({});
    testsupport::TempFolder empty;
    platform::setConfigFolderOverride(empty.path());
    // The shared record still holds 127 from the first part. Once it is cleared, the 0 below shows
    // that the load left the record untouched, and it still reports success.
    preferences() = {};
    EXPECT_TRUE(loadOptions());
    EXPECT_EQ(preferences().sfxVolume, 0);
}

}  // namespace
