#pragma once
// The handlers of the game commands that change a building's side: 260 (buildings handed to a
// side; only the host answers, with a 323 for each building), 323 (a change of side, from the
// host) and 541 (a conversion has started: the owners of its targets are warned).
#include <cstdint>

namespace net {

void handBuildingsToSide(const uint8_t* payload, uint32_t length, int32_t sender);
void applyBuildingSide(const uint8_t* payload, uint32_t length, int32_t sender);
void applyConversionWarning(const uint8_t* payload, uint32_t length, int32_t sender);
void registerBuildingCommandHandlers();

// The 10-byte change of side the host sends for one building (323): id, new side, time stamp.
void sendBuildingSide(int32_t id, int side);

// 260: the new side, the number of ids (at most 8), whether every machine acts (1, a side that
// leaves the game) or only the host (0), then eight 16-bit ids.
struct HandBuildingsCommand {
    int newSide = 0;
    int count = 0;
    uint8_t everyMachine = 0;
    int32_t ids[8] = {};
};
HandBuildingsCommand unpackHandBuildings(const uint8_t* payload, uint32_t length, bool& ok);

}  // namespace net
