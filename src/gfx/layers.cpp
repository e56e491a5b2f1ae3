// The retained display layers: records, the depth-ordered list, moves, animations, show and hide
// transitions, and the drawing of the dirty parts at a present.
#include "gfx/display.h"
#include "gfx/images.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace gfx {
namespace {

// Keeps the layers in an array of records linked by index from the lowest depth to the highest,
// and turns changes to them into dirty rectangles. Public calls take the display lock, change a
// record and mark its area; little is drawn until updateLayersForPresent runs. That steps moves,
// then animations and transitions, then draws: each dirty rectangle is handed down from the top
// layer until an opaque one covers it, and the collected parts are painted from the bottom up. A
// layer in a transition is painted into its own snapshot surface first. Every change of position
// must also shift opaqueRect, which is in screen coordinates.
bool containsRect(const LayerRect& outer, const ScreenRect& r) {
    return outer.width > 0 && outer.height > 0 && r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
           r.y + r.height <= outer.y + outer.height;
}

// Both rectangles are in the layer's own coordinates here, and equal rectangles count as inside.
bool insidePart(const LayerRect& outer, const LayerRect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width && r.y + r.height <= outer.y + outer.height;
}

// Compares through the signed difference, so it holds when the millisecond clock wraps: now = 5
// and time = 0xFFFFFFFB differ by 10, which counts as reached. The two times must lie less than
// 2^31 ms apart.
bool reached(uint32_t now, uint32_t time) { return static_cast<int32_t>(now - time) >= 0; }

}  // namespace

void Display::releaseLayers() {
    platform::RecursiveLock hold(displayLock_);
    if (layers_) {
        for (int i = 0; i < kLayerRecords; ++i) {
            // The records hold their snapshots as plain pointers, so these are deleted before the
            // array goes.
            delete layers_[i].snapshot;
            layers_[i].snapshot = nullptr;
        }
    }
    layers_.reset();
    layerCount_ = 0;
    layerHead_ = layerTail_ = -1;
}

// Gives null for a bad index, a free record or no layer array, so callers need one test for all of
// these.
const DisplayLayer* Display::layer(int index) const {
    return layers_ && index >= 0 && index < kLayerRecords && layers_[index].inUse ? &layers_[index] : nullptr;
}

DisplayLayer* Display::usedLayer(int index) {
    return layers_ && index >= 0 && index < kLayerRecords && layers_[index].inUse ? &layers_[index] : nullptr;
}

void Display::dirtyLayer(const DisplayLayer& l) { mergeDirtyRect(l.x, l.y, l.width, l.height); }

// Inserts by depth: after every layer of the same or a lower depth.
void Display::linkLayer(int index) {
    // The record must not be in the list already. With depths 1, 3, 3, 5 a new 3 goes behind the
    // second 3 and is thus drawn over its equals.
    DisplayLayer& l = layers_[index];
    int after = -1;
    for (int i = layerHead_; i >= 0 && layers_[i].depth <= l.depth; i = layers_[i].next) after = i;
    l.previous = after;
    l.next = after >= 0 ? layers_[after].next : layerHead_;
    if (after >= 0) {
        layers_[after].next = index;
    } else {
        layerHead_ = index;
    }
    if (l.next >= 0) {
        layers_[l.next].previous = index;
    } else {
        layerTail_ = index;
    }
}

void Display::unlinkLayer(int index) {
    DisplayLayer& l = layers_[index];
    if (l.previous >= 0) {
        layers_[l.previous].next = l.next;
    } else {
        layerHead_ = l.next;
    }
    if (l.next >= 0) {
        layers_[l.next].previous = l.previous;
    } else {
        layerTail_ = l.previous;
    }
    // The links are cleared, so a loop that may unlink the current layer has to fetch `next`
    // beforehand, as the two step methods do.
    l.next = l.previous = -1;
}

void Display::freeLayer(int index) {
    DisplayLayer& l = layers_[index];
    unlinkLayer(index);
    l.inUse = false;
    l.transition = 0;
    delete l.snapshot;
    l.snapshot = nullptr;
    // The record stays in the array, so its rectangle can still be read after the layer is freed.
    // A hidden layer leaves nothing on the screen to repaint.
    if (l.visible) dirtyLayer(l);
}

