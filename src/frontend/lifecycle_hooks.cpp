// The lifecycle hooks: the computer players are answered here; the retinue installs its own.
#include "frontend/lifecycle_hooks.h"

#include <array>

#include "ai/computer_player_set.h"
#include "game/scenario_side_settings.h"

namespace frontend {

namespace {

// The settings file each slot's side settings name.
struct SidePersonalities {
    std::array<game::ScenarioSideSettings, game::kScenarioSideSettingsCount> settings;
    std::array<const char*, 6> names{};
    SidePersonalities() {
        for (int side = 0; side < game::kScenarioSideSettingsCount; ++side) {
            settings[static_cast<size_t>(side)] = game::getScenarioSideSettings(side);
            names[static_cast<size_t>(side)] = settings[static_cast<size_t>(side)].aiFile;
        }
    }
};

// The new world's computer players, each slot with its personality.
void createWorldComputerPlayers() { ai::createGameComputerPlayers(SidePersonalities().names); }

LifecycleHooks makeHooks() {
    LifecycleHooks hooks;
    hooks.createComputerPlayers = &createWorldComputerPlayers;
    hooks.freeComputerPlayers = &ai::freeGameComputerPlayers;
    return hooks;
}

}  // namespace

void applySidePersonalities() {
    if (ai::ComputerPlayerSet* set = ai::computerPlayerSet()) set->applyAiPersonalities(SidePersonalities().names);
}

LifecycleHooks& lifecycleHooks() {
    static LifecycleHooks hooks = makeHooks();
    return hooks;
}

}  // namespace frontend
