/*
 * Runs particle emitters from creation to drawing and storage. createParticleEmitter looks up a
 * definition and takes an emitter from the pool; initTyped copies the definition, allocates the
 * slots, registers the figure with the map and runs a first tick. From then on tick drives
 * everything: it advances the emitter's timers, ages and moves the live particles, then fills free
 * slots with new ones, while draw only reads the result. The slot array, slotsInUse and liveCount
 * are shared by these steps and have to stay in agreement. Records hold just the definition's id
 * and the position, so loading goes through the same creation path.
 */
#include "world/figures/effect_emitter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/dice.h"
#include "core/game_clock.h"
#include "core/program_heap.h"
#include "world/figures/figure_map.h"
#include "world/figures/view_clip.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kSquareSides[5] = {200, 300, 400, 500, 600};
constexpr int32_t kMoveInterval = 25;
constexpr int32_t kForceInterval = 50;
constexpr int kGlowDrawMode = 16;  // additive: the particles glow onto the ground
constexpr int kHitSquare = 50;     // the editor picks an emitter by this square
constexpr int32_t kLargestMapPixelsX = 256 * kTileWidth;
constexpr int32_t kLargestMapPixelsY = 256 * kTileHeight;

// Values from a definition may be anything: time and motion wrap rather than overflow.
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A value spread evenly over base - spread to base + spread with one roll of this machine's
// dice. A negative spread counts as its size; the dice take at most 16383 either side.
int32_t spreadValue(int32_t base, int32_t spread) {
    // Widening to 64 bits lets even the lowest 32-bit spread be negated. The cap of 16383 keeps
    // the number of sides, 2 * 16383 + 1 = 32767, within int16_t. With a spread of 3 the dice have
    // 7 sides and an addend of -4, so rolls of 1 to 7 become -3 to 3.
    const int64_t size = std::min<int64_t>(spread < 0 ? -static_cast<int64_t>(spread) : spread, 16383);
    const int32_t roll =
        core::rollMachineDice(1, static_cast<int16_t>(2 * size + 1), static_cast<int32_t>(-1 - size));
    return wrapAdd(base, roll);
}

// A chance in per cent: 0 never, 100 or more always.
bool chance(int percent) { return core::rollMachineDice(1, 100, 0) <= percent; }

}  // namespace

// A size outside 0-4 is treated as size 0 and gives a side of 200, not a side of zero.
int emitterSquareSide(int size) { return kSquareSides[size >= 0 && size <= 4 ? size : 0]; }

int32_t interpolateParticleValue(int32_t current, int32_t base, int32_t target, const ParticleAnimTimes& times,
                                 int32_t at) {
    // Past this test the time lies after start and not after end, so the span below is at least 1
    // and the division cannot be by zero. After the end the value keeps what the last call inside
    // the window gave it; it does not jump to the target.
    if (times.end == 0 || at <= times.start || at > times.end) return current;
    const int64_t span = static_cast<int64_t>(times.end) - times.start;
    // Base 10, target 20, start 100 and end 300 give at time 200: 10 * 100 / 200 = 5, so the
    // result is 15. The step is measured from the base, not from the current value, so uneven
    // ticks do not add up errors.
    const int64_t step = (static_cast<int64_t>(target) - base) * (static_cast<int64_t>(at) - times.start) / span;
    return static_cast<int32_t>(base + step);
}

EffectEmitter::~EffectEmitter() { freeParticles(); }

// Pointer and count are cleared together because the loops bound themselves by slotCount_: with 0
// there, a leftover slotsInUse reaches no freed memory. The null pointer also keeps a later call
// from freeing the same block again, as release and the destructor both come here.
void EffectEmitter::freeParticles() {
    core::freeObject(particles);
    particles = nullptr;
    slotCount_ = 0;
}

