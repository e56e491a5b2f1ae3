// The blitters: plain and colour-keyed copies through the surfaces, and the blended, shadowed
// and paletted copies that write locked pixels; all clipped to the screen and the clip box.
#include "gfx/blitters.h"

#include "gfx/display.h"
#include "gfx/images.h"

namespace gfx {
namespace {

// The pitch counts bytes, not pixels, so the step is made on a byte pointer: with a pitch of 1280,
// row 2 starts 2560 bytes in, which is pixel 1280.
uint16_t* rowOf(uint16_t* pixels, int pitchBytes, int y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitchBytes);
}

}  // namespace

bool Display::setClipBox(int x, int y, int width, int height) {
    // Stored as given. A width of 0 or less switches the box off, because clipForDestination
    // applies it only when the width is positive.
    clipBox_ = ScreenRect{x, y, width, height};
    return true;
}

void Display::getClipBox(int& x, int& y, int& width, int& height) const {
    x = clipBox_.x;
    y = clipBox_.y;
    width = clipBox_.width;
    height = clipBox_.height;
}

// Destination 0 is cut to the screen; every destination to the clip box when one is set.
bool Display::clipForDestination(int dst, int& sx, int& sy, int& w, int& h, int& dx, int& dy) const {
    if (dst == 0) clipBlitRect(0, 0, width_, height_, dx, dy, w, h, sx, sy);
    // The second cut is skipped when the screen has already left nothing of the rectangle.
    if (clipBox_.width > 0 && w > 0 && h > 0) {
        clipBlitRect(clipBox_.x, clipBox_.y, clipBox_.width, clipBox_.height, dx, dy, w, h, sx, sy);
    }
    // False means that nothing is left to draw. Callers answer that with true, since a copy wholly
    // outside the view is not an error.
    return w > 0 && h > 0;
}

bool Display::copyWithRetry(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed, bool useRestore) {
    // Only a lost surface is worth another try; any other failure ends the loop at once. Both
    // surface pointers are fetched again on each try, so none is kept from before a restore.
    for (int tries = 0; tries < 8; ++tries) {
        platform::Surface* from = slots_[src].surface;
        platform::Surface* to = slots_[dst].surface;
        if (!from || !to) break;
        const platform::SurfaceResult result = to->bltFast(dx, dy, *from, platform::SurfaceRect{sx, sy, w, h}, keyed);
        if (result == platform::SurfaceResult::Ok) return true;
        if (result != platform::SurfaceResult::SurfaceLost) break;
        // During closing a lost surface is not brought back, and the copy counts as done.
        if (closing_) return true;
        for (int index : {dst, src}) {
            platform::Surface* surface = slots_[index].surface;
            if (!surface || !surface->isLost()) continue;
            // The source always goes through restoreGraphic. With useRestore false, a lost
            // destination gets only its surface restored, not the whole graphic.
            if (useRestore || index != dst) restoreGraphic(index);
            else surface->restore();
        }
    }
    return fail(kErrorCopyFailed, dst);
}

bool Display::clippedBlit(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed) {
    if (!loadGraphic(src) || !loadGraphic(dst)) return false;
    int srcWidth = 0, srcHeight = 0;
    graphicSize(src, srcWidth, srcHeight);
    // A start beyond the source's right or bottom edge is refused without an error being recorded.
    if (sx >= srcWidth || sy >= srcHeight) return false;
    slots_[src].age = 0;
    slots_[dst].age = 0;
    // Must come before the clipping, because blitPaletted clips for itself. The keyed flag is
    // dropped on this path: index 0 is left out either way.
    if (slots_[src].storage == kStoragePaletted) return blitPaletted(src, sx, sy, w, h, dst, dx, dy);
    if (!clipForDestination(dst, sx, sy, w, h, dx, dy)) return true;
    return copyWithRetry(src, sx, sy, w, h, dst, dx, dy, keyed, true);
}

bool Display::blitGraphic(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    return clippedBlit(src, sx, sy, w, h, dst, dx, dy, false);
}

bool Display::blitGraphicKeyed(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    return clippedBlit(src, sx, sy, w, h, dst, dx, dy, true);
}

// The rectangle reaches bltFast as given, so fitting it to both graphics is the caller's task.
bool Display::blitGraphicUnclipped(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    if (!loadGraphic(src) || !loadGraphic(dst)) return false;
    slots_[src].age = 0;
    slots_[dst].age = 0;
    if (slots_[src].storage == kStoragePaletted) return fail(kErrorCopyFailed, dst);
    return copyWithRetry(src, sx, sy, w, h, dst, dx, dy, false, true);
}

bool Display::blitGraphicKeyedUnclipped(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    if (!loadGraphic(src) || !loadGraphic(dst)) return false;
    slots_[src].age = 0;
    slots_[dst].age = 0;
    if (slots_[src].storage == kStoragePaletted) return fail(kErrorCopyFailed, dst);
    // Unlike the unkeyed version this passes false for useRestore, so a lost destination is
    // restored as a bare surface.
    return copyWithRetry(src, sx, sy, w, h, dst, dx, dy, true, false);
}

// On success both graphics stay locked and the caller must unlock both. When the second lock fails
// the first is released here, so a false return leaves neither locked.
bool Display::lockPair(int src, int dst, uint16_t*& srcPixels, int& srcPitch, uint16_t*& dstPixels, int& dstPitch) {
    srcPixels = lockGraphic(src, nullptr, &srcPitch);
    if (!srcPixels) return fail(kErrorLockFailed, src);
    dstPixels = lockGraphic(dst, nullptr, &dstPitch);
    if (!dstPixels) {
        unlockGraphic(src);
        return fail(kErrorLockFailed, dst);
    }
    return true;
}

