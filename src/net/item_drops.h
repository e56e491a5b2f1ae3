#pragma once
// Putting items down on the map in a new pile: the machine keeps the items under a request
// number in its world's drop book and asks the host for a pile (401 with id -1) at a pile-free
// tile at or near the wanted one. The host makes the pile, on another free tile when the wanted
// one has gained a pile meanwhile, and announces it; the asking machine then puts its items in
// (one 403 each). When the host cannot make a pile (50 piles, no free tile) it answers the asker
// alone with id -2 and the items stay with the caller.
#include <cstdint>

#include "world/item_drops.h"

namespace net {

constexpr int32_t kPileRefused = -2;  // a 401's id in the host's refusal

// A slot of a new item: the item index, tracking number -1 (the host gives it one when it is
// put somewhere with its number kept).
rules::ItemSlot newItemSlot(int16_t index);

// Keeps the items (at most four; `count` the pile's item count once they are in) and asks the
// host for a pile near the tile. Answers the request number, or -1 when no tile near it can take
// a pile (nothing is kept or sent, `answered` is not run). `conjured` marks the request (byte 13)
// of an item that a spell or a reward brings into the game rather than one put down.
int16_t requestItemDrop(const rules::ItemSlot (&slots)[world::kDropSlots], int16_t count, bool keepNumbers,
                        int tileX, int tileY, world::DropAnswered answered = {}, bool conjured = false);

// The 401 handler on the asking machine: the pile of a request exists (its items are sent in,
// then the drop is answered), or the host refused it (answered with placed = false).
void postPendingItems(int16_t request, int32_t pileId);
void refusePendingItems(int16_t request);

}  // namespace net
