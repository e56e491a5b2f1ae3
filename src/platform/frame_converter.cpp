#include "platform/frame_converter.h"

#include <algorithm>
#include <cstring>

namespace platform {

uint32_t shownColour(uint16_t pixel, PixelFormat format, const GammaRamp& ramp) {
    const bool is555 = format == PixelFormat::Rgb555;
    const int red = is555 ? (pixel >> 10) & 31 : pixel >> 11;
    const int green = is555 ? ((pixel >> 5) & 31) << 1 | ((pixel >> 9) & 1) : (pixel >> 5) & 63;
    const int blue = pixel & 31;
    const uint32_t r = ramp.red[(red << 3) | (red >> 2)] >> 8;
    const uint32_t g = ramp.green[(green << 2) | (green >> 4)] >> 8;
    const uint32_t b = ramp.blue[(blue << 3) | (blue >> 2)] >> 8;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void FrameConverter::buildTable(PixelFormat format, const GammaRamp& ramp) {
    table_.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v) table_[v] = shownColour(static_cast<uint16_t>(v), format, ramp);
    tableFormat_ = format;
    tableRamp_ = ramp;
}

const std::vector<SurfaceRect>& FrameConverter::collect(Surface& surface, const GammaRamp& ramp, bool wholePicture) {
    rects_.clear();
    if (table_.empty() || surface.format() != tableFormat_ || std::memcmp(&ramp, &tableRamp_, sizeof ramp) != 0) {
        buildTable(surface.format(), ramp);
        wholePicture = true;
    }
    if (surface.width() != width_ || surface.height() != height_) {
        width_ = surface.width();
        height_ = surface.height();
        picture_.assign(static_cast<size_t>(width_) * height_, 0);
        wholePicture = true;
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 2;
    std::lock_guard<std::mutex> hold(surface.guard());
    surface.takeChangedRects(changed_);
    if (wholePicture) {
        for (int y = 0; y < height_; ++y) std::memcpy(picture_.data() + static_cast<size_t>(y) * width_, surface.rowPixels(y), rowBytes);
        if (width_ > 0 && height_ > 0) rects_.push_back(SurfaceRect{0, 0, width_, height_});
        return rects_;
    }
    for (SurfaceRect r : changed_) {
        const int right = std::min(r.x + r.width, width_), bottom = std::min(r.y + r.height, height_);
        r.x = std::max(r.x, 0);
        r.y = std::max(r.y, 0);
        if (right <= r.x || bottom <= r.y) continue;
        const size_t bytes = static_cast<size_t>(right - r.x) * 2;
        // Only rows whose pixels differ count: a present often copies back what is already shown.
        int first = -1, last = -1;
        for (int y = r.y; y < bottom; ++y) {
            const uint16_t* from = surface.rowPixels(y) + r.x;
            uint16_t* to = picture_.data() + static_cast<size_t>(y) * width_ + r.x;
            if (std::memcmp(from, to, bytes) == 0) continue;
            std::memcpy(to, from, bytes);
            if (first < 0) first = y;
            last = y;
        }
        if (first >= 0) rects_.push_back(SurfaceRect{r.x, first, right - r.x, last - first + 1});
    }
    return rects_;
}

void FrameConverter::convert(const SurfaceRect& rect, void* out, int pitch) const {
    const uint32_t* table = table_.data();
    for (int y = 0; y < rect.height; ++y) {
        const uint16_t* in = picture_.data() + static_cast<size_t>(rect.y + y) * width_ + rect.x;
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < rect.width; ++x) to[x] = table[in[x]];
    }
}

}  // namespace platform
