#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace platform {

PictureTransform::PictureTransform(const PictureArea& window, int modeWidth, int modeHeight)
    : window_(window), modeWidth_(std::max(modeWidth, 1)), modeHeight_(std::max(modeHeight, 1)) {
    const int width = std::max(window.width, 1), height = std::max(window.height, 1);
    // The largest picture of the mode's proportions that fits: full width or full height.
    if (int64_t{width} * modeHeight_ <= int64_t{height} * modeWidth_) {
        picture_.width = width;
        picture_.height = static_cast<int>(int64_t{width} * modeHeight_ / modeWidth_);
    } else {
        picture_.height = height;
        picture_.width = static_cast<int>(int64_t{height} * modeWidth_ / modeHeight_);
    }
    picture_.width = std::max(picture_.width, 1);
    picture_.height = std::max(picture_.height, 1);
    picture_.x = (width - picture_.width) / 2;
    picture_.y = (height - picture_.height) / 2;
}

PicturePoint PictureTransform::fromDesktop(int x, int y) const {
    const int64_t insideX = int64_t{x} - window_.x - picture_.x;
    const int64_t insideY = int64_t{y} - window_.y - picture_.y;
    // Rounded down, also left of and above the picture.
    auto scale = [](int64_t offset, int mode, int size) {
        const int64_t scaled = offset * mode;
        return scaled >= 0 ? scaled / size : -((-scaled + size - 1) / size);
    };
    PicturePoint p;
    p.x = static_cast<int>(std::clamp<int64_t>(scale(insideX, modeWidth_, picture_.width), 0, modeWidth_ - 1));
    p.y = static_cast<int>(std::clamp<int64_t>(scale(insideY, modeHeight_, picture_.height), 0, modeHeight_ - 1));
    return p;
}

PicturePoint PictureTransform::toDesktop(int x, int y) const {
    // The first desktop pixel whose mapping is x (the inverse of fromDesktop's rounding down).
    auto unscale = [](int64_t value, int mode, int size) { return (value * size + mode - 1) / mode; };
    PicturePoint p;
    p.x = static_cast<int>(window_.x + picture_.x + unscale(x, modeWidth_, picture_.width));
    p.y = static_cast<int>(window_.y + picture_.y + unscale(y, modeHeight_, picture_.height));
    return p;
}

}  // namespace platform
