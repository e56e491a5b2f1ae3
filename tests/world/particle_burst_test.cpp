// Particle bursts, tile markers and the ground lights and missile trails that make them: how long
// they live, their colours and sprites, the pixel trail drawn into the back buffer in both pixel
// formats, restarts of sprite particles, and the light sequences.
#include <gtest/gtest.h>

#include <vector>

#include "core/dice.h"
#include "figure_fixture.h"
#include "world/figures/particle_burst.h"
#include "world/figures/particle_paths.h"
#include "world/figures/tile_marker.h"

using namespace world;

namespace {

// Runs bursts, markers and lights with every effect at full level and with repeatable paths. Tests
// move time with frame() or set a burst's steps by hand to look at one exact moment.
class ParticleBurstTest : public testsupport::FigureTest {
protected:
    // The preferences are shared by all tests, so they are saved before being changed. The paths
    // are built from a fixed dice state and the shared cursor starts at 0, which lets tests name
    // the paths a burst will get; building them again also replaces straight paths left by an
    // earlier test.
    void SetUp() override {
        FigureTest::SetUp();
        saved_ = core::preferences();
        core::preferences().particleEffectLevel = 3;
        core::preferences().lightingEffects = 3;
        services.makeLights = true;
        core::DiceGenerator dice;
        dice.setDiceState(11, 22);
        initParticlePaths(dice);
        particlePathCursor() = 0;
    }
    void TearDown() override {
        core::preferences() = saved_;
        FigureTest::TearDown();
    }

