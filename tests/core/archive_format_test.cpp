/*
 * Checks the archive format at byte level: the code table, the checksum, the magic, the fixed-size
 * records and the in-memory rewrites. The rewrite test starts from an empty archive image and
 * adds, replaces and removes entries. After most steps expectWellFormed parses the image's bytes
 * afresh and entryData reads the data through the image's own directory, so the bytes and the
 * directory in memory must stay in step. Entries must lie back to back from archiveDataStart to
 * the end of the file.
 */
#include "core/archive_format.h"

#include "datakit/archive_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The counts in seen prove that no two bytes share a code; the decode check alone proves the
// inverse.
TEST(ArchiveCodeTable, PlacesAll256ValuesAndItsInverseUndoesIt) {
    const core::ArchiveCodeTable table;
    std::array<int, 256> seen{};
    for (int b = 0; b < 256; ++b) {
        ++seen[table.code(static_cast<uint8_t>(b))];
        EXPECT_EQ(table.decode(table.code(static_cast<uint8_t>(b))), b);
    }
    for (int v = 0; v < 256; ++v) EXPECT_EQ(seen[v], 1) << "value " << v;
    // Files are coded with this table, so a table that differed between runs would make stored
    // entries unreadable.
    EXPECT_EQ(table.table(), core::archiveCodeTable().table()) << "every run builds the same table";
    int fixedPoints = 0;
    // An identity table would pass every check above, so the bytes that map to themselves are
    // counted as well.
    for (int b = 0; b < 256; ++b) fixedPoints += table.code(static_cast<uint8_t>(b)) == b;
    EXPECT_LT(fixedPoints, 16) << "the table actually codes";
}

TEST(ArchiveChecksum, XorOfLittleEndianWordsWithAZeroPaddedTail) {
    struct Case {
        std::vector<uint8_t> data;
        uint32_t expected;
    };
    // In the five-byte case the tail F0 becomes the word 0x000000F0, and 0x04030201 ^ 0xF0 gives
    // 0x040302F1. In the last case two equal words cancel to 0, the same sum as for no data.
    const Case cases[] = {
        {{}, 0},
        {{'a', 'b', 'c'}, 0x00636261u},
        {{1, 2, 3, 4}, 0x04030201u},
        {{1, 2, 3, 4, 0xF0}, 0x04030201u ^ 0xF0u},
        {{1, 2, 3, 4, 1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::archiveChecksum(c.data.data(), c.data.size()), c.expected);
        // Fed in uneven pieces, the running checksum agrees.
        core::ArchiveChecksum running;
        // Pieces of three bytes cut through the words: for {1, 2, 3, 4} the second piece is the
        // lone 4, which must still land in the top byte of the first word. Empty data makes no add
        // call, so a new checksum must read 0.
        for (size_t i = 0; i < c.data.size(); i += 3) running.add(&c.data[i], std::min<size_t>(3, c.data.size() - i));
        EXPECT_EQ(running.value(), c.expected);
    }
}

TEST(ArchiveFormat, MagicIsComparedWithoutCaseUpToItsNul) {
    const auto magic = [](const char* text, char tail) {
        char field[core::kArchiveMagicSize];
        // The tail is filled in first, then the text is copied with its NUL, so tail is what
        // remains behind the terminator.
        std::memset(field, tail, sizeof field);
        std::memcpy(field, text, std::strlen(text) + 1);
        return core::isArchiveMagic(field);
    };
    EXPECT_TRUE(magic("xcr File 1.00", 0));
    EXPECT_TRUE(magic("XCR FILE 1.00", 'z')) << "bytes after the NUL do not matter";
    EXPECT_FALSE(magic("xcr File 1.01", 0));
    EXPECT_FALSE(magic("xcr File 1.00 ", 0));
    EXPECT_FALSE(magic("xcr File", 0));
    char unterminated[core::kArchiveMagicSize];
    // The field holds no NUL at all; its first byte matches the magic and its second does not.
    std::memset(unterminated, 'x', sizeof unterminated);
    EXPECT_FALSE(core::isArchiveMagic(unterminated));
}

TEST(ArchiveFormat, RecordsHaveTheirFileSizesAndNamesAreTerminated) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    core::encodeArchiveHeader(out, 1, 2);
    EXPECT_EQ(bytes.size(), core::kArchiveHeaderSize);
    core::ArchiveEntry entry;
    std::memset(entry.name, 'n', sizeof entry.name);           // no terminator in memory
    std::memset(entry.sourcePath, 's', sizeof entry.sourcePath);
    entry.dataOffset = 0x11223344u;
    entry.verifyFlag = 1;
    core::encodeArchiveEntry(out, entry);
    EXPECT_EQ(bytes.size(), core::kArchiveHeaderSize + core::kArchiveEntrySize);

    // A record whose name fields hold no NUL at all is read with a terminator in the last byte.
    std::memset(bytes.data() + core::kArchiveHeaderSize, 'N', 2 * core::kArchiveNameSize);
    // Header and entry are read from one reader in file order, so the entry decodes properly only
    // if the header consumed exactly kArchiveHeaderSize bytes.
    platform::ByteReader in(bytes);
    core::ArchiveHeader header;
    core::ArchiveEntry back;
    ASSERT_TRUE(core::decodeArchiveHeader(in, header));
    ASSERT_TRUE(core::decodeArchiveEntry(in, back));
    EXPECT_EQ(std::strlen(back.name), core::kArchiveNameSize - 1);
    EXPECT_EQ(std::strlen(back.sourcePath), core::kArchiveNameSize - 1);
    // The numeric fields come after both names, so these values show that cutting the names did
    // not shift the read position.
    EXPECT_EQ(back.dataOffset, 0x11223344u);
    EXPECT_EQ(back.verifyFlag, 1);
}

