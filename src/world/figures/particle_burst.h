#pragma once
// Particle bursts: up to 32 particles flying from one point along the precomputed paths.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

// The arguments of a particle burst's typed initialisation; x and y are world pixels.
struct BurstArgs {
    int x = 0;
    int y = 0;
    int count = 0;
    int colourFlags = 0;
    int motion = 0;
    int spread = 0;
    int spriteDirection = -1;  // -1: pixel particles
    int pathSet = 0;
    int frameMode = 0;
    int fadeMode = 0;
    int repeats = 0;
    int sizeIndex = 0;
    int32_t serial = -1;
};

// A burst of particles: the two values its pool throttles and the arguments it was made with.
class ParticleBurst : public Figure {
public:
    ParticleBurst() : Figure(kParticleBurst) {}
    // Keeps the arguments and takes the pixel position; the particles themselves are not built yet.
    void initTyped(const BurstArgs& values) {
        args = values;
        pixelX = static_cast<int16_t>(values.x);
        pixelY = static_cast<int16_t>(values.y);
    }
    int32_t particleCount = 0;
    int32_t repeats = 0;  // how often finished particles are emitted again
    BurstArgs args;
};

}  // namespace world