void EffectEmitter::initTyped(int x, int y, const ParticleDef& def, int32_t newSerial) {
    const int32_t now = core::gameTime();
    init(rules::makeTypeCode("PART"), 0, 0, 0, newSerial);
    owner = nullptr;
    // The definition is copied into the emitter, and tick, draw and the records read this copy.
    definition_ = def;
    slotsInUse = liveCount = releasedCount = 0;

    // The particle slots; without them the emitter releases nothing.
    freeParticles();
    if (def.maxParticles > 0) {
        const size_t count = static_cast<size_t>(def.maxParticles);
        particles = static_cast<EmitterParticle*>(core::heapAllocZeroed(sizeof(EmitterParticle) * count));
        if (particles) {
            for (size_t i = 0; i < count; ++i) new (&particles[i]) EmitterParticle{};
            // Set only after the allocation succeeded, so a nonzero count means that the array
            // exists.
            slotCount_ = def.maxParticles;
        }
    }

    nextForceStep = kForceInterval;
    nextMoveStep = kMoveInterval;
    // Zero makes the first batch due at once: the tick at the end of this method runs with elapsed
    // 0 and releases it if the emitter is near the view. Movement and force wait for their first
    // 25 and 50 ms.
    nextRelease = 0;
    elapsed = 0;
    lastTime = now;
    emitterX = def.emitterX;
    emitterY = def.emitterY;
    emitterVarX = def.emitterVarX;
    emitterVarY = def.emitterVarY;
    forceX = def.forceX;
    forceY = def.forceY;
    velocityX = def.velocityX;
    velocityY = def.velocityY;
    velocityVarX = def.velocityVarX;
    velocityVarY = def.velocityVarY;

    FigureServices& services = figureServices();
    animation = static_cast<int16_t>(services.findAnimation(def.graphic));
    pixelX = static_cast<int16_t>(x);
    pixelY = static_cast<int16_t>(y);
    // The pick square, centred on the emitter, is set only outside play mode.
    if (!services.playMode()) hitRect = {x - kHitSquare / 2, y - kHitSquare / 2, kHitSquare, kHitSquare};
    tileX = static_cast<int16_t>(x / kTileWidth);
    tileY = static_cast<int16_t>(y / kTileHeight);
    updateScreenBounds();
    // The margin in tiles comes from the whole side of the square: size 0 gives 200 / 24 = 8
    // tiles. The same number serves both axes.
    viewMargin = static_cast<int16_t>(emitterSquareSide(def.size) / kTileHeight);

    if (FigureMap* map = figureMap()) {
        map->insertFigureInRow(this);
        map->addToActiveList(this);
    }
    // This has to come last, since the tick reads the tile position, the margin, the timers and
    // the slots set above. lastTime equals now, so no time passes in it.
    tick(now);
}

void EffectEmitter::release() {
    freeParticles();
    Figure::release();
}

void EffectEmitter::updateScreenBounds() {
    const int side = emitterSquareSide(definition_.size);
    screenRect = {pixelX - side / 2, pixelY - side / 2, side, side};
}

bool EffectEmitter::awayFromView() const {
    const FigureServices& services = figureServices();
    if (!services.viewExists()) return true;  // nobody looks
    const FigureRect view = services.viewTiles();
    const int m = viewMargin;
    // With a view starting at tile 10, 20 tiles wide, and a margin of 8, columns 2 to 37 count as
    // near; the far edge itself is excluded.
    return tileX < view.x - m || tileX >= view.x + view.width + m || tileY < view.y - m ||
           tileY >= view.y + view.height + m;
}

