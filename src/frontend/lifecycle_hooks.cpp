// Interim lifecycle hooks: the computer players are answered; the retinue and veteran hooks
// are not yet.
#include "frontend/lifecycle_hooks.h"

#include <array>

#include "ai/computer_player_set.h"
#include "view/scenario_side_settings.h"

namespace frontend {

namespace {

// The new world's computer players, each slot with the settings file its side settings name.
void createWorldComputerPlayers() {
    std::array<view::ScenarioSideSettings, view::kScenarioSideSettingsCount> settings;
    std::array<const char*, 6> names{};
    for (int side = 0; side < view::kScenarioSideSettingsCount; ++side) {
        settings[static_cast<size_t>(side)] = view::getScenarioSideSettings(side);
        names[static_cast<size_t>(side)] = settings[static_cast<size_t>(side)].aiFile;
    }
    ai::createGameComputerPlayers(names);
}

LifecycleHooks makeHooks() {
    LifecycleHooks hooks;
    hooks.createComputerPlayers = &createWorldComputerPlayers;
    hooks.freeComputerPlayers = &ai::freeGameComputerPlayers;
    return hooks;
}

}  // namespace

LifecycleHooks& lifecycleHooks() {
    static LifecycleHooks hooks = makeHooks();
    return hooks;
}

}  // namespace frontend
