/*
 * Checks the reading of INI files and the growable string array. Files are written to a temporary
 * folder, loaded, and queried by section and key, with the caller's default marking a miss. A load
 * replaces whatever the object held, even when it fails, so one object can be reused across files.
 * The array tests follow how count and capacity move when elements are added, set past the end or
 * cut off.
 */
#include "core/ini_file.h"
#include "platform/files.h"

#include "support/file_permissions.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The default used for these rows occurs nowhere in the file, so a miss cannot be mistaken for a
// key with an empty value.
struct Lookup {
    const char* section;
    const char* key;
    const char* expected;  // "<default>" when the default comes back
};

TEST(IniFile, LooksUpValuesAsWritten) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("Font.ini",
        "top=0\r\n"
        "// a comment line\r\n"
        "[FONTSYSTEM]\r\n"
        "  Count=2  \r\n"
        "Count=3\r\n"
        "A = 1 ; the comment\r\n"
        "Bare line\r\n"
        "[Font.1]\r\n"
        "Name=First\r\n"
        "[FONT.1]\r\n"
        "Name=Second\r\n"
        "[NoKeys]\r\n"
        "[]\r\n"
        "hidden=1\r\n"
        "\t[ Spaced ]\t\r\n"
        "x=y=z\r\n"
        "[SOUNDTRACK]\r\n"
        "Last=no line end");
    core::IniFile ini(4);
    ASSERT_TRUE(ini.loadIniFile(path.c_str()));
    const Lookup cases[] = {
        {"", "top", "0"},                      // keys before the first header: the empty name
        {"fontsystem", "COUNT", "3"},          // the later duplicate wins; case is ignored
        {"FONTSYSTEM", "A ", " 1 "},           // cut at ";", blanks kept
        {"FONTSYSTEM", "A", "<default>"},      // the key is compared as written
        {"FONTSYSTEM", "Bare line", ""},       // no "=": the whole line is the key
        {"Font.1", "Name", "First"},           // only the first section of a name is found
        {"NoKeys", "x", "<default>"},
        {"", "hidden", "<default>"},           // "[]" is never found: the empty name is section 0
        {" Spaced ", "x", "y=z"},              // the name keeps its blanks; the value its "="
        {"Spaced", "x", "<default>"},
        {"SOUNDTRACK", "Last", "no line end"},
        {"Missing", "Name", "<default>"},
    };
    for (const Lookup& c : cases) {
        EXPECT_STREQ(ini.getIniValue(c.section, c.key, "<default>").c_str(), c.expected) << c.section << "/" << c.key;
    }
    // The default is text and is converted like a stored value, so " -17x" gives -17: leading
    // blanks are skipped and reading stops at the "x". A value that is present but not numeric,
    // such as "First", gives 0 and not the default 9.
    EXPECT_EQ(ini.getIniInt("FONTSYSTEM", "A ", "9"), 1);
    EXPECT_EQ(ini.getIniInt("FONTSYSTEM", "missing", " -17x"), -17);
    EXPECT_EQ(ini.getIniInt("Font.1", "Name", "9"), 0);
}

TEST(IniFile, CaseSensitiveLoadAndLongLines) {
    testsupport::TempFolder folder;
    // The line has 304 characters. Its first piece of 254 spends 4 on "Key=" and keeps 250 of the
    // value; the other 50 are read as a separate line and are not joined on.
    const std::string longValue(300, 'v');
    const std::string path = folder.write("Music.ini", "[S]\nKey=" + longValue + "\n");
    core::IniFile ini(4);
    ASSERT_TRUE(ini.loadIniFile(path.c_str(), false));
    EXPECT_STREQ(ini.getIniValue("s", "Key", "d").c_str(), "d");
    // A line longer than 254 characters is read as several lines.
    EXPECT_EQ(std::string(ini.getIniValue("S", "Key", "d").c_str()), longValue.substr(0, 254 - 4));
}

TEST(IniFile, ReadOnlyFilesLoadAndMissingFilesLeaveNothing) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("Font.ini", "[FONTSYSTEM]\nSize=12\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    testsupport::ScopedPermissionChecks readOnly;  // binds root too
    ASSERT_TRUE(readOnly.active());
    // A precondition: if the file could be opened for writing, the load below would not show that
    // read access is enough.
    ASSERT_EQ(platform::Stream::open(path, "r+"), nullptr) << "the fixture must refuse writing";
    core::IniFile ini(4);
    ASSERT_TRUE(ini.loadIniFile(path.c_str())) << "a read-only installation must load";
    EXPECT_EQ(ini.getIniInt("FONTSYSTEM", "Size", "0"), 12);
    EXPECT_EQ(folder.read("Font.ini"), "[FONTSYSTEM]\nSize=12\n");

    // The failed load must also drop the unnamed first section, which is why the count is 0 and
    // not 1.
    EXPECT_FALSE(ini.loadIniFile((folder / "Missing.ini").c_str()));
    EXPECT_EQ(ini.getIniInt("FONTSYSTEM", "Size", "0"), 0) << "the earlier file was discarded";
    EXPECT_EQ(ini.sectionCount(), 0);

    testsupport::ScopedWorkingFolder here(folder.path());
    // The name differs in case from the Font.ini on disk, so the lookup in the working folder has
    // to ignore case.
    ASSERT_TRUE(ini.loadIniFileHere("FONT.INI"));
    EXPECT_EQ(ini.getIniInt("FONTSYSTEM", "Size", "0"), 12);
}

TEST(StringArray, GrowsByItsStepAndKeepsItsStrings) {
    core::StringArray automatic;
    // Setting index 2 of an empty array makes three elements, with 0 and 1 filled in as empty
    // texts.
    EXPECT_EQ(automatic.setStringAt(2, "c"), 2);
    EXPECT_EQ(automatic.capacity(), 4) << "at least 4";
    EXPECT_STREQ(automatic.stringAt(0), "") << "new elements are empty";
    for (int i = 3; i < 100; ++i) automatic.addString(std::to_string(i).c_str());
    EXPECT_EQ(automatic.count(), 100);
    EXPECT_STREQ(automatic.stringAt(2), "c");
    EXPECT_STREQ(automatic.stringAt(99), "99");
    // Past the end gives null, while an element without text gives "", so callers can tell the two
    // apart.
    EXPECT_EQ(automatic.stringAt(100), nullptr);
    // The step is an eighth of the count, 100 / 8 = 12 here, which bounds the spare room.
    EXPECT_LE(automatic.capacity(), 100 + 12) << "count / 8 at a time";
    automatic.setStringAt(5, nullptr);
    EXPECT_STREQ(automatic.stringAt(5), "");
    EXPECT_TRUE(automatic.setSize(3));
    EXPECT_EQ(automatic.stringAt(3), nullptr);
    EXPECT_EQ(automatic.setStringAt(-1, "x"), -1);

    core::StringArray stepped(10);
    stepped.addString("a");
    EXPECT_EQ(stepped.capacity(), 10);
    // One step of 10 would reach only 20, but index 25 needs 26 elements, so the capacity becomes
    // 26 exactly.
    stepped.setStringAt(25, "z");
    EXPECT_EQ(stepped.capacity(), 26) << "the index wins over a smaller step";
    EXPECT_TRUE(stepped.setSize(0));
    EXPECT_EQ(stepped.capacity(), 0);
}

}  // namespace
