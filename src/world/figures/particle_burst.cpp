/*
 * Turns burst arguments into a figure whose particles follow precomputed paths, then steps and
 * draws it until the paths run out. The pool sets the count and repeats first; initTyped then
 * deals out paths and colours and registers the figure with the map. From there tick moves the
 * step counters and draw reads the path entry for each step. Finishing or restarting a particle is
 * decided while drawing, so tick and draw share the step array. All bursts take paths through one
 * shared cursor.
 */
#include "world/figures/particle_burst.h"

#include <algorithm>

#include "core/game_clock.h"
#include "gfx/pixel_effects.h"
#include "world/figures/figure_map.h"
#include "world/figures/view_clip.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace world {

namespace {

struct BurstColourRow {
    int flag;
    uint16_t rgb555;
    uint16_t rgb565;
    const char* sprite;
};

// Row order matters: the first row is the fallback, and burstSpriteCode takes the first row whose
// bit is set. The rgb555 values all have bit 15 set, as the trail blend in drawPixelsIn sets it
// too.
constexpr BurstColourRow kBurstColourRows[kBurstColours] = {
    {1, 0xEF59, 0xDE99, "EPA0"},   // grey
    {2, 0xD800, 0xB000, "EPA1"},   // red
    {4, 0x82C0, 0x05A0, "EPA2"},   // green
    {8, 0x8012, 0x0012, "EPA3"},   // blue
    {16, 0x8339, 0x0659, "EPA4"},  // cyan
    {32, 0xE720, 0xCE40, "EPA5"},  // yellow
    {64, 0xD9EA, 0xB3CA, "EPA6"},  // brown
};

constexpr int kBurstSquare[4] = {96, 144, 176, 256};
// Indexed by how many steps a point lies behind the head. The head is written unblended, so the 16
// is not read; the nearest trail point gets 13/16 of the colour, the last 7/16.
constexpr int kTrailWeights[5] = {16, 13, 11, 9, 7};  // of 16: the particle's colour, then its trail
constexpr int kInvalidateMargin = 10;
constexpr int kClipInset = 2;  // pixel particles keep this far inside the clip

// Stays in 0 to kParticlePathGroupSize - 1. Code that writes it through particlePathCursor must
// keep that range, or nextPath leaves its group.
int pathCursor = 0;

int16_t nextPath(int group) {
    const int path = group + pathCursor;
    pathCursor = (pathCursor + 1) % kParticlePathGroupSize;
    return static_cast<int16_t>(path);
}

// Subtracts as unsigned so the comparison survives a wrapping clock: with at = 2147483647 and now
// = -2147483648 the difference is 1, so the time is reached. This holds while the two are less
// than 2^31 apart.
bool timeReached(int32_t now, int32_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(at)) >= 0;
}

// The fade level of a sprite particle at a path entry.
int fadeLevel(int mode, const ParticlePathEntry& entry) {
    switch (mode) {
    case 1: return entry.fadeOut;
    case 2: return entry.progress;
    case 3: return entry.fadeIn;
    case 4: return entry.fadeIn + entry.fadeOut;
    default: return 0;
    }
}

// The frame byte of a path entry that a frame mode shows; -1 when the mode leaves the frame.
int modeFrame(int mode, const ParticlePathEntry& entry) {
    switch (mode) {
    case 1: return entry.cycle;
    case 2: return entry.quarter;
    case 3: return entry.cycleReversed;
    case 4: return entry.quarterReversed;
    case 5: return entry.pingPong;
    default: return -1;
    }
}

}  // namespace

// Compares whole values, so a mask of several flags such as 3 matches no row and stays grey.
uint16_t burstColour(int flag, bool rgb555) {
    const BurstColourRow* row = &kBurstColourRows[0];
    for (const BurstColourRow& r : kBurstColourRows)
        if (r.flag == flag) row = &r;
    return rgb555 ? row->rgb555 : row->rgb565;
}

rules::TypeCode burstSpriteCode(int colourFlags) {
    for (const BurstColourRow& row : kBurstColourRows)
        if (colourFlags & row.flag) return rules::makeTypeCode(row.sprite);
    return rules::makeTypeCode(kBurstColourRows[0].sprite);
}

int& particlePathCursor() { return pathCursor; }

void ParticleBurst::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    particleCount = -1;
    repeats = -1;
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
}

