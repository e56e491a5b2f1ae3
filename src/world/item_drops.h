#pragma once
// Items waiting for a pile the host is asked to make (a window's ground places, a purchase that
// found no room in the pack). Each request has its own number, so a second drop made before the
// host answered the first keeps its items apart; the book goes with the world, so every machine
// of a game has its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "rules/equipment_slots.h"

namespace world {

class MovementGrid;

constexpr int kDropSlots = 4;
constexpr int kMaxDropRing = 8;  // how far around a wanted tile a pile-free one is looked for

// What becomes of a drop: the pile it went into, or a refusal (no pile could be made: the
// caller keeps its items).
using DropAnswered = std::function<void(bool placed, int32_t pileId)>;

struct ItemDrop {
    int16_t request = 0;
    rules::ItemSlot slots[kDropSlots];
    int16_t count = 0;        // the pile's item count once they are in
    bool keepNumbers = false;  // the items keep their tracking numbers
    int32_t tileX = -1, tileY = -1;
    DropAnswered answered;
};

class ItemDropBook {
public:
    // Keeps a drop under the next request number (1-32767, then round again) and answers it.
    int16_t add(ItemDrop drop);
    // Takes out the drop of a request; none when there is no such request.
    std::optional<ItemDrop> take(int16_t request);
    bool waiting(int16_t request) const;
    size_t size() const { return drops_.size(); }
    void clear();

private:
    std::vector<ItemDrop> drops_;
    int16_t counter_ = 0;
};

// Whether a tile can take a new pile: on the map, open to ground movers, without a pile.
bool pileFreeTile(const MovementGrid& grid, int x, int y);
// The nearest tile that can take a new pile: the tile itself, else the rings around it outward,
// each row by row, up to kMaxDropRing; false when none of them can.
bool findPileFreeTile(const MovementGrid& grid, int x, int y, int& outX, int& outY);

}  // namespace world
