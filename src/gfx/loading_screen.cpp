// The loading-screen mode, in which presents show one centred picture on black, and the fade of
// the visible screen to black that leads into it.
#include "gfx/display.h"
#include "platform/window_backend.h"
#include "platform/clock.h"

namespace gfx {

void Display::setLoadingScreen(bool on) {
    loadingScreenOn_ = on;
    if (on) return;
    showSoftwareCursor();  // undoes the hide of a fade
    loadingPicture_ = 0;
    cursorRefreshBetweenPresents_ = true;
}

void Display::showLoadingPicture(int index) {
    loadingPicture_ = index;
    presentFrame(true, true, true, true);
}

void Display::drawLoadingPicture() {
    if (!loadingScreenOn_ || loadingPicture_ <= 0) return;
    int width = 0, height = 0;
    if (!graphicSize(loadingPicture_, width, height) || !loadGraphic(loadingPicture_)) return;
    blitGraphic(loadingPicture_, 0, 0, width, height, 0, (width_ - width) / 2, (height_ - height) / 2);
}

void Display::fadeScreenOut(int steps, bool showCursorAfter) {
    if (loadingScreenOn_ || !device_ || !primary_) return;
    hideSoftwareCursor();
    platform::sleepMs(100);
    std::unique_ptr<platform::Surface> copy;
    if (device_->createSurface(width_, height_, platform::SurfaceMemory::System, copy) != platform::SurfaceResult::Ok) {
        loadingScreenOn_ = true;
        return;
    }
    const bool heldBefore = presentsHeld_;
    if (!heldBefore) holdPresents(true);
    cursorRefreshBetweenPresents_ = false;
    // Each surface operation is tried up to 1001 times, a lost surface restored in between.
    auto retry = [](auto operation, platform::Surface& surface) {
        for (int attempt = 0; attempt < 1001; ++attempt) {
            const platform::SurfaceResult result = operation();
            if (result == platform::SurfaceResult::Ok) return true;
            if (result == platform::SurfaceResult::SurfaceLost) surface.restore();
        }
        return false;
    };
    const platform::SurfaceRect screen{0, 0, width_, height_};
    bool ok = retry([&] { return copy->bltFast(0, 0, *primary_, screen, false); }, *primary_);
    const uint16_t mask = isRgb555_ ? 0x3DEF : 0x7BEF;
    for (int step = 0; ok && step < steps; ++step) {
        uint16_t* pixels = nullptr;
        int pitch = 0;
        ok = retry([&] { return copy->lock(nullptr, pixels, pitch); }, *copy);
        if (!ok) break;
        for (int y = 0; y < height_; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            // Pixels go in pairs: an odd last pixel of a row stays as it is.
            for (int x = 0; x + 1 < width_; x += 2) {
                row[x] = static_cast<uint16_t>((row[x] >> 1) & mask);
                row[x + 1] = static_cast<uint16_t>((row[x + 1] >> 1) & mask);
            }
        }
        copy->unlock();
        ok = retry([&] { return primary_->bltFast(0, 0, *copy, screen, false); }, *primary_);
        if (window_) window_->frameReady();
        platform::sleepMs(50);
    }
    copy.reset();
    loadingScreenOn_ = true;
    if (showCursorAfter) showSoftwareCursor();
    if (!ok) cursorRefreshBetweenPresents_ = true;
    if (!heldBefore) holdPresents(false);
}

}  // namespace gfx
