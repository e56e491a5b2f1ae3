// Interim side heroes and map figures.
#include "rules/side_heroes.h"

namespace rules {

namespace {
// Entries start at -1, the value heroHitPoints also gives for a player outside 0-7;
// setHeroHitPoints ignores such players.
int heroHp[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
}

int heroHitPoints(int player) { return player >= 0 && player < 8 ? heroHp[player] : -1; }
void setHeroHitPoints(int player, int hitPoints) {
    if (player >= 0 && player < 8) heroHp[player] = hitPoints;
}

std::vector<MapFigure>& mapFigures() {
    static std::vector<MapFigure> figures;
    return figures;
}

}  // namespace rules
