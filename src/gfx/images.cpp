// Reading the pictures of catalogue graphics: paletted images kept in their stored form and
// Windows bitmaps converted into a surface in the back buffer's format.
#include "gfx/images.h"

#include "core/archive_manager.h"
#include "core/program_heap.h"
#include "gfx/display.h"
#include "platform/byte_io.h"

#include <cstring>

namespace gfx {

// Turns the stored bytes of catalogue pictures into loaded graphic slots. The free functions check
// headers and convert pixels in memory without touching display state, and two Display methods
// call them. Both methods follow one path: open the archive entry, check the header against the
// entry's size, read the rest into a program heap block, make room with evictGraphics, then fill
// the slot and mark it loaded. A paletted block stays in the slot as its image, while a bitmap's
// block is a buffer, freed once its rows are in the slot's surface. Each way out after a
// successful open closes the entry.
bool readPalettedHeader(const uint8_t* data, size_t size, PalettedHeader& out) {
    if (!data || size < kPalettedHeaderSize || std::memcmp(data, "QRM8BMP", 8) != 0) return false;
    platform::ByteReader in(data + 8, size - 8);
    out.width = in.u16();
    out.height = in.u16();
    in.skip(2);
    out.remapFirst = in.u8();
    in.skip(1);
    out.remapLast = in.u8();
    return in.ok();
}

// Works in place on a block of at least 16404 bytes and must run once per block, because a second
// pass would shift red and green again. Full red 0xF800 becomes 0x7C00; green loses its lowest
// bit.
void convertPaletteTo555(uint8_t* block) {
    for (size_t n = 0; n < kPalettedColourBytes / 2; ++n) {
        uint8_t* p = block + kPalettedHeaderSize + n * 2;
        const uint16_t v = rgb565To555(static_cast<uint16_t>(p[0] | p[1] << 8));
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

// When this returns false, `out` may already be partly filled, so callers use it only after true.
bool readBitmapHeaders(const uint8_t* data, size_t size, BitmapInfo& out) {
    if (!data || size < kBitmapHeadersSize || data[0] != 'B' || data[1] != 'M') return false;
    platform::ByteReader in(data + 2, size - 2);
    out.fileSize = in.u32();
    in.skip(4);       // reserved words
    const uint32_t pixelOffset = in.u32();
    const uint32_t infoSize = in.u32();
    const int32_t width = in.i32();
    const int32_t height = in.i32();
    in.skip(2);       // planes
    out.bitCount = in.u16();
    const uint32_t compression = in.u32();
    // Only the plain form is converted: a 40-byte information header and no compression (RLE8,
    // RLE4 and bit-field masks would all be read as plain rows, every pixel wrong).
    if (in.failed() || infoSize != kBitmapInfoHeaderSize || compression != 0) return false;
    // A negative height marks a top-down bitmap and is refused here too. The upper limit keeps a
    // 24-bit row at 49152 bytes or less.
    if (width < 1 || width > 16384 || height < 1 || height > 16384) return false;
    out.width = width;
    out.height = height;
    switch (out.bitCount) {
        case 8:
            out.tableBytes = 1024;
            // Rows are padded to a multiple of 4 bytes: a width of 5 gives -5 & 3 = 3 padding
            // bytes, so 8 in all.
            out.rowBytes = static_cast<size_t>(width) + ((-width) & 3);
            break;
        case 15:
        case 16:
            out.tableBytes = 0;
            out.rowBytes = (static_cast<size_t>(width) * 2 + 3) & ~static_cast<size_t>(3);
            break;
        case 24:
            out.tableBytes = 0;
            // For three bytes per pixel the padding equals width & 3: a width of 5 gives 15 + 1 =
            // 16 bytes.
            out.rowBytes = static_cast<size_t>(width) * 3 + (width & 3);
            break;
        default:
            return false;
    }
    // The pixels are taken right after the headers and the colour table (a full 256 entries at
    // 8 bits); a file that puts them elsewhere, such as one with a shorter table, is refused.
    if (pixelOffset != kBitmapHeadersSize + out.tableBytes) return false;
    // A 5 x 2 picture at 8 bits needs 54 + 1024 + 2 * 8 = 1094 bytes. The size claimed in the
    // header is tested here; readWindowsBitmap tests that claim against the archive entry.
    const uint64_t needed = kBitmapHeadersSize + out.tableBytes + static_cast<uint64_t>(out.rowBytes) * out.height;
    return out.fileSize >= needed;
}

void convertBitmapPixels(const BitmapInfo& info, uint8_t* data, uint16_t* pixels, int pitchBytes, bool rgb555) {
    const uint8_t* rows = data + info.tableBytes;
    for (int fileRow = 0; fileRow < info.height; ++fileRow) {
        uint8_t* in = const_cast<uint8_t*>(rows) + static_cast<size_t>(fileRow) * info.rowBytes;
        // The file's first row is the bottom one: with a height of 3, file row 0 goes to output
        // row 2. The pitch is in bytes, hence the step through a byte pointer.
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                                    static_cast<size_t>(info.height - 1 - fileRow) * pitchBytes);
        switch (info.bitCount) {
            case 8:
                for (int x = 0; x < info.width; ++x) {
                    // Table entries are four bytes wide and the fourth is not used. Any index byte
                    // stays inside the 1024-byte table.
                    const uint8_t* entry = data + static_cast<size_t>(in[x]) * 4;  // blue, green, red
                    out[x] = buildColour(entry[2], entry[1], entry[0], rgb555);
                }
                break;
            case 15:
            case 16:
                for (int x = 0; x < info.width; ++x) {
                    uint16_t v = static_cast<uint16_t>(in[x * 2] | in[x * 2 + 1] << 8);
                    if (!rgb555) {
                        // 0x7C00 becomes 0xF800, and the unused top bit is dropped. On a 5-5-5
                        // back buffer the word is taken as stored.
                        v = rgb555To565(v);
                        in[x * 2] = static_cast<uint8_t>(v);
                        in[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                    }
                    out[x] = v;
                }
                break;
            default:  // 24
                for (int x = 0; x < info.width; ++x) {
                    const uint8_t* p = in + static_cast<size_t>(x) * 3;
                    out[x] = buildColour(p[2], p[1], p[0], rgb555);
                }
                break;
        }
    }
}

// --- Display: reading the pictures of slots ---------------------------------------------------

// Opens the slot's entry; on failure the archive manager's error and detail become the display's.
namespace {
// Gives -1 without an archive manager as well, so callers look at archives_ again to choose which
// error to report.
int32_t openEntry(core::ArchiveManager* archives, const GraphicEntry& entry) {
    return archives ? archives->openArchiveEntry(entry.archiveName, entry.imageName) : -1;
}
}  // namespace

bool Display::readPalettedImage(int index) {
    const GraphicEntry& entry = tables_.graphics[index];
    const int32_t handle = openEntry(archives_, entry);
    if (handle < 0) {
        return archives_ ? fail(archives_->archiveLastError(), archives_->archiveErrorDetail()) : fail(kErrorNoArchives, index);
    }
    uint8_t header[kPalettedHeaderSize];
    PalettedHeader info;
    if (archives_->readArchiveEntry(handle, header, sizeof header) != static_cast<int32_t>(sizeof header) ||
        !readPalettedHeader(header, sizeof header, info)) {
        archives_->closeArchiveEntry(handle);
        return fail(kErrorImage, index);
    }
    const size_t total = palettedImageBytes(info);
    // The entry must hold the colours and every pixel the header announces.
    const int32_t entrySize = archives_->archiveEntrySize(handle);
    // Tested before allocating, so a header announcing more than the entry holds costs no memory.
    // A 100 x 50 picture needs 16404 + 5000 = 21404 bytes.
    if (entrySize < 0 || static_cast<size_t>(entrySize) < total) {
        archives_->closeArchiveEntry(handle);
        return fail(kErrorImage, index);
    }
    uint8_t* block = static_cast<uint8_t*>(core::heapAlloc(total));
    if (!block) {
        archives_->closeArchiveEntry(handle);
        return fail(kErrorNoMemory, index);
    }
    // The header has already been read from the entry, so it is copied to the front and the next
    // read continues behind it. palettedColour counts its offsets from this layout.
    std::memcpy(block, header, sizeof header);
    const size_t rest = total - sizeof header;
    const int32_t got = archives_->readArchiveEntry(handle, block + sizeof header, static_cast<uint32_t>(rest));
    archives_->closeArchiveEntry(handle);
    if (got < 0 || static_cast<size_t>(got) != rest) {
        core::freeObject(block);
        return fail(kErrorImage, index);
    }
    // The catalogue's size is replaced only now, after the whole picture was read, so a failed
    // read leaves it as it was.
    GraphicEntry& e = tables_.graphics[index];
    e.width = info.width;
    e.height = info.height;
    // The size counted for the slot is one byte per pixel; the header and the 16384 colour bytes
    // are left out.
    const int64_t bytes = static_cast<int64_t>(info.width) * info.height;
    evictGraphics(bytes);
    if (isRgb555_) convertPaletteTo555(block);
    GraphicSlot& slot = slots_[index];
    slot.storage = kStoragePaletted;
    slot.pitch = info.width;
    slot.image = block;
    markSlotLoaded(index, bytes);
    return true;
}

bool Display::readWindowsBitmap(int index) {
    const GraphicEntry& entry = tables_.graphics[index];
    const int32_t handle = openEntry(archives_, entry);
    if (handle < 0) {
        return archives_ ? fail(archives_->archiveLastError(), archives_->archiveErrorDetail()) : fail(kErrorNoArchives, index);
    }
    uint8_t headers[kBitmapHeadersSize];
    BitmapInfo info;
    const int32_t entrySize = archives_->archiveEntrySize(handle);
    if (archives_->readArchiveEntry(handle, headers, sizeof headers) != static_cast<int32_t>(sizeof headers) ||
        !readBitmapHeaders(headers, sizeof headers, info) || entrySize < 0 ||
        info.fileSize > static_cast<uint32_t>(entrySize)) {
        archives_->closeArchiveEntry(handle);
        return fail(kErrorImage, index);
    }
    // Cannot wrap below zero: readBitmapHeaders accepted fileSize only if it covers the headers,
    // the table and every row.
    const size_t rest = info.fileSize - kBitmapHeadersSize;
    uint8_t* buffer = static_cast<uint8_t*>(core::heapAlloc(rest ? rest : 1));
    if (!buffer) {
        archives_->closeArchiveEntry(handle);
        return fail(kErrorNoMemory, index);
    }
    const int32_t got = archives_->readArchiveEntry(handle, buffer, static_cast<uint32_t>(rest));
    archives_->closeArchiveEntry(handle);
    if (got < 0 || static_cast<size_t>(got) != rest) {
        core::freeObject(buffer);
        return fail(kErrorImage, index);
    }
    GraphicEntry& e = tables_.graphics[index];
    e.width = info.width;
    e.height = info.height;
    // The surface holds 16-bit pixels, so two bytes each are counted whatever the file's bit
    // count.
    const int64_t bytes = static_cast<int64_t>(info.width) * info.height * 2;
    evictGraphics(bytes);
    if (!createGraphicSurface(index)) {
        core::freeObject(buffer);
        return false;
    }
    GraphicSlot& slot = slots_[index];
    slot.storage = 0;
    markSlotLoaded(index, bytes);
    int pitch = 0;
    uint16_t* pixels = lockGraphic(index, nullptr, &pitch);
    // The slot is already marked loaded at this point, so its picture is released again as well as
    // the buffer.
    if (!pixels) {
        core::freeObject(buffer);
        releaseSlotPicture(slot);
        return false;
    }
    convertBitmapPixels(info, buffer, pixels, pitch, isRgb555_);
    unlockGraphic(index);
    core::freeObject(buffer);
    return true;
}

}  // namespace gfx
