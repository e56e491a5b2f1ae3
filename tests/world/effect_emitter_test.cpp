// Effect emitters: releases by total, count and slots; the view margin; the lifetime of a
// temporary emitter; animated values; forces and moves on their own steps; the glowing draw;
// the "SPFX" and "EFFH" records and the definition table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dice.h"
#include "datakit/emitter_record_writer.h"
#include "figure_fixture.h"
#include "gfx/frame_rate.h"
#include "platform/heap.h"
#include "world/figures/effect_emitter.h"
#include "world/particle_defs.h"

using namespace world;

namespace {

constexpr int kSmokeAnimation = 5;

// Extends the figure fixture, whose map, services, pool and clock these tests share, with a table
// of particle definitions. The table outlives a single test, so it is emptied both before and
// after each one. A definition left behind would win over a later one of the same id.
class EffectEmitterTest : public testsupport::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        world::particleDefs().clear();
        // Binds the graphic code that `smoke` puts in its definitions to an animation number,
        // which the drawing test then expects back in the recorded sprite calls.
        services.addAnimation("EPSM", kSmokeAnimation, {});
    }
    void TearDown() override {
        FigureTest::TearDown();
        world::particleDefs().clear();
    }

    // A definition that stays: 20 slots, 4 particles every 100 ms that live long, no spread.
    static world::ParticleDef smoke(const char* id = "Smoke") {
        world::ParticleDef def;
        world::setParticleId(def, id);
        def.graphic = rules::makeTypeCode("EPSM");
        def.maxParticles = 20;
        def.releaseCount = 4;
        def.releaseInterval = 100;
        def.particleLife = 100000;
        return def;
    }
    // Creation looks the definition up by its id in the table, so the definition has to be added
    // first. If the id is already there, the earlier definition is the one used, which is why
    // tests that loop over cases clear the table at the top of each pass. The result is null when
    // creation is refused, so callers check it.
    EffectEmitter* make(const world::ParticleDef& def, int x = 100, int y = 200) {
        EXPECT_TRUE(world::particleDefs().add(def));
        return createParticleEmitter(x, y, def.id);
    }
    // Frames of 25 ms of game time.
    void run(int ms) {
        // The clock moves before the figures update, so each update sees the new time. A length
        // that is not a multiple of 25 is rounded up: run(30) makes two frames and ends 50 ms
        // later.
        for (int t = 0; t < ms; t += 25) {
            advance(25);
            map.updateFigures();
        }
    }
    std::vector<uint8_t> saved(const EffectEmitter& emitter, bool scenario) {
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        if (scenario) emitter.writeScenarioRecord(out);
        else EXPECT_TRUE(emitter.save(out));
        return bytes;
    }
};

size_t failingSize = 0;
// Refuses an allocation when its size matches exactly, so one chosen array can be made to fail
// while allocations of other sizes go through.
bool failThatSize(size_t size, void*) { return size == failingSize; }

