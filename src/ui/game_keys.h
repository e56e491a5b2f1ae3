#pragma once
// The keys of the game screen: the chat line, the unit and building abilities, the selection
// groups, the spell hotkeys, the command card by the keypad, the stepping through the own
// recruiting buildings, the fixed keys and the configurable action keys.
#include <cstdint>

#include "rules/type_code.h"

namespace world {
class Building;
class Unit;
}  // namespace world

namespace ui {

// True when the key was used. The modifiers are the interface's event flags (Shift 8); without
// them those of the last key message are read.
bool handleGameKey(int32_t key);
bool handleGameKey(int32_t key, int32_t flags);

// The chat line typed into the global message line: whether it is open and to whom it goes
// (0 all, 1 allies, 2 enemies).
struct ChatState {
    uint8_t chatOpen = 0;
    int16_t chatTarget = 0;
};
ChatState& chatState();
// A new game screen: the chat line closed, to all.
void resetGameKeys();

// The ability keys whose code is `key`, in order, until one is used.
bool abilityKeyPressed(int32_t key);
// Ability key `i` (0-55) run; true only when a unit ability or a harvest was used.
bool runAbilityKey(int i);

// The power of a unit's ability: (level + 1) / 5 + 1.
int abilityPower(int level);

// The first selected unit of `code` with at least `mana` (when above 0); else, unless
// `selectionOnly`, the first army figure of the local side of that code with the mana, row by row
// over the view.
world::Unit* findAbilityUser(rules::TypeCode code, int mana, bool selectionOnly);
// The first selected building of `code`, else the first of the local side on the map.
world::Building* findAbilityBuilding(rules::TypeCode code);

// The next or previous own building that can recruit (and, with `withRally`, takes a rally
// point) after the selection's first object, selected and centred.
void nextRecruitBuilding(bool withRally);
void previousRecruitBuilding(bool withRally);

}  // namespace ui
