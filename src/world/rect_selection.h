#pragma once
// Selection by a rectangle on the map (the drag box, the double click on a unit type) and the
// object that answers for the selection. Rectangles are in view pixels, the unit of the figure
// map's queries: (0, 0) is the top-left corner of the game view. The caller converts from the
// screen; a box may be given with either corner first (negative width or height).
#include "rules/type_code.h"
#include "world/figures/figure_services.h"

namespace world {

class GameObject;
class ObjectRegistry;

constexpr uint32_t kArmyFlagFlying = 1u << 21;  // army flags of the type tables

// Control panel modes (and information pages) a selection leaves.
constexpr int kPanelModeNone = 0;
constexpr int kPanelModeOne = 3;
constexpr int kPanelModeSeveral = 4;

// Modes of selectOwnInRect and addInRect: every unit, ground units only, flying units only.
constexpr int kRectAnyUnits = 0;
constexpr int kRectGroundUnits = 1;
constexpr int kRectFlyingUnits = 2;

// The first selected object when it is not a unit; otherwise the selected unit of the highest
// importance (the newest of equals). Null with an empty selection.
GameObject* selectionSpeaker(const ObjectRegistry& registry);
// The speaker's selection sound, requested once; nothing with an empty selection.
void playSelectionSound(const ObjectRegistry& registry);

// Replaces the selection with the local side's objects in the rectangle, up to the selection
// limit by size: objects inside others and objects without hit points are passed over, and so
// is a unit that would take the selection past the limit. One selected: panel mode 3; several:
// 4. With none, a living unit in the rectangle (any side, seen), else a building, feature or item
// there, is selected alone; with nothing there the panel goes to mode 0.
void selectOwnInRect(ObjectRegistry& registry, FigureRect rect, int mode);
// Adds the local side's living units in the rectangle to a selection of the local side's: an
// empty selection is selectOwnInRect; a full one stays as it is.
void addInRect(ObjectRegistry& registry, FigureRect rect, int mode);
// Replaces the selection with the local side's units of one type code in the rectangle.
void selectTypeInRect(ObjectRegistry& registry, FigureRect rect, rules::TypeCode code);

}  // namespace world
