/*
 * Turns player and game state values into command payloads. Each function fills a fresh byte
 * vector, and the order of its write calls is the layout, so moving a line changes the format.
 * Only the fields are written, with no command number or length in front, and values are narrowed
 * to their field without a range check.
 */
#include "datakit/player_command_writer.h"

#include <algorithm>
#include <cstddef>

#include "platform/byte_io.h"

namespace datakit {
namespace {

// Keeps the low 16 bits: -1 stays -1, but 40000 becomes -25536.
int16_t word(int value) { return static_cast<int16_t>(value); }

}  // namespace

std::vector<uint8_t> hostChangedPayload(int32_t playerIndex) {
    std::vector<uint8_t> payload;
    platform::ByteWriter(payload).i32(playerIndex);
    return payload;
}

std::vector<uint8_t> resourceAmountsPayload(int side, const std::array<int, 4>& byResource) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(word(side));
    out.i16(word(byResource[0]));
    // Resource 3 goes before resource 2. For side 1 and amounts {10, 20, 30, 40} the words are 1,
    // 10, 20, 40, 30.
    out.i16(word(byResource[1]));
    out.i16(word(byResource[3]));
    out.i16(word(byResource[2]));
    return payload;
}

std::vector<uint8_t> wordPayload(int value) {
    std::vector<uint8_t> payload;
    platform::ByteWriter(payload).i16(word(value));
    return payload;
}

// The braces give a list of one element, so this is a single zero byte, not an empty payload.
std::vector<uint8_t> allReadyPayload() { return {0}; }

std::vector<uint8_t> resourceStockPayload(int side, const std::array<int, 4>& stocks) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(side));
    // Here the stocks keep their array order, unlike in resourceAmountsPayload, and the side takes
    // one byte instead of a word.
    for (int stock : stocks) out.i16(word(stock));
    return payload;
}

std::vector<uint8_t> mineAmountsPayload(int side, const std::vector<int>& ids, const std::vector<int>& amounts) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(side));
    // Always four ids, then four amounts; extra entries are dropped. Ids {7, 9} with amounts {500}
    // give 7, 9, -1, -1, then 500, 0, 0, 0.
    for (size_t i = 0; i < 4; ++i) out.i16(word(i < ids.size() ? ids[i] : -1));
    for (size_t i = 0; i < 4; ++i) out.i16(word(i < amounts.size() ? amounts[i] : 0));
    return payload;
}

std::vector<uint8_t> timerStatePayload(const std::array<int, 36>& counters, bool shown, int32_t duration,
                                       int32_t elapsed) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    for (int counter : counters) out.i16(word(counter));
    out.u8(shown ? 1 : 0);
    out.i32(duration);
    out.i32(elapsed);
    return payload;
}

std::vector<uint8_t> playerStatisticsPayload(const std::array<int, 4>& amounts, int side, int selector) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    // Unsigned words, so amounts up to 65535 keep their value, where word() would turn those above
    // 32767 negative.
    for (int amount : amounts) out.u16(static_cast<uint16_t>(amount));
    out.i16(word(side));
    out.i16(word(selector));
    return payload;
}

std::vector<uint8_t> playerNamePayload(const std::string& name, int side, int32_t value) {
    // The name field is exactly 20 bytes. "Anna" is followed by 16 zeros, while a name of 20 or
    // more bytes is cut and has no closing zero.
    std::vector<uint8_t> payload(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(name.size(), 20)));
    payload.resize(20, 0);
    platform::ByteWriter out(payload);
    out.i16(word(side));
    out.i16(word(value));
    return payload;
}

std::vector<uint8_t> playerTypePayload(int side, int type) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(word(side));
    out.i16(word(type));
    return payload;
}

std::vector<uint8_t> victoryCounterPayload(int side, int operation, int value) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i16(word(side));
    out.i16(word(operation));
    out.i16(word(value));
    return payload;
}

}  // namespace datakit
