#pragma once
// Payloads of the building commands a peer sends: 260 (a conversion's buildings), 323 (a change
// of side), 541 (a conversion's warning) and 273 (a finished construction), little-endian as
// they travel.
#include <cstdint>
#include <vector>

namespace datakit {

// 19 bytes: the new side, the number of ids, the reason byte (1: a side left), then eight 16-bit
// ids (the first `ids.size()` of them used, at most 8).
std::vector<uint8_t> convertBuildingsPayload(int side, const std::vector<int32_t>& ids, uint8_t reason = 0);
// 10 bytes: the building id (32-bit), the new side (16-bit), a time stamp.
std::vector<uint8_t> sideChangePayload(int32_t id, int side, uint32_t stamp = 0);
// 2 bytes: the converting building's id.
std::vector<uint8_t> conversionWarningPayload(int32_t id);
// 14 bytes: the building id, its side (32-bit each), its hit points (16-bit), a time stamp.
std::vector<uint8_t> constructionCompletePayload(int32_t id, int side, int hitPoints, uint32_t stamp = 0);

}  // namespace datakit
