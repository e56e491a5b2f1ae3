#pragma once
// The saved and scenario records of features and map items with their figures:
// - "SDSF" (48 bytes with its head): a feature figure of a saved game.
// - "SDSI" (128 bytes with its head): an item figure of a saved game with the item's record.
// - "FTRH" (32 bytes with its head): the feature of a scenario.
// - "ITMH" (112 bytes with its head): the item of a scenario with its record.
//
// Each payload is decoded into a record and checked as a whole before anything is made from it.
// The loaders take one chunk's body (the head already read by the caller), refuse a bad record
// and otherwise make the figure and its object from the pool and place them on the map.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/feature.h"
#include "world/save_chunk.h"

namespace world {

class FeatureFigure;
class ItemFigure;
class ObjectPool;

constexpr uint32_t kFeatureFigureTag = chunkTag("SDSF");
constexpr uint32_t kFeatureFigureSize = 48;
constexpr uint32_t kItemFigureTag = chunkTag("SDSI");
constexpr uint32_t kItemFigureSize = 128;
constexpr uint32_t kScenarioFeatureTag = chunkTag("FTRH");
constexpr uint32_t kScenarioFeatureSize = 32;
constexpr uint32_t kScenarioItemTag = chunkTag("ITMH");
constexpr uint32_t kScenarioItemSize = 112;

// The figure values every one of the four records starts with.
struct FigurePlacement {
    rules::TypeCode code = 0;
    int32_t state = 0;
    int32_t direction = 0;
    int32_t frame = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    bool operator==(const FigurePlacement&) const = default;
};

// The figure state a saved game keeps after the placement.
struct SavedFigureState {
    int32_t serial = 0;
    uint8_t hiddenWithParent = 0;
    uint8_t everSeen = 0;
    int16_t flashPalette = -1;
    int32_t flashEnd = 0;
    int16_t counter = 0;
    bool operator==(const SavedFigureState&) const = default;
};

struct FeatureFigureRecord {
    FigurePlacement placement;
    SavedFigureState saved;
    bool operator==(const FeatureFigureRecord&) const = default;
};

struct ItemFigureRecord {
    FigurePlacement placement;
    MapItemRecord item;
    SavedFigureState saved;
    bool operator==(const ItemFigureRecord&) const = default;
};

struct ScenarioItemRecord {
    FigurePlacement placement;
    MapItemRecord item;
    bool operator==(const ScenarioItemRecord&) const = default;
};

// Whole chunks, head included.
void writeFeatureFigureRecord(platform::ByteWriter& out, const FeatureFigureRecord& record);
void writeItemFigureRecord(platform::ByteWriter& out, const ItemFigureRecord& record);
void writeScenarioFeatureRecord(platform::ByteWriter& out, const FigurePlacement& record);
void writeScenarioItemRecord(platform::ByteWriter& out, const ScenarioItemRecord& record);

// The bodies: false (nothing taken) on a short body, a state outside 0-8 (the actions of an animation), a direction outside
// 0-7, a negative frame, or an item record whose count is above four.
bool readFeatureFigureBody(platform::ByteReader& in, FeatureFigureRecord& record);
bool readItemFigureBody(platform::ByteReader& in, ItemFigureRecord& record);
bool readScenarioFeatureBody(platform::ByteReader& in, FigurePlacement& record);
bool readScenarioItemBody(platform::ByteReader& in, ScenarioItemRecord& record);
// Whole chunks: a wrong tag or size word is refused too.
bool readFeatureFigureRecord(platform::ByteReader& in, FeatureFigureRecord& record);
bool readItemFigureRecord(platform::ByteReader& in, ItemFigureRecord& record);
bool readScenarioFeatureRecord(platform::ByteReader& in, FigurePlacement& record);
bool readScenarioItemRecord(platform::ByteReader& in, ScenarioItemRecord& record);

// Loaders for the scenario and saved-game readers: each reads one chunk's body, refuses a bad
// record, a pixel position outside the map or an item tile outside the map (null, nothing made),
// and otherwise makes the figure and its object (a feature of the given side; an item of the
// neutral side with the given id, -1 for a local one) and places them. Null too when the pool is
// exhausted or no map is there to place them on.
FeatureFigure* loadScenarioFeature(platform::ByteReader& body, ObjectPool& pool, int16_t side);
ItemFigure* loadScenarioItem(platform::ByteReader& body, ObjectPool& pool, int32_t id);
FeatureFigure* loadSavedFeature(platform::ByteReader& body, ObjectPool& pool, int16_t side);
ItemFigure* loadSavedItem(platform::ByteReader& body, ObjectPool& pool, int32_t id);

}  // namespace world
