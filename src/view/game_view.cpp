// The game view: construction, viewport and coordinate conversion.
#include "view/game_view.h"

namespace view {

GameView::GameView(int blockGrid) : blockGrid_(blockGrid), terrain_(*this) {}
GameView::~GameView() = default;

void GameView::constructGameView(int, int, int, int, int, int, int, int, int, int) {}
void GameView::destroyGameView() { valid_ = 0; }
bool GameView::setViewTarget(int, int) { return true; }
bool GameView::scrollViewTo(int left, int top) { return setViewTarget(left, top); }
bool GameView::centreViewOn(int, int) { return true; }
int GameView::viewX(int) const { return 0; }
int GameView::viewY(int) const { return 0; }
int GameView::viewCentreX() const { return 0; }
int GameView::viewCentreY() const { return 0; }
void GameView::setMapSize(int, int) {}
void GameView::storeMapSize(int&, int&) const {}
void GameView::setViewBottomStrip(int, int, int) {}
void GameView::screenToTile(int, int, int& tx, int& ty) const { tx = ty = 0; }
void GameView::screenToWorldPixel(int, int, int& wx, int& wy) const { wx = wy = 0; }
void GameView::tileCentrePixel(int, int, int& wx, int& wy) { wx = wy = 0; }
void GameView::tileToScreen(int, int, int& px, int& py) const { px = py = 0; }
void GameView::pixelToTile(int, int, int& tx, int& ty) { tx = ty = 0; }

GameView*& gameView() {
    static GameView* view = nullptr;
    return view;
}

}  // namespace view
