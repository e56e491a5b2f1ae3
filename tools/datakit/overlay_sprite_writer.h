#pragma once
// The view overlays' graphics: the interface sprites "ERIX" (boxes and icons), "ERNX" (digit
// glyphs) and "EMDH" (the information box) of the main sprite set, the value icons of graphic
// slot 393, and the overlays' game texts.
#include <map>
#include <string>

namespace datakit {

// The game texts the overlays use (the value line's format), in the revision's numbering.
std::map<int, std::string> overlayGameTexts(bool earlier);
// Adds the overlay sprites and the value icons to the demo installation.
bool writeDemoOverlaySprites(const std::string& installFolder);

}  // namespace datakit
