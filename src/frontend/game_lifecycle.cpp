// Interim world creation for the scenario reader.
#include "frontend/game_lifecycle.h"

#include "frontend/front_end.h"
#include "view/game_view.h"
#include "world/figures/figure_map.h"
#include "world/world_state.h"

namespace frontend {

namespace {

// The figure map this file makes when the program has none.
world::FigureMap& ownFigureMap() {
    static world::FigureMap figures;
    return figures;
}

}  // namespace

ScenarioHeader& gameHeader() {
    static ScenarioHeader header;
    return header;
}

std::array<uint8_t, kItemSetBytes>& itemSetTable() {
    static std::array<uint8_t, kItemSetBytes> table{};
    return table;
}

bool createWorld(int width, int height, uint8_t playMode) {
    view::GameView* view = view::gameView();
    if (!view || !view->setMapSize(width, height)) return false;
    if (!playMode) gameMode() = kEditor;
    world::WorldState* world = world::currentWorld();
    if (!world) world = world::createWorldState();
    if (!world || !world->objectPool()) return false;
    world::FigureMap* figures = world::figureMap();
    if (figures) figures->releaseAllFigures();
    world->startNewGame();
    if (!world->grid().createMovementGrid(view, width, height)) return false;
    if (!figures) {
        figures = &ownFigureMap();
        world::setFigureMap(figures);
    }
    figures->initFigureMap(height);
    itemSetTable().fill(0xFF);
    return true;
}

}  // namespace frontend
