#pragma once
// Building records as a scenario or a saved game carries them: the scenario's building record
// ("BLDH") and a saved building ("SDAB" with its queue), the building figure ("SDSB") and a flame
// ("SBFR"), with statistics filled as a placed building of the type would have them.
#include <cstdint>
#include <string>
#include <vector>

#include "world/building_stats.h"

namespace datakit {

// Statistics of a building of a type row, owned by a player, with full hit points.
world::BuildingStats demoBuildingStats(int typeRow, int player, int hitPoints);
// A whole "BLDH" record of a code standing at a tile with its statistics.
std::vector<uint8_t> scenarioBuildingBytes(const std::string& code, int tileX, int tileY,
                                           const world::BuildingStats& stats);
// A saved building: its "SDAB" record (id, side, a garrison of the given ids) and an empty queue.
std::vector<uint8_t> savedBuildingBytes(int32_t id, int side, const std::vector<int16_t>& garrison);
// A building figure's "SDSB" record followed by one "SBFR" flame.
std::vector<uint8_t> buildingFigureBytes(const std::string& code, int side, const world::BuildingStats& stats);

}  // namespace datakit