TEST_F(EffectEmitterTest, ReleasesFollowTheTotalTheCountAndTheSlots) {
    struct Case {
        const char* name;
        int16_t total, count, slots;
        bool failAllocation;
        int live[4];  // after creation and after 100, 200 and 300 ms
    };
    // The total is tested before a batch, not inside it: after 8 of 10 another full batch of 4
    // goes out, giving 12, and then releases stop. A total of 0 sets no limit, so there the slots
    // decide: with 6 slots the second batch places just 2.
    const Case cases[] = {
        {"total 10 by 4", 10, 4, 20, false, {4, 8, 12, 12}},
        {"slots run out", 0, 4, 6, false, {4, 6, 6, 6}},
        {"no slots", 0, 4, 0, false, {0, 0, 0, 0}},
        {"slot array refused", 0, 4, 7, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::particleDefs().clear();
        world::ParticleDef def = smoke();
        def.releaseTotal = c.total;
        def.releaseCount = c.count;
        def.maxParticles = c.slots;
        // The size has to equal the emitter's request for its slot array, here 7 particles. In the
        // other cases it is 0, which matches no request of a real size.
        failingSize = c.failAllocation ? sizeof(EmitterParticle) * static_cast<size_t>(c.slots) : 0;
        platform::setAllocFaultHook(failThatSize);
        EffectEmitter* emitter = make(def);
        // The hook is taken out before the first assertion that can leave the test, so a failure
        // here does not carry refused allocations into later tests.
        platform::setAllocFaultHook(nullptr);
        ASSERT_NE(emitter, nullptr);
        // A refused slot array does not stop the creation: the emitter exists with 0 slots and
        // simply releases nothing.
        EXPECT_EQ(emitter->slotCount(), c.failAllocation ? 0 : c.slots);
        for (int step = 0; step < 4; ++step) {
            if (step > 0) run(100);
            EXPECT_EQ(emitter->liveCount, c.live[step]) << "step " << step;
            // Live and released counts agree because the particles live 100000 ms, far beyond the
            // 300 ms played, so none has died.
            EXPECT_EQ(emitter->releasedCount, c.live[step]) << "step " << step;
        }
        map.releaseAllFigures();
    }
}

TEST_F(EffectEmitterTest, AwayFromTheViewNothingIsReleasedUntilTheViewReachesIt) {
    // Tile 30: beyond the 20-tile view widened by 8 tiles; the timers keep running.
    EffectEmitter* emitter = make(smoke(), 30 * kTileWidth + 16, 200);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->viewMargin, 8);
    run(150);
    EXPECT_EQ(emitter->releasedCount, 0);
    // The release due at 100 passed without particles and still moved the next one on to 200.
    EXPECT_EQ(emitter->nextRelease, 200);

    // The view now starts at tile 12 and is 20 wide, so it covers tile 30 itself. The clock stands
    // at 150, so the next two frames reach 175 and 200.
    services.view = {12, 0, 20, 15};
    run(25);
    EXPECT_EQ(emitter->releasedCount, 0) << "not before the next release time";
    run(25);
    // One batch of 4: the releases missed while out of view are not made up.
    EXPECT_EQ(emitter->releasedCount, 4);
}

TEST_F(EffectEmitterTest, ATemporaryEmitterEndsAtTheFirstTickAfterItsLifetime) {
    world::ParticleDef def = smoke();
    def.temporary = 1;
    def.lifetime = 2000;
    ASSERT_NE(make(def), nullptr);
    // At exactly 2000 ms the emitter is still there; the single millisecond added below takes it
    // past its lifetime. Its particles, which would live 100000 ms, do not keep it alive.
    run(2000);
    EXPECT_EQ(pool().effectEmitters.used(), 1);
    advance(1);
    map.updateFigures();
    EXPECT_EQ(pool().effectEmitters.used(), 0);
    EXPECT_EQ(map.activeHead(), nullptr);
}

TEST_F(EffectEmitterTest, AnimatedValuesChangeOnlyBetweenStartAndEnd) {
    struct Case {
        const char* name;
        int32_t current, base, target, start, end, at, expected;
    };
    // Inside the span the value is base + (target - base) * (at - start) / (end - start); outside
    // it the current value comes back untouched. Falling: -10 * 1 / 3 gives -3, not -4. In the
    // last case the difference is 4000000000 and the product 4 * 10^18, so both need more than 32
    // bits.
    const Case cases[] = {
        {"before the start", 7, 0, 100, 100, 200, 50, 7},
        {"at the start", 7, 0, 100, 100, 200, 100, 7},
        {"halfway", 7, 0, 100, 100, 200, 150, 50},
        {"at the end", 7, 0, 100, 100, 200, 200, 100},
        {"after the end keeps the last", 93, 0, 100, 100, 200, 201, 93},
        {"falling, truncated toward zero", 0, 0, -10, 0, 3, 1, -3},
        {"end 0 is off", 7, 0, 100, 0, 0, 0, 7},
        {"large values do not overflow", 0, -2000000000, 2000000000, 0, 2000000000, 1000000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interpolateParticleValue(c.current, c.base, c.target, {c.start, c.end}, c.at), c.expected);
    }

    // A particle's frame and transparency follow its age.
    world::ParticleDef def = smoke();
    // A single particle keeps slot 0 the one being watched. At age 500 of 1000 the frame is 2 + 10
    // / 2 = 7 and the translucency 15 - 10 / 2 = 10.
    def.releaseTotal = 1;
    def.releaseCount = 1;
    def.frame = 2;
    def.translucency = 15;
    def.animGraphics = {0, 1000};
    def.animFrame = 12;
    def.animTranslucency = 5;
    EffectEmitter* emitter = make(def);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->particle(0)->frame, 2);
    run(500);
    EXPECT_EQ(emitter->particle(0)->frame, 7);
    EXPECT_EQ(emitter->particle(0)->translucency, 10);
    // The 25 ms frames land exactly on age 1000, where the frame becomes 12. From then on the
    // value is kept, not computed again.
    run(1000);
    EXPECT_EQ(emitter->particle(0)->frame, 12);
}

