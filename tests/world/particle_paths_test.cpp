// The particle path table: the bytes of a built path, where paths end, the group a burst's
// motion and spread select, and the whole table's shape.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/dice.h"
#include "world/figures/particle_paths.h"

using namespace world;

namespace {

core::DiceGenerator seededDice(uint32_t seed) {
    core::DiceGenerator dice;
    dice.setDiceState(seed, 0x1234567u);
    return dice;
}

TEST(ParticlePaths, BytesOfAPathFromItsStartToItsEnd) {
    // Start 3, end 20, length 18; a period longer than the path never turns.
    ParticlePathEntry path[kParticlePathSteps];
    core::DiceGenerator dice = seededDice(5);
    buildParticlePath(3, 20, 18, 100, 6, 1, path, false, dice);
    struct Row {
        int step, progress, fadeOut, fadeIn, cycle, quarter, pingPong;
    };
    const Row rows[] = {
        {3, 0, 4, 12, 1, 0, 0},  {4, 0, 4, 10, 2, 0, 1},  {5, 1, 5, 8, 2, 0, 2},   {6, 2, 5, 6, 3, 0, 3},
        {7, 2, 6, 4, 3, 0, 2},   {8, 3, 6, 2, 0, 1, 1},   {9, 4, 7, 0, 0, 1, 0},   {10, 4, 7, 0, 1, 1, 1},
        {14, 7, 9, 0, 3, 2, 1},  {17, 9, 11, 0, 0, 3, 2}, {19, 10, 12, 0, 1, 3, 2}, {20, 11, 12, 0, 2, 3, 1},
    };
    for (const Row& r : rows) {
        const ParticlePathEntry& e = path[r.step];
        EXPECT_EQ(e.progress, r.progress) << r.step;
        EXPECT_EQ(e.fadeOut, r.fadeOut) << r.step;
        EXPECT_EQ(e.fadeIn, r.fadeIn) << r.step;
        EXPECT_EQ(e.cycle, r.cycle) << r.step;
        EXPECT_EQ(e.cycleReversed, 3 - r.cycle) << r.step;
        EXPECT_EQ(e.quarter, r.quarter) << r.step;
        EXPECT_EQ(e.quarterReversed, 3 - r.quarter) << r.step;
        EXPECT_EQ(e.pingPong, r.pingPong) << r.step;
    }
    // Before the start: at the origin with no bytes; after the end: the end marker.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(path[k].x, 0);
        EXPECT_EQ(path[k].y, 0);
        EXPECT_EQ(path[k].fadeIn, 0);
        EXPECT_EQ(path[k].progress, 0);
    }
    for (int k = 21; k < kParticlePathSteps; ++k) {
        EXPECT_EQ(path[k].x, kParticlePathEnd) << k;
        EXPECT_EQ(path[k].y, kParticlePathEnd) << k;
    }
    // Moving right one pixel a step once the rate has built up, never up or down.
    EXPECT_EQ(path[3].x, 0);
    EXPECT_EQ(path[4].x, 1);
    EXPECT_EQ(path[20].x, 17);
    EXPECT_EQ(path[20].y, 0);
}

TEST(ParticlePaths, APathEndsWhereItWouldReach240PixelsOut) {
    // Ten pixels a step: 9 after the first, then 10 more each, so step 24 is at 239 and step 25
    // would be at 249.
    const struct {
        int direction, dx, dy;
    } cases[] = {{6, 1, 0}, {-6, -1, 0}, {0, 0, -1}, {12, 0, 1}};
    for (const auto& c : cases) {
        ParticlePathEntry path[kParticlePathSteps];
        core::DiceGenerator dice = seededDice(9);
        buildParticlePath(1, 41, 41, 100, c.direction, 10, path, false, dice);
        EXPECT_EQ(path[24].x, 239 * c.dx) << c.direction;
        EXPECT_EQ(path[24].y, 239 * c.dy) << c.direction;
        for (int k = 25; k < kParticlePathSteps; ++k) {
            EXPECT_EQ(path[k].x, kParticlePathEnd) << c.direction << " step " << k;
            EXPECT_EQ(path[k].y, kParticlePathEnd) << c.direction << " step " << k;
        }
        // The fade-out runs toward the cut end, not the end the path was given.
        EXPECT_EQ(path[24].fadeOut, 12) << c.direction;
        EXPECT_EQ(path[1].fadeOut, 12 - 24 / 2) << c.direction;
    }
}

