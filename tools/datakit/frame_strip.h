#pragma once
// A sprite of one action whose equal frames lie side by side (in one row or several rows below
// each other), painted frame by frame through a plotting function and written as its ".ANI"
// header and ".RLE" picture, drawn by the top-left corner. The procedural overlay and popup
// graphics are made this way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace datakit {

using Plot = std::function<void(int, int, uint8_t)>;

struct FrameStrip {
    int cell, height, frames, rows;
    std::vector<uint8_t> pixels;

    // Every pixel starts clear.
    FrameStrip(int w, int h, int n, int rowCount = 1);
    // Paints one frame of a row; points outside the frame are dropped.
    void draw(int frame, const std::function<void(const Plot&)>& paint, int row = 0);
    std::vector<ArchiveEntrySource> entries(const std::string& code) const;
};

// Fills [x0, x1) x [y0, y1) with one value.
void fillRect(const Plot& plot, int x0, int y0, int x1, int y1, uint8_t value);

}  // namespace datakit
