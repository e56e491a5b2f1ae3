#pragma once
// The local side's four resource counters and its unit count box, drawn over the top of the view.
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr int kResourceCounterWidth = 50;
constexpr int kResourceCounterHeight = 20;

class ResourceCounters {
public:
    explicit ResourceCounters(GameView& view) : view_(view) {}

    // Layout 0-5 (0 hides the counters); the positions come from the screen width's table.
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

private:
    GameView& view_;
    int32_t layout_ = 4;
    int screenWidth_ = 800;
};

}  // namespace view
