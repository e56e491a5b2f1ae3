#pragma once
// The procedural sprites of the demo's buildings and of the effects a building shows: damage
// flames, the collapse's explosion and smoke, rubble, the conversion glow and the foundation
// marks.
#include "datakit/archive_writer.h"
#include "gfx/sprite_set.h"

#include <string>
#include <vector>

namespace datakit {

// "<code>.ANI" and the pictures of a building of width x height tiles: action 0 (stand; two
// frames with a smoking chimney when `chimney` is set), 3 (ruin, one frame) and 5 (working, two
// frames). Walls in greys, the roof in the team colours; frame interval 400 ms.
std::vector<ArchiveEntrySource> demoBuildingSpriteEntries(const std::string& code, int width, int height, bool chimney);

// "<code>.ANI" and the stand picture of one building effect: "EF01"-"EF03" (flames), "EX01"
// (explosion), "EX02" (smoke), "EDB0"-"EDB2" and "ESMR" (rubble), "EZ01" (conversion glow),
// "EDBA", "EDBD", "EDBI" (foundation marks). Empty for any other code.
std::vector<ArchiveEntrySource> demoBuildingEffectEntries(const std::string& code);

// The effect codes above.
const std::vector<std::string>& demoBuildingEffectCodes();
// An action of the demo sprites: frames of width x height around the hot spot, shadows drawn.
gfx::AniActionRecord demoActionRecord(int frames, int width, int height, int hotX, int hotY);

}  // namespace datakit
