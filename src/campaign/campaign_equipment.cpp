// Placeholder bodies: the equipment screen is being built.
#include "campaign/campaign_equipment.h"

namespace campaign {

void openEquipment() {}
void installEquipmentScreen() {}

}  // namespace campaign
