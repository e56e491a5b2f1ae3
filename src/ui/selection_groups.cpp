/*
 * Keeps the selection groups, spell hotkeys and recent event places of the local player. Groups
 * hold ids and sides rather than pointers, so selecting one looks its members up in the registry
 * and passes over the dead or missing. Hotkeys live twice, here and in the current hero's record,
 * and setHotkey writes both. clearAll resets only this copy, after which bindSpellHotkeysFromHero
 * can fill it again from the record.
 */
#include "ui/selection_groups.h"

#include "net/control_authority.h"
#include "rules/hero_record.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace ui {
namespace {

bool validGroup(int n) { return n >= 0 && n < kSelectionGroupCount; }

// The selection's first object, when it belongs to the local side.
world::GameObject* localFirstObject(const world::ObjectRegistry& registry) {
    world::GameObject* first = registry.firstObject();
    return first && first->side == net::localSide() ? first : nullptr;
}

bool alive(const world::GameObject* object) { return object && object->hitPoints() > 0; }

// Hotkeys are 16-bit words in the record, so hotkey 3 lies 6 bytes past the layout's base.
int hotkeyOffset(int hotkey) { return rules::heroRevision().layout.spellHotkeys + 2 * hotkey; }

}  // namespace

void SelectionGroup::clear() {
    used = 0;
    for (int32_t& id : ids) id = -1;
    for (int16_t& side : sides) side = 0;
}

void SelectionGroups::clearAll() {
    for (SelectionGroup& g : groups) g.clear();
    for (int16_t& h : hotkeys) h = -1;
    for (EventPlace& p : places) p = EventPlace{};
    lastJumpTime = 0;
    lastJumpIndex = 0;
}

void SelectionGroups::storeGroup(int n) {
    world::ObjectRegistry* registry = world::objectRegistry();
    // A refused store leaves the old group whole, as clear runs only after these checks.
    if (!validGroup(n) || !registry || !localFirstObject(*registry)) return;
    SelectionGroup& g = groups[n];
    g.clear();
    g.used = 1;
    int slot = 0;
    for (world::GameObject* o = registry->firstObject(); o && slot < kGroupSlots; o = o->selNext, ++slot) {
        g.ids[slot] = o->id;
        g.sides[slot] = o->side;
    }
}

void SelectionGroups::selectGroup(int n) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!validGroup(n) || !registry || !groups[n].used) return;
    SelectionGroup& g = groups[n];
    world::GameObject* found[kGroupSlots] = {};
    int count = 0;
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        if (g.ids[slot] < 0) continue;
        world::GameObject* o = registry->findObject(g.ids[slot], g.sides[slot]);
        if (!alive(o)) {
            g.ids[slot] = -1;
            continue;
        }
        found[count++] = o;
    }
    // This comes before deselectAll, so a group with no one left does not cost the player the
    // current selection.
    if (count == 0) {
        g.used = 0;
        return;
    }
    // With the selection cleared, toggling the second and later members adds them instead of
    // dropping ones that were already selected.
    registry->deselectAll();
    found[0]->selectAlone(true);
    for (int i = 1; i < count; ++i) found[i]->toggleSelect(false);
}

bool SelectionGroups::isGroupSelected(int n) const {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!validGroup(n) || !registry || !groups[n].used || !localFirstObject(*registry)) return false;
    const SelectionGroup& g = groups[n];
    // Membership is checked both ways. A group stored from 40 selected objects holds 32, so with
    // those 40 still selected the 33rd is no member and the answer is false.
    for (const world::GameObject* o = registry->firstObject(); o; o = o->selNext) {
        bool member = false;
        for (int slot = 0; slot < kGroupSlots && !member; ++slot)
            member = g.ids[slot] == o->id && g.sides[slot] == o->side;
        if (!member) return false;
    }
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        if (g.ids[slot] < 0) continue;
        // Dead or missing members do not count against the group, and unlike selectGroup this
        // leaves their slots alone.
        const world::GameObject* o = registry->findObject(g.ids[slot], g.sides[slot]);
        if (alive(o) && !o->isSelected()) return false;
    }
    return true;
}

int16_t SelectionGroups::groupOfObject(int32_t id) const {
    for (int n = 0; n < kSelectionGroupCount; ++n) {
        if (!groups[n].used) continue;
        for (int32_t member : groups[n].ids)
            if (member == id) return static_cast<int16_t>(n);
    }
    return -1;
}

void SelectionGroups::replaceInSelectionGroups(int32_t oldId, int32_t newId) {
    for (SelectionGroup& g : groups) {
        if (!g.used) continue;
        for (int32_t& member : g.ids) {
            if (member == oldId) {
                member = newId;
                break;
            }
        }
    }
}

void SelectionGroups::setHotkey(int hotkey, int16_t spell) {
    hotkeys[hotkey] = spell;
    rules::currentHero().put16(hotkeyOffset(hotkey), spell);
}

void SelectionGroups::bindSpellHotkey(int hotkey, int spell) {
    if (hotkey < 0 || hotkey >= kSpellHotkeyCount) return;
    const int16_t value = static_cast<int16_t>(spell);
    // Clearing the spell wherever it stands, the target included, keeps a real spell on one hotkey
    // at most.
    for (int i = 0; i < kSpellHotkeyCount; ++i)
        if (hotkeys[i] == value) setHotkey(i, -1);
    setHotkey(hotkey, value);
}

int16_t SelectionGroups::spellHotkeyOf(int spell) const {
    for (int i = 0; i < kSpellHotkeyCount; ++i)
        if (hotkeys[i] == spell) return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t SelectionGroups::spellHotkey(int hotkey) const {
    return hotkey >= 0 && hotkey < kSpellHotkeyCount ? hotkeys[hotkey] : -1;
}

void SelectionGroups::bindSpellHotkeysFromHero(int spellCount) {
    const rules::HeroRecord& hero = rules::currentHero();
    // The stored values are copied out first because binding writes to the record. If hotkey 3
    // here still holds spell 5 while the record has 5 at 0 and 7 at 3, binding hotkey 0 clears
    // record entry 3 before the 7 would be read. When the record repeats a spell, the later hotkey
    // keeps it.
    int16_t stored[kSpellHotkeyCount];
    for (int i = 0; i < kSpellHotkeyCount; ++i) stored[i] = hero.i16(hotkeyOffset(i));
    for (int i = 0; i < kSpellHotkeyCount; ++i) {
        if (stored[i] >= -1 && stored[i] < spellCount) bindSpellHotkey(i, stored[i]);
        else setHotkey(i, -1);
    }
}

void SelectionGroups::recordEventPlace(int32_t x, int32_t y) {
    // Runs from the end so that a place is copied before it is overwritten.
    for (int i = kEventPlaceCount - 1; i > 0; --i) places[i] = places[i - 1];
    places[0].used = 1;
    places[0].x = x;
    places[0].y = y;
    lastJumpTime = 0;
    lastJumpIndex = 0;
}

}  // namespace ui
