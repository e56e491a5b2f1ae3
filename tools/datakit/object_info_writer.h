#pragma once
// The texts behind the in-game object information, the tooltips and the game type popup: their
// game texts and the interface string groups of hero titles (8-11), game type captions (172, 173)
// and game type descriptions (196, 197).
#include <map>
#include <string>

#include "datakit/interface_writer.h"

namespace datakit {

// The game texts the tooltips and information texts use, in the revision's numbering.
std::map<int, std::string> objectInfoGameTexts(bool earlier);
// Adds the string groups to the demo interface (growing its group list as needed).
void addObjectInfoStrings(InterfaceSource& source);

}  // namespace datakit
