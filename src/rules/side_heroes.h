#pragma once
// The sides' hero objects and the figures on the map, as the rules ask of the world.
//
// Interim: until the world objects and the figure map are built, a test sets the hero hit
// points and the figure list.
#include <cstdint>
#include <vector>

namespace rules {

// Hit points of the player's hero object; -1 when it has none.
int heroHitPoints(int player);
void setHeroHitPoints(int player, int hitPoints);

enum class FigureKind { Army, Building, Other };
struct MapFigure {
    uint32_t animationCode = 0;
    FigureKind kind = FigureKind::Other;
};
// The figures on the map, row by row.
std::vector<MapFigure>& mapFigures();

}  // namespace rules
