/*
 * Encodes the arguments of trigger action commands as byte payloads. Each function appends its
 * fields to a fresh vector through a ByteWriter, and the order of the calls is the layout, with no
 * names, lengths or padding between fields. Moving a call or changing its width therefore changes
 * what a receiver reads. Values are narrowed to the field's width without a range check.
 */
#include "datakit/trigger_command_writer.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace datakit {
namespace {

// Keeps the low 16 bits: 40000 becomes -25536 and 70000 becomes 4464.
int16_t word(int value) { return static_cast<int16_t>(value); }

}  // namespace

std::vector<uint8_t> sideOutcomePayload(int side, int won) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(word(side));
    // Only the low byte travels, so 256 would be written as 0.
    out.u8(static_cast<uint8_t>(won));
    return payload;
}

std::vector<uint8_t> giveResourcesPayload(int side, int g, int m, int s, int c) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The list order is the field order: five words, 10 bytes.
    for (int value : {side, g, m, s, c}) out.i16(word(value));
    return payload;
}

std::vector<uint8_t> triggerSwitchesPayload(int switchWord) {
    std::vector<uint8_t> payload;
    // The writer is a temporary, but it appends to the vector it was given, so the bytes remain
    // after it is gone.
    platform::ByteWriter(payload).i16(word(switchWord));
    return payload;
}

std::vector<uint8_t> playerTriggerActionPayload(int firstValue, int side, int secondValue) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    for (int value : {firstValue, side, secondValue}) out.i16(word(value));
    return payload;
}

std::vector<uint8_t> spawnFeaturePayload(int featureIndex, int32_t x, int32_t y) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The index is cut to 16 bits while the tile coordinates keep all 32.
    out.i16(word(featureIndex));
    out.i32(x);
    out.i32(y);
    return payload;
}

std::vector<uint8_t> addManaPayload(int side, int mana, int toHero, int32_t unitId) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(word(side));
    out.i16(word(mana));
    out.u8(static_cast<uint8_t>(toHero));
    // The parameter is 32 bits wide but the field only 16: unit id 65537 would travel as 1.
    out.i16(word(unitId));
    return payload;
}

std::vector<uint8_t> startRainPayload(int lightning, int strength) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(lightning));
    out.i16(word(strength));
    return payload;
}

// The braces make a vector holding this one byte; parentheses would make the value a length.
std::vector<uint8_t> lightningPayload(int value) { return {static_cast<uint8_t>(value)}; }

// Shares the rain payload's layout, a byte and then a word, so a change to startRainPayload
// changes this command too.
std::vector<uint8_t> dayNightPayload(int toNight, int stepLength) { return startRainPayload(toNight, stepLength); }

std::vector<uint8_t> messageWindowPayload(int confirm, int32_t actionSlot, int32_t triggerIndex, int parameter,
                                          int actionType, const std::string& name, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(confirm));
    out.i32(actionSlot);
    out.i32(triggerIndex);
    out.i16(word(parameter));
    out.i16(word(actionType));
    // The field starts as zeros, so "Ford" is followed by 26 zero bytes. A name of 30 bytes or
    // more fills it and leaves no terminating zero.
    uint8_t field[30] = {};
    std::copy_n(name.begin(), std::min<size_t>(name.size(), sizeof field), field);
    out.bytes(field, sizeof field);
    out.i16(word(side));
    return payload;
}

std::vector<uint8_t> triggerCallPayload(int32_t triggerIndex, int32_t actionSlot) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // The trigger index goes first here, while messageWindowPayload writes the action slot first.
    out.i32(triggerIndex);
    out.i32(actionSlot);
    return payload;
}

std::vector<uint8_t> moveViewPayload(int32_t x, int32_t y, int scroll, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(x);
    out.i32(y);
    out.u8(static_cast<uint8_t>(scroll));
    out.i16(word(side));
    return payload;
}

std::vector<uint8_t> revealAreaPayload(int32_t x, int32_t y, int32_t radius, int side) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(x);
    out.i32(y);
    out.i32(radius);
    out.i16(word(side));
    return payload;
}

std::vector<uint8_t> triggerFiredPayload(int32_t triggerIndex, int firedByte, int firedCount) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(triggerIndex);
    out.u8(static_cast<uint8_t>(firedByte));
    out.i16(word(firedCount));
    return payload;
}

std::vector<uint8_t> countdownAddPayload(int32_t seconds, int triggerIndex) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(seconds);
    // The trigger index is a 16-bit word here, unlike the 32-bit one in triggerCallPayload and
    // triggerFiredPayload.
    out.i16(word(triggerIndex));
    return payload;
}

}  // namespace datakit
