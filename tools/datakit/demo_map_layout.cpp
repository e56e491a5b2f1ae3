/*
 * Expands a short list of terrain placements into a full grid of map blocks. The demo layout is
 * built once, on first use, by running its fixed placements through the same expansion that
 * callers can use for other sizes. Blocks no placement reaches keep their defaults.
 */
#include "datakit/demo_map_layout.h"

#include "datakit/demo_terrain.h"

namespace datakit {

std::vector<DemoMapBlock> demoMapBlocks(int blockColumns, int blockRows, const std::vector<DemoTerrainPlacement>& placements) {
    std::vector<DemoMapBlock> blocks(static_cast<size_t>(blockColumns * blockRows));
    auto put = [&](int column, int row, const char* code, uint8_t quadrant) {
        // Without the row check, a spread past the bottom would land in the next column: with 7
        // rows, column 0 row 7 gives index 7, which is column 1 row 0.
        if (column < 0 || row < 0 || column >= blockColumns || row >= blockRows) return;
        DemoMapBlock& block = blocks[static_cast<size_t>(column * blockRows + row)];
        block.code = code;
        block.quadrant = quadrant;
    };
    for (const DemoTerrainPlacement& p : placements) {
        const DemoTerrainType* type = demoTerrainType(p.code);
        // A code with no terrain type counts as kind 0 and fills one block.
        const int sizeKind = type ? type->sizeKind : 0;
        put(p.column, p.row, p.code, 0);
        if (sizeKind == 1 || sizeKind == 2) put(p.column + 1, p.row, p.code, 1);
        if (sizeKind == 1 || sizeKind == 3) put(p.column, p.row + 1, p.code, 2);
        if (sizeKind == 1) put(p.column + 1, p.row + 1, p.code, 3);
    }
    return blocks;
}

const DemoMapLayout& demoMapLayout() {
    static const DemoMapLayout layout = [] {
        DemoMapLayout l;
        l.widthTiles = 64;
        l.heightTiles = 64;
        // 64 tiles give 73 / 10 = 7 blocks, the last covering only 4 tiles.
        l.blockColumns = (l.widthTiles + 9) / 10;
        l.blockRows = (l.heightTiles + 9) / 10;
        l.placements = {
            {1, 0, "TGH2"}, {0, 1, "TGW9"}, {0, 2, "TGF5"}, {1, 2, "TGS3"},  // in the start view
            {3, 0, "TGR4"}, {3, 2, "TGM1"}, {4, 0, "TGM1"},                   // just right of it
            {4, 4, "TGW9"}, {5, 4, "TGW9"}, {4, 5, "TGW9"}, {2, 5, "TGF5"},   // a pond and flowers further on
            {5, 1, "TGH2"}, {0, 5, "TGS3"}, {6, 5, "TGR4"},
        };
        l.blocks = demoMapBlocks(l.blockColumns, l.blockRows, l.placements);
        return l;
    }();
    return layout;
}

}  // namespace datakit