TEST(ParticlePaths, AFallingTurnPastLeftDownKeepsToTheTurnTable) {
    // Direction -12 (a falling turn from -11) does not move and takes the turn period of 12,
    // so with period 3 it turns after step 2 (not 3, as -11's period would give) to 12: down.
    ParticlePathEntry path[kParticlePathSteps];
    core::DiceGenerator dice = seededDice(77);
    buildParticlePath(1, 41, 41, 3, -12, 1, path, false, dice);
    EXPECT_EQ(path[2].x, 0);
    EXPECT_EQ(path[2].y, 0);
    EXPECT_EQ(path[3].y, 0);
    EXPECT_EQ(path[4].y, 1);
    EXPECT_EQ(path[4].x, 0);
}

TEST(ParticlePaths, StepsAndPathsOutOfRangeReadAsTheEnd) {
    core::DiceGenerator dice = seededDice(3);
    initParticlePaths(dice);
    const struct {
        int set, path, step;
    } cases[] = {{0, 0, 42}, {2, 399, 1000}, {3, 0, 5}, {-1, 0, 5}, {0, 400, 5}, {0, -1, 5}, {1, 10, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(particlePathEntry(c.set, c.path, c.step).x, kParticlePathEnd) << c.set << " " << c.path << " " << c.step;
        EXPECT_EQ(particlePathEntry(c.set, c.path, c.step).y, kParticlePathEnd);
    }
    EXPECT_EQ(particlePathEntry(0, 0, 0).x, 0);
}

TEST(ParticlePaths, GroupsByMotionAndSpread) {
    const struct {
        int motion, spread, first;
    } cases[] = {{1, 1, 0},   {2, 1, 50},  {1, 2, 100}, {2, 2, 150}, {4, 1, 200}, {4, 2, 250},
                 {1, 4, 300}, {4, 4, 300}, {0, 4, 300}, {2, 8, 350}, {3, 3, 0},   {0, 0, 0}, {4, 3, 0}};
    for (const auto& c : cases) EXPECT_EQ(particlePathGroup(c.motion, c.spread), c.first) << c.motion << "," << c.spread;
}

TEST(ParticlePaths, EveryPathOfTheTableStaysInsideItsSquareAndStaysEnded) {
    core::DiceGenerator dice = seededDice(2024);
    initParticlePaths(dice);
    for (int set = 0; set < kParticlePathSets; ++set) {
        for (int path = 0; path < kParticlePathsPerSet; ++path) {
            bool ended = false;
            int moved = 0;
            for (int k = 0; k < kParticlePathSteps; ++k) {
                const ParticlePathEntry& e = particlePathEntry(set, path, k);
                if (e.x == kParticlePathEnd) {
                    ASSERT_EQ(e.y, kParticlePathEnd);
                    ended = true;
                    continue;
                }
                ASSERT_FALSE(ended) << set << "/" << path << " step " << k;
                ASSERT_LT(std::abs(e.x), 240);
                ASSERT_LT(std::abs(e.y), 240);
                if (e.x != 0 || e.y != 0) ++moved;
                if (k == 0) {
                    ASSERT_EQ(e.x, 0);
                    ASSERT_EQ(e.y, 0);
                }
            }
            EXPECT_GT(moved, 0) << set << "/" << path;
        }
    }
    // Group 6's paths are short: they end by step 34.
    for (int path = 300; path < 350; ++path) EXPECT_EQ(particlePathEntry(0, path, 35).x, kParticlePathEnd) << path;
}

}  // namespace

namespace {

TEST(ParticlePaths, BuildingTheTableLeavesTheSharedGameDiceAlone) {
    core::dice().setDiceState(0xABCDEF01u, 0x12345678u);
    initParticlePaths();
    EXPECT_EQ(core::dice().getDiceWord0(), 0xABCDEF01u);
    EXPECT_EQ(core::dice().getDiceWord1(), 0x12345678u);
    int moved = 0;
    for (int path = 0; path < kParticlePathsPerSet; ++path) moved += particlePathEntry(0, path, 41).x != 0;
    EXPECT_GT(moved, 0) << "the table was built";
}

}  // namespace
