/*
 * Drives ArchiveManager against real archive files in a temporary folder, checking results, error
 * codes and the bytes left on disk. The fixture initialises a manager before each test and builds
 * archives with the separate datakit writer, so the manager is not tested only against its own
 * output. Writers take the path of a closed archive, while reading goes from an open slot to an
 * entry handle and then to bounded reads. Tests therefore close an archive before they change it
 * and open it before they read entries. The last part damages a valid two-entry archive in one way
 * per case and expects a given error and detail.
 */
#include "core/archive_manager.h"

#include "datakit/archive_writer.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using datakit::ArchiveEntrySource;
using datakit::archiveTextEntry;

// A failed read is recorded but does not stop the test, which goes on with whatever bytes were
// read.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(platform::readWholeFile(path, bytes)) << path;
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
}

class ArchiveManagerTest : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on a ready
    // manager.
    void SetUp() override { ASSERT_TRUE(manager.initArchiveManager()); }

    // EXPECT is used because ASSERT cannot return from a function that has a result.
    std::string archive(const std::string& name, const std::vector<ArchiveEntrySource>& entries) {
        const std::string path = folder / name;
        EXPECT_TRUE(datakit::writeArchive(path, entries));
        return path;
    }

    // The whole content of an entry read through a handle, or "<error N>".
    std::string readEntry(const std::string& archivePath, const char* name) {
        // The archive must already be open in a slot; this opens and closes only the entry.
        const int32_t handle = manager.openArchiveEntry(archivePath.c_str(), name);
        if (handle < 0) return "<error " + std::to_string(manager.archiveLastError()) + ">";
        std::string text(static_cast<size_t>(manager.archiveEntrySize(handle)), '\0');
        const int32_t got = manager.readArchiveEntry(handle, text.data(), static_cast<uint32_t>(text.size()));
        manager.closeArchiveEntry(handle);
        return got == static_cast<int32_t>(text.size()) ? text : "<short>";
    }

    // Every entry's content by opening the archive, which must be well formed on disk.
    std::vector<std::string> contents(const std::string& path) {
        // The file is parsed on its own first, so a broken layout shows up even if the manager
        // would read it without complaint.
        core::ArchiveImage image;
        EXPECT_TRUE(core::parseArchiveImage(fileBytes(path), image));
        EXPECT_EQ(image.totalSize, image.bytes.size());
        uint64_t expected = core::archiveDataStart(image.directory.size());
        for (const core::ArchiveEntry& entry : image.directory) {
            EXPECT_EQ(entry.dataOffset, expected);
            // The sum covers the bytes as they are stored, so for a coded entry it is taken over
            // the coded form.
            EXPECT_EQ(entry.checksum, core::archiveChecksum(&image.bytes[entry.dataOffset], entry.dataSize));
            expected += entry.dataSize;
        }
        EXPECT_EQ(expected, image.bytes.size());
        std::vector<std::string> result;
        const int32_t slot = manager.openArchive(path.c_str(), false, false);
        EXPECT_GE(slot, 0);
        for (int16_t i = 0; i < manager.archiveEntryCount(slot); ++i) {
            // Entries are opened by name, so when two share a name the first one's content is
            // listed twice.
            result.push_back(readEntry(path, manager.archiveEntryName(slot, i)));
        }
        // Without this the next writer call on the same path would be refused as already open. For
        // the same reason, callers must not have the archive open when they call contents.
        manager.closeArchive(slot);
        return result;
    }

    // Members are destroyed in reverse order, so the manager goes before the folder whose files it
    // opened.
    testsupport::TempFolder folder;
    core::ArchiveManager manager;
};