    // The check here only records a failure and does not stop the caller, so tests test the
    // pointer again before using it.
    ParticleBurst* burst(BurstArgs args) {
        ParticleBurst* made = spawnParticleBurst(args);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Goes by what the figure records about itself, a pool slot and a place in a row of the figure
    // map. Tests use it to notice that the map has released a burst that reached its end.
    bool alive(const Figure* figure) const {
        return figure->poolSlot >= 0 && stage_.map.figureRowCount() > 0 && figure->inRow;
    }
    // One frame: the clock moves on by ms and the figure map ticks its figures.
    void frame(int ms) {
        // Time has to move before the figures are ticked, because a figure compares the clock with
        // its own last step.
        advance(ms);
        map.updateFigures();
    }
    // A straight path to the right, ten pixels a step (9 after step 1, 239 at step 24, then the
    // end), put in place of a path of set 0.
    static void putStraightPath(int path) {
        // The x offset at step n is 10 * n - 1. A burst only uses the path if the cursor points at
        // it, so callers set the cursor to 0 and replace as many paths as the burst has particles.
        core::DiceGenerator dice;
        dice.setDiceState(1, 2);
        buildParticlePath(1, 41, 41, 100, 6, 10, particlePath(0, path), false, dice);
    }

    core::Preferences saved_;
};

// A pixel burst moves two steps on its first tick, a sprite burst one. Thus 21 ticks of two steps
// and 42 ticks of one step both come to 42 steps.
TEST_F(ParticleBurstTest, PixelBurstsEndAtTheirTwentyFirstTickSpriteBurstsAtTheirFortySecond) {
    services.addAnimation("EPA0", 3, {});
    const struct {
        int spriteDirection, ticks;
    } cases[] = {{-1, 21}, {2, 42}};
    for (const auto& c : cases) {
        BurstArgs args;
        args.x = 100;
        args.y = 100;
        args.count = 5;
        args.spriteDirection = c.spriteDirection;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->inActiveList);
        // The first tick comes 50 ms after the start, so 49 ms must change nothing and one more
        // millisecond must move the particles.
        frame(49);
        EXPECT_EQ(b->step[0], 0) << "no tick before 50 ms";
        frame(1);
        int ticks = 1;
        EXPECT_EQ(b->step[0], c.spriteDirection == -1 ? 2 : 1);
        while (alive(b) && ticks < 100) {
            // After the first tick the interval is 25 ms. Splitting it into 10 and 15 shows that
            // an early frame does not tick: if it did, the burst would end with too low a count.
            frame(10);  // too soon: nothing
            frame(15);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.spriteDirection;
        EXPECT_EQ(pool().particleBursts.used(), 0);
    }
}

// Particles take the colours of the set flags from the lowest bit up and start again when they run
// out: with four flags, the fifth particle has the first colour again. Flag 128 adds no colour, so
// 8 | 128 gives flag 8's colour to both particles.
TEST_F(ParticleBurstTest, ColoursTakeTheSetFlagsInTurnInEitherPixelFormat) {
    services.addAnimation("EPA0", 3, {});
    services.addAnimation("EPA1", 4, {});
    services.addAnimation("EPA3", 5, {});
    // The sprite animation goes by the lowest flag: 2 | 8 uses EPA1 and not EPA3, and no flag at
    // all uses EPA0. An animation that was not registered above comes out as -1.
    const struct {
        bool rgb555;
        int flags;
        std::vector<uint16_t> colours;
        int animation;
    } cases[] = {
        {false, 2 | 8, {0xB000, 0x0012, 0xB000, 0x0012}, 4},
        {true, 2 | 8, {0xD800, 0x8012, 0xD800, 0x8012}, 4},
        {false, 0, {0xDE99, 0xDE99, 0xDE99}, 3},
        {true, 64 | 32 | 16 | 4, {0x82C0, 0x8339, 0xE720, 0xD9EA, 0x82C0}, -1},
        {false, 8 | 128, {0x0012, 0x0012}, 5},
    };
    for (const auto& c : cases) {
        // The format has to be set before the burst is made, since the colours are stored in the
        // particles at that point. Red 22 is 0xB000 with red at bit 11, and 0xD800 with red at bit
        // 10 and the top bit set.
        services.rgb555 = c.rgb555;
        BurstArgs args;
        args.count = static_cast<int>(c.colours.size());
        args.colourFlags = c.flags;
        args.spriteDirection = 1;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        for (size_t i = 0; i < c.colours.size(); ++i) EXPECT_EQ(b->particles[i].colour, c.colours[i]) << c.flags << " " << i;
        EXPECT_EQ(b->spriteAnimation, c.animation) << c.flags;
        map.releaseAllFigures();
    }
}

TEST_F(ParticleBurstTest, ArgumentsOutOfRangeAndFrameModesAtInitialisation) {
    // An unknown path set falls back to 0 and an unknown size to a square of 96 pixels. Frame
    // modes 6, 8 and 10 are turned into mode 0 with a starting frame of 0, 2 or -1, while 3 and 11
    // are kept as they are.
    const struct {
        int pathSet, sizeIndex, frameMode;
        int wantSet, wantSquare, wantMode, wantFrame;
    } cases[] = {
        {2, 3, 0, 2, 256, 0, 0},  {5, 7, 6, 0, 96, 0, 0},   {-1, -2, 8, 0, 96, 0, 2},
        {1, 1, 10, 1, 144, 0, -1}, {0, 2, 3, 0, 176, 3, 0}, {0, 4, 11, 0, 96, 11, 0},
    };
    for (const auto& c : cases) {
        BurstArgs args;
        args.x = 200;
        args.y = 30;  // tile row 1
        args.count = 40;
        args.pathSet = c.pathSet;
        args.sizeIndex = c.sizeIndex;
        args.frameMode = c.frameMode;
        args.spriteDirection = 0;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pathSet, c.wantSet);
        EXPECT_EQ(b->screenRect.width, c.wantSquare);
        // The square is centred on the burst's position: a width of 256 around x 200 starts at 72.
        EXPECT_EQ(b->screenRect.x, 200 - c.wantSquare / 2);
        EXPECT_EQ(b->frameMode, c.wantMode);
        EXPECT_EQ(b->frame, c.wantFrame);
        EXPECT_EQ(b->count, 32) << "at most 32 particles";
        // Tiles are 32 by 24 pixels, so x 200 falls in column 6 and y 30 in row 1.
        EXPECT_EQ(b->tileX, 6);
        EXPECT_EQ(b->tileY, 1);
        // The depth is the lower edge of the burst's row, (1 + 1) * 24 = 48, plus the step of
        // particle 0. It therefore grows as the burst ages, to 53 at step 5.
        EXPECT_EQ(b->depth(), 48) << "the row below, plus particle 0's step";
        b->step[0] = 5;
        EXPECT_EQ(b->depth(), 53);
        map.releaseAllFigures();
    }
}

// At effect level 2 a request for 10 particles and 4 repeats is cut to 8 and 2. The other tests
// run at level 3, where the same 4 repeats are all carried out.
TEST_F(ParticleBurstTest, ThePoolsThinnedCountAndRepeatsHold) {
    core::preferences().particleEffectLevel = 2;
    BurstArgs args;
    args.count = 10;
    args.repeats = 4;
    args.spriteDirection = 0;
    ParticleBurst* b = burst(args);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 8);
    EXPECT_EQ(b->particleCount, 8);
    EXPECT_EQ(b->repeats, 2);
}