int Display::createLayer(int x, int y, int width, int height, bool transparent, int depth, bool visible,
                         const LayerContent& content, int opaqueX, int opaqueY, int opaqueWidth, int opaqueHeight) {
    platform::RecursiveLock hold(displayLock_);
    if (!layers_) layers_ = std::make_unique<DisplayLayer[]>(kLayerRecords);
    int index = -1;
    // Freed records are reused first. layerCount_ is the highest number of records taken so far
    // and does not fall when a layer is freed, only in releaseLayers.
    for (int i = 0; i < layerCount_ && index < 0; ++i) {
        if (!layers_[i].inUse) index = i;
    }
    if (index < 0) {
        if (layerCount_ >= kLayersInUse) {
            fail(kErrorNoLayer, -1);
            return -1;
        }
        index = layerCount_++;
    }
    DisplayLayer& l = layers_[index];
    // Clears what the previous user of the record left behind. The assignment deletes no snapshot,
    // so a record must have given up its snapshot before it becomes free.
    l = DisplayLayer{};
    l.inUse = true;
    l.x = x;
    l.y = y;
    l.width = width;
    l.height = height;
    l.transparent = transparent;
    l.visible = visible;
    l.depth = depth;
    l.content = content;
    // An opaque layer covers its whole area; a transparent one covers only the part the caller
    // names. drawLayers uses this rectangle to skip the layers beneath.
    l.opaqueRect = transparent ? LayerRect{opaqueX, opaqueY, opaqueWidth, opaqueHeight} : LayerRect{x, y, width, height};
    if (content.kind == 2 && content.value1 > 0 && content.value1 < tables_.animationCount) {
        // Frame 0 stays for its own duration, with a negative one taken as 0. Animation number 0
        // stands for none.
        l.nextFrameTime = platform::timeGetTime() + static_cast<uint32_t>(std::max(tables_.animations[content.value1].frames[0].duration, 0));
    }
    linkLayer(index);
    if (visible) dirtyLayer(l);
    return index;
}

bool Display::removeLayer(int index) {
    platform::RecursiveLock hold(displayLock_);
    if (usedLayer(index)) freeLayer(index);
    return true;
}

bool Display::setLayerPosition(int index, int x, int y) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    if (!l) return true;
    // Both the old and the new area are marked: the first to uncover what lay beneath, the second
    // to show the layer. A move under way is not stopped and goes on from the new place.
    if (l->visible) dirtyLayer(*l);
    l->opaqueRect.x += x - l->x;
    l->opaqueRect.y += y - l->y;
    l->x = x;
    l->y = y;
    if (l->visible) dirtyLayer(*l);
    return true;
}

bool Display::moveLayer(int index, int x, int y, int durationMs, bool freeAtEnd, LayerMoveFinished finished) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    if (!l) return true;
    if (l->x == x && l->y == y) {
        if (freeAtEnd) {
            freeLayer(index);
            if (finished) finished();
        }
        return true;
    }
    l->moving = true;
    l->freeAtMoveEnd = freeAtEnd;
    l->targetX = x;
    l->targetY = y;
    // Counts presents, not milliseconds: 500 ms at a period of 16 ms gives 31 steps. A duration
    // shorter than one period gives 0, and the layer jumps to its target at the next present. A
    // period of 0 is taken as 1 to avoid dividing by zero.
    l->moveSteps = durationMs / static_cast<int>(std::max<uint32_t>(presentPeriod_, 1));
    l->moveFinished = finished;
    dirtyLayer(*l);
    return true;
}

bool Display::setLayerDepth(int index, int depth) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    if (!l) return true;
    // Unlinked before the depth changes and linked again afterwards, since linkLayer places a
    // record by its new depth. Even with an unchanged depth the layer comes to the front of its
    // equals.
    unlinkLayer(index);
    l->depth = depth;
    linkLayer(index);
    if (l->visible) dirtyLayer(*l);
    return true;
}

bool Display::getLayerContent(int index, LayerContent& out) const {
    if (const DisplayLayer* l = layer(index)) out = l->content;
    return true;
}

