#include "view/resource_counters.h"

#include "view/game_view.h"

namespace view {

void ResourceCounters::constructCounters(int screenWidth) {
    screenWidth_ = screenWidth;
    layout_ = 4;
}

void ResourceCounters::setResourceCounterLayout(int layout) { layout_ = layout; }
bool ResourceCounters::counterPosition(int, int&, int&) const { return false; }
void ResourceCounters::invalidateResourceCounters(int) {}
void ResourceCounters::drawResourceCounters(const ViewRect&) {}
void ResourceCounters::drawUnitCountBox(const ViewRect&) {}
void ResourceCounters::invalidateUnitCountBox() {}

}  // namespace view
