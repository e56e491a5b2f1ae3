#pragma once
// The equipment screen: the hero's items moved between worn, carried and storage slots by picking
// one slot and then another.
#include <cstdint>

#include "ui/interface_event.h"

namespace campaign {

constexpr int kEquipmentWindow = 383;
constexpr int kEquipmentX = 0, kEquipmentY = 30;
constexpr int kEquipmentDepth = 30000;

// Controls.
constexpr int kEquipmentCloseButton = 374;
constexpr int kEquipmentBackground = 246;
constexpr int kEquipmentBackgroundIndex = 50;
constexpr int kTallSlotButton = 431;    // slots 1-3 and 7-22, by slot number
constexpr int kSquareSlotButton = 432;  // slots 0, 4, 5 and 6
constexpr int kEquipmentDraw = 21566;
constexpr int kEquipmentHelpPage = 6;
constexpr int kEquipmentStatusGroup = 343;  // 0 the title, 1 the status line

// The hero's slots on the screen: 0-6 worn, 7-10 carried, 11-22 storage.
constexpr int kEquipmentScreenSlots = 23;
constexpr int kFirstCarriedSlot = 7;
struct SlotBox {
    int x, y, width, height;  // relative to the window
};
const SlotBox& equipmentSlotBox(int slot);
bool tallSlot(int slot);
int slotButton(int slot);

struct EquipmentScreen {
    int16_t picked = -1;
    int16_t hovered = -1;
    uint8_t targets[kEquipmentScreenSlots] = {};
    int frame = 0;  // 0-7
    int blink = 0;  // 0-149
};
EquipmentScreen& equipmentScreen();

void openEquipment();
int equipmentEvents(ui::InterfaceEvent& event);
// Every target mark cleared; a slot's button enabled when the slot holds an item.
void showEquipmentSlots();
// The slots that can exchange with the picked one marked and enabled, every other disabled.
void showSwapTargets();
// Whether the picked slot's item and slot c's can change places.
bool canSwapSlots(int a, int c);
// Exchanges the whole slots (item and the values that belong to it).
void swapItemSlots(int a, int b);
void drawEquipment();

// Registers the painter and fills the equipment opener.
void installEquipmentScreen();

}  // namespace campaign
