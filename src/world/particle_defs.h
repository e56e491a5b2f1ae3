#pragma once
// The particle definitions: one record per particle system (smoke, sparks, fountains) that a
// scenario places as an effect emitter, kept in one table of at most 256 definitions that every
// data load fills anew. Scenarios and saved games name a definition by its `id`.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/type_code.h"

namespace world {

constexpr int kMaxParticleDefs = 256;
constexpr size_t kParticleNameSize = 32;
constexpr size_t kParticleIdSize = 20;  // 19 characters and the terminator

// The times (ms) of one animated group: its values change linearly from the base to the target
// between start and end; an end of 0 switches the animation off.
struct ParticleAnimTimes {
    int32_t start = 0;
    int32_t end = 0;
};

// The transparency level (0 opaque to 15) of an opacity in per cent.
constexpr int32_t translucencyFromAlpha(int32_t alpha) { return 15 - alpha * 15 / 100; }

struct ParticleDef {
    char name[kParticleNameSize] = {};
    char id[kParticleIdSize] = {};
    rules::TypeCode graphic = 0;  // the sprite of every particle
    int16_t size = 0;             // 0-4: a square of 200, 300, 400, 500 or 600 pixels
    uint8_t temporary = 0;        // the emitter ends after its lifetime
    int32_t lifetime = 0;         // ms of the emitter's own time

    // "Number"
    int16_t releaseTotal = 0;  // 0: no limit
    int16_t maxParticles = 0;  // particle slots
    int16_t releaseCount = 0;  // particles per release
    int32_t releaseInterval = 0;
    int32_t particleLife = 0;

    // "Graphics": the start frame, the chances (per cent) of each tint, the transparency level.
    int32_t frame = 0;
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
    int32_t translucency = 0;
    // "AnimGraphics", on a particle's age.
    ParticleAnimTimes animGraphics;
    int32_t animFrame = 0;
    int32_t animRed = 0;
    int32_t animGreen = 0;
    int32_t animBlue = 0;
    int32_t animTranslucency = 0;

    // "Emitter": the release point's offset and spread in pixels.
    uint8_t perimeter = 0;
    uint8_t circle = 0;
    int32_t emitterX = 0;
    int32_t emitterY = 0;
    int32_t emitterVarX = 0;
    int32_t emitterVarY = 0;
    ParticleAnimTimes animEmitter;
    int32_t animEmitterX = 0;
    int32_t animEmitterY = 0;
    int32_t animEmitterVarX = 0;
    int32_t animEmitterVarY = 0;

    // "Velocity": the start velocity and its spread, pixels per 25 ms.
    int32_t velocityX = 0;
    int32_t velocityY = 0;
    int32_t velocityVarX = 0;
    int32_t velocityVarY = 0;
    ParticleAnimTimes animVelocity;
    int32_t animVelocityX = 0;
    int32_t animVelocityY = 0;
    int32_t animVelocityVarX = 0;
    int32_t animVelocityVarY = 0;

    // "Force": added to every particle's velocity every 50 ms.
    int32_t forceX = 0;
    int32_t forceY = 0;
    ParticleAnimTimes animForce;
    int32_t animForceX = 0;
    int32_t animForceY = 0;

    // "PForce": each particle's own force, animated on its age.
    int32_t particleForceX = 0;
    int32_t particleForceY = 0;
    ParticleAnimTimes animParticleForce;
    int32_t animParticleForceX = 0;
    int32_t animParticleForceY = 0;
};

// Sets a definition's id, cut to 19 characters.
void setParticleId(ParticleDef& def, const char* id);

class ParticleDefTable {
public:
    // Empties the table (every entry back to zeros).
    void clear();
    // Appends a definition; false when the table already holds 256.
    bool add(const ParticleDef& def);
    int count() const { return count_; }
    const ParticleDef* at(int index) const;
    // The first definition whose id equals the text exactly (with regard to case), or null.
    // Only the first 19 characters of the text count, as a stored id holds no more.
    const ParticleDef* find(const char* id) const;

private:
    std::array<ParticleDef, kMaxParticleDefs> defs_{};
    int16_t count_ = 0;
};

// The program's one table.
ParticleDefTable& particleDefs();

// Fills a definition from the text of one definition file: the first top-level "Particle"
// element, its attributes and its child elements (a later child of the same name overwrites an
// earlier one). Missing integers read as 0, missing texts as empty (and "temporary" as "no"); a
// graphic shorter than four characters is padded with zeros and an alpha is held to 0-100. False,
// with the definition left all zero, when the text does not parse or has no "Particle" element.
bool readParticleDefText(const char* text, ParticleDef& def);
// The same from a file (a game path); false and an all-zero definition when it cannot be read.
bool readParticleDefFile(const char* path, ParticleDef& def);

// Empties the program's table and reads every file of "Assets\Particles\" with the extension
// "xml" (with the language's two-letter code instead when a language other than the first is
// chosen), in the order the folder search gives them, one entry per file; a file that cannot be
// read still takes its place as an all-zero entry. Files past the 256th are not read. True.
bool loadParticleDefs();

// The definitions that stay (not temporary), as the scenario editor lists them for placing.
int countPermanentParticleDefs();
// The n-th of those in table order (counting from 0), or null.
const ParticleDef* nthPermanentParticleDef(int n);

}  // namespace world
