/*
 * Hands construction and drawing on to the overlay parts, which are all built over the same game
 * view; the placement cursor and the popup slot take no part in either call.
 */
#include "view/view_overlays.h"

#include "view/game_view.h"

namespace view {

ViewOverlays::ViewOverlays(GameView& view)
    : view_(view), cursor_(view), counters_(view), countdown_(view), victory_(view), info_(view), popup_(view) {}

void ViewOverlays::constructOverlays(int screenWidth) {
    counters_.constructCounters(screenWidth);
    countdown_.constructCountdown(screenWidth);
    victory_.constructVictoryCounters(screenWidth);
    info_.constructInfoPopup(screenWidth);
}

void ViewOverlays::drawOverlays(const ViewRect* rect) {
    // Null becomes the whole view, so the parts below get a real rectangle.
    const ViewRect whole = rect ? *rect : ViewRect{0, 0, view_.viewWidthPixels(), view_.viewHeightPixels()};
    counters_.drawResourceCounters(whole);
    counters_.drawUnitCountBox(whole);
    if (countdown_.isCountdownShown()) countdown_.drawCountdown(whole);
    if (victory_.shown()) victory_.drawVictoryCounters(whole);
    info_.drawInfoPopup(whole);
}

}  // namespace view
