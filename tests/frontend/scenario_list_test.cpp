/*
 * Checks the scenario list from the filter rule up to what the player reads: which files are
 * listed, in what order, under which title and with what description. The fixture sets up
 * throwaway install, documents and temporary folders; its tests write scenario headers and text
 * files there, call the frontend functions and compare the results. Game mode, language, revision
 * and the current scenario header are shared state that changes those results, so they have to be
 * set before the call being tested. The width and player filter is a plain function of its
 * arguments and is tested without the fixture.
 */
#include "frontend/scenario_list.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/game_text_writer.h"
#include "datakit/scenario_text_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "support/revision_scope.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using frontend::ScenarioList;
using testsupport::TempFolder;

namespace {

// The result is a header with no map data behind it, which is enough for a file to be listed. One
// width serves for both sides, so the maps are square.
std::string headerFile(int32_t width, int32_t players, bool isProtected = false) {
    game::ScenarioHeader header;
    // The first letter sits in the lowest byte, so a little-endian write puts the four letters in
    // the file in reading order.
    header.tag = 'S' | 'C' << 8 | 'N' << 16 | 'H' << 24;
    header.size = game::kScenarioHeaderBytes;
    header.width = width;
    header.height = width;
    header.playerCount = players;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    game::writeScenarioHeader(out, header);
    if (isProtected) {
        // The header bytes are inverted before the eight prefix bytes go in front. In the other
        // order the prefix would be inverted as well.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
        bytes.insert(bytes.begin(), {'Z', 'Q', '2', 'A', 0, 0, 0, 0});
    }
    return std::string(bytes.begin(), bytes.end());
}

using testsupport::RevisionScope;

// An install folder as the working folder, a documents folder and a private temporary folder;
// English texts with the random-map title.
class ScenarioListFolders : public ::testing::Test {
protected:
    // The order matters: both folder overrides and the working folder are in place before
    // setupUserFolders runs, so it works on the test's folders and not on the real ones of whoever
    // runs the tests.
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        core::setupUserFolders(true);
        core::resetCommandLineState();
        // The text table holds just this one entry. It supplies the title of the random entry in
        // built lists and the "Random map" that lookUpScenarioTitle gives for a random map.
        const std::string texts = datakit::gameTextFileContent({{frontend::kRandomMapTitleText, "Random map"}});
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        ASSERT_TRUE(archives.initArchiveManager());
        // The globals keep a plain pointer to a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        core::appGlobals().archives = &archives;
        game::gameMode() = game::kSinglePlayer;
        game::setPlayMode(1);
    }
    void TearDown() override {
        game::gameMode() = game::kSinglePlayer;
        game::setPlayMode(1);
        // The title test writes a second name into this shared header and installs a source for
        // the campaign location name. Left in place, either could change the titles a later test
        // gets.
        game::currentScenarioHeader() = {};
        frontend::setCampaignLocationNameSource(nullptr);
        core::appGlobals().archives = nullptr;
        archives.closeAllArchives();
        core::freeGameText();
        core::resetCommandLineState();
        // The working folder is given up while the install folder still exists, because Windows
        // will not remove a folder that is some process's working folder.
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }
    // The path is relative to the documents folder, so it is meant for documents.write and for
    // joining to documents.
    std::string userScenario(const std::string& name) const { return "Morvanth Valdrekon III/Scenario/" + name; }
    // The callers pass the folder with its trailing backslash, as in "German\\". Folder and number
    // must be changed together: number 0 makes lookUpScenarioTitle return the plain name, whatever
    // the titles file says.
    void useLanguage(const char* folder, int16_t number) {
        std::snprintf(core::languageSelection().folder, sizeof core::languageSelection().folder, "%s", folder);
        core::languageSelection().number = number;
    }

    // Members are destroyed in reverse order, so the archives and the working folder scope go
    // before the three folders, which must outlive them. Keep the folders first.
    TempFolder install, documents, temp;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
};

// Shows the list as the player sees it, while names() below shows the files behind it. Both go by
// the same index, so comparing the two shows whether sorting kept titles and files together.
std::vector<std::string> titles(const ScenarioList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < frontend::scenarioListCount(list); ++i) out.emplace_back(frontend::scenarioTitle(list, i));
    return out;
}

std::vector<std::string> names(const ScenarioList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.fileListCount(); ++i) out.emplace_back(list.fileName(i));
    return out;
}

}  // namespace

