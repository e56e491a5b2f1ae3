#pragma once
// The display's back buffer (graphic slot 0) locked for direct pixel work for as long as the
// object lives; nothing is locked when there is no display or no back buffer to draw into.
#include <cstddef>
#include <cstdint>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "platform/surfaces.h"

namespace view {

class BackBufferLock {
public:
    BackBufferLock() : display_(core::appGlobals().display) {
        const platform::Surface* back = display_ ? display_->backBufferSurface() : nullptr;
        if (!back) return;
        pixels = display_->lockGraphic(0, nullptr, &pitch);
        if (!pixels) return;
        width = back->width();
        height = back->height();
        rgb555 = display_->isRgb555();
    }
    ~BackBufferLock() {
        if (pixels) display_->unlockGraphic(0);
    }
    BackBufferLock(const BackBufferLock&) = delete;
    BackBufferLock& operator=(const BackBufferLock&) = delete;

    bool locked() const { return pixels != nullptr; }
    uint16_t* row(int y) const {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    }

    uint16_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0;
    int height = 0;
    bool rgb555 = false;

private:
    gfx::Display* display_ = nullptr;
};

}  // namespace view
