#pragma once
// The item bookkeeping of one game: the count of item piles made, the host's counter of unique
// item numbers and the table of where each unique item is, the item commands that named a pile
// not made yet on this machine, and the piles that arrived before the world could hold them.
// Both waiting lists are bounded (they hold only piles of the neutral id range, at most 50 piles
// and 256 commands) and go with the world: a new game starts them empty.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "rules/equipment_slots.h"
#include "world/item_drops.h"

namespace world {

constexpr int32_t kFirstPileId = 12000;  // item piles take ids of the neutral side
constexpr int32_t kLastPileId = 13999;
constexpr int kMaxItemPiles = 50;        // a 401 finds no room from this count on
constexpr int kUniqueItemsCurrent = 150;
constexpr int kUniqueItemsEarlier = 128;
constexpr int kMaxPendingItemCommands = 256;
constexpr uint32_t kPendingItemBytes = 46;  // the largest item command payload kept (403 is 36)
constexpr uint32_t kPendingPileBytes = 32;

// Where a unique item is: on a tile, with a holder (a pile, or a side's hero unit), in a slot.
struct UniqueItemPlace {
    int16_t tileX = -1, tileY = -1;
    int32_t holderId = -1;  // -1: nowhere
    bool inPile = false;
    uint32_t figureCode = 0;
    int16_t slot = -1;
    bool operator==(const UniqueItemPlace&) const = default;
};

// An item command kept until its pile exists, with the machine that sent it.
struct PendingItemCommand {
    uint16_t code = 0;
    int32_t pileId = 0;
    int32_t sender = 0;
    std::vector<uint8_t> payload;
};

// An item whose take the host granted and that its taker has not put anywhere yet.
struct TakenItem {
    int32_t taker = 0;
    rules::ItemSlot item;
    bool fromPile = false;
    int32_t holderId = -1;
    int16_t slot = -1;
};

// A 401 kept until the world can hold its pile.
struct PendingPile {
    int32_t sender = 0;
    std::vector<uint8_t> payload;
};

// The unique numbers of the running revision: 150 (128 in the earlier one).
int uniqueItemLimit();
inline bool validUniqueItem(int number) { return number >= 0 && number < uniqueItemLimit(); }
inline bool pileIdInRange(int32_t id) { return id >= kFirstPileId && id <= kLastPileId; }

class ItemPiles {
public:
    ItemPiles() { clear(); }

    // A new game: no piles counted, the counter at 0, every unique item nowhere, nothing kept.
    void clear();

    int16_t pileCount = 0;
    int16_t uniqueCounter = 0;  // the host's next unique number
    ItemDropBook drops;          // this machine's items waiting for a pile it asked for
    // The host's items taken and not placed yet, in the order their takes were granted. A put
    // that keeps an item's number needs one of its taker's; what is left when a drop of the
    // taker is refused or the taker releases a pile goes back.
    std::vector<TakenItem> taken;

    // The place of a unique number (a scratch entry for a number outside the table).
    UniqueItemPlace& place(int number);
    const UniqueItemPlace& place(int number) const;
    void forget(int number) { place(number) = UniqueItemPlace{}; }

    // Keeps a command for a pile; false (nothing kept) for a pile id outside the neutral range,
    // a payload longer than kept copies hold, or a full list.
    bool keepCommand(uint16_t code, int32_t pileId, int32_t sender, const uint8_t* payload, uint32_t length);
    // Takes out the commands kept for a pile, in the order they arrived.
    std::vector<PendingItemCommand> takeCommands(int32_t pileId);
    size_t keptCommands() const { return commands_.size(); }

    // Keeps a 401 for later (newest first); false for a pile id outside the neutral range, a
    // payload of another length, or when 50 are kept.
    bool keepPile(int32_t pileId, int32_t sender, const uint8_t* payload, uint32_t length);
    // Takes out every kept 401, newest first.
    std::deque<PendingPile> takePiles();
    size_t keptPiles() const { return piles_.size(); }

private:
    UniqueItemPlace places_[kUniqueItemsCurrent];
    UniqueItemPlace scratch_;
    std::deque<PendingItemCommand> commands_;
    std::deque<PendingPile> piles_;
};

}  // namespace world
