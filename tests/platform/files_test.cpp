/*
 * Runs the file layer against real files in a temporary folder: reading lines, opening with access
 * and sharing rules, copying, replacing and searching. Each test that needs files on disk makes
 * its own folder, so none depends on what another left behind. Contents are put down first, then
 * opened by path through the layer, and the outcome is compared with literal text or sizes. The
 * memory-backed file goes through the same path-based calls as the files on disk.
 */
#include "platform/files.h"
#include "platform/memory_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testsupport::TempFolder;

TEST(Stream, TextModeFoldsCrLfButBinaryModeKeepsIt) {
    TempFolder root;
    // The input holds a pair, a lone CR, an empty line and a last line with no ending: only the
    // pairs are folded, and the unfinished line is still returned.
    const std::string path = root.write("a.txt", "one\r\ntwo\rthree\r\n\r\nlast");
    auto text = platform::Stream::open(path, "r");
    ASSERT_TRUE(text);
    char line[64];
    std::vector<std::string> lines;
    while (text->gets(line, sizeof line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\rthree\n", "\n", "last"}));

    auto binary = platform::Stream::open(path, "rb");
    ASSERT_TRUE(binary);
    ASSERT_TRUE(binary->gets(line, sizeof line));
    EXPECT_STREQ(line, "one\r\n");
}

TEST(Stream, GetsStopsAtTheBufferSizeLikeFgets) {
    TempFolder root;
    const std::string path = root.write("long.txt", "abcdefgh\n");
    auto stream = platform::Stream::open(path, "r");
    ASSERT_TRUE(stream);
    // Four bytes hold three characters and a NUL, so the nine characters come in three pieces. The
    // last piece, g, h and the newline, fills the buffer exactly, and only the call after it
    // reports the end.
    char part[4];
    ASSERT_TRUE(stream->gets(part, sizeof part));
    EXPECT_STREQ(part, "abc");
    ASSERT_TRUE(stream->gets(part, sizeof part));
    EXPECT_STREQ(part, "def");
    ASSERT_TRUE(stream->gets(part, sizeof part));
    EXPECT_STREQ(part, "gh\n");
    EXPECT_EQ(stream->gets(part, sizeof part), nullptr);
}

TEST(File, SharingModesRefuseConflictingOpens) {
    TempFolder root;
    const std::string path = root.write("data.bin", "12345");
    using platform::Access, platform::Share, platform::Disposition;
    platform::File reader1, reader2, writer;
    ASSERT_TRUE(reader1.open(path, Access::Read, Share::Read, Disposition::OpenExisting));
    EXPECT_TRUE(reader2.open(path, Access::Read, Share::Read, Disposition::OpenExisting));
    // The writer asks to share with nobody while two readers hold the file, so it is refused until
    // both have closed.
    EXPECT_FALSE(writer.open(path, Access::ReadWrite, Share::None, Disposition::OpenAlways));
    reader1.close();
    reader2.close();
    ASSERT_TRUE(writer.open(path, Access::ReadWrite, Share::None, Disposition::OpenAlways));
    // The roles are now reversed: the reader is willing to share, but the open writer is not, and
    // that is enough to refuse it.
    EXPECT_FALSE(reader1.open(path, Access::Read, Share::Read, Disposition::OpenExisting));
    // OpenAlways keeps what an existing file holds, here the five bytes written at the start.
    EXPECT_EQ(writer.size(), 5);
}

TEST(File, CreationDispositions) {
    TempFolder root;
    using platform::Access, platform::Share, platform::Disposition;
    platform::File file;
    EXPECT_FALSE(file.open(root / "missing", Access::Read, Share::Read, Disposition::OpenExisting));
    // OpenAlways makes the missing file, where OpenExisting above had to fail.
    ASSERT_TRUE(file.open(root / "new", Access::ReadWrite, Share::None, Disposition::OpenAlways));
    EXPECT_EQ(file.write("abcdef", 6), 6);
    file.close();
    // CreateAlways empties the file on opening, so the six bytes are gone before anything is
    // written.
    ASSERT_TRUE(file.open(root / "new", Access::Write, Share::None, Disposition::CreateAlways));
    EXPECT_EQ(file.size(), 0);
    file.close();
    EXPECT_FALSE(file.open(root.path(), Access::Read, Share::Read, Disposition::OpenExisting)) << "a folder is no file";
}

TEST(Files, CopyAndAtomicWrite) {
    TempFolder root;
    const std::string from = root.write("from.dat", "new");
    const std::string to = root.write("to.dat", "old");
    // The last argument forbids replacing an existing target. The refusal must also leave the old
    // contents as they were.
    EXPECT_FALSE(platform::copyFile(from, to, true));
    EXPECT_EQ(root.read("to.dat"), "old");
    EXPECT_TRUE(platform::copyFile(from, to, false));
    EXPECT_EQ(root.read("to.dat"), "new");
    EXPECT_TRUE(platform::copyFile(from, root / "fresh.dat", true));
    EXPECT_FALSE(platform::copyFile(root / "none", root / "x.dat", false));

    ASSERT_TRUE(platform::writeFileAtomically(root / "Settings.dat", "abc", 3));
    EXPECT_EQ(root.read("Settings.dat"), "abc");
    // The finished write must leave no temporary file beside the target.
    EXPECT_FALSE(platform::fileExists(root / "Settings.dat.tmp"));
}

TEST(FolderSearch, ListsMatchesSortedWithoutRegardToCase) {
    TempFolder root;
    for (const char* name : {"b.xcr", "C.xcr", "a.XCR", "skip.txt"}) root.write(std::string("Packs/") + name, "x");
    root.makeFolder("Packs/Dir.xcr");
    platform::FolderSearch search;
    platform::FindData found;
    std::vector<std::string> names;
    // The pattern uses backslashes and a differently cased folder name, and must still find Packs.
    for (bool more = search.first(root.path() + "\\PACKS\\*.xcr", found); more; more = search.next(found)) {
        names.emplace_back(found.name);
        // Folders match the pattern like files do, and only the attribute tells them apart.
        EXPECT_EQ(std::string(found.name) == "Dir.xcr", (found.attributes & platform::kAttrDirectory) != 0);
    }
    // Comparing plain bytes would put C.xcr first, since capitals come before small letters in
    // ASCII.
    EXPECT_EQ(names, (std::vector<std::string>{"a.XCR", "b.xcr", "C.xcr", "Dir.xcr"}));
    EXPECT_FALSE(search.first(root.path() + "\\Missing\\*.xcr", found));
    // After a first that found nothing, next must answer false as well.
    EXPECT_FALSE(search.next(found));
}

TEST(MemoryFile, EveryOpenReadsTheCurrentContents) {
    platform::MemoryFile memory;
    ASSERT_TRUE(memory.valid());
    ASSERT_TRUE(memory.assign("first line\r\nsecond", 18));
    auto text = platform::Stream::open(memory.path(), "r");
    ASSERT_TRUE(text);
    char line[64];
    ASSERT_TRUE(text->gets(line, sizeof line));
    EXPECT_STREQ(line, "first line\n");

    // Shorter contents replace the longer ones entirely.
    ASSERT_TRUE(memory.assign("ab", 2));
    // The first stream is still open here, and a new open must see the two new bytes with no
    // remainder of the former eighteen.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(platform::readWholeFile(memory.path(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab");
    EXPECT_EQ(platform::fileSize(memory.path()), 2);
    // No data with length 0 is a valid way to empty the file; its path goes on existing with size
    // 0.
    ASSERT_TRUE(memory.assign(nullptr, 0));
    EXPECT_TRUE(platform::fileExists(memory.path()));
    EXPECT_EQ(platform::fileSize(memory.path()), 0);
}
