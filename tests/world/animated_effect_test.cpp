// Animated effects: frame intervals and the smoke stagger, play-once and looping effects, children
// let go by their parent, the particle emitter, drawing, and the child effect chunks of saved
// figures.
#include <gtest/gtest.h>

#include <vector>

#include "building_figure_fixture.h"
#include "core/dice.h"
#include "datakit/effect_chunk_writer.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"

using namespace world;

namespace {

rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

// Effects are taken from the pool, placed on the fixture's map and ticked by hand as the game time
// is advanced. The services double records sprites, lights and dirty rectangles, which the tests
// read back.
class AnimatedEffectTest : public testsupport::BuildingFigureFixture {
protected:
    void SetUp() override {
        BuildingFigureFixture::SetUp();
        // Particles are switched on for these tests; TearDown sets the level back to 0 because the
        // preferences outlive the fixture.
        core::preferences().particleEffectLevel = 3;
        // Four-frame effects unless a test names its own.
        for (const char* c : {"EX01", "EX02", "EF01", "EZ08", "EZ56", "EDB0", "EZ11"})
            addEffectAnimation(c, 4);
        // "EZ01" has a single frame and so serves as the effect that stands still.
        addEffectAnimation("EZ01", 1);
    }

    void addEffectAnimation(const char* c, int frames) {
        // Each code gets an animation number of its own and one action, 0, with the given frame
        // count. An effect's frame count comes from here, so this must run before the effect is
        // made.
        services.addAnimation(c, nextAnimation_, {{0, world::FigureActionInfo{frames, {-10, -10, 20, 20}, 0, 0, 0, 0}}});
        ++nextAnimation_;
    }

    // Makes an effect in the order the tests rely on: a slot from the pool, then the code with its
    // timing, then the place on the map in pixels. A playOnce of 0 makes it loop.
    AnimatedEffect* effect(const char* c, int playOnce, int x = 100, int y = 100) {
        AnimatedEffect* e = pool().spawnAnimatedEffect();
        e->initTyped(code(c), 0, 0, 0, playOnce, -1);
        e->placeAt(x, y, nullptr);
        return e;
    }

    // Ticks once a frame interval has passed; answers the tick's result.
    bool step(AnimatedEffect* e) {
        // One millisecond past the interval makes the next frame due, so each call moves an
        // animated effect on by one frame. A result of false means that the effect has ended.
        advance(e->frameInterval + 1);
        return e->tick(core::gameTime());
    }

    // An emitter of three particles with every value telling.
    static EffectEmitterParams sampleEmitter() {
        EffectEmitterParams p;
        p.count = 3;
        // The values repeat 0, 1, 2, so index 1 holds 1 and index 2 holds 2. With the 7 set at
        // index 3 below, the tests can tell which entry reached which argument of the burst.
        for (int i = 0; i < 9; ++i) p.burst[i] = static_cast<int16_t>(i % 3);
        p.burst[3] = 7;  // sprite direction
        p.interval = 2;
        p.offsetX = 5;
        p.offsetY = -40;
        p.tileOffsetX = 1;
        p.tileOffsetY = 2;
        p.groundLight = 1;
        p.lightValues[0] = 3;
        p.lightValues[1] = 1;
        p.lightValues[2] = 2;
        return p;
    }

    // Returns the bursts in slot order as a list of its own, so a caller may release them while
    // looping over the result.
    std::vector<ParticleBurst*> bursts() {
        std::vector<ParticleBurst*> out;
        for (int i = 0; i < pool().particleBursts.capacity(); ++i)
            if (pool().particleBursts.slotInUse(i)) out.push_back(pool().particleBursts.slot(i));
        return out;
    }

    void TearDown() override {
        core::preferences().particleEffectLevel = 0;
        BuildingFigureFixture::TearDown();
    }

