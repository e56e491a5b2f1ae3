// Both picture readers on arbitrary bytes: the first byte picks the back buffer's format, the rest
// is a paletted image or a Windows bitmap entry; a picture that is accepted converts without
// touching anything outside the entry or the surface.
#include "gfx/images.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool rgb555 = (data[0] & 1) != 0;
    std::vector<uint8_t> entry(data + 1, data + size);
    gfx::PalettedHeader image;
    if (gfx::readPalettedHeader(entry.data(), entry.size(), image) && entry.size() >= gfx::palettedImageBytes(image)) {
        std::vector<uint8_t> block(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(gfx::palettedImageBytes(image)));
        if (rgb555) gfx::convertPaletteTo555(block.data());
        uint32_t sum = 0;
        for (int i = 0; i < 256; ++i) sum += gfx::palettedColour(block.data(), gfx::kDrawingPalette + i);
        for (size_t i = gfx::kPalettedPixelOffset; i < block.size(); ++i) sum += block[i];
        if (sum == 0xFFFFFFFFu) return 1;
    }
    gfx::BitmapInfo bitmap;
    if (gfx::readBitmapHeaders(entry.data(), entry.size(), bitmap) && bitmap.fileSize <= entry.size()) {
        // The reader keeps the bytes after the headers, as many as the size field names.
        std::vector<uint8_t> rest(entry.begin() + gfx::kBitmapHeadersSize, entry.begin() + bitmap.fileSize);
        const int pitch = bitmap.width * 2 + 6;
        std::vector<uint16_t> pixels(static_cast<size_t>(pitch / 2) * bitmap.height);
        gfx::convertBitmapPixels(bitmap, rest.data(), pixels.data(), pitch, rgb555);
    }
    return 0;
}
