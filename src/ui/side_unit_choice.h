#pragma once
// The choice of one of the four offered unit types for a side's next free chosen-unit slot (the
// side's four chosen types, rules/research.h). A computer side takes the offered type of the
// slot's own position at once; the local player picks in a ChoiceWindow titled with game text 908,
// the types already chosen shown darker and not to be picked. The pick goes to every machine as a
// command (net/research_commands.h), and each puts it into the side's first free slot.
namespace ui {

constexpr int kUnitChoiceTitleText = 908;

void chooseSideUnitType(int side);

}  // namespace ui