bool Display::setLayerContent(int index, const LayerContent& content) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    if (!l) return true;
    l->content = content;
    if (l->visible) dirtyLayer(*l);
    return true;
}

// Puts back the opacity saved by startTransition and drops the snapshot. It leaves `visible`
// alone: the callers set that themselves.
void Display::endTransition(DisplayLayer& l) {
    l.opaqueRect = l.savedOpaqueRect;
    l.transparent = l.savedTransparent;
    delete l.snapshot;
    l.snapshot = nullptr;
    l.transition = 0;
}

// Starts a show or hide transition; false when the snapshot surface cannot be made.
bool Display::startTransition(DisplayLayer& l, int kind, int durationMs) {
    std::unique_ptr<platform::Surface> snapshot;
    // The surface is made before any field changes, so on failure the layer is as it was and the
    // callers fall back to an immediate show or hide.
    if (!device_ || l.width <= 0 || l.height <= 0 ||
        device_->createSurface(l.width, l.height, platform::SurfaceMemory::System, snapshot) != platform::SurfaceResult::Ok) {
        return false;
    }
    l.snapshot = snapshot.release();
    l.transition = kind;
    // Sixteen equal steps: 160 ms gives 10 ms each. Below 16 ms the result is 0, which
    // stepLayerAnimations takes as finished.
    l.stepDuration = durationMs / 16;
    l.nextStepTime = platform::timeGetTime() + static_cast<uint32_t>(std::max(l.stepDuration, 0));
    l.transitionStep = 0;
    l.savedOpaqueRect = l.opaqueRect;
    l.savedTransparent = l.transparent;
    // While it blends or changes size the layer covers nothing for certain. With an empty opaque
    // rectangle, drawLayers goes on to collect the layers beneath it.
    l.transparent = true;
    l.opaqueRect = LayerRect{};
    return true;
}

bool Display::hideLayer(int index, int transition, int durationMs, bool freeAfterwards) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    if (!l || !l->visible) return true;
    // A hide during a running transition does not start another; it cuts the running one short and
    // hides at once.
    if (transition == 0 || l->transition != 0) {
        l->visible = false;
        // Marked here because freeLayer does not mark a layer that is already hidden.
        dirtyLayer(*l);
        if (l->transition != 0) endTransition(*l);
        if (freeAfterwards) freeLayer(index);
        return true;
    }
    if (!startTransition(*l, transition, durationMs)) {
        l->visible = false;
        dirtyLayer(*l);
        return true;
    }
    // The layer stays visible while the transition runs so that it is still drawn;
    // stepLayerAnimations hides it after the last step.
    l->visibleAfterTransition = false;
    l->freeAfterTransition = freeAfterwards;
    dirtyLayer(*l);
    return true;
}

bool Display::showLayer(int index, int transition, int durationMs) {
    platform::RecursiveLock hold(displayLock_);
    DisplayLayer* l = usedLayer(index);
    // A visible layer in a transition passes this test, so a hide under way can be turned back
    // into a plain visible layer.
    if (!l || (l->visible && l->transition == 0)) return true;
    if (transition == 0 || l->transition != 0) {
        l->visible = true;
        dirtyLayer(*l);
        if (l->transition != 0) endTransition(*l);
        return true;
    }
    // Set before the transition starts, because drawLayers passes over hidden layers and would
    // never show the steps.
    l->visible = true;
    if (!startTransition(*l, transition, durationMs)) {
        dirtyLayer(*l);
        return true;
    }
    l->visibleAfterTransition = true;
    // Clears what an earlier hide may have left, which would free the layer at the end of this
    // show.
    l->freeAfterTransition = false;
    dirtyLayer(*l);
    return true;
}

bool Display::invalidateLayer(int index) {
    platform::RecursiveLock hold(displayLock_);
    if (DisplayLayer* l = usedLayer(index)) return mergeDirtyRect(l->x, l->y, l->width, l->height);
    return true;
}

// The list is kept in depth order, so its tail has the greatest depth. An empty list gives 0.
int Display::topLayerDepth() const { return layerTail_ >= 0 ? layers_[layerTail_].depth : 0; }