    int nextAnimation_ = 60;
};

TEST_F(AnimatedEffectTest, FrameIntervalsAndEndTimeByCode) {
    // Both words of the shared dice are kept so the end of the loop can show that no roll was
    // taken from them. "EZ11" has a random interval, so the check means something.
    const uint32_t shared0 = core::dice().getDiceWord0(), shared1 = core::dice().getDiceWord1();
    struct Case {
        const char* code;
        int low, high;
    };
    // Equal bounds stand for a fixed interval; only "EZ11" varies, between 43 and 70 ms.
    const Case cases[] = {{"EDB0", 10000, 10000}, {"EX01", 120, 120}, {"EF01", 50, 50}, {"EZ11", 43, 70}};
    for (const Case& c : cases) {
        const int32_t now = core::gameTime();
        AnimatedEffect* e = effect(c.code, 1);
        EXPECT_GE(e->frameInterval, c.low) << c.code;
        EXPECT_LE(e->frameInterval, c.high) << c.code;
        EXPECT_EQ(e->nextFrame, now + e->frameInterval) << c.code;
        // The end time allows three full cycles of the four frames. For "EX01" that is 4 * 120 * 3
        // = 1440 ms after the start.
        EXPECT_EQ(e->endTime, now + 4 * e->frameInterval * 3) << c.code;
        EXPECT_EQ(e->animated, 1) << c.code;
        EXPECT_EQ(e->animationVariant, 4) << c.code;
    }
    // What only this machine draws leaves the shared game dice alone.
    EXPECT_EQ(core::dice().getDiceWord0(), shared0);
    EXPECT_EQ(core::dice().getDiceWord1(), shared1);

    // The dummy loops sixteen frames, is never drawn and never invalidated.
    AnimatedEffect* dummy = effect("EDUM", 0);
    // "EDUM" has no animation registered in SetUp, so its sixteen frames come from the effect code
    // itself.
    EXPECT_EQ(dummy->dummy, 1);
    EXPECT_EQ(dummy->animated, 1);
    EXPECT_EQ(dummy->frameCount, 16);
    const int rects = services.dirtyRects;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(step(dummy));
    // Twenty steps wrap once past the sixteenth frame and end on frame 4.
    EXPECT_EQ(dummy->frame, 20 % 16);
    dummy->draw(nullptr);
    EXPECT_EQ(services.dirtyRects, rects);
    EXPECT_TRUE(services.sprites.empty());
}

TEST_F(AnimatedEffectTest, SmokeStartsStaggeredOverThreeEffects) {
    const int32_t now = core::gameTime();
    std::vector<int32_t> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(effect("EX02", 1)->nextFrame - now);
        // Were these counted as well, the stagger would move two places in each round and the
        // starts would read 0, 600, 300, 0.
        effect("EX01", 1);  // other effects do not move the stagger
    }
    // Smoke has its first frame due at the stagger alone, without its interval added. The fourth
    // effect starts over at 0.
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 300, 600, 0}));
}

TEST_F(AnimatedEffectTest, PlayOnceAndLoopingEffects) {
    // A play-once effect of one frame is not animated and does not end by itself.
    AnimatedEffect* still = effect("EZ01", 1);
    EXPECT_EQ(still->animated, 0);
    // Far beyond any interval the single frame stays and the tick still answers true, so only an
    // animated effect is ended by time.
    advance(100000);
    EXPECT_TRUE(still->tick(core::gameTime()));
    EXPECT_EQ(still->frame, 0);

    // Four frames once: frames 1, 2, 3 and then the end.
    AnimatedEffect* once = effect("EX01", 1);
    std::vector<int> frames;
    while (step(once)) frames.push_back(once->frame);
    // The tick that would move past frame 3 answers false, so no fourth value is recorded.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));

    // Past its end time a play-once effect ends at its next frame.
    AnimatedEffect* late = effect("EX01", 1);
    // No frame has been shown yet, but the first tick finds the end time passed and ends the
    // effect at once instead of playing frames 1 to 3.
    advance(late->endTime - core::gameTime() + 1);
    EXPECT_FALSE(late->tick(core::gameTime()));

    // A looping effect wraps and never ends; no tick before the frame is due.
    AnimatedEffect* loop = effect("EF01", 0);
    // No time has passed since the effect was made, so the tick changes nothing and still answers
    // true.
    EXPECT_TRUE(loop->tick(core::gameTime()));
    EXPECT_EQ(loop->frame, 0);
    frames.clear();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(step(loop));
        frames.push_back(loop->frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2}));
}

