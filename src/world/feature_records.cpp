/*
 * Converts features and map items to tagged records and back, and rebuilds the figure and its
 * world object from them. Writers put out a chunk head and then the body; the read functions named
 * Record check that head before the body, while the load functions expect a reader already
 * standing at the body. Saved records add a serial and display state to what scenario records
 * hold. Both kinds of loading end in the same two helpers, which check the position, create the
 * figure, attach the object and place the figure last.
 */
#include "world/feature_records.h"

#include "world/figures/feature_figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"

namespace world {

namespace {

// Valid states run from 0 to 8.
constexpr int kAnimationActions = 9;

// Six fields of 4 bytes, 24 in all; readPlacement must take them in the same order.
void writePlacement(platform::ByteWriter& out, const FigurePlacement& p) {
    out.u32(p.code);
    out.i32(p.state);
    out.i32(p.direction);
    out.i32(p.frame);
    out.i32(p.pixelX);
    out.i32(p.pixelY);
}

FigurePlacement readPlacement(platform::ByteReader& in) {
    FigurePlacement p;
    p.code = in.u32();
    p.state = in.i32();
    p.direction = in.i32();
    p.frame = in.i32();
    p.pixelX = in.i32();
    p.pixelY = in.i32();
    return p;
}

// Applied by each body reader, so a record with a state or direction out of range is refused
// before a figure is created from it.
bool placementValid(const FigurePlacement& p) {
    return p.state >= 0 && p.state < kAnimationActions && p.direction >= 0 && p.direction <= 7 && p.frame >= 0;
}

// The serial and the state after it; 2 bytes of padding end it.
void writeSavedState(platform::ByteWriter& out, const SavedFigureState& s) {
    // With the padding the block is 16 bytes: 4 + 1 + 1 + 2 + 4 + 2 + 2.
    out.i32(s.serial);
    out.u8(s.hiddenWithParent);
    out.u8(s.everSeen);
    out.i16(s.flashPalette);
    out.i32(s.flashEnd);
    out.i16(s.counter);
    out.u16(0);
}

void readSavedState(platform::ByteReader& in, SavedFigureState& s) {
    s.serial = in.i32();
    s.hiddenWithParent = in.u8();
    s.everSeen = in.u8();
    s.flashPalette = in.i16();
    s.flashEnd = in.i32();
    s.counter = in.i16();
    // The padding is read and dropped so that the reader ends exactly behind the record.
    in.u16();
}

// The size must match as well as the tag, because the body readers take a fixed number of bytes.
bool readHead(platform::ByteReader& in, uint32_t tag, uint32_t size) {
    SaveChunk head;
    return readChunkHead(in, head) && head.tag == tag && head.size == size;
}

// Positions are in pixels, so the map size in tiles is scaled up first. The far edges are
// exclusive: pixel 0 is inside, the full width is already outside.
bool insideMap(const FigurePlacement& p) {
    const FigureServices& services = figureServices();
    return p.pixelX >= 0 && p.pixelY >= 0 && p.pixelX < services.mapWidth() * kTileWidth &&
           p.pixelY < services.mapHeight() * kTileHeight;
}

bool canPlace() { return figureMap() && figureServices().viewExists(); }

// The flags are reduced to 0 or 1 whatever byte was stored. The serial is not set here, since it
// went into the figure's init.
void restoreSavedState(Figure& figure, const SavedFigureState& s) {
    figure.hiddenWithParent = s.hiddenWithParent ? 1 : 0;
    figure.everSeen = s.everSeen ? 1 : 0;
    figure.flashPalette = s.flashPalette;
    figure.flashEnd = s.flashEnd;
    figure.counter = static_cast<uint8_t>(s.counter);
}

// The checks come before anything is taken from the pool, so a refused position needs no undoing.
FeatureFigure* makeFeature(const FigurePlacement& p, int32_t serial, ObjectPool& pool, int16_t side) {
    if (!insideMap(p) || !canPlace()) return nullptr;
    FeatureFigure* figure = pool.spawnFeatureFigure();
    if (!figure) return nullptr;
    figure->init(p.code, p.state, p.direction, p.frame, serial);
    // The figure must be initialised by now, because the feature takes its row and class from the
    // figure's code.
    Feature* feature = pool.spawnFeature(side, figure);
    if (!feature) {
        // Gives the figure back; otherwise it would stay in the pool's use with no feature behind
        // it.
        pool.releaseByType(figure);
        return nullptr;
    }
    figure->placeAt(p.pixelX, p.pixelY, feature);
    return figure;
}

ItemFigure* makeItem(const FigurePlacement& p, const MapItemRecord& record, int32_t serial, ObjectPool& pool,
                     int32_t id) {
    const FigureServices& services = figureServices();
    // The item record carries its own tile beside the figure's pixel position, so both are checked
    // against the map.
    if (!insideMap(p) || !checkMapItemRecord(record, services.mapWidth(), services.mapHeight()) || !canPlace())
        return nullptr;
    ItemFigure* figure = pool.spawnItemFigure();
    if (!figure) return nullptr;
    figure->init(p.code, p.state, p.direction, p.frame, serial);
    Item* item = pool.spawnItem(record, figure, id);
    if (!item) {
        pool.releaseByType(figure);
        return nullptr;
    }
    // Placed last, when the item that the figure is to be tied to exists.
    figure->placeAt(p.pixelX, p.pixelY, item);
    return figure;
}

}  // namespace

// The body is 40 bytes: 24 of placement and 16 of saved state.
void writeFeatureFigureRecord(platform::ByteWriter& out, const FeatureFigureRecord& r) {
    writeChunkHead(out, kFeatureFigureTag, kFeatureFigureSize);
    writePlacement(out, r.placement);
    writeSavedState(out, r.saved);
}

// The body is 120 bytes: 24 of placement, 80 of item and 16 of saved state. The item sits in the
// middle, and the reader follows the same order.
void writeItemFigureRecord(platform::ByteWriter& out, const ItemFigureRecord& r) {
    writeChunkHead(out, kItemFigureTag, kItemFigureSize);
    writePlacement(out, r.placement);
    writeMapItemRecord(out, r.item);
    writeSavedState(out, r.saved);
}

void writeScenarioFeatureRecord(platform::ByteWriter& out, const FigurePlacement& r) {
    writeChunkHead(out, kScenarioFeatureTag, kScenarioFeatureSize);
    writePlacement(out, r);
}

void writeScenarioItemRecord(platform::ByteWriter& out, const ScenarioItemRecord& r) {
    writeChunkHead(out, kScenarioItemTag, kScenarioItemSize);
    writePlacement(out, r.placement);
    writeMapItemRecord(out, r.item);
}

// The caller's record is assigned after all checks have passed, so a failed read leaves it
// unchanged.
bool readFeatureFigureBody(platform::ByteReader& in, FeatureFigureRecord& record) {
    FeatureFigureRecord r;
    r.placement = readPlacement(in);
    readSavedState(in, r.saved);
    if (!in.ok() || !placementValid(r.placement)) return false;
    record = r;
    return true;
}

bool readItemFigureBody(platform::ByteReader& in, ItemFigureRecord& record) {
    ItemFigureRecord r;
    r.placement = readPlacement(in);
    // The result is kept and judged below, together with the reads that follow it.
    const bool itemRead = readMapItemRecord(in, r.item);
    readSavedState(in, r.saved);
    // The item's tile is not tested here because that needs the map size; makeItem does it when
    // the item is created.
    if (!itemRead || !in.ok() || !placementValid(r.placement) || r.item.count > MapItemRecord::kSlots) return false;
    record = r;
    return true;
}

bool readScenarioFeatureBody(platform::ByteReader& in, FigurePlacement& record) {
    const FigurePlacement r = readPlacement(in);
    if (!in.ok() || !placementValid(r)) return false;
    record = r;
    return true;
}

bool readScenarioItemBody(platform::ByteReader& in, ScenarioItemRecord& record) {
    ScenarioItemRecord r;
    r.placement = readPlacement(in);
    // The item is the last thing read and its result reflects the reader's state, so it also
    // covers a placement that was cut short.
    if (!readMapItemRecord(in, r.item) || !placementValid(r.placement) || r.item.count > MapItemRecord::kSlots)
        return false;
    record = r;
    return true;
}

// The head is tested first, and on a mismatch the body is not read.
bool readFeatureFigureRecord(platform::ByteReader& in, FeatureFigureRecord& record) {
    return readHead(in, kFeatureFigureTag, kFeatureFigureSize) && readFeatureFigureBody(in, record);
}

bool readItemFigureRecord(platform::ByteReader& in, ItemFigureRecord& record) {
    return readHead(in, kItemFigureTag, kItemFigureSize) && readItemFigureBody(in, record);
}

bool readScenarioFeatureRecord(platform::ByteReader& in, FigurePlacement& record) {
    return readHead(in, kScenarioFeatureTag, kScenarioFeatureSize) && readScenarioFeatureBody(in, record);
}

bool readScenarioItemRecord(platform::ByteReader& in, ScenarioItemRecord& record) {
    return readHead(in, kScenarioItemTag, kScenarioItemSize) && readScenarioItemBody(in, record);
}

FeatureFigure* loadScenarioFeature(platform::ByteReader& body, ObjectPool& pool, int16_t side) {
    FigurePlacement record;
    if (!readScenarioFeatureBody(body, record)) return nullptr;
    // A scenario record holds no serial, so -1 is passed in its place.
    return makeFeature(record, -1, pool, side);
}

ItemFigure* loadScenarioItem(platform::ByteReader& body, ObjectPool& pool, int32_t id) {
    ScenarioItemRecord record;
    if (!readScenarioItemBody(body, record)) return nullptr;
    return makeItem(record.placement, record.item, -1, pool, id);
}

FeatureFigure* loadSavedFeature(platform::ByteReader& body, ObjectPool& pool, int16_t side) {
    FeatureFigureRecord record;
    if (!readFeatureFigureBody(body, record)) return nullptr;
    FeatureFigure* figure = makeFeature(record.placement, record.saved.serial, pool, side);
    // Done after creation, so the saved values replace whatever init and placing put into these
    // fields. A null figure is passed on to the caller as the failure.
    if (figure) restoreSavedState(*figure, record.saved);
    return figure;
}

ItemFigure* loadSavedItem(platform::ByteReader& body, ObjectPool& pool, int32_t id) {
    ItemFigureRecord record;
    if (!readItemFigureBody(body, record)) return nullptr;
    // The serial is handed over at creation, while the rest of the saved state waits until the
    // item exists.
    ItemFigure* figure = makeItem(record.placement, record.item, record.saved.serial, pool, id);
    if (figure) restoreSavedState(*figure, record.saved);
    return figure;
}

}  // namespace world
