#pragma once
// The front of casting: a unit asked to cast a spell (from the spell book, a spell hotkey or the
// hero's ability planner) checks its mana, rolls the level, and sends the cast at once or first
// asks the player for a map point, one of four options or an item.
#include "world/unit.h"

namespace ui {

// The spell book a cast starts from: a cast that asks for a map point marks it so that its
// closing keeps the panel mode.
class SpellCastSource {
public:
    virtual ~SpellCastSource() = default;
    virtual void keepPanelModeOnClose() = 0;
};

// False when the caster is missing, has no hit points or its side lacks the mana; true when the
// cast was sent, a target or choice is being asked for, or the army room refused a summon.
bool beginCast(world::Unit* caster, int spellId, SpellCastSource* book);

}  // namespace ui
