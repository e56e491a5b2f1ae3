// Archive directories and entry reads from arbitrary file bytes, and the rewrites of whatever
// parses.
#include "core/archive_format.h"
#include "core/archive_manager.h"
#include "fuzz_files.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs each input through two independent paths: the manager opens it as a file, reads, seeks and
// verifies its entries, then closes everything; after that the same bytes are parsed into an
// in-memory image whose entries are replaced, removed and added. No result is compared, so only a
// crash or a sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);

    static core::ArchiveManager manager;
    manager.initArchiveManager();
    const int32_t slot = manager.openArchive(path.c_str(), false, false);
    const int16_t count = manager.archiveEntryCount(slot);
    for (int16_t i = 0; i < count && i < 64; ++i) {
        const int32_t handle = manager.openArchiveEntryInSlot(slot, manager.archiveEntryName(slot, i));
        if (handle < 0) continue;
        uint8_t buffer[700];
        while (manager.readArchiveEntry(handle, buffer, sizeof buffer) > 0) {
        }
        // Offsets start at -200 and turn positive from entry 6 (6 * 37 - 200 = 22), so seeks go
        // both ways.
        const int64_t back = static_cast<int64_t>(i) * 37 - 200;
        for (int mode = 0; mode < 4; ++mode) {
            manager.seekArchiveEntry(handle, back, mode);
            // The length is 0 to 8 bytes; entries 0, 9 and 18 ask for none.
            manager.readArchiveEntry(handle, buffer, static_cast<uint32_t>(i % 9));
        }
        manager.verifyArchiveEntry(handle);
        manager.closeArchiveEntry(handle);
    }
    // An index of count is one past the last entry.
    manager.archiveEntryName(slot, count);
    manager.closeAllArchives();

    core::ArchiveImage image;
    if (core::parseArchiveImage(std::vector<uint8_t>(data, data + size), image) &&
        image.totalSize == image.bytes.size()) {
        if (!image.directory.empty()) {
            core::archiveReplaceEntry(image, image.directory.size() / 2, image.directory[0],
                                     std::vector<uint8_t>(data, data + (size % 50)));
            core::archiveRemoveEntry(image, 0);
        }
        core::ArchiveEntry record;
        core::archiveAddEntry(image, record, std::vector<uint8_t>(data, data + (size % 7)));
    }
    return 0;
}
