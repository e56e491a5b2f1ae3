#pragma once
// Payloads of the start handshake, little-endian as they travel: 5000 (loaded) and 5002 (ready),
// 4 bytes each, and 5001 (the sender's retinue), 44 bytes.
#include <array>
#include <cstdint>
#include <vector>

namespace datakit {

// 5000 and 5002: byte 1, an unused byte, the sender's player number.
std::vector<uint8_t> playerStagePayload(int16_t player);
// 5001: as above, then the 8 retinue entry bytes and the 8 entry values.
std::vector<uint8_t> playerRetinuePayload(int16_t player, const std::array<uint8_t, 8>& flags,
                                          const std::array<int32_t, 8>& values);

}  // namespace datakit
