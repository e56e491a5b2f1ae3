// The editor's fitting of terrain edges: each fitted block takes a type of its own group whose
// edge codes match the groups of its eight neighbours.
#include "core/dice.h"
#include "rules/feature_packs.h"
#include "view/game_view.h"
#include "view/terrain_types.h"

#include <algorithm>
#include <vector>

namespace view {

namespace {

// Neighbour offsets in the order of the edge codes: north, north-east, east, south-east, south,
// south-west, west, north-west.
constexpr int kNeighbourX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Even indexes are the four sides and odd ones the four corners; the loops in passes() that step
// by two rely on this.
constexpr int kNeighbourY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Whether a type's pack parameters pass fitting pass `pass` for its own group p and the
// neighbour groups j with their aliases k.
bool passes(int pass, const TerrainPackParams& t, int p, const int j[8], const int k[8]) {
    auto sidesEqual = [&](const int* groups) {
        for (int e = 0; e < 8; e += 2) {
            if (t.codes[e] != groups[e]) return false;
        }
        return true;
    };
    // A type has one corner code for this test, so it matches only if all four corner neighbours
    // have that same group.
    auto cornersAre = [&](const int* groups) {
        for (int e = 1; e < 8; e += 2) {
            if (t.cornerCode != groups[e]) return false;
        }
        return true;
    };
    // Passes 0 and 1 compare all eight codes, 2 and 3 the sides and the single corner code, 4 and
    // 5 the sides alone. The alias groups k stand in for j in passes 1, 3 and 5 and for the
    // corners of pass 2.
    switch (pass) {
        case 0:
        case 1: {
            const int* groups = pass == 0 ? j : k;
            for (int e = 0; e < 8; ++e) {
                if (t.codes[e] != groups[e]) return false;
            }
            return true;
        }
        case 2: return sidesEqual(j) && cornersAre(k);
        case 3: return sidesEqual(k) && cornersAre(k);
        case 4: return sidesEqual(j);
        case 5: return sidesEqual(k);
        default:
            // Only own group against other group counts here: with p = 3, a code of 7 matches a
            // neighbour of group 5, but not one of group 3.
            for (int e = 0; e < 8; ++e) {
                if ((t.codes[e] == p) != (j[e] == p)) return false;
            }
            return true;
    }
}

}  // namespace

// Refits the blocks covered by the map. Map sizes are rounded up to whole blocks, so a map of
// kBlockTiles + 1 tiles has two columns.
void TerrainSystem::smoothMapBlocks() {
    const int grid = view_.blockGrid();
    const int columns = std::min(grid, (std::max(view_.mapWidth(), 0) + kBlockTiles - 1) / kBlockTiles);
    const int rows = std::min(grid, (std::max(view_.mapHeight(), 0) + kBlockTiles - 1) / kBlockTiles);
    auto groupOf = [&](const MapBlock& b) {
        const TerrainPackParams* params = packParams(b.index);
        return params ? params->group : 0;
    };
    std::vector<int> sameGroup, candidates;
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            MapBlock& b = *block(bx, by);
            const TerrainPackParams* own = packParams(b.index);
            if (!own || !own->fit) continue;
            const int p = own->group;
            const bool usesAlias = rules::terrainGroupUsesAlias(p);
            int j[8], k[8];
            for (int e = 0; e < 8; ++e) {
                const int nx = bx + kNeighbourX[e], ny = by + kNeighbourY[e];
                const bool inside = nx >= 0 && ny >= 0 && nx < columns && ny < rows;
                // Beyond the map's edge the block's own group is assumed, so the terrain is fitted
                // as if it went on there.
                j[e] = inside ? groupOf(*block(nx, ny)) : p;
                k[e] = rules::terrainGroupAlias(j[e]);
            }
            sameGroup.clear();
            for (int i = 0; i < kTerrainTypeSlots; ++i) {
                const TerrainPackParams& t = params_[static_cast<size_t>(i)];
                if (t.useInFit && t.group == p) sameGroup.push_back(i);
            }
            candidates.clear();
            for (int pass = 0; pass <= 6 && !sameGroup.empty(); ++pass) {
                // A group with aliases tries passes 0 to 5, one without tries 0, 2 and 6. The
                // first pass that yields a candidate ends the search, so looser matches are not
                // mixed with stricter ones.
                const bool aliasPass = pass == 1 || pass == 3 || pass == 4 || pass == 5;
                if (aliasPass && !usesAlias) continue;
                if (pass == 6 && usesAlias) continue;
                for (int i : sameGroup) {
                    if (passes(pass, params_[static_cast<size_t>(i)], p, j, k)) candidates.push_back(i);
                }
                if (!candidates.empty()) break;
            }
            if (candidates.empty()) continue;
            const int count = static_cast<int>(std::min<size_t>(candidates.size(), INT16_MAX));
            // The count is limited to what the dice's 16-bit argument can hold, and the clamp
            // below keeps the index inside the list whatever is rolled.
            const int pick = core::rollDice(1, static_cast<int16_t>(count), -1);
            const int chosen = candidates[static_cast<size_t>(std::clamp(pick, 0, count - 1))];
            // The chosen type has the same group as the old one, so neighbours fitted later see
            // unchanged groups.
            b.index = static_cast<int16_t>(chosen);
            // The code must change along with the index, because resolveMapBlockTypes derives the
            // index from the code again and would otherwise undo the choice.
            b.code = types_[static_cast<size_t>(chosen)].code;
        }
    }
    resolveMapBlockTypes();
    view_.requestRedraw();
}

}  // namespace view
