/*
 * Lays out archive files in memory and writes them to disk. The full layout function takes the
 * storage order and the gap; the plain one calls it with the entries' own order and no gap, and
 * the file writers build on that. Coding comes first, then the offsets, then the header and
 * directory, which need both, and the data last.
 */
#include "datakit/archive_writer.h"

#include "core/archive_format.h"
#include "platform/files.h"

namespace datakit {

ArchiveEntrySource archiveTextEntry(std::string name, std::string_view text, bool coded) {
    ArchiveEntrySource entry;
    entry.name = std::move(name);
    entry.data.assign(text.begin(), text.end());
    entry.coded = coded;
    return entry;
}

std::vector<uint8_t> archiveFileBytes(const std::vector<ArchiveEntrySource>& entries) {
    std::vector<size_t> order(entries.size());
    // The identity order: data is stored in directory order.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    return archiveFileBytesInLayout(entries, order, 0);
}

std::vector<uint8_t> archiveFileBytesInLayout(const std::vector<ArchiveEntrySource>& entries,
                                              const std::vector<size_t>& dataOrder, size_t gap) {
    std::vector<std::vector<uint8_t>> stored;
    stored.reserve(entries.size());
    for (const ArchiveEntrySource& source : entries) {
        // A copy, since coding works in place and the caller's entries must stay plain.
        stored.push_back(source.data);
        if (source.coded) core::archiveCodeTable().codeBytes(stored.back().data(), stored.back().size());
    }
    // Where each entry's data goes: in dataOrder, each after `gap` zero bytes.
    std::vector<uint32_t> offsets(entries.size(), 0);
    size_t total = core::archiveDataStart(entries.size());
    for (size_t index : dataOrder) {
        // The gap comes before the data, also for the first entry. With sizes 10 and 20, order {1,
        // 0} and gap 4, entry 1 lies at start + 4, entry 0 at start + 28, and the total is start +
        // 38.
        total += gap;
        offsets[index] = static_cast<uint32_t>(total);
        total += stored[index].size();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    platform::ByteWriter out(bytes);
    core::encodeArchiveHeader(out, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(total));
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntrySource& source = entries[i];
        core::ArchiveEntry record;
        const std::string& sourcePath = source.sourcePath.empty() ? source.name : source.sourcePath;
        // Longer names are cut to leave the last byte alone; `copy` adds no terminator itself.
        source.name.copy(record.name, sizeof record.name - 1);
        sourcePath.copy(record.sourcePath, sizeof record.sourcePath - 1);
        record.dataOffset = offsets[i];
        record.dataSize = static_cast<uint32_t>(stored[i].size());
        record.userValue = source.userValue;
        // Taken over the stored bytes, so for a coded entry over the coded form.
        record.checksum = core::archiveChecksum(stored[i].data(), stored[i].size());
        record.verifyFlag = source.verify ? 1 : 0;
        record.codedFlag = source.coded ? 1 : 0;
        core::encodeArchiveEntry(out, record);
    }
    // Must repeat the order and gaps of the offset loop, or the directory points at the wrong
    // bytes.
    for (size_t index : dataOrder) {
        out.zeros(gap);
        out.bytes(stored[index].data(), stored[index].size());
    }
    return bytes;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveEntrySource>& entries) {
    const std::vector<uint8_t> bytes = archiveFileBytes(entries);
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool writeEmptyArchive(const std::string& path) { return writeArchive(path, {}); }

}  // namespace datakit
