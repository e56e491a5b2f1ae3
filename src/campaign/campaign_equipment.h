#pragma once
// The equipment screen: the hero's items moved between worn, carried and storage slots by picking
// one slot and then another.
namespace campaign {

constexpr int kEquipmentWindow = 383;

void openEquipment();

// Registers the painter and fills the equipment opener.
void installEquipmentScreen();

}  // namespace campaign
