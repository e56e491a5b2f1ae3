/*
 * Checks the numbered game texts and the lookups of values in text files. The parse tests feed
 * content straight to the parser, while the file tests write it below a temporary working folder
 * and load it through the selected language folder and revision. The text table, the language
 * selection and the revision are shared state, so the tests free or reset what they changed. The
 * lookups at the end read their files from the same language folder but differ from each other in
 * matching, in how they cut, and in what they give when nothing is found.
 */
#include "core/game_text.h"

#include "core/command_line.h"
#include "core/revision.h"
#include "datakit/game_text_writer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <map>
#include <string>

namespace {

using Texts = std::map<int, std::string>;

// The texts of numbers 0 to count - 1 that are not empty.
Texts tableTexts() {
    Texts texts;
    for (int n = 0; n < core::gameTextTable().count(); ++n) {
        // Empty texts are left out, so a number that is missing and one whose line has no text
        // look the same here.
        if (*core::gameText(n)) texts[n] = core::gameText(n);
    }
    return texts;
}

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string content;
    bool loads;
    // The size the table reports, which is the count line's number after any cut and not the
    // number of texts found. It is 0 when the content is refused.
    int count;
    Texts texts;
};

// GoogleTest finds this by the argument's type and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class GameTextParse : public testing::TestWithParam<ParseCase> {
protected:
    // The parsed table outlives the test body, so it is emptied before the next case.
    void TearDown() override { core::freeGameText(); }
};

TEST_P(GameTextParse, GivesTheTextsOfTheFile) {
    const ParseCase& c = GetParam();
    // The size is passed along because the content may hold a zero byte in the middle.
    EXPECT_EQ(core::parseGameText(c.content.data(), c.content.size()), c.loads);
    EXPECT_EQ(core::gameTextTable().count(), c.count);
    EXPECT_EQ(tableTexts(), c.texts);
}

// One piece holds 254 characters: the 7 of "[0000] " and 247 of these. The other 53 form the next
// piece.
const std::string k300(300, 'x');

