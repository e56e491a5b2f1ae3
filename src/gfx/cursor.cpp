// The software cursor: an animated shape of the catalogue drawn at the mouse position with its
// hot spot. It is drawn into the back buffer just before each present and taken out right after
// (the back-buffer save-under), and between presents it is moved on the screen itself (the
// screen save-under). Hiding nests.
#include "gfx/display.h"
#include "platform/window_backend.h"

#include <algorithm>

namespace gfx {

// Mouse and shape calls just record what is wanted; chooseCursorFrame turns that into a frame and
// a clipped rectangle when one of the two drawing paths runs. One path is drawCursorIntoBackBuffer
// followed by removeCursorFromBackBuffer, the other is refreshCursorOnScreen, and both end by
// recording what they drew for the next comparison. They share cursorRects_: 0 and 1 are the
// newest and previous back-buffer rectangles, 2 and 3 those on the screen. openSoftwareCursor must
// have set cursorOn_ before anything is drawn.
void Display::widestCursorShape(int& width, int& height) const {
    width = height = 0;
    for (int i = 1; i < tables_.cursorCount; ++i) {
        // The two maxima are independent: shapes of 32x16 and 16x48 give 32x48, so a save-under of
        // this size holds either one.
        width = std::max(width, tables_.cursors[i].width);
        height = std::max(height, tables_.cursors[i].height);
    }
}

bool Display::openSoftwareCursor() {
    platform::RecursiveLock hold(displayLock_);
    cursorOn_ = false;
    // Equal values mean no change is pending, and -1 means no shape, so nothing is drawn until
    // setCursorShape accepts one.
    requestedShape_ = currentShape_ = -1;
    cursorX_ = mouseX_ = width_ / 2;
    cursorY_ = mouseY_ = height_ / 2;
    screenSaveUnder_.reset();
    backBufferSaveUnder_.reset();
    nextFrameTime_ = 0;
    cursorHideCount_ = 0;
    cursorShownAtLastDraw_ = false;
    cursorShown_ = true;
    savedBackground_ = saveUnderHeld_ = false;
    std::fill(std::begin(cursorRects_), std::end(cursorRects_), ScreenRect{});
    int width = 0, height = 0;
    widestCursorShape(width, height);
    if (width < 1 || height < 1 || !device_) return true;  // no shapes: the system pointer stays
    if (device_->createSurface(width, height, platform::SurfaceMemory::System, screenSaveUnder_) != platform::SurfaceResult::Ok ||
        device_->createSurface(width, height, platform::SurfaceMemory::System, backBufferSaveUnder_) != platform::SurfaceResult::Ok) {
        screenSaveUnder_.reset();
        backBufferSaveUnder_.reset();
        return fail(kErrorSurfaceCreate, -1);
    }
    // Set last, because the drawing code uses both save-unders without testing them once this flag
    // is on.
    cursorOn_ = true;
    return true;
}

void Display::closeSoftwareCursor() {
    platform::RecursiveLock hold(displayLock_);
    cursorOn_ = false;
    screenSaveUnder_.reset();
    backBufferSaveUnder_.reset();
}

// A shape that cannot be used is ignored with a true result, and the old one stays. askedShape_
// still records the request. The new shape appears at the next draw.
bool Display::setCursorShape(int index) {
    askedShape_ = index;
    if (!cursorOn_ || index < 1 || index >= tables_.cursorCount || tables_.cursors[index].frameCount < 1) return true;
    platform::RecursiveLock hold(displayLock_);
    requestedShape_ = index;
    return true;
}

bool Display::cursorShapeInfo(int* width, int* height, int* hotX, int* hotY) const {
    // Zeros are reported until a shape has been drawn for the first time, as currentShape_ is set
    // by the drawing paths.
    const bool shape = cursorOn_ && currentShape_ > 0;
    if (width) *width = shape ? cursorWidth_ : 0;
    if (height) *height = shape ? cursorHeight_ : 0;
    if (hotX) *hotX = shape ? cursorHotX_ : 0;
    if (hotY) *hotY = shape ? cursorHotY_ : 0;
    return true;
}

bool Display::hideSoftwareCursor() {
    if (!cursorOn_) return true;
    platform::RecursiveLock hold(displayLock_);
    // Two hides need two shows: the count goes 1, 2, 1, 0 and the cursor returns at 0. Nothing is
    // erased here; the next draw does that with the help of cursorShownAtLastDraw_.
    if (++cursorHideCount_ == 1) cursorShown_ = false;
    return true;
}

bool Display::showSoftwareCursor() {
    if (!cursorOn_ || cursorHideCount_ <= 0) return true;
    platform::RecursiveLock hold(displayLock_);
    if (--cursorHideCount_ == 0) cursorShown_ = true;
    return true;
}

bool Display::getMousePosition(int& x, int& y) const {
    x = mouseX_;
    y = mouseY_;
    return true;
}

bool Display::setMousePosition(int x, int y) {
    if (!cursorOn_) return true;
    platform::RecursiveLock hold(displayLock_);
    mouseX_ = x;
    mouseY_ = y;
    return true;
}

void Display::onMouseMoved(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
}

// Besides filling c, this advances the animation state, so one call belongs to one draw.
void Display::chooseCursorFrame(uint32_t now, CursorFrameChoice& c) {
    c.x = mouseX_;
    c.y = mouseY_;
    c.moved = c.x != cursorX_ || c.y != cursorY_;
    c.changed = requestedShape_ != currentShape_;
    const bool valid = requestedShape_ > 0 && requestedShape_ < tables_.cursorCount && tables_.cursors[requestedShape_].frameCount > 0;
    if (c.changed && valid) {
        const CursorShape& shape = tables_.cursors[requestedShape_];
        shapeGraphic_ = shape.graphic;
        cursorHotX_ = shape.hotX;
        cursorHotY_ = shape.hotY;
        cursorWidth_ = shape.width;
        cursorHeight_ = shape.height;
    }
    // The signed difference survives the wrap of the 32-bit clock. A 32 ms frame begun at
    // 4294967280 ends at 16; at time 5 the difference is -11, not due, and at 20 it is 4, due. The
    // 64-bit -1 for a frame that stays cannot be mistaken for a clock value.
    c.due = c.changed || (nextFrameTime_ != -1 && static_cast<int32_t>(now - static_cast<uint32_t>(nextFrameTime_)) >= 0);
    if (c.due && valid) {
        const CursorShape& shape = tables_.cursors[requestedShape_];
        // A late call steps one frame and times the next from now, so frames are not skipped to
        // catch up. With 3 frames, 2 is followed by 0.
        cursorFrame_ = c.changed ? 0 : (cursorFrame_ + 1) % std::min(shape.frameCount, kMaxFrames);
        const Frame& frame = shape.frames[cursorFrame_];
        nextFrameTime_ = frame.duration > 0 ? static_cast<int64_t>(static_cast<uint32_t>(now + static_cast<uint32_t>(frame.duration))) : -1;
        frameSrcX_ = frame.x;
        frameSrcY_ = frame.y;
    }
    // The hot spot lies on the mouse position: mouse (5, 5) with hot spot (8, 8) puts the corner
    // at (-3, -3) before clipping.
    c.rect = ScreenRect{c.x - cursorHotX_, c.y - cursorHotY_, valid || currentShape_ > 0 ? cursorWidth_ : 0,
                        valid || currentShape_ > 0 ? cursorHeight_ : 0};
    c.srcX = frameSrcX_;
    c.srcY = frameSrcY_;
    clipBlitRect(0, 0, width_, height_, c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.srcX, c.srcY);
    if (c.rect.width < 0 || c.rect.height < 0) c.rect.width = c.rect.height = 0;
}

platform::Surface* Display::cursorShapeSurface() {
    // Asked for at each draw, since the shape's picture can be evicted like other graphics and is
    // then loaded again here.
    if (shapeGraphic_ <= 0 || !loadGraphic(shapeGraphic_)) return nullptr;
    return slots_[shapeGraphic_].surface;
}

// One surface copy: a busy surface is tried again, a lost one restored (the step then fails),
// other failures are 5024.
bool Display::cursorCopy(platform::Surface& to, int x, int y, platform::Surface& from, const platform::SurfaceRect& rect, bool keyed) {
    for (int tries = 0; tries < 1000; ++tries) {
        const platform::SurfaceResult result = to.bltFast(x, y, from, rect, keyed);
        if (result == platform::SurfaceResult::Ok) return true;
        if (result == platform::SurfaceResult::SurfaceBusy || result == platform::SurfaceResult::WasStillDrawing) continue;
        if (result == platform::SurfaceResult::SurfaceLost) {
            // A restored surface has lost its contents, so copying again would spread garbage; the
            // caller gets false and leaves out the steps that depend on this copy.
            if (to.isLost()) to.restore();
            if (from.isLost()) from.restore();
            return false;
        }
        break;
    }
    return fail(kErrorCopyFailed, -1);
}

void Display::drawCursorIntoBackBuffer(uint32_t now) {
    // Cleared before the early return, so that the removal after a skipped draw puts nothing back.
    saveUnderHeld_ = false;
    if (!cursorOn_ || !backBuffer_ || (requestedShape_ <= 0 && currentShape_ <= 0)) return;
    CursorFrameChoice c;
    chooseCursorFrame(now, c);
    cursorRects_[1] = cursorRects_[0];
    cursorRects_[0] = c.rect;
    savedBackground_ = cursorShown_ || cursorShownAtLastDraw_;
    const bool empty = c.rect.width <= 0 || c.rect.height <= 0;
    if (!empty && (cursorShown_ || cursorShownAtLastDraw_)) {
        const platform::SurfaceRect area{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        // The background is saved before the shape covers it. If saving fails the shape is not
        // drawn, because it could not be taken out again.
        if (cursorCopy(*backBufferSaveUnder_, 0, 0, *backBuffer_, area, false)) {
            saveUnderHeld_ = true;
            platform::Surface* shape = cursorShapeSurface();
            if (cursorShown_ && shape) {
                cursorCopy(*backBuffer_, c.rect.x, c.rect.y, *shape, platform::SurfaceRect{c.srcX, c.srcY, c.rect.width, c.rect.height},
                           shape->hasColorKey());
            }
        }
    }
    // The previous rectangle must be presented as well when something changed, or the old cursor
    // would remain on the screen. This has to run before the position and shape are recorded
    // below.
    if (c.moved || c.changed || c.due) mergeDirtyRect(cursorRects_[1].x, cursorRects_[1].y, cursorRects_[1].width, cursorRects_[1].height);
    mergeDirtyRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    cursorShownAtLastDraw_ = cursorShown_;
    currentShape_ = requestedShape_;
    cursorX_ = c.x;
    cursorY_ = c.y;
}

// Only what the last draw saved is put back, so a draw that saved nothing never restores stale
// pixels.
void Display::removeCursorFromBackBuffer() {
    if (!savedBackground_ || !saveUnderHeld_) {
        savedBackground_ = true;
        return;
    }
    saveUnderHeld_ = false;
    const ScreenRect& r = cursorRects_[0];
    const platform::SurfaceRect area{0, 0, r.width, r.height};
    // The second copy hands the clean background to the screen's save-under, so that
    // refreshCursorOnScreen can later erase the cursor that was presented.
    if (cursorCopy(*backBuffer_, r.x, r.y, *backBufferSaveUnder_, area, false) &&
        cursorCopy(*screenSaveUnder_, 0, 0, *backBufferSaveUnder_, area, false)) {
        cursorRects_[2] = r;  // the screen now shows the cursor there, over that background
    }
    savedBackground_ = true;
}

bool Display::refreshCursorOnScreen(uint32_t now) {
    platform::RecursiveLock hold(displayLock_);
    if (!cursorOn_ || !primary_ || (requestedShape_ <= 0 && currentShape_ <= 0)) return true;
    CursorFrameChoice c;
    chooseCursorFrame(now, c);
    bool ok = true;
    const bool empty = c.rect.width <= 0 || c.rect.height <= 0;
    if (!empty && (cursorShown_ || cursorShownAtLastDraw_)) {
        const ScreenRect& old = cursorRects_[2];
        // When the cursor has just become visible again, the screen's save-under is out of date
        // and must not be put back.
        if (!(cursorShown_ && !cursorShownAtLastDraw_) && old.width > 0 && old.height > 0) {
            ok = cursorCopy(*primary_, old.x, old.y, *screenSaveUnder_, platform::SurfaceRect{0, 0, old.width, old.height}, false);
        }
        // The old background goes back before the new one is saved. A 32 pixel wide cursor moving
        // from x 100 to 104 overlaps itself and would otherwise be saved as background.
        ok = ok && cursorCopy(*screenSaveUnder_, 0, 0, *primary_, platform::SurfaceRect{c.rect.x, c.rect.y, c.rect.width, c.rect.height}, false);
        platform::Surface* shape = cursorShapeSurface();
        if (ok && cursorShown_ && shape) {
            ok = cursorCopy(*primary_, c.rect.x, c.rect.y, *shape, platform::SurfaceRect{c.srcX, c.srcY, c.rect.width, c.rect.height},
                            shape->hasColorKey());
        }
        if (window_) window_->frameReady();
    }
    cursorShownAtLastDraw_ = cursorShown_;
    // old refers to cursorRects_[2], so the rectangles are shifted after the erasing is done.
    cursorRects_[3] = cursorRects_[2];
    cursorRects_[2] = c.rect;
    currentShape_ = requestedShape_;
    cursorX_ = c.x;
    cursorY_ = c.y;
    return ok;
}

// Step 1 saves the background, 2 draws the shape and 3 puts the background back, with the same
// saveUnder throughout. The rectangle comes from the last draw, not from the current mouse
// position, so the steps agree as long as no other draw comes between them.
bool Display::blitCursorForVideo(int step, platform::Surface& saveUnder) {
    if (step < 1 || step > 3) return false;
    platform::RecursiveLock hold(displayLock_);
    if (!cursorOn_ || !backBuffer_ || currentShape_ <= 0) return true;
    // The rectangle of the last draw: position, hot spot and size, cut to the screen.
    int x = cursorX_ - cursorHotX_, y = cursorY_ - cursorHotY_, width = cursorWidth_, height = cursorHeight_;
    int srcX = frameSrcX_, srcY = frameSrcY_;
    clipBlitRect(0, 0, width_, height_, x, y, width, height, srcX, srcY);
    if (width <= 0 || height <= 0) return true;
    switch (step) {
    case 1:
        return cursorCopy(saveUnder, 0, 0, *backBuffer_, platform::SurfaceRect{x, y, width, height}, false);
    case 2: {
        platform::Surface* shape = cursorShapeSurface();
        return shape && cursorCopy(*backBuffer_, x, y, *shape, platform::SurfaceRect{srcX, srcY, width, height}, shape->hasColorKey());
    }
    default:
        return cursorCopy(*backBuffer_, x, y, saveUnder, platform::SurfaceRect{0, 0, width, height}, false);
    }
}

bool Display::copyCursorRectToScreen(int which) {
    if (which < 0 || which > 3 || !primary_ || !backBuffer_) return false;
    platform::RecursiveLock hold(displayLock_);
    const ScreenRect r = cursorRects_[which];
    if (r.width <= 0 || r.height <= 0) return true;
    // A lost screen is restored and copied to once more, which works because the pixels come from
    // the back buffer. Unlike in cursorCopy, a busy surface fails at once.
    for (int tries = 0; tries < 2; ++tries) {
        const platform::SurfaceResult result = primary_->bltFast(r.x, r.y, *backBuffer_, platform::SurfaceRect{r.x, r.y, r.width, r.height}, false);
        if (result == platform::SurfaceResult::Ok) return true;
        if (result != platform::SurfaceResult::SurfaceLost) break;
        primary_->restore();
    }
    return fail(kErrorCopyFailed, -1);
}

}  // namespace gfx