void ParticleBurst::initTyped(const BurstArgs& values) {
    // A zero from the pool counts as set. Both fields hold the final values afterwards, so a
    // second call without init in between would use those instead of the new arguments.
    const int wanted = particleCount >= 0 ? particleCount : values.count;
    const int wantedRepeats = repeats >= 0 ? repeats : values.repeats;
    Figure::init(rules::makeTypeCode("PART"), 0, 0, 0, values.serial);
    args = values;
    FigureServices& services = figureServices();
    stepLimit = kParticlePathSteps;
    nextTick = core::gameTime() + 50;
    std::fill(std::begin(step), std::end(step), 0);
    for (int i = 0; i < kBurstParticles; ++i) phase[i] = static_cast<int16_t>(i % 4);

    // The tick and draw loops run to count, so this clamp keeps them inside the particle arrays.
    count = static_cast<int16_t>(std::clamp(wanted, 0, kBurstParticles));
    colourFlags = static_cast<int16_t>(values.colourFlags);
    motion = static_cast<int16_t>(values.motion);
    spread = static_cast<int16_t>(values.spread);
    spriteDirection = static_cast<int16_t>(values.spriteDirection);
    // A set or size out of range (from a data table) takes the first.
    pathSet = static_cast<int16_t>(values.pathSet >= 0 && values.pathSet < kParticlePathSets ? values.pathSet : 0);
    sizeIndex = static_cast<int16_t>(values.sizeIndex >= 0 && values.sizeIndex < 4 ? values.sizeIndex : 0);
    frameMode = static_cast<int16_t>(values.frameMode);
    fadeMode = static_cast<int16_t>(values.fadeMode);
    repeats = std::max(wantedRepeats, 0);
    spriteAnimation = -1;
    if (spriteDirection != -1) {
        direction = spriteDirection;
        frame = 0;
        spriteAnimation = static_cast<int16_t>(services.findAnimation(burstSpriteCode(colourFlags)));
    }
    // Modes 6 to 9 fix frames 0 to 3, so mode 8 shows frame 2 throughout. The mode drops to 0 so
    // that modeFrame does not replace the frame later, and this block must follow the frame = 0
    // above.
    if (frameMode >= 6 && frameMode <= 10) {
        frame = frameMode == 10 ? -1 : frameMode - 6;  // -1: each particle shows its phase
        frameMode = 0;
    }
    particleCount = count;
    owner = nullptr;
    pathGroup = static_cast<int16_t>(particlePathGroup(motion, spread));

    uint16_t colours[kBurstColours];
    uint8_t flags[kBurstColours];
    int colourCount = 0;
    const bool rgb555 = services.isRgb555();
    for (const BurstColourRow& row : kBurstColourRows) {
        if (!(colourFlags & row.flag)) continue;
        colours[colourCount] = rgb555 ? row.rgb555 : row.rgb565;
        flags[colourCount++] = static_cast<uint8_t>(row.flag);
    }
    // Without a known flag the burst is grey; the entry also keeps the modulo below from dividing
    // by zero.
    if (colourCount == 0) {
        colours[0] = burstColour(1, rgb555);
        flags[colourCount++] = 1;
    }
    for (int i = 0; i < kBurstParticles; ++i) particles[i] = BurstParticle{};
    for (int i = 0; i < count; ++i) {
        BurstParticle& particle = particles[i];
        particle.path = nextPath(pathGroup);
        particle.colour = colours[i % colourCount];
        particle.colourFlag = flags[i % colourCount];
    }

    pixelX = static_cast<int16_t>(values.x);
    pixelY = static_cast<int16_t>(values.y);
    tileX = static_cast<int16_t>(values.x / kTileWidth);
    tileY = static_cast<int16_t>(values.y / kTileHeight);
    const int side = kBurstSquare[sizeIndex];
    screenRect = {values.x - side / 2, values.y - side / 2, side, side};
    hitRect = screenRect;
    // Registered last, when position and rectangles are set. Without a map the burst is
    // initialised but joins no row or list.
    if (FigureMap* map = figureMap()) {
        map->insertFigureInRow(this);
        map->addToActiveList(this);
    }
}

// Pixel particles move two path entries per tick, sprites one. The result stays true while some
// step is below the limit, whatever the done flags say; a restart in drawSprites sets a step back
// to 0 and so prolongs the burst.
bool ParticleBurst::tick(int32_t now) {
    if (!timeReached(now, nextTick)) return true;
    nextTick = now + 25;
    const int advance = spriteDirection == -1 ? 2 : 1;
    bool running = false;
    for (int i = 0; i < count; ++i) {
        step[i] += advance;
        if (step[i] < stepLimit) running = true;
    }
    invalidate();
    return running;
}

void ParticleBurst::invalidate() {
    FigureServices& services = figureServices();
    if (!services.viewExists()) return;
    const FigureRect view = services.viewPixels();
    services.addDirtyRect(screenRect.x - kInvalidateMargin - view.x, screenRect.y - kInvalidateMargin - view.y,
                          screenRect.width + 2 * kInvalidateMargin, screenRect.height + 2 * kInvalidateMargin);
}

// Zero marks the offset as not yet worked out, so a computed 0 is stored as 1. Otherwise the sum
// is the lower edge of the burst's tile row plus the first particle's step, which moves the depth
// on as the burst ages.
int ParticleBurst::depth() {
    if (depthOffset == 0) {
        const int offset = (tileY + 1) * kTileHeight - pixelY;
        depthOffset = offset == 0 ? 1 : offset;
    }
    return pixelY + depthOffset + step[0];
}

