// The waiting cast and the values kept between casts.
#include "spells/pending_cast.h"

#include <algorithm>

namespace spells {

namespace {
PendingCastState state;
}  // namespace

PendingCastState& pendingCast() { return state; }
void resetPendingCast() { state = PendingCastState{}; }

const rules::ItemSlot& chosenItem() {
    return state.offeredItems[static_cast<size_t>(std::clamp<int>(state.chosenItemIndex, 0, kOfferedItems - 1))];
}

}  // namespace spells
