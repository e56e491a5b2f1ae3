#pragma once
// The ".xcr" archive file: a 28-byte header, a directory of 532-byte entry records and the
// entries' data (written back to back in directory order; read wherever the records point). Also the byte-substitution table through which
// entries may be stored coded, the entry checksum, and the three rewrites (add, replace,
// remove) as transformations of a whole archive image in memory.
#include "platform/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core {

constexpr char kArchiveMagic[] = "xcr File 1.00";
constexpr uint32_t kArchiveMagicSize = 20;
constexpr uint32_t kArchiveHeaderSize = 28;
constexpr uint32_t kArchiveEntrySize = 532;
constexpr uint32_t kArchiveNameSize = 256;

struct ArchiveHeader {
    char magic[kArchiveMagicSize] = {};
    uint32_t entryCount = 0;
    uint32_t totalSize = 0;
};

struct ArchiveEntry {
    char name[kArchiveNameSize] = {};        // file name with extension, no folder
    char sourcePath[kArchiveNameSize] = {};  // the path the entry was added from
    uint32_t dataOffset = 0;                 // absolute position of the first data byte
    uint32_t dataSize = 0;
    uint32_t userValue = 0;
    uint32_t checksum = 0;                   // archiveChecksum of the stored bytes
    uint8_t verifyFlag = 0;                  // 1: the checksum is tested on every open
    uint8_t codedFlag = 0;                   // 1: stored through ArchiveCodeTable
};

// A permutation of the 256 byte values and its inverse, drawn from a 16-bit linear
// congruential generator with a fixed seed, so every run builds the same table.
class ArchiveCodeTable {
public:
    ArchiveCodeTable();
    uint8_t code(uint8_t plain) const { return table_[plain]; }
    uint8_t decode(uint8_t stored) const { return inverse_[stored]; }
    void codeBytes(uint8_t* data, size_t count) const;
    void decodeBytes(uint8_t* data, size_t count) const;
    const std::array<uint8_t, 256>& table() const { return table_; }
    const std::array<uint8_t, 256>& inverse() const { return inverse_; }

private:
    std::array<uint8_t, 256> table_{};
    std::array<uint8_t, 256> inverse_{};
};

// The one table of the program (the archive manager and the data writers share it).
const ArchiveCodeTable& archiveCodeTable();

// XOR of the data taken as little-endian 32-bit words, the last one zero-padded.
uint32_t archiveChecksum(const uint8_t* data, size_t count);

// The same checksum over data fed in pieces.
class ArchiveChecksum {
public:
    void add(const uint8_t* data, size_t count);
    uint32_t value() const { return value_; }

private:
    uint32_t value_ = 0;
    uint64_t position_ = 0;
};

// True when the magic field spells "xcr File 1.00" in any letter case up to its NUL.
bool isArchiveMagic(const char (&magic)[kArchiveMagicSize]);

// Field-by-field codecs. The decoders terminate both name fields; they answer false when the
// bytes run short.
bool decodeArchiveHeader(platform::ByteReader& in, ArchiveHeader& out);
void encodeArchiveHeader(platform::ByteWriter& out, uint32_t entryCount, uint32_t totalSize);
bool decodeArchiveEntry(platform::ByteReader& in, ArchiveEntry& out);
void encodeArchiveEntry(platform::ByteWriter& out, const ArchiveEntry& entry);

// Where the data region of an archive with count entries begins.
constexpr uint64_t archiveDataStart(uint64_t count) { return kArchiveHeaderSize + kArchiveEntrySize * count; }

// The largest entry count whose directory fits in a file of the given length.
constexpr uint64_t maxArchiveEntries(uint64_t fileLength) {
    return fileLength < kArchiveHeaderSize ? 0 : (fileLength - kArchiveHeaderSize) / kArchiveEntrySize;
}

// True when the entry's data lies inside the data region of an archive with count entries
// held in a file of the given length.
bool archiveEntryInBounds(const ArchiveEntry& entry, uint64_t count, uint64_t fileLength);

// The file name with extension of a path (after its last "\" or "/").
const char* archiveFileName(const char* path);

// A whole archive in memory, parsed and checked: a header whose magic matches, a directory that
// fits in the file, and every entry's data inside the data region.
struct ArchiveImage {
    std::vector<uint8_t> bytes;
    std::vector<ArchiveEntry> directory;
    uint32_t totalSize = 0;
};
bool parseArchiveImage(std::vector<uint8_t> bytes, ArchiveImage& out);

// The rewrites. Each produces the new file bytes and directory in place: the archive is written
// anew from each entry's recorded offset and size, its data back to back in directory order, so
// any layout that parses survives. A new or replacing record takes the stored bytes' size and
// checksum. False, with the image unchanged, when the result would exceed 4 GiB.
bool archiveAddEntry(ArchiveImage& image, const ArchiveEntry& record, std::span<const uint8_t> stored);
bool archiveReplaceEntry(ArchiveImage& image, size_t index, const ArchiveEntry& record,
                         std::span<const uint8_t> stored);
bool archiveRemoveEntry(ArchiveImage& image, size_t index);

}  // namespace core