void ParticleBurst::draw(const FigureRect* clip) {
    everSeen = 1;
    const FigureRect view = figureServices().viewPixels();
    const FigureRect box = clipWithinView(clip, view);
    if (spriteDirection == -1) drawPixels(box, view);
    else drawSprites(box, view);
}

void ParticleBurst::drawPixels(const FigureRect& box, const FigureRect& view) {
    FigureServices& services = figureServices();
    int pitch = 0, width = 0, height = 0;
    uint16_t* pixels = services.lockBackBuffer(pitch, width, height);
    if (!pixels) return;
    // Points more than kClipInset pixels inside the clip on every side, and inside the buffer.
    PixelWindow window;
    // The bounds are exclusive: a box from 0 with width 100 gives 2 and 97, so points at 3 to 96
    // are drawn.
    window.left = box.x + kClipInset;
    window.top = box.y + kClipInset;
    window.right = std::min(box.x + box.width - 1 - kClipInset, width);
    window.bottom = std::min(box.y + box.height - 1 - kClipInset, height);
    window.originX = pixelX - view.x;
    window.originY = pixelY - view.y;
    window.pixels = pixels;
    window.stride = static_cast<size_t>(pitch / 2);
    if (services.isRgb555()) drawPixelsIn<true>(window);
    else drawPixelsIn<false>(window);
    services.unlockBackBuffer();
}

template <bool Rgb555>
void ParticleBurst::drawPixelsIn(const PixelWindow& window) {
    for (int i = 0; i < count; ++i) {
        BurstParticle& particle = particles[i];
        if (particle.done || step[i] <= 0) continue;
        const ParticlePathEntry* path = particlePath(pathSet, particle.path);
        // Entry 0 is not drawn, so a young particle has a short trail: step 2 draws entries 2 and
        // 1.
        for (int j = 0; j < 5 && step[i] - j > 0; ++j) {
            const int k = step[i] - j;
            // A step past the path's last entry is past its end.
            if (!path || k >= kParticlePathSteps || path[k].x == kParticlePathEnd) {
                // Done only once the last trail point has left the path, so the trail runs out
                // behind the head. If entry 20 is the last valid one, step 24 still draws it and
                // step 26 finishes the particle.
                if (j == 4) particle.done = 1;
                continue;
            }
            const int x = window.originX + path[k].x, y = window.originY + path[k].y;
            if (x <= window.left || x >= window.right || y <= window.top || y >= window.bottom) continue;
            uint16_t& pixel = window.pixels[static_cast<size_t>(y) * window.stride + x];
            if (j == 0) pixel = particle.colour;
            else if constexpr (Rgb555)
                pixel = static_cast<uint16_t>(gfx::blendColourOf<true>(pixel, particle.colour, kTrailWeights[j]) | 0x8000);
            else pixel = gfx::blendColourOf<false>(pixel, particle.colour, kTrailWeights[j]);
        }
    }
}

void ParticleBurst::drawSprites(const FigureRect& box, const FigureRect& view) {
    FigureServices& services = figureServices();
    SpriteDrawCall call;
    call.animation = spriteAnimation;
    call.direction = spriteDirection;
    call.clip = box;
    for (int i = 0; i < count; ++i) {
        BurstParticle& particle = particles[i];
        if (particle.done) continue;
        const ParticlePathEntry& entry = particlePathEntry(pathSet, particle.path, step[i]);
        const int fade = fadeLevel(fadeMode, entry);
        const int shown = modeFrame(frameMode, entry);
        if (shown >= 0) frame = shown;
        if (entry.x == kParticlePathEnd) {
            particle.done = 1;
            // Repeats are one budget for the whole burst: with 8 particles and 3 repeats, the
            // first three to reach their end start again. A restarted particle shows from the next
            // draw on.
            if (repeats > 0) {
                particle.done = 0;
                step[i] = 0;
                particle.path = nextPath(pathGroup);
                --repeats;
            }
            continue;
        }
        call.frame = frame == -1 ? phase[i] : frame;
        call.translucency = fade > 0 ? fade : 0;
        call.x = pixelX + entry.x - view.x;
        call.y = pixelY + entry.y - view.y;
        services.drawSprite(call);
    }
}

ParticleBurst* spawnParticleBurst(const BurstArgs& args) {
    ObjectPool* pool = objectPool();
    ParticleBurst* burst = pool ? pool->createEffectObject(args.count, args.repeats) : nullptr;
    if (burst) burst->initTyped(args);
    return burst;
}

BurstArgs burstArgsFromParams(const rules::ParticleParams& params, int pixelX, int pixelY) {
    // Value 10 is skipped, and serial keeps its default of -1.
    const int16_t* v = params.values;
    BurstArgs args;
    args.x = pixelX + v[11];
    args.y = pixelY + v[12];
    args.count = v[0];
    args.colourFlags = v[1];
    args.motion = v[2];
    args.spread = v[3];
    args.spriteDirection = v[4];
    args.pathSet = v[5];
    args.frameMode = v[6];
    args.fadeMode = v[7];
    args.repeats = v[8];
    args.sizeIndex = v[9];
    return args;
}

}  // namespace world
