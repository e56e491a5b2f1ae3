#pragma once
// The item commands: item piles lying on the map (401 makes one, 405-407 hide it, mark it open
// and set its count), items put into and taken out of the slots of piles and of the sides' hero
// units (403, 404; 400 from the item table, 402 moves a unique item), a fallen hero's items
// dropped on the map by the host (408) and a side's carried items cleared (409).
//
// The host numbers new piles (ids of the neutral side) and unique items; a machine that wants one
// sends the command with -1 and the host resends it with the number. Contested takes are decided
// by the host in arrival order: a refused take is answered with -2 to the refused machine alone.
// An item command that names a pile not made yet on this machine waits for it (only piles of
// the neutral range, in a bounded list kept with the world).
//
// Item places: 0-3 in a pile, 0-10 with a hero (the seven worn slots and the four carried ones,
// 7-10, of the side's hero record). The start equipment (403 with byte 35) names places 0-10 of
// the hero of the side at offset 33, and its holder must be that side's hero.
#include <cstdint>

#include "rules/equipment_slots.h"

namespace world {
class Item;
}

namespace net {

struct PutItemCommand;
struct TakeItemCommand;
struct ItemPileCommand;

constexpr int kPileSlots = 4;
constexpr int kHeroItemSlots = 11;
constexpr int kFirstCarriedSlot = 7;
constexpr int kCarriedSlots = 4;

// The handlers (each gets the payload without the code and the sender's player id).
void applyItemFromTable(const uint8_t* payload, uint32_t length, int32_t sender);      // 400
void queueOrCreateItemPile(const uint8_t* payload, uint32_t length, int32_t sender);   // 401
void applyItemTransfer(const uint8_t* payload, uint32_t length, int32_t sender);       // 402
void putItemInSlot(const uint8_t* payload, uint32_t length, int32_t sender);           // 403
void takeItemFromSlot(const uint8_t* payload, uint32_t length, int32_t sender);        // 404
void setPileHidden(const uint8_t* payload, uint32_t length, int32_t sender);           // 405
void setPileValue(const uint8_t* payload, uint32_t length, int32_t sender);            // 406
void setPileCount(const uint8_t* payload, uint32_t length, int32_t sender);            // 407
void hostDropItems(const uint8_t* payload, uint32_t length, int32_t sender);           // 408
void clearCarriedItems(const uint8_t* payload, uint32_t length, int32_t sender);       // 409

// Makes the pile a 401 describes on this machine (the world objects exist) and replays the item
// commands kept for it; null when the pile cannot be made.
world::Item* createItemPile(const ItemPileCommand& command, int32_t sender);

// The item pile with an id on this machine's map (the first one, row by row); null without one.
world::Item* findItemPile(int32_t pileId);

// A computer side's start equipment: the machine that plays the side builds its hero before the
// hero's unit exists, so the items wait here and go out as start-equipment puts (403, numbered by
// the host) once that unit stands in the world; every machine's hero record then holds them.
// Holding replaces what the side held; clearing forgets every side's.
void holdStartEquipment(int side, const rules::ItemSlot (&items)[rules::kEquipmentSlots]);
void clearHeldStartEquipment();
// Called as a side's hero unit is made: runs the host's numbered start-equipment puts that came
// before the unit (they wait for it), then sends the side's held items into the unit's places and
// forgets them.
void putHeldStartEquipment(int side, int32_t heroId);

// Installs the handlers of 400-409.
void registerItemCommands();

}  // namespace net
