// The particle definition reader over arbitrary text: whatever the file holds, the definition's
// texts stay terminated, its transparency levels stay 0-15, and the editor's list stays within
// the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "world/particle_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    world::ParticleDef def;
    world::readParticleDefText(text.c_str(), def);
    if (std::memchr(def.name, 0, sizeof def.name) == nullptr || std::memchr(def.id, 0, sizeof def.id) == nullptr)
        std::abort();
    if (def.translucency < 0 || def.translucency > 15 || def.animTranslucency < 0 || def.animTranslucency > 15)
        std::abort();
    world::ParticleDefTable& table = world::particleDefs();
    if (table.count() >= world::kMaxParticleDefs) table.clear();
    table.add(def);
    const int permanent = world::countPermanentParticleDefs();
    if (permanent > table.count() || (permanent > 0 && !world::nthPermanentParticleDef(permanent - 1)) ||
        world::nthPermanentParticleDef(permanent))
        std::abort();
    table.find(def.id);
    return 0;
}
