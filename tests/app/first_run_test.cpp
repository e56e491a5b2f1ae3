/*
 * Checks what the program chooses and saves when it finds no stored options: effect levels taken
 * from the processor clock, the music settings file, the advanced options and the rankings switch.
 * The FirstRun fixture gives each test its own folders and a fake system probe, and two
 * parameterised fixtures built on it run tables of clock speeds and rankings files. The settings
 * live in shared records reached through accessor functions, so a test seeds or clears a record,
 * calls the loader and reads the same record back. Test files go into the install folder, which
 * SetUp makes the working folder.
 */
#include "app/first_run.h"
#include "app/startup.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/fake_system_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace app;
using namespace core;

namespace {

// A made-up machine, its install folder as the working folder, and a registry of its own.
class FirstRun : public ::testing::Test {
protected:
    // The configuration override and the working folder come before setupUserFolders, so that call
    // already runs against the test's own folders.
    void SetUp() override {
        installServiceRoutines();
        platform::setConfigFolderOverride(config.path());
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        setupUserFolders(true);
    }
    // The working folder is given back while the install folder still exists, because the members
    // are destroyed only after TearDown. The two records outlive the fixture and are cleared so
    // that the next test does not see these values.
    void TearDown() override {
        here.reset();
        platform::setConfigFolderOverride("");
        preferences() = {};
        rankingsSettings() = {};
    }
    // Members are destroyed in reverse order, so both folders outlast the working-folder guard
    // declared below them.
    testsupport::TempFolder config, install;
    testsupport::SystemFixture machine;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
};

struct SpeedCase {
    uint64_t megahertz;  // 0: the processor has no time-stamp counter
    int lighting, defaultRes, lowRes, particles, decals, resolution;
    // environmental sounds, footsteps, shadows, high detail, ambient, water, blood, mouse effects
    const char* switches;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the clock speed for a
// failing case instead of raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.megahertz << " MHz"; }

class FirstRunBySpeed : public FirstRun, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FirstRunBySpeed, ProcessorClockChoosesTheEffects) {
    const SpeedCase c = GetParam();
    machine.probe.megahertz = c.megahertz;
    machine.probe.counterPresent = c.megahertz != 0;
    // The case is about a first run only while the options key is missing; with a key present,
    // loadOptions could take stored values instead.
    ASSERT_EQ(platform::openRegistryKey(platform::HKEY_CURRENT_USER, kOptionsKey, platform::RegistryAccess::Read),
              platform::kRegistryNotFound);
    loadOptions();
    const Preferences& p = preferences();
    EXPECT_EQ(p.lightingEffects, c.lighting);
    EXPECT_EQ(p.defaultRes, c.defaultRes);
    EXPECT_EQ(p.lowResRecommended, c.lowRes);
    EXPECT_EQ(p.particleEffectLevel, c.particles);
    EXPECT_EQ(p.decals, c.decals);
    EXPECT_EQ(p.resolutionSelected, c.resolution);
    // Packs eight settings into one string, a digit each, so one comparison covers them. At 276
    // MHz "11101010" means environmental sounds, footsteps, shadows, ambient animation and blood
    // are on, while high detail, water and mouse effects are off.
    const std::string switches = {char('0' + p.environmentalSounds), char('0' + p.footSteps), char('0' + p.shadows),
                                  char('0' + p.detailHigh), char('0' + p.ambientAnimation),
                                  char('0' + p.waterAnimation), char('0' + p.blood), char('0' + p.mouseEffects)};
    EXPECT_EQ(switches, c.switches);
    // The fixed first-run values, and the whole record saved.
    EXPECT_EQ(p.sfxVolume, 127);
    EXPECT_EQ(p.overallVolume, 120);
    EXPECT_EQ(p.unitSpeech, 2);
    EXPECT_EQ(p.gameSpeed, 2);
    EXPECT_EQ(p.sound3D, 0);
    EXPECT_EQ(p.spacebarPauses, 0);
    // p refers to the shared record, so the choices must be copied before that record is cleared
    // for the second load.
    const Preferences chosen = p;
    preferences() = {};
    loadOptions();
    EXPECT_TRUE(preferences() == chosen);
}

// Neighbouring speeds pin the thresholds: footsteps, shadows and blood come on between 242 and
// 243, environmental sounds, ambient animation, particles and decals between 275 and 276, and
// water, mouse effects and the first lighting level between 342 and 343.
INSTANTIATE_TEST_SUITE_P(Speeds, FirstRunBySpeed,
                         ::testing::Values(SpeedCase{0, 0, 0, 1, 0, 0, 0, "00000000"},
                                           SpeedCase{242, 0, 0, 1, 0, 0, 0, "00000000"},
                                           SpeedCase{243, 0, 0, 1, 0, 0, 0, "01100010"},
                                           SpeedCase{275, 0, 0, 1, 0, 0, 0, "01100010"},
                                           SpeedCase{276, 0, 0, 1, 1, 1, 0, "11101010"},
                                           SpeedCase{300, 0, 0, 1, 1, 1, 0, "11101010"},
                                           SpeedCase{310, 0, 0, 1, 1, 1, 0, "11111010"},
                                           SpeedCase{342, 0, 0, 1, 1, 1, 0, "11111010"},
                                           SpeedCase{343, 1, 0, 1, 1, 1, 0, "11111111"},
                                           SpeedCase{360, 2, 1, 0, 2, 1, 1, "11111111"},
                                           SpeedCase{409, 2, 1, 0, 2, 1, 1, "11111111"},
                                           SpeedCase{450, 3, 1, 0, 3, 1, 1, "11111111"}));

TEST_F(FirstRun, MusicSettingsFileIsFoundInstalledThenInTheUserFolder) {
    applyFirstRunOptionDefaults();
    EXPECT_STREQ(preferences().musicIniFile, "");

    const std::string user = machine.documents.write("Morvanth Valdrekon III/Music/Valdrekon3.ini", "[Music]\n");
    applyFirstRunOptionDefaults();
    EXPECT_EQ(platform::resolvePath(preferences().musicIniFile), user);

    // The copy in the user folder is still there, so this step shows that the installed file wins
    // when both exist.
    install.write("Music/Valdrekon3.ini", "[Music]\n");
    applyFirstRunOptionDefaults();
    EXPECT_EQ(platform::resolvePath(preferences().musicIniFile), install / "Music/Valdrekon3.ini");
}

TEST_F(FirstRun, AdvancedDefaultsAreSetAndSaved) {
    // Each seeded value differs from the expected default, so a field the function failed to set
    // would show up.
    advancedOptions() = {1, 0, 0, 1, 99, 1, 1, 1};
    applyFirstRunAdvancedDefaults();
    const AdvancedOptions expected{0, 1, 1, 0, 10, 0, 0, 0};
    EXPECT_TRUE(advancedOptions() == expected);
    AdvancedOptions back;
    loadAdvancedOptions(back);
    EXPECT_TRUE(back == expected);
}

// The found field is the expected return value, true only when the hero's own section was read in
// full. The enabled field is the setting left behind, which can come from [System Default] even
// when found is false.
struct RankingsCase {
    const char* what;
    const char* file;  // null: no file
    const char* hero;
    bool found;
    int enabled;
};

void PrintTo(const RankingsCase& c, std::ostream* out) { *out << c.what; }

class Rankings : public FirstRun, public ::testing::WithParamInterface<RankingsCase> {};

TEST_P(Rankings, HeroSectionOrSystemDefault) {
    const RankingsCase c = GetParam();
    if (c.file) install.write("GlobalRankings.txt", c.file);
    // No case expects 7, so a call that left the old setting alone would fail, even with no file.
    rankingsSettings().rankingsEnabled = 7;
    EXPECT_EQ(readRankingsSettings(c.hero), c.found) << c.what;
    EXPECT_EQ(rankingsSettings().rankingsEnabled, c.enabled) << c.what;
}

// 254 characters stand before "[Aldric]". A reader that split the line there would take the rest
// for a heading and the following A=0 for the hero's setting, giving true and 0 instead of false
// and 1.
const std::string kLongLine = "Comment=" + std::string(246, 'x') + "[Aldric]\n";
const std::string kOverlong = "[System Default]\nRankings=1\nB=2\n" + kLongLine + "A=0\nB=0\nC=0\n";
// RankingsCase holds bare pointers, so the strings behind them sit at namespace scope and outlive
// the cases.
const std::string kLongHero(1000, 'h');

// A section needs three lines with an equals sign after its heading. In "second line missing"
// [Aldric] has only R=0 before [Other], so the call returns false and the 1 from [System Default]
// stays. In "hero first, cut short" no default has been read yet, and the result is 0 although the
// section says 1.
INSTANTIATE_TEST_SUITE_P(
    Files, Rankings,
    ::testing::Values(
        RankingsCase{"no file", nullptr, "Aldric", false, 0},
        RankingsCase{"own section", "[System Default]\nRankings=1\nB=2\nC=3\n[Aldric]\nRankings=0\nB=2\nC=3\n",
                     "Aldric", true, 0},
        RankingsCase{"case and CRLF", "[system default]\r\nR=0\r\nB=2\r\nC=3\r\n[ALDRIC]\r\nR=1\r\nB=\r\nC=x\r\n",
                     "aldric", true, 1},
        RankingsCase{"second line missing", "[System Default]\nR=1\nB=2\nC=3\n[Aldric]\nR=0\n[Other]\nR=0\nB=0\nC=0\n",
                     "Aldric", false, 1},
        RankingsCase{"hero first, complete", "[Aldric]\nR=1\nB=2\nC=3\n[System Default]\nR=0\nB=2\nC=3\n", "Aldric",
                     true, 1},
        RankingsCase{"hero first, cut short", "[Aldric]\nR=1\nB=2\n", "Aldric", false, 0},
        RankingsCase{"no own section", "[System Default]\nR=1\nB=2\nC=3\n[Other]\nR=0\nB=0\nC=0\n", "Aldric", false,
                     1},
        RankingsCase{"defaults cut short stop the reading", "[System Default]\nR=1\nno value\n[Aldric]\nR=0\nB=0\nC=0\n",
                     "Aldric", false, 1},
        RankingsCase{"only the first character counts", "[Aldric]\nR=10\nB=2\nC=3\n", "Aldric", true, 1},
        RankingsCase{"over-long line is one line", kOverlong.c_str(), "Aldric", false, 1},
        RankingsCase{"very long hero name", "[System Default]\nR=1\nB=2\nC=3\n", kLongHero.c_str(), false, 1}));

TEST_F(FirstRun, SettingsValueIsTheTextAfterTheFirstEquals) {
    install.write("values.txt", "key=a=b\r\nno equals\n=\nname=" + std::string(300, 'v') + "\nlast=1");
    auto file = platform::Stream::open("values.txt", "r");
    ASSERT_TRUE(file);
    char out[16];
    ASSERT_TRUE(readSettingsValue(*file, out, sizeof out));
    EXPECT_STREQ(out, "a=b");
    // A line without an equals sign fails but is still consumed, so the next call starts on the
    // line after it.
    EXPECT_FALSE(readSettingsValue(*file, out, sizeof out));
    ASSERT_TRUE(readSettingsValue(*file, out, sizeof out));
    EXPECT_STREQ(out, "");
    // The 300 characters are cut to 15 plus the terminator, and the rest of that line is skipped:
    // the next call returns "1" from the last line, which has no line break.
    ASSERT_TRUE(readSettingsValue(*file, out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(15, 'v'));
    ASSERT_TRUE(readSettingsValue(*file, out, sizeof out));
    EXPECT_STREQ(out, "1");
    EXPECT_FALSE(readSettingsValue(*file, out, sizeof out));
}

TEST_F(FirstRun, TaskSwitchingStateIsRecorded) {
    setTaskSwitching(false);
    EXPECT_FALSE(taskSwitchingOn());
    setTaskSwitching(true);
    EXPECT_TRUE(taskSwitchingOn());
}

}  // namespace
