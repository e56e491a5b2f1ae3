/*
 * Paints a one-action sprite frame by frame and packs it for an archive. A FrameStrip owns one
 * pixel buffer for all its frames and rows; draw writes into a single cell of it, and entries
 * encodes the buffer as it stands, so painting has to come first. Cells that were not painted stay
 * clear.
 */
#include "datakit/frame_strip.h"

#include <utility>

#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

namespace datakit {

FrameStrip::FrameStrip(int w, int h, int n, int rowCount)
    : cell(w), height(h), frames(n), rows(rowCount), pixels(static_cast<size_t>(w * n * h * rowCount), gfx::kRunMarker) {}

void FrameStrip::draw(int frame, const std::function<void(const Plot&)>& paint, int row) {
    const Plot plot = [&](int x, int y, uint8_t value) {
        // Only x and y are checked here; the caller must keep frame and row inside the strip.
        if (x < 0 || y < 0 || x >= cell || y >= height) return;
        const size_t line = static_cast<size_t>(row * height + y);
        pixels[line * static_cast<size_t>(cell * frames) + static_cast<size_t>(frame * cell + x)] = value;
    };
    paint(plot);
}

std::vector<ArchiveEntrySource> FrameStrip::entries(const std::string& code) const {
    gfx::AniHeader header;
    gfx::AniActionRecord& r = header.actions[0];
    r.present = 1;
    // The count is stored in one byte, which limits a strip to 255 frames.
    r.frameCount = static_cast<uint8_t>(frames);
    r.hotSpotX = r.hotSpotY = 0;
    r.frameWidth = static_cast<int16_t>(cell);
    r.frameHeight = static_cast<int16_t>(height);
    ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
    ArchiveEntrySource picture{code + ".RLE", rleFrameFileBytes(cell * frames, height * rows, pixels, false, demoLightingPalettes())};
    ani.verify = picture.verify = false;
    return {std::move(ani), std::move(picture)};
}

void fillRect(const Plot& plot, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) plot(x, y, value);
}

}  // namespace datakit