void Display::setPresentExclusion(int x, int y, int width, int height) {
    platform::RecursiveLock hold(displayLock_);
    exclusionOn_ = true;
    exclusionRect_ = ScreenRect{x, y, width, height};
}

void Display::clearPresentExclusion() {
    platform::RecursiveLock hold(displayLock_);
    exclusionOn_ = false;
}

void Display::stepLayerMoves() {
    for (int i = layerHead_; i >= 0;) {
        // Fetched first, because freeing the layer below clears its links.
        const int next = layers_[i].next;
        DisplayLayer& l = layers_[i];
        if (l.moving) {
            const int oldX = l.x, oldY = l.y;
            if (l.moveSteps < 1) {
                l.x = l.targetX;
                l.y = l.targetY;
            } else {
                // Each step takes the remaining distance over the remaining steps, so rounding is
                // made up on the way: 10 pixels in 3 steps go 3, 3, 4. The last step divides by 1
                // and lands on the target.
                l.x += (l.targetX - l.x) / l.moveSteps;
                l.y += (l.targetY - l.y) / l.moveSteps;
                --l.moveSteps;
            }
            l.opaqueRect.x += l.x - oldX;
            l.opaqueRect.y += l.y - oldY;
            if ((l.x != oldX || l.y != oldY) && l.visible) {
                mergeDirtyRect(oldX, oldY, l.width, l.height);
                dirtyLayer(l);
            }
            if (l.moveSteps < 1 || (l.x == l.targetX && l.y == l.targetY)) {
                const LayerMoveFinished finished = l.moveFinished;
                // Cleared before the routine is called, so that a new move it starts on this layer
                // is not cancelled.
                l.moving = false;
                if (finished) finished();
                // The routine may have removed the layer itself; testing inUse prevents unlinking
                // it twice.
                if (l.freeAtMoveEnd && l.inUse) freeLayer(i);
            }
        }
        i = next;
    }
}

void Display::stepLayerAnimations(uint32_t now) {
    for (int i = layerHead_; i >= 0;) {
        const int next = layers_[i].next;
        DisplayLayer& l = layers_[i];
        const int animation = l.content.value1;
        if (l.content.kind == 2 && animation > 0 && animation < tables_.animationCount &&
            tables_.animations[animation].frameCount > 0 && static_cast<int32_t>(now - l.nextFrameTime) > 0) {
            const CatalogAnimation& a = tables_.animations[animation];
            l.frame = (l.frame + 1) % a.frameCount;
            // The next frame is timed from now, not from the time that was due, so after a long
            // pause the animation goes on by one frame per call and does not catch up.
            l.nextFrameTime = now + static_cast<uint32_t>(std::max(a.frames[l.frame].duration, 0));
            dirtyLayer(l);
        }
        if (l.transition != 0 && reached(now, l.nextStepTime)) {
            dirtyLayer(l);
            // One step for every step time reached; a duration of 0 ends the transition at once.
            if (l.stepDuration <= 0) l.transitionStep = 16;
            // With steps of 10 ms, a next step at 100 and now = 125, the times 100, 110 and 120
            // are passed: three steps, and the next is due at 130.
            while (l.transitionStep < 16 && reached(now, l.nextStepTime)) {
                l.nextStepTime += static_cast<uint32_t>(l.stepDuration);
                ++l.transitionStep;
            }
            if (l.transitionStep >= 16) {
                l.transition = 0;
                delete l.snapshot;
                l.snapshot = nullptr;
                if (l.visible) dirtyLayer(l);
                if (l.freeAfterTransition) {
                    // The snapshot is already gone and the area already marked, so only the list
                    // link and the inUse flag are left to clear.
                    unlinkLayer(i);
                    l.inUse = false;
                } else {
                    l.opaqueRect = l.savedOpaqueRect;
                    l.transparent = l.savedTransparent;
                    // A finished hide takes effect here. The area was marked while the layer was
                    // still visible, so the following drawLayers paints what lies beneath.
                    l.visible = l.visibleAfterTransition;
                }
            }
        }
        i = next;
    }
}

