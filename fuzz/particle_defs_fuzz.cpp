// The particle definition reader over arbitrary text: whatever the file holds, the definition's
// texts stay terminated, its transparency levels stay 0-15, and the editor's list stays within
// the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "view/particle_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    view::ParticleDef def;
    view::readParticleDefText(text.c_str(), def);
    if (std::memchr(def.name, 0, sizeof def.name) == nullptr || std::memchr(def.id, 0, sizeof def.id) == nullptr)
        std::abort();
    if (def.translucency < 0 || def.translucency > 15 || def.animTranslucency < 0 || def.animTranslucency > 15)
        std::abort();
    view::ParticleDefTable& table = view::particleDefs();
    if (table.count() >= view::kMaxParticleDefs) table.clear();
    table.add(def);
    const int permanent = view::countPermanentParticleDefs();
    if (permanent > table.count() || (permanent > 0 && !view::nthPermanentParticleDef(permanent - 1)) ||
        view::nthPermanentParticleDef(permanent))
        std::abort();
    table.find(def.id);
    return 0;
}