TEST_F(ArchiveManagerTest, AddReplaceRemoveKeepTheFormatAndTheData) {
    const std::string path = archive("Heroes.xcr", {});
    EXPECT_EQ(fileBytes(path).size(), 28u);
    const std::string ann = folder.write("Ann.hro", "annals");
    const std::string bob = folder.write("Bob.hro", "bob");
    const std::string cid = folder.write("sub/Cid.hro", "cid's record");

    ASSERT_TRUE(manager.addToArchive(path.c_str(), ann.c_str(), 0, true, true));
    EXPECT_EQ(fileBytes(path).size(), 560u + 6) << "the first entry's data starts at 560";
    ASSERT_TRUE(manager.addToArchive(path.c_str(), bob.c_str(), 0, true, true));
    // The last argument chooses coding: false here leaves the text findable in the file, while the
    // true used for Ann.hro does not.
    ASSERT_TRUE(manager.addToArchive(path.c_str(), cid.c_str(), 7, true, false));
    EXPECT_EQ(contents(path), (std::vector<std::string>{"annals", "bob", "cid's record"}));
    EXPECT_NE(folder.read("Heroes.xcr").find("cid's record"), std::string::npos) << "stored plain";
    EXPECT_EQ(folder.read("Heroes.xcr").find("annals"), std::string::npos) << "stored coded";

    // The same source path again replaces its entry, growing and then shrinking it.
    folder.write("Bob.hro", std::string(3000, 'B'));
    ASSERT_TRUE(manager.addToArchive(path.c_str(), bob.c_str(), 0, true, true));
    EXPECT_EQ(contents(path), (std::vector<std::string>{"annals", std::string(3000, 'B'), "cid's record"}));
    folder.write("Bob.hro", "b");
    ASSERT_TRUE(manager.addToArchive(path.c_str(), bob.c_str(), 0, true, true));
    EXPECT_EQ(contents(path), (std::vector<std::string>{"annals", "b", "cid's record"}));

    // Removal finds the name without regard to case; the second attempt fails because the entry is
    // gone by then.
    ASSERT_TRUE(manager.removeFromArchive(path.c_str(), "ANN.HRO"));
    EXPECT_EQ(contents(path), (std::vector<std::string>{"b", "cid's record"}));
    EXPECT_FALSE(manager.removeFromArchive(path.c_str(), "Ann.hro"));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorEntry);
    ASSERT_TRUE(manager.removeFromArchive(path.c_str(), "Cid.hro"));
    ASSERT_TRUE(manager.removeFromArchive(path.c_str(), "Bob.hro"));
    // The comparison covers every byte, so the header must also have returned to its state in a
    // new archive, not just the length.
    EXPECT_EQ(fileBytes(path), datakit::archiveFileBytes({})) << "the empty archive again";
}

TEST_F(ArchiveManagerTest, SameNameFromTwoSourcesCoexistsAndTheFirstIsOpened) {
    const std::string path = archive("Heroes.xcr", {});
    const std::string one = folder.write("one/X.hro", "first");
    const std::string two = folder.write("two/X.hro", "second");
    ASSERT_TRUE(manager.addToArchive(path.c_str(), one.c_str(), 0, true, true));
    ASSERT_TRUE(manager.addToArchive(path.c_str(), two.c_str(), 0, true, true));
    // Both records are there; opening either by its name finds the first.
    EXPECT_EQ(contents(path), (std::vector<std::string>{"first", "first"}));
    // contents closed the archive, and it is opened again before the lookup.
    ASSERT_GE(manager.openArchive(path.c_str(), false, false), 0);
    EXPECT_TRUE(manager.archiveContains(path.c_str(), two.c_str())) << "found by source path";
}

TEST_F(ArchiveManagerTest, TamperedEntryIsRefusedOnlyWhenVerified) {
    ArchiveEntrySource checked = archiveTextEntry("Checked.txt", "intact data", true);
    ArchiveEntrySource loose = archiveTextEntry("Loose.txt", "loose data");
    // Only the verify setting decides whether opening an entry checks its sum; this one opens even
    // when damaged.
    loose.verify = false;
    const std::string path = archive("Data.xcr", {checked, loose});
    ASSERT_GE(manager.openArchive(path.c_str(), false, false), 0);
    EXPECT_EQ(readEntry(path, "checked.txt"), "intact data") << "coded entries read back plain";

    std::vector<uint8_t> bytes = fileBytes(path);
    // Data starts at 28 + 2 * 532 = 1092, so this is byte 1095, the fourth of Checked.txt. A
    // single flipped bit always changes an XOR sum.
    bytes[core::archiveDataStart(2) + 3] ^= 0x40;    // inside Checked.txt
    bytes[bytes.size() - 1] ^= 0x01;                // inside Loose.txt
    // The archive stays open while its file changes. The damage is still noticed, so entry data
    // comes from the file and is not kept from when the archive was opened.
    writeBytes(path, bytes);
    EXPECT_EQ(manager.openArchiveEntry(path.c_str(), "Checked.txt"), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorChecksum);

    const int32_t handle = manager.openArchiveEntry(path.c_str(), "Loose.txt");
    ASSERT_GE(handle, 0);
    // An explicit check reports the damage although opening did not. It has to go through the
    // whole entry, so the next read shows that the position was put back to the start.
    EXPECT_FALSE(manager.verifyArchiveEntry(handle));
    char first = 0;
    EXPECT_EQ(manager.readArchiveEntry(handle, &first, 1), 1) << "verifying keeps the read position";
    EXPECT_EQ(first, 'l');
}

