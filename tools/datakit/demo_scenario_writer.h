#pragma once
// The demo map's scenario chunks and the chunk streams the scenario reader is tested with.
//
// The demo map (demo_map_layout.h, 64 x 64 tiles) has two players, side 0 the humans and side 1
// the dwarves, and the neutral side. Near the view's start (the top-left corner) stand both
// keeps; side 0's footmen, peasant and archer side by side in a row below its keep
// (kDemoGroupRow), with open ground to their right, its battle mage and its gatehouse (see
// below); a levelled axeman of side 1, the neutral gold
// mine "BRG1", the quest site "BQST", a single item lying alone, a pile of three slots (the
// second a random treasure, -2), four trees and a smoke emitter; near side 0's hero stand-in a
// pile of four items, a row of resource chests (kinds 14-17) and a neutral shop (see below).
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The demo map as a stream of scenario chunks ("SIDH", "SAIH", "MAPH", the objects, "ENDX"),
// each with its 8-byte head, in the demo set's scenario folder.
inline constexpr const char* kDemoMapFile = "Scenario\\Demo.map";
// The particle definition the demo map's emitter names.
inline constexpr const char* kDemoEmitterId = "Smoke01";

// Where the demo map's objects stand (tiles).
struct DemoMapObject {
    const char* tag;   // the chunk: "BLDH", "ARMH", "ITMH", "FTRH" or "EFFH"
    const char* code;  // type code, or the emitter's particle id
    int side;          // 6 for the neutral side's buildings, features and items
    int tileX, tileY;
    int level;         // units: their level
};
const std::vector<DemoMapObject>& demoMapObjects();

// Side 0's group of four units: tiles kDemoGroupFirstColumn to kDemoGroupLastColumn of row
// kDemoGroupRow; the walkable ground of the row runs on to kDemoGroupOpenColumn at least.
constexpr int kDemoGroupRow = 9, kDemoGroupFirstColumn = 4, kDemoGroupLastColumn = 7, kDemoGroupOpenColumn = 16;

// Side 0's unit with mana abilities (kDemoManaUnitCode) stands left of its keep, well apart from
// the box that selects the group; side 0's gatehouse (kDemoRallyGarrisonCode) on the hill right
// of its keep, its rally point set on the open ground below it. Neither covers the ground the
// map tests sample nor the group's way.
constexpr int kDemoManaUnitX = 1, kDemoManaUnitY = 3;
constexpr int kDemoGatehouseX = 15, kDemoGatehouseY = 3;
constexpr int kDemoGatehouseRallyX = 12, kDemoGatehouseRallyY = 10;

// Two tiles from the hero stand-in (so nothing opens before the hero moves) lies a pile of four
// items: an armour, an artifact, a ring and a set item. The resource chests of kinds 14, 15, 16
// and 17 lie side by side from kDemoChestsX; the shop "BMSH", whose goods the game stocks, stands
// on the open ground below the hill. None of them covers the ground the map tests sample.
inline const std::vector<int16_t> kDemoFourItems = {5, 9, 19, 26};
constexpr int kDemoFourItemsX = 3, kDemoFourItemsY = 7;
constexpr int kDemoChestsX = 14, kDemoChestsY = 15;
inline constexpr const char* kDemoShopCode = "BMSH";
constexpr int kDemoShopX = 17, kDemoShopY = 18;

// The whole stream. With singleBattleSeats, side 0 is the one-player room's seat for the player
// and side 1 its computer seat (the sides' editor settings 1 and 2).
std::vector<uint8_t> demoMapBytes(bool singleBattleSeats = false);
// Writes the demo map's chunk stream into the demo set.
bool writeDemoMap(const std::string& folder);
// Seeds of the chunk reader's fuzz target.
void mapChunkSeeds(const std::string& root, bool& ok);

}  // namespace datakit
