#pragma once
// Payloads of the id repair between the host and its guests, little-endian as they travel: 320
// (a question about an id), 322 (an id's slot state: its death), 254 and 275 (a unit or building
// sent again).
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 5 bytes: the id, the kind of question (1: the asker has no such id, 0: its owner side).
std::vector<uint8_t> idQueryPayload(int32_t id, uint8_t kind);
// 10 bytes: the id, the sender's death time of it (-1: free or alive there), the killer (-1).
std::vector<uint8_t> idSlotStatePayload(int32_t id, int32_t deathTime, int16_t killerId = -1);
// 162 bytes: a unit of a type code on a side at a world pixel with its hit points, and the
// sender's real-time stamp.
std::vector<uint8_t> unitResentPayload(int32_t id, int side, const std::string& code, int x, int y, int hitPoints,
                                       uint32_t stamp);
// 161 bytes: a building likewise.
std::vector<uint8_t> buildingResentPayload(int32_t id, int side, const std::string& code, int x, int y,
                                           int hitPoints, uint32_t stamp);

}  // namespace datakit
