#pragma once
// The demo map's scenario chunks and the chunk writers the scenario reader is tested with.
#include <string>

namespace datakit {

// The demo map as a stream of scenario chunks ("SIDH", "SAIH", "MAPH", the objects, "ENDX"),
// each with its 8-byte head, in the demo set's scenario folder.
inline constexpr const char* kDemoMapFile = "Scenario\\Demo.map";
// Writes the demo map's chunk stream into the demo set.
bool writeDemoMap(const std::string& folder);
// Seeds of the chunk reader's fuzz target.
void mapChunkSeeds(const std::string& root, bool& ok);

}  // namespace datakit
