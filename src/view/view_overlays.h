#pragma once
// What the game view draws over the world by itself: the placement cursor, the resource counters
// and unit count box, the countdown, the victory counters, the information popup and the one open
// popup window. Each part keeps its screen rectangle, adds it to the redraw list when it changes
// and draws itself when the frame draws a rectangle it meets (render_hooks.cpp asks them).
//
// The game view owns one (GameView::overlays()); the parts place themselves by the screen width
// when the view is constructed.
#include "view/countdown_timer.h"
#include "view/info_popup.h"
#include "view/placement_cursor.h"
#include "view/popup_slot.h"
#include "view/resource_counters.h"
#include "view/victory_counters.h"

namespace view {

class GameView;

class ViewOverlays {
public:
    explicit ViewOverlays(GameView& view);
    ViewOverlays(const ViewOverlays&) = delete;
    ViewOverlays& operator=(const ViewOverlays&) = delete;

    // Sets every part's defaults and positions for a screen width.
    void constructOverlays(int screenWidth);
    // The counters, unit box, countdown, victory counters and information popup under a
    // rectangle (null: the whole view).
    void drawOverlays(const ViewRect* rect);

    PlacementCursor& cursor() { return cursor_; }
    const PlacementCursor& cursor() const { return cursor_; }
    ResourceCounters& resourceCounters() { return counters_; }
    const ResourceCounters& resourceCounters() const { return counters_; }
    CountdownTimer& countdown() { return countdown_; }
    const CountdownTimer& countdown() const { return countdown_; }
    VictoryCounters& victoryCounters() { return victory_; }
    const VictoryCounters& victoryCounters() const { return victory_; }
    InfoPopup& infoPopup() { return info_; }
    const InfoPopup& infoPopup() const { return info_; }
    PopupSlot& popup() { return popup_; }
    const PopupSlot& popup() const { return popup_; }

private:
    GameView& view_;
    PlacementCursor cursor_;
    ResourceCounters counters_;
    CountdownTimer countdown_;
    VictoryCounters victory_;
    InfoPopup info_;
    PopupSlot popup_;
};

}  // namespace view
