/*
 * Answers whether a view exists and how large the map is, passes commands to the active session,
 * and holds the pointer that chooses installed or default services.
 */
#include "world/figures/figure_services.h"

#include "net/command_executor.h"
#include "net/net_session.h"
#include "view/game_view.h"
#include "world/world_state.h"

namespace world {

bool FigureServices::viewExists() const { return view::gameView() != nullptr; }

int FigureServices::mapWidth() const {
    const MovementGrid* grid = movementGrid();
    // The size counts only once the grid is created; before that, or without a grid, it is 0.
    return grid && grid->created ? grid->width : 0;
}

int FigureServices::mapHeight() const {
    const MovementGrid* grid = movementGrid();
    return grid && grid->created ? grid->height : 0;
}

void FigureServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) {
    if (net::NetSession* session = net::activeSession())
        session->sendCommand(0, code, payload, length, net::executeCommand, guaranteed, 0, 0, false, true);
}

namespace {
FigureServices defaultServices;
FigureServices* installed = nullptr;
}  // namespace

FigureServices& figureServices() { return installed ? *installed : defaultServices; }
// Only the pointer is kept, so the installed object must live until it is replaced.
void setFigureServices(FigureServices* services) { installed = services; }

}  // namespace world
