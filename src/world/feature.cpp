// Features and map items: their type rows, classes, footprints on the movement grid and the
// item's 80-byte record.
#include "world/feature.h"

#include <algorithm>

#include "rules/type_records.h"
#include "world/editor_tool_state.h"
#include "world/figures/figure_base.h"
#include "world/movement_grid.h"
#include "world/path_finder.h"
#include "world/sector_graph.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

int16_t featureClassOfCode(rules::TypeCode code) {
    const char second = rules::typeCodeLetter(code, 1), third = rules::typeCodeLetter(code, 2);
    switch (second) {
    case 'P':
        if (third == 'B' || third == 'W') return 6;
        if (third == 'M' || third == 'P') return 5;
        return 0;
    case 'R': return third == 'B' ? 4 : 0;
    case 'S': return third == 'H' || third == 'A' ? 5 : 0;
    default: return 0;
    }
}

int featureTypeRow(rules::TypeCode code) {
    // Refused before the search, so a table row whose code is 0 cannot be taken for a match.
    if (code == 0) return -1;
    const rules::TypeTables& tables = rules::typeTables();
    // The stored count is cut to the size of the row array, so the search stays inside it.
    const int count = std::min<int>(tables.featureCount, rules::kFeatureTypeRows);
    for (int i = 0; i < count; ++i)
        if (tables.features[i].code == code) return i;
    return -1;
}

const rules::FeatureType* Feature::type() const {
    const rules::TypeTables& tables = rules::typeTables();
    // Tests the row against both the loaded count and the array size, the same limits as the
    // search above.
    if (featureRow < 0 || featureRow >= tables.featureCount || featureRow >= rules::kFeatureTypeRows) return nullptr;
    return &tables.features[featureRow];
}

bool Feature::walkOverFeature() const {
    const rules::FeatureType* t = type();
    return t && t->noCells && t->walkOver;
}

// Marks the blocked cells first and then rebuilds the sectors over the same rectangle, since the
// sectors are derived from the cells. A feature without a type row or figure marks nothing.
void Feature::markFootprint(int) {
    const rules::FeatureType* t = type();
    if (!t || t->noCells || !figure) return;
    MovementGrid& grid = world().grid();
    const rules::Footprint& f = t->footprint;
    // Centres the footprint on the figure's tile, with the spare column of an even width on the
    // right: at tile 10, width 3 covers 9-11 and width 4 covers 9-12. Rows run downward from the
    // figure's own tile.
    const int x0 = figure->tileX - (f.width - 1) / 2;
    const int y0 = figure->tileY;
    const int width = std::min<int>(f.width, rules::kFootprintMaxWidth);
    const int height = std::min<int>(f.height, rules::kFootprintRows);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // A set bit marks a free cell of the footprint.
            if (f.rowMask[row] >> column & 1u) continue;
            grid.markStaticCell(*this, x0 + column, y0 + row);
        }
    // The path context may be absent, serve another grid or have no sectors yet; in those cases
    // there is nothing to bring up to date.
    PathContext* context = unitPathContext();
    if (context && &context->grid == &grid && context->sectors.built())
        context->sectors.rebuildSectors(x0, y0, width, height);
}

void Item::markFootprint(int) {
    MovementGrid& grid = world().grid();
    GridCell* cell = grid.cellAt(record.tileX, record.tileY, 0);
    if (!cell) return;
    // The first item on a tile keeps the place; a later one does not displace it.
    if (!cell->groundItem) cell->groundItem = this;
    const bool occupies = record.mapItem || (!figureServices().playMode() &&
                                             editorToolMode() != kToolItemsFree);
    if (occupies) grid.markStaticCell(*this, record.tileX, record.tileY);
}

void Item::release() {
    GridCell* cell = world().grid().cellAt(record.tileX, record.tileY, 0);
    // Clears the cell just when it names this item, so releasing one item leaves another's claim
    // on the tile intact.
    if (cell && cell->groundItem == this) cell->groundItem = nullptr;
}

// The slots take 64 bytes and the remaining fields 16. The order must match readMapItemRecord, as
// nothing in the bytes names the fields.
void writeMapItemRecord(platform::ByteWriter& out, const MapItemRecord& r) {
    for (const rules::ItemSlot& slot : r.slots)
        for (uint32_t value : slot.values) out.u32(value);
    out.i16(r.count);
    out.u8(r.emptied);
    out.u8(r.mapItem);
    out.i32(r.tileX);
    out.i32(r.tileY);
    out.i32(r.value);
}

// Reads into a local copy, so a short input leaves the caller's record as it was.
bool readMapItemRecord(platform::ByteReader& in, MapItemRecord& record) {
    MapItemRecord r;
    for (rules::ItemSlot& slot : r.slots)
        for (uint32_t& value : slot.values) value = in.u32();
    r.count = in.i16();
    r.emptied = in.u8();
    r.mapItem = in.u8();
    r.tileX = in.i32();
    r.tileY = in.i32();
    r.value = in.i32();
    if (!in.ok()) return false;
    record = r;
    return true;
}

bool checkMapItemRecord(const MapItemRecord& r, int mapWidth, int mapHeight) {
    // A count of 0 or less passes, because it denotes an emptied pile.
    return r.tileX >= 0 && r.tileY >= 0 && r.tileX < mapWidth && r.tileY < mapHeight && r.count <= MapItemRecord::kSlots;
}

}  // namespace world
