#pragma once
// The placement services of a game's start (the search for a free cell near a point that every
// creator of units shares is campaign/unit_placement.h): the start positions and heroes of the
// sides, the furnishing passes of a random map, the map's climate, and two small records: the
// statistics of an illusion copy of a unit and the unit-limit announcement.
#include <cstdint>
#include <span>

#include "rules/type_code.h"

namespace world {
class MovementGrid;
struct UnitStats;
}

namespace frontend {

// ---- start positions and heroes

// The rounds of the start search and the two tries of a round after which its height tests
// relax (the diagonal points from this try on, the four cross points from the second).
constexpr int kStartRounds = 250;
constexpr int kDiagonalTestTries = 250;
constexpr int kCrossTestTries = 500;
// The tries of a whole search (every round together) after which it gives up: a map without a
// free, dry point far enough from its edges would otherwise be searched for ever. A round whose
// candidate was found keeps its score; a search without any keeps the side's start.
constexpr int kStartTryLimit = kStartRounds * 1000;
// Whether a candidate point passes the tests of the given try of its round (counted from 1): it
// and the four points 8 tiles away free in the first grid layer and on no water, lava or chasm;
// before try 500 the four points 7 tiles away on its height, before try 250 the four diagonal
// points 7 tiles away too.
bool acceptStartCandidate(const world::MovementGrid& grid, int x, int y, int tryNumber);
// The score of a candidate against the start of an earlier side at Manhattan distance r.
int startDistanceScore(int r);

// A start position for a side with its random-start flag, from the map generator's dice when
// useMapDice is set, else the game dice: y in the high and x in the low 16 bits. A side for which
// no acceptable point is found keeps its current start.
int32_t chooseStartPosition(int side, bool useMapDice);
// Puts the side's hero on its start and fills the side's hero record (nothing when the game
// places no heroes or this machine does not act for the side).
void placeSideHero(int side);
// Set by `placeSideHero` for a side whose hero found no free cell near its start (the side plays
// without a hero); cleared when its hero is placed. Sides outside 0-6 give a scratch entry.
uint8_t& sideHeroAbsent(int side);

// ---- furnishing a random map (the host's passes)

// Creates a building of the type for the side with its site at tile (x, y): the type's
// statistics, strengthened when asked (tough towers, the human heroes' level), a resource site's
// stock and yield by its row of the building type table; then the creation command and the
// 12 x 8 cells below the site kept free of further placement (on the map only). False when the
// type table lacks the code (nothing is placed).
bool placeBuilding(rules::TypeCode type, int side, int x, int y, bool strengthen);
// Towers near each start, resource sites (returns 4, or 0 when none are due), the quest
// buildings and the neutral temples.
void placeStartAreaBuildings();
int placeResourceSites(int resourceLevel);
void placeExtraBuildings();
void placeTemples(int count);

// The tenths of the resource sites' count by map width (64: 5 ... 384: 16, 448: 18, 512: 20);
// 10 for any other width.
int resourceSiteFactorTenths(int mapWidth);
// The tower of a race (0-19; the earlier revision knows the first 16), 0 outside.
rules::TypeCode towerCodeByRace(int race);
// The neutral temples the pass draws from (27; the earlier revision the first 18).
std::span<const char* const> templeCodes();
// The resource site of group t (0-2: codes ending in 2, 1, 0) and kind K (0-3: C, G, M, S).
rules::TypeCode resourceSiteCode(int group, int kind);

// ---- the map's climate

// The map's climate: sets `climateName` and returns the EAX environment code (0, 1, 2 or 4).
int16_t climateOfMap();
// The same from the terrain codes of the map's blocks (first letter in the low byte).
int16_t climateOfBlockCodes(std::span<const uint32_t> codes);
// "Plains", "Prairie", "Desert", "Arctic", "Coast" or empty; at most 16 bytes.
char* climateName();

// ---- small records

// The statistics of an illusion copy of a unit of the code for the side: the type's values with
// a quarter of its hit points, half its range, no armour, one point of combat.
void initIllusionStats(int side, rules::TypeCode code, world::UnitStats& stats);
// Announces that the side's unit limit is reached (announcer event 2) unless quiet.
void announceUnitLimit(bool quiet);

}  // namespace frontend
