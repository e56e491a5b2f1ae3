// Items waiting for a pile.
#include "world/item_drops.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "world/movement_grid.h"

namespace world {

// Holds drops under request numbers until they are taken out by number, and searches the movement
// grid for a tile that can receive a pile. The number alone ties an answer to its drop, so adding
// skips numbers still waiting. After 32767 the counter goes on at 1, and 0 is never given out.
int16_t ItemDropBook::add(ItemDrop drop) {
    do {
        counter_ = counter_ >= INT16_MAX ? int16_t{1} : static_cast<int16_t>(counter_ + 1);
    } while (waiting(counter_));
    drop.request = counter_;
    drops_.push_back(std::move(drop));
    return counter_;
}

std::optional<ItemDrop> ItemDropBook::take(int16_t request) {
    auto it = std::find_if(drops_.begin(), drops_.end(), [&](const ItemDrop& d) { return d.request == request; });
    if (it == drops_.end()) return std::nullopt;
    ItemDrop drop = std::move(*it);
    drops_.erase(it);
    return drop;
}

bool ItemDropBook::waiting(int16_t request) const {
    return std::any_of(drops_.begin(), drops_.end(), [&](const ItemDrop& d) { return d.request == request; });
}

void ItemDropBook::clear() {
    drops_.clear();
    counter_ = 0;
}

bool pileFreeTile(const MovementGrid& grid, int x, int y) {
    if (!grid.created || !grid.inside(x, y)) return false;
    const GridCell* cell = grid.cellAt(x, y, 0);
    // A set bit among the low three of the terrain block is enough to rule the tile out.
    return cell && !cell->groundItem && (cell->terrainBlock & 7) == 0;
}

bool findPileFreeTile(const MovementGrid& grid, int x, int y, int& outX, int& outY) {
    for (int ring = 0; ring <= kMaxDropRing; ++ring) {
        for (int ty = y - ring; ty <= y + ring; ++ty) {
            for (int tx = x - ring; tx <= x + ring; ++tx) {
                // Skips tiles inside the ring, which smaller rings already tried: for ring 2,
                // offset (1, 1) is skipped and (2, 1) is tested.
                if (std::max(std::abs(tx - x), std::abs(ty - y)) != ring) continue;
                if (pileFreeTile(grid, tx, ty)) {
                    outX = tx;
                    outY = ty;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace world