// Adds a rectangle in the layer's coordinates to what drawLayerParts will paint. A part already
// covered is dropped, and a larger one takes the place of a part inside it.
void Display::addLayerPart(DisplayLayer& l, LayerRect part) {
    if (l.drawWhole) return;
    l.partsDirty = true;
    if (part.x <= 0 && part.y <= 0 && part.x + part.width >= l.width && part.y + part.height >= l.height) {
        l.drawWhole = true;
        return;
    }
    for (int i = 0; i < l.partCount; ++i) {
        if (insidePart(l.parts[i], part)) return;
        if (insidePart(part, l.parts[i])) {
            l.parts[i] = part;
            return;
        }
    }
    if (l.partCount < kLayerParts) {
        l.parts[l.partCount++] = part;
        return;
    }
    // A 33rd part: this layer and every visible layer are drawn whole.
    l.drawWhole = true;
    // Drawing this layer whole can paint over layers above it outside their own collected parts,
    // so these have to be drawn again in full too.
    for (int i = layerHead_; i >= 0; i = layers_[i].next) {
        if (!layers_[i].visible) continue;
        layers_[i].drawWhole = true;
        layers_[i].partsDirty = true;
    }
}

void Display::collectLayerPart(DisplayLayer& l, const ScreenRect& r) {
    // From screen to layer coordinates: for a layer at 100, 50 of 200 x 100, the dirty rectangle
    // 80, 60, 50 x 20 becomes -20, 10 and is cut to 0, 10, 30 x 20.
    int x = r.x - l.x, y = r.y - l.y, w = r.width, h = r.height;
    clipRect(0, 0, l.width, l.height, x, y, w, h);
    if (w > 0 && h > 0) addLayerPart(l, LayerRect{x, y, w, h});
}

bool Display::drawCatalogAnimation(int animation, int target, int x, int y, int phase, int frame, int64_t time) {
    if (animation <= 0 || animation >= tables_.animationCount || tables_.animations[animation].frameCount <= 0) return false;
    const CatalogAnimation& a = tables_.animations[animation];
    // Each animation has a row of 17 running duration totals, where entry i is the time at which
    // frame i ends.
    const int32_t* sums = tables_.durationSums ? tables_.durationSums + static_cast<ptrdiff_t>(animation) * 17 : nullptr;
    // A negative frame asks for the frame by the clock; layers pass their own frame number
    // instead.
    if (frame < 0) {
        frame = 0;
        if (a.frameCount >= 2 && sums) {
            const int64_t total = sums[a.frameCount - 1];
            int64_t t = (phase > 0 && phase < a.frameCount ? sums[phase - 1] : 0) + (time == -1 ? platform::timeGetTime() : time);
            // With sums 100, 250, 300 a time of 720 leaves 120, and the first sum not below it is
            // 250: frame 1. A total of 0 gives the first frame and avoids dividing by zero.
            t = total > 0 ? t % total : 0;
            for (int i = 0; i < a.frameCount; ++i) {
                if (sums[i] >= t) {
                    frame = i;
                    break;
                }
            }
        }
    }
    // setLayerContent keeps the layer's frame number, which may be too high for a shorter
    // animation set later.
    frame = std::clamp(frame, 0, a.frameCount - 1);
    const Frame& f = a.frames[frame];
    return a.colourKeyed ? blitGraphicKeyed(a.graphic, f.x, f.y, a.frameWidth, a.frameHeight, target, x, y)
                         : blitGraphic(a.graphic, f.x, f.y, a.frameWidth, a.frameHeight, target, x, y);
}

