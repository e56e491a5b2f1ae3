// Archives whose entries' data is not in directory order: every layout that opens must survive
// every rewrite, with each entry keeping its data.
#include "core/archive_manager.h"

#include "datakit/archive_writer.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using datakit::archiveTextEntry;

// One way of changing a closed archive, with the listing expected afterwards. The folder argument
// holds the source files, and apply returns the manager's own result.
struct Rewrite {
    const char* name;
    std::function<bool(core::ArchiveManager&, const std::string& archive, const std::string& folder)> apply;
    std::vector<std::string> expected;  // entry name = content, in directory order
};

TEST(ArchiveLayout, ShuffledDataSurvivesEveryRewrite) {
    const Rewrite rewrites[] = {
        {"remove", [](core::ArchiveManager& m, const std::string& a, const std::string&) { return m.removeFromArchive(a.c_str(), "B.txt"); },
         {"A.txt=alpha", "C.txt=charlie!"}},
        {"add", [](core::ArchiveManager& m, const std::string& a, const std::string& f) {
             return m.addToArchive(a.c_str(), (f + "/D.txt").c_str(), 0, true, true);
         },
         {"A.txt=alpha", "B.txt=bravo", "C.txt=charlie!", "D.txt=delta"}},
        {"replace by source path", [](core::ArchiveManager& m, const std::string& a, const std::string& f) {
             // The source path equals the one given to entry A below, so the call replaces that
             // entry in place; D.txt in the case above matches no entry and is appended.
             return m.addToArchive(a.c_str(), (f + "/A.txt").c_str(), 0, true, true);
         },
         {"A.txt=new alpha", "B.txt=bravo", "C.txt=charlie!"}},
        {"replace by name", [](core::ArchiveManager& m, const std::string& a, const std::string& f) {
             // The name is matched without case, and the entry is still listed as C.txt
             // afterwards.
             return m.replaceInArchive(a.c_str(), "c.TXT", (f + "/C.txt").c_str(), 0, true, true);
         },
         {"A.txt=alpha", "B.txt=bravo", "C.txt=new charlie"}},
    };
    for (const Rewrite& rewrite : rewrites) {
        // Each rewrite gets its own folder and a newly built archive, so no case sees the changes
        // of another.
        testsupport::TempFolder folder;
        folder.write("D.txt", "delta");
        folder.write("A.txt", "new alpha");
        folder.write("C.txt", "new charlie");
        std::vector<datakit::ArchiveEntrySource> entries = {archiveTextEntry("A.txt", "alpha", true), archiveTextEntry("B.txt", "bravo"),
                                                            archiveTextEntry("C.txt", "charlie!", true)};
        // addToArchive recognises an existing entry by its source path, not its name. Without this
        // line the replacing case could append a second A.txt.
        entries[0].sourcePath = folder / "A.txt";
        // Data stored C, A, B with gaps: the directory order is not the data order.
        const std::vector<uint8_t> bytes = datakit::archiveFileBytesInLayout(entries, {2, 0, 1}, 3);
        const std::string archive = folder / "Shuffled.xcr";
        ASSERT_TRUE(platform::writeFileAtomically(archive, bytes.data(), bytes.size()));

        core::ArchiveManager manager;
        manager.initArchiveManager();
        // The rewrite has to run before the archive is opened, because writers refuse an archive
        // that is open.
        ASSERT_TRUE(rewrite.apply(manager, archive, folder.path())) << rewrite.name << ": error " << manager.archiveLastError();
        const int32_t slot = manager.openArchive(archive.c_str(), false, false);
        ASSERT_GE(slot, 0) << rewrite.name << ": error " << manager.archiveLastError();
        std::vector<std::string> found;
        for (int16_t i = 0; i < manager.archiveEntryCount(slot); ++i) {
            const char* name = manager.archiveEntryName(slot, i);
            const int32_t handle = manager.openArchiveEntryInSlot(slot, name);  // verified entries check their sum
            // The size may be negative when the entry did not open; cast to size_t it would ask
            // for a huge string, so it is raised to 0.
            std::string text(static_cast<size_t>(std::max(0, manager.archiveEntrySize(handle))), '\0');
            // An unreadable entry becomes a marker in the listing, so the comparison below shows
            // which entry failed while the others are still checked.
            if (handle < 0 || manager.readArchiveEntry(handle, text.data(), static_cast<uint32_t>(text.size())) != static_cast<int32_t>(text.size())) {
                text = "<unreadable>";
            }
            manager.closeArchiveEntry(handle);
            found.push_back(std::string(name) + "=" + text);
        }
        manager.closeArchive(slot);
        EXPECT_EQ(found, rewrite.expected) << rewrite.name;
        // Written compact: the gaps are gone.
        uint64_t dataBytes = 0;
        // The content is what follows the '=': "A.txt=alpha" has 11 characters with '=' at 5,
        // which leaves 5 data bytes.
        for (const std::string& entry : found) dataBytes += entry.size() - entry.find('=') - 1;
        // After "remove", two records put the data start at 1092, and 5 + 8 bytes of data give a
        // file of 1105 bytes. A gap carried over from the shuffled layout would make it longer.
        EXPECT_EQ(static_cast<uint64_t>(platform::fileSize(archive)), core::archiveDataStart(found.size()) + dataBytes) << rewrite.name;
    }
}

}  // namespace
