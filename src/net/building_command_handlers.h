#pragma once
// The handlers of the game commands that change a building's side or finish its construction:
// 260 (the buildings a conversion takes; the host answers with a 323 for each building that may
// still be converted), 323 (a change of side, from the host), 541 (a conversion has started:
// the owners of its targets are warned) and 273 (a construction is complete, from the host).
#include <cstdint>

namespace net {

void applyConvertBuildings(const uint8_t* payload, uint32_t length, int32_t sender);
void applySideChange(const uint8_t* payload, uint32_t length, int32_t sender);
void applyConversionWarning(const uint8_t* payload, uint32_t length, int32_t sender);
void applyConstructionComplete(const uint8_t* payload, uint32_t length, int32_t sender);
void registerBuildingCommandHandlers();

// The 10-byte change of side the host sends for one building: id, new side, time stamp.
void sendSideChange(int32_t id, int side);

}  // namespace net
