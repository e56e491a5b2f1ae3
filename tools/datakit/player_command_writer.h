#pragma once
// Payloads of the player, session and world-state commands, little-endian as they travel; the
// values are written as given (no checks), so tests and fuzz seeds can carry values out of range.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 8 during play, 4 bytes: the new host's player index (32-bit).
std::vector<uint8_t> hostChangedPayload(int32_t playerIndex);
// 509 and 510, 10 bytes: side, then the amounts of resources 0, 1, 3 and 2 (16-bit each).
std::vector<uint8_t> resourceAmountsPayload(int side, const std::array<int, 4>& byResource);
// 511 (weather kind), 512 (player index), 540 (side), 541 (building id): one 16-bit value.
std::vector<uint8_t> wordPayload(int value);
// 513, 1 byte: 0.
std::vector<uint8_t> allReadyPayload();
// 530, 9 bytes: side byte, four 16-bit stocks of resources 0-3.
std::vector<uint8_t> resourceStockPayload(int side, const std::array<int, 4>& stocks);
// 531, 17 bytes: side byte, four 16-bit building ids (-1 past the given ones), four amounts.
std::vector<uint8_t> mineAmountsPayload(int side, const std::vector<int>& ids, const std::vector<int>& amounts);
// 533, 81 bytes: 36 16-bit counters (six groups of players 0-5), the shown byte, duration and
// elapsed (32-bit ms).
std::vector<uint8_t> timerStatePayload(const std::array<int, 36>& counters, bool shown, int32_t duration,
                                       int32_t elapsed);
// 598, 12 bytes: four unsigned 16-bit amounts of resources 0-3, side, selector.
std::vector<uint8_t> playerStatisticsPayload(const std::array<int, 4>& amounts, int side, int selector);
// 599, 24 bytes: the name's first 20 bytes (zeros after a shorter one, none after a longer one),
// side, value (16-bit each).
std::vector<uint8_t> playerNamePayload(const std::string& name, int side, int32_t value);
// 601, 4 bytes: side, player type.
std::vector<uint8_t> playerTypePayload(int side, int type);
// 602, 6 bytes: side, operation, value.
std::vector<uint8_t> victoryCounterPayload(int side, int operation, int value);

}  // namespace datakit
