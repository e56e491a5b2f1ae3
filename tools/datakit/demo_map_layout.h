#pragma once
// The demo map's ground: its size in tiles, the view's start position and the terrain of every
// map block of 10 x 10 tiles (code and the quadrant of the type that the block shows). The map
// window program sets it block by block; a scenario of the demo set writes the same blocks.
//
// A game's view on an 800 x 600 screen (800 x 456 pixels, 25 x 19 tiles: block columns 0, 1 and
// half of 2, block rows 0 and 1) shows at the start position the meadow "TGX0", the two-by-two
// hill and water; the flowers and the two-wide sand lie just below, the two-high rocks and mud
// just right of it.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A terrain type placed with its top-left block at block column `column`, row `row`; types of
// two blocks spread right, down or both from there.
struct DemoTerrainPlacement {
    int column = 0;
    int row = 0;
    const char* code = "TGX0";
};

struct DemoMapBlock {
    std::string code = "TGX0";
    uint8_t quadrant = 0;  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
};

struct DemoMapLayout {
    int widthTiles = 0;
    int heightTiles = 0;
    int startLeft = 0;  // the view's first column and row at the start
    int startTop = 0;
    int blockColumns = 0;  // ceil(width / 10), ceil(height / 10)
    int blockRows = 0;
    // Every other block shows "TGX0"; placements in order, none overlapping another.
    std::vector<DemoTerrainPlacement> placements;
    // The resulting block of each block column and row (indexed column * blockRows + row).
    std::vector<DemoMapBlock> blocks;

    const DemoMapBlock& block(int column, int row) const { return blocks[static_cast<size_t>(column * blockRows + row)]; }
};

// The demo map: 64 x 64 tiles, the view starting at the top-left corner.
const DemoMapLayout& demoMapLayout();

// The blocks of a layout of the given size with the placements applied (the size kinds of the
// demo terrain types decide how far each spreads; spreading stops at the map's last block).
std::vector<DemoMapBlock> demoMapBlocks(int blockColumns, int blockRows, const std::vector<DemoTerrainPlacement>& placements);

}  // namespace datakit
