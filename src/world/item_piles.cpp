// The item bookkeeping of one game.
#include "world/item_piles.h"

#include <algorithm>
#include <utility>

#include "core/revision.h"

namespace world {

// Tracks where unique items are and keeps item commands and pile messages that came too early. The
// revision sets which unique numbers are valid, and the place lookups check against it. Kept
// entries own a copy of their payload, so the sender's buffer may go once the call returns. Taking
// entries out hands them to the caller and removes them here.
int uniqueItemLimit() {
    return core::revision().id == core::RevisionId::Earlier ? kUniqueItemsEarlier : kUniqueItemsCurrent;
}

void ItemPiles::clear() {
    pileCount = 0;
    uniqueCounter = 0;
    drops.clear();
    taken.clear();
    std::fill(std::begin(places_), std::end(places_), UniqueItemPlace{});
    commands_.clear();
    piles_.clear();
}

UniqueItemPlace& ItemPiles::place(int number) {
    if (!validUniqueItem(number)) {
        // Reset on each bad number, so what an earlier caller wrote into the scratch entry is not
        // read back.
        scratch_ = UniqueItemPlace{};
        return scratch_;
    }
    return places_[number];
}

const UniqueItemPlace& ItemPiles::place(int number) const {
    return validUniqueItem(number) ? places_[number] : scratch_;
}

bool ItemPiles::keepCommand(uint16_t code, int32_t pileId, int32_t sender, const uint8_t* payload, uint32_t length) {
    if (!pileIdInRange(pileId) || !payload || length > kPendingItemBytes ||
        commands_.size() >= static_cast<size_t>(kMaxPendingItemCommands))
        return false;
    commands_.push_back({code, pileId, sender, std::vector<uint8_t>(payload, payload + length)});
    return true;
}

std::vector<PendingItemCommand> ItemPiles::takeCommands(int32_t pileId) {
    std::vector<PendingItemCommand> out;
    for (auto it = commands_.begin(); it != commands_.end();) {
        if (it->pileId == pileId) {
            out.push_back(std::move(*it));
            // Erasing returns the following entry, so the iterator advances only in the other
            // branch.
            it = commands_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

bool ItemPiles::keepPile(int32_t pileId, int32_t sender, const uint8_t* payload, uint32_t length) {
    if (!pileIdInRange(pileId) || !payload || length != kPendingPileBytes ||
        piles_.size() >= static_cast<size_t>(kMaxItemPiles))
        return false;
    piles_.push_front({sender, std::vector<uint8_t>(payload, payload + length)});
    return true;
}

// Leaves an empty list behind, so a pile kept again while the caller works through the result
// waits for the next call.
std::deque<PendingPile> ItemPiles::takePiles() { return std::exchange(piles_, {}); }

}  // namespace world
