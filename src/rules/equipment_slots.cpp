/*
 * Decides which items fit which of a hero's slots and counts or searches what the hero holds.
 * wornSlotForClass maps an item class to its slot, and the fitting checks build on it. The hero
 * functions read the record's slots and change nothing, so placing an item is left to the caller.
 */
#include "rules/equipment_slots.h"

#include "rules/hero_record.h"
#include "rules/item_table.h"

namespace rules {

ItemSlot makeItemSlot(int16_t index) {
    ItemSlot slot;
    // Without the uint16_t cast, -1 would fill all 32 bits; with it the upper half stays 0, and
    // itemIndex() still reads back -1.
    slot.values[0] = static_cast<uint16_t>(index);  // zero-extended
    return slot;
}

int wornSlotForClass(int itemClass) {
    switch (itemClass) {
        case 0: case 1: return 2;
        case 2: case 3: return 1;
        case 4: case 8: return 3;
        case 5: case 10: return 4;
        case 6: case 7: return 0;
        case 9: return 6;
        default: return -1;
    }
}

bool itemClassFitsSlot(int itemClass, int slotType) {
    if (slotType > 6) return true;
    const int worn = wornSlotForClass(itemClass);
    if (worn < 0) return false;
    // Slots 4 and 5 take the same classes, but wornSlotForClass names just 4, so 5 is accepted
    // here.
    return slotType == worn || (worn == 4 && slotType == 5);
}

bool itemFitsSlot(int itemIndex, int slotType) {
    if (itemIndex < 1 || slotType > 6) return true;
    return itemClassFitsSlot(itemTable().itemClass(itemIndex), slotType);
}

bool hasEquippedItem(const HeroRecord& record, int itemIndex) {
    for (int k = 0; k < kEquipmentSlots; ++k) {
        if (record.equipment(k).itemIndex() == itemIndex) return true;
    }
    return false;
}

bool hasFreeEquipmentSlot(const HeroRecord& record) { return countEquippedItems(record) < kEquipmentSlots; }

bool canTakeItem(const HeroRecord& record, int itemIndex) {
    // The pack slots come first because they need no fitting check.
    for (int k = kWornSlots; k < kEquipmentSlots; ++k) {
        if (record.equipment(k).empty()) return true;
    }
    for (int k = 0; k < kWornSlots; ++k) {
        if (record.equipment(k).empty() && itemFitsSlot(itemIndex, k)) return true;
    }
    return false;
}

int countEquippedItems(const HeroRecord& record) {
    int count = 0;
    for (int k = 0; k < kEquipmentSlots; ++k) count += record.equipment(k).empty() ? 0 : 1;
    return count;
}

}  // namespace rules
