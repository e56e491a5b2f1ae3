/*
 * Reads, checks and rewrites archives held whole in memory. Parsing decodes the header and
 * directory and fills the image only when every record passes. A rewrite turns the directory into
 * pieces that view the old bytes, changes one piece and has rebuild lay out a new file. Those
 * views mean the old bytes must live until the new ones are complete. Neither path codes, decodes
 * or verifies data: entries stay in their stored form, and the code table is applied by the
 * caller.
 */
#include "core/archive_format.h"

#include <cctype>
#include <cstring>

namespace core {

namespace {

// 16-bit generator: state = state * 25173 + 13849 (mod 65536). The increment is odd and the
// multiplier is 1 more than a multiple of 4, so the generator runs through all 65536 states and
// its high byte takes every value; the table is therefore always completed.
constexpr uint16_t kCodeSeed = 0x5EED;
constexpr uint16_t kCodeMultiplier = 25173;
constexpr uint16_t kCodeIncrement = 13849;

}  // namespace

ArchiveCodeTable::ArchiveCodeTable() {
    std::array<bool, 256> placed{};
    uint16_t state = kCodeSeed;
    int count = 0;
    while (count < 256) {
        // The state steps before its first use: 0x5EED (24301) becomes 29898, whose high byte is
        // 116, so table_[0] is 116 and inverse_[116] is 0. The product is computed as int and
        // stays below 2^31 even for state 65535; the cast then keeps the low 16 bits.
        state = static_cast<uint16_t>(state * kCodeMultiplier + kCodeIncrement);
        const uint8_t value = static_cast<uint8_t>(state >> 8);  // scaled to 0-255
        // A repeated value is skipped without advancing count, so each value is placed once and
        // the inverse is complete.
        if (placed[value]) continue;
        placed[value] = true;
        table_[static_cast<size_t>(count)] = value;
        inverse_[value] = static_cast<uint8_t>(count);
        ++count;
    }
}

void ArchiveCodeTable::codeBytes(uint8_t* data, size_t count) const {
    for (size_t i = 0; i < count; ++i) data[i] = table_[data[i]];
}

void ArchiveCodeTable::decodeBytes(uint8_t* data, size_t count) const {
    for (size_t i = 0; i < count; ++i) data[i] = inverse_[data[i]];
}

const ArchiveCodeTable& archiveCodeTable() {
    static const ArchiveCodeTable table;
    return table;
}

void ArchiveChecksum::add(const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i, ++position_) {
        // position_ carries over between calls, so the split into pieces does not matter. Bytes 1,
        // 2, 3, 4, 5 give 0x04030201 ^ 0x00000005 = 0x04030204.
        value_ ^= static_cast<uint32_t>(data[i]) << (8 * (position_ & 3));
    }
}

uint32_t archiveChecksum(const uint8_t* data, size_t count) {
    ArchiveChecksum sum;
    sum.add(data, count);
    return sum.value();
}

bool isArchiveMagic(const char (&magic)[kArchiveMagicSize]) {
    for (size_t i = 0; i < kArchiveMagicSize; ++i) {
        // tolower needs a value in unsigned char range; a plain char above 127 could be negative.
        const unsigned char a = static_cast<unsigned char>(magic[i]);
        // The literal has 14 bytes with its NUL and the field 20, so the index is held at the NUL.
        const unsigned char b = static_cast<unsigned char>(kArchiveMagic[i < sizeof kArchiveMagic ? i : sizeof kArchiveMagic - 1]);
        if (std::tolower(a) != std::tolower(b)) return false;
        if (a == 0) return true;
    }
    return false;
}

bool decodeArchiveHeader(platform::ByteReader& in, ArchiveHeader& out) {
    in.bytes(out.magic, kArchiveMagicSize);
    out.entryCount = in.u32();
    out.totalSize = in.u32();
    return in.ok();
}

void encodeArchiveHeader(platform::ByteWriter& out, uint32_t entryCount, uint32_t totalSize) {
    out.text(kArchiveMagic, kArchiveMagicSize);
    out.u32(entryCount);
    out.u32(totalSize);
}

bool decodeArchiveEntry(platform::ByteReader& in, ArchiveEntry& out) {
    in.text(out.name, kArchiveNameSize);
    in.text(out.sourcePath, kArchiveNameSize);
    out.dataOffset = in.u32();
    out.dataSize = in.u32();
    out.userValue = in.u32();
    out.checksum = in.u32();
    out.verifyFlag = in.u8();
    out.codedFlag = in.u8();
    // Two filler bytes complete the record: 512 + 16 + 2 + 2 = 532.
    in.skip(2);
    return in.ok();
}

void encodeArchiveEntry(platform::ByteWriter& out, const ArchiveEntry& entry) {
    out.text(entry.name, kArchiveNameSize);
    out.text(entry.sourcePath, kArchiveNameSize);
    out.u32(entry.dataOffset);
    out.u32(entry.dataSize);
    out.u32(entry.userValue);
    out.u32(entry.checksum);
    out.u8(entry.verifyFlag);
    out.u8(entry.codedFlag);
    out.zeros(2);
}