TEST(ScenarioListFilter, WidthAndPlayerBits) {
    // Bits 0x001 to 0x008 stand for widths 64, 128, 192 and 256, and 0x800 adds 384 once one of
    // those is set. Bits 0x010 to 0x100 stand for two to six players. Both groups must agree:
    // 0x041 takes a 64 wide map for four players but refuses a 128 wide one. With a width bit set,
    // a width that has no bit of its own, such as 320, is refused.
    struct Case {
        uint16_t flags;
        int32_t width, players;
        bool passes;
    };
    const Case cases[] = {
        // No width or player bit: anything passes, whatever else is set.
        {0x000, 512, 1, true}, {0x200, 320, 0, true}, {0x400, 100, 9, true}, {0x600, 384, 6, true},
        {0x800, 512, 2, true},  // 384's bit alone sets no width filter
        {0x001, 64, 2, true}, {0x001, 128, 2, false}, {0x002, 128, 6, true}, {0x004, 192, 3, true},
        {0x008, 256, 4, true}, {0x007, 256, 4, false},
        {0x001, 384, 2, false}, {0x801, 384, 2, true}, {0x808, 256, 2, true},
        {0x80F, 320, 2, false}, {0x80F, 512, 2, false}, {0x80F, 100, 2, false},
        {0x010, 64, 2, true}, {0x010, 64, 3, false}, {0x100, 64, 6, true}, {0x1F0, 64, 1, false},
        {0x1F0, 64, 7, false}, {0x1F0, 64, -2, false}, {0x041, 64, 4, true}, {0x041, 128, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::scenarioPassesFilter(c.flags, c.width, c.players), c.passes)
            << std::hex << c.flags << std::dec << " width " << c.width << " players " << c.players;
    }
}

