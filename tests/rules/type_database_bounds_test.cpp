// The limits of the feature list, the editor's terrain palette and the help lines, each shown on
// generated pack descriptions and help files just past the limit.
#include "datakit/cfg_table_writer.h"
#include "datakit/pack_writer.h"
#include "game_data_fixture.h"
#include "rules/feature_packs.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace rules;
using gamedbtest::GameDataFixture;

// Formats one integer into a short name, such as "F%03d" with 7 into F007. Results longer than 31
// characters would be cut.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Needed because the two types refer to each other: BoundCase takes the fixture in a function
// pointer, and the fixture's base class is built on BoundCase.
class TypeDatabaseBounds;
// One limit to test: write prepares the files or sprite entries in the fixture, then check loads
// them and compares the outcome.
struct BoundCase {
    const char* name;
    void (*write)(TypeDatabaseBounds& fixture);
    void (*check)();
};
// GoogleTest finds this overload by argument type and shows the case name in its output instead of
// raw bytes.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// The two public members open up what the free write functions need, since they are not members of
// the fixture.
class TypeDatabaseBounds : public GameDataFixture, public ::testing::WithParamInterface<BoundCase> {
public:
    testsupport::TempFolder& folder() { return folder_; }
    void open(const std::string& gamePath) { openArchive(gamePath); }
};

TEST_P(TypeDatabaseBounds, HoldsJustPastTheLimit) {
    // An ASSERT that fails inside write only leaves that function, so check still runs and may
    // report follow-on failures.
    GetParam().write(*this);
    GetParam().check();
}

// One feature pack of 600 features: the heading and the first 519 features fill the 520 entries.
void write600Features(TypeDatabaseBounds& fixture) {
    // All 600 archive entries share one default record; the entries are told apart by their names
    // F000 to F599.
    const std::vector<uint8_t> record = datakit::featureTypeBytes(FeatureType{});
    std::vector<datakit::FeatureItem> items;
    std::vector<datakit::ArchiveEntrySource> entries;
    for (int i = 0; i < 600; ++i) {
        items.push_back({"Rock", numbered("F%03d", i)});
        entries.push_back({numbered("F%03d.FEA", i), record});
    }
    ASSERT_TRUE(datakit::writeArchive(fixture.folder() / "Assets/Features/Big.xcr", entries));
    fixture.folder().write("Assets/Features/Big.en", datakit::featurePackXml("big", items));
    fixture.open("Assets\\Features\\Big.xcr");
}
void check600Features() {
    ASSERT_EQ(loadFeatureTable(), kFeatureEntries);
    EXPECT_EQ(featureEntryCount(), kFeatureEntries);
    EXPECT_EQ(typeTables().featureCount, kFeatureEntries - 1);
    // The heading takes entry 0, so feature n sits at entry n + 1 and the last entry, 519, holds
    // F518. F519 is the first one dropped and cannot be found.
    EXPECT_EQ(featureEntryCode(kFeatureEntries - 1), makeTypeCode("F518"));
    EXPECT_EQ(findFeaturePackIndex(makeTypeCode("F519")), -1);
    EXPECT_EQ(featureEntry(kFeatureEntries), nullptr);
    // The sprite set must stop at the same feature as the list, or the two numberings would drift
    // apart.
    EXPECT_EQ(gfx::mainSpriteSet().categoryCount(2), kFeatureEntries - 1);
}

// A pack whose archive name does not fit the 24-character field keeps the first 23 characters.
void writeLongPackName(TypeDatabaseBounds& fixture) {
    fixture.folder().write("Assets/Features/AVeryLongFeaturePackName.en", datakit::featurePackXml("long", {}));
}
void checkLongPackName() {
    // The pack lists no features, yet the table has two entries; entry 0 is the heading, made from
    // the pack name in capitals between dashes.
    ASSERT_EQ(loadFeatureTable(), 2);
    EXPECT_STREQ(featureEntry(0)->packFile, "AVeryLongFeaturePackNam");
    EXPECT_STREQ(featureEntry(0)->name, "-- LONG --");
}

// One group and 1400 tiles: the entry list holds 1299 values and its end mark.
void write1400Tiles(TypeDatabaseBounds& fixture) {
    std::vector<datakit::TerrainItem> items{{"Group", 1, "Plains"}};
    for (int i = 0; i < 1400; ++i) items.push_back({"Tile", 0, numbered("T%d", i), numbered("T%d", i)});
    fixture.folder().write("Assets/Terrain/Huge.en", datakit::terrainPackXml(items));
}
void check1400Tiles() {
    buildTerrainPalette();
    const TerrainPalette& palette = terrainPalette();
    ASSERT_EQ(palette.entries.size(), size_t{kPaletteEntries});
    // Negative entries stand for groups and give the heading slot, which starts at 4; other
    // entries are tile numbers. With the group at index 0, tile n stands at index n + 1, so index
    // 1298 holds tile 1297.
    EXPECT_EQ(palette.entries[0], -4);
    EXPECT_EQ(palette.entries[kPaletteEntries - 2], kPaletteEntries - 3);
    EXPECT_EQ(palette.entries.back(), kPaletteEnd);
    // Only the entry list is cut; the names of all 1400 tiles are kept.
    EXPECT_EQ(palette.tileNames.size(), 1400u);
}