bool archiveEntryInBounds(const ArchiveEntry& entry, uint64_t count, uint64_t fileLength) {
    const uint64_t start = entry.dataOffset;
    // The sum is made in 64 bits, so it cannot wrap. With two entries the data starts at 1092; 100
    // bytes there need a file of at least 1192.
    return start >= archiveDataStart(count) && start + entry.dataSize <= fileLength;
}

const char* archiveFileName(const char* path) {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        // The result points into path itself, and a trailing separator gives an empty name.
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

bool parseArchiveImage(std::vector<uint8_t> bytes, ArchiveImage& out) {
    platform::ByteReader in(bytes);
    ArchiveHeader header;
    if (!decodeArchiveHeader(in, header) || !isArchiveMagic(header.magic)) return false;
    // Checked before the directory is allocated, so a count the file cannot hold never sets the
    // allocation's size.
    if (header.entryCount > maxArchiveEntries(bytes.size())) return false;
    std::vector<ArchiveEntry> directory(header.entryCount);
    for (ArchiveEntry& entry : directory) {
        if (!decodeArchiveEntry(in, entry) || !archiveEntryInBounds(entry, header.entryCount, bytes.size())) {
            return false;
        }
    }
    // Nothing in out is touched before this point, so a failed parse leaves it as it was.
    out.bytes = std::move(bytes);
    out.directory = std::move(directory);
    out.totalSize = header.totalSize;
    return true;
}

namespace {

// One entry of a rewritten archive: its record and the bytes it stores.
struct Piece {
    ArchiveEntry record;
    // A view, not a copy: the image or the caller's buffer must outlive the piece.
    std::span<const uint8_t> data;
};

// The entries of an image in directory order, each with the data its record points at. Opening
// checks only that every entry lies inside the data region, so the data may come in any order,
// with gaps, or shared.
std::vector<Piece> piecesOf(const ArchiveImage& image) {
    std::vector<Piece> pieces;
    pieces.reserve(image.directory.size() + 1);
    for (const ArchiveEntry& entry : image.directory) {
        // subspan needs a range inside bytes, which parsing has established for every record.
        pieces.push_back({entry, std::span<const uint8_t>(image.bytes).subspan(entry.dataOffset, entry.dataSize)});
    }
    return pieces;
}

// Writes the archive anew: header, directory and then each entry's data in directory order,
// back to back. False, with the image unchanged, when the result would not fit 32-bit sizes.
bool rebuild(ArchiveImage& image, const std::vector<Piece>& pieces) {
    uint64_t total = archiveDataStart(pieces.size());
    for (const Piece& piece : pieces) total += piece.data.size();
    // Tested before anything is written, so the 32-bit offsets below cannot overflow.
    if (total > UINT32_MAX) return false;
    std::vector<ArchiveEntry> directory;
    directory.reserve(pieces.size());
    uint32_t offset = static_cast<uint32_t>(archiveDataStart(pieces.size()));
    for (const Piece& piece : pieces) {
        // The name, flags and checksum carry over; only the offset and size are set anew.
        directory.push_back(piece.record);
        directory.back().dataOffset = offset;
        directory.back().dataSize = static_cast<uint32_t>(piece.data.size());
        offset += static_cast<uint32_t>(piece.data.size());
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(total));
    platform::ByteWriter out(bytes);
    encodeArchiveHeader(out, static_cast<uint32_t>(directory.size()), static_cast<uint32_t>(total));
    for (const ArchiveEntry& entry : directory) encodeArchiveEntry(out, entry);
    for (const Piece& piece : pieces) out.bytes(piece.data.data(), piece.data.size());
    // Must follow the copying above, since the pieces may still view the old bytes released here.
    image.bytes = std::move(bytes);
    image.directory = std::move(directory);
    image.totalSize = static_cast<uint32_t>(total);
    return true;
}

Piece storedPiece(const ArchiveEntry& record, std::span<const uint8_t> stored) {
    ArchiveEntry entry = record;
    // Computed over the bytes as stored, so a caller that sets codedFlag must pass data already
    // coded.
    entry.checksum = archiveChecksum(stored.data(), stored.size());
    return {entry, stored};
}

}  // namespace

bool archiveAddEntry(ArchiveImage& image, const ArchiveEntry& record, std::span<const uint8_t> stored) {
    std::vector<Piece> pieces = piecesOf(image);
    pieces.push_back(storedPiece(record, stored));
    return rebuild(image, pieces);
}

bool archiveReplaceEntry(ArchiveImage& image, size_t index, const ArchiveEntry& record,
                         std::span<const uint8_t> stored) {
    std::vector<Piece> pieces = piecesOf(image);
    // The index must be below the directory's size; the entry keeps its place in the order.
    pieces[index] = storedPiece(record, stored);
    return rebuild(image, pieces);
}

bool archiveRemoveEntry(ArchiveImage& image, size_t index) {
    std::vector<Piece> pieces = piecesOf(image);
    // Needs a valid index too; later entries move down by one.
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(index));
    return rebuild(image, pieces);
}

}  // namespace core
