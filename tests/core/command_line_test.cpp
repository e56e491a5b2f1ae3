/*
 * Checks how a command line sets the sound, save and log switches and the language, and how
 * installed credits files decide the language when no word does. The parser works on shared state,
 * so parse() resets it before each line and gathers the result into one Outcome. The working
 * folder matters as well, since the credits files are looked for below it; the tests therefore run
 * inside temporary folders with known content.
 */
#include "core/command_line.h"
#include "core/revision.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two pointers refer to the shared language selection and are not copies, so compare them
// before the next parse.
struct Outcome {
    bool sound, music, deleteSave, simple, log;
    int language;
    const char* folder;
    const char* code;
};

// Takes the line by value because the parser changes the characters it is given.
Outcome parse(std::string line) {
    core::resetCommandLineState();
    core::parseCommandLine(line.data());
    const core::Switches& s = core::switches();
    const core::LanguageSelection& l = core::languageSelection();
    return {s.soundOn, s.musicOn, s.deleteFinishedHeroSave, s.simpleSound, s.multiplayerLog, l.number, l.folder, l.code};
}

}  // namespace

TEST(CommandLine, SwitchesAndLanguageWordsAnywhereInTheLine) {
    testsupport::TempFolder empty;  // no credits files to probe
    // Declared after the folder, so it is destroyed before the folder is.
    testsupport::ScopedWorkingFolder here(empty.path());
    struct Case { const char* line; Outcome expected; };
    // Words are searched for in the whole line, the quoted program path included: BLOGS and
    // catalog both contain LOG and turn the log on. NOSOUND switches music off too. With two
    // languages the place in the line does not decide: the second word wins in RUSSIAN POLISH, the
    // first in JAPANESE FRENCH.
    const Case cases[] = {
        {"\"C:\\Games\\Valdrekon35.exe\"", {true, true, true, false, false, 0, "English\\", "en"}},
        {"\"C:\\Games\\Valdrekon35.exe\" nosound", {false, false, true, false, false, 0, "English\\", "en"}},
        {"x NOMUSIC NODELETE", {true, false, false, false, false, 0, "English\\", "en"}},
        {"x simplesound", {true, true, true, true, false, 0, "English\\", "en"}},
        {"x german", {true, true, true, false, false, 2, "German\\", "ge"}},
        {"x RUSSIAN POLISH", {true, true, true, false, false, 7, "Polish\\", "po"}},  // Polish is tested last
        {"x JAPANESE FRENCH", {true, true, true, false, false, 9, "Japanese\\", "ja"}},
        {"x FRENCHFRIES", {true, true, true, false, false, 1, "French\\", "fr"}},     // found inside a longer word
        {"\"C:\\Program Files\\BLOGS\\Valdrekon35.exe\"", {true, true, true, false, true, 0, "English\\", "en"}},
        {"\"/opt/catalog/Valdrekon35\" -windowed", {true, true, true, false, true, 0, "English\\", "en"}},
    };
    for (const Case& c : cases) {
        const Outcome got = parse(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(got.sound, c.expected.sound);
        EXPECT_EQ(got.music, c.expected.music);
        EXPECT_EQ(got.deleteSave, c.expected.deleteSave);
        EXPECT_EQ(got.simple, c.expected.simple);
        EXPECT_EQ(got.log, c.expected.log);
        EXPECT_EQ(got.language, c.expected.language);
        EXPECT_STREQ(got.folder, c.expected.folder);
        EXPECT_STREQ(got.code, c.expected.code);
    }
    core::resetCommandLineState();
    core::parseCommandLine(nullptr);  // does nothing
    EXPECT_TRUE(core::switches().soundOn);
}

TEST(CommandLine, LineIsUpperCasedInPlace) {
    // The line has to be writable storage, as the upper-casing overwrites it.
    std::string line = "prog nosound";
    core::resetCommandLineState();
    core::parseCommandLine(line.data());
    EXPECT_EQ(line, "PROG NOSOUND");
}

TEST(CommandLine, LanguageIsProbedFromTheCreditsFiles) {
    struct Case { std::vector<const char*> installed; const char* line; int language; };
    const Case cases[] = {
        {{"German\\Credits.xml"}, "x", 2},
        {{"French\\Credits.xml", "German\\Credits.xml"}, "x", 2},        // German is probed first
        {{"English\\Credits35.xml", "German\\Credits.xml"}, "x", 0},     // English found first stays English
        {{"Polish\\Credits.xml"}, "x ENGLISH", 7},                       // ENGLISH still probes
        {{"Polish\\Credits.xml"}, "x SPANISH", 3},                       // a language word skips the probe
        {{}, "x", 0},
        {{"english\\credits35.XML", "Korean\\Credits.xml"}, "x", 0},     // names match without regard to case
    };
    for (const Case& c : cases) {
        testsupport::TempFolder install;
        for (const char* file : c.installed) {
            std::string path(file);
            // The cases spell paths with backslashes as the language folders do; the files are
            // created with forward slashes.
            for (char& ch : path) if (ch == '\\') ch = '/';
            install.write(path, "<credits/>");
        }
        testsupport::ScopedWorkingFolder here(install.path());
        EXPECT_EQ(parse(c.line).language, c.language) << c.line << " with " << c.installed.size() << " files";
    }
}

TEST(CommandLine, EarlierRevisionProbesItsOwnEnglishCredits) {
    testsupport::TempFolder install;
    // The content is not XML, yet the file counts as found: its presence is what matters.
    install.write("English/Credits.xml", "x");
    install.write("German/Credits.xml", "x");
    testsupport::ScopedWorkingFolder here(install.path());
    EXPECT_EQ(parse("x").language, 2) << "the current revision looks for Credits35.xml";
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(parse("x").language, 0);
    // The revision is shared by all tests of the program, so it is put back. The checks above do
    // not return on failure, so this line is reached.
    core::setRevision(core::RevisionId::Current);
}
