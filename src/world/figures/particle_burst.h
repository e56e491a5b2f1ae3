#pragma once
// Particle bursts: up to 32 particles that fly from one point along the precomputed paths, drawn
// as single pixels with a fading trail of four points, or as small sprites that may fade, cycle
// their frames and start again on fresh paths.
#include <cstdint>

#include "rules/effect_params.h"
#include "world/figures/figure_base.h"
#include "world/figures/particle_paths.h"

namespace world {

constexpr int kBurstParticles = 32;
constexpr int kBurstColours = 7;

// The arguments of a particle burst's typed initialisation; x and y are world pixels.
struct BurstArgs {
    int x = 0;
    int y = 0;
    int count = 0;
    int colourFlags = 0;  // 1 grey, 2 red, 4 green, 8 blue, 16 cyan, 32 yellow, 64 brown
    int motion = 0;
    int spread = 0;
    int spriteDirection = -1;  // -1: pixel particles
    int pathSet = 0;           // 0-2: 1, 2 or 3 pixels per step
    int frameMode = 0;
    int fadeMode = 0;
    int repeats = 0;
    int sizeIndex = 0;  // 0-3: screen square of 96, 144, 176 or 256 pixels
    int32_t serial = -1;
};

// One particle of a burst.
struct BurstParticle {
    uint8_t done = 0;
    uint8_t colourFlag = 0;
    uint16_t colour = 0;  // in the back buffer's pixel format
    int16_t path = 0;     // within the set
};

// The pixel value of a colour flag's colour (grey for a flag that is not one of the seven) and the
// sprite code of the first set flag ("EPA0" when none is set).
uint16_t burstColour(int flag, bool rgb555);
rules::TypeCode burstSpriteCode(int colourFlags);

// The shared path cursor: each new or restarted particle takes the next path of its group.
int& particlePathCursor();

class ParticleBurst : public Figure {
public:
    ParticleBurst() : Figure(kParticleBurst) {}
    using Figure::init;
    // The pool's initialisation: the pool's throttle values are unset until the pool sets them.
    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    // Builds the particles and puts the burst into the figure map's row and active list. The
    // count and repeats are those the pool let through when it made the burst.
    void initTyped(const BurstArgs& values);
    bool tick(int32_t now) override;
    void draw(const FigureRect* clip) override;
    void invalidate() override;
    int depth() override;

    // Set by the pool before the typed initialisation (-1: not made by the pool, the arguments
    // stand); particleCount is the burst's particle count afterwards.
    int32_t particleCount = -1;
    int32_t repeats = -1;

    int32_t stepLimit = kParticlePathSteps;
    int32_t nextTick = 0;
    int32_t step[kBurstParticles] = {};
    int16_t motion = 0;
    int16_t spread = 0;
    int16_t count = 0;
    int16_t colourFlags = 0;
    int16_t spriteDirection = -1;
    int16_t spriteAnimation = -1;
    int16_t pathSet = 0;
    int16_t sizeIndex = 0;
    int16_t frameMode = 0;
    int16_t fadeMode = 0;
    int16_t pathGroup = 0;
    int16_t phase[kBurstParticles] = {};
    BurstParticle particles[kBurstParticles];
    BurstArgs args;  // the arguments as the caller gave them

private:
    // Where the pixel points of a draw go: the bounds a point must lie strictly inside, the
    // burst's origin in view pixels and the locked buffer.
    struct PixelWindow {
        int left = 0, top = 0, right = 0, bottom = 0;
        int originX = 0, originY = 0;
        uint16_t* pixels = nullptr;
        size_t stride = 0;
    };
    void drawPixels(const FigureRect& box, const FigureRect& view);
    template <bool Rgb555>
    void drawPixelsIn(const PixelWindow& window);
    void drawSprites(const FigureRect& box, const FigureRect& view);
};

// Makes a burst from the pool (thinned or refused by the effect settings) and initialises it;
// null when refused.
ParticleBurst* spawnParticleBurst(const BurstArgs& args);

// A missile trail or an effect's particle parameters as burst arguments at a world pixel: the count
// and the nine values after it, moved by the pixel offsets the parameters carry.
BurstArgs burstArgsFromParams(const rules::ParticleParams& params, int pixelX, int pixelY);

}  // namespace world