TEST_F(EffectEmitterTest, ForcesEveryFiftyAndMovesEveryTwentyFiveMilliseconds) {
    world::ParticleDef def = smoke();
    def.releaseTotal = 1;
    def.releaseCount = 1;
    def.velocityX = 1;
    def.forceY = 1;
    // A life of 60 falls between the frames at 50 and 75, so the particle is alive at the first
    // check and dead at the second.
    def.particleLife = 60;
    EffectEmitter* emitter = make(def);
    ASSERT_NE(emitter, nullptr);
    // The pointer stays usable after the particle dies, because death clears the flag in its slot
    // and leaves the slot in place.
    const EmitterParticle* p = emitter->particle(0);
    // 25: moved; 50: force, then moved; 75: moved, and aged past its life.
    run(50);
    EXPECT_EQ(p->x, 2);
    // A y of 1 proves the order at 50 ms: had the move come before the force, the speed would
    // still have been 0 and y with it.
    EXPECT_EQ(p->y, 1);
    EXPECT_EQ(p->vy, 1);
    EXPECT_TRUE(p->alive);
    run(25);
    EXPECT_FALSE(p->alive);
    EXPECT_EQ(emitter->liveCount, 0);
}

TEST_F(EffectEmitterTest, EachParticleGlowsAtItsLevelInItsChannels) {
    struct Case {
        int32_t translucency;
        int glowLevel;
    };
    // The level is the translucency held within 0 to 15, so -15 gives 0 and 30 gives 15.
    for (const Case& c : {Case{5, 5}, Case{-15, 0}, Case{30, 15}}) {
        SCOPED_TRACE(c.translucency);
        world::particleDefs().clear();
        services.sprites.clear();
        world::ParticleDef def = smoke();
        // Tints are chances out of 100, so 100 always sets the channel. That makes the expected
        // channels certain although dice are rolled.
        def.red = 100;
        def.blue = 100;
        def.translucency = c.translucency;
        def.frame = 3;
        def.emitterX = 10;
        def.emitterY = -20;
        EffectEmitter* emitter = make(def);
        ASSERT_NE(emitter, nullptr);
        emitter->draw(nullptr);
        // One call per particle of the first batch. Without spread they share a place: the
        // emitter's 100, 200 plus the offsets 10, -20, which is 110, 180.
        ASSERT_EQ(services.sprites.size(), 4u);
        const SpriteDrawCall& call = services.sprites[0];
        EXPECT_EQ(call.animation, kSmokeAnimation);
        EXPECT_EQ(call.frame, 3);
        EXPECT_EQ(call.x, 110);
        EXPECT_EQ(call.y, 180);
        EXPECT_EQ(call.mode, 16);
        EXPECT_EQ(call.glowLevel, c.glowLevel);
        EXPECT_EQ(call.glowChannels[0], 1);
        EXPECT_EQ(call.glowChannels[1], 0);
        EXPECT_EQ(call.glowChannels[2], 1);
        map.releaseAllFigures();
    }
}

TEST_F(EffectEmitterTest, ASizeOutsideTheTableTakesTheSmallestSquare) {
    struct Case {
        int16_t size;
        int side, margin;
    };
    // Sizes 0 and 4 are in the table; 5 and -1 lie just outside it and fall back to the 200
    // square. The margins match the side divided by 24 and truncated: 200 gives 8 and 600 gives
    // 25.
    for (const Case& c : {Case{0, 200, 8}, Case{4, 600, 25}, Case{5, 200, 8}, Case{-1, 200, 8}}) {
        SCOPED_TRACE(c.size);
        world::particleDefs().clear();
        world::ParticleDef def = smoke();
        def.size = c.size;
        EffectEmitter* emitter = make(def);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->screenRect.width, c.side);
        EXPECT_EQ(emitter->screenRect.x, 100 - c.side / 2);
        EXPECT_EQ(emitter->viewMargin, c.margin);
        map.releaseAllFigures();
    }
}