// Flag 0x200 sorts by title and 0x400 puts the random entry in front, after sorting, so "Random
// map" stands before "ash Fields".
TEST_F(ScenarioListFolders, BuildFiltersSortsTitlesAndAddsTheRandomEntry) {
    documents.write(userScenario("Alpha.scn"), headerFile(256, 2));
    install.write("Scenario/alpha.SCN", headerFile(128, 4));  // the same name: the user's copy wins
    install.write("Scenario/Beta.scn", headerFile(64, 2));
    install.write("Scenario/Big.scn", headerFile(512, 6));
    install.write("Scenario/Delta.scn", headerFile(192, 2));
    install.write("Scenario/Gamma.scn", headerFile(64, 3));
    // Guarded is listed in single player and multiplayer but left out in the editor, so the mode
    // matters as well as the flags.
    install.write("Scenario/Guarded.scn", headerFile(64, 2, true));
    install.write("Scenario/Mid.scn", headerFile(320, 2));
    // Cut to 200 bytes, the header is incomplete. The file is missing even from the 0x200 list,
    // which has no width or player filter.
    install.write("Scenario/Short.scn", headerFile(64, 2).substr(0, 200));
    install.write("Scenario/Wide.scn", headerFile(384, 5));
    install.write("Scenario/Notes.txt", headerFile(64, 2));
    // A key is SCEN_ and the file's base name, matched without regard to case: scen_GAMMA gives
    // Gamma.scn its title. Files without a key, such as Big, keep their base name.
    install.write("English/Scenario.cfg",
                  "// titles\r\n[SCEN_Beta] Zeta Hills\r\n[scen_GAMMA] ash Fields\r\n[SCEN_Delta] big\r\n"
                  "[SCEN_Mid] Moorland of a title far longer than a title holds\r\n");

    struct Case {
        uint16_t flags;
        int16_t mode;
        std::vector<std::string> titles;
    };
    // A title keeps 39 characters, so this one ends in "than a t".
    const std::string longTitle = std::string("Moorland of a title far longer than a title holds").substr(0, 39);
    const Case cases[] = {
        // Sorted without regard to case; the equal titles "Big" and "big" keep their scan order.
        {0x200, game::kSinglePlayer, {"Alpha", "ash Fields", "Big", "big", "Guarded", longTitle, "Wide", "Zeta Hills"}},
        {0x601, game::kSinglePlayer, {"Random map", "ash Fields", "Guarded", "Zeta Hills"}},
        {0x601, game::kEditor, {"Random map", "ash Fields", "Zeta Hills"}},
        // Unsorted: the scan's order, the user folder first.
        {0x809, game::kMultiplayer, {"Alpha", "Zeta Hills", "ash Fields", "Guarded", "Wide"}},
        {0x819, game::kMultiplayer, {"Alpha", "Zeta Hills", "Guarded"}},
        {0x400, game::kEditor,
         {"Random map", "Alpha", "Zeta Hills", "Big", "big", "ash Fields", longTitle, "Wide"}},
    };
    // The cases build into the same list one after another, so the exact comparison also shows
    // that a build replaces what the previous one left.
    for (const Case& c : cases) {
        game::gameMode() = c.mode;
        game::setPlayMode(c.mode == game::kEditor ? 0 : 1);
        ScenarioList& list = frontend::scenarioList();
        EXPECT_EQ(frontend::buildScenarioList(list, c.flags), 1);
        EXPECT_EQ(frontend::scenarioFilterFlags(), c.flags);
        EXPECT_EQ(titles(list), c.titles) << std::hex << c.flags << " mode " << c.mode;
    }

    game::gameMode() = game::kSinglePlayer;
    game::setPlayMode(1);
    ScenarioList& list = frontend::scenarioList();
    frontend::buildScenarioList(list, 0x601);
    // The order follows the titles, not the file names: Gamma is "ash Fields" and Beta is "Zeta
    // Hills". The random entry has no file and gives its title as its name.
    EXPECT_EQ(names(list), (std::vector<std::string>{"Random map", "Gamma.scn", "Guarded.scn", "Beta.scn"}));
    EXPECT_EQ(list.entryKind(0), 0);
    EXPECT_EQ(list.entryVariant(0), 0);
    // A refresh keeps the flags.
    install.write("Scenario/Epsilon.scn", headerFile(64, 6));
    frontend::refreshScenarioList(list);
    // Epsilon is 64 wide and so passes the width bit of 0x601. It has no key in the titles file
    // and sorts under its own name.
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Random map", "ash Fields", "Epsilon", "Guarded", "Zeta Hills"}));

    frontend::buildScenarioList(list, 0x200);
    // Big.scn has the title "Big" and Delta.scn the title "big". They compare equal, so the file
    // names are needed to tell which came first.
    EXPECT_EQ(names(list)[2], "Big.scn");
    EXPECT_EQ(names(list)[3], "Delta.scn");
    // The path leads to the documents folder, which confirms that the user's Alpha is the one
    // listed, not the install's alpha.SCN.
    EXPECT_EQ(platform::resolvePath(list.fileListPath(0)), documents / userScenario("Alpha.scn"));
    EXPECT_EQ(frontend::scenarioListCount(list), 9);
    // The nine entries have indexes 0 to 8. An index on either side of that range gives null, so
    // callers can test the result instead of checking the range first.
    EXPECT_EQ(frontend::scenarioTitle(list, -1), nullptr);
    EXPECT_EQ(frontend::scenarioTitle(list, 9), nullptr);
    EXPECT_STREQ(frontend::scenarioTitle(list, 8), "Zeta Hills");
    // The search ignores case and returns the first match: "BIG" fits entries 2 and 3 and gives 2.
    // It compares titles only, so "Beta", a file name whose title is "Zeta Hills", is not found.
    EXPECT_EQ(frontend::findScenarioByTitle(list, "BIG"), 2);
    EXPECT_EQ(frontend::findScenarioByTitle(list, "zeta hills"), 8);
    EXPECT_EQ(frontend::findScenarioByTitle(list, "Beta"), -1);
    EXPECT_EQ(frontend::findScenarioByTitle(list, nullptr), -1);
}

// Without a titles file every title is the file's base name.
TEST_F(ScenarioListFolders, TitlesWithoutTheTitlesFileAreTheNames) {
    install.write("Scenario/Two Rivers.scn", headerFile(128, 2));
    install.write("Scenario/Tutorial.scn", headerFile(64, 3));
    frontend::buildScenarioList(frontend::scenarioList(), 0x200);
    EXPECT_EQ(titles(frontend::scenarioList()), (std::vector<std::string>{"Tutorial", "Two Rivers"}));
}

