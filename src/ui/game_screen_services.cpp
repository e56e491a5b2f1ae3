// Interim: the game screen's neighbours answer nothing until they are built.
#include "ui/game_screen_services.h"

namespace ui {
namespace {
GameScreenServices defaults;
GameScreenServices* installed = nullptr;
}  // namespace

GameScreenServices& gameScreenServices() { return installed ? *installed : defaults; }
void setGameScreenServices(GameScreenServices* services) { installed = services; }

}  // namespace ui
