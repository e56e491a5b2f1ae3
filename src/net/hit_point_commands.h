#pragma once
// The handlers of the hit-point commands the host sends: 312 (a blow's result, for a unit or a
// building), 506 (healing) and 508 (healing that also cures poison and disease). The host applies
// every 312; the other machines take only values stamped newer than the last one they accepted
// for the object. Every id must be in step with the host's (attacker first, then target) and
// every object must still belong to the side the command names; otherwise nothing happens.
#include <cstdint>

namespace net {

void applyHitPoints(const uint8_t* payload, uint32_t length, int32_t sender);
void applyUnitHitPointsStamped(const uint8_t* payload, uint32_t length, int32_t sender);
void applyUnitRestore(const uint8_t* payload, uint32_t length, int32_t sender);
void registerHitPointCommands();

// The healed value 506 carries in the twelve bits above the side: the value in 0..maximum
// nearest the current hit points whose low twelve bits are `bits`.
int16_t unpackHealedHitPoints(uint16_t bits, int current, int maximum);

}  // namespace net