TEST_F(ArchiveManagerTest, ReadsStayInsideTheEntry) {
    const std::string path = archive("Data.xcr", {archiveTextEntry("A.txt", "0123456789", true),
                                                  archiveTextEntry("B.txt", "after")});
    ASSERT_GE(manager.openArchive(path.c_str(), false, false), 0);
    const int32_t handle = manager.openArchiveEntry(path.c_str(), "A.txt");
    ASSERT_GE(handle, 0);
    // 28 + 2 * 532 = 1092. Seeks answer with positions in the archive file, not in the entry, so
    // the expected values are built on this.
    const int64_t start = core::archiveDataStart(2);
    char buffer[16];

    // Mode 0 counts from the entry's start, giving 1096 and leaving 6 of the 10 bytes.
    EXPECT_EQ(manager.seekArchiveEntry(handle, 4, 0), start + 4);
    std::memset(buffer, 'x', sizeof buffer);
    // Asking for 7 of the remaining 6 bytes is refused as a whole: nothing is delivered in part,
    // and the caller's old buffer content does not survive.
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 7), core::kArchiveErrorPastEnd);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorPastEnd);
    EXPECT_EQ(std::string(buffer, 7), std::string(7, '\0')) << "the buffer is zeroed";
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 6), 6) << "the position did not move";
    EXPECT_EQ(std::string(buffer, 6), "456789");

    EXPECT_EQ(manager.seekArchiveEntry(handle, 0, 2), start + 10);
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 1), core::kArchiveErrorPastEnd);
    // Mode 2 counts backwards from the end, so a positive 3 means three bytes before it: 1092 + 10
    // - 3 = 1099.
    EXPECT_EQ(manager.seekArchiveEntry(handle, 3, 2), start + 7);
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");

    // A position before the entry's data (here inside the directory) reads nothing.
    EXPECT_EQ(manager.seekArchiveEntry(handle, -1, 0), start - 1);
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 2), core::kArchiveErrorPastEnd);
    // Mode 1 is relative to the current position: 1091 + 1 = 1092, which also shows that the
    // refused read did not move it.
    EXPECT_EQ(manager.seekArchiveEntry(handle, 1, 1), start);
    // An unknown mode leaves the position alone, as the later read from the entry's first byte
    // shows.
    EXPECT_EQ(manager.seekArchiveEntry(handle, 0, 3), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorSeekMode);

    // A file cut short under an open coded entry: the read answers what it actually got.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(start + 4));
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    EXPECT_TRUE(manager.closeArchiveEntry(handle));
    EXPECT_EQ(manager.readArchiveEntry(handle, buffer, 1), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorEntry);
    EXPECT_TRUE(manager.closeArchiveEntry(handle)) << "closing a closed handle is harmless";
}

TEST_F(ArchiveManagerTest, OrdinaryOpensNeverTakeTheLastSlot) {
    std::vector<std::string> paths;
    for (int i = 0; i < core::kArchiveSlots; ++i) {
        paths.push_back(archive("A" + std::to_string(i) + ".xcr", {}));
    }
    for (int i = 0; i < core::kArchiveSlots - 1; ++i) {
        // Slots are handed out from the lowest free one, so the i-th open returns i. The loop
        // stops one short of the last slot.
        ASSERT_EQ(manager.openArchive(paths[static_cast<size_t>(i)].c_str(), false, false), i);
    }
    EXPECT_EQ(manager.openArchive(paths.back().c_str(), false, false), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorNoSlot);
    const std::string source = folder.write("New.hro", "new");
    // All ordinary slots are taken, yet the writer succeeds, because the last slot is kept for it.
    // It must release that slot again, or the next write would find none.
    EXPECT_TRUE(manager.addToArchive(paths.back().c_str(), source.c_str(), 0, true, true));
    EXPECT_EQ(manager.archiveEntryCount(core::kArchiveSlots - 1), -1) << "the writer closed its slot";
    // With the second argument true the caller may take the reserved slot.
    EXPECT_EQ(manager.openArchive(paths.back().c_str(), true, false), core::kArchiveSlots - 1);
}

