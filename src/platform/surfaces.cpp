/*
 * Emulates 16-bit display surfaces in ordinary memory, together with the device that creates them.
 * A DisplayDevice copies the shared config once when built, and setDisplayMode gives it the size
 * that createPrimarySurface needs. Pixels then change through lock and unlock, blt, fill or
 * restore, and each success is counted and passed to noteChange, whose list of rectangles
 * takeChangedRects hands over. A surface that is locked or lost refuses copies and fills until
 * unlock or restore. Results queued by the inject methods come out of later lock and blt calls
 * ahead of the real checks.
 */
#include "platform/surfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pixel_runs.h"

namespace platform {

namespace {

// One row of a keyed copy, pixel by pixel from the left: a source pixel inside the key range
// leaves the one below it. Rows apart (any two surfaces, or rows of one that do not overlap) go
// several pixels at a time; overlapping ones pixel by pixel, as the order then shows.
void keyedRow(uint16_t* to, const uint16_t* from, int width, uint16_t low, uint16_t high) {
    // A range with low above high holds no value, so each pixel is copied. It must be caught here:
    // with low 5 and high 3 the span below would wrap to 0xFFFE and match nearly everything.
    if (low > high) {
        for (int c = 0; c < width; ++c) to[c] = from[c];
        return;
    }
    // Addresses are compared as integers because ordering pointers into different arrays with < is
    // unspecified in C++.
    const auto at = [](const uint16_t* p) { return reinterpret_cast<uintptr_t>(p); };
    const uintptr_t bytes = static_cast<uintptr_t>(width) * 2;
    if (at(to) + bytes <= at(from) || at(from) + bytes <= at(to)) {
        keyedPixels(to, from, width, low, high);
        return;
    }
    // One unsigned comparison tests both ends of the range, since a value under low wraps to a
    // large number. With low 0x10 and high 0x13 the span is 3: 0x12 gives 2 and is skipped, 0x0F
    // gives 0xFFFF and is copied.
    const uint16_t span = static_cast<uint16_t>(high - low);
    for (int c = 0; c < width; ++c) {
        const uint16_t value = from[c];
        to[c] = static_cast<uint16_t>(value - low) <= span ? to[c] : value;
    }
}

}  // namespace

PixelMasks pixelMasks(PixelFormat format) {
    return format == PixelFormat::Rgb555 ? PixelMasks{0x7C00, 0x03E0, 0x001F} : PixelMasks{0xF800, 0x07E0, 0x001F};
}

// Negative sizes become 0 and the pitch is never less than one row of pixels. The pitch is
// computed from width_, and the buffer from pitch_ and height_, so the class must declare them in
// that order.
Surface::Surface(int width, int height, PixelFormat format, int pitchBytes, SurfaceMemory memory)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(std::max(pitchBytes, width_ * 2)),
      format_(format), memory_(memory), bytes_(static_cast<size_t>(pitch_) * height_, 0) {}

// Subtracting the size from the surface, instead of adding it to the position, cannot overflow
// once the sign checks have passed. On a 640 wide surface x 600 with width 40 fits and width 41
// does not. An empty rectangle may sit right at the far edge.
bool Surface::inside(const SurfaceRect& r) const {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x <= width_ - r.width &&
           r.y <= height_ - r.height;
}

// More changed rectangles than this become their bounding box.
constexpr size_t kMaxKeptChanges = 32;

// Callers already hold guard_, so this must not lock it again. The list stays free of rectangles
// that lie wholly inside another one, though partial overlaps remain.
void Surface::noteChange(const SurfaceRect& r) {
    if (!keepChanges_ || r.width <= 0 || r.height <= 0) return;
    auto contains = [](const SurfaceRect& outer, const SurfaceRect& inner) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    for (const SurfaceRect& kept : changedRects_) {
        if (contains(kept, r)) return;
    }
    // Dropping the rectangles that the new one covers comes before the size test, as it may free
    // the place needed.
    std::erase_if(changedRects_, [&](const SurfaceRect& kept) { return contains(r, kept); });
    if (changedRects_.size() < kMaxKeptChanges) {
        changedRects_.push_back(r);
        return;
    }
    // The list is full, so the 32 kept rectangles and the new one collapse into one box. It may
    // include unchanged pixels but never misses a changed one. Right and bottom are one past the
    // last pixel.
    int left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    for (const SurfaceRect& kept : changedRects_) {
        left = std::min(left, kept.x);
        top = std::min(top, kept.y);
        right = std::max(right, kept.x + kept.width);
        bottom = std::max(bottom, kept.y + kept.height);
    }
    changedRects_.assign(1, SurfaceRect{left, top, right - left, bottom - top});
}

void Surface::keepChanges(bool on) {
    std::lock_guard<std::mutex> hold(guard_);
    keepChanges_ = on;
    changedRects_.clear();
    // What the surface held before is not known to whoever takes the changes: all of it is new.
    noteChange(SurfaceRect{0, 0, width_, height_});
}

void Surface::takeChangedRects(std::vector<SurfaceRect>& out) {
    out.swap(changedRects_);
    changedRects_.clear();
}

// Takes one queued result per call, Ok included, so Ok acts as a spacer: with Ok then SurfaceLost
// queued, the first call goes on normally and the second fails. When the queue is empty, out is
// left unset and must not be read.
bool Surface::takeInjected(std::deque<SurfaceResult>& queue, SurfaceResult& out) {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

SurfaceResult Surface::lock(const SurfaceRect* rect, uint16_t*& pixels, int& pitch) {
    std::lock_guard<std::mutex> hold(guard_);
    // Cleared first so that each failing return leaves the caller with a null pointer; pitch is
    // written only on success.
    pixels = nullptr;
    SurfaceResult injected;
    if (takeInjected(lockResults_, injected) && injected != SurfaceResult::Ok) return injected;
    if (lost_) return SurfaceResult::SurfaceLost;
    if (locked_) return SurfaceResult::SurfaceBusy;
    const SurfaceRect whole{0, 0, width_, height_};
    const SurfaceRect& r = rect ? *rect : whole;
    if (!inside(r)) return SurfaceResult::InvalidRect;
    // guard_ is released on return, so this flag is what keeps blt, fill and a second lock out
    // while the caller writes through the pointer.
    locked_ = true;
    lockedRect_ = r;
    // A surface without bytes has no row to address, so here Ok may come with a null pointer.
    pixels = bytes_.empty() ? reinterpret_cast<uint16_t*>(bytes_.data()) : row(r.y) + r.x;
    pitch = pitch_;
    return SurfaceResult::Ok;
}

SurfaceResult Surface::unlock() {
    std::lock_guard<std::mutex> hold(guard_);
    if (!locked_) return SurfaceResult::Failed;
    locked_ = false;
    // Writes through the raw pointer are not seen, so the whole locked rectangle counts as
    // changed.
    noteChange(lockedRect_);
    ++changes_;
    return SurfaceResult::Ok;
}

SurfaceResult Surface::bltFast(int x, int y, Surface& source, const SurfaceRect& sourceRect, bool useSourceKey) {
    return blt(SurfaceRect{x, y, sourceRect.width, sourceRect.height}, source, sourceRect, useSourceKey);
}

SurfaceResult Surface::blt(const SurfaceRect& destRect, Surface& source, const SurfaceRect& sourceRect, bool useSourceKey) {
    // Both guards, in address order, so that two copies in opposite directions cannot deadlock.
    std::unique_lock<std::mutex> first(this < &source ? guard_ : source.guard_, std::defer_lock);
    std::unique_lock<std::mutex> second(this < &source ? source.guard_ : guard_, std::defer_lock);
    first.lock();
    // When a surface is copied onto itself both names mean the same mutex, which may be locked
    // only once; second then stays unowned and releases nothing.
    if (&source != this) second.lock();
    SurfaceResult injected;
    if (takeInjected(blitResults_, injected) && injected != SurfaceResult::Ok) return injected;
    if (lost_ || source.lost_) return SurfaceResult::SurfaceLost;
    if (locked_ || source.locked_) return SurfaceResult::SurfaceBusy;
    if (!inside(destRect) || !source.inside(sourceRect)) return SurfaceResult::InvalidRect;
    // An empty source stretched over a real destination would otherwise read at sourceRect.x,
    // which may lie one past the last pixel. Nothing is counted as changed.
    if (destRect.width == 0 || destRect.height == 0 || sourceRect.width == 0 || sourceRect.height == 0) {
        return SurfaceResult::Ok;
    }
    const bool keyed = useSourceKey && source.hasKey_;
    const bool sameSize = destRect.width == sourceRect.width && destRect.height == sourceRect.height;
    if (sameSize && !keyed) {
        const size_t bytes = static_cast<size_t>(destRect.width) * 2;
        // Moving down within one surface goes from the bottom row up. Copying rows 0 to 9 onto 1
        // to 10 from the top would overwrite row 1 before it was read and repeat row 0 all the way
        // down. memmove takes care of overlap inside a row.
        if (&source == this && destRect.y > sourceRect.y) {
            for (int r = destRect.height - 1; r >= 0; --r) {
                std::memmove(row(destRect.y + r) + destRect.x, source.row(sourceRect.y + r) + sourceRect.x, bytes);
            }
        } else {
            for (int r = 0; r < destRect.height; ++r) {
                std::memmove(row(destRect.y + r) + destRect.x, source.row(sourceRect.y + r) + sourceRect.x, bytes);
            }
        }
    } else if (sameSize) {
        for (int r = 0; r < destRect.height; ++r) {
            keyedRow(row(destRect.y + r) + destRect.x, source.row(sourceRect.y + r) + sourceRect.x, destRect.width,
                     source.keyLow_, source.keyHigh_);
        }
    } else {
        for (int r = 0; r < destRect.height; ++r) {
            // Picks the source row by rounding down, with a 64-bit product so that large sizes
            // cannot overflow. Two rows stretched to four read 0, 0, 1, 1; four shrunk to two read
            // 0 and 2. As r is below the destination height, the result stays inside sourceRect.
            // Columns work the same way.
            const int sy = sourceRect.y + static_cast<int>(static_cast<int64_t>(r) * sourceRect.height / destRect.height);
            const uint16_t* from = source.row(sy);
            uint16_t* to = row(destRect.y + r) + destRect.x;
            for (int c = 0; c < destRect.width; ++c) {
                const int sx = sourceRect.x + static_cast<int>(static_cast<int64_t>(c) * sourceRect.width / destRect.width);
                const uint16_t value = from[sx];
                if (keyed && value >= source.keyLow_ && value <= source.keyHigh_) continue;
                to[c] = value;
            }
        }
    }
    noteChange(destRect);
    ++changes_;
    return SurfaceResult::Ok;
}

// A null rect means the whole surface. The value is stored as it is, so it must already be in the
// surface's pixel format.
SurfaceResult Surface::fill(const SurfaceRect* rect, uint16_t value) {
    std::lock_guard<std::mutex> hold(guard_);
    if (lost_) return SurfaceResult::SurfaceLost;
    if (locked_) return SurfaceResult::SurfaceBusy;
    const SurfaceRect whole{0, 0, width_, height_};
    const SurfaceRect& r = rect ? *rect : whole;
    if (!inside(r)) return SurfaceResult::InvalidRect;
    for (int y = 0; y < r.height; ++y) std::fill_n(row(r.y + y) + r.x, r.width, value);
    noteChange(r);
    ++changes_;
    return SurfaceResult::Ok;
}

// Both ends belong to the range. The key is used when this surface is the source of a blt that
// asks for it.
void Surface::setColorKey(uint16_t low, uint16_t high) {
    std::lock_guard<std::mutex> hold(guard_);
    hasKey_ = true;
    keyLow_ = low;
    keyHigh_ = high;
}

// The old picture does not come back: the surface returns zeroed and unlocked, so its owner has to
// draw it again. A surface that is not lost keeps its pixels and any lock.
SurfaceResult Surface::restore() {
    std::lock_guard<std::mutex> hold(guard_);
    if (lost_) {
        std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
        lost_ = false;
        locked_ = false;
        noteChange(SurfaceRect{0, 0, width_, height_});
        ++changes_;
    }
    return SurfaceResult::Ok;
}

void Surface::injectLockResults(std::initializer_list<SurfaceResult> results) {
    std::lock_guard<std::mutex> hold(guard_);
    lockResults_.insert(lockResults_.end(), results.begin(), results.end());
}

void Surface::injectBlitResults(std::initializer_list<SurfaceResult> results) {
    std::lock_guard<std::mutex> hold(guard_);
    blitResults_.insert(blitResults_.end(), results.begin(), results.end());
}

// Outside the surface the answer is 0, which a real pixel can also hold.
uint16_t Surface::pixel(int x, int y) const {
    std::lock_guard<std::mutex> hold(guard_);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return row(y)[x];
}

// Packs the rows without the pitch padding, so pixel x, y ends up at index y * width + x.
void Surface::copyRows(std::vector<uint16_t>& out) const {
    std::lock_guard<std::mutex> hold(guard_);
    out.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) std::memcpy(out.data() + static_cast<size_t>(y) * width_, row(y), static_cast<size_t>(width_) * 2);
}

namespace {
std::mutex configGuard;
DeviceConfig currentConfig;
}  // namespace

void setDeviceConfig(const DeviceConfig& config) {
    std::lock_guard<std::mutex> hold(configGuard);
    currentConfig = config;
}

DeviceConfig deviceConfig() {
    std::lock_guard<std::mutex> hold(configGuard);
    return currentConfig;
}

GammaRamp identityGammaRamp() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 128 becomes 0x8080 and 255
        // becomes 65535.
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 257);
    }
    return ramp;
}

