// Frame rendering: the redraw list, the view scroll, the bottom strip and the frame itself.
//
// The back buffer keeps the last frame's image of the view. A frame redraws only what its
// redraw list names (or everything after a full-redraw request), in layers: terrain, fog pass A,
// figures, floating texts, fog pass B, overlays, the popup. It then copies what changed to the
// screen itself, right after a vertical blank, while the present thread presents the rest of the
// screen. A scroll of up to five tiles moves the old image inside the back buffer and redraws
// only the uncovered bands.
#include <algorithm>
#include <cstdlib>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/frame_rate.h"
#include "platform/clock.h"
#include "platform/surfaces.h"
#include "view/game_view.h"
#include "view/render_hooks.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"

namespace view {
namespace {

constexpr int kMaxScrollTiles = 5;  // farther scrolls redraw everything

gfx::Display* frameDisplay() {
    gfx::Display* display = core::appGlobals().display;
    return display && display->opened() && display->backBufferSurface() ? display : nullptr;
}

ViewRect rectOf(const RedrawRect& r) { return ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Copies a rectangle of the back buffer to the same place on the screen. A lost surface is
// restored and the copy tried once more; false when that fails too (the caller then gives up
// copying and redraws everything next frame). `restored` tells that the back buffer lost its
// contents.
bool copyToScreen(gfx::Display& display, int x, int y, int width, int height, bool& restored) {
    platform::Surface* back = display.backBufferSurface();
    platform::Surface* primary = display.primarySurface();
    if (!back || !primary) return true;
    int screenX = 0, screenY = 0;
    display.backBufferToScreen(x, y, screenX, screenY);
    gfx::clipBlitRect(0, 0, back->width(), back->height(), x, y, width, height, screenX, screenY);
    gfx::clipBlitRect(0, 0, primary->width(), primary->height(), screenX, screenY, width, height, x, y);
    if (width <= 0 || height <= 0) return true;
    const platform::SurfaceRect from{x, y, width, height};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::SurfaceResult result = primary->bltFast(screenX, screenY, *back, from, false);
        // Other failures leave nothing to mend: the next copy of the area tries again.
        if (result != platform::SurfaceResult::SurfaceLost) return true;
        if (primary->isLost()) primary->restore();
        if (back->isLost()) {
            back->restore();
            restored = true;
        }
    }
    return false;
}

// The layers of the world under a view rectangle (null: the whole view), bottom to top.
void drawViewLayers(GameView& view, const ViewRect* rect) {
    RenderHooks& hooks = renderHooks();
    view.terrain().drawTerrain(rect);
    if (hooks.fogOfWarOn()) hooks.drawFogOfWarPass(view, rect);
    world::FigureRect clip;
    if (rect) clip = world::FigureRect{rect->x, rect->y, rect->width, rect->height};
    if (world::FigureMap* figures = world::figureMap()) {
        figures->drawFigures(rect ? &clip : nullptr);
        figures->drawFloatingTexts(rect ? &clip : nullptr);
    }
    if (hooks.hiddenMapOn()) hooks.drawHiddenMapPass(view, rect);
    hooks.drawOverlays(view, rect);
    if (hooks.popupOpen(view)) {
        if (rect) hooks.drawPopup(view, rect->x, rect->y, rect->width, rect->height);
        else hooks.drawPopup(view, -1, -1, -1, -1);
    }
}

// Moves the view image (vx, vy, vw, vh) of the back buffer by (-dx, -dy). With both shifts zero
// or positive the image moves up and left and one copy does it, row by row from the top.
// Otherwise the copy runs in bands as thick as the shift, starting at the edge towards which the
// image moves: each band's source and destination are apart, and no band reads pixels that an
// earlier band wrote.
platform::SurfaceResult moveViewImage(platform::Surface& back, int vx, int vy, int vw, int vh, int dx, int dy) {
    const int width = vw - std::abs(dx), height = vh - std::abs(dy);
    if (width <= 0 || height <= 0) return platform::SurfaceResult::Ok;  // nothing of the old image stays
    const int srcX = vx + std::max(dx, 0), srcY = vy + std::max(dy, 0);
    const int dstX = vx + std::max(-dx, 0), dstY = vy + std::max(-dy, 0);
    if (dx >= 0 && dy >= 0) return back.bltFast(dstX, dstY, back, platform::SurfaceRect{srcX, srcY, width, height}, false);
    if (dx < 0) {
        // The image moves right: columns from the right edge leftwards.
        const int band = -dx;
        for (int right = width; right > 0; right -= band) {
            const int w = std::min(band, right), offset = right - w;
            const platform::SurfaceResult result =
                back.bltFast(dstX + offset, dstY, back, platform::SurfaceRect{srcX + offset, srcY, w, height}, false);
            if (result != platform::SurfaceResult::Ok) return result;
        }
        return platform::SurfaceResult::Ok;
    }
    // The image moves down (and not right): rows from the bottom edge upwards.
    const int band = -dy;
    for (int bottom = height; bottom > 0; bottom -= band) {
        const int h = std::min(band, bottom), offset = bottom - h;
        const platform::SurfaceResult result =
            back.bltFast(dstX, dstY + offset, back, platform::SurfaceRect{srcX, srcY + offset, width, h}, false);
        if (result != platform::SurfaceResult::Ok) return result;
    }
    return platform::SurfaceResult::Ok;
}

}  // namespace

void GameView::addDirtyRect(int x, int y, int width, int height, bool merge) {
    redraw_.add(x, y, width, height, merge, viewRect_);
}

void GameView::coalesceDirtyRects() { redraw_.coalesce(); }

void GameView::updateView() {
    if (valid_) {
        left_ = targetLeft_;
        top_ = targetTop_;
    }
    const RenderHooks& hooks = renderHooks();
    if (hooks.placementCursorShown(*this)) {
        const ViewRect r = hooks.placementCursorRect(*this);
        addDirtyRect(r.x, r.y, r.width, r.height, true);
    }
}

void GameView::drawViewBottomStrip(int x, int y, int width, int height) {
    gfx::Display* display = frameDisplay();
    if (stripGraphic_ <= 0 || !display) return;
    int graphicWidth = 0, graphicHeight = 0;
    if (!display->graphicSize(stripGraphic_, graphicWidth, graphicHeight)) return;
    // The strip is drawn as set up, but never beyond its picture.
    const int stripWidth = std::min(stripWidth_, graphicWidth);
    const int stripHeight = std::min(stripHeight_, graphicHeight);
    const int stripTop = viewRect_.height - stripHeight_;
    if (x < 0) {
        display->blitGraphicKeyed(stripGraphic_, 0, 0, stripWidth, stripHeight, 0, viewRect_.x, viewRect_.y + stripTop);
        return;
    }
    if (width < 1 || height < 1 || y + height <= stripTop) return;
    const int top = std::max(y, stripTop);
    int srcX = x, srcY = top - stripTop, w = width, h = y + height - top;
    int dstX = x, dstY = top;
    gfx::clipBlitRect(0, 0, stripWidth, stripHeight, srcX, srcY, w, h, dstX, dstY);
    if (w <= 0 || h <= 0) return;
    display->blitGraphicKeyed(stripGraphic_, srcX, srcY, w, h, 0, viewRect_.x + dstX, viewRect_.y + dstY);
}

bool GameView::scrollViewImage() {
    if (redraw_.fullRedraw) return false;
    if (previousLeft_ == -1) {
        redraw_.fullRedraw = 1;
        return false;
    }
    const int tilesX = left_ - previousLeft_, tilesY = top_ - previousTop_;
    const int dx = tilesX * kTileWidth, dy = tilesY * kTileHeight;
    if (dx == 0 && dy == 0) return false;
    RenderHooks& hooks = renderHooks();
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    if (std::abs(tilesX) > kMaxScrollTiles || std::abs(tilesY) > kMaxScrollTiles || hooks.popupOpen(*this) ||
        hooks.dragBox(boxX, boxY, boxW, boxH)) {
        redraw_.fullRedraw = 1;
        return false;
    }
    gfx::Display* display = frameDisplay();
    if (!display) {
        redraw_.fullRedraw = 1;
        return false;
    }
    const int vw = viewRect_.width, vh = viewRect_.height;

    // The overlays' rectangles, which move with the image and so mark where their moved copies lie.
    addDirtyRect(0, vh - stripHeight_, vw, stripHeight_, true);
    hooks.invalidateResourceCounters(*this);
    hooks.invalidateUnitCountBox(*this);
    if (hooks.countdownShown(*this)) hooks.invalidateCountdown(*this);
    if (hooks.victoryCountersShown(*this)) hooks.invalidateVictoryCounters(*this);
    hooks.invalidateInfoPopup(*this);
    if (redraw_.fullRedraw) return false;

    platform::Surface* back = display->backBufferSurface();
    const int moveWidth = std::min(vw, back->width() - viewRect_.x);
    const int moveHeight = std::min(vh, back->height() - viewRect_.y);
    if (moveViewImage(*back, viewRect_.x, viewRect_.y, moveWidth, moveHeight, dx, dy) != platform::SurfaceResult::Ok) {
        if (back->isLost()) back->restore();
        redraw_.fullRedraw = 1;
        return false;
    }

    // The list moves with the image.
    for (int i = 0; i < redraw_.count; ++i) {
        if (!redraw_.active[i]) continue;
        RedrawRect& r = redraw_.rects[i];
        r.left -= dx;
        r.right -= dx;
        r.top -= dy;
        r.bottom -= dy;
        if (r.right <= 0 || r.bottom <= 0 || r.left >= vw || r.top >= vh) {
            redraw_.active[i] = 0;
            continue;
        }
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, vw);
        r.bottom = std::min(r.bottom, vh);
    }

