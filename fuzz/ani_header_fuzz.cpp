// Animation headers on arbitrary bytes: the first 234 bytes are an ".ANI" header, the rest a frame
// file. Every present action's frames, as the header lays them out over the picture, are hit-tested
// and decoded the way drawing reads them; frames outside the picture are skipped.
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void readFrames(const gfx::AniActionRecord& r, const gfx::ActionFrames& frames) {
    const int columns = std::min<int>(r.frameCount, 16);
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int>(r.frameWidth, 0)));
    for (int frameRow = 0; frameRow < 8; ++frameRow) {
        for (int column = 0; column < columns; ++column) {
            const int64_t x = static_cast<int64_t>(column) * r.frameWidth, y = static_cast<int64_t>(frameRow) * r.frameHeight;
            if (x > frames.width || y > frames.height ||
                !gfx::frameRectInside(frames, static_cast<int32_t>(x), static_cast<int32_t>(y), r.frameWidth, r.frameHeight)) {
                continue;
            }
            for (int32_t dy = 0; dy < std::min<int32_t>(r.frameHeight, 64); ++dy) {
                const int32_t sy = static_cast<int32_t>(y) + dy;
                if (frames.kind == gfx::kFrameBitmap) {
                    row.assign(frames.data + static_cast<size_t>(sy) * frames.width + x,
                               frames.data + static_cast<size_t>(sy) * frames.width + x + r.frameWidth);
                } else {
                    gfx::decodeRleRow(frames, static_cast<int32_t>(x), sy, r.frameWidth, row.data());
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < gfx::kAniHeaderSize) return 0;
    gfx::AniHeader header;
    if (!gfx::parseAniHeader(data, gfx::kAniHeaderSize, header)) return 0;
    std::vector<uint8_t> file(data + gfx::kAniHeaderSize, data + size);
    gfx::MemoryFrameSource source(file.data(), file.size());
    gfx::ActionFrames frames;
    if (gfx::readFrameFile(source, frames, false, [](int32_t needed) { return needed <= (4 << 20); }) == 0) return 0;
    for (const gfx::AniActionRecord& r : header.actions) {
        if (r.present && r.frameWidth > 0 && r.frameHeight > 0) readFrames(r, frames);
    }
    gfx::freeFrameData(frames);
    return 0;
}