TEST_F(ArchiveManagerTest, NamingOpeningTwiceAndWritersOnOpenArchives) {
    const std::string path = archive("Sounds.xcr", {archiveTextEntry("Hit.wav", "wave")});
    // The archive is opened by its bare name below, which resolves only from this working folder.
    testsupport::ScopedWorkingFolder here(folder.path());
    const int32_t slot = manager.openArchive("Sounds.xcr", false, true);
    ASSERT_EQ(slot, 0);
    // Archive names are compared without case, so a different spelling does not give a second slot
    // for the same file.
    EXPECT_EQ(manager.openArchive("SOUNDS.XCR", false, false), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorAlreadyOpen);
    EXPECT_EQ(manager.archiveEntrySizeByName("sounds.xcr", "HIT.WAV"), 4);
    EXPECT_EQ(manager.archiveEntrySizeByName("sounds.xcr", "Miss.wav"), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorEntry);

    const std::vector<uint8_t> before = fileBytes(path);
    const std::string source = folder.write("Other.wav", "x");
    // The refusal comes before anything is written, which the byte comparison below confirms for
    // both writers.
    EXPECT_FALSE(manager.addToArchive("Sounds.xcr", source.c_str(), 0, true, true));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorAlreadyOpen);
    EXPECT_FALSE(manager.removeFromArchive("Sounds.xcr", "Hit.wav"));
    EXPECT_EQ(fileBytes(path), before);

    EXPECT_TRUE(manager.closeArchiveByName("Sounds.xcr"));
    EXPECT_FALSE(manager.closeArchiveByName("Sounds.xcr"));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorOpen);
    // The archive is closed by now, so the failures that follow come from a missing archive and
    // then a missing source file; both give the same code.
    EXPECT_FALSE(manager.addToArchive("Missing.xcr", source.c_str(), 0, true, true));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorOpen);
    EXPECT_FALSE(manager.addToArchive("Sounds.xcr", "Missing.wav", 0, true, true));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorOpen);
    EXPECT_EQ(fileBytes(path), before);

    // This ends the manager's ready state as well as closing its slots, so the next open fails as
    // not ready, not for want of a file.
    manager.closeAllArchives();
    EXPECT_EQ(manager.openArchive("Sounds.xcr", false, false), -1);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorNotReady);
}

TEST_F(ArchiveManagerTest, CodingTempFileGoesToThePrivateTemporaryFolder) {
    // A folder in the way of "tempfile.xcr" in the working folder does not matter...
    const std::string path = archive("Heroes.xcr", {});
    const std::string source = folder.write("A.hro", "hero");
    // A folder with this name would block creating a file there, so success shows that the coded
    // copy is not made in the working folder.
    folder.makeFolder("work/tempfile.xcr");
    testsupport::ScopedWorkingFolder here(folder / "work");
    EXPECT_TRUE(manager.addToArchive(path.c_str(), source.c_str(), 0, true, true));

    // ... but one in the private temporary folder stops the coded write with 3001.
    folder.makeFolder("private/tempfile.xcr");
    platform::setTempFolderOverride(folder / "private");
    const std::vector<uint8_t> before = fileBytes(path);
    // The temporary copy must be made before the archive is touched, since the archive has to be
    // unchanged after the failure.
    EXPECT_FALSE(manager.addToArchive(path.c_str(), source.c_str(), 0, true, true));
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorOpen);
    // The checks above are EXPECTs, so this line is reached after a failed one too and the
    // override does not leak into later tests.
    platform::setTempFolderOverride("");
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(ArchiveManagerTest, OutOfMemoryForTheDirectoryGives3002) {
    const std::string path = archive("Data.xcr", {archiveTextEntry("A", "a")});
    // The hook makes every allocation that consults it fail. It is taken out again before the
    // second open, which has to succeed.
    platform::setAllocFaultHook([](size_t, void*) { return true; });
    EXPECT_EQ(manager.openArchive(path.c_str(), false, false), -1);
    platform::setAllocFaultHook(nullptr);
    EXPECT_EQ(manager.archiveLastError(), core::kArchiveErrorMemory);
    // Slot 0 is returned again, so the failed open did not leave it marked as used.
    EXPECT_EQ(manager.openArchive(path.c_str(), false, false), 0) << "the failed slot was not kept";
}

TEST_F(ArchiveManagerTest, ExtractCopiesThePlainBytes) {
    // The content is 2503 bytes, and "end" marks its tail, so a copy that dropped its last piece
    // would be noticed.
    const std::string path = archive("Items.xcr", {archiveTextEntry("Items.xml", std::string(2500, 'i') + "end", true)});
    const std::string target = core::tempDataFilePath();
    EXPECT_NE(target.find("Tempfile.dat"), std::string::npos);
    // The archive is not open beforehand: the function opens it, copies the entry and closes it,
    // as the check on slot 0 shows.
    ASSERT_TRUE(core::extractArchiveEntry(manager, path.c_str(), "items.xml", target));
    std::vector<unsigned char> copy;
    ASSERT_TRUE(platform::readWholeFile(target, copy));
    EXPECT_EQ(std::string(copy.begin(), copy.end()), std::string(2500, 'i') + "end");
    EXPECT_EQ(manager.archiveEntryCount(0), -1) << "the archive was closed again";
    EXPECT_FALSE(core::extractArchiveEntry(manager, path.c_str(), "Missing.xml", target));
    // The path comes from tempDataFilePath and not from the fixture's folder, so the test deletes
    // the copy itself.
    platform::deleteFile(target);
}

