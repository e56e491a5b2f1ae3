#pragma once
// Effect emitters: the particle systems that scenarios and the scenario editor place. One
// particle definition drives an emitter: it releases particles into its slots, moves them under
// their velocity and the forces and draws them as glowing sprites. What it releases depends on
// this machine's view alone, so every roll it makes comes from the machine's own dice.
//
// Saved games keep an emitter as "SPFX" and scenarios as "EFFH": the same 36 bytes (the 8-byte
// head, the definition's id in a 20-byte field, the pixel x and y as 32-bit values). Neither
// keeps particles or timers; a loaded emitter starts afresh.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "world/figures/figure_base.h"
#include "world/particle_defs.h"
#include "world/save_chunk.h"

namespace world {

constexpr uint32_t kEmitterSaveTag = chunkTag("SPFX");
constexpr uint32_t kEmitterScenarioTag = chunkTag("EFFH");
constexpr uint32_t kEmitterRecordSize = 36;  // head included

// The side of an emitter's screen square by the definition's size 0-4 (any other size: 0).
int emitterSquareSide(int size);

// One particle slot.
struct EmitterParticle {
    uint8_t alive;
    int16_t animation;
    int32_t frame;
    int32_t translucency;  // 0-15, higher is fainter
    int32_t tintRed;       // 0 or 1: the channels the particle glows in
    int32_t tintGreen;
    int32_t tintBlue;
    int32_t x;  // pixel offset from the emitter's position
    int32_t y;
    int32_t vx;  // pixels per 25 ms
    int32_t vy;
    int32_t particleForceX;
    int32_t particleForceY;
    int32_t age;  // ms
};

// The linear change of an animated value with base b and target t between start s and end f
// at time (or age) a: b + (t - b)(a - s) / (f - s), truncated toward zero, only while
// s < a <= f and f is not 0; otherwise `current` stays.
int32_t interpolateParticleValue(int32_t current, int32_t base, int32_t target, const ParticleAnimTimes& times,
                                 int32_t at);

class EffectEmitter : public Figure {
public:
    EffectEmitter() : Figure(kEffectEmitter) {}
    ~EffectEmitter() override;

    // Sets the emitter up for a definition at world pixel (x, y), places it in its row and the
    // active list and ticks it once.
    void initTyped(int x, int y, const ParticleDef& def, int32_t newSerial);
    void release() override;
    bool tick(int32_t now) override;
    void draw(const FigureRect* clip) override;
    int depth() override;
    void updateScreenBounds() override;
    void writeScenarioRecord(platform::ByteWriter& out) const override;
    bool save(platform::ByteWriter& out) const override;

    // The slots the releases may use: the definition's maxParticles, 0 when the array could
    // not be had.
    int slotCount() const { return slotCount_; }
    const EmitterParticle* particle(int slot) const {
        return slot >= 0 && slot < slotCount_ ? &particles[slot] : nullptr;
    }
    const ParticleDef& definition() const { return definition_; }

    int32_t emitterX = 0;
    int32_t emitterY = 0;
    int32_t emitterVarX = 0;
    int32_t emitterVarY = 0;
    int16_t slotsInUse = 0;
    int16_t liveCount = 0;
    int16_t releasedCount = 0;
    EmitterParticle* particles = nullptr;
    int32_t forceX = 0;
    int32_t forceY = 0;
    int32_t velocityX = 0;
    int32_t velocityY = 0;
    int32_t velocityVarX = 0;
    int32_t velocityVarY = 0;
    int32_t elapsed = 0;
    int32_t nextRelease = 0;
    int32_t nextForceStep = 0;
    int32_t nextMoveStep = 0;
    int32_t lastTime = 0;
    int16_t viewMargin = 0;  // tiles

private:
    void freeParticles();
    bool awayFromView() const;
    void releaseParticles(int32_t count);

    ParticleDef definition_;
    int slotCount_ = 0;
};

// An emitter of the first definition whose id equals the text, taken from the object pool
// with serial -1 at world pixel (x, y); null when no definition matches, there is no world or
// figure map, or the pool refuses.
EffectEmitter* createParticleEmitter(int x, int y, const char* id);

// The record of an emitter in a saved game or a scenario.
struct EmitterRecord {
    char id[kParticleIdSize] = {};
    int32_t pixelX = 0;
    int32_t pixelY = 0;
};

// Writes a whole record under a tag ("SPFX" or "EFFH"): the id cut to 19 characters with zeros
// after it, then the position.
void writeEmitterRecord(platform::ByteWriter& out, uint32_t tag, const EmitterRecord& record);
// Reads a whole record with the given tag; false (nothing taken) on another tag, a size word
// other than 36, a short record or a position outside the largest map (0-8191, 0-6143).
bool readEmitterRecord(platform::ByteReader& in, uint32_t tag, EmitterRecord& record);
// Reads a record and creates its emitter; null when the record is refused or no emitter is made.
EffectEmitter* loadEmitterRecord(platform::ByteReader& in, uint32_t tag);

}  // namespace world