// Text begins at a fixed column, not after the bracket: in "[2]abcdEF" the first seven characters
// are passed over and "EF" is left, and in "[65535]top" the longer number fills the place of the
// blank. The bracket must be the first character of the line, though a blank may stand before the
// digits. The case with a zero byte gives its length, 24, because a string built from the literal
// alone would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameTextParse,
    testing::Values(
        ParseCase{"MissingNumberLeavesItsTextEmpty", "3\n[0000] Zero\n[0002] Two\n", true, 3, {{0, "Zero"}, {2, "Two"}}},
        // "[0001]" and its line break is 7 characters: an empty text 1 (and no stale bytes).
        ParseCase{"SevenCharacterLineGivesEmptyText", "3\n[0000] Zero\n[0001]\n[0002] Two\n", true, 3,
                  {{0, "Zero"}, {2, "Two"}}},
        // "[1]ab" and its break are 6 characters; the text starts at the eighth character.
        ParseCase{"ShortLinesSkippedTextStartsAtEighthCharacter", "4\n[1]ab\n[2]abcdEF\n[0003]\n", true, 4,
                  {{2, "EF"}}},
        ParseCase{"CrLfFoldedLoneCrKept", "2\r\n[0000] Hello\r\n[0001] A\rB\r\n", true, 2, {{0, "Hello"}, {1, "A\rB"}}},
        ParseCase{"LastLineWithoutLineBreakKeepsLastCharacter", "2\n[0000] Hello\n[0001] World", true, 2,
                  {{0, "Hello"}, {1, "World"}}},
        ParseCase{"NumbersOutsideTheCountIgnored", "2\n[0000] a\n[0002] c\n[-001] d\n", true, 2, {{0, "a"}}},
        ParseCase{"UnparsableNumbersSkipped",
                  "3\n(0000) paren\n[abcd] letters\n[99999999999] huge\n[ 001] spaced\n [0002] indented\n", true, 3,
                  {{1, "spaced"}}},
        ParseCase{"CountLineWithBlanksAndText", "  3 texts\n[0000] a\n", true, 3, {{0, "a"}}},
        ParseCase{"ZeroCountRefused", "0\n[0000] a\n", false, 0, {}},
        ParseCase{"NegativeCountRefused", "-4\n[0000] a\n", false, 0, {}},
        ParseCase{"UnparsableCountRefused", "many\n[0000] a\n", false, 0, {}},
        ParseCase{"EmptyContentRefused", "", false, 0, {}},
        // The count says far more than the file holds: the block is sized from the file.
        ParseCase{"LargeCountSmallFile", "9999\n[0000] a\n[9998] last\n", true, 9999, {{0, "a"}, {9998, "last"}}},
        ParseCase{"CountBeyondTheLimitIsCut", "99999999999\n[0000] a\n[65535]top\n[65536]beyond\n", true,
                  core::GameTextTable::kMaxCount, {{0, "a"}, {65535, "top"}}},
        // Only count + 1 lines follow the count line; a later line of the same number wins.
        ParseCase{"ReadsCountPlusOneLines", "1\n[0000] a\n[0000] b\n[0000] c\n", true, 1, {{0, "b"}}},
        // A line of more than 254 characters is read in pieces; the first keeps all 247 text
        // characters and the rest, not beginning with a number, is skipped.
        ParseCase{"LongLineReadInPieces", "2\n[0000] " + k300 + "\n[0001] next\n", true, 2,
                  {{0, std::string(247, 'x')}, {1, "next"}}},
        // A CR LF folds to one character even at the end of the 254 characters of a piece.
        ParseCase{"CrLfAtTheEndOfAPiece", "2\r\n[0000] " + std::string(246, 'x') + "\r\n[0001] y\r\n", true, 2,
                  {{0, std::string(246, 'x')}, {1, "y"}}},
        ParseCase{"CrLfJustBeyondAPiece", "2\r\n[0000] " + std::string(247, 'x') + "\r\n[0001] y\r\n", true, 2,
                  {{0, std::string(247, 'x')}, {1, "y"}}},
        ParseCase{"NulEndsTheLine", std::string("2\n[0000] ab\0cd\n[0001] y\n", 24), true, 2, {{0, "ab"}, {1, "y"}}},
        ParseCase{"SmallCountLongLines", "1\n[0000] " + std::string(240, 'a') + "\n[0000] " + std::string(240, 'b'),
                  true, 1, {{0, std::string(240, 'b')}}}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

class GameTextFile : public testing::Test {
protected:
    // The reset selects the English folder, which most of these tests write their files to.
    void SetUp() override { core::resetCommandLineState(); }
    void TearDown() override {
        core::freeGameText();
        core::setRevision(core::RevisionId::Current);
        core::resetCommandLineState();
    }
    testsupport::TempFolder folder;
    // Needs the path of the folder above, so the order of the two members matters; it is also
    // destroyed first.
    testsupport::ScopedWorkingFolder inFolder{folder.path()};
};

TEST_F(GameTextFile, LoadsTheFileOfTheLanguageFolder) {
    // Written in lower case while the selection says "English\\", so the later load also shows
    // that names match without regard to case.
    folder.write("english/game35.txt", datakit::gameTextFileContent({{0, "Zero"}, {386, "Caption"}}, 400));
    std::strcpy(core::languageSelection().folder, "German\\");
    folder.write("German/GAME35.TXT", datakit::gameTextFileContent({{1, "Eins"}}));

    ASSERT_TRUE(core::loadGameText());
    // With no count given, the writer's highest number, 1, makes a table of 2.
    EXPECT_EQ(core::gameTextTable().count(), 2);
    EXPECT_STREQ(core::gameText(1), "Eins");

    std::strcpy(core::languageSelection().folder, "English\\");
    ASSERT_TRUE(core::loadGameText());
    EXPECT_EQ(core::gameTextTable().count(), 400);
    EXPECT_STREQ(core::gameText(386), "Caption");
    // The German text 1 must be gone: a load replaces the whole table and does not merge into it.
    EXPECT_STREQ(core::gameText(1), "");
}

TEST_F(GameTextFile, EarlierRevisionReadsItsOwnFileName) {
    folder.write("English/GAME.TXT", datakit::gameTextFileContent({{0, "Earlier"}}));
    // The current revision looks for GAME35.TXT, so GAME.TXT alone is not enough.
    EXPECT_FALSE(core::loadGameText());
    core::setRevision(core::RevisionId::Earlier);
    ASSERT_TRUE(core::loadGameText());
    EXPECT_STREQ(core::gameText(0), "Earlier");
}

TEST_F(GameTextFile, FailedLoadLeavesEmptyTexts) {
    folder.write("English/GAME35.TXT", datakit::gameTextFileContent({{0, "Zero"}}));
    // A good load comes first, so that the failing one has texts to clear.
    ASSERT_TRUE(core::loadGameText());
    folder.write("English/GAME35.TXT", "");
    EXPECT_FALSE(core::loadGameText());
    EXPECT_STREQ(core::gameText(0), "");
    EXPECT_EQ(core::gameTextTable().count(), 0);

    std::strcpy(core::languageSelection().folder, "Nowhere\\");
    EXPECT_FALSE(core::loadGameText());
    EXPECT_STREQ(core::gameText(0), "");
}

TEST_F(GameTextFile, FreeEmptiesTheTable) {
    folder.write("English/GAME35.TXT", datakit::gameTextFileContent({{0, "Zero"}}));
    ASSERT_TRUE(core::loadGameText());
    core::freeGameText();
    EXPECT_STREQ(core::gameText(0), "");
    // Freeing a table that is already empty is allowed.
    core::freeGameText();
}

TEST(GameText, OutOfRangeNumbersGiveEmptyText) {
    const std::string content = datakit::gameTextFileContent({{0, "a"}, {1, "b"}});
    ASSERT_TRUE(core::parseGameText(content.data(), content.size()));
    // The table holds numbers 0 and 1, so 2 is the first one past its end.
    for (int number : {-1, 2, INT_MAX, INT_MIN}) EXPECT_STREQ(core::gameText(number), "") << number;
    core::freeGameText();
    EXPECT_STREQ(core::gameText(0), "");
}

TEST(GameText, CopyIsCutAndTerminated) {
    const std::string content = datakit::gameTextFileContent({{0, "Hello World"}});
    ASSERT_TRUE(core::parseGameText(content.data(), content.size()));
    struct Case {
        int number;
        int maxLength;
        const char* expected;
    };
    // The length counts characters without the terminator, so the buffer needs one byte more: with
    // 4, "Hell" fills bytes 0 to 3 and the zero goes to byte 4. An unknown number gives an empty
    // text.
    for (const Case& c : {Case{0, 4, "Hell"}, Case{0, 11, "Hello World"}, Case{0, 79, "Hello World"},
                          Case{0, 0, ""}, Case{5, 79, ""}}) {
        char out[96];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(core::gameText(c.number, out, c.maxLength), out);
        EXPECT_STREQ(out, c.expected) << c.maxLength;
        // Everything after the terminator's last possible place must still hold the fill.
        for (size_t i = static_cast<size_t>(c.maxLength) + 1; i < sizeof out; ++i) ASSERT_EQ(out[i], '#') << i;
    }
    // A negative length writes nothing, not even a terminator, but the buffer is still returned.
    char untouched[4] = "abc";
    EXPECT_EQ(core::gameText(0, untouched, -1), untouched);
    EXPECT_STREQ(untouched, "abc");
    core::freeGameText();
}

class ValueLookup : public testing::Test {
protected:
    void SetUp() override {
        core::resetCommandLineState();
        // The lines cover a key without a value, keys that differ only in case, a value with no
        // blank before it and one that is never closed, which runs to the end of its line.
        folder.write("English/Items.txt",
                     "no brackets here\n"
                     "<Sword>\n"
                     "<Sword of Ash> <Blade of cinders>\r\n"
                     "<sword of ash> <Second match>\n"
                     "<Shield><No blank needed>\n"
                     "<Helm> <Open value\n");
        // Here the key ends at a tab. Blanks around key and value are dropped, as the Frost line
        // shows, and "lonely" has no tab and so no value.
        folder.write("English/Spells35.txt",
                     "lonely\n"
                     "Fireball\tBurns a group\r\n"
                     "fireball\tLower case\n"
                     "  Frost \t Chills\n"
                     "Fireball\tSecond\n"
                     "Long\t" + std::string(1100, 'v') + "\n");
    }
    void TearDown() override { core::resetCommandLineState(); }
    testsupport::TempFolder folder;
    testsupport::ScopedWorkingFolder inFolder{folder.path()};
};

TEST_F(ValueLookup, BracketedValueByKeyIgnoringCase) {
    struct Case {
        const char* key;
        bool found;
        const char* expected;
    };
    // The key must match in full: "Sword" does not take the value of "Sword of Ash", and its own
    // line has none. When nothing is found the output keeps what it held.
    for (const Case& c : {Case{"SWORD OF ASH", true, "Blade of cinders"}, Case{"Shield", true, "No blank needed"},
                          Case{"helm", true, "Open value"}, Case{"Sword", false, "unchanged"},
                          Case{"Axe", false, "unchanged"}}) {
        char out[64] = "unchanged";
        EXPECT_EQ(core::lookupBracketedValue("Items.txt", c.key, out, sizeof out), c.found) << c.key;
        EXPECT_STREQ(out, c.expected) << c.key;
    }
    // This size includes the terminator, unlike the length given to gameText(): 6 leaves room for
    // the five letters of "Blade".
    char small[6];
    EXPECT_TRUE(core::lookupBracketedValue("Items.txt", "Sword of Ash", small, sizeof small));
    EXPECT_STREQ(small, "Blade");
}

TEST_F(ValueLookup, BracketedValueOfMissingFileIsTheKey) {
    // The second name would lead to an existing file, but a name with folder parts gets the same
    // answer as a missing one, as do an empty name and a null one. The key comes back as the
    // value, cut to 7 characters and a terminator.
    for (const char* file : {"Missing.txt", "..\\English\\Items.txt", "", static_cast<const char*>(nullptr)}) {
        char out[8] = "";
        EXPECT_TRUE(core::lookupBracketedValue(file, "Long key name", out, sizeof out));
        EXPECT_STREQ(out, "Long ke");
    }
}

TEST_F(ValueLookup, TabbedValueByExactKey) {
    struct Case {
        const char* key;
        int maxLength;
        std::string expected;
    };
    // Case matters here, so "fireball" passes over the first Fireball line. A length of -1 sets no
    // limit of its own, but the line is still cut at 1023 characters: "Long" and its tab take 5
    // and leave 1018.
    for (const Case& c : {Case{"Fireball", -1, "Burns a group"}, Case{"fireball", 79, "Lower case"},
                          Case{"Frost", 79, "Chills"}, Case{"Fireball", 5, "Burns"}, Case{"lonely", 79, ""},
                          Case{"FIREBALL", 79, ""}, Case{"Long", -1, std::string(1018, 'v')}}) {
        char out[1100];
        // Old content shows that a key without a value really empties the output.
        std::strcpy(out, "stale");
        EXPECT_EQ(core::lookupTabbedValue("Spells35.txt", c.key, out, c.maxLength), out);
        EXPECT_EQ(std::string(out), c.expected) << c.key;
    }
    char out[16] = "stale";
    // A missing file gives an empty text here, where the bracketed lookup gives the key.
    EXPECT_STREQ(core::lookupTabbedValue("Missing.txt", "Fireball", out, 15), "");
}

}  // namespace
