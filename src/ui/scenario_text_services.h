#pragma once
// What the in-game windows ask of the scenario list: a scenario's description and its title in
// the language in use. The defaults reach the game's scenario list; tests install their own.
#include <string>
#include <vector>

namespace ui {

class ScenarioTextServices {
public:
    virtual ~ScenarioTextServices() = default;

    // The description lines of the scenario at path, in order (none when nothing was found).
    virtual std::vector<std::string> scenarioDescription(const char* path);
    // The display title of a scenario by its base name, cut to outSize - 1 characters.
    virtual void lookUpScenarioTitle(const char* name, char* out, int outSize);
};

// The installed services (the defaults when none is installed); null restores them.
ScenarioTextServices& scenarioTextServices();
void setScenarioTextServices(ScenarioTextServices* services);

}  // namespace ui
