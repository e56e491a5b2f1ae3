#pragma once
// Scenario files for the setup room's file transfer, kept in the demo set's "Transfer" folder so
// that the scenario list does not show them: another version of Two Rivers (same name, another
// checksum), Two Rivers with locked sides and editor settings, and a small file of exactly 2004
// bytes (two full pieces of 1002 bytes and an empty third).
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr const char* kTransferFolder = "Transfer";
inline constexpr const char* kLockedRiversTitle = "Locked Rivers";
inline constexpr const char* kEvenWordsTitle = "Even Words";
inline constexpr size_t kEvenWordsBytes = 2004;
// Locked Rivers: sides 0 and 1 lock race, team, handicap and computer level; side 0 carries the
// editor settings 1 and 2, side 1 the settings 2 and 1.
inline constexpr uint8_t kLockedRiversSettings[2][2] = {{1, 2}, {2, 1}};

// A scenario file's bytes with a header field or side record changed and the checksum made
// again (the file's 32-bit words XOR to zero).
std::vector<uint8_t> withFreshChecksum(std::vector<uint8_t> file);
// The 2004-byte file: a header for 64 x 64 tiles and two sides, then a byte pattern.
std::vector<uint8_t> evenWordsScenarioBytes();
// From the demo set's Two Rivers: the other version and the locked map.
std::vector<uint8_t> otherRiversBytes(const std::vector<uint8_t>& twoRivers);
std::vector<uint8_t> lockedRiversBytes(const std::vector<uint8_t>& twoRivers);

// Writes the three files into folder/Transfer (Two Rivers must be written).
bool writeTransferScenarios(const std::string& folder);

}  // namespace datakit
