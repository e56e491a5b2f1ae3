#pragma once
// What the game data loading sequence asks of the screens above the rules: the loading screen's
// progress, the view's particle definitions and the level's sounds. The default answers live in
// frontend/rules_game_data_answers.cpp; tests install their own with `setGameDataServices`.

namespace rules {

class GameDataServices {
public:
    virtual ~GameDataServices() = default;

    // The loading screen's progress in percent.
    virtual void setLoadingProgress(int percent);
    virtual void loadParticleDefs();
    // The level's sound sets (the unit sounds too unless noUnitSounds; force loads them again).
    virtual void loadLevelSounds(bool noUnitSounds, bool force);
};

GameDataServices& gameDataServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setGameDataServices(GameDataServices* services);

}  // namespace rules