// Paints one part of the content; ox, oy is where the layer's corner lies in the target: its
// screen position on the back buffer, or 0, 0 in a snapshot. The part stays in layer coordinates,
// so the same code serves both.
void Display::drawLayerPart(const DisplayLayer& l, int target, int ox, int oy, const LayerRect& p) {
    const LayerContent& c = l.content;
    const ScreenRect savedBox = clipBox_;
    auto clipToPart = [&] { setClipBox(ox + p.x, oy + p.y, p.width, p.height); };
    switch (c.kind) {
        case 0: fillColouredRect(target, ox + p.x, oy + p.y, p.width, p.height, c.value1, c.value2, c.value3); break;
        case 1:
            if (l.transparent) {
                // The source position moves along with the part, so just the needed piece of the
                // graphic is copied and no clip box is needed.
                blitGraphicKeyed(c.value1, c.value2 + p.x, c.value3 + p.y, p.width, p.height, target, ox + p.x, oy + p.y);
            } else {
                blitGraphic(c.value1, c.value2 + p.x, c.value3 + p.y, p.width, p.height, target, ox + p.x, oy + p.y);
            }
            break;
        case 2:
            clipToPart();
            drawCatalogAnimation(c.value1, target, ox, oy, 0, l.frame, -1);
            break;
        case 3:
            // No clip box is set for the routine; it is given the part's position and size and has
            // to keep to them itself.
            if (c.routine) c.routine(target, ox, oy, p.x, p.y, p.width, p.height, c.value2, *this);
            break;
        case 4:
            // Gradient and bevel are drawn for the full layer and cut by the clip box. Drawn to
            // the size of the part, their shape would change with each dirty rectangle.
            clipToPart();
            if (c.value1 != 0) {
                fillGradientRect(target, ox, oy, l.width, l.height, c.value(2), c.value(3), c.value(4), c.value(5), c.value(6), c.value(7));
            } else {
                fillColouredRect(target, ox, oy, l.width, l.height, c.value(2), c.value(3), c.value(4));
                drawBevelFrame(target, ox, oy, l.width, l.height, c.value(5), c.value(6), c.value(7), c.value(8), c.value(9), c.value(10));
            }
            break;
        default: break;
    }
    if (c.text) {
        clipToPart();
        drawText(c.font, target, ox + c.textX, oy + c.textY, c.text, c.alignment, c.effect);
    }
    // Puts back the caller's clip box, which the parts and the text above may have changed.
    clipBox_ = savedBox.width > 0 ? savedBox : ScreenRect{};
}

// The snapshot of a layer in a transition goes onto the back buffer by the transition's rule.
void Display::putSnapshot(DisplayLayer& l) {
    if (!l.snapshot || !backBuffer_) return;
    const int s = l.transitionStep;
    const int scratch = tables_.graphicCount - 1;
    if (l.transition == 1 || l.transition == 3) {
        // Kind 1 raises the level with each step and fades the layer out; kind 3 runs the other
        // way and fades it in.
        const int level = l.transition == 1 ? s : 16 - s;
        if (level >= 15 || scratch < 1) return;  // gone
        blitGraphicBlended(scratch, 0, 0, l.width, l.height, 0, l.x, l.y, l.savedTransparent, level);
        return;
    }
    // Kind 2 shrinks the layer towards its centre and the remaining kinds grow it. At step 8 of
    // kind 2 a width of 200 is inset by 100 * 8 / 16 = 50 on each side, leaving 100.
    const int k = l.transition == 2 ? s : 16 - s;
    const int insetX = l.width / 2 * k / 16, insetY = l.height / 2 * k / 16;
    const platform::SurfaceRect dest{l.x + insetX, l.y + insetY, l.width - 2 * insetX, l.height - 2 * insetY};
    if (dest.width <= 0 || dest.height <= 0) return;
    // The stretched copy must stay inside the back buffer.
    if (dest.x < 0 || dest.y < 0 || dest.x + dest.width > width_ || dest.y + dest.height > height_) return;
    // A lost back buffer is restored and the copy tried once more; any other result, or a closing
    // display, ends the loop.
    for (int tries = 0; tries < 2; ++tries) {
        const platform::SurfaceResult result =
            backBuffer_->blt(dest, *l.snapshot, platform::SurfaceRect{0, 0, l.width, l.height}, l.savedTransparent);
        if (result != platform::SurfaceResult::SurfaceLost || closing_) break;
        backBuffer_->restore();
    }
}

