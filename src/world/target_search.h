#pragma once
// How units and shooting buildings pick their own targets: the cells of a rectangle of the
// movement grid are scanned, every object standing there is scored, and the best one wins. Also
// the distance used for attack ranges, the unit's flight from an enemy and its random step aside,
// and the conversion of the buildings around a tile.
//
// Who calls what: a unit's behaviour profile asks `acquireTarget`; a tower asks `findTarget`
// with its range; the order engine measures ranges with `targetDistance` (through
// UnitServices); a finished conversion calls `convertBuildingsAround`.
#include <cstdint>

namespace world {

class GameObject;
class Unit;

// The unit's automatic choice in the tiles x0-x1, y0-y1. With `justLook` the target is only
// returned; otherwise it is remembered and attacked, or with `special` fled from. None when the
// game is not running, for creatures and dead units, and when nothing is found (a unit without
// orders whose step mark was set then steps aside).
GameObject* acquireTarget(Unit& unit, int x0, int x1, int y0, int y1, bool justLook, bool special);

// The best target for `attacker` (a unit or a building) of side `side` in the tiles x0-x1,
// y0-y1: a candidate is taken only when its score beats the best so far, which starts at
// `minScore` (255 counts as 0). The winner's score goes to `scoreOut` (0 when none).
GameObject* findTarget(int side, int x0, int x1, int y0, int y1, GameObject& attacker, int32_t* scoreOut,
                       int minScore);

// How much `attacker` wants to strike `target`, 0-255 (0: never).
int targetScore(const GameObject& attacker, const GameObject& target);

// Chebyshev distance in tiles from the unit's tile to the nearest cell of the target's footprint
// that the target occupies in the movement grid (a unit target on the searching unit's layer, a
// building on the ground); 1000 when there is none, -1 when either is missing.
int targetDistance(const Unit* unit, const GameObject* target);

// Sends the change of side of up to 8 enemy or neutral buildings within `radius` of a tile to
// `side` (command 260); `flag` is the command's reason byte (0 conversion, 1 a side left).
void convertBuildingsAround(int side, int x, int y, int radius, int flag);
// The same for the ids found (at most 8); nothing when there are none.
void handBuildingsTo(int side, const int32_t* ids, int count, int flag);

// The unit moves up to two steps of 4 tiles away from `enemy`; nothing when the game is not
// running, flight is off in the game options, or the enemy is allied. True when a move was given.
bool fleeFrom(Unit& unit, const GameObject& enemy);

// The unit steps 5-10 tiles in a random direction to a passable tile at least two tiles from
// the map's edges (up to 100 tries with this machine's dice). True when a move was given.
bool retreatRandomly(Unit& unit);

}  // namespace world