const SurfaceRect kDeviceModes[kDeviceModeCount] = {
    {0, 0, 640, 480}, {0, 0, 800, 600}, {0, 0, 1024, 768}, {0, 0, 1280, 1024}, {0, 0, 1600, 1200},
};

DisplayDevice::DisplayDevice() : gamma_(identityGammaRamp()) {
    const DeviceConfig config = deviceConfig();
    format_ = config.format;
    // Negative padding counts as 0 and an odd one is rounded down, 7 to 6, so that each row starts
    // on a whole 16-bit pixel.
    pitchPadding_ = std::max(config.pitchPadding, 0) & ~1;
    gammaCapable_ = config.gammaCapable;
    videoMemory_ = config.videoMemory;
}

DisplayDevice::~DisplayDevice() = default;

// Accepts only 16 bits and the sizes in kDeviceModes; a refusal keeps the previous mode. An
// existing primary surface keeps its size until it is created anew.
SurfaceResult DisplayDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 16) return SurfaceResult::Unsupported;
    for (const SurfaceRect& mode : kDeviceModes) {
        if (mode.width == width && mode.height == height) {
            width_ = width;
            height_ = height;
            return SurfaceResult::Ok;
        }
    }
    return SurfaceResult::Unsupported;
}

// The device owns the surface. Creating another one, or releasing it, destroys the old one and
// leaves pointers handed out earlier dangling.
SurfaceResult DisplayDevice::createPrimarySurface(Surface*& out) {
    out = nullptr;
    if (width_ <= 0 || height_ <= 0) return SurfaceResult::Failed;
    primary_ = std::make_unique<Surface>(width_, height_, format_, width_ * 2 + pitchPadding_, SurfaceMemory::Video);
    primary_->keepChanges(true);  // the window shows only what changed
    out = primary_.get();
    return SurfaceResult::Ok;
}

void DisplayDevice::releasePrimarySurface() { primary_.reset(); }

// Here the caller becomes the owner. Whatever out held is destroyed first, even when the call then
// fails.
SurfaceResult DisplayDevice::createSurface(int width, int height, SurfaceMemory memory, std::unique_ptr<Surface>& out) {
    out.reset();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return SurfaceResult::InvalidRect;
    if (memory == SurfaceMemory::Video && !videoMemory_) return SurfaceResult::OutOfMemory;
    out = std::make_unique<Surface>(width, height, format_, width * 2 + pitchPadding_, memory);
    return SurfaceResult::Ok;
}

void DisplayDevice::setGammaRamp(const GammaRamp& ramp) {
    std::lock_guard<std::mutex> hold(gammaGuard_);
    gamma_ = ramp;
}

GammaRamp DisplayDevice::gammaRamp() const {
    std::lock_guard<std::mutex> hold(gammaGuard_);
    return gamma_;
}

}  // namespace platform
