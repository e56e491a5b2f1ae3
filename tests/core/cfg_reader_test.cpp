/*
 * Checks the reading of sectioned text files: content lines, section searches, row counts and
 * values that follow a key. A test hands its text to the fixture, which writes it to a file in a
 * temporary folder and keeps the stream open while the core functions move through it. Calls in a
 * test share that stream, so the results also show whether a search depends on where the previous
 * one stopped.
 */
#include "core/cfg_reader.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class CfgReaderTest : public testing::Test {
protected:
    // The fixture keeps ownership of the stream, so the returned pointer holds until the next
    // open() or the end of the test.
    platform::Stream* open(const std::string& content) {
        stream = platform::Stream::open(folder.write("Test.cfg", content), "r");
        return stream.get();
    }
    // Every line readCfgLine answers until it reports the end.
    std::vector<std::string> lines(const std::string& content) {
        platform::Stream* file = open(content);
        std::vector<std::string> result;
        char line[core::kCfgLineSize];
        while (core::readCfgLine(file, line)) result.push_back(line);
        return result;
    }

    testsupport::TempFolder folder;
    std::unique_ptr<platform::Stream> stream;
};

using Lines = std::vector<std::string>;

TEST_F(CfgReaderTest, ContentLinesSkipCommentsAndBlanks) {
    struct Case {
        std::string content;
        Lines expected;
    };
    // One slash in the first column makes a comment, while an indented pair is content. The 600
    // letters come back in pieces of 511 and 89.
    const Case cases[] = {
        {"a\n/one slash\n//two\n  //indented\nb\n", {"a", "  //indented", "b"}},
        {"a\r\n\r\n   \r\nb\r\n", {"a", "b"}},                    // CRLF, empty and space-only lines
        {"a\n\t\n", {"a", "\t"}},                                    // a tab is not blank
        {"first\nlast", {"first", "last"}},                          // no line break at the end
        {"x\n// comment at the end", {"x"}},
        {"", {}},
        {std::string(600, 'L') + "\nz\n", {std::string(511, 'L'), std::string(89, 'L'), "z"}},
        {"[A]\n[B] trailing\n", {"[A]", "[B] trailing"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.content), c.expected) << c.content;
}

TEST_F(CfgReaderTest, SectionsAreFoundByTheStartOfTheirLine) {
    platform::Stream* file = open("// [ITEMS] in a comment\n[ITEMS] extra\nrow 1\n\n// note\nrow 2\n[SETS]\nset 1\n[EMPTY]\n[LAST]\nl1\nl2");
    char line[core::kCfgLineSize];
    ASSERT_TRUE(core::seekCfgSection(file, "[ITEMS]"));
    ASSERT_TRUE(core::readCfgLine(file, line));
    EXPECT_STREQ(line, "row 1");
    EXPECT_FALSE(core::seekCfgSection(file, "[items]")) << "headers compare with case";
    EXPECT_FALSE(core::seekCfgSection(file, "[MISSING]"));

    struct Count {
        const char* header;
        bool result;
        int32_t count;
    };
    const Count counts[] = {
        {"[ITEMS]", true, 2},
        {"[SETS]", true, 1},
        {"[EMPTY]", true, 0},
        {"[LAST]", false, 2},  // the file ends the last section: false, but the count is kept
        {"[MISSING]", false, -7},
    };
    // The first count follows two failed searches and must still find [ITEMS] near the top, so a
    // search may not begin where the stream was left.
    for (const Count& c : counts) {
        int32_t count = -7;
        EXPECT_EQ(core::countCfgSection(file, c.header, count), c.result) << c.header;
        EXPECT_EQ(count, c.count) << c.header;
    }
}

TEST_F(CfgReaderTest, KeyedLines) {
    platform::Stream* file = open("[A]\nT=X\nTITLE My Map\nNAMES long\nKEY\n[B]\nTitle Second\nTITLE Later\nLONG " +
                                  std::string(100, 'v') + "\n");
    struct Case {
        const char* key;
        uint16_t length;
        bool ignoreCase;
        bool found;
        std::string expected;
    };
    // The value starts one character after the key, whatever that character is. The length
    // includes the terminator, so 4 leaves the three characters "My ".
    const Case cases[] = {
        {"T", 1, false, true, "X"},                  // one character, no terminator needed
        {"TITLE", 40, false, true, "My Map"},        // the first occurrence in the file
        {"Title", 40, false, true, "Second"},        // in another section
        {"title", 40, true, true, "My Map"},
        {"title", 40, false, false, ""},
        {"NAME", 40, false, true, " long"},          // a longer word: its next letter is the separator
        {"TITLE", 4, false, true, "My "},            // cut and terminated
        {"LONG", 40, false, true, std::string(39, 'v')},
        {"KEY", 40, false, true, ""},                // a line that is only the key
        {"MISSING", 40, false, false, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The fill makes stray writes visible. A key that is not found must still terminate out,
        // or the string built from it below would run on through the fill.
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(core::readKeyedLine(file, c.key, out, c.length, c.ignoreCase), c.found) << c.key;
        const std::string got = c.length == 1 ? std::string(out, 1) : std::string(out);
        EXPECT_EQ(got, c.expected) << c.key;
        // The last byte must be zero even when the value is short: for KEY, that is byte 39.
        if (c.found && c.length > 1) {
            EXPECT_EQ(out[c.length - 1], '\0');
        }
        EXPECT_EQ(out[c.length], '#') << "nothing is written past the out length";
    }
}

}  // namespace