// A full list holds the revision's number of entries; the random entry then pushes the last one
// out instead of writing past the end.
TEST_F(ScenarioListFolders, FullListPerRevisionDropsItsLastEntryForTheRandomEntry) {
    const std::string header = headerFile(64, 2);
    // 2050 files are more than either revision's limit of 1024 or 2048, so the list fills up in
    // every case. The zero-padded numbers make name order the same as number order, which lets the
    // first and last titles be predicted.
    for (int i = 0; i < 2050; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Scenario/S%04d.scn", i);
        install.write(name, header);
    }
    struct Case {
        core::RevisionId revision;
        uint16_t flags;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {core::RevisionId::Current, 0x000, 1024, "S0000", "S1023"},
        {core::RevisionId::Current, 0x600, 1024, "Random map", "S1022"},
        {core::RevisionId::Earlier, 0x000, 2048, "S0000", "S2047"},
        {core::RevisionId::Earlier, 0x400, 2048, "Random map", "S2046"},
    };
    for (const Case& c : cases) {
        // The scope lasts for one pass of the loop, so the build and the checks on it run under
        // the same revision.
        RevisionScope revision(c.revision);
        ScenarioList& list = frontend::scenarioList();
        frontend::buildScenarioList(list, c.flags);
        ASSERT_EQ(frontend::scenarioListCount(list), c.count) << c.flags;
        EXPECT_STREQ(frontend::scenarioTitle(list, 0), c.first);
        EXPECT_STREQ(frontend::scenarioTitle(list, c.count - 1), c.last);
        EXPECT_EQ(frontend::scenarioTitle(list, c.count), nullptr);
        EXPECT_EQ(list.fileName(c.count), nullptr);
    }
}

// A key in the titles file comes first. Without one, a second name of "Random" gives the
// random-map text, and campaign mode gives the location name from the installed source. If the
// language has no titles file, the name comes back even in those two situations.
TEST_F(ScenarioListFolders, LookUpTitleByLanguageAndGame) {
    install.write("German/Scenario.cfg", "[SCEN_Tutorial] Die Schule\r\n");
    install.write("English/Scenario.cfg", "[SCEN_Tutorial] The School\r\n");
    struct Case {
        const char* folder;
        int16_t number;
        int16_t mode;
        const char* secondName;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"English\\", 0, game::kSinglePlayer, "", "Tutorial", "Tutorial"},  // English: the name
        {"German\\", 1, game::kSinglePlayer, "", "TUTORIAL", "Die Schule"},
        {"German\\", 1, game::kSinglePlayer, "", "Map", "Map"},
        {"German\\", 1, game::kCampaign, "", "Map", "Dunmoor Ford"},
        {"German\\", 1, game::kSinglePlayer, "Random", "Map", "Random map"},
        {"French\\", 2, game::kSinglePlayer, "Random", "Map", "Map"},  // no titles file
        {"French\\", 2, game::kCampaign, "", "Map", "Map"},
    };
    frontend::setCampaignLocationNameSource([] { return "Dunmoor Ford"; });
    for (const Case& c : cases) {
        useLanguage(c.folder, c.number);
        game::gameMode() = c.mode;
        game::setPlayMode(c.mode == game::kEditor ? 0 : 1);
        std::snprintf(game::currentScenarioHeader().secondName, 16, "%s", c.secondName);
        // The buffer starts with other text, so a lookup that wrote nothing would fail the
        // comparison.
        char title[frontend::kScenarioTitleSize] = "junk";
        frontend::lookUpScenarioTitle(c.name, title, sizeof title);
        EXPECT_STREQ(title, c.title) << c.folder << " " << c.name << " mode " << c.mode;
    }
    // Five bytes hold four characters and the terminator, so "Die Schule" is cut to "Die ", with
    // the space kept.
    char small[5];
    useLanguage("German\\", 1);
    frontend::lookUpScenarioTitle("Tutorial", small, sizeof small);
    EXPECT_STREQ(small, "Die ");
}

