#pragma once
// The local side's four resource counters and its unit count box, drawn over the top of the view.
//
// Counter i shows icon frame 0, 2, 1, 3 of "ERIX" with the stock of resource 0, 1, 3, 2 (the
// resource words at bytes 32, 34, 38, 36 of the side's record), as an unsigned 16-bit number.
// Where the four 50 x 20 boxes lie depends on the layout (1-5; 0 hides them) and the screen width.
// The unit count box (60 x 20 at 5, 5) shows the side's army size and limit.
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr int kResourceCounterWidth = 50;
constexpr int kResourceCounterHeight = 20;
constexpr int kResourceCounterLayouts = 5;  // 1-5; 0 hides the counters
constexpr ViewRect kUnitCountBox{5, 5, 60, 20};

class ResourceCounters {
public:
    explicit ResourceCounters(GameView& view) : view_(view) {}

    // Layout 0-5 (0 hides the counters); the positions come from the screen width's table. Any
    // other layout is refused (nothing changes).
    void setResourceCounterLayout(int layout);
    int layout() const { return layout_; }
    // Counter i's top-left corner in the current layout (false while hidden or i outside 0-3).
    bool counterPosition(int i, int& x, int& y) const;
    // Adds counter i's rectangle to the redraw list (all four for -1); nothing while hidden.
    void invalidateResourceCounters(int i);
    void drawResourceCounters(const ViewRect& rect);
    void drawUnitCountBox(const ViewRect& rect);
    void invalidateUnitCountBox();
    // Sets the defaults of a new view: layout 4 on the given screen width.
    void constructCounters(int screenWidth);

    // The counter that shows a resource (0-3), -1 for none.
    static int counterOfResource(int resource);
    // The resource counter i shows, -1 outside 0-3.
    static int resourceOfCounter(int i);

private:
    GameView& view_;
    int32_t layout_ = 4;
    int screenWidth_ = 800;
};

}  // namespace view