TEST_F(AnimatedEffectTest, OrphanedLoopingChildEndsAfterItsCycle) {
    // At 50 ms a frame the child's first end time is 600 ms after its start. Two steps of 51 ms
    // stay well inside it, while forty take 2040 ms and run far past it.
    for (const int runFirst : {2, 40}) {  // fresh, and long past its first end time
        Figure* parent = effect("EZ01", 0);
        AnimatedEffect* child = effect("EF01", 0);
        parent->addChildFigure(child);
        for (int i = 0; i < runFirst; ++i) ASSERT_TRUE(step(child));
        ASSERT_EQ(child->frame, runFirst % 4);
        parent->removeFromMap();
        // Losing its parent turns a looping child into a play-once effect, so it does not run on
        // for good.
        EXPECT_EQ(child->playOnce, 1);
        int frames = 0;
        while (step(child)) ++frames;
        // From frame 2 one frame is left; from frame 0, after forty steps, three are left. The
        // second case works only if the child gets a new end time when let go, since the old one
        // would end it on the next tick.
        EXPECT_EQ(frames, 4 - runFirst % 4 - 1) << runFirst;
    }
}

TEST_F(AnimatedEffectTest, DeletedObjectLetsItsChildrenGo) {
    testsupport::FakeArmyUnit fake;
    ArmyFigure* figure = armyAt(fake, "AHWK", 3, 3);
    ASSERT_NE(figure, nullptr);
    AnimatedEffect* child = effect("EZ08", 0, figure->pixelX, figure->pixelY);
    figure->addChildFigure(child);
    // Deleting the owner lets the child go but does not free it, so the pointer can still be read
    // on the next line.
    registry().deleteObjectByLogic(*figure->owner);
    EXPECT_EQ(child->playOnce, 1);
}

TEST_F(AnimatedEffectTest, EmitterBurstsAndGroundLightOnItsDueFrames) {
    // The pixel position is (138, 128), inside tile (4, 5). The offsets checked below are added to
    // these values.
    AnimatedEffect* e = effect("EZ08", 0, 4 * 32 + 10, 5 * 24 + 8);
    e->setEmitter(sampleEmitter());
    // The first due frame emits (the counter starts at 1000), then every second frame.
    std::vector<size_t> burstCounts;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(step(e));
        burstCounts.push_back(bursts().size());
    }
    // A counter starting at 1000 is already past the interval of 2, so the first frame emits. The
    // second does not, the third does, and the fourth does not.
    EXPECT_EQ(burstCounts, (std::vector<size_t>{1, 1, 2, 2}));
    const ParticleBurst* burst = bursts().front();
    EXPECT_GT(burst->particleCount, 0);
    // The burst's pixel position adds the emitter's offsets: 138 + 5 = 143 across and 128 - 40 =
    // 88 down.
    EXPECT_EQ(burst->args.x, 4 * 32 + 10 + 5);
    EXPECT_EQ(burst->args.y, 5 * 24 + 8 - 40);
    EXPECT_EQ(burst->args.count, 3);
    EXPECT_EQ(burst->args.motion, 1);
    EXPECT_EQ(burst->args.spriteDirection, 7);
    EXPECT_EQ(burst->args.sizeIndex, 2);
    // The tile is the effect's own, (4, 5), plus the tile offsets 1 and 2. It does not come from
    // the raised pixel position, whose y of 88 lies in row 3.
    EXPECT_EQ(burst->tileX, 5);
    EXPECT_EQ(burst->tileY, 7);
    // One ground light goes with each burst: the burst's tile, then the three light values in
    // order.
    ASSERT_EQ(services.lights.size(), 2u);
    EXPECT_EQ(services.lights[0], (std::array<int, 5>{5, 7, 3, 1, 2}));

    // Off the view widened by four tiles, hidden with its parent, or not seen: nothing.
    struct Case {
        int tileX, tileY;
        bool hidden, seen;
        size_t bursts;
    };
    // Column 23 and row 18 are the last to emit and 24 and 19 the first that do not. Without the
    // four tiles of margin, the view therefore ends at column 19 and row 14. The last two rows
    // stand inside the view and fail only by their flags.
    const Case cases[] = {{24, 5, false, true, 0}, {23, 18, false, true, 1}, {4, 19, false, true, 0},
                          {4, 5, true, true, 0},   {4, 5, false, false, 0}};
    for (const Case& c : cases) {
        // The bursts and lights of the step before are removed first, so the counts below belong
        // to this case alone.
        for (ParticleBurst* b : bursts()) pool().releaseByType(b);
        services.lights.clear();
        AnimatedEffect* far = effect("EZ08", 0, c.tileX * 32 + 16, c.tileY * 24 + 12);
        far->setEmitter(sampleEmitter());
        far->hiddenWithParent = c.hidden ? 1 : 0;
        far->seen = c.seen ? 1 : 0;
        // The effect goes on playing even where it emits nothing.
        ASSERT_TRUE(step(far));
        EXPECT_EQ(bursts().size(), c.bursts) << c.tileX << "," << c.tileY;
        EXPECT_EQ(services.lights.size(), c.bursts) << c.tileX << "," << c.tileY;
        pool().releaseByType(far);
    }
}