// The lookup uses the base name of the path, without folder or extension. Tutorial has its text in
// an archive, Two Rivers in a loose file and Six Crowns under title keys, so the lines show which
// kind of source answered.
TEST_F(ScenarioListFolders, DescriptionsFromArchiveLooseFileOrTitleKeys) {
    const std::vector<datakit::ArchiveEntrySource> current = {
        datakit::archiveTextEntry("Tutorial.txt", "First line\r\n\r\nLast line without end"),
        datakit::archiveTextEntry("Many.txt", std::string(25, 'x') + std::string(30, '\n')),
    };
    install.makeFolder("English");
    // Both archives hold a Tutorial.txt with different text, so the result tells which archive was
    // opened: Campaign35.xcr for the current revision, Campaign.xcr for the earlier one.
    ASSERT_TRUE(datakit::writeArchive(install / "English/Campaign35.xcr", current));
    ASSERT_TRUE(datakit::writeArchive(install / "English/Campaign.xcr",
                                      {datakit::archiveTextEntry("Tutorial.txt", "Earlier\n")}));
    install.write("Two Rivers.txt", "Cross the rivers.\nHold the ford.\n");
    install.write("Long.txt", std::string(130, 'a') + "\n");
    // The keys count up from 00 and reading stops at the first missing number. 02 is absent, so 03
    // is not reached.
    install.write("English/Scenario.cfg",
                  "[SCENTEXT00_Six Crowns] Six sides meet.\r\n[scentext01_six crowns] Only one stays.\r\n"
                  "[SCENTEXT03_Six Crowns] After a gap: never read.\r\n");

    struct Case {
        core::RevisionId revision;
        const char* path;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {core::RevisionId::Current, "Tutorial\\Tutorial.scn", {"First line", "", "Last line without end"}},
        {core::RevisionId::Earlier, "Tutorial\\Tutorial.scn", {"Earlier"}},
        {core::RevisionId::Current, "Scenario\\Two Rivers.SCN", {"Cross the rivers.", "Hold the ford."}},
        {core::RevisionId::Current, "Scenario\\Six Crowns.scn", {"Six sides meet.", "Only one stays."}},
        {core::RevisionId::Current, "Scenario\\Long.scn", {std::string(127, 'a'), "aaa"}},
        {core::RevisionId::Current, "Scenario\\None.scn", {}},
        {core::RevisionId::Current, "x", {}},
    };
    for (const Case& c : cases) {
        RevisionScope revision(c.revision);
        frontend::ScenarioDescription description;
        // The return value tells whether any line was found, so a scenario without text gives
        // false and a count of zero.
        EXPECT_EQ(frontend::readScenarioDescription(c.path, description), !c.lines.empty()) << c.path;
        std::vector<std::string> lines;
        for (int i = 0; i < description.count; ++i) lines.emplace_back(description.lines[i]);
        EXPECT_EQ(lines, c.lines) << c.path;
    }
    frontend::ScenarioDescription many;
    // Many.txt is one line of text and 29 empty ones. The count must come out as
    // kScenarioDescriptionLines, the number of lines a description has room for.
    EXPECT_TRUE(frontend::readScenarioDescription("Scenario\\Many.scn", many));
    EXPECT_EQ(many.count, frontend::kScenarioDescriptionLines);
    EXPECT_STREQ(many.lines[0], std::string(25, 'x').c_str());
    // The archive's text went through the private temporary folder and is gone again.
    EXPECT_FALSE(platform::fileExists(temp / "TempScenarioText.txt"));
}

// The demo set's three ways of describing a scenario, read back; the titles file names them all.
TEST_F(ScenarioListFolders, DemoScenarioTextsReadBack) {
    install.makeFolder("English");
    install.makeFolder("German");
    ASSERT_TRUE(datakit::writeDemoScenarioTexts(install.path()));
    useLanguage("German\\", 1);
    // For English, lookUpScenarioTitle returns the name without using the titles file. The copy
    // under German lets the demo titles be read back through the normal lookup.
    ASSERT_TRUE(platform::copyFile(install / "English/Scenario.cfg", install / "German/Scenario.cfg", false));
    for (const datakit::DemoScenarioText& scenario : datakit::demoScenarioTexts()) {
        for (core::RevisionId id : {core::RevisionId::Current, core::RevisionId::Earlier}) {
            RevisionScope revision(id);
            // The title check at the end of the previous scenario left German selected, so English
            // is chosen again before its texts are read.
            useLanguage("English\\", 0);
            frontend::ScenarioDescription description;
            ASSERT_TRUE(frontend::readScenarioDescription(("Scenario\\" + scenario.name + ".scn").c_str(), description));
            // Only the first count lines are filled, so the copy ends there.
            std::vector<std::string> lines(description.lines, description.lines + description.count);
            EXPECT_EQ(lines, scenario.lines) << scenario.name;
        }
        useLanguage("German\\", 1);
        char title[frontend::kScenarioTitleSize];
        frontend::lookUpScenarioTitle(scenario.name.c_str(), title, sizeof title);
        EXPECT_EQ(title, scenario.title);
    }
}
