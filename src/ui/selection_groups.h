#pragma once
// The player's ten selection groups (digit keys 0-9), the eight spell hotkeys (F1-F8) and the
// eight event places that the event-place key visits. They live for one game: the game screen
// clears them when it opens, and a loaded game reads them back from its "SDIG" chunk.
//
// Groups name their members by id and side; members are looked up in the current world's object
// registry when a group is selected, so a member that left the world simply drops out.
#include <cstdint>

namespace ui {

constexpr int kSelectionGroupCount = 10;
constexpr int kGroupSlots = 32;
constexpr int kSpellHotkeyCount = 8;
constexpr int kEventPlaceCount = 8;

struct SelectionGroup {
    SelectionGroup() { clear(); }
    void clear();

    uint8_t used = 0;             // 1 once stored; 0 again when selecting finds no living member
    int32_t ids[kGroupSlots];     // -1 for an empty slot
    int16_t sides[kGroupSlots];   // the side of each id, 0 for an empty slot
};

struct EventPlace {
    uint8_t used = 0;
    int32_t x = 0, y = 0;  // map tile
};

class SelectionGroups {
public:
    SelectionGroups() { clearAll(); }

    // Every group free, every hotkey -1 (this copy only), every event place unused, no jump.
    void clearAll();

    // Group n takes the current selection (its first 32 objects in selection order), but only
    // when the selection's first object belongs to the local side.
    void storeGroup(int n);
    // Selects the group's living members: the first found alone with its sound, the others added
    // without one. Members no longer found become empty slots; a group with none left becomes
    // unused and the selection stays as it was.
    void selectGroup(int n);
    // Group n is in use, the selection is the local side's, every selected object is a member and
    // every living member is selected.
    bool isGroupSelected(int n) const;
    // The first used group holding the id, else -1.
    int16_t groupOfObject(int32_t id) const;
    // A unit that changed into another: in every used group the first slot holding oldId takes
    // newId (the side stays).
    void replaceInSelectionGroups(int32_t oldId, int32_t newId);

    // Hotkey 0-7 takes the spell in this copy and in the current hero's record; any other hotkey
    // holding the same spell is cleared in both. A hotkey outside 0-7 changes nothing.
    void bindSpellHotkey(int hotkey, int spell);
    // 1-8 for the first hotkey holding the spell, 0 when none.
    int16_t spellHotkeyOf(int spell) const;
    int16_t spellHotkey(int hotkey) const;
    // The game start: binds the eight hotkeys stored in the current hero's record. A stored
    // value that is not -1 or a spell number below spellCount leaves its hotkey empty in both
    // copies.
    void bindSpellHotkeysFromHero(int spellCount);

    // Remembers an alerted place: places 0-6 move down (place 7 drops out), place 0 becomes the
    // tile; the last jump time and index start over.
    void recordEventPlace(int32_t x, int32_t y);

    SelectionGroup groups[kSelectionGroupCount];
    int16_t hotkeys[kSpellHotkeyCount];
    EventPlace places[kEventPlaceCount];
    int32_t lastJumpTime = 0;   // real-time milliseconds of the last jump to an event place
    int32_t lastJumpIndex = 0;  // the place jumped to last, 0-7

private:
    void setHotkey(int hotkey, int16_t spell);
};

}  // namespace ui