bool EffectEmitter::tick(int32_t now) {
    const ParticleDef& def = definition_;
    const int32_t delta = wrapSub(now, lastTime);
    lastTime = now;
    elapsed = wrapAdd(elapsed, delta);

    // The timers run on the emitter's own time, in view or not.
    const bool move = elapsed >= nextMoveStep;
    // The next step is counted from the present, not from the time it was due, so a tick makes at
    // most one step. After a gap of 100 ms the particles move once, not four times.
    if (move) nextMoveStep = wrapAdd(elapsed, kMoveInterval);
    const bool force = elapsed >= nextForceStep;
    if (force) nextForceStep = wrapAdd(elapsed, kForceInterval);
    // A total of 0 means no limit. The total is compared before a batch and not within it: with a
    // total of 10 and batches of 4, the counts run 4, 8, 12 and then releasing stops.
    const bool underTotal = def.releaseTotal == 0 || releasedCount < def.releaseTotal;
    const bool release = elapsed >= nextRelease && underTotal;
    if (release) nextRelease = wrapAdd(elapsed, def.releaseInterval);

    // Tested before the view, so a temporary emitter also runs out while nobody sees it.
    if (def.temporary && def.lifetime < elapsed) return false;
    // Out of view the particles freeze: lastTime has already moved on, so the missed time is never
    // added to their ages. A batch that fell due here is skipped, not saved up, and does not count
    // toward the total.
    if (awayFromView()) return true;
    invalidate();

    // The emitter's own animations run on the game time.
    if (move) {
        velocityX = interpolateParticleValue(velocityX, def.velocityX, def.animVelocityX, def.animVelocity, now);
        velocityY = interpolateParticleValue(velocityY, def.velocityY, def.animVelocityY, def.animVelocity, now);
        velocityVarX =
            interpolateParticleValue(velocityVarX, def.velocityVarX, def.animVelocityVarX, def.animVelocity, now);
        velocityVarY =
            interpolateParticleValue(velocityVarY, def.velocityVarY, def.animVelocityVarY, def.animVelocity, now);
    }
    if (force) {
        forceX = interpolateParticleValue(forceX, def.forceX, def.animForceX, def.animForce, now);
        forceY = interpolateParticleValue(forceY, def.forceY, def.animForceY, def.animForce, now);
    }
    emitterX = interpolateParticleValue(emitterX, def.emitterX, def.animEmitterX, def.animEmitter, now);
    emitterY = interpolateParticleValue(emitterY, def.emitterY, def.animEmitterY, def.animEmitter, now);
    emitterVarX = interpolateParticleValue(emitterVarX, def.emitterVarX, def.animEmitterVarX, def.animEmitter, now);
    emitterVarY = interpolateParticleValue(emitterVarY, def.emitterVarY, def.animEmitterVarY, def.animEmitter, now);

    // Taken before the release below, so particles born in this tick are first aged and moved in
    // the next one.
    const int used = std::min<int>(slotsInUse, slotCount_);
    for (int i = 0; i < used; ++i) {
        EmitterParticle& p = particles[i];
        if (!p.alive) continue;
        p.age = wrapAdd(p.age, delta);
        if (p.age > def.particleLife) {
            p.alive = 0;
            // liveCount must fall with each death, because the release below derives the free
            // slots from it. slotsInUse stays as it is: it marks the highest slot used so far, and
            // gaps below it are refilled.
            --liveCount;
        }
    }
    for (int i = 0; i < used; ++i) {
        EmitterParticle& p = particles[i];
        if (!p.alive) continue;
        p.frame = static_cast<int16_t>(
            interpolateParticleValue(p.frame, def.frame, def.animFrame, def.animGraphics, p.age));
        p.translucency =
            interpolateParticleValue(p.translucency, def.translucency, def.animTranslucency, def.animGraphics, p.age);
        if (force) {
            p.particleForceX = interpolateParticleValue(p.particleForceX, def.particleForceX, def.animParticleForceX,
                                                        def.animParticleForce, p.age);
            p.particleForceY = interpolateParticleValue(p.particleForceY, def.particleForceY, def.animParticleForceY,
                                                        def.animParticleForce, p.age);
            // Force changes the velocity before the move step below, so when both are due the
            // particle already moves with its new velocity.
            p.vx = wrapAdd(p.vx, wrapAdd(forceX, p.particleForceX));
            p.vy = wrapAdd(p.vy, wrapAdd(forceY, p.particleForceY));
        }
        if (move) {
            p.x = wrapAdd(p.x, p.vx);
            p.y = wrapAdd(p.y, p.vy);
        }
    }

    if (release && liveCount < slotCount_ && underTotal)
        releaseParticles(std::min<int32_t>(def.releaseCount, slotCount_ - liveCount));
    return true;
}

void EffectEmitter::releaseParticles(int32_t count) {
    const ParticleDef& def = definition_;
    for (int32_t n = 0; n < count; ++n) {
        // The lowest free slot is taken first, which keeps the range that tick and draw must scan
        // short.
        int slot = 0;
        while (slot < slotCount_ && particles[slot].alive) ++slot;
        if (slot == slotCount_) return;
        slotsInUse = static_cast<int16_t>(std::max(static_cast<int>(slotsInUse), slot + 1));
        EmitterParticle& p = particles[slot];
        p.alive = 1;
        p.translucency = def.translucency;
        // The rolls in this order: red, green, blue, x, y, vx, vy.
        p.tintRed = chance(def.red) ? 1 : 0;
        p.tintGreen = chance(def.green) ? 1 : 0;
        p.tintBlue = chance(def.blue) ? 1 : 0;
        p.age = 0;
        // Position and velocity start from the emitter's current, possibly animated values, so
        // later particles follow the animation while those in flight keep their own. Translucency,
        // frame and particle force start from the definition's base values.
        p.x = spreadValue(emitterX, emitterVarX);
        p.y = spreadValue(emitterY, emitterVarY);
        p.animation = animation;
        p.particleForceX = def.particleForceX;
        p.particleForceY = def.particleForceY;
        p.vx = spreadValue(velocityX, velocityVarX);
        p.vy = spreadValue(velocityY, velocityVarY);
        p.frame = def.frame;
        ++liveCount;
        // The count stops at 32767 instead of overflowing, which matters for emitters that release
        // without a limit.
        if (releasedCount < std::numeric_limits<int16_t>::max()) ++releasedCount;
    }
}

