// The terrain brush: a press or drag move over the map paints the picked terrain on the block
// under the pointer; a held button keeps painting where it was last pressed or moved.
#include <cstdint>

#include "core/revision.h"
#include "editor/editor_state.h"
#include "editor/terrain_palette_panel.h"
#include "view/game_view.h"
#include "view/minimap.h"

namespace editor {
namespace {

constexpr int kTallKind = 4;  // ten wide and twenty high, drawn as such only in the current revision

struct BrushPoint {
    bool stored = false;
    int x = 0, y = 0;
};
BrushPoint& brushPoint() {
    static BrushPoint point;
    return point;
}

}  // namespace

bool terrainBrushRect(int x, int y, int sizeKind, bool earlierRevision, int& left, int& top, int& width, int& height) {
    if (earlierRevision && sizeKind == kTallKind) return false;
    int across = 1, down = 1;
    view::mapBlockSpan(sizeKind, across, down);
    left = x - x % view::kBlockTiles;
    top = y - y % view::kBlockTiles;
    width = across * view::kBlockTiles;
    height = down * view::kBlockTiles;
    return true;
}

void terrainBrush(const ui::InterfaceEvent& event) {
    EditorState& state = editorState();
    if (state.dialogOpen == 1 || state.terrain.selectedTerrain < 0) return;
    BrushPoint& point = brushPoint();
    if (event.kind == ui::kEventPress || event.kind == ui::kEventDragMove) {
        point = {true, event.x, event.y};
    } else if (event.kind != ui::kEventHeld || !point.stored) {
        return;
    }
    view::GameView* v = view::gameView();
    if (!v) return;
    int tx = 0, ty = 0;
    v->screenToTile(point.x - v->viewRect().x, point.y - v->viewRect().y, tx, ty);
    if (tx < 0 || ty < 0 || tx >= v->mapWidth() || ty >= v->mapHeight()) return;
    const int index = state.terrain.selectedTerrain;
    v->terrain().setMapBlock(tx, ty, index);
    state.mapChanged = 1;
    int left = 0, top = 0, width = 0, height = 0;
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    if (terrainBrushRect(tx, ty, v->terrain().terrainSizeKind(index), earlier, left, top, width, height))
        view::drawMinimapTerrain(true, left, top, width, height);
}

}  // namespace editor
