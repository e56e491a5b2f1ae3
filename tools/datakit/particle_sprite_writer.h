#pragma once
// The procedural sprites of the particle bursts ("EPA0"-"EPA6": a small glowing dot in each burst
// colour, four frames, eight rows of directions alike) and of the ground lights ("ELIT": a flat
// pool of light growing over eight frames).
#include "datakit/archive_writer.h"

#include <string>
#include <vector>

namespace datakit {

// "<code>.ANI" and the picture of action 0 of one of the codes above; empty for any other code.
std::vector<ArchiveEntrySource> demoParticleSpriteEntries(const std::string& code);

// The codes above.
const std::vector<std::string>& demoParticleSpriteCodes();

}  // namespace datakit
