#pragma once
// The cast that waits for its target: between the start of a cast that asks for a map point, one
// of four options or an item, and the pick, it is held here (`PendingCast`); a new cast that asks
// again replaces it. Beside it the values the casting front and the spell book keep between
// casts, and the items the item choice offered.
#include <array>
#include <cstdint>

#include "rules/equipment_slots.h"
#include "rules/type_code.h"
#include "spells/cast_command.h"

namespace spells {

constexpr int kOfferedItems = 4;

struct PendingCastState {
    CastSpellCommand command;               // PendingCast
    rules::TypeCode pendingSummonType = 0;  // the unit type the last local summon checked room for
    int16_t lastSpellSchool = 0;            // the school the spell book shows first
    int16_t bookTicks = 0;                  // the spell book's tick counter (modulo 10)
    int16_t chosenItemIndex = 0;            // 0-3: the offered item picked
    std::array<rules::ItemSlot, kOfferedItems> offeredItems{};
};

PendingCastState& pendingCast();
// Back to the start of the program (tests).
void resetPendingCast();
// The item picked in the item choice (read by the spell that conjures it).
const rules::ItemSlot& chosenItem();

}  // namespace spells