    // The uncovered bands.
    if (dx >= 0 && dy >= 0) {
        addDirtyRect(vw - dx, 0, dx, vh - dy, true);
        addDirtyRect(0, vh - dy, vw, dy, true);
    } else if (dx < 0 && dy >= 0) {
        addDirtyRect(0, 0, -dx, vh - dy, true);
        addDirtyRect(0, vh - dy, vw, dy, true);
    } else if (dx <= 0) {
        addDirtyRect(0, 0, vw, -dy, true);
        addDirtyRect(0, -dy, -dx, vh + dy, true);
    } else {
        addDirtyRect(0, 0, vw, -dy, true);
        addDirtyRect(vw - dx, -dy, dx, vh + dy, true);
    }

    hooks.invalidateResourceCounters(*this);
    hooks.invalidateUnitCountBox(*this);
    if (dy < 0) drawViewBottomStrip(-1, -1, -1, -1);
    if (hooks.countdownShown(*this)) hooks.invalidateCountdown(*this);
    if (hooks.victoryCountersShown(*this)) hooks.invalidateVictoryCounters(*this);
    hooks.invalidateInfoPopup(*this);
    return true;
}

bool GameView::renderFrame(int x, int y, int width, int height) {
    RenderHooks& hooks = renderHooks();
    hooks.stepHeroHealthSound();
    if (x < 0) x = viewRect_.x;
    if (y < 0) y = viewRect_.y;
    if (width < 0) width = viewRect_.width;
    if (height < 0) height = viewRect_.height;

    gfx::Display* display = frameDisplay();
    if (display && display->loadingScreenOn()) {
        platform::RecursiveLock hold(display->displayLock());
        display->fillColouredRect(0, x, y, width, height, 0, 0, 0);
        display->drawLoadingPicture();
        return true;
    }
    if (hooks.isPlacingWalls()) redraw_.fullRedraw = 1;
    const bool effects = hooks.worldEffectsExist();
    if (effects) hooks.updateRainVolume();
    if (display) display->lockDisplay(true);
    gfx::measureFrameRate(platform::timeGetTime());

    // The drag box of this frame.
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    const bool boxShown = hooks.dragBox(boxX, boxY, boxW, boxH);
    dragBox_.shown = boxShown ? 1 : 0;
    dragBox_.x = static_cast<int16_t>(boxX);
    dragBox_.y = static_cast<int16_t>(boxY);
    dragBox_.width = static_cast<int16_t>(boxW);
    dragBox_.height = static_cast<int16_t>(boxH);
    const auto addBoxEdges = [this](int bx, int by, int bw, int bh) {
        addDirtyRect(bx, by, bw, 1, false);
        addDirtyRect(bx, by, 1, bh, false);
        addDirtyRect(bx, by + bh - 1, bw, 1, false);
        addDirtyRect(bx + bw - 1, by, 1, bh, false);
    };

    bool scrolled = false;
    bool messageLines = false;
    if ((redraw_.fullRedraw || redraw_.dirty) && !worldLoaded_) {
        // No world yet: a black view with its bottom strip.
        if (display) display->fillColouredRect(0, x, y, width, height, 0, 0, 0);
        drawViewBottomStrip(-1, -1, -1, -1);
    } else {
        if (effects) hooks.restoreMessageLineBackgrounds(*this);
        if (left_ != previousLeft_ || top_ != previousTop_) scrolled = scrollViewImage();
        world::FigureMap* figures = world::figureMap();
        if (worldLoaded_ && figures) {
            figures->updateFigures();
            world::updateFigureSounds();
        }
        if (hooks.countdownShown(*this)) hooks.tickCountdown(*this);

        // A box that went away or changed: last frame's edges are drawn over.
        const DragBoxState& box = dragBox_;
        const bool boxChanged = box.x != box.lastX || box.y != box.lastY || box.width != box.lastWidth ||
                                box.height != box.lastHeight;
        if (box.shownLast && (!box.shown || boxChanged)) addBoxEdges(box.lastX, box.lastY, box.lastWidth, box.lastHeight);

        if (effects) {
            hooks.eraseSightRings(*this);
            hooks.eraseRainDrops(*this);
            hooks.tickClock();
            hooks.stepLightning();
            if (hooks.orderLinesShown()) hooks.invalidateOrderLines(*this);
        }

        if (hooks.fogOfWarOn()) hooks.refreshFogOfWarBlocks(*this, left_ - 1, top_ - 1, viewTilesWide_ + 2, viewTilesHigh_ + 2, true);
        if (hooks.hiddenMapOn()) hooks.refreshFogBlocks(*this, left_ - 1, top_, viewTilesWide_ + 2, viewTilesHigh_ + 2, true);
        if (figures) figures->updateFigureVisibility(0, 0, mapWidth_ - 1, mapHeight_ - 1);

        if (display) {
            if (redraw_.fullRedraw) {
                drawViewLayers(*this, nullptr);
            } else if (redraw_.dirty) {
                coalesceDirtyRects();
                for (int i = 0; i < redraw_.count; ++i) {
                    if (!redraw_.active[i]) continue;
                    const ViewRect r = rectOf(redraw_.rects[i]);
                    drawViewLayers(*this, &r);
                }
            }
        }

        if (effects) {
            hooks.moveRain(*this);
            hooks.drawSightRings(*this);
            if (hooks.orderLinesShown()) hooks.drawOrderLines(*this);
            hooks.drawMessageLines(*this);
            messageLines = hooks.stepMessageLineTimers();
        }
    }

    if (hooks.placementCursorShown(*this)) hooks.drawPlacementCursor(*this);
    if (boxShown) {
        addBoxEdges(boxX, boxY, boxW, boxH);
        if (display) {
            int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
            display->getClipBox(clipX, clipY, clipW, clipH);
            display->setClipBox(viewRect_.x, viewRect_.y, viewRect_.width, viewRect_.height);
            display->drawColouredFrame(0, viewRect_.x + boxX, viewRect_.y + boxY, boxW, boxH, 0, 255, 0);
            display->setClipBox(clipX, clipY, clipW, clipH);
        }
    }

    // The bottom strip: whole while the view changes everywhere, else under each rectangle.
    const bool raining = effects && hooks.isPrecipitating();
    if (redraw_.fullRedraw || raining || (effects && hooks.sightRingsActive()) || messageLines) {
        drawViewBottomStrip(-1, -1, -1, -1);
    } else if (redraw_.dirty) {
        for (int i = 0; i < redraw_.count; ++i) {
            if (!redraw_.active[i]) continue;
            const ViewRect r = rectOf(redraw_.rects[i]);
            drawViewBottomStrip(r.x, r.y, r.width, r.height);
        }
    }

    bool copyFailed = false;
    bool backBufferLost = false;
    if (display) {
        const uint32_t now = platform::timeGetTime();
        display->updateLayersForPresent(now);
        display->drawCursorIntoBackBuffer(now);

        platform::DisplayDevice* device = display->directDrawInterface();
        const bool whole = redraw_.fullRedraw || scrolled || raining || (effects && hooks.sightRingsActive()) || messageLines;
        if (whole) {
            if (device) device->waitForVerticalBlank();
            copyFailed = !copyToScreen(*display, x, y, width, height, backBufferLost);
        } else if (redraw_.dirty) {
            if (device) device->waitForVerticalBlank();
            for (int i = 0; i < redraw_.count && !copyFailed; ++i) {
                if (!redraw_.active[i]) continue;
                ViewRect r = rectOf(redraw_.rects[i]);
                gfx::clipRect(0, 0, viewRect_.width, viewRect_.height, r.x, r.y, r.width, r.height);
                if (r.width <= 0 || r.height <= 0) continue;
                copyFailed = !copyToScreen(*display, viewRect_.x + r.x, viewRect_.y + r.y, r.width, r.height, backBufferLost);
            }
            if (!copyFailed) {
                display->copyCursorRectToScreen(0);
                display->copyCursorRectToScreen(1);
            }
        }
        display->presentFrame(false, false, false, false);
        display->removeCursorFromBackBuffer();
        display->lockDisplay(false);
    }

    dragBox_.shownLast = dragBox_.shown;
    dragBox_.lastX = dragBox_.x;
    dragBox_.lastY = dragBox_.y;
    dragBox_.lastWidth = dragBox_.width;
    dragBox_.lastHeight = dragBox_.height;
    previousLeft_ = left_;
    previousTop_ = top_;
    redraw_.clear();
    // A copy that could not reach the screen, or a back buffer that lost its image, is made good
    // by drawing everything next frame.
    if (copyFailed || backBufferLost) redraw_.fullRedraw = 1;
    return true;
}

}  // namespace view