void Display::drawLayerParts(DisplayLayer& l) {
    LayerRect whole{0, 0, l.width, l.height};
    const LayerRect* parts = l.drawWhole ? &whole : l.parts;
    const int count = l.drawWhole ? 1 : l.partCount;
    int target = 0, ox = l.x, oy = l.y;
    if (l.transition != 0 && l.snapshot) {
        // The snapshot is lent to the last graphic number, so the ordinary drawing calls can use
        // it as their target.
        if (!wrapScratchSurface(l.width, l.height, l.savedTransparent, l.snapshot)) return;
        target = tables_.graphicCount - 1;
        ox = oy = 0;
        // Pixels the content does not touch keep the key colour and so stay see-through when the
        // snapshot is put on the screen.
        if (l.savedTransparent) l.snapshot->fill(nullptr, magentaKey(isRgb555_));
    }
    for (int i = 0; i < count; ++i) drawLayerPart(l, target, ox, oy, parts[i]);
    if (target != 0) {
        putSnapshot(l);
        // Taken back after putSnapshot, whose blend reads the scratch graphic. The snapshot is
        // deleted when the transition ends, so the graphic must not go on referring to it.
        wrapScratchSurface(0, 0, false, nullptr);
    }
}

void Display::drawLayers() {
    if (!layers_ || layerHead_ < 0) return;
    std::vector<ScreenRect> rects;
    // One dirty rectangle covering the screen counts as a full update, so the exclusion rectangle
    // is applied in both cases and only there.
    const bool whole = fullUpdate_ || (dirtyCount_ == 1 && dirtyRects_[0].x <= 0 && dirtyRects_[0].y <= 0 &&
                                       dirtyRects_[0].x + dirtyRects_[0].width >= width_ &&
                                       dirtyRects_[0].y + dirtyRects_[0].height >= height_);
    if (whole) {
        const ScreenRect screen{0, 0, width_, height_};
        if (!exclusionOn_) {
            rects.push_back(screen);
        } else {
            // The screen without the exclusion rectangle: the bands above and below it and the
            // parts beside it.
            const ScreenRect& e = exclusionRect_;
            // For 640 x 480 and an exclusion at 200, 100 of 240 x 200: bands of 640 x 100 above
            // and 640 x 180 below, and 200 x 200 on either side. The four do not overlap.
            if (e.y > 0) rects.push_back(ScreenRect{0, 0, width_, e.y});
            if (e.y + e.height < height_) rects.push_back(ScreenRect{0, e.y + e.height, width_, height_ - e.y - e.height});
            const int top = std::max(e.y, 0), bottom = std::min(e.y + e.height, height_);
            if (bottom > top && e.x > 0) rects.push_back(ScreenRect{0, top, e.x, bottom - top});
            if (bottom > top && e.x + e.width < width_) rects.push_back(ScreenRect{e.x + e.width, top, width_ - e.x - e.width, bottom - top});
        }
    } else {
        for (int i = 0; i < dirtyCount_; ++i) {
            if (dirtyRects_[i].width > 0 && dirtyRects_[i].height > 0) rects.push_back(dirtyRects_[i]);
        }
    }
    for (const ScreenRect& r : rects) {
        // From the top down, so the walk can stop at the first layer that hides everything
        // beneath.
        for (int i = layerTail_; i >= 0; i = layers_[i].previous) {
            DisplayLayer& l = layers_[i];
            if (!l.visible) continue;
            collectLayerPart(l, r);
            // Tested after collecting, so the covering layer itself gets the part. Layers below it
            // are left unpainted within this rectangle.
            if (!l.moving && containsRect(l.opaqueRect, r)) break;
        }
    }
    // Painting runs from the lowest depth up, so higher layers end on top. The collected parts are
    // cleared right after use, ready for the next present.
    for (int i = layerHead_; i >= 0; i = layers_[i].next) {
        DisplayLayer& l = layers_[i];
        if (!l.visible || !l.partsDirty) continue;
        drawLayerParts(l);
        l.partCount = 0;
        l.drawWhole = false;
        l.partsDirty = false;
    }
}

void Display::updateLayersForPresent(uint32_t now) {
    if (!layers_) return;
    // Moves and animations come first because they add dirty rectangles, which drawLayers then
    // uses in the same present.
    stepLayerMoves();
    stepLayerAnimations(now);
    drawLayers();
}

}  // namespace gfx
