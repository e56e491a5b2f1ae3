// Sprite drawing: placement, clipping, palettes and team colours, and the drawing paths for
// run-length and bitmap frames.
#include "gfx/sprite_draw.h"

#include "core/app_globals.h"
#include "core/settings.h"
#include "gfx/display.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "gfx/sprite_view_services.h"
#include "platform/pixel_runs.h"

#include <algorithm>
#include <cstring>

namespace gfx {
namespace {

TeamColourRamps programRamps = {};

constexpr int kPictureSheetAction = 8;
constexpr int kHighestMode = 31;
constexpr int kAdditiveMode = 31;
constexpr uint8_t kShadowColourIndex = 250;

// The whole area being drawn: source rectangle of the picture and where its first pixel goes.
struct Job {
    const ActionFrames* frames = nullptr;
    const uint16_t* palette = nullptr;
    int sx = 0, sy = 0, w = 0, h = 0;
    uint8_t* destination = nullptr;  // first pixel of the first row
    int pitch = 0;
    const uint16_t* colours = nullptr;  // run-length frames with an index: the colour table, when it holds the palette
    bool teamColours = false;           // the table's team entries are the palette's
    bool readsBack = true;              // the drawing reads the pixels it changes (not the plain path)

    uint16_t* row(int r) const { return reinterpret_cast<uint16_t*>(destination + static_cast<ptrdiff_t>(r) * pitch); }
};

// Runs each row of a run-length frame through pixel (one byte at a time) and shadow (a run),
// reading the stored runs with the row reader. Frames without a run index are drawn this way.
template <typename PixelOp, typename ShadowOp>
void drawRleRows(const Job& job, const PixelOp& pixel, const ShadowOp& shadow) {
    RleRowReader reader;
    for (int r = 0; r < job.h; ++r) {
        if (!reader.seek(*job.frames, job.sx, job.sy + r)) continue;
        uint16_t* d = job.row(r);
        int at = 0;
        while (at < job.w) {
            const RleRun run = reader.next();
            if (run.kind == RleRun::kEnd) break;
            const int n = std::min(run.length, job.w - at);
            if (run.kind == RleRun::kPixels) {
                for (int i = 0; i < n; ++i) pixel(d + at + i, run.pixels + i);
            } else if (run.kind == RleRun::kShadow) {
                shadow(d + at, n);
            }
            at += n;
        }
    }
}

// A span of palette indexes: ordinary(pixel, colour) for bytes below `special`, pixel(pixel,
// byte) for the others.
template <typename OrdinaryOp, typename PixelOp>
void eachPixel(uint16_t* d, const uint8_t* s, int n, const uint16_t* palette, int special, const OrdinaryOp& ordinary,
               const PixelOp& pixel) {
    for (int i = 0; i < n; ++i) {
        const uint8_t b = s[i];
        if (b < special) ordinary(d[i], palette[b]);
        else pixel(d + i, s + i);
    }
}

// Hints the processor to fetch the destination row a few rows ahead while this one is drawn, for
// drawings that read it (a drawing that only writes gains nothing).
void fetchAhead(const Job& job, int r) {
    constexpr int kRowsAhead = 2, kLine = 64;
    if (r + kRowsAhead >= job.h) return;
    const auto* ahead = reinterpret_cast<const char*>(job.row(r + kRowsAhead));
    const int bytes = job.w * 2;
    for (int b = 0; b < bytes; b += kLine) __builtin_prefetch(ahead + b, 1);
    __builtin_prefetch(ahead + bytes - 1, 1);
}

// The rows of a frame with a run index. AllFromTable: every pixel span goes to colourRun.
template <bool AllFromTable, typename OrdinaryOp, typename ColourRunOp, typename PixelOp, typename ShadowOp>
void drawIndexedRows(const Job& job, int special, const bool (&fromTable)[3], const OrdinaryOp& ordinary,
                     const ColourRunOp& colourRun, const PixelOp& pixel, const ShadowOp& shadow) {
    const uint8_t* data = job.frames->data;
    const uint16_t* palette = job.palette;
    const RleRunIndex& index = *job.frames->runIndex;
    auto tableSpan = [&](uint32_t source) {
        return AllFromTable || fromTable[static_cast<int>(rleByteClass(data[source]))];
    };
    const int left = job.sx, right = job.sx + job.w;
    // The frame rectangle lies inside the picture: every row drawn has its entries.
    const uint32_t* rowStart = index.rowStart + job.sy;
    for (int r = 0; r < job.h; ++r) {
        if (job.readsBack) fetchAhead(job, r);
        uint16_t* row = job.row(r);
        const RleSpan* s = index.spans + rowStart[r];
        const RleSpan* end = index.spans + rowStart[r + 1];
        if (left > 0) s = rleFirstSpanReaching(s, end, left);
        while (s != end && s->x < right) {
            const int x = s->x;
            int length = s->length;
            const uint32_t source = s->source;
            ++s;
            if (source == RleSpan::kShadow) {
                const int from = std::max(x, left);
                shadow(row + (from - left), std::min(x + length, right) - from);
                continue;
            }
            const bool fromColours = tableSpan(source);
            // A run's spans are the only ones whose sources follow on (runs are parted by markers).
            if (fromColours) {
                while (s != end && s->source == source + static_cast<uint32_t>(length) && tableSpan(s->source)) length += s++->length;
            }
            const int from = std::max(x, left), n = std::min(x + length, right) - from;
            uint16_t* d = row + (from - left);
            const uint32_t at = source + static_cast<uint32_t>(from - x);
            if (fromColours) colourRun(d, job.colours + at, n);
            else eachPixel(d, data + at, n, palette, special, ordinary, pixel);
        }
    }
}

// Draws through the run index when the frame has one, else through the row reader; pixel is
// the per-byte operation both must agree with, ordinary its short form for bytes below special
// (at least 239 for the short form to be used). Through the index, spans whose colours the frame's
// colour table holds for this drawing go straight from the table to colourRun (destination,
// colours, count), which does what ordinary does; such spans that follow on in the run data (one
// stored run split by byte class) go to it as one.
template <typename OrdinaryOp, typename ColourRunOp, typename PixelOp, typename ShadowOp>
void drawRle(const Job& job, int special, const OrdinaryOp& ordinary, const ColourRunOp& colourRun, const PixelOp& pixel,
             const ShadowOp& shadow) {
    if (!job.frames->runIndex) return drawRleRows(job, pixel, shadow);
    const bool tableColours = job.colours && special >= 239;
    // By byte class: colours, team colours, effect bytes.
    const bool fromTable[3] = {tableColours, tableColours && job.teamColours, tableColours && special > 254};
    if (fromTable[0] && fromTable[1] && fromTable[2])
        drawIndexedRows<true>(job, special, fromTable, ordinary, colourRun, pixel, shadow);
    else
        drawIndexedRows<false>(job, special, fromTable, ordinary, colourRun, pixel, shadow);
}

// The routines one drawing uses, chosen once from its two modes.
struct Routines {
    ShadeRoutine shade1 = nullptr, shade2 = nullptr;      // modes 1-7 of the two ranges
    EffectRoutine effect1 = nullptr, effect2 = nullptr;  // the ranges' effect routines
    EffectRoutine whole = nullptr;                       // whole-sprite routine (RLE)
    EffectRoutine ordinary = nullptr;                    // the routine of ordinary bitmap pixels
    EffectRoutine additive = nullptr;                    // mode1 16
};

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

Routines chooseRoutines(int mode1, int mode2, bool bitmap) {
    const SpriteEffectState& s = spriteEffects();
    Routines r;
    if (inRange(mode1, 1, 7)) r.shade1 = s.shadeRoutineTable[mode1];
    if (inRange(mode2, 1, 7)) r.shade2 = s.shadeRoutineTable[mode2];
    const int effectTop = bitmap ? 31 : 15;
    if (inRange(mode1, 11, effectTop)) r.effect1 = s.effectRoutineTable[mode1];
    if (inRange(mode2, 11, effectTop)) r.effect2 = s.effectRoutineTable[mode2];
    if (mode1 == 16) r.additive = s.effectRoutineTable[kAdditiveMode];
    if (inRange(mode1, 8, 10)) r.whole = s.effectRoutineTable[mode1 + 4];
    else if (inRange(mode2, 8, 10)) r.whole = s.effectRoutineTable[mode2 + 4];
    else if (!bitmap && mode1 >= 17) r.whole = s.effectRoutineTable[mode1];
    else if (!bitmap && mode2 >= 17) r.whole = s.effectRoutineTable[mode2];
    // Ordinary bitmap pixels: modes 8-10 blend, then the glow of mode1 16.
    r.ordinary = bitmap ? (r.whole ? r.whole : r.additive) : nullptr;
    return r;
}

void storeColours(uint16_t& d, uint16_t colour) { d = colour; }
void copyColours(uint16_t* d, const uint16_t* colours, int n) { platform::copyPixels(d, colours, n); }
// Shadow runs halved in the back buffer's format, or (off) left undrawn.
struct HalveShadows {
    uint16_t mask;
    bool on;
    HalveShadows(bool rgb555, bool halve) : mask(rgb555 ? 0x3DEF : 0x7BEF), on(halve) {}
    void operator()(uint16_t* d, int n) const {
        if (on) platform::halvePixels(d, n, mask);
    }
};

template <typename PixelOp, typename ShadowOp>
void drawRleBlendedOrNot(const Job& job, const Routines& r, const PixelOp& pixel, const ShadowOp& shadow) {
    bool blend555 = false;
    const int share = blendShareOf(r.whole, blend555);
    // Bytes below 239 take the whole-sprite routine, else the glow, else their colour; a blend
    // is done in the loop, any other routine through pixel.
    if (!r.whole && !r.additive) return drawRle(job, 239, storeColours, copyColours, pixel, shadow);
    if (share == 0) return drawRle(job, 0, storeColours, copyColours, pixel, shadow);
    if (blend555) {
        drawRle(
            job, 239, [share](uint16_t& d, uint16_t c) { d = blendColourOf<true>(d, c, share); },
            [share](uint16_t* d, const uint16_t* c, int n) { platform::blendPixels<true>(d, c, n, share); }, pixel, shadow);
    } else {
        drawRle(
            job, 239, [share](uint16_t& d, uint16_t c) { d = blendColourOf<false>(d, c, share); },
            [share](uint16_t* d, const uint16_t* c, int n) { platform::blendPixels<false>(d, c, n, share); }, pixel, shadow);
    }
}

void drawRleWithEffects(const Job& job, int mode1, int mode2, bool rgb555) {
    const Routines r = chooseRoutines(mode1, mode2, false);
    const uint16_t* palette = job.palette;
    auto pixel = [&r, palette](uint16_t* d, const uint8_t* s) {
        const uint8_t b = *s;
        if (b >= 247) {
            if (r.shade1) return r.shade1(d, s, b - 246);
            if (r.effect1) return r.effect1(d, s, palette);
        } else if (b >= 239) {
            if (r.shade2) return r.shade2(d, s, b - 238);
            if (r.effect2) return r.effect2(d, s, palette);
        } else {
            if (r.whole) return r.whole(d, s, palette);
            if (r.additive) return r.additive(d, s, palette);
            *d = palette[b];
            return;
        }
        if (r.additive) return r.additive(d, s, palette);
        if (r.whole) return r.whole(d, s, palette);
        *d = palette[b];
    };
    drawRleBlendedOrNot(job, r, pixel, HalveShadows(rgb555, mode1 == 1));
}

// The common case of shadows only: shadow levels and halved shadow runs done inline.
void drawRleShadowsOnly(const Job& job, bool rgb555) {
    const uint16_t* palette = job.palette;
    auto pixel = [palette, rgb555](uint16_t* d, const uint8_t* s) {
        const uint8_t b = *s;
        *d = b >= 247 ? shadowColour(*d, b - 246, rgb555) : palette[b];
    };
    drawRle(job, 247, storeColours, copyColours, pixel, HalveShadows(rgb555, true));
}

void drawRlePlain(const Job& job) {
    const uint16_t* palette = job.palette;
    const uint16_t shadowColourValue = palette[kShadowColourIndex];
    auto pixel = [palette](uint16_t* d, const uint8_t* s) { *d = palette[*s]; };
    auto shadow = [shadowColourValue](uint16_t* d, int n) { platform::fillPixels(d, shadowColourValue, n); };
    drawRle(job, 256, storeColours, copyColours, pixel, shadow);
}

void drawBitmap(const Job& job, int mode1, int mode2) {
    const Routines r = chooseRoutines(mode1, mode2, true);
    const uint16_t* palette = job.palette;
    const int pictureWidth = job.frames->width;
    for (int row = 0; row < job.h; ++row) {
        const uint8_t* s = job.frames->data + static_cast<size_t>(job.sy + row) * static_cast<size_t>(pictureWidth) + job.sx;
        uint16_t* d = job.row(row);
        for (int i = 0; i < job.w; ++i, ++s, ++d) {
            const uint8_t b = *s;
            if (b == kRunMarker) continue;
            if (b >= 247) {
                if (r.shade1) {
                    r.shade1(d, s, b - 246);
                    continue;
                }
                if (r.effect1) {
                    r.effect1(d, s, palette);
                    continue;
                }
            } else if (b >= 239) {
                if (r.shade2) {
                    r.shade2(d, s, b - 238);
                    continue;
                }
                if (r.effect2) {
                    r.effect2(d, s, palette);
                    continue;
                }
            }
            if (r.ordinary) r.ordinary(d, s, palette);
            else *d = palette[b];
        }
    }
}

// A mode taken from the action's header, after the player's preferences.
int headerMode(int mode) {
    const core::Preferences& prefs = core::preferences();
    if (prefs.lightingEffects == 0 && inRange(mode, 2, 7)) return 11;
    if (prefs.shadows == 0 && mode == 1) return 11;
    return mode;
}

// Source rectangle and size of a sub-picture of the picture sheet (columns 1-5).
void sheetSubPicture(const AniActionRecord& record, int column, int& sx, int& sy, int& w, int& h) {
    const int top = record.frameHeight;
    switch (column) {
        case 1: sx = 0, sy = top, w = 32, h = 50; break;
        case 2: sx = 33, sy = top, w = 32, h = 50; break;
        case 3: sx = 0, sy = top + 50, w = 90, h = 90; break;
        case 4: sx = 0, sy = top + 140, w = 90, h = 90; break;
        default:
            sx = 90, sy = top + 50, h = 47;
            w = record.figureValueC >= 2 ? 50 : 22;
            if (record.figureValueC <= 0) h = 19;
            break;
    }
}

}  // namespace

TeamColourRamps& teamColourRamps() { return programRamps; }

void drawSprite(SpriteSet& set, int16_t index, int16_t action, int16_t rampIndex, int16_t frameRow, int16_t frameColumn,
                int32_t x, int32_t y, int32_t /*reserved*/, int32_t clipX, int32_t clipY, int32_t clipWidth,
                int32_t clipHeight, int32_t mode1, int32_t mode2, int16_t palette) {
    if (!set.loadAnimationAction(index, action)) return;
    const AniActionRecord* record = set.actionRecord(index, action);
    ActionFrames* frames = set.actionFrames(index, action);
    if (!record || !frames) return;

    SpriteEffectState& effects = spriteEffects();
    int paletteIndex = palette < 0 ? set.defaultPalette : palette;
    if (action == kPictureSheetAction || !inRange(paletteIndex, 0, kSpritePalettes - 1)) paletteIndex = 0;
    effects.currentSpritePalette = static_cast<int16_t>(paletteIndex);

    if (mode1 < 0) mode1 = headerMode(record->defaultMode1);
    if (mode2 < 0) mode2 = headerMode(record->defaultMode2);
    if (mode1 > kHighestMode) mode1 = 0;
    if (mode2 > kHighestMode) mode2 = 0;

    // Source and destination.
    int w = record->frameWidth, h = record->frameHeight;
    int sx = frameColumn * w, sy = frameRow * h;
    int64_t dx = static_cast<int64_t>(x) - record->hotSpotX, dy = static_cast<int64_t>(y) - record->hotSpotY;
    if (action == kPictureSheetAction && frameColumn > 0) {
        dx = x;
        dy = y;
        if (frameColumn <= 5) sheetSubPicture(*record, frameColumn, sx, sy, w, h);
    }
    if (w <= 0 || h <= 0) return;

    Display* display = core::appGlobals().display;
    if (!display) return;
    if (clipX < 0) {
        SpriteViewServices& view = spriteViewServices();
        clipX = clipY = 0;
        clipWidth = 800;
        clipHeight = 600;
        if (view.gameViewExists()) {
            clipWidth = set.clipToScreen() ? display->screenWidth() : view.viewWidthPixels();
            clipHeight = set.clipToScreen() ? display->screenHeight() : view.viewHeightPixels();
        }
    }
    const int64_t clipRight = static_cast<int64_t>(clipX) + clipWidth, clipBottom = static_cast<int64_t>(clipY) + clipHeight;
    if (dx >= clipRight || dy >= clipBottom || dx + w <= clipX || dy + h <= clipY) return;
    // A frame outside its picture (frame numbers also come from peers and files) is not drawn.
    if (!frameRectInside(*frames, sx, sy, w, h)) return;

    // Cut to the clip rectangle and to the back buffer, moving the source by what is cut.
    const platform::Surface* back = display->backBufferSurface();
    if (!back) return;
    const int64_t left = std::max<int64_t>({dx, clipX, 0});
    const int64_t top = std::max<int64_t>({dy, clipY, 0});
    const int64_t right = std::min<int64_t>({dx + w, clipRight, back->width()});
    const int64_t bottom = std::min<int64_t>({dy + h, clipBottom, back->height()});
    if (right <= left || bottom <= top) return;

    int pitch = 0;
    uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
    if (!pixels) return;

    if (rampIndex != -1 && inRange(rampIndex, 0, kTeamColourRampCount - 1))
        std::memcpy(&frames->palettes[paletteIndex][kTeamRampFirstIndex], programRamps[rampIndex], sizeof programRamps[0]);

    Job job;
    job.frames = frames;
    job.palette = frames->palettes[paletteIndex];
    job.sx = sx + static_cast<int>(left - dx);
    job.sy = sy + static_cast<int>(top - dy);
    job.w = static_cast<int>(right - left);
    job.h = static_cast<int>(bottom - top);
    job.pitch = pitch;
    job.destination = reinterpret_cast<uint8_t*>(pixels) + top * pitch + left * 2;

    const bool rgb555 = display->isRgb555();
    const bool rle = frames->kind != kFrameBitmap;
    if (rle && frames->runIndex) {
        job.teamColours = prepareRleColours(*frames, paletteIndex);
        job.colours = frames->colours;
    }
    if (rle && mode1 == 0 && mode2 == 0) {
        job.readsBack = false;
        drawRlePlain(job);
    } else {
        if (!effects.spanTablesReady) fillSpriteRoutineTables(rgb555);
        const bool tables555 = effects.tablesRgb555;
        if (!rle) drawBitmap(job, mode1, mode2);
        else if (mode1 == 1 && mode2 == 0) drawRleShadowsOnly(job, tables555);
        else drawRleWithEffects(job, mode1, mode2, tables555);
    }
    display->unlockGraphic(0);
}

}  // namespace gfx
