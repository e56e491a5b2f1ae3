#pragma once
// Writes ".xcr" archives: header, directory and the entries' data back to back, with the game's
// own code table and checksum (app/archive_format.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

struct ArchiveEntrySource {
    std::string name;              // the entry name (file name with extension)
    std::vector<uint8_t> data;     // the plain bytes; coded on writing when `coded` is set
    std::string sourcePath;        // recorded as the entry's source path; empty: the name
    bool verify = true;            // the checksum is tested on every open
    bool coded = false;
    uint32_t userValue = 0;
};

// An entry from text.
ArchiveEntrySource archiveTextEntry(std::string name, std::string_view text, bool coded = false);

// The bytes of a whole archive holding the entries in order.
std::vector<uint8_t> archiveFileBytes(const std::vector<ArchiveEntrySource>& entries);
// The same archive with the entries' data stored in another order (dataOrder lists every entry
// index once, the first stored first), each after `gap` zero bytes: a layout that the game
// accepts although its own writers never make it.
std::vector<uint8_t> archiveFileBytesInLayout(const std::vector<ArchiveEntrySource>& entries,
                                              const std::vector<size_t>& dataOrder, size_t gap);

bool writeArchive(const std::string& path, const std::vector<ArchiveEntrySource>& entries);
bool writeEmptyArchive(const std::string& path);

}  // namespace datakit
