// Frame files on arbitrary bytes: the first byte picks the back buffer's format, the rest is a
// run-length file or an 8-bit bitmap. An accepted picture is decoded row by row from several start
// columns without reading outside its data, and its run index, when it gets one, matches those rows.
#include "gfx/sprite_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool rgb555 = (data[0] & 1) != 0;
    std::vector<uint8_t> file(data + 1, data + size);
    gfx::MemoryFrameSource source(file.data(), file.size());
    gfx::ActionFrames frames;
    // Room for at most 4 MiB of picture data.
    if (gfx::readFrameFile(source, frames, rgb555, [](int32_t needed) { return needed <= (4 << 20); }) == 0) return 0;
    if (frames.kind != gfx::kFrameBitmap) {
        const bool indexed = gfx::attachRleRunIndex(frames, [](int32_t needed) { return needed <= (16 << 20); }) > 0;
        std::vector<uint8_t> row(static_cast<size_t>(frames.width)), fromIndex(row.size());
        const int32_t rows = frames.height < 256 ? frames.height : 256;
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x : {0, 1, 127, 128, 130, frames.width - 1}) {
                if (x < 0 || x >= frames.width) continue;
                const int32_t count = frames.width - x;
                gfx::decodeRleRow(frames, x, y, count, row.data());
                if (!indexed) continue;
                std::fill(fromIndex.begin(), fromIndex.end(), gfx::kRunMarker);
                for (const gfx::RleSpan& s : gfx::rleRowSpans(frames, y, x, count)) {
                    for (int32_t c = std::max<int32_t>(s.x, x); c < s.x + s.length && c < x + count; ++c)
                        fromIndex[static_cast<size_t>(c - x)] =
                            s.source == gfx::RleSpan::kShadow ? gfx::kShadowMarker : frames.data[s.source + static_cast<uint32_t>(c - s.x)];
                }
                if (!std::equal(row.begin(), row.begin() + count, fromIndex.begin())) __builtin_trap();
            }
        }
    }
    gfx::freeFrameData(frames);
    return 0;
}
