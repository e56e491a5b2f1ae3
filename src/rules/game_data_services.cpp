// The replaceable services of the game data loading.
#include "rules/game_data_services.h"

namespace rules {

namespace {
GameDataServices*& installed() {
    static GameDataServices* services = nullptr;
    return services;
}
}  // namespace

GameDataServices& gameDataServices() {
    static GameDataServices fallback;
    return installed() ? *installed() : fallback;
}
void setGameDataServices(GameDataServices* services) { installed() = services; }

}  // namespace rules
