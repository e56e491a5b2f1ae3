#pragma once
// Making and freeing the program's one game view, and the view's answers to the parts that ask
// it through interfaces of their own: the sprite drawing and the ground decals
// (gfx::SpriteViewServices) and placement at a point of the view (world::PlacementView). The
// figures ask view::gameView() directly (ui/world_figure_service_answers.cpp).
//
// Whether a tile is visible or explored is the program's fog map's answer (view::fogMap(); without
// one every tile is); the render load is left to its owner's default.
#include "gfx/sprite_view_services.h"
#include "view/game_view.h"
#include "world/placement.h"

namespace view {

// The screen and view rectangles the creators pass for a screen width; the view is as wide as
// the screen and the control panel covers the rest. The editor always uses the 800 x 448 view.
struct GameViewLayout {
    ViewRect screen;
    ViewRect view;
};
// Widths other than 1600, 1280 and 1024 get the 800 x 600 layout.
GameViewLayout gameViewLayout(int screenWidth, bool editor);

// Builds the game view for a map of mapWidth x mapHeight tiles on a screen of the given width,
// with the revision's block grid. When it is valid, copies the WaterAnimation option into it,
// makes it view::gameView() (freeing the one before) and installs its answers for the sprite
// drawing; otherwise frees it and answers null, leaving any earlier view in place.
GameView* createGameView(int screenWidth, bool editor, int mapWidth, int mapHeight);
// Uninstalls and frees the view that createGameView made, and the fog map made over it (nothing
// for any other view).
void freeGameView();

// The sprite drawing's and the decals' questions answered from a view: its position (unit 2 in
// pixels, otherwise in tiles), size, redraw list and the tiles' terrain.
class GameViewSpriteServices final : public gfx::SpriteViewServices {
public:
    explicit GameViewSpriteServices(GameView& view) : view_(view) {}
    bool gameViewExists() const override { return true; }
    int viewX(int unit) const override;
    int viewY(int unit) const override;
    int viewWidthTiles() const override { return view_.viewWidthTiles(); }
    int viewHeightTiles() const override { return view_.viewHeightTiles(); }
    int viewWidthPixels() const override { return view_.viewWidthPixels(); }
    int viewHeightPixels() const override { return view_.viewHeightPixels(); }
    void addDirtyRect(int x, int y, int width, int height, int flag) override;
    int tileWalkable(int x, int y) const override { return view_.tileWalkable(x, y); }
    uint8_t tileTerrainKind(int x, int y) const override { return view_.tileTerrainKind(x, y); }
    bool isCellVisible(int x, int y) const override;

private:
    GameView& view_;
};

// The tile under a point of the view, for placing at the pointer.
class GameViewPlacement final : public world::PlacementView {
public:
    explicit GameViewPlacement(const GameView& view) : view_(view) {}
    world::PackedTile screenToTile(int px, int py) const override;
    bool hiddenMapOn() const override;
    bool fogOfWarOn() const override;
    bool isTileExplored(int x, int y) const override;
    bool isCellVisible(int x, int y) const override;

private:
    const GameView& view_;
};

}  // namespace view
