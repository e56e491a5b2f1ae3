// Presenting: the dirty list, copies of the back buffer to the primary surface, and the present
// thread that presents every period and ages the graphics.
#include "core/app_globals.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "platform/window_backend.h"

#include <algorithm>
#include <chrono>

namespace gfx {

bool Display::mergeDirtyRect(int x, int y, int w, int h) {
    if (fullUpdate_) return true;
    for (int i = 0; i < dirtyCount_; ++i) {
        const ScreenRect& e = dirtyRects_[i];
        if (e.width <= 0) continue;
        if (x >= e.x && y >= e.y && e.x + e.width >= x + w && e.y + e.height >= y + h) return true;
    }
    bool replaced = false;
    for (int i = 0; i < dirtyCount_; ++i) {
        ScreenRect& e = dirtyRects_[i];
        if (e.width <= 0) continue;
        if (e.x >= x && e.y >= y && x + w >= e.x + e.width && y + h >= e.y + e.height) {
            e = replaced ? ScreenRect{} : ScreenRect{x, y, w, h};
            replaced = true;
        }
    }
    if (replaced) return true;
    for (int i = 0; i < dirtyCount_; ++i) {
        if (dirtyRects_[i].width <= 0) {
            dirtyRects_[i] = ScreenRect{x, y, w, h};
            return true;
        }
    }
    if (dirtyCount_ < kMaxDirtyRects) {
        dirtyRects_[dirtyCount_++] = ScreenRect{x, y, w, h};
    } else {
        fullUpdate_ = true;
    }
    return true;
}

bool Display::invalidateRect(int x, int y, int width, int height) {
    platform::RecursiveLock hold(displayLock_);
    return mergeDirtyRect(x, y, width, height);
}

void Display::invalidateScreen() {
    platform::RecursiveLock hold(displayLock_);
    fullUpdate_ = true;
    dirtyCount_ = 0;
    ++invalidations_;
}

void Display::setPresentCallback(PresentCallback callback) {
    platform::RecursiveLock hold(displayLock_);
    presentCallback_ = callback;
}

void Display::screenFrameReady() {
    if (window_) window_->frameReady();
}

void Display::holdPresents(bool hold) {
    if (presentsHeld_ == hold) return;
    platform::RecursiveLock guard(displayLock_);
    presentsHeld_ = hold;
}

void Display::setPresentArea(int x, int y, int width, int height) {
    platform::RecursiveLock hold(displayLock_);
    presentArea_ = x < 0 ? ScreenRect{0, 0, width_, height_} : ScreenRect{x, y, width, height};
}

bool Display::presentFrame(bool drawCursor, bool updateLayers, bool takeLock, bool waitVsync) {
    if (!primary_ || !backBuffer_) return false;
    if (loadingScreenOn_) {
        // The loading picture goes straight onto the black screen; no lock, nothing else.
        selectScreenTarget(false);
        primary_->fill(nullptr, 0);
        drawLoadingPicture();
        selectScreenTarget(true);
        fullUpdate_ = true;
        if (window_) window_->frameReady();
        return true;
    }
    if (takeLock) displayLock_.lock();
    if (waitVsync && device_) device_->waitForVerticalBlank();
    const uint32_t now = platform::timeGetTime();
    if (updateLayers) updateLayersForPresent(now);
    if (drawCursor) drawCursorIntoBackBuffer(now);
    // Copies one rectangle, cut to the present area and the screen; a lost primary surface is
    // restored and presenting goes on (the rectangle is not copied again).
    auto copy = [&](ScreenRect r) {
        int sx = r.x, sy = r.y;
        clipBlitRect(presentArea_.x, presentArea_.y, presentArea_.width, presentArea_.height, r.x, r.y, r.width, r.height, sx, sy);
        clipBlitRect(0, 0, width_, height_, r.x, r.y, r.width, r.height, sx, sy);
        if (r.width <= 0 || r.height <= 0) return;
        int tx = 0, ty = 0;
        backBufferToScreen(r.x, r.y, tx, ty);
        const platform::SurfaceResult result =
            primary_->bltFast(tx, ty, *backBuffer_, platform::SurfaceRect{sx, sy, r.width, r.height}, false);
        if (result == platform::SurfaceResult::SurfaceLost) primary_->restore();
    };
    if (fullUpdate_) {
        copy(presentArea_);
    } else {
        for (int i = 0; i < dirtyCount_; ++i) {
            if (dirtyRects_[i].width > 0) copy(dirtyRects_[i]);
        }
    }
    if (drawCursor) removeCursorFromBackBuffer();
    fullUpdate_ = false;
    dirtyCount_ = 0;
    if (window_) window_->frameReady();
    if (takeLock) displayLock_.unlock();
    return true;
}

void Display::beginFullUpdate() {
    presentFrame(true, true, true, true);
    displayLock_.lock();
}

void Display::endFullUpdate() {
    displayLock_.unlock();
    for (int i = 0; i < 3; ++i) presentFrame(true, true, true, true);
}

bool Display::startPresentThread() {
    if (presentThread_.running()) return true;
    {
        std::lock_guard<std::mutex> hold(stopGuard_);
        stopPresenting_ = false;
    }
    return presentThread_.start([this] { presentThreadProc(); }, 8192);
}

void Display::stopPresentThread() {
    {
        std::lock_guard<std::mutex> hold(stopGuard_);
        stopPresenting_ = true;
    }
    stopSignal_.notify_all();
    // A caller that holds the display lock would keep the thread from finishing its tick: its
    // holds are given up while the thread ends and taken again afterwards.
    uint32_t holds = 0;
    while (displayLock_.ownedByCaller() && displayLock_.unlock()) ++holds;
    presentThread_.join();
    for (uint32_t i = 0; i < holds; ++i) displayLock_.lock();
    presentThreadStarted_ = false;
}

void Display::presentThreadProc() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(stopGuard_);
            if (stopSignal_.wait_for(hold, std::chrono::milliseconds(kPresentWakeMs), [this] { return stopPresenting_; })) {
                return;
            }
        }
        presentTick();
    }
}

void Display::presentTick() {
    if (minimised || core::closingFlag() || loadingScreenOn_) return;
    const uint32_t now = platform::timeGetTime();
    if (static_cast<int32_t>(now - nextPresentTime_) < 0) {
        // Between presents only the cursor moves (once, on the first wake after a present).
        if (cursorRefreshDue_) {
            cursorRefreshDue_ = false;
            if (cursorRefreshBetweenPresents_) refreshCursorOnScreen(now);
        }
        return;
    }
    nextPresentTime_ = now + presentPeriod_;
    platform::RecursiveLock hold(displayLock_);
    if (static_cast<int32_t>(now - nextAgeingTime_) >= 0) {
        nextAgeingTime_ = now + kAgeingPeriodMs;
        ageGraphics();
    }
    if (presentCallback_) presentCallback_();
    if (!presentsHeld_) {
        presentFrame(true, true, false, true);
    } else if (cursorRefreshBetweenPresents_) {
        refreshCursorOnScreen(now);  // while presents are held the cursor still follows the mouse
    }
    cursorRefreshDue_ = true;
}

}  // namespace gfx
