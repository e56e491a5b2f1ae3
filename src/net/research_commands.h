#pragma once
// Research reaching every machine (command 251, 16 bytes, to all, guaranteed and run here too):
//
//   0: s32 building id, 4: s32 player, 8: u32 code, 12: s16 value 1, 14: s16 value 2
//
// A finished research names its building and the building's exit tile; every machine applies
// it to the player (rules::applyUpgrade). The same command with no building (-1) and a unit
// type in place of the research (and the values 0) carries a player's pick of the unit choice that research
// "PQKN" opened on the player's machine; every machine puts the type into the player's next free
// chosen slot (rules::takeChosenUnit), so that all of them agree. Either is taken only from the
// machine that runs the player.
#include <array>
#include <cstdint>

#include "rules/type_code.h"

namespace net {

constexpr uint16_t kResearchDoneCode = 251;
constexpr uint32_t kResearchDoneBytes = 16;
constexpr int32_t kUnitPickBuilding = -1;

struct ResearchDoneCommand {
    int32_t buildingId = kUnitPickBuilding;
    int32_t player = 0;
    rules::TypeCode code = 0;
    int16_t value1 = 0, value2 = 0;
};
std::array<uint8_t, kResearchDoneBytes> packResearchDone(const ResearchDoneCommand& command);
// False for a payload of another length.
bool unpackResearchDone(const uint8_t* payload, uint32_t length, ResearchDoneCommand& command);

// The player's pick of an offered unit type, to every machine (this one included).
void sendUnitPick(int player, rules::TypeCode code);

void applyResearchDone(const uint8_t* payload, uint32_t length, int32_t sender);  // 251

void registerResearchCommands();

}  // namespace net
