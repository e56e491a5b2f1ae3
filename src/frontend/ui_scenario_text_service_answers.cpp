// The game's answers to the in-game windows' scenario questions: the scenario list's.
#include <cstring>

#include "frontend/scenario_list.h"
#include "ui/scenario_text_services.h"

namespace ui {

std::vector<std::string> ScenarioTextServices::scenarioDescription(const char* path) {
    std::vector<std::string> lines;
    frontend::ScenarioDescription description;
    if (frontend::readScenarioDescription(path, description))
        for (int i = 0; i < description.count; ++i)
            lines.emplace_back(description.lines[i], strnlen(description.lines[i], sizeof description.lines[i]));
    return lines;
}

void ScenarioTextServices::lookUpScenarioTitle(const char* name, char* out, int outSize) {
    frontend::lookUpScenarioTitle(name, out, outSize);
}

}  // namespace ui
