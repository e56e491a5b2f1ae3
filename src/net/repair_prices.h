#pragma once
// The price of repairing a building, a rule every machine computes alike: the repair window
// offers it, and the receivers of command 274 compute it again from the hit points the command
// restores, its fast flag, the building's type and the side's "PMAS", and drop a command whose
// costs or time differ (`repairCommandValid`).
#include <cstdint>

#include "net/building_life_records.h"

namespace world {
class Building;
}

namespace net {

// What a repair costs (resources r0-r3) and takes (seconds), normal and fast. The defaults stand
// for a building without a known type.
struct RepairPrices {
    int16_t normalCost[4] = {1000, 1000, 1000, 1000};
    int16_t fastCost[4] = {2000, 2000, 2000, 2000};
    int16_t normalTime = 120;
    int16_t fastTime = 60;
};

// The prices for a building standing at `current` of its maximum hit points. False, with the
// defaults left in place, for a building without a known type or without hit points (a maximum
// of 0 offers no repair).
bool repairPricesAt(const world::Building& building, int current, RepairPrices& out);
// The same at the building's current hit points; false for no building.
bool repairCosts(const world::Building* building, RepairPrices& out);

// The payload of command 274, little-endian: building id (s32), sender's side, 1 fast or 0
// normal, hit points to restore, seconds, then the costs in r0-r3 (s16 each).
using RepairCommand = StartRepairCommand;
// The command for one option of a building (fast or normal) from the side.
RepairCommand makeRepairCommand(const world::Building& building, int side, bool fast);
// Whether a received command asks what its building's repair costs: a fast flag of 0 or 1, hit
// points that neither exceed what is missing nor are 0, and costs and time as computed here.
bool repairCommandValid(const world::Building& building, const RepairCommand& command);

}  // namespace net