TEST_F(ParticleBurstTest, PathsComeFromOneCursorSharedByAllBursts) {
    // The cursor is a position within a group of 50 paths. Starting at 47, the first burst takes
    // 47 and 48 of group 5, and the second goes on with 49 and wraps to 0 in group 6, although it
    // uses another group.
    particlePathCursor() = 47;
    BurstArgs args;
    args.count = 2;
    args.motion = 4;
    args.spread = 2;  // rising arcs, group 5
    ParticleBurst* first = burst(args);
    args.motion = 1;
    args.spread = 4;  // group 6
    ParticleBurst* second = burst(args);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->particles[0].path, 250 + 47);
    EXPECT_EQ(first->particles[1].path, 250 + 48);
    EXPECT_EQ(second->particles[0].path, 300 + 49);
    EXPECT_EQ(second->particles[1].path, 300 + 0);
}

// The channel mix (w * colour + (16 - w) * background) / 16 written out for one format.
uint16_t mixed(uint16_t colour, uint16_t background, int w, bool rgb555) {
    // With rgb555, red starts at bit 10 and green has 5 bits; otherwise red starts at bit 11 and
    // green has 6. Only the position of red and the width of green differ.
    const int redShift = rgb555 ? 10 : 11, greenMask = rgb555 ? 31 : 63;
    // The division rounds down. Red 22 over a background of 10 at weight 13 gives (286 + 30) / 16
    // = 19.
    const auto mix = [&](int c, int b) { return (w * c + (16 - w) * b) / 16; };
    const int red = mix(colour >> redShift & 31, background >> redShift & 31);
    const int green = mix(colour >> 5 & greenMask, background >> 5 & greenMask);
    const int blue = mix(colour & 31, background & 31);
    // The top bit is set in the 555 format, as it is in the burst's colours and in the test's
    // background, so whole pixels can be compared.
    return static_cast<uint16_t>((rgb555 ? 0x8000 : 0) | red << redShift | green << 5 | blue);
}

TEST_F(ParticleBurstTest, PixelBurstsDrawTheirColourAndFourBlendedTrailPoints) {
    // One red particle on the straight path from world pixel (10, 20), at step 5: points at x 59
    // (the colour), 49, 39, 29 and 19 (blends 13, 11, 9, 7).
    putStraightPath(0);
    services.bufferWidth = 64;
    for (const bool rgb555 : {false, true}) {
        // Both the format and the cursor are set before the burst is made: the first fixes the
        // stored colour, the second makes the single particle take the straight path.
        services.rgb555 = rgb555;
        const uint16_t background = rgb555 ? static_cast<uint16_t>(0x8000 | 10 << 10 | 20 << 5 | 5)
                                           : static_cast<uint16_t>(10 << 11 | 40 << 5 | 5);
        services.backBuffer.assign(64 * 32, background);
        particlePathCursor() = 0;
        BurstArgs args;
        args.x = 10;
        args.y = 20;
        args.count = 1;
        args.colourFlags = 2;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        // The step is set by hand instead of ticking, so the trail covers steps 5 down to 1. Step
        // 5 lies 49 pixels along, which puts the head at x 59.
        b->step[0] = 5;
        b->draw(nullptr);
        // A count of zero means that each successful lock of the back buffer was paired with an
        // unlock.
        EXPECT_EQ(services.locks, 0) << "every lock is unlocked";
        const uint16_t red = rgb555 ? 0xD800 : 0xB000;
        const struct {
            int x;
            uint16_t want;
        } points[] = {{59, red},
                      {49, mixed(red, background, 13, rgb555)},
                      {39, mixed(red, background, 11, rgb555)},
                      {29, mixed(red, background, 9, rgb555)},
                      {19, mixed(red, background, 7, rgb555)}};
        // Counting changed pixels over the whole buffer catches stray writes which a look at the
        // five expected points would miss.
        int changed = 0;
        for (uint16_t pixel : services.backBuffer) changed += pixel != background;
        EXPECT_EQ(changed, 5) << rgb555;
        for (const auto& p : points) EXPECT_EQ(services.backBuffer[20 * 64 + p.x], p.want) << rgb555 << " x " << p.x;
        map.releaseAllFigures();
    }
}

