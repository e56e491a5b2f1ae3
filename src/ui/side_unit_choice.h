#pragma once
// The choice of one of the four offered unit types for a side's next free chosen-unit slot (the
// side's four chosen types, rules/research.h). A computer side takes the offered type of the
// slot's own position at once; the local player picks in a ChoiceWindow titled with game text 908,
// the types already chosen shown darker and not to be picked. The pick fills the first free slot
// of this machine's record when the window reports it.
namespace ui {

constexpr int kUnitChoiceTitleText = 908;

void chooseSideUnitType(int side);

}  // namespace ui