TEST_F(AnimatedEffectTest, PathSetAndSizeOutsideTheirRangesBecomeZero) {
    struct Case {
        int16_t pathSet, size;
        int wantPath, wantSize;
    };
    // Path sets run from 0 to 2 and sizes from 0 to 3; the first row holds the top of both. A
    // value outside becomes 0 and not the nearest limit, so a path set of 3 gives 0, not 2.
    const Case cases[] = {{2, 3, 2, 3}, {3, 4, 0, 0}, {-1, -1, 0, 0}, {0, 32767, 0, 0}};
    for (const Case& c : cases) {
        EffectEmitterParams p = sampleEmitter();
        p.burst[kBurstPathSetIndex] = c.pathSet;
        p.burst[kBurstSizeIndex] = c.size;
        AnimatedEffect* e = effect("EZ08", 0);
        e->setEmitter(p);
        ASSERT_TRUE(step(e));
        ASSERT_FALSE(bursts().empty());
        EXPECT_EQ(bursts().back()->args.pathSet, c.wantPath) << c.pathSet;
        EXPECT_EQ(bursts().back()->args.sizeIndex, c.wantSize) << c.size;
        // Clearing the bursts leaves at most one in use per case, so the last slot found is the
        // one just emitted.
        for (ParticleBurst* b : bursts()) pool().releaseByType(b);
    }
}

TEST_F(AnimatedEffectTest, DrawnWithPaletteZeroWhenFullBrightAndHiddenWhenItShouldBe) {
    struct Case {
        bool fullBright, hidden, fog, seen;
        int palette;  // -2: not drawn
    };
    // -1 is the palette of an ordinary effect and 0 that of a full-bright one. Fog alone hides
    // nothing: the last row is drawn because it has been seen, while the fourth has not.
    const Case cases[] = {{false, false, false, true, -1}, {true, false, false, true, 0},
                          {false, true, false, true, -2},  {false, false, true, false, -2},
                          {true, false, true, true, 0}};
    for (const Case& c : cases) {
        services.sprites.clear();
        services.fog = c.fog;
        // y is 2 * 24 + 4 = 52, a little below the top of tile row 2, so the depth checked below
        // is that row's bottom edge, 72, and not the effect's own y.
        AnimatedEffect* e = effect("EZ08", 0, 3 * 32, 2 * 24 + 4);
        e->fullBright = c.fullBright ? 1 : 0;
        e->hiddenWithParent = c.hidden ? 1 : 0;
        e->seen = c.seen ? 1 : 0;
        e->frame = 2;
        e->draw(nullptr);
        if (c.palette == -2) {
            EXPECT_TRUE(services.sprites.empty());
        } else {
            ASSERT_EQ(services.sprites.size(), 1u);
            EXPECT_EQ(services.sprites[0].palette, c.palette);
            EXPECT_EQ(services.sprites[0].frame, 2);
            EXPECT_EQ(services.sprites[0].x, 3 * 32);
        }
        // Effects sort at the bottom edge of their tile row.
        EXPECT_EQ(e->depth(), 3 * 24);
        pool().releaseByType(e);
    }
    services.fog = false;
}

