#pragma once
// Items that come into the game beside a unit or on a tile (conjured by spells, given as quest
// rewards): into a ground pile with room on the tile or a neighbouring one, or into a new pile the
// host is asked for. Also the item picked in a cast's item choice, kept for the spell that
// conjures it.
#include <optional>

#include "rules/equipment_slots.h"
#include "world/game_object.h"

namespace spells {

// Puts the item down by the unit's tile (nothing without a tile or a world):
// - a pile on the tile that takes more gets it (403 to all, numbered by the host);
// - else the eight neighbours in turn, (x+1, y), (x-1, y), (x, y+1), (x, y-1), (x+1, y+1),
//   (x-1, y+1), (x+1, y-1), (x-1, y-1), each one on the map moved to a free tile near it: a pile
//   there that takes more gets it, a tile without a pile gets a new one, a full one is passed;
// - else a new pile is asked for on the unit's tile (the host moves it to a free tile near it).
// A new pile keeps the item under a request number until the host has made it (401). An open
// inventory window closes afterwards.
void dropItemNearUnit(const world::GameObject& unit, const rules::ItemSlot& item);
void dropItemNearTile(int x, int y, const rules::ItemSlot& item);

// The item picked in a cast's item choice, for the spell that conjures it: casting sets it when
// the pick is made, and the spell takes it once (none when no pick was made since).
void setConjuredItemChoice(const rules::ItemSlot& item);
std::optional<rules::ItemSlot> takeConjuredItemChoice();
void clearConjuredItemChoice();

}  // namespace spells
