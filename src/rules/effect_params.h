#pragma once
// Which missile a shot uses, and the drawing parameters of effects, missiles and the ambient
// effects of buildings.
#include "rules/type_code.h"

#include <cstdint>

namespace rules {

// Handed unchanged to the particle emitter of an effect or missile.
struct ParticleParams {
    int16_t values[15] = {};
    uint8_t bytes[4] = {};
};

struct AmbientParams {
    int16_t p[16] = {};
};

// The missile of a shot from the shooter's code and attack kind; `player` is the shooter's side
// or negative. Rolls one die of 3.
TypeCode missileCodeFor(int attackKind, TypeCode shooterCode, int player);
void effectDisplayParams(TypeCode effect, TypeCode& sprite, bool& hasParticles, ParticleParams& params);
void missileDisplayParams(TypeCode missile, TypeCode& sprite, bool& hasTrail, ParticleParams& params, TypeCode& impact);
// Rolls dice for the codes whose effect varies.
void buildingEffectParams(TypeCode building, AmbientParams& params);

}  // namespace rules