TEST_F(EffectEmitterTest, SavedRecordHoldsTheIdWithZerosAfterItAndThePosition) {
    EffectEmitter* emitter = make(smoke());
    ASSERT_NE(emitter, nullptr);
    // The size word counts the whole record: 4 bytes of tag, 4 of size, 20 of id and 8 of position
    // make 36. The 14 zeros added next fill the id field after the 6 bytes given here.
    std::vector<uint8_t> expected = {'S', 'P', 'F', 'X', 36, 0, 0, 0, 'S', 'm', 'o', 'k', 'e', 0};
    expected.insert(expected.end(), 14, 0);
    const uint8_t position[8] = {100, 0, 0, 0, 200, 0, 0, 0};
    expected.insert(expected.end(), position, position + 8);
    EXPECT_EQ(saved(*emitter, false), expected);

    // An id that fills all 20 bytes is written as its first 19 characters and a terminator,
    // and still finds its definition.
    world::ParticleDef full = smoke();
    std::memset(full.id, 'A', sizeof full.id);
    EffectEmitter* unterminated = make(full);
    ASSERT_NE(unterminated, nullptr);
    const std::vector<uint8_t> bytes = saved(*unterminated, false);
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 27), std::string(19, 'A'));
    EXPECT_EQ(bytes[27], 0);
    platform::ByteReader in(bytes.data(), bytes.size());
    EffectEmitter* loaded = loadEmitterRecord(in, kEmitterSaveTag);
    ASSERT_NE(loaded, nullptr);
    // Compared as 20 raw bytes, since this id has no terminator for a string comparison to stop
    // at.
    EXPECT_EQ(std::memcmp(loaded->definition().id, full.id, sizeof full.id), 0);
}

TEST_F(EffectEmitterTest, RecordsReadBackAsAFreshEmitterOfTheSameDefinition) {
    world::ParticleDef def = smoke();
    def.size = 2;
    EffectEmitter* original = make(def, 300, 420);
    ASSERT_NE(original, nullptr);
    // Lets the original release beyond its first batch, so a loaded emitter with just 4 released
    // shows that the record carries no particle state.
    run(200);

    std::vector<uint8_t> scenario;
    platform::ByteWriter out(scenario);
    map.writeScenarioFigures(out);
    EXPECT_EQ(scenario, datakit::scenarioEmitterBytes("Smoke", 300, 420));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t tag;
    };
    const Case cases[] = {
        {"saved game", saved(*original, false), kEmitterSaveTag},
        {"scenario", saved(*original, true), kEmitterScenarioTag},
        {"written by datakit", datakit::scenarioEmitterBytes("Smoke", 300, 420), kEmitterScenarioTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EffectEmitter* loaded = loadEmitterRecord(in, c.tag);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, original);
        EXPECT_STREQ(loaded->definition().id, "Smoke");
        EXPECT_EQ(loaded->pixelX, 300);
        EXPECT_EQ(loaded->pixelY, 420);
        EXPECT_EQ(loaded->tileY, 420 / kTileHeight);
        // The record has no size field; the 400 square comes from the definition found by the id.
        EXPECT_EQ(loaded->screenRect.width, 400);
        EXPECT_EQ(loaded->releasedCount, 4) << "starts afresh";
        EXPECT_EQ(saved(*loaded, c.tag == kEmitterScenarioTag), c.bytes);
    }
}

TEST_F(EffectEmitterTest, BadRecordsAreRefused) {
    world::particleDefs().add(smoke());
    const std::vector<uint8_t> good = datakit::scenarioEmitterBytes("Smoke", 100, 200);
    std::vector<uint8_t> wrongSize = good;
    // Changes the low byte of the size word from 36 to 40 while the data stays 36 bytes long.
    wrongSize[4] = 40;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t tag;
    };
    // The short chunk stops at byte 30, two bytes into the x position that starts at 28. The last
    // y, 256 * 24 = 6144, is the first pixel row past 256 tiles of 24 pixels.
    const Case cases[] = {
        {"unknown id", datakit::scenarioEmitterBytes("Fog", 100, 200), kEmitterScenarioTag},
        {"id of another case", datakit::scenarioEmitterBytes("smoke", 100, 200), kEmitterScenarioTag},
        {"short chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30), kEmitterScenarioTag},
        {"size word not 36", wrongSize, kEmitterScenarioTag},
        {"another chunk's tag", good, kEmitterSaveTag},
        {"left of the map", datakit::scenarioEmitterBytes("Smoke", -1, 200), kEmitterScenarioTag},
        {"below the largest map", datakit::scenarioEmitterBytes("Smoke", 100, 256 * 24), kEmitterScenarioTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(loadEmitterRecord(in, c.tag), nullptr);
        // A refusal must also leave no half-made emitter in the pool.
        EXPECT_EQ(pool().effectEmitters.used(), 0);
    }
    // The unaltered bytes do load, so the refusals above come from what each case changed.
    platform::ByteReader in(good.data(), good.size());
    EXPECT_NE(loadEmitterRecord(in, kEmitterScenarioTag), nullptr);
}

TEST_F(EffectEmitterTest, TheFirstDefinitionOfAnIdWinsAndTheTableHoldsTwoHundredFiftySix) {
    world::ParticleDef first = smoke();
    // Different slot counts show which of the two definitions an emitter took.
    first.maxParticles = 3;
    world::ParticleDef second = smoke();
    second.maxParticles = 9;
    world::particleDefs().add(first);
    world::particleDefs().add(second);
    EffectEmitter* emitter = createParticleEmitter(100, 200, "Smoke");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->slotCount(), 3);
    EXPECT_EQ(createParticleEmitter(100, 200, "SMOKE"), nullptr);

    gfx::setSlownessCounter(12);
    EXPECT_EQ(createParticleEmitter(100, 200, "Smoke"), nullptr) << "the pool refuses at load 12";
    // The counter is shared state; left at 12 it would make later creations fail as well.
    gfx::setSlownessCounter(0);

    while (world::particleDefs().count() < world::kMaxParticleDefs) EXPECT_TRUE(world::particleDefs().add(smoke("x")));
    EXPECT_FALSE(world::particleDefs().add(smoke("y")));
}

