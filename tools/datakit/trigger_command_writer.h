#pragma once
// Payloads of the scenario triggers' action commands (450-464), little-endian as they travel;
// the values are written as given (no checks), so tests and fuzz seeds can carry values out of
// range.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 450, 3 bytes: side (16-bit), byte 1 won / 0 defeated.
std::vector<uint8_t> sideOutcomePayload(int side, int won);
// 451, 10 bytes: side and four resource amounts (16-bit each).
std::vector<uint8_t> giveResourcesPayload(int side, int g, int m, int s, int c);
// 452, 2 bytes: the switch word.
std::vector<uint8_t> triggerSwitchesPayload(int word);
// 453, 6 bytes: first value, side, second value (16-bit each).
std::vector<uint8_t> playerTriggerActionPayload(int firstValue, int side, int secondValue);
// 454, 10 bytes: feature table index (16-bit), tile x and y (32-bit).
std::vector<uint8_t> spawnFeaturePayload(int featureIndex, int32_t x, int32_t y);
// 455, 7 bytes: side, mana (16-bit), byte 1 = the side's hero, unit id (16-bit).
std::vector<uint8_t> addManaPayload(int side, int mana, int toHero, int32_t unitId);
// 456, 3 bytes: byte 1 = with lightning, strength (16-bit).
std::vector<uint8_t> startRainPayload(int lightning, int strength);
// 457, 1 byte: 1 as sent; the receiver does not read it.
std::vector<uint8_t> lightningPayload(int value = 1);
// 458, 3 bytes: byte 1 = nightfall, 0 = daybreak; step length (16-bit).
std::vector<uint8_t> dayNightPayload(int toNight, int stepLength);
// 459, 45 bytes: confirm byte, action slot, trigger index (32-bit), parameter, action type
// (16-bit), the message name in 30 bytes (the given bytes, cut at 30, zero-padded), side.
std::vector<uint8_t> messageWindowPayload(int confirm, int32_t actionSlot, int32_t triggerIndex, int parameter,
                                          int actionType, const std::string& name, int side);
// 460, 8 bytes: trigger index, action slot (32-bit).
std::vector<uint8_t> triggerCallPayload(int32_t triggerIndex, int32_t actionSlot);
// 461, 11 bytes: tile x, y (32-bit), byte 1 = scroll, side (16-bit).
std::vector<uint8_t> moveViewPayload(int32_t x, int32_t y, int scroll, int side);
// 462, 14 bytes: tile x, y, radius (32-bit), side (16-bit).
std::vector<uint8_t> revealAreaPayload(int32_t x, int32_t y, int32_t radius, int side);
// 463, 7 bytes: trigger index (32-bit), fired byte, fired count (16-bit).
std::vector<uint8_t> triggerFiredPayload(int32_t triggerIndex, int firedByte, int firedCount);
// 464, 6 bytes: seconds (32-bit), trigger index (16-bit).
std::vector<uint8_t> countdownAddPayload(int32_t seconds, int triggerIndex);

}  // namespace datakit
