// Fog drawing: the piece table, the block refresh of both layers and the two drawing passes.
//
// Placeholder bodies: nothing is refreshed or drawn yet.
#include "view/fog_map.h"

namespace view {

void FogMap::buildFogPieceTable() {}
void FogMap::refreshFogOfWarBlocks(int, int, int, int, bool) {}
void FogMap::refreshFogBlocks(int, int, int, int, bool) {}
void FogMap::resetHiddenMapLayer() {}
void FogMap::drawFogOfWarPass(const ViewRect*) {}
void FogMap::drawHiddenMapPass(const ViewRect*) {}
int FogMap::fogStateOfRect(int, int, int, int) const { return 0; }
bool FogMap::blockWhollyUnseen(int, int) const { return false; }

}  // namespace view