TEST_F(AnimatedEffectTest, EffectOnAnObjectIsAttachedAndCarriesItsParticles) {
    testsupport::FakeArmyUnit fake;
    ArmyFigure* figure = armyAt(fake, "AHWK", 3, 3);
    ASSERT_NE(figure, nullptr);
    // The qualified name calls the base class's own version, without virtual dispatch, so an
    // override in the test's services is not used here.
    services.FigureServices::spawnEffectOnObject(figure->owner, code("EZ56"), true);
    auto* cast = static_cast<AnimatedEffect*>(figure->firstChild);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->code, code("EZ56"));
    EXPECT_EQ(cast->playOnce, 1);
    EXPECT_EQ(cast->pixelX, figure->pixelX);
    EXPECT_EQ(cast->hasEmitter, 0);
    // A code with particles draws its shared sprite and carries its emitter.
    services.FigureServices::spawnEffectOnObject(figure->owner, code("EPOC"), false);
    // The effect with particles does not displace the earlier child from the head of the list.
    EXPECT_EQ(figure->firstChild, cast);
    services.FigureServices::spawnEffectAtPoint(code("EPGA"), 1, 1, 40, 30, false);
    int particles = 0;
    for (int i = 0; i < pool().animatedEffects.capacity(); ++i) {
        if (!pool().animatedEffects.slotInUse(i)) continue;
        const AnimatedEffect* e = pool().animatedEffects.slot(i);
        if (!e->hasEmitter) continue;
        ++particles;
        // Effects with particles are carried by the dummy code, which is not drawn itself; the
        // emitter is what shows.
        EXPECT_EQ(e->code, code("EDUM"));
        // Both carriers have the same code, so the position tells them apart: the one at x 40 was
        // spawned at a point, the other on the figure.
        if (e->pixelX == 40) EXPECT_EQ(e->emitter.offsetY, -40);
        else EXPECT_EQ(e->emitter.lightValues[0], 3);
    }
    EXPECT_EQ(particles, 2);
}

// ---- save chunks

// The child chunks that follow a figure's own chunk in its save, read back under a new parent;
// answers the bytes of those chunks.
std::vector<uint8_t> childChunksOf(const Figure& figure) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    EXPECT_TRUE(figure.save(out));
    platform::ByteReader in(bytes);
    SaveChunk head;
    EXPECT_TRUE(readChunkHead(in, head));
    // The size in a chunk's head includes the head, which has already been read, so only the rest
    // is skipped.
    in.skip(head.size - kChunkHeadSize);
    const size_t start = in.position();
    // The scan runs on a copy of the reader. Each position is noted before the next head is read,
    // so a foreign chunk's head is left out of the result.
    platform::ByteReader scan = in;
    while (scan.remaining() >= kChunkHeadSize) {
        const size_t at = scan.position();
        if (!readChunkHead(scan, head) || (head.tag != chunkTag("SDIE") && head.tag != chunkTag("SEMC")))
            return {bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(at)};
        scan.skip(head.size - kChunkHeadSize);
    }
    // Reached when too few bytes remain for another head, which means that nothing but child
    // chunks followed the figure.
    return {bytes.begin() + static_cast<long>(start), bytes.end()};
}

