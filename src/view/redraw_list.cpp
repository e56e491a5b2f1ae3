// The redraw list.
#include "view/redraw_list.h"

namespace view {

void RedrawList::add(int, int, int, int, bool, const ViewRect&) { dirty = 1; }
void RedrawList::coalesce() {}
void RedrawList::clear() {
    fullRedraw = 0;
    dirty = 0;
    count = 0;
}

}  // namespace view