// A point is drawn only if more than two pixels separate it from the first and last pixel of the
// clip. Clip x 16 keeps the point at 19 and 17 drops it; width 63 ends at pixel 62 and keeps the
// point at 59, while width 62 drops it. Rows follow the same rule, so with the trail on row 20 a
// height of 24 draws all five points and 23 none.
TEST_F(ParticleBurstTest, PixelBurstsKeepTwoPixelsInsideTheClipAndSkipAFailedLock) {
    putStraightPath(0);
    services.bufferWidth = 64;
    const uint16_t background = 0x0841;
    const struct {
        FigureRect clip;
        int drawn;  // of the five points at x 59, 49, 39, 29, 19 on row 20
    } cases[] = {
        {{0, 0, 64, 32}, 5},  {{0, 0, 62, 32}, 4}, {{0, 0, 63, 32}, 5}, {{17, 0, 47, 32}, 4},
        {{16, 0, 48, 32}, 5}, {{0, 18, 64, 14}, 0}, {{0, 17, 64, 15}, 5}, {{0, 0, 64, 23}, 0},
        {{0, 0, 64, 24}, 5},  {{-30, -30, 200, 200}, 5},
    };
    for (const auto& c : cases) {
        // A fresh buffer for every case, since the pixels of the case before would be counted
        // again.
        services.backBuffer.assign(64 * 32, background);
        particlePathCursor() = 0;
        BurstArgs args;
        args.x = 10;
        args.y = 20;
        args.count = 1;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        b->step[0] = 5;
        b->draw(&c.clip);
        int changed = 0;
        for (uint16_t pixel : services.backBuffer) changed += pixel != background;
        EXPECT_EQ(changed, c.drawn) << c.clip.x << "," << c.clip.y << " " << c.clip.width << "x" << c.clip.height;
        map.releaseAllFigures();
    }

    // No back buffer to lock: nothing is drawn, and the burst still ticks and ends.
    services.backBuffer.clear();
    BurstArgs args;
    args.count = 3;
    ParticleBurst* b = burst(args);
    ASSERT_NE(b, nullptr);
    // A pixel burst ends at its 21st tick, so 30 frames of 50 ms are enough, and the limit keeps
    // the loop from running on if it does not end.
    for (int i = 0; i < 30 && alive(b); ++i) {
        b->draw(nullptr);
        frame(50);
    }
    // A failed lock must not be followed by an unlock, which would push the count below zero.
    EXPECT_EQ(services.locks, 0);
    EXPECT_FALSE(alive(b));
}

TEST_F(ParticleBurstTest, APixelParticleIsDoneOnceItsLastTrailPointPassesTheEnd) {
    putStraightPath(0);
    services.bufferWidth = 64;
    services.backBuffer.assign(64 * 32, 0);
    BurstArgs args;
    args.count = 1;
    ParticleBurst* b = burst(args);
    ASSERT_NE(b, nullptr);
    // The trail reaches four steps behind the head, so at step 28 the head is past the path's end
    // at 24 while the tail still shows. At step 29 the tail is at 25 and the particle is finished.
    // The mark is set by draw(), which is why each step is drawn before the check.
    b->step[0] = 28;  // points at steps 28-24: the last one still on the path
    b->draw(nullptr);
    EXPECT_EQ(b->particles[0].done, 0);
    b->step[0] = 29;
    b->draw(nullptr);
    EXPECT_EQ(b->particles[0].done, 1);
}

