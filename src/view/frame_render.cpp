// Frame rendering: the redraw list, the view scroll, the bottom strip and the frame rate.
#include "view/game_view.h"

namespace view {

bool GameView::renderFrame(int, int, int, int) {
    previousLeft_ = left_;
    previousTop_ = top_;
    redraw_.clear();
    return true;
}
void GameView::updateView() {}
void GameView::addDirtyRect(int x, int y, int width, int height, bool merge) {
    redraw_.add(x, y, width, height, merge, viewRect_);
}
void GameView::coalesceDirtyRects() { redraw_.coalesce(); }
bool GameView::scrollViewImage() { return false; }
void GameView::drawViewBottomStrip(int, int, int, int) {}

}  // namespace view
