#pragma once
// Payloads of the building and removal commands a peer sends: 260 (buildings handed to a side),
// 323 (a change of side), 541 (a conversion's warning), 273 (a finished construction), 507 (a
// removal), 600 (a destruction), 261 (a unit's conversion start) and 251 (a finished research, or a
// player's pick of an offered unit type), little-endian as they travel.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 19 bytes: the new side, the number of ids (at most 8), byte 2 (1: every machine acts, a side
// left; 0: the host alone), then eight 16-bit ids (the first `ids.size()` of them used).
std::vector<uint8_t> convertBuildingsPayload(int side, const std::vector<int32_t>& ids, uint8_t reason = 0);
// 10 bytes: the building id (32-bit), the new side (16-bit), a time stamp.
std::vector<uint8_t> sideChangePayload(int32_t id, int side, uint32_t stamp = 0);
// 2 bytes: the converting building's id.
std::vector<uint8_t> conversionWarningPayload(int32_t id);
// 14 bytes: the building id, its side (32-bit each), its hit points (16-bit), a time stamp.
std::vector<uint8_t> constructionCompletePayload(int32_t id, int side, int hitPoints, uint32_t stamp = 0);

// 3 bytes: the object id (16-bit), then the side in bits 0-3 and the flags (bits 4-7) of byte 2.
std::vector<uint8_t> removeObjectPayload(int32_t id, int side, uint8_t flags);
// 8 bytes: the object id and the killer's (-1 none), 32-bit each.
std::vector<uint8_t> objectDestroyedPayload(int32_t id, int32_t killerId);
// 4 bytes: the unit id (16-bit), the low bytes of the tile x and y.
std::vector<uint8_t> conversionStartPayload(int32_t id, int tileX, int tileY);

// 16 bytes: the building id (-1: none, a unit pick), the player, the research code (or the picked
// unit type) as four letters, and two 16-bit values (the building's exit tile).
std::vector<uint8_t> researchDonePayload(int32_t buildingId, int32_t player, const std::string& code, int value1 = 0,
                                         int value2 = 0);

}  // namespace datakit
