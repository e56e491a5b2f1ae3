#pragma once
// The chunks of a scenario that describe the map and what stands on it, each whole with its
// 8-byte head: the sides ("SIDH"), their settings ("SAIH"), the map blocks ("MAPH"), type
// overrides ("GBDH", "GAMH"), units ("ARMH") and the end mark ("ENDX"). Buildings, features,
// items and emitters come from their own writers (building_record_writer.h,
// feature_record_writer.h, emitter_record_writer.h).
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "rules/type_records.h"
#include "game/scenario_side_settings.h"
#include "view/terrain_types.h"
#include "world/unit_stats.h"

namespace datakit {

// A chunk of any tag: the head (size = body + 8) and the body.
std::vector<uint8_t> chunkBytes(const std::string& tag, const std::vector<uint8_t>& body);

// "SIDH" (316 bytes): seven records; missing ones are written as empty records.
std::vector<uint8_t> sideRecordsChunk(const std::vector<game::PlayerHeader>& headers);
// "SAIH" (260 bytes): six records; missing ones are written with their defaults.
std::vector<uint8_t> sideSettingsChunk(const std::vector<game::ScenarioSideSettings>& settings);
// "MAPH": the blocks of a columns x rows grid, indexed column * rows + row, written row by row.
std::vector<uint8_t> mapBlocksChunk(const std::vector<view::MapBlock>& blocks, int columns, int rows);
// The block of a terrain code ("TGX0") and quadrant, its index left for the reader to resolve.
view::MapBlock mapBlockOf(const std::string& code, int quadrant);
// "GBDH" (208 bytes) and "GAMH" (340 bytes): a type record overriding the loaded one of its code.
std::vector<uint8_t> buildingTypeChunk(const rules::BuildingType& type);
std::vector<uint8_t> armyTypeChunk(const rules::ArmyType& type);
// "ARMH" (160 bytes): a unit of `side` with its statistics at the centre of a tile.
std::vector<uint8_t> scenarioUnitBytes(const std::string& code, int side, int tileX, int tileY,
                                       const world::UnitStats& stats);
// "ENDX" (8 bytes).
std::vector<uint8_t> endChunk();

}  // namespace datakit