// An image built by the data writer, then changed with the rewrites: every step keeps the layout
// that the file format requires.
void expectWellFormed(const core::ArchiveImage& image) {
    core::ArchiveImage reparsed;
    ASSERT_TRUE(core::parseArchiveImage(image.bytes, reparsed));
    EXPECT_EQ(reparsed.totalSize, image.bytes.size());
    // A running sum in 64 bits: each entry must start where the one before it ended, and the last
    // must end at the end of the file.
    uint64_t expected = core::archiveDataStart(reparsed.directory.size());
    for (const core::ArchiveEntry& entry : reparsed.directory) {
        EXPECT_EQ(entry.dataOffset, expected);
        expected += entry.dataSize;
    }
    EXPECT_EQ(expected, image.bytes.size());
}

// The index must be valid and the directory must match the bytes, since nothing is checked here.
std::vector<uint8_t> entryData(const core::ArchiveImage& image, size_t index) {
    const core::ArchiveEntry& e = image.directory[index];
    return std::vector<uint8_t>(image.bytes.begin() + e.dataOffset, image.bytes.begin() + e.dataOffset + e.dataSize);
}

TEST(ArchiveFormat, RewritesMoveDataAndOffsets) {
    core::ArchiveImage image;
    ASSERT_TRUE(core::parseArchiveImage(datakit::archiveFileBytes({}), image));
    EXPECT_EQ(image.bytes.size(), 28u);
    core::ArchiveEntry record;
    std::strcpy(record.name, "a.hro");
    const std::vector<uint8_t> a = {1, 2, 3}, b = {4, 5, 6, 7, 8}, c = {9}, big(40, 0xAB);
    core::archiveAddEntry(image, record, a);
    EXPECT_EQ(image.directory[0].dataOffset, 560u) << "the first entry follows one directory record";
    EXPECT_EQ(image.bytes.size(), 563u);
    std::strcpy(record.name, "b.hro");
    core::archiveAddEntry(image, record, b);
    std::strcpy(record.name, "c.hro");
    core::archiveAddEntry(image, record, c);
    expectWellFormed(image);

    // The record passed in is the image's own entry, still with the old size and checksum; both
    // must be worked out again from the new data. With three records data starts at 1624, so c
    // moves from 1632 to 1667 when b grows from 5 to 40 bytes.
    core::archiveReplaceEntry(image, 1, image.directory[1], big);
    expectWellFormed(image);
    EXPECT_EQ(entryData(image, 0), a);
    EXPECT_EQ(entryData(image, 1), big);
    EXPECT_EQ(entryData(image, 2), c);
    EXPECT_EQ(image.directory[1].checksum, core::archiveChecksum(big.data(), big.size()));

    core::archiveReplaceEntry(image, 1, image.directory[1], b);
    // One record fewer moves the data start from 1624 to 1092, so b lands at 1092 and c at 1097.
    core::archiveRemoveEntry(image, 0);
    expectWellFormed(image);
    EXPECT_STREQ(image.directory[0].name, "b.hro");
    EXPECT_EQ(entryData(image, 0), b);
    EXPECT_EQ(entryData(image, 1), c);
    // The higher index goes first, because removing entry 0 would renumber the other one.
    core::archiveRemoveEntry(image, 1);
    core::archiveRemoveEntry(image, 0);
    EXPECT_EQ(image.bytes, datakit::archiveFileBytes({})) << "back to the 28-byte empty archive";
}

}  // namespace
