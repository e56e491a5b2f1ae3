// The game view: construction, viewport and coordinate conversion.
#include "view/game_view.h"

#include "core/app_globals.h"
#include "core/revision.h"
#include "core/system_info.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "view/view_overlays.h"

namespace view {

namespace {

// The view size in tiles for a size in pixels: a partly shown column or row counts.
int tilesAcross(int pixels, int tileSize) { return (pixels - (tileSize - 1)) / tileSize + 1; }

// Blocks needed to cover a size in tiles.
int blocksFor(int tiles) { return (tiles + kBlockTiles - 1) / kBlockTiles; }

}  // namespace

GameView::GameView(int blockGrid)
    : blockGrid_(blockGrid), terrain_(*this), overlays_(std::make_unique<ViewOverlays>(*this)) {}
GameView::~GameView() = default;

bool GameView::mapSizeFits(int width, int height) const {
    const int limit = blockGrid_ * kBlockTiles;
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

void GameView::constructGameView(int screenX, int screenY, int screenWidth, int screenHeight, int viewX, int viewY,
                                 int viewWidth, int viewHeight, int mapWidth, int mapHeight) {
    // 1. The frame state: the first frame redraws everything.
    valid_ = 0;
    worldLoaded_ = 0;
    screenRect_ = {screenX, screenY, screenWidth, screenHeight};
    viewRect_ = {viewX, viewY, viewWidth, viewHeight};
    mapWidth_ = mapWidth;
    mapHeight_ = mapHeight;
    targetLeft_ = targetTop_ = 0;
    left_ = top_ = 0;
    previousLeft_ = previousTop_ = -1;
    redraw_.clear();
    redraw_.fullRedraw = 1;
    stripGraphic_ = 0;
    // A map the block grid cannot hold would have its blocks set and prepared past the grid.
    if (!mapSizeFits(mapWidth, mapHeight)) return;

    // 2-3. Timers, overlays' layout, the editor grid, and empty terrain tables and blocks.
    terrain_.setNextAgeingTime(platform::timeGetTime() + kAgeingPeriodMs);
    overlays_->constructOverlays(screenWidth);
    tileGrid_ = 0;
    terrain_.clearAll();

    // 4-6. Team colours, terrain types and the picture budget.
    const gfx::Display* display = core::appGlobals().display;
    buildTeamColourRamps(display && display->isRgb555());
    if (!terrain_.reloadTerrainTypes()) return;
    if (!terrain_.setPictureBudget(core::memoryBudgets().viewBudget)) return;

    // 7. Valid; the overlays place themselves by the screen width when they are set up.
    valid_ = 1;
    terrain_.resetWaterPhase();
    viewTilesWide_ = tilesAcross(viewWidth, kTileWidth);
    viewTilesHigh_ = tilesAcross(viewHeight, kTileHeight);

    // 8. Every block of the map shows the default ground; without it, the first type.
    int16_t ground = terrain_.findTerrainType(terrainCodeOf(kDefaultTerrainCode));
    if (ground < 0) ground = 0;
    const int columns = blocksFor(mapWidth), rows = blocksFor(mapHeight);
    for (int bx = 0; bx < columns; ++bx)
        for (int by = 0; by < rows; ++by) terrain_.setMapBlock(bx * kBlockTiles, by * kBlockTiles, ground);
}

void GameView::destroyGameView() {
    valid_ = 0;
    // The tileset pictures and own palettes go with the type records.
    terrain_.clearAll();
}

bool GameView::setViewTarget(int left, int top) {
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // The last column and row never come into view; a map no larger than the view stays at 0.
    if (left >= mapWidth_ - viewTilesWide_) left = mapWidth_ - viewTilesWide_ - 1;
    if (top >= mapHeight_ - viewTilesHigh_) top = mapHeight_ - viewTilesHigh_ - 1;
    targetLeft_ = left < 0 ? 0 : left;
    targetTop_ = top < 0 ? 0 : top;
    return true;
}

bool GameView::scrollViewTo(int left, int top) { return setViewTarget(left, top); }

bool GameView::centreViewOn(int x, int y) { return setViewTarget(x - viewTilesWide_ / 2, y - viewTilesHigh_ / 2); }

int GameView::viewX(int mode) const { return mode == 1 || mode == 2 ? left_ * kTileWidth : left_; }
int GameView::viewY(int mode) const { return mode == 1 || mode == 2 ? top_ * kTileHeight : top_; }
int GameView::viewCentreX() const { return left_ + (viewTilesWide_ >> 1); }
int GameView::viewCentreY() const { return top_ + (viewTilesHigh_ >> 1); }

bool GameView::setMapSize(int width, int height) {
    if (!mapSizeFits(width, height)) return false;
    mapWidth_ = width;
    mapHeight_ = height;
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    switch (width) {
    case 64: sizeClass_ = 0; break;
    case 128: sizeClass_ = 1; break;
    case 192: sizeClass_ = 2; break;
    case 256: sizeClass_ = 3; break;
    case 384: if (!earlier) sizeClass_ = 4; break;
    case 320: if (!earlier) sizeClass_ = 5; break;
    case 512: if (!earlier) sizeClass_ = 7; break;
    default: break;
    }
    return true;
}

void GameView::storeMapSize(int& width, int& height) const {
    width = mapWidth_;
    height = mapHeight_;
}

void GameView::setViewBottomStrip(int graphic, int width, int height) {
    stripGraphic_ = graphic;
    stripWidth_ = width;
    stripHeight_ = height;
}

void GameView::screenToTile(int px, int py, int& tx, int& ty) const {
    tx = left_ + px / kTileWidth;
    ty = top_ + py / kTileHeight;
}

void GameView::screenToWorldPixel(int px, int py, int& wx, int& wy) const {
    wx = left_ * kTileWidth + px + kTileWidth / 2;
    wy = top_ * kTileHeight + py + kTileHeight / 2;
}

void GameView::tileCentrePixel(int tx, int ty, int& wx, int& wy) {
    wx = tx * kTileWidth + kTileWidth / 2;
    wy = ty * kTileHeight + kTileHeight / 2;
}

void GameView::tileToScreen(int tx, int ty, int& px, int& py) const {
    px = (tx - left_) * kTileWidth;
    py = (ty - top_) * kTileHeight;
}

void GameView::pixelToTile(int wx, int wy, int& tx, int& ty) {
    tx = wx / kTileWidth;
    ty = wy / kTileHeight;
}

GameView*& gameView() {
    static GameView* view = nullptr;
    return view;
}

}  // namespace view
