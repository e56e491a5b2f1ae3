#pragma once
// The payloads of the item commands and of the hero statistics, read and written field by field:
//   400 item from the table (15), 401 item pile (32), 402 item transfer (19), 403 put an item
//   into a slot (36), 404 take an item out of a slot (11), 405 hide a pile (7), 406 a pile's
//   value (5), 407 a pile's item count (6), 408 a fallen hero's items (10), 409 clear the carried
//   items (2), 700 hero statistics (32).
// Every unpack answers false for a payload of another length; the values are as they travelled
// and are checked by the handlers.
#include <array>
#include <cstdint>

#include "rules/equipment_slots.h"

namespace net {

constexpr uint16_t kItemFromTableCode = 400;
constexpr uint16_t kItemPileCode = 401;
constexpr uint16_t kItemTransferCode = 402;
constexpr uint16_t kPutItemCode = 403;
constexpr uint16_t kTakeItemCode = 404;
constexpr uint16_t kPileHiddenCode = 405;
constexpr uint16_t kPileValueCode = 406;
constexpr uint16_t kPileCountCode = 407;
constexpr uint16_t kDropItemsCode = 408;
constexpr uint16_t kClearCarriedCode = 409;

// The answer fields: a request to the host, the host's refusal (to the refused machine alone),
// and the host's acceptance of a take (404).
constexpr int16_t kItemRequest = -1;
constexpr int16_t kItemRefused = -2;
constexpr int16_t kTakeGranted = 1000;

struct ItemFromTableCommand {  // 400
    int16_t itemIndex = 0;
    uint8_t holderKind = 0;  // 1: an item pile
    int32_t holderId = 0;
    int16_t unique = -1;  // -1: the host assigns one
    int16_t slot = 0;
    uint8_t reserved[2] = {};
    int16_t count = 0;  // of the pile afterwards
};

struct ItemPileCommand {  // 401
    int32_t x = 0, y = 0;  // tile
    int32_t pileId = -1;   // -1: the host assigns one
    uint8_t hostCreated = 0;  // the host made the pile itself and ignores the command
    uint8_t reserved13 = 0;
    int16_t value = 0;  // the quest step the pile belongs to, less one
    int16_t side = 0;
    uint8_t reserved18 = 0;
    uint8_t figureGiven = 0;  // the figure values below are given
    int16_t pixelX = 0;       // the figure's pixel offset in its tile
    uint8_t reserved22[2] = {};
    int16_t pixelY = 0;
    int16_t state = 0, direction = 0, frame = 0;  // the figure's start values
};

struct ItemTransferCommand {  // 402
    uint8_t targetIsPile = 0;
    int32_t targetId = 0;  // pile id or the id of a side's hero unit
    int16_t slot = 0;      // in the target
    uint8_t byte7 = 0;
    int16_t side = 0;  // the target side when it is a hero
    int16_t value10 = 0;
    int16_t unique = 0;  // the item moved
    uint8_t request = 0;
    int16_t value15 = 0;
    int16_t count = 0;  // of the target pile afterwards
};

struct PutItemCommand {  // 403
    rules::ItemSlot item;
    int16_t unique = -1;  // -1: the host assigns one
    int16_t slot = 0;
    int32_t holderId = 0;  // pile id, or the id of a side's hero unit
    uint8_t holderIsPile = 0;
    uint8_t keepUnique = 0;  // the unique number is the one at offset 6 of the item
    int16_t count = 0;       // of the pile afterwards
    uint8_t reserved28[4] = {};
    uint8_t byte32 = 0;
    int16_t side = 0;
    uint8_t writeHeroRecord = 0;  // start equipment: a slot 0-10 of the hero of the side at 33
};

struct TakeItemCommand {  // 404
    uint8_t holderIsPile = 0;
    int32_t holderId = 0;
    int16_t slot = 0;
    int16_t answer = 0;  // -1 a request to the host, 1000 granted, -2 refused
    int16_t count = 0;   // of the pile afterwards
};

struct PileHiddenCommand {  // 405
    uint8_t hide = 0;
    int32_t pileId = 0;
    int16_t answer = 0;  // -1 a request to the host (a take), -2 refused
};

struct PileValueCommand {  // 406
    uint8_t value = 0;
    int32_t pileId = 0;
};

struct PileCountCommand {  // 407
    int32_t pileId = 0;
    int16_t count = 0;
};

struct DropItemsCommand {  // 408
    int16_t side = -1;  // -1: one random treasure
    int32_t x = 0, y = 0;
};

struct HeroStatsCommand {  // 700
    int16_t side = 0;
    int16_t attributes[4] = {};
    int16_t skillLevels[10] = {};
    int16_t level = 0;
};

// The unique item number an item slot carries (offset 6), and setting it.
int16_t slotUnique(const rules::ItemSlot& slot);
void setSlotUnique(rules::ItemSlot& slot, int16_t unique);
// An emptied carried slot: item index and flag 0, the three values -1.
rules::ItemSlot clearedItemSlot();

std::array<uint8_t, 15> packItemFromTable(const ItemFromTableCommand& command);
std::array<uint8_t, 32> packItemPile(const ItemPileCommand& command);
std::array<uint8_t, 19> packItemTransfer(const ItemTransferCommand& command);
std::array<uint8_t, 36> packPutItem(const PutItemCommand& command);
// The start-equipment put of an item into a place of a side's hero, unnumbered (the host numbers it).
PutItemCommand startEquipmentPut(int side, int32_t heroId, int slot, const rules::ItemSlot& item);
std::array<uint8_t, 11> packTakeItem(const TakeItemCommand& command);
std::array<uint8_t, 7> packPileHidden(const PileHiddenCommand& command);
std::array<uint8_t, 5> packPileValue(const PileValueCommand& command);
std::array<uint8_t, 6> packPileCount(const PileCountCommand& command);
std::array<uint8_t, 10> packDropItems(const DropItemsCommand& command);
std::array<uint8_t, 2> packClearCarried(int16_t side);
std::array<uint8_t, 32> packHeroStats(const HeroStatsCommand& command);

bool unpackItemFromTable(const uint8_t* payload, uint32_t length, ItemFromTableCommand& out);
bool unpackItemPile(const uint8_t* payload, uint32_t length, ItemPileCommand& out);
bool unpackItemTransfer(const uint8_t* payload, uint32_t length, ItemTransferCommand& out);
bool unpackPutItem(const uint8_t* payload, uint32_t length, PutItemCommand& out);
bool unpackTakeItem(const uint8_t* payload, uint32_t length, TakeItemCommand& out);
bool unpackPileHidden(const uint8_t* payload, uint32_t length, PileHiddenCommand& out);
bool unpackPileValue(const uint8_t* payload, uint32_t length, PileValueCommand& out);
bool unpackPileCount(const uint8_t* payload, uint32_t length, PileCountCommand& out);
bool unpackDropItems(const uint8_t* payload, uint32_t length, DropItemsCommand& out);
bool unpackClearCarried(const uint8_t* payload, uint32_t length, int16_t& side);
bool unpackHeroStats(const uint8_t* payload, uint32_t length, HeroStatsCommand& out);

}  // namespace net
