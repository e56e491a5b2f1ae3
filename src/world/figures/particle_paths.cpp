/*
 * Fills a table with random particle paths and answers lookups into it. For each path
 * initParticlePaths rolls the start, end, turn period and direction, and buildParticlePath walks
 * it step by step into offsets from the burst's origin, closed by end entries. Until that has run,
 * lookups within range return default entries, so it has to come before a burst uses a path.
 */
#include "world/figures/particle_paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/dice.h"

namespace world {

namespace {

// Per-step rates in hundredths of a pixel by |direction| 0-12; directions 0-5 move up, 7-12 down.
constexpr int kRateX[13] = {0, 25, 50, 70, 85, 95, 100, 95, 85, 70, 50, 25, 0};
constexpr int kRateY[13] = {100, 95, 85, 70, 50, 25, 0, 25, 50, 70, 85, 95, 100};

// Turn-period adjustments and bounce levels by direction -11 to 12.
constexpr int kFallingPeriod[24] = {1, 1, 0, 0, 0, -1, -2, -3, -4, -5, -6, -7, -6, -5, -4, -3, -2, -1, 0, 0, 0, 1, 1, 0};
constexpr int kRisingPeriod[24] = {-6, -5, -4, -3, -2, -1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, -1, -2, -3, -4, -5, -6, -7};
// Heights relative to the path's origin, with y growing downwards: a start in direction 0 sets the
// level 10 pixels above it, direction 12 sets it 10 below.
constexpr int kBounceLevel[24] = {8, 5, 4, 3, 2, 0, -2, -3, -4, -5, -8, -10, -8, -5, -4, -3, -2, 0, 2, 3, 4, 5, 8, 10};

constexpr uint8_t kPingPong[6] = {0, 1, 2, 3, 2, 1};

// Index into the tables by direction. Only -12 falls outside them (a falling turn from -11); it
// reads as 12, the same way down.
int directionIndex(int direction) { return (direction == -12 ? 12 : std::clamp(direction, -11, 12)) + 11; }

// Moves one axis by its accumulated rate: whole pixels once the accumulator passes 100.
void advanceAxis(int& accumulator, int rate, int16_t& coordinate, int sign) {
    // At a rate of 95 the first step gives 95 and no move, the second 190: one pixel, with 90
    // carried over so that no distance is lost.
    accumulator += rate;
    if (accumulator <= 100) return;
    coordinate = static_cast<int16_t>(coordinate + sign * ((accumulator - 1) / 100));
    accumulator = (accumulator - 1) % 100 + 1;
}

// Falling steps the heading away from 0 (up) until it rests at 12 (down); rising goes the other
// way. The side is kept, and the dice pick one only when leaving straight up or straight down.
int turn(int direction, bool rising, core::DiceGenerator& dice) {
    if (!rising) {
        if (direction == 0) return dice.rollDice(1, 100, 0) < 50 ? 1 : -1;
        if (direction >= 1 && direction <= 11) return direction + 1;
        if (direction >= -11 && direction <= -1) return direction - 1;
        if (direction == -12) return 12;
        return direction;
    }
    if (direction == 12) return dice.rollDice(1, 100, 0) < 50 ? 11 : -11;
    if (direction >= 1 && direction <= 11) return direction - 1;
    if (direction >= -11 && direction <= -1) return direction + 1;
    return direction;
}

std::vector<ParticlePathEntry>& table() {
    static std::vector<ParticlePathEntry> entries(
        static_cast<size_t>(kParticlePathSets) * kParticlePathsPerSet * kParticlePathSteps);
    return entries;
}

const ParticlePathEntry kEndEntry{kParticlePathEnd, kParticlePathEnd};

}  // namespace

// A negative period marks a rising path, and its size is the turn period. The caller provides room
// for kParticlePathSteps entries; entry 0 keeps its default position.
void buildParticlePath(int start, int end, int length, int period, int direction, int speed,
                       ParticlePathEntry* entries, bool bounce, core::DiceGenerator& dice) {
    std::fill(entries, entries + kParticlePathSteps, ParticlePathEntry{});
    const bool rising = period < 0;
    period = std::abs(period);
    int threshold = bounce ? kBounceLevel[directionIndex(direction)] : 0;
    int sinceBounce = 0;
    int ax = 0, ay = 0;
    end = std::min(end, kParticlePathSteps - 1);
    for (int k = 1; k < kParticlePathSteps; ++k) {
        ParticlePathEntry& entry = entries[k];
        if (k > end) {
            entry = kEndEntry;
        } else if (k >= start) {
            entry = entries[k - 1];
            // A direction of -12 fails this test, so the particle rests until a turn makes it 12.
            if (direction >= -11 && direction <= 12) {
                const int magnitude = std::abs(direction);
                advanceAxis(ax, kRateX[magnitude] * speed, entry.x, direction < 0 ? -1 : 1);
                advanceAxis(ay, kRateY[magnitude] * speed, entry.y, magnitude < 6 ? -1 : 1);
            }
            if (entry.x <= -kParticlePathLimit || entry.x >= kParticlePathLimit || entry.y <= -kParticlePathLimit ||
                entry.y >= kParticlePathLimit) {
                entry = kEndEntry;
                // Moving the end makes the loop fill the rest with end entries, and the fade-out
                // below then runs towards the new end.
                end = k;
            }
        }
        int turnPeriod = period;
        if (period < length) turnPeriod += (rising ? kRisingPeriod : kFallingPeriod)[directionIndex(direction)];
        // Period 3 with an adjustment of -7 would give -4; the floor keeps the modulo valid.
        turnPeriod = std::max(turnPeriod, 2);
        if ((k + 1) % turnPeriod == 0 && dice.rollDice(1, 100, 0) < 100) direction = turn(direction, rising, dice);
        // Bounces only while heading down, and waits more than 4 steps so the particle can climb
        // first. The heading is mirrored: 9 becomes 3, -9 becomes -3. The level then grows by
        // half, from 10 to 15 to 22.
        if (bounce && entry.y > threshold && sinceBounce > 4 && std::abs(direction) > 6) {
            direction = direction > 0 ? 12 - direction : -12 - direction;
            sinceBounce = 0;
            threshold += threshold / 2;
        } else {
            ++sinceBounce;
        }
    }
    // A second pass, because the fades need the final end. With start 2, end 31 and length 30,
    // entry 17 gets progress 6, fadeOut 5, fadeIn 0 and quarter 2.
    const int span = std::max(length, 1);
    for (int k = std::max(start, 0); k <= end; ++k) {
        ParticlePathEntry& entry = entries[k];
        entry.progress = static_cast<uint8_t>(12 * (k - start) / span);
        entry.fadeOut = static_cast<uint8_t>(std::max(12 - (end - k) / 2, 0));
        entry.fadeIn = static_cast<uint8_t>(std::max(12 - 2 * (k - start), 0));
        entry.cycle = static_cast<uint8_t>(k / 2 % 4);
        entry.cycleReversed = static_cast<uint8_t>(3 - entry.cycle);
        entry.quarter = static_cast<uint8_t>(std::min(4 * (k - start) / span, 3));
        entry.quarterReversed = static_cast<uint8_t>(3 - entry.quarter);
        entry.pingPong = kPingPong[(k - start) % 6];
    }
}

void initParticlePaths() { initParticlePaths(core::machineDice()); }

void initParticlePaths(core::DiceGenerator& dice) {
    for (int set = 0; set < kParticlePathSets; ++set) {
        const int speed = set + 1;
        const int arc = 3 + 2 * set;
        for (int group = 0; group < kParticlePathGroups; ++group) {
            for (int i = 0; i < kParticlePathGroupSize; ++i) {
                const int path = group * kParticlePathGroupSize + i;
                const int start = dice.rollDice(1, 4, 0);
                const int end = dice.rollDice(1, 21, group == 6 ? 13 : 20);
                const int length = end - start + 1;
                const auto arcPeriod = [&](int factor) {
                    return std::max(3, dice.rollDice(1, static_cast<int16_t>(length / factor), -1));
                };
                int period = 0;
                // Positive periods fall, negative ones rise. Groups 1 and 3 get a period longer
                // than the path, so they fly almost straight.
                switch (group) {
                case 0:
                case 2: period = arcPeriod(arc); break;
                case 1:
                case 3: period = length + 2; break;
                case 4:
                case 5: period = -arcPeriod(arc); break;
                case 6: period = std::max(3, dice.rollDice(1, 4, 0)); break;
                default: period = arcPeriod(arc + 1); break;
                }
                // These groups take directions from -11 to 12, the others only upward ones, -5 to
                // 5.
                const bool anyDirection = group == 0 || group == 1 || group == 4;
                const int direction = anyDirection ? dice.rollDice(1, 24, -12) : dice.rollDice(1, 11, -6);
                buildParticlePath(start, end, length, period, direction, speed, particlePath(set, path), group == 7,
                                  dice);
            }
        }
    }
}

ParticlePathEntry* particlePath(int set, int path) {
    if (set < 0 || set >= kParticlePathSets || path < 0 || path >= kParticlePathsPerSet) return nullptr;
    return &table()[(static_cast<size_t>(set) * kParticlePathsPerSet + path) * kParticlePathSteps];
}

const ParticlePathEntry& particlePathEntry(int set, int path, int step) {
    const ParticlePathEntry* entries = particlePath(set, path);
    // An index out of range reads as the path's end, so drawSprites finishes the particle.
    return entries && step >= 0 && step < kParticlePathSteps ? entries[step] : kEndEntry;
}

int particlePathGroup(int motion, int spread) {
    static constexpr int kPairs[6][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {4, 1}, {4, 2}};
    int group = 0;
    for (int g = 0; g < 6; ++g)
        if (motion == kPairs[g][0] && spread == kPairs[g][1]) group = g;
    // Spread 4 or 8 overrides the motion, and an unlisted pair falls back to group 0. The result
    // is the group's first path: motion 4 with spread 1 gives 4 * kParticlePathGroupSize.
    if (spread == 4) group = 6;
    if (spread == 8) group = 7;
    return group * kParticlePathGroupSize;
}

}  // namespace world
