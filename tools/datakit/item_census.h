#pragma once
// An item census of one machine: every item in a pile's four places and in the sides' hero
// places, by item index, and every tracking number with the number of places that claim it.
// Taken with a machine's world installed; the census before and after a round of item commands
// shows nothing lost or doubled, and machines compare theirs. Extra slots (an open window's
// working ground places, the host's taken items) may be counted in.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "rules/equipment_slots.h"

namespace datakit {

struct ItemCensus {
    std::map<int, int> items;    // item index -> how many places hold it
    std::map<int, int> numbers;  // tracking number (0 up) -> how many places claim it
    bool operator==(const ItemCensus&) const = default;

    int total() const;
    // The tracking numbers claimed by more than one place.
    std::vector<int> doubledNumbers() const;
    std::string describe() const;
};

// The census of the installed world's piles (hidden ones too: their places hold their items
// until they are taken out) and of the hero places of sides 0-6, plus `extra`.
ItemCensus takeItemCensus(std::span<const rules::ItemSlot> extra = {});

}  // namespace datakit
