#pragma once
// Orders for the whole selection at once: a move in formation around the destination, turned
// in the direction of travel and held to the slowest member's speed; one target for everybody;
// one patrol with every unit on its own slightly scattered copy of the points. These run on the
// machine of the player who gives the order; the orders they create are local.
//
// A group is a chain of selected objects linked by `selNext`, starting at its first object (the
// registry's `firstObject()`). Only the values of the group's leader (its strongest unit) decide
// the formation kind and facing; a change of facing is written into every selected unit.
//
// Facings: 0 north (towards smaller y), 1 north-west, 2 west, 3 south-west, 4 south, 5 south-east,
// 6 east, 7 north-east.
#include <array>
#include <cstdint>

namespace world {

class Building;
class GameObject;
class ObjectRegistry;
class Unit;

constexpr int kFormationKinds = 7;   // kinds 1-7
constexpr int kFormationMaxSize = 32;
constexpr int kNoGroupSpeed = -1;

// One place of a formation row: tiles across (dx) and along (dy) the direction of travel, for a
// group facing south; positive dy lies ahead of the destination.
struct FormationOffset {
    int8_t dx = 0;
    int8_t dy = 0;
};

struct FormationCell {
    int x = 0;
    int y = 0;
};

using FormationCells = std::array<FormationCell, kFormationMaxSize>;

// The n places (n = 1-32) of a formation kind (1-7) in placement order; null for a size outside
// 1-32. A kind outside 1-7 reads kind 1.
const FormationOffset* formationRow(int kind, int n);

// The tile an offset from (x, y) takes when the group faces `facing` (taken modulo 8).
FormationCell turnOffset(int x, int y, FormationOffset offset, int facing);

// The facing for a move by (dx, dy): `current` when the move is shorter than 5 tiles on both axes.
int facingChange(int dx, int dy, int current);

// The i-th member of the group (from 0); null past the end.
GameObject* nthInGroup(GameObject* group, int i);

// The group's leader: the unit with the highest damage value, the first one on ties; null when
// the first object is not a unit.
Unit* strongestSelectedUnit(GameObject* group);

// One destination tile per member (cells[i] for the i-th member). The members are placed longest
// attack range first, ties by the lower combat value, then the earlier member. False, with
// nothing written, when the group is empty, its first object is not a unit, or it has more than
// 32 members.
bool formationCells(int x, int y, FormationCells& cells, int kind, int facing, GameObject* group);

// Writes formation kind and facing into every selected unit (only when the first selected object
// is a unit).
void setGroupFacing(ObjectRegistry& registry, int kind, int facing);

// The slowest current movement speed of the group's units, or -1 when none is below 50.
int groupSpeed(GameObject* group);

// Moves the selection in formation around (x, y). `keepTogether` holds every unit to the
// group's speed; with `fixed` no urgent order interrupts the moves (interrupt mode 0, else 1);
// `placement` (OrderPlacement) places each move in its unit's queue.
void moveSelectionInFormation(ObjectRegistry& registry, int x, int y, bool keepTogether, int placement, bool fixed);

// A building taking a target the player ordered it onto (id and side of the target).
using BuildingTargetHook = void (*)(Building& building, int32_t targetId, int targetSide);
// Installs the hook (null: buildings ignore ordered targets).
void setBuildingTargetHook(BuildingTargetHook hook);

// Gives the selection one target. A selected building acts alone, and only on a target its type
// permits; units each get a strike order. True when an order was given or the building took it.
bool orderSelectionOnTarget(ObjectRegistry& registry, GameObject* target, bool keepTogether, int interruptMode,
                            bool urgent, int placement);

// A patrol through `count` points (x, y pairs) for every selected unit; from the second unit on,
// each point is scattered by a small random offset per axis, wider for later units. False when
// the first selected object is not a unit or there are no points.
bool groupPatrol(ObjectRegistry& registry, const int16_t* points, int count);

}  // namespace world