// What an emitter releases depends on this machine's view: whether it is in view or not, the
// shared game dice stay where they were, so the machines of a game never drift apart.
TEST_F(EffectEmitterTest, EmittersLeaveTheSharedDiceAlone) {
    world::ParticleDef def = smoke();
    // Tints of 50 and the spreads below give a release something to roll for, so a draw from the
    // wrong dice would show.
    def.red = def.green = def.blue = 50;
    def.emitterVarX = def.emitterVarY = 8;
    def.velocityVarX = def.velocityVarY = 2;
    ASSERT_TRUE(world::particleDefs().add(def));
    for (int tile : {3, 30}) {
        SCOPED_TRACE(tile);
        core::dice().setDiceState(0x1234, 0x5678);
        // Read before the creation, because an emitter in view already releases its first batch
        // there.
        const uint32_t machineWord = core::machineDice().getDiceWord0();
        ASSERT_NE(createParticleEmitter(tile * kTileWidth + 16, 200, "Smoke"), nullptr);
        run(300);
        EXPECT_EQ(core::dice().getDiceWord0(), 0x1234u);
        EXPECT_EQ(core::dice().getDiceWord1(), 0x5678u);
        EXPECT_EQ(core::machineDice().getDiceWord0() != machineWord, tile == 3) << "only releases roll";
        map.releaseAllFigures();
    }
}

// A release rolls this machine's dice in the order red, green, blue, x, y, vx, vy.
TEST_F(EffectEmitterTest, AReleaseRollsTintsThenPositionThenVelocity) {
    world::ParticleDef def = smoke();
    def.releaseCount = 1;
    def.red = def.green = def.blue = 50;
    def.emitterX = 4;
    def.emitterVarX = def.emitterVarY = 8;
    def.velocityVarX = 3;
    def.velocityVarY = 300;
    // Seeded before the creation, since that is when the particle is released and the dice are
    // rolled.
    core::machineDice().setDiceState(0x9e3779b9, 0x7f4a7c15);
    EffectEmitter* emitter = make(def);
    ASSERT_NE(emitter, nullptr);
    // A second generator with the same state replays the rolls. Each expectation below uses up the
    // next roll, so their order is the order under test and must not be changed.
    core::DiceGenerator same;
    same.setDiceState(0x9e3779b9, 0x7f4a7c15);
    const EmitterParticle* p = emitter->particle(0);
    EXPECT_EQ(p->tintRed, same.rollDice(1, 100, 0) <= 50 ? 1 : 0);
    EXPECT_EQ(p->tintGreen, same.rollDice(1, 100, 0) <= 50 ? 1 : 0);
    EXPECT_EQ(p->tintBlue, same.rollDice(1, 100, 0) <= 50 ? 1 : 0);
    // A spread of 8 is a roll of 1 to 17 less 9, so -8 to 8, added to the offset of 4. Likewise 3
    // gives -3 to 3 and 300 gives -300 to 300.
    EXPECT_EQ(p->x, 4 + same.rollDice(1, 17, -9));
    EXPECT_EQ(p->y, same.rollDice(1, 17, -9));
    EXPECT_EQ(p->vx, same.rollDice(1, 7, -4));
    EXPECT_EQ(p->vy, same.rollDice(1, 601, -301));
}

}  // namespace