TEST_F(ParticleBurstTest, SpriteParticlesShowFadeLevelsAndFrames) {
    putStraightPath(0);
    putStraightPath(1);
    putStraightPath(2);
    putStraightPath(3);
    services.addAnimation("EPA2", 9, {});
    // Flag 4 selects EPA2, registered as animation 9 above. Frame modes 10 and 7 show their
    // starting frames, mode 10 giving each particle its own and mode 7 the same one to all. The
    // fade of the last case is the sum of the first two, 8 + 1 = 9.
    const struct {
        int frameMode, fadeMode;
        int wantFrames[4];
        int wantFade;
    } cases[] = {
        // Step 3 of the straight path (start 1, end 24 after the cut, length 41).
        {10, 3, {0, 1, 2, 3}, 8},  // each particle's phase; fade-in 12 - 2 * 2
        {7, 1, {1, 1, 1, 1}, 1},   // frame 1; fade-out 12 - 21 / 2
        {5, 2, {2, 2, 2, 2}, 0},   // ping-pong; progress 12 * 2 / 41 = 0
        {1, 4, {1, 1, 1, 1}, 9},   // cycle 3 / 2; fade-in plus fade-out
    };
    for (const auto& c : cases) {
        // Four particles take four paths from the cursor, so it goes back to 0 to land on the four
        // straight ones.
        particlePathCursor() = 0;
        services.sprites.clear();
        BurstArgs args;
        args.x = 100;
        args.y = 50;
        args.count = 4;
        args.colourFlags = 4;
        args.spriteDirection = 5;
        args.frameMode = c.frameMode;
        args.fadeMode = c.fadeMode;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        // Every particle has its own step, so all four are set to see the whole burst at the same
        // moment.
        for (int i = 0; i < 4; ++i) b->step[i] = 3;
        b->draw(nullptr);
        ASSERT_EQ(services.sprites.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const SpriteDrawCall& call = services.sprites[i];
            EXPECT_EQ(call.animation, 9);
            EXPECT_EQ(call.action, 0);
            EXPECT_EQ(call.direction, 5);
            EXPECT_EQ(call.frame, c.wantFrames[i]) << c.frameMode << " particle " << i;
            EXPECT_EQ(call.translucency, c.wantFade) << c.fadeMode;
            // Step 3 of the straight path lies 10 * 3 - 1 = 29 pixels to the right of the burst.
            EXPECT_EQ(call.x, 100 + 29);
            EXPECT_EQ(call.y, 50);
        }
        map.releaseAllFigures();
    }
}

TEST_F(ParticleBurstTest, SpriteParticlesRestartAtMostRepeatsTimesAndOnlyWhenDrawn) {
    // Every path of group 0 is the straight one, ending after step 24.
    for (int path = 0; path < kParticlePathGroupSize; ++path) putStraightPath(path);
    services.addAnimation("EPA0", 3, {});
    // Restarts happen while drawing, not while ticking. The second pass leaves out the draw and
    // must see no new path, with the burst ending at its usual tick.
    for (const bool drawn : {true, false}) {
        particlePathCursor() = 0;
        BurstArgs args;
        args.count = 2;
        args.spriteDirection = 0;
        args.repeats = 4;
        ParticleBurst* b = burst(args);
        ASSERT_NE(b, nullptr);
        std::vector<int> newPaths;
        // The burst starts on paths 0 and 1. A restart takes the next path from the cursor, so a
        // changed path number is how the loop below recognises one.
        int16_t paths[2] = {b->particles[0].path, b->particles[1].path};
        int ticks = 0;
        frame(50);
        while (alive(b) && ticks < 500) {
            if (drawn) b->draw(nullptr);
            for (int i = 0; i < 2; ++i) {
                if (b->particles[i].path == paths[i]) continue;
                // A restarted particle begins its new path at step 0, independently of the other
                // one.
                EXPECT_EQ(b->step[i], 0);
                paths[i] = b->particles[i].path;
                newPaths.push_back(paths[i]);
            }
            // Each pass gives exactly one tick, since 25 ms is the interval after the first 50.
            frame(25);
            ++ticks;
        }
        if (drawn) {
            // The four repeats are a budget for the whole burst and not for each particle: two
            // particles with 4 repeats use paths 2 to 5 and then no more.
            EXPECT_EQ(newPaths, (std::vector<int>{2, 3, 4, 5})) << "the next paths of the group, four in all";
            EXPECT_GT(ticks, 42);
        } else {
            EXPECT_TRUE(newPaths.empty());
            // The first tick was made before the loop and is not in the count, so 41 counted ticks
            // mean 42 in all.
            EXPECT_EQ(ticks, 41) << "the 42nd tick ends it";
        }
    }
}

