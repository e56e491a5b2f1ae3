/*
 * Keeps particle definitions in a fixed-size table, shared through particleDefs(), which add()
 * fills from the front until it is full and at() and find() read by pointing into its entries.
 */
#include "view/particle_defs.h"

#include <cstring>

namespace view {

void setParticleId(ParticleDef& def, const char* id) {
    // Zeroing the whole field first leaves a null after an id that had to be cut to fit.
    std::memset(def.id, 0, sizeof def.id);
    if (id) std::strncpy(def.id, id, sizeof def.id - 1);
}

void ParticleDefTable::clear() {
    defs_.fill(ParticleDef{});
    count_ = 0;
}

bool ParticleDefTable::add(const ParticleDef& def) {
    if (count_ >= kMaxParticleDefs) return false;
    defs_[static_cast<size_t>(count_)] = def;
    ++count_;
    return true;
}

const ParticleDef* ParticleDefTable::at(int index) const {
    return index >= 0 && index < count_ ? &defs_[static_cast<size_t>(index)] : nullptr;
}

const ParticleDef* ParticleDefTable::find(const char* id) const {
    if (!id) return nullptr;
    // With duplicate ids the first one added wins.
    for (int i = 0; i < count_; ++i) {
        const ParticleDef& def = defs_[static_cast<size_t>(i)];
        // An id is compared as 19 characters at most, whether its field is terminated or not.
        if (std::strncmp(def.id, id, kParticleIdSize - 1) == 0) return &def;
    }
    return nullptr;
}

ParticleDefTable& particleDefs() {
    static ParticleDefTable table;
    return table;
}

}  // namespace view
