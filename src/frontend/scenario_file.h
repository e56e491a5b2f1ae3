#pragma once
// Scenario files (".SCN"): a header, the seven player headers, the six side settings, a preview
// picture, the map blocks, one chunk per object, the trigger table and an end mark, each framed
// as a chunk. A protected scenario ("ZQ2A") holds the same bytes inverted after an 8-byte head.
//
// Interim: until the scenario file reader and writer are built, writing and loading fail (-1)
// and no header is read.
#include <cstdint>
#include <string>

#include "frontend/scenario_header.h"

namespace platform {
class File;
}

namespace frontend {

// loadScenario's results beside 0 (loaded).
constexpr int8_t kScenarioNotOpened = -1;
constexpr int8_t kScenarioBadHeader = -2;
constexpr int8_t kScenarioOldHeaderUnread = -3;
constexpr int8_t kScenarioDamaged = -4;

// Writes the map in play under the header's title (a random-map template into "RANDOM\"): 1
// written, 0 written without its checksum, -1 when a write fails.
int8_t writeScenario(ScenarioHeader header, bool randomTemplate);
// Loads the scenario of a base name into the world (creating the world first when asked): 0, or
// one of the results above.
int8_t loadScenario(const char* baseName, bool createWorld, bool randomTemplate);

// The header of a scenario by its base name, found as loadScenario finds it; false when the file
// is missing or its header unreadable.
bool readScenarioHeaderByName(const char* baseName, ScenarioHeader& header);

// The full path of the scenario loaded last.
const std::string& currentScenarioPath();

}  // namespace frontend
