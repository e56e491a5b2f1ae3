#pragma once
// Payloads of the hero record and item commands, little-endian as they travel; the values are
// written as given (no checks), so tests and fuzz seeds can carry values out of range.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/equipment_slots.h"

namespace datakit {

// The fields 300 carries, in payload order.
struct SideHeroFields {
    int16_t side = 0;
    std::string name;  // written into 20 bytes as given (cut at 20, no terminator forced)
    int16_t value20 = 0, value24 = 0;
    int32_t value388 = 0;
    uint8_t value392 = 0;
    int16_t attributes[4] = {};
    int16_t values398[7] = {};
    int16_t block320[17] = {};  // 13 of them in the earlier revision
    int16_t value354 = 0, value356 = 0;
    int32_t experience = 0;
    int16_t level = 0;
    int16_t value62 = 0, value60 = 0;
    int32_t value44 = 0;
    int16_t value382 = 0, value384 = 0, value386 = 0;
    uint8_t skills[80] = {};  // the ten 8-byte skill entries
};
// 300: 345 bytes, or 337 with the earlier revision's block of 13 values.
std::vector<uint8_t> sideHeroRecordPayload(const SideHeroFields& fields, bool earlierRevision);
// 700, 32 bytes: side, four attributes, ten skill levels, level.
std::vector<uint8_t> heroStatsPayload(int side, const std::vector<int>& attributes, const std::vector<int>& skillLevels,
                                      int level);

// 400, 15 bytes.
std::vector<uint8_t> itemFromTablePayload(int itemIndex, int holderKind, int32_t holderId, int unique, int slot,
                                          int count);
// 401, 32 bytes; the figure values are written when `figure` is set (byte 19 then 1).
struct PileFigureValues {
    int pixelX = 0, pixelY = 0, state = 0, direction = 0, frame = 0;
};
std::vector<uint8_t> itemPilePayload(int32_t x, int32_t y, int32_t pileId, bool hostCreated, int value, int side,
                                     const PileFigureValues* figure = nullptr);
// 401, 32 bytes, as a machine asks the host for a pile for items it keeps: id -1, the request
// number and the asking side, byte 13 the conjured mark, byte 18 1, the figure's direction 4 at 28.
std::vector<uint8_t> pileRequestPayload(int32_t x, int32_t y, int request, int side, bool conjured);
// 402, 19 bytes: target (pile flag, id, slot, side), the unique number, request flag, count.
std::vector<uint8_t> itemTransferPayload(bool targetIsPile, int32_t targetId, int slot, int side, int unique,
                                         bool request, int count);
// 403, 36 bytes.
struct PutItemFields {
    rules::ItemSlot item;
    int unique = -1;
    int slot = 0;
    int32_t holderId = 0;
    bool holderIsPile = true;
    bool keepUnique = false;
    int count = 1;
    int side = 0;
    bool writeHeroRecord = false;
};
std::vector<uint8_t> putItemPayload(const PutItemFields& fields);
// 404, 11 bytes.
std::vector<uint8_t> takeItemPayload(bool holderIsPile, int32_t holderId, int slot, int answer, int count);
// 405, 7 bytes; 406, 5; 407, 6; 408, 10; 409, 2.
std::vector<uint8_t> pileHiddenPayload(bool hide, int32_t pileId, int answer);
std::vector<uint8_t> pileValuePayload(int value, int32_t pileId);
std::vector<uint8_t> pileCountPayload(int32_t pileId, int count);
std::vector<uint8_t> dropItemsPayload(int side, int32_t x, int32_t y);
std::vector<uint8_t> clearCarriedPayload(int side);

// An item slot of an item with a unique number (offset 6) and the value at 4.
rules::ItemSlot itemSlotOf(int itemIndex, int unique, int value4 = 0);

}  // namespace datakit
