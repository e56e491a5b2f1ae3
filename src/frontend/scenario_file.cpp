// Interim scenario files.
#include "frontend/scenario_file.h"

namespace frontend {

int8_t writeScenario(ScenarioHeader, bool) { return kScenarioNotOpened; }
int8_t loadScenario(const char*, bool, bool) { return kScenarioNotOpened; }
bool readScenarioHeaderByName(const char*, ScenarioHeader&) { return false; }
const std::string& currentScenarioPath() {
    static const std::string none;
    return none;
}

}  // namespace frontend
