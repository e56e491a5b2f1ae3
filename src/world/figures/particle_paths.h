#pragma once
// The particle path table: every path a burst particle can fly, computed once at start-up so that
// a burst only advances step counters and reads positions. Three sets (1, 2 or 3 pixels per step)
// of 400 paths of 42 steps; the paths of a set form eight groups of 50 by their kind of motion.
#include <cstdint>

namespace core {
class DiceGenerator;
}

namespace world {

constexpr int kParticlePathSets = 3;
constexpr int kParticlePathsPerSet = 400;
constexpr int kParticlePathSteps = 42;
constexpr int kParticlePathGroupSize = 50;
constexpr int kParticlePathGroups = kParticlePathsPerSet / kParticlePathGroupSize;
constexpr int16_t kParticlePathEnd = 666;  // x and y of a step past the end of a path
constexpr int kParticlePathLimit = 240;     // a path ends where it would reach this far out

// One step of a path (12 bytes in the table's record form).
struct ParticlePathEntry {
    int16_t x = 0;  // pixel offset from the burst's origin
    int16_t y = 0;  // positive downward
    uint8_t progress = 0;
    uint8_t fadeOut = 0;
    uint8_t fadeIn = 0;
    uint8_t cycle = 0;
    uint8_t cycleReversed = 0;
    uint8_t quarter = 0;
    uint8_t quarterReversed = 0;
    uint8_t pingPong = 0;
};
static_assert(sizeof(ParticlePathEntry) == 12);

// Fills the 42 entries of one path that starts moving at step `start` and ends at step `end`
// (length = end - start + 1). `period` is the turn period (negative: the path rises), `direction`
// the start direction (-11 to 12, 15 degrees clockwise from up), `speed` the set's pixels per
// step; with `bounce` the path bounces off the ground. Turns draw from `dice`.
void buildParticlePath(int start, int end, int length, int period, int direction, int speed,
                       ParticlePathEntry* entries, bool bounce, core::DiceGenerator& dice);

// Builds the whole table. The paths are looks on this machine alone (no two machines need the
// same ones), so they draw from this machine's own generator and never move the shared game dice.
void initParticlePaths();
void initParticlePaths(core::DiceGenerator& dice);

// The entry of set, path, step; a step past the last entry (41) is the end marker, and a set or
// path out of range reads as the end marker too.
const ParticlePathEntry& particlePathEntry(int set, int path, int step);

// The 42 entries of a path of a set, to read or to build into; null out of range.
ParticlePathEntry* particlePath(int set, int path);

// The first path of the group that a burst's (motion, spread) pair selects: spread 4 and 8 are
// tested last; a pair that matches no group takes group 0.
int particlePathGroup(int motion, int spread);

}  // namespace world
