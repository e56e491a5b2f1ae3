#pragma once
// The front of casting: a unit asked to cast a spell (from the spell book, a spell hotkey or the
// hero's ability planner) checks its mana, rolls the level, and sends the cast at once or first
// asks the player for a map point, one of four options or an item.
#include <cstdint>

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

// The callbacks of the choice windows a cast opens: a value outside 0-3 (the window was
// cancelled) sends nothing; otherwise the weather goes into the waiting cast's target object, the
// creature into its choice, the item into the chosen item index, and the cast is sent.
void onWeatherChoice(int32_t value);
void onCreatureChoice(int32_t value);
void onItemChoice(int32_t value);
// The item choice of a cast at a level: the four plain items of its tier (the level limited to
// 1-5) under the cast spell's name.
void offerItemTiers(int level);
// The in-game screen's pick of the waiting cast's map point: the tile is written in and the cast
// is sent.
void completePointCast(int tileX, int tileY);

}  // namespace ui
