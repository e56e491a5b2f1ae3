#pragma once
// The procedural sprites of the demo's spell and unit effects: "EZ08" (a looping ember glow that
// units carry) and "EZ56" (the sparks around a casting unit).
#include "datakit/archive_writer.h"

#include <string>
#include <vector>

namespace datakit {

// "<code>.ANI" and the stand picture (one row of frames) of one of the effects above; empty for
// any other code.
std::vector<ArchiveEntrySource> demoEffectSpriteEntries(const std::string& code);

// The effect codes above.
const std::vector<std::string>& demoEffectSpriteCodes();

}  // namespace datakit
