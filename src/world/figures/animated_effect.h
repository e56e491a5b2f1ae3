#pragma once
// Animated effects: timed animations without an owner (explosions, smoke, flames, corpses, rubble,
// spell visuals), alone or as a child of another figure, optionally carrying a particle emitter
// that puffs bursts and ground lights while the effect animates.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/effect_params.h"
#include "world/figures/figure_base.h"

namespace world {

// The particle emitter of an effect; also the payload of its "SEMC" chunk (34 bytes).
struct EffectEmitterParams {
    int16_t count = 0;  // particles per burst; 0 or below: no burst
    // Handed in order to the burst after the count: colours, motion, spread, sprite direction,
    // path set, frame mode, fade mode, repeats, size.
    int16_t burst[9] = {};
    int16_t interval = 0;  // frames of the effect between two emissions
    int16_t offsetX = 0;   // the burst's pixel offset from the effect
    int16_t offsetY = 0;
    int16_t tileOffsetX = 0;  // the tile offset of the burst's row and of the ground light
    int16_t tileOffsetY = 0;
    uint8_t groundLight = 0;
    uint8_t lightValues[3] = {};
};

constexpr size_t kEffectEmitterParamsSize = 34;
constexpr int kBurstPathSetIndex = 4;
constexpr int kBurstSizeIndex = 8;

// The emitter of an effect's display parameters: the fifteen values are the count, the nine burst
// values, the interval and the four offsets; the four bytes the ground light flag and its values.
EffectEmitterParams emitterParamsFrom(const rules::ParticleParams& params);
// A path set outside 0-2 and a size outside 0-3 become 0.
EffectEmitterParams checkedEmitterParams(const EffectEmitterParams& params);

class AnimatedEffect : public Figure {
public:
    AnimatedEffect() : Figure(kAnimatedEffect) {}

    // The pool's plain initialisation also clears the effect's own values.
    using Figure::init;
    void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) override;
    // The effect proper: its animation, frame interval and end time from its code.
    void initTyped(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int newPlayOnce,
                   int32_t newSerial);
    bool tick(int32_t now) override { return animatedEffectTick(now); }
    bool animatedEffectTick(int32_t now);
    void draw(const FigureRect* clip) override;
    void invalidate() override;
    int depth() override;
    // The parent left: a looping effect ends at the end of its current cycle.
    void orphan() override;
    // Gives the effect an emitter (the values checked as checkedEmitterParams does).
    void setEmitter(const EffectEmitterParams& params);

    uint8_t animated = 0;
    int16_t frameCount = 0;
    int32_t nextFrame = 0;
    int32_t endTime = 0;
    uint8_t playOnce = 0;
    uint8_t fullBright = 0;
    uint8_t dummy = 0;
    uint8_t hasEmitter = 0;
    EffectEmitterParams emitter;
    int16_t emitterCounter = 1000;
    int32_t frameInterval = 50;

private:
    void clearEffectValues();
    void emitStep();
};

// The start of the next smoke effect "EX02" back to no delay.
void resetSmokeStagger();

// ---- save chunks

// "SDIE": one looping child effect of a saved figure.
struct ChildEffectRecord {
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    rules::TypeCode code = 0;
    int32_t serial = 0;
    uint8_t fullBright = 0;
};

constexpr uint32_t kChildEffectChunkSize = 28;
constexpr uint32_t kEmitterChunkSize = 42;

void writeChildEffectRecord(platform::ByteWriter& out, const ChildEffectRecord& record);
// False for a short chunk, a wrong tag or size, no code, or a position off the map.
bool readChildEffectRecord(platform::ByteReader& in, ChildEffectRecord& record);
void writeEmitterRecord(platform::ByteWriter& out, const EffectEmitterParams& params);
bool readEmitterRecord(platform::ByteReader& in, EffectEmitterParams& params);

// Writes the "SDIE" (and "SEMC") chunks of the figure's looping child effects after the figure's
// own chunk, oldest child first so that a load rebuilds the same list; false when a write fails.
bool writeChildEffectChunks(const Figure& parent, platform::ByteWriter& out);

// Reads the "SDIE"/"SEMC" chunks that follow a figure's own chunk, up to the first chunk of
// another tag (left unread) or the end of the input. Each "SDIE" spawns a looping effect at its
// pixel, attached to the parent when one is given; a "SEMC" fills the emitter of the effect read
// just before it and is skipped when there is none. False at a bad record.
bool readChildEffectChunks(platform::ByteReader& in, Figure* parent);

}  // namespace world