// 520 groups: slots 4-511 take the first 508, the group list ends after them.
void write520Groups(TypeDatabaseBounds& fixture) {
    std::vector<datakit::TerrainItem> items;
    // The remainder keeps the group number within 0 to 255, while the names stay distinct up to
    // G519.
    for (int i = 0; i < 520; ++i) items.push_back({"Group", i % 256, numbered("G%d", i)});
    fixture.folder().write("Assets/Terrain/Groups.en", datakit::terrainPackXml(items));
}
void check520Groups() {
    buildTerrainPalette();
    const TerrainPalette& palette = terrainPalette();
    ASSERT_EQ(palette.headings.size(), size_t{kPaletteHeadings});
    // Slot 511 holds group 511 - 4 = 507. The list therefore has 508 groups plus the end mark, 509
    // values, and its last group is -511.
    EXPECT_EQ(palette.headings.back(), "G507");
    ASSERT_EQ(palette.groups.size(), 509u);
    EXPECT_EQ(palette.groups[507], -511);
    EXPECT_EQ(palette.groups.back(), kPaletteEnd);
}

// Help lines of the animations 609 and 610: the table has 610 records.
void writeHelpBeyondTable(TypeDatabaseBounds& fixture) {
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    // Makes room for the animation just past the help table, so that the table's size and not the
    // sprite set is the limit under test.
    sprites.addAnimationCount(0, kHelpLineRecords + 2);
    sprites.registerAnimation(0, kHelpLineRecords - 1, makeTypeCode("ALOW"), "none.xcr");
    sprites.registerAnimation(0, kHelpLineRecords, makeTypeCode("AHIG"), "none.xcr");
    // The line that has no record comes first in the file, so the test also shows that skipping it
    // does not stop the reading of later lines.
    fixture.folder().write("English/Help.cfg", datakit::keyedFileContent({{"[AHIG_Lin3]", "high"}, {"[ALOW_Lin3]", "low"}}));
}
void checkHelpBeyondTable() {
    loadHelpLines();
    EXPECT_STREQ(helpLine(kHelpLineRecords - 1, 3), "low");
    EXPECT_EQ(helpLine(kHelpLineRecords, 3), nullptr);
}

// 300 lines of 250 characters: the 64000-character pool takes 254 of them, later lines none.
void writeHelpPastPool(TypeDatabaseBounds& fixture) {
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    sprites.addAnimationCount(0, 2);
    sprites.registerAnimation(0, 0, makeTypeCode("AONE"), "none.xcr");
    sprites.registerAnimation(0, 1, makeTypeCode("ATWO"), "none.xcr");
    std::vector<std::pair<std::string, std::string>> lines;
    // All 300 lines share one key, so the text found at the end tells which line was stored last.
    // The three-digit number plus 247 filler characters makes 250.
    for (int i = 0; i < 300; ++i) lines.push_back({"[AONE_Lin3]", numbered("%03d", i) + std::string(247, 'x')});
    lines.push_back({"[ATWO_Lin3]", "late"});
    fixture.folder().write("English/Help.cfg", datakit::keyedFileContent(lines));
}
void checkHelpPastPool() {
    loadHelpLines();
    ASSERT_NE(helpLine(0, 3), nullptr);
    // With its terminator a line takes 251 characters: 254 lines need 63754, and one more would
    // need 64005. The last line stored is therefore number 253.
    EXPECT_EQ(std::string(helpLine(0, 3)), "253" + std::string(247, 'x'));
    // "late" would fit in the 246 characters left over, but once a line has not fitted, nothing
    // after it is stored.
    EXPECT_EQ(helpLine(1, 3), nullptr);
}

// Each row must pair a write function with its own check, as the check relies on exactly the data
// that write produced.
INSTANTIATE_TEST_SUITE_P(Cases, TypeDatabaseBounds,
                         ::testing::Values(BoundCase{"feature list", write600Features, check600Features},
                                           BoundCase{"pack file name", writeLongPackName, checkLongPackName},
                                           BoundCase{"palette entries", write1400Tiles, check1400Tiles},
                                           BoundCase{"palette headings", write520Groups, check520Groups},
                                           BoundCase{"help line table", writeHelpBeyondTable, checkHelpBeyondTable},
                                           BoundCase{"help line pool", writeHelpPastPool, checkHelpPastPool}));

}  // namespace
