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
    std::vector<std::vector<uint8_t>> stored;
    stored.reserve(entries.size());
    size_t total = core::archiveDataStart(entries.size());
    for (const ArchiveEntrySource& source : entries) {
        stored.push_back(source.data);
        if (source.coded) core::archiveCodeTable().codeBytes(stored.back().data(), stored.back().size());
        total += source.data.size();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    platform::ByteWriter out(bytes);
    core::encodeArchiveHeader(out, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(total));
    uint32_t offset = static_cast<uint32_t>(core::archiveDataStart(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntrySource& source = entries[i];
        core::ArchiveEntry record;
        const std::string& sourcePath = source.sourcePath.empty() ? source.name : source.sourcePath;
        source.name.copy(record.name, sizeof record.name - 1);
        sourcePath.copy(record.sourcePath, sizeof record.sourcePath - 1);
        record.dataOffset = offset;
        record.dataSize = static_cast<uint32_t>(stored[i].size());
        record.userValue = source.userValue;
        record.checksum = core::archiveChecksum(stored[i].data(), stored[i].size());
        record.verifyFlag = source.verify ? 1 : 0;
        record.codedFlag = source.coded ? 1 : 0;
        core::encodeArchiveEntry(out, record);
        offset += static_cast<uint32_t>(stored[i].size());
    }
    for (const std::vector<uint8_t>& data : stored) out.bytes(data.data(), data.size());
    return bytes;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveEntrySource>& entries) {
    const std::vector<uint8_t> bytes = archiveFileBytes(entries);
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool writeEmptyArchive(const std::string& path) { return writeArchive(path, {}); }

}  // namespace datakit
