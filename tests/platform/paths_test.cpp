/*
 * Checks how paths written in the Windows manner are mapped onto a case-sensitive file system, and
 * the two name checks that go with it. The resolver tests build real folders under a temporary
 * root, because the result depends on the spelling found on disk. The tests of file names and
 * wildcards are plain tables that touch no files.
 */
#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(PathResolver, MatchesEachComponentWithoutRegardToCase) {
    TempFolder root;
    root.write("HeroData/Hero.hro", "x");
    // The expected path has the spelling on disk; the three queries differ from it in case, in
    // separators or in both.
    const std::string expected = root / "HeroData/Hero.hro";
    EXPECT_EQ(platform::resolvePath(root.path() + "\\HERODATA\\hero.HRO"), expected);
    EXPECT_EQ(platform::resolvePath(root.path() + "\\HeroData\\Hero.hro"), expected);
    EXPECT_EQ(platform::resolvePath(root.path() + "/herodata/HERO.hro"), expected);
    // "HERODATA" and "HeroData" are one folder.
    EXPECT_EQ(platform::resolvePath(root.path() + "\\HERODATA"), platform::resolvePath(root.path() + "\\HeroData"));
}

TEST(PathResolver, KeepsMissingComponentsAsWrittenAndRefusesDrives) {
    TempFolder root;
    root.makeFolder("Saved Games");
    // "SAVED GAMES" exists and takes the disk's spelling, while New and Game.ZQ3 do not exist and
    // keep the caller's. A path for a file about to be created therefore still resolves.
    EXPECT_EQ(platform::resolvePath(root.path() + "\\SAVED GAMES\\New\\Game.ZQ3"), root / "Saved Games/New/Game.ZQ3");
    // A drive letter gives an empty result, whatever its case.
    EXPECT_EQ(platform::resolvePath("E:\\Video\\Logo.bik"), "");
    EXPECT_EQ(platform::resolvePath("c:\\x"), "");
}

TEST(PathResolver, RelativePathsResolveInTheWorkingFolder) {
    TempFolder root;
    root.write("Assets/Data/System35.xcr", "x");
    // Declared after root, so it is destroyed first, while the temporary folder still exists.
    testsupport::ScopedWorkingFolder here(root.path());
    // A relative path stays relative: the working folder is searched but not put in front of the
    // result.
    EXPECT_EQ(platform::resolvePath("assets\\DATA\\system35.XCR"), "Assets/Data/System35.xcr");
    EXPECT_TRUE(platform::fileExists("ASSETS\\data\\System35.xcr"));
}

TEST(PathResolver, SafeFileNames) {
    struct Case { const char* name; bool safe; };
    // Single dots are fine, as in "a.b.c", but two in a row are refused even inside a name, as in
    // "x..y".
    const Case cases[] = {
        {"Hero.hro", true}, {"My Game.ZQ3", true}, {"a.b.c", true},
        {"", false}, {"..", false}, {"..\\x", false}, {"a/b", false}, {"a\\b", false},
        {"C:x", false}, {"x..y", false}, {"tab\there", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isSafeFileName(c.name), c.safe) << c.name;
}

TEST(PathResolver, WildcardsMatchLikeTheFolderSearch) {
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*.xcr", "Orcs.XCR", true}, {"*.xcr", "Orcs.xcr.bak", false}, {"*.*", "README", true},
        {"*", "a.b", true}, {"Screen??.bmp", "screen07.BMP", true}, {"Screen??.bmp", "Screen7.bmp", false},
        {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false}, {"*.scn", "x.scn", true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
