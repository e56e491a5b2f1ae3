// For now: the order lines' declared parts; nothing is shown until they are built.
#include "view/order_lines.h"

#include "view/world_effects.h"

namespace view {

void OrderLines::construct() {}
void OrderLines::setOrderLinesHeld(bool) {}
void OrderLines::flashOrderIndicators() {}
bool OrderLines::orderLinesShown() const { return false; }
void OrderLines::invalidateOrderLines(GameView&) {}
void OrderLines::drawOrderLines(GameView&) {}

}  // namespace view