// Malformed archives are refused with a code and never crash.
struct Malformed {
    const char* name;
    // A plain function pointer, so the lambdas given here cannot capture anything.
    void (*damage)(std::vector<uint8_t>& bytes);
    int32_t error;
    // For directory errors this is the one-based number of the first record that cannot be
    // accepted, and 0 otherwise.
    int32_t detail;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const Malformed& c, std::ostream* out) { *out << c.name; }

// Writes the low byte first, as the file stores numbers: 3 becomes 03 00 00 00. The four bytes
// must already exist, since the vector is not grown.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
// 28 + 532 = 560. Within a record the data offset is at 512 and the data size at 516, after the
// two name fields.
constexpr size_t kRecord1 = core::kArchiveHeaderSize + core::kArchiveEntrySize;  // second record

class ArchiveMalformed : public ArchiveManagerTest, public testing::WithParamInterface<Malformed> {};

TEST_P(ArchiveMalformed, IsRefused) {
    // The undamaged file has 1104 bytes: data starts at 1092, with A.txt there and B.txt at 1096.
    std::vector<uint8_t> bytes =
        datakit::archiveFileBytes({archiveTextEntry("A.txt", "aaaa"), archiveTextEntry("B.txt", "bbbbbbbb")});
    GetParam().damage(bytes);
    const std::string path = folder / "Bad.xcr";
    writeBytes(path, bytes);
    EXPECT_EQ(manager.openArchive(path.c_str(), false, false), GetParam().error == 0 ? 0 : -1);
    EXPECT_EQ(manager.archiveLastError(), GetParam().error);
    EXPECT_EQ(manager.archiveErrorDetail(), GetParam().detail);
}

// The limits follow from that file. Three records would need 1624 bytes, so the third is the first
// that does not fit, and the detail is 3. An offset of 600 lies before 1092, and a size of 9 at
// 1096 ends at 1105, one past the end. The wrapping count gives 9152 in 32 bits, so the size must
// be computed more widely or checked record by record.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveMalformed,
    testing::Values(
        Malformed{"ShorterThanTheHeader", [](std::vector<uint8_t>& b) { b.resize(27); }, core::kArchiveErrorRead, 0},
        Malformed{"WrongMagic", [](std::vector<uint8_t>& b) { b[4] = '2'; }, core::kArchiveErrorMagic, 0},
        Malformed{"UpperCaseMagicIsFine", [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "XCR FILE", 8); }, 0, 0},
        // 8073264 records of 532 bytes wrap a 32-bit size to a few kilobytes.
        Malformed{"CountWhoseDirectorySizeWraps", [](std::vector<uint8_t>& b) { putU32(b, 20, 8073264u); },
                  core::kArchiveErrorRead, 3},
        Malformed{"CountOneMoreThanFits", [](std::vector<uint8_t>& b) { putU32(b, 20, 3); }, core::kArchiveErrorRead, 3},
        Malformed{"DirectoryCutShort", [](std::vector<uint8_t>& b) { b.resize(kRecord1 + 100); },
                  core::kArchiveErrorRead, 2},
        Malformed{"DataBeforeTheDataRegion", [](std::vector<uint8_t>& b) { putU32(b, kRecord1 + 512, 600); },
                  core::kArchiveErrorRead, 2},
        Malformed{"DataPastTheEnd", [](std::vector<uint8_t>& b) { putU32(b, kRecord1 + 516, 9); },
                  core::kArchiveErrorRead, 2},
        Malformed{"OffsetPlusSizeWraps32Bits",
                  [](std::vector<uint8_t>& b) {
                      // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like an end inside
                      // the file; the sum has to be tested without wrapping.
                      putU32(b, kRecord1 + 512, 0xFFFFFFF0u);
                      putU32(b, kRecord1 + 516, 0x20u);
                  },
                  core::kArchiveErrorRead, 2},
        Malformed{"NamesWithoutTerminatorAreCut",
                  [](std::vector<uint8_t>& b) { std::memset(&b[core::kArchiveHeaderSize], 'x', 512); }, 0, 0}),
    [](const testing::TestParamInfo<Malformed>& param) { return std::string(param.param.name); });

}  // namespace
