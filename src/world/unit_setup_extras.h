#pragma once
// The values a unit takes when it enters play: whether it can rage, its value to computer
// players, and its mana and maximum mana from its type and its side's research.
namespace world {

class Unit;

void unitSetupExtras(Unit& unit);

}  // namespace world
