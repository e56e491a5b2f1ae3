#pragma once
// The special abilities of units and buildings: summons, harvests of battle remains, raising the
// dead, mana drain, missile volleys, disease, scattered fire missiles and the drain of an enemy
// mine. Each routine takes the acting object and its ability level L, acts only on the machine
// that controls the object, and sends one effect request (game command 503) to the host, which
// resolves it for every machine. Callers check and pay the price first; the routines spend
// nothing.
//
// Every routine answers false when nothing was sent (another machine controls the object, or a
// summon finds no army room), else true. The routines that read the object's position need an
// object on the map (with a figure).
//
// In the earlier revision summonAFMX, summonAGSP and the three race summons do not exist: they
// answer false and send nothing.
//
// The summons take the point where the units appear (the tile of the acting object's figure) and
// one more argument that is always -1 and is not read.
#include <cstdint>

#include "rules/type_code.h"
#include "world/game_object.h"

namespace spells {

// ---- the ability level
// A unit's level as its ability level: (level + 1) / 5 + 1, integer division (at least 1).
int abilityLevel(int unitLevel);
int abilityLevel(const world::GameObject& object);

// ---- area abilities
// A timed effect of kind 24 (strength 10, 30,000 x L ms before the duration bonus) on the friendly
// living units around the object, the object included.
bool grantBonus24Effect(world::GameObject& object, int level);
// Mana drain of SP(25 x L + 25) on the hostile living units around the object (radius 10; a
// hero's area radius at step L - 1).
bool castSpell210(world::GameObject& object, int level);
// A missile at each hostile living target around the object; the level is not read.
bool castSpell211(world::GameObject& object, int level);
// Disease on the hostile living units around the object.
bool inflictDiseaseAround(world::GameObject& object, int level);
// Fire missiles scattered around the object: L + 5 of them, 10 from L 5.
bool scatterEffectMissiles(world::GameObject& object, int level);
// A stock drain of 2000 x L (at most 32767) on one random enemy resource building.
bool depleteTargetStock(world::GameObject& object, int level);

// ---- harvests and the raising of the dead
// Resources from the corpses and dead units (harvestCorpseResources) or the debris
// (harvestDebrisResources) within six tiles of the object's figure; the amounts are rolled here
// and sent even when all are 0. The local player reads them on the message line.
bool harvestCorpseResources(world::GameObject& object, int level);
bool harvestDebrisResources(world::GameObject& object, int level);
// Units of type "AHLX" at the first 24 corpses and dead units within 20 tiles, rows from the top.
bool raiseUnitsFromCorpses(world::GameObject& object, int ignored = -1);

// ---- summons at a point (x, y); at most 24 placements
bool summonAABA(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAKLX(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAOSX(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAHLX(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAASX(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAFMX(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonAGSP(world::GameObject& object, int level, int x, int y, int ignored = -1);
// The type comes from the side's race: a 1d3 roll picks one of three columns (2 x L + 6 units),
// the single unit's column, the column of eight.
bool summonRaceUnits(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonOneRaceUnit(world::GameObject& object, int level, int x, int y, int ignored = -1);
bool summonEightRaceUnits(world::GameObject& object, int level, int x, int y, int ignored = -1);

// The race summons' types: column 0-2 the three of summonRaceUnits (by roll 1-3), 3 the single
// unit, 4 the eight. A race outside 0-19 takes the default row.
enum RaceSummonColumn : uint8_t { kRaceRoll1 = 0, kRaceRoll2 = 1, kRaceRoll3 = 2, kRaceOne = 3, kRaceEight = 4 };
rules::TypeCode raceSummonType(int race, int column);

}  // namespace spells