class ChildEffectChunkTest : public AnimatedEffectTest {
protected:
    // Two looping children (one bright with an emitter) and a play-once one, which is not saved.
    void addChildren(Figure& parent) {
        AnimatedEffect* glow = effect("EZ08", 0, parent.pixelX + 3, parent.pixelY - 20);
        glow->fullBright = 1;
        glow->setEmitter(sampleEmitter());
        parent.addChildFigure(glow);
        // The play-once effect stands between the two saved ones, so the writer has to pass over
        // it and carry on along the list.
        parent.addChildFigure(effect("EZ56", 1, parent.pixelX, parent.pixelY));
        parent.addChildFigure(effect("EF01", 0, parent.pixelX - 8, parent.pixelY));
    }

    // Saves the children of a figure, reads them under another, and checks the second save.
    void roundTrip(const Figure& saved, Figure& loaded) {
        const std::vector<uint8_t> first = childChunksOf(saved);
        // Two effect chunks and one emitter chunk: a chunk for the play-once child, or a second
        // emitter, would change this size.
        ASSERT_EQ(first.size(), 2 * kChildEffectChunkSize + kEmitterChunkSize);
        platform::ByteReader in(first);
        ASSERT_TRUE(readChildEffectChunks(in, &loaded));
        EXPECT_EQ(in.remaining(), 0u);
        // The records hold positions on the map, not offsets from the parent, so the bytes agree
        // although the second parent stands on another tile.
        EXPECT_EQ(childChunksOf(loaded), first);
        int children = 0;
        for (const Figure* c = loaded.firstChild; c; c = c->nextSibling) {
            ++children;
            // A loaded child must be linked into the map's rows as well as into its parent's list.
            // It has no owner, even when its parent belongs to an object.
            EXPECT_TRUE(c->inRow);
            EXPECT_EQ(c->owner, nullptr);
        }
        EXPECT_EQ(children, 2);
    }
};

TEST_F(ChildEffectChunkTest, RoundTripUnderAnArmyFigure) {
    testsupport::FakeArmyUnit one, two;
    // The two figures stand on different tiles, so a position taken from the new parent would show
    // up in the second save.
    ArmyFigure* saved = armyAt(one, "AHWK", 3, 3);
    ArmyFigure* loaded = armyAt(two, "AHWK", 9, 6);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(loaded, nullptr);
    addChildren(*saved);
    roundTrip(*saved, *loaded);
}

TEST_F(ChildEffectChunkTest, RoundTripUnderABuildingFigure) {
    buildingRow("BHTH", 2, 2);
    Building* saved = placeBuilding("BHTH", 0, 4, 4);
    Building* loaded = placeBuilding("BHTH", 0, 10, 8);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(loaded, nullptr);
    // The children hang on the building's figure, not on the building.
    addChildren(*saved->figure);
    roundTrip(*saved->figure, *loaded->figure);
}

TEST_F(ChildEffectChunkTest, ReaderStopsAtOtherChunksAndSkipsAnEmitterWithoutEffect) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeEmitterRecord(out, sampleEmitter());            // no effect before it: skipped
    writeChildEffectRecord(out, {200, 150, code("EZ08"), 77, 1});
    writeEmitterRecord(out, sampleEmitter());
    writeEmitterRecord(out, sampleEmitter());            // a second one has no effect of its own
    // Only a head is written, which is enough to show that the reader stops at a tag it does not
    // handle.
    writeChunkHead(out, chunkTag("SDAA"), 16);
    platform::ByteReader in(bytes);
    ASSERT_TRUE(readChildEffectChunks(in, nullptr));
    // The position ends right after the four child chunks, with the foreign head still unread for
    // the next reader. The skipped emitters count as read.
    EXPECT_EQ(in.position(), 3 * kEmitterChunkSize + kChildEffectChunkSize);
    EXPECT_EQ(pool().animatedEffects.used(), 1);
    // Without a figure before it the effect has no parent, but stands on its own.
    const Figure* loaded = map.figureAtTile(200 / 32, 150 / 24);
    // Pixel (200, 150) falls in tile (6, 6), where the effect must be found on the map.
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->type, kAnimatedEffect);
    const auto* e = static_cast<const AnimatedEffect*>(loaded);
    EXPECT_EQ(e->serial, 77);
    EXPECT_EQ(e->fullBright, 1);
    // The record does not say whether the effect loops; as only looping children are saved, a
    // loaded one loops.
    EXPECT_EQ(e->playOnce, 0);
    EXPECT_EQ(e->hasEmitter, 1);
    EXPECT_EQ(e->emitter.tileOffsetY, 2);
}

