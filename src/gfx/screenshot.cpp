// Screenshots: the screen or a rectangle of it as a 24-bit Windows bitmap in the user folder.
#include "core/text_format.h"
#include "core/user_folders.h"
#include "gfx/display.h"
#include "platform/files.h"

#include <string>
#include <vector>

namespace gfx {
namespace {

// Low byte first, the byte order of bitmap files: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

// Builds the whole file in memory and writes it in one go. A null or empty name picks the first
// free numbered one in the user folder, while a given name overwrites an existing file.
bool Display::saveScreenshot(int x, int y, int width, int height, const char* fileName) {
    if (!backBuffer_) return false;
    std::string path;
    if (fileName && fileName[0]) {
        path = fileName;
    } else {
        for (int n = 1; n <= 99 && path.empty(); ++n) {
            const std::string candidate = core::formatText("%s\\Screen%02d.bmp", {core::userFolder(), n});
            if (!platform::fileExists(candidate)) path = candidate;
        }
        if (path.empty()) return false;  // all 99 names are taken
    }
    // A negative x alone asks for the whole screen; the other values are then ignored.
    if (x < 0) {
        x = y = 0;
        width = width_;
        height = height_;
    }
    // The rectangle is cut to the screen, and each row is padded to a multiple of 4 bytes.
    clipRect(0, 0, width_, height_, x, y, width, height);
    // Checked before the file is opened, so an empty rectangle doesn't wipe an existing file.
    if (width <= 0 || height <= 0) return false;
    // Width 5 needs 15 bytes a row and is rounded up to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> bytes;
    // 54 is the 14-byte file header plus the 40-byte info header that precede the pixels.
    bytes.reserve(54 + imageBytes);
    bytes.push_back('B');
    bytes.push_back('M');
    put32(bytes, imageBytes + 54);
    put32(bytes, 0);
    put32(bytes, 54);
    put32(bytes, 40);
    put32(bytes, static_cast<uint32_t>(width));
    // A positive height tells readers that the bottom row comes first, which the row loop below
    // must match.
    put32(bytes, static_cast<uint32_t>(height));
    put16(bytes, 1);
    put16(bytes, 24);
    put32(bytes, 0);
    put32(bytes, imageBytes);
    // Resolution across and down in pixels per metre, about 120 to the inch.
    put32(bytes, 4724);
    put32(bytes, 4724);
    put32(bytes, 0);
    put32(bytes, 0);
    platform::File file;
    if (!file.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways)) return false;
    {
        // The present thread draws the cursor into the back buffer and takes it out again under
        // this lock, so holding it keeps a half-finished present out of the picture. It is
        // released before the file is written, so the disk doesn't hold up presenting.
        platform::RecursiveLock hold(displayLock_);
        int pitch = 0;
        uint16_t* pixels = lockGraphic(0, nullptr, &pitch);
        if (!pixels) return false;
        for (int row = y + height - 1; row >= y; --row) {
            // The pitch counts bytes, so the row is found through a byte pointer.
            const uint16_t* line = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(row) * pitch);
            for (int col = x; col < x + width; ++col) {
                const uint16_t v = line[col];
                // Bytes go out as blue, green, red. The cast drops the bits of the higher
                // channels, and the low bits stay 0, so white in 5-6-5 comes out as 248, 252, 248.
                bytes.push_back(static_cast<uint8_t>(v << 3));
                bytes.push_back(static_cast<uint8_t>(isRgb555_ ? (v >> 5) << 3 : (v >> 5) << 2));
                bytes.push_back(static_cast<uint8_t>(isRgb555_ ? (v >> 10) << 3 : (v >> 11) << 3));
            }
            for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) bytes.push_back(0);
        }
        unlockGraphic(0);
    }
    // A partial write counts as failure.
    return file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

}  // namespace gfx
