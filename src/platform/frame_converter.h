#pragma once
// What the window shows of the primary surface, in 32-bit colour (0xFFRRGGBB). Each frame
// converts only what changed since the frame before: the rectangles the surface kept, narrowed to
// the rows whose pixels differ from the last picture converted, through a table of the shown
// colour of every 16-bit value with the gamma ramp folded in. A new ramp or pixel format rebuilds
// the table and converts the whole picture again.
//
// The shown colour's channels each depend on one channel of the pixel alone, so besides the table
// the converter keeps the ramp's bytes per channel (32 or 64 entries each); where the processor
// has SSSE3 or AVX2 (asked at run time) rows are converted by byte shuffles over those small
// tables, sixteen or thirty-two pixels at a time, giving exactly the table's colours.
#include "platform/surfaces.h"

#include <cstdint>
#include <vector>

namespace platform {

// The colour of a 16-bit pixel on the screen: each channel widened to 8 bits by repeating its top
// bits (5-5-5 green first to 6 bits, as 5-6-5 has it), then through the gamma ramp.
uint32_t shownColour(uint16_t pixel, PixelFormat format, const GammaRamp& ramp);

class FrameConverter {
public:
    // Takes the surface's changes (and a copy of their pixels) and returns the rectangles whose
    // shown colours may differ from the last frame's; empty when nothing visible changed.
    // wholePicture returns the whole surface (the window's copy of the picture was lost).
    const std::vector<SurfaceRect>& collect(Surface& surface, const GammaRamp& ramp, bool wholePicture);
    // Writes the shown colours of a rectangle that collect returned, rows of `pitch` bytes.
    void convert(const SurfaceRect& rect, void* out, int pitch) const;

    // The shown colours of n pixels of the current table's format and ramp (after a collect).
    void convertRow(const uint16_t* in, uint32_t* out, int n) const;
    // Which row routine converts: "avx2", "ssse3" or "table" (the best this processor has, unless
    // chosen); choosing one the processor lacks returns false and changes nothing.
    static const char* rowRoutine();
    static bool chooseRowRoutine(const char* name);

private:
    void buildTable(PixelFormat format, const GammaRamp& ramp);

    std::vector<uint32_t> table_;  // shown colour of every 16-bit value
    // The ramp's output byte of each channel value: red and blue by their 5 bits, green by its 6
    // bits in 5-6-5 or its 5 bits in 5-5-5.
    alignas(16) uint8_t red_[32] = {}, green_[64] = {}, blue_[32] = {};
    PixelFormat tableFormat_ = PixelFormat::Rgb565;
    GammaRamp tableRamp_{};
    int width_ = 0, height_ = 0;
    std::vector<uint16_t> picture_;  // the surface's pixels as last collected, no padding
    std::vector<SurfaceRect> changed_, rects_;
};

}  // namespace platform