TEST_F(ChildEffectChunkTest, DemoChunksLoadAsLoopingChildren) {
    testsupport::FakeArmyUnit fake;
    ArmyFigure* parent = armyAt(fake, "AHWK", 5, 5);
    ASSERT_NE(parent, nullptr);
    const std::vector<uint8_t> bytes = datakit::demoChildEffectChunks(parent->pixelX, parent->pixelY);
    platform::ByteReader in(bytes);
    ASSERT_TRUE(readChildEffectChunks(in, parent));
    // Saving what was loaded gives the same bytes back, so no field is lost and the order of the
    // children is kept.
    EXPECT_EQ(childChunksOf(*parent), bytes);
    const auto* flame = static_cast<const AnimatedEffect*>(parent->firstChild);
    ASSERT_NE(flame, nullptr);
    const auto* ember = static_cast<const AnimatedEffect*>(flame->nextSibling);
    ASSERT_NE(ember, nullptr);
    EXPECT_EQ(flame->code, code("EF01"));
    EXPECT_EQ(flame->hasEmitter, 0);
    EXPECT_EQ(ember->fullBright, 1);
    EXPECT_EQ(ember->hasEmitter, 1);
    EXPECT_EQ(ember->emitter.interval, 6);
}

TEST_F(ChildEffectChunkTest, BadRecordsAreRefused) {
    struct Case {
        const char* what;
        uint32_t tag, size;
        ChildEffectRecord record;
        size_t cut;  // bytes cut from the end
    };
    const ChildEffectRecord good{200, 150, code("EZ08"), 5, 0};
    // The map is 32 rows of 24 pixels, so a y of 768 is the first below it, as an x of -1 is the
    // first to its left. A lone emitter of the right size is merely skipped, as shown above, so
    // the last two rows fail by their size and not for want of an effect.
    const Case cases[] = {
        {"size word", chunkTag("SDIE"), 27, good, 0},
        {"short", chunkTag("SDIE"), kChildEffectChunkSize, good, 1},
        {"no code", chunkTag("SDIE"), kChildEffectChunkSize, {200, 150, 0, 5, 0}, 0},
        {"left of the map", chunkTag("SDIE"), kChildEffectChunkSize, {-1, 150, code("EZ08"), 5, 0}, 0},
        {"below the map", chunkTag("SDIE"), kChildEffectChunkSize, {200, 32 * 24, code("EZ08"), 5, 0}, 0},
        {"emitter size word", chunkTag("SEMC"), 40, good, 0},
        {"short emitter", chunkTag("SEMC"), kEmitterChunkSize, good, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        if (c.tag == chunkTag("SDIE")) {
            writeChildEffectRecord(out, c.record);
        } else {
            writeEmitterRecord(out, sampleEmitter());
        }
        // The size word follows the four-byte tag with its low byte first, so this changes the
        // size to 27 or 40 in those rows and leaves it as written in the others.
        bytes[4] = static_cast<uint8_t>(c.size);
        bytes.resize(bytes.size() - c.cut);
        platform::ByteReader in(bytes);
        EXPECT_FALSE(readChildEffectChunks(in, nullptr)) << c.what;
    }
    // A refused record leaves no half-made effect in the pool.
    EXPECT_EQ(pool().animatedEffects.used(), 0);
}

}  // namespace
