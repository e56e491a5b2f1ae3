// An item census of one machine.
#include "datakit/item_census.h"

#include "net/item_records.h"
#include "rules/side_hero_record.h"
#include "world/feature.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace datakit {
namespace {

// Empty slots touch neither map. A filled slot counts by index, and again by tracking number only
// when slotUnique gives 0 or more, so a negative result means the item shows up under items alone.
void count(ItemCensus& census, const rules::ItemSlot& slot) {
    if (slot.empty()) return;
    ++census.items[slot.itemIndex()];
    const int number = net::slotUnique(slot);
    if (number >= 0) ++census.numbers[number];
}

}  // namespace

int ItemCensus::total() const {
    int sum = 0;
    for (const auto& [index, n] : items) sum += n;
    return sum;
}

std::vector<int> ItemCensus::doubledNumbers() const {
    std::vector<int> out;
    // The map is walked in key order, so the result comes out ascending, with each doubled number
    // listed once however many places claim it.
    for (const auto& [number, n] : numbers)
        if (n > 1) out.push_back(number);
    return out;
}

// Two slots of item 5, one of them numbered 7, give "items: 5x2 numbers: 7x1". Sorted keys make
// equal censuses print equal text.
std::string ItemCensus::describe() const {
    std::string out = "items:";
    for (const auto& [index, n] : items) out += " " + std::to_string(index) + "x" + std::to_string(n);
    out += " numbers:";
    for (const auto& [number, n] : numbers) out += " " + std::to_string(number) + "x" + std::to_string(n);
    return out;
}

ItemCensus takeItemCensus(std::span<const rules::ItemSlot> extra) {
    ItemCensus census;
    // Without a world or a made pool the piles are skipped, and the hero places and extra slots
    // still count.
    if (world::WorldState* world = world::currentWorld()) {
        if (world::ObjectPool* pool = world->poolIfMade()) {
            for (int i = 0; i < pool->items.capacity(); ++i) {
                if (!pool->items.slotInUse(i)) continue;
                for (const rules::ItemSlot& s : pool->items.slot(i)->record.slots) count(census, s);
            }
        }
    }
    for (int side = 0; side < 7; ++side)
        for (const rules::ItemSlot& s : rules::sideHeroRecord(side).equipment) count(census, s);
    for (const rules::ItemSlot& s : extra) count(census, s);
    return census;
}

}  // namespace datakit