// The duration sets the number of steps: 6, 16 or 26 for 0, 1 and 2. Duration 5 is out of range
// and runs for 6 steps. The brightness picks the frames, and an unknown one such as 9 still plays
// to the full length of its duration.
TEST_F(ParticleBurstTest, TileMarkerLightSequences) {
    const struct {
        int duration, brightness;
        std::vector<int> frames;  // the frames after each 50 ms step, the last one ends it
    } cases[] = {
        {0, 2, {6, 6, 5, 3, 1, 0}},
        {0, 0, {1, 1, 1, 0, 0, 0}},
        {5, 1, {1, 1, 1, 0, 0, 0}},
        {1, 2, {5, 7, 6, 7, 6, 7, 6, 7, 6, 5, 4, 3, 2, 1, 0, 0}},
        {1, 9, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 2, {5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 5, 4, 3, 2, 1, 0, 0}},
        {2, 0, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0}},
        {2, 1, {3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        TileMarker* marker = pool().spawnTileMarker();
        ASSERT_NE(marker, nullptr);
        const int32_t start = core::gameTime();
        marker->initTyped(0, c.brightness, c.duration, -1);
        EXPECT_EQ(marker->frame, 0);
        // The end time allows 150 ms for each step although steps come every 50 ms, so a marker
        // ticked on time runs through its sequence well before then: 6 steps have 900 ms.
        EXPECT_EQ(marker->endTime - start, static_cast<int>(c.frames.size()) * 150);
        // A true result only means that the marker goes on. What is ruled out here is a position
        // that has already moved.
        EXPECT_FALSE(marker->tick(start + 20) && marker->position != 0) << "no step before 50 ms";
        std::vector<int> frames;
        // Ticks 51 ms apart are just over the 50 ms interval, so each call makes a single step.
        int32_t now = start + 51;
        for (size_t i = 0; i < c.frames.size(); ++i, now += 51) {
            const bool more = marker->tick(now);
            frames.push_back(marker->frame);
            // The tick that makes the last step already returns false; there is no extra call
            // after the end.
            EXPECT_EQ(more, i + 1 < c.frames.size()) << c.duration << "," << c.brightness << " step " << i;
        }
        EXPECT_EQ(frames, c.frames) << c.duration << "," << c.brightness;
        EXPECT_EQ(marker->position, static_cast<int>(c.frames.size()));
        // The marker was never placed on the map, so releasing the map's figures would not return
        // it and it goes back to the pool by hand.
        pool().releaseByType(marker);
    }

    // A marker ticked late ends at its end time.
    TileMarker* marker = pool().spawnTileMarker();
    ASSERT_NE(marker, nullptr);
    marker->initTyped(0, 2, 1, -1);
    // A single tick past the end time ends the marker although nearly all of its 16 steps are
    // still to come, so the end depends on time as well as on position.
    EXPECT_FALSE(marker->tick(marker->endTime + 1));
    pool().releaseByType(marker);
}

TEST_F(ParticleBurstTest, TileMarkersDrawWithTheirColourAsSecondDrawMode) {
    services.addAnimation("ELIT", 12, {{0, {8, {-16, -8, 32, 16}}}});
    // Colours 0 to 6 draw with mode colour + 1. Anything outside that range, such as 7 or -1,
    // falls back to mode 2.
    const struct {
        int colour, mode;
    } cases[] = {{0, 1}, {3, 4}, {6, 7}, {7, 2}, {-1, 2}};
    for (const auto& c : cases) {
        services.sprites.clear();
        TileMarker* marker = pool().spawnTileMarker();
        ASSERT_NE(marker, nullptr);
        marker->initTyped(c.colour, 2, 0, -1);
        marker->placeFigureAtTile(3, 4, nullptr);
        // The one tick makes the first step of the sequence for brightness 2 and duration 0, so
        // the marker shows frame 6.
        marker->tick(core::gameTime() + 51);
        marker->draw(nullptr);
        ASSERT_EQ(services.sprites.size(), 1u);
        const SpriteDrawCall& call = services.sprites[0];
        EXPECT_EQ(call.animation, 12);
        EXPECT_EQ(call.mode2, c.mode) << c.colour;
        EXPECT_EQ(call.frame, 6);
        // Placing a figure at a tile puts it at the centre of the tile, so (3, 4) becomes pixel
        // (112, 108).
        EXPECT_EQ(call.x, 3 * 32 + 16);
        EXPECT_EQ(call.y, 4 * 24 + 12);
        // Hidden with its parent, or outside the clip: nothing.
        const FigureRect away{300, 300, 50, 50};
        // The sprite lies around (112, 108) and does not reach a clip that starts at (300, 300).
        // The count of one sprite checked below covers this draw and the hidden one together.
        marker->draw(&away);
        marker->hiddenWithParent = 1;
        marker->draw(nullptr);
        EXPECT_EQ(services.sprites.size(), 1u);
        map.releaseAllFigures();
    }
}

TEST_F(ParticleBurstTest, GroundLightsByLightingSettingAndDistanceFromTheView) {
    // Setting 3 keeps brightness and duration, 2 lowers 2, 2 to 1, 1, and 1 lowers it to 1, 0. At
    // setting 1 a light of brightness 0 is dropped altogether, while setting 2 still makes it.
    // Setting 0 makes none. With the fixture's view, column 23 is still near enough for a light
    // and column 24 is not.
    const struct {
        int setting, tileX, brightness, duration;
        bool made;
        int wantBrightness, wantDuration;
    } cases[] = {
        {3, 5, 1, 1, true, 1, 1},   {1, 5, 1, 1, true, 0, 0},   {1, 5, 0, 0, false, 0, 0},
        {1, 5, 2, 2, true, 1, 0},   {2, 5, 2, 2, true, 1, 1},   {2, 5, 0, 0, true, 0, 0},
        {0, 5, 2, 2, false, 0, 0},  {3, 23, 2, 2, true, 2, 2},  {3, 24, 2, 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        core::preferences().lightingEffects = static_cast<uint8_t>(c.setting);
        services.spawnGroundLight(c.tileX, 3, 4, c.brightness, c.duration);
        // The pool is emptied after every light, so a new one is in slot 0 and an unused slot 0
        // means that none was made.
        TileMarker* marker = pool().tileMarkers.slotInUse(0) ? pool().tileMarkers.slot(0) : nullptr;
        ASSERT_EQ(marker != nullptr, c.made) << c.setting << " tile " << c.tileX;
        if (!marker) continue;
        EXPECT_EQ(marker->sequence, lightSequence(c.wantDuration, c.wantBrightness));
        EXPECT_EQ(marker->length, lightSequenceLength(c.wantDuration));
        // The colour passed is 4, which becomes mode 5 by the same colour + 1 rule as in the
        // marker's own draw.
        EXPECT_EQ(marker->lightMode, 5);
        EXPECT_EQ(marker->pixelX, c.tileX * 32 + 16);
        EXPECT_EQ(marker->pixelY, 3 * 24 + 12);
        // The light is drawn at the centre of row 3 but filed under row 5, so its sorting row and
        // its pixel position differ on purpose.
        EXPECT_EQ(marker->tileY, 5) << "sorted two rows down";
        EXPECT_TRUE(marker->inRow);
        map.releaseAllFigures();
    }
}

TEST_F(ParticleBurstTest, MissileTrailsMakeABurstAndAGroundLight) {
    // A trail of 3 red pixel particles 4 pixels right of the missile, in the row above, with a
    // ground light of colour 2, brightness 1, duration 0 there.
    rules::ParticleParams trail;
    trail.values[0] = 3;
    trail.values[1] = 2;
    trail.values[4] = -1;
    trail.values[10] = 1;
    trail.values[11] = 4;
    trail.values[14] = -1;
    trail.bytes[0] = 1;
    trail.bytes[1] = 2;
    trail.bytes[2] = 1;
    trail.bytes[3] = 0;
    // The missile is at pixel (200, 130), which is tile (6, 5): 200 / 32 = 6 and 130 / 24 = 5.
    services.missileTrail(trail, 200, 130, 6, 5);
    ASSERT_TRUE(pool().particleBursts.slotInUse(0));
    ParticleBurst* b = pool().particleBursts.slot(0);
    EXPECT_EQ(b->count, 3);
    EXPECT_EQ(b->pixelX, 204);
    // Only the sorting row moves up, from 5 to 4. The burst's pixel y stays at the missile's 130.
    EXPECT_EQ(b->pixelY, 130);
    EXPECT_EQ(b->tileY, 4);
    EXPECT_EQ(b->particles[0].colourFlag, 2);
    ASSERT_TRUE(pool().tileMarkers.slotInUse(0));
    TileMarker* marker = pool().tileMarkers.slot(0);
    EXPECT_EQ(marker->lightMode, 3);
    EXPECT_EQ(marker->sequence, lightSequence(0, 1));
    // The light takes the trail's shifted row: it is centred in row 4, at y 108, and filed two
    // rows further down, in row 6.
    EXPECT_EQ(marker->pixelY, 4 * 24 + 12);
    EXPECT_EQ(marker->tileY, 6);

    // No count and no light flag: nothing.
    map.releaseAllFigures();
    services.missileTrail(rules::ParticleParams{}, 200, 130, 6, 5);
    EXPECT_EQ(pool().particleBursts.used(), 0);
    EXPECT_EQ(pool().tileMarkers.used(), 0);
}

}  // namespace