void EffectEmitter::draw(const FigureRect* clip) {
    everSeen = 1;
    FigureServices& services = figureServices();
    const FigureRect view = services.viewPixels();
    const FigureRect box = clipWithinView(clip, view);
    SpriteDrawCall call;
    call.clip = box;
    call.mode = kGlowDrawMode;
    const int used = std::min<int>(slotsInUse, slotCount_);
    for (int i = 0; i < used; ++i) {
        const EmitterParticle& p = particles[i];
        if (!p.alive) continue;
        // A particle that drifted beyond any screen is not drawn.
        const int64_t x = static_cast<int64_t>(pixelX) + p.x - view.x;
        const int64_t y = static_cast<int64_t>(pixelY) + p.y - view.y;
        constexpr int64_t kFar = 1 << 20;
        if (x < -kFar || x > kFar || y < -kFar || y > kFar) continue;
        call.animation = p.animation;
        call.frame = p.frame;
        call.x = static_cast<int>(x);
        call.y = static_cast<int>(y);
        // Interpolation from the definition may leave the range 0-15, so the level is clamped for
        // drawing only and the particle keeps its value.
        call.glowLevel = std::clamp(p.translucency, 0, 15);
        call.glowChannels[0] = p.tintRed ? 1 : 0;
        call.glowChannels[1] = p.tintGreen ? 1 : 0;
        call.glowChannels[2] = p.tintBlue ? 1 : 0;
        services.drawSprite(call);
    }
}

int EffectEmitter::depth() {
    // Zero stands for "not yet worked out", so a computed 0 is stored as 1. The offset reaches to
    // the lower edge of the tile: at pixel y 50 with 24-pixel tiles the row is 2, the offset 72 -
    // 50 = 22 and the depth 72. It is then kept for later calls.
    if (depthOffset == 0) {
        const int offset = (tileY + 1) * kTileHeight - pixelY;
        depthOffset = offset == 0 ? 1 : offset;
    }
    return pixelY + depthOffset;
}

namespace {

EmitterRecord recordOf(const EffectEmitter& emitter) {
    EmitterRecord record;
    std::memcpy(record.id, emitter.definition().id, sizeof record.id);
    record.pixelX = emitter.pixelX;
    record.pixelY = emitter.pixelY;
    return record;
}

}  // namespace

void EffectEmitter::writeScenarioRecord(platform::ByteWriter& out) const {
    writeEmitterRecord(out, kEmitterScenarioTag, recordOf(*this));
}

bool EffectEmitter::save(platform::ByteWriter& out) const {
    writeEmitterRecord(out, kEmitterSaveTag, recordOf(*this));
    return true;
}

EffectEmitter* createParticleEmitter(int x, int y, const char* id) {
    const ParticleDef* def = particleDefs().find(id);
    ObjectPool* pool = objectPool();
    // All three are checked before spawning, so no pool object is taken for an emitter that could
    // not be set up.
    if (!def || !pool || !figureMap()) return nullptr;
    EffectEmitter* emitter = pool->spawnEffectEmitter();
    if (emitter) emitter->initTyped(x, y, *def, -1);
    return emitter;
}

void writeEmitterRecord(platform::ByteWriter& out, uint32_t tag, const EmitterRecord& record) {
    writeChunkHead(out, tag, kEmitterRecordSize);
    out.text(record.id, sizeof record.id);  // cut to 19 characters, zeros after
    out.i32(record.pixelX);
    out.i32(record.pixelY);
}

bool readEmitterRecord(platform::ByteReader& in, uint32_t tag, EmitterRecord& record) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != tag || head.size != kEmitterRecordSize) return false;
    // Fields go into a local record first, so the caller's record is unchanged when a read falls
    // short or the position is refused. The bounds also keep the position within the int16_t
    // fields that initTyped narrows it to.
    EmitterRecord r;
    in.text(r.id, sizeof r.id);
    r.pixelX = in.i32();
    r.pixelY = in.i32();
    if (!in.ok() || r.pixelX < 0 || r.pixelX >= kLargestMapPixelsX || r.pixelY < 0 || r.pixelY >= kLargestMapPixelsY)
        return false;
    record = r;
    return true;
}

EffectEmitter* loadEmitterRecord(platform::ByteReader& in, uint32_t tag) {
    EmitterRecord record;
    if (!readEmitterRecord(in, tag, record)) return nullptr;
    // The id is looked up among the definitions present now, so a well-formed record whose id
    // matches none still yields null.
    return createParticleEmitter(record.pixelX, record.pixelY, record.id);
}

}  // namespace world