// The pixel loops of the blend and the shadow: clip, load, check, lock, then one rule per pixel.
// Besides the screen and the clip box, the rectangle is cut to both graphics, so that no pixel
// outside either is read or written.
template <typename PixelRule>
bool Display::pixelwiseBlit(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, PixelRule rule) {
    if (!loadGraphic(src)) return fail(kErrorNotLoaded, src);
    if (!loadGraphic(dst)) return fail(kErrorNotLoaded, dst);
    // The rule works on 16-bit pixels, so a paletted source takes its own path and the rule is not
    // applied to it.
    if (slots_[src].storage == kStoragePaletted) return blitPaletted(src, sx, sy, w, h, dst, dx, dy);
    if (!clipForDestination(dst, sx, sy, w, h, dx, dy)) return true;
    int srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
    graphicSize(src, srcWidth, srcHeight);
    graphicSize(dst, dstWidth, dstHeight);
    if (sx >= srcWidth || sy >= srcHeight) return false;
    slots_[src].age = 0;
    slots_[dst].age = 0;
    clipBlitRect(0, 0, dstWidth, dstHeight, dx, dy, w, h, sx, sy);
    // The same cut with the roles swapped: the source rectangle is bounded and the destination
    // start moves along with it. With a source 64 wide, sx 50 and w 30 would reach 80, so w
    // becomes 14.
    clipBlitRect(0, 0, srcWidth, srcHeight, sx, sy, w, h, dx, dy);
    if (w <= 0 || h <= 0) return true;
    uint16_t* from = nullptr;
    uint16_t* to = nullptr;
    int fromPitch = 0, toPitch = 0;
    if (!lockPair(src, dst, from, fromPitch, to, toPitch)) return false;
    for (int y = 0; y < h; ++y) {
        const uint16_t* in = rowOf(from, fromPitch, sy + y) + sx;
        uint16_t* out = rowOf(to, toPitch, dy + y) + dx;
        for (int x = 0; x < w; ++x) rule(in[x], out[x]);
    }
    unlockGraphic(dst);
    unlockGraphic(src);
    return true;
}

bool Display::blitGraphicBlended(int src, int sx, int sy, int w, int h, int dst, int dx, int dy, bool keyed, int level) {
    // At 15 and above the source is invisible, so nothing is loaded or drawn; at 0 and below it is
    // opaque and a surface copy does the work. Only levels 1-14 reach blendPixel.
    if (level >= 15) return true;
    if (level <= 0) return keyed ? blitGraphicKeyed(src, sx, sy, w, h, dst, dx, dy) : blitGraphic(src, sx, sy, w, h, dst, dx, dy);
    const bool rgb555 = isRgb555_;
    const uint16_t key = magentaKey(rgb555);
    return pixelwiseBlit(src, sx, sy, w, h, dst, dx, dy, [=](uint16_t s, uint16_t& d) {
        if (keyed && s == key) return;
        d = blendPixel(s, d, level, rgb555);
    });
}

bool Display::blitGraphicShadowed(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    const bool rgb555 = isRgb555_;
    const uint16_t key = magentaKey(rgb555);
    // Each source pixel has one of three effects: the key colour leaves the destination alone,
    // black darkens it and any other colour replaces it. The value 0x8000 counts as black in
    // 5-5-5, where bit 15 is masked off, but is an ordinary colour otherwise.
    return pixelwiseBlit(src, sx, sy, w, h, dst, dx, dy, [=](uint16_t s, uint16_t& d) {
        if (s == key) return;
        // Black is a shadow pixel; a 5-5-5 picture's black carries bit 15.
        const bool black = (rgb555 ? (s & 0x7FFF) : s) == 0;
        d = black ? shadowPixel(d, rgb555) : s;
    });
}

bool Display::blitPaletted(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    if (!loadGraphic(src) || !loadGraphic(dst)) return false;
    const GraphicSlot& image = slots_[src];
    // blitGraphicKeyed sends paletted sources back here. The two test the same storage value in
    // opposite ways, so the calls cannot go round in a circle.
    if (image.storage != kStoragePaletted) return blitGraphicKeyed(src, sx, sy, w, h, dst, dx, dy);
    slots_[src].age = 0;
    slots_[dst].age = 0;
    if (!clipForDestination(dst, sx, sy, w, h, dx, dy)) return true;
    int dstWidth = 0, dstHeight = 0;
    graphicSize(dst, dstWidth, dstHeight);
    clipBlitRect(0, 0, dstWidth, dstHeight, dx, dy, w, h, sx, sy);
    clipBlitRect(0, 0, tables_.graphics[src].width, tables_.graphics[src].height, sx, sy, w, h, dx, dy);
    if (w <= 0 || h <= 0) return true;
    // The 256 colours are converted once per call, before the lock, so the pixel loop only looks
    // them up.
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = palettedColour(image.image, kDrawingPalette + i);
    int pitch = 0;
    uint16_t* pixels = lockGraphic(dst, nullptr, &pitch);
    // The source is plain memory and was never locked, so there is nothing to release here.
    if (!pixels) return fail(kErrorLockFailed, dst);
    const uint8_t* indexes = image.image + kPalettedPixelOffset;
    for (int y = 0; y < h; ++y) {
        // One byte per pixel on this side, so pitch and sx both count bytes: with a pitch of 100,
        // sy 3 and sx 4 the first row starts at index byte 304.
        const uint8_t* in = indexes + static_cast<size_t>(sy + y) * image.pitch + sx;
        uint16_t* out = rowOf(pixels, pitch, dy + y) + dx;
        for (int x = 0; x < w; ++x) {
            // Index 0 is transparent, whatever colour the palette holds for it.
            if (in[x] != 0) out[x] = palette[in[x]];
        }
    }
    unlockGraphic(dst);
    return true;
}

}  // namespace gfx
