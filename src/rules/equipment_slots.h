#pragma once
// The holding of one item by a hero, a pack, a reward or a treasure, and the rule of which item
// class may be worn in which of a hero's seven worn slots.
#include <cstdint>

namespace rules {

struct HeroRecord;

// Sixteen bytes, four 32-bit little-endian values; the item index is the signed 16-bit value at
// the start (0: empty).
struct ItemSlot {
    static constexpr int kSize = 16;
    uint32_t values[4] = {};

    int16_t itemIndex() const { return static_cast<int16_t>(values[0] & 0xFFFFu); }
    void setItemIndex(int16_t index) {
        values[0] = (values[0] & 0xFFFF0000u) | static_cast<uint16_t>(index);
    }
    bool empty() const { return itemIndex() == 0; }
    bool operator==(const ItemSlot&) const = default;
};

// The slot {index, 0, 0, 0}.
ItemSlot makeItemSlot(int16_t index);

constexpr int kEquipmentSlots = 11;  // 0-6 worn, 7-10 pack
constexpr int kWornSlots = 7;

// The worn slot type for an item class (0 to 6), -1 for a class that no worn slot takes; classes
// 5 and 10 fit slot types 4 and 5, this answers 4.
int wornSlotForClass(int itemClass);
bool itemClassFitsSlot(int itemClass, int slotType);
// True when the item may go into that slot type; always true for an index below 1 or a slot type
// above 6 (the pack).
bool itemFitsSlot(int itemIndex, int slotType);

bool hasEquippedItem(const HeroRecord& record, int itemIndex);
bool hasFreeEquipmentSlot(const HeroRecord& record);
// A free pack slot, or else a free worn slot that fits the item.
bool canTakeItem(const HeroRecord& record, int itemIndex);
int countEquippedItems(const HeroRecord& record);

}  // namespace rules
