#pragma once
// The game view: the one object that owns the visible map of a running game or of the editor.
// It holds the terrain types and map blocks (terrain_types.h), the viewport into the tile map,
// the redraw list (redraw_list.h) and the frame state, and answers the map size, the view
// position and the coordinate conversions that almost every other part asks for.
//
// A tile is 32 x 24 pixels; a map block is 10 x 10 tiles; the view holds 64 x 64 blocks (32 x 32
// in the earlier revision), so a map is at most 640 x 640 tiles (320 x 320).
//
// Only the main thread uses the view. Drawing into the back buffer happens under the display
// lock that renderFrame takes.
#include <cstdint>
#include <memory>

#include "view/redraw_list.h"
#include "view/terrain_types.h"
#include "world/map_queries.h"

namespace view {

constexpr int kTileWidth = 32;
constexpr int kTileHeight = 24;
constexpr int kBlockTiles = 10;
constexpr int kViewBlocks = 64;         // block columns and rows of the view
constexpr int kViewBlocksEarlier = 32;  // in the earlier revision
constexpr const char* kDefaultTerrainCode = "TGX0";  // the ground every block of a new view shows

// The values a frame remembers for the next one (the previous view position is -1, -1 after
// construction, which makes the first frame redraw everything).
struct DragBoxState {
    uint8_t shown = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint8_t shownLast = 0;
    int16_t lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0;
};

class ViewOverlays;

class GameView : public world::MapQueries {
public:
    // blockGrid: 64 (current revision) or 32 (earlier).
    explicit GameView(int blockGrid = kViewBlocks);
    ~GameView() override;
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // --- construction and life (game_view.cpp) ---------------------------------------------
    // Builds the view over a map of mapWidth x mapHeight tiles: valid once the terrain types are
    // loaded and every block of the map shows the default ground. A map the block grid cannot
    // hold leaves it not valid. Creators use createGameView (view_services.h).
    void constructGameView(int screenX, int screenY, int screenWidth, int screenHeight, int viewX, int viewY,
                           int viewWidth, int viewHeight, int mapWidth, int mapHeight);
    void destroyGameView();
    bool isGameViewValid() const { return valid_ != 0; }
    bool isWorldLoaded() const { return worldLoaded_ != 0; }
    void setWorldLoaded() { worldLoaded_ = 1; }
    void requestRedraw() { redraw_.fullRedraw = 1; }

    // --- viewport (game_view.cpp) ------------------------------------------------------------
    // Clamps and stores the scroll target; the view moves there with the next updateView. The
    // largest left column is map width - view width - 1, so the last column and row never come
    // into view; nothing goes below 0, also on a map no larger than the view.
    bool setViewTarget(int left, int top);
    bool scrollViewTo(int left, int top);
    bool centreViewOn(int x, int y);
    // Mode 0: tiles; 1 or 2: pixels.
    int viewX(int mode = 0) const;
    int viewY(int mode = 0) const;
    int viewCentreX() const;
    int viewCentreY() const;
    int viewWidthTiles() const { return viewTilesWide_; }
    int viewHeightTiles() const { return viewTilesHigh_; }
    int viewWidthPixels() const { return viewRect_.width; }
    int viewHeightPixels() const { return viewRect_.height; }
    int mapWidth() const override { return mapWidth_; }
    int mapHeight() const override { return mapHeight_; }
    int scrollTargetX() const { return targetLeft_; }
    int scrollTargetY() const { return targetTop_; }
    const ViewRect& screenRect() const { return screenRect_; }
    const ViewRect& viewRect() const { return viewRect_; }
    int blockGrid() const { return blockGrid_; }
    // The map size from a scenario header's width and height, and the size class from the width
    // (any width without a class leaves the class). A size the block grid cannot hold (below 1 or
    // above 10 tiles per block column or row) is refused: false, nothing changes.
    bool setMapSize(int width, int height);
    void storeMapSize(int& width, int& height) const;
    // Whether a map of this size fits the block grid.
    bool mapSizeFits(int width, int height) const;
    int sizeClass() const { return sizeClass_; }
    void setViewBottomStrip(int graphic, int width, int height);
    int bottomStripGraphic() const { return stripGraphic_; }
    int bottomStripHeight() const { return stripHeight_; }
    // What the view draws over the world: cursor, counters, countdown, popups (view_overlays.h).
    ViewOverlays& overlays() { return *overlays_; }
    const ViewOverlays& overlays() const { return *overlays_; }
    bool waterAnimation() const { return waterAnimation_ != 0; }
    void setWaterAnimation(bool on) { waterAnimation_ = on ? 1 : 0; }

    // --- coordinate conversion (game_view.cpp; "/" truncates toward zero) -------------------
    // View-relative pixels start at the top-left of the view, world pixels at the top-left of the
    // map.
    void screenToTile(int px, int py, int& tx, int& ty) const;
    void screenToWorldPixel(int px, int py, int& wx, int& wy) const;
    static void tileCentrePixel(int tx, int ty, int& wx, int& wy);
    void tileToScreen(int tx, int ty, int& px, int& py) const;
    static void pixelToTile(int wx, int wy, int& tx, int& ty);

    // --- tile queries (the terrain's answers; 0 outside the block grid) ---------------------
    int tileHeight(int x, int y) const override { return terrain_.tileHeight(x, y); }
    uint8_t tileTerrainKind(int x, int y) const override { return terrain_.tileTerrainKind(x, y); }
    int tileWalkable(int x, int y) const override { return terrain_.tileWalkable(x, y); }
    TerrainSystem& terrain() { return terrain_; }
    const TerrainSystem& terrain() const { return terrain_; }

    // --- frame rendering and the redraw list (frame_render.cpp) -----------------------------
    // Draws and presents the view; a negative argument takes the view rectangle's value.
    bool renderFrame(int x, int y, int width, int height);
    void updateView();
    void addDirtyRect(int x, int y, int width, int height, bool merge);
    void coalesceDirtyRects();
    bool scrollViewImage();
    void drawViewBottomStrip(int x, int y, int width, int height);
    RedrawList& redrawList() { return redraw_; }
    const RedrawList& redrawList() const { return redraw_; }
    int previousViewX() const { return previousLeft_; }
    int previousViewY() const { return previousTop_; }
    DragBoxState& dragBox() { return dragBox_; }

    // --- editor -------------------------------------------------------------------------------
    bool tileGrid() const { return tileGrid_ != 0; }
    void setTileGridFlag(bool on) { tileGrid_ = on ? 1 : 0; }

private:
    friend class TerrainSystem;

    int blockGrid_;
    TerrainSystem terrain_;
    uint8_t valid_ = 0;
    uint8_t worldLoaded_ = 0;
    RedrawList redraw_;
    ViewRect screenRect_;
    ViewRect viewRect_;
    int32_t mapWidth_ = 0, mapHeight_ = 0;
    int32_t targetLeft_ = 0, targetTop_ = 0;
    int32_t left_ = 0, top_ = 0;
    int32_t viewTilesWide_ = 0, viewTilesHigh_ = 0;
    int32_t previousLeft_ = -1, previousTop_ = -1;
    int16_t sizeClass_ = 0;
    DragBoxState dragBox_;
    int32_t stripGraphic_ = 0, stripWidth_ = 0, stripHeight_ = 0;
    std::unique_ptr<ViewOverlays> overlays_;
    uint8_t tileGrid_ = 0;
    uint8_t waterAnimation_ = 0;
};

// The one game view, or null before the first game was created.
GameView*& gameView();

}  // namespace view
