#pragma once
// Features (kind 2: trees, rocks, walls of the terrain, decorations with a footprint) and items
// lying on the map (kind 3: an item or a pile of items on a tile). Both take part in the logic
// without acting: they can be selected alone and block their cells of the movement grid; their
// figures draw them.
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/equipment_slots.h"
#include "rules/type_code.h"
#include "world/game_object.h"

namespace rules {
struct FeatureType;
}

namespace world {

// The class of a feature code from its second and third letters: 'P' with 'B' or 'W' 6, 'P'
// with 'M' or 'P' 5, 'R' with 'B' 4, 'S' with 'H' or 'A' 5, anything else 0.
int16_t featureClassOfCode(rules::TypeCode code);
// The row of the feature type table with this code, -1 when there is none.
int featureTypeRow(rules::TypeCode code);

class Feature : public GameObject {
public:
    explicit Feature(WorldState& world) : GameObject(world) {}
    // A feature takes a local id from 14000 upward; its row and class come from its figure's code.
    bool init(int16_t side, Figure* figure);
    bool selectAlone(bool) override { return selectOnlyThis(); }
    bool deselect() override { return leaveSelection(); }
    // Occupies the cells of its type's footprint (not when the type has `noCells`) and rebuilds
    // the sector graph under them.
    void markFootprint(int flag) override;

    // The type row, null when the code has no row.
    const rules::FeatureType* type() const;
    // True when the type has `noCells` and the walk-over byte set.
    bool walkOverFeature() const;

    int16_t featureRow = -1;  // -1: the code has no row (nothing is marked)
    int16_t featureClass = 0;
};

// The 80 bytes an item lying on the map carries: the items of the pile, its count, flags, tile
// and the value game command 406 sets.
struct MapItemRecord {
    static constexpr int kSize = 80;
    static constexpr int kSlots = 4;
    rules::ItemSlot slots[kSlots];  // an empty slot has item index 0
    int16_t count = 1;              // 1 for a single map item; 0 or less: the pile was emptied
    uint8_t emptied = 0;            // set with a count of 0 or less; the figure shows state 1
    uint8_t mapItem = 0;            // dropped or placed as a single map item: always occupies its cell
    int32_t tileX = 0;
    int32_t tileY = 0;
    int32_t value = 0;              // set by game command 406 (someone has the pile open)
    bool operator==(const MapItemRecord&) const = default;
};
void writeMapItemRecord(platform::ByteWriter& out, const MapItemRecord& record);
// Reads the 80 bytes; false when they are not all there. Nothing is checked here.
bool readMapItemRecord(platform::ByteReader& in, MapItemRecord& record);
// What a record from a file or a peer must hold: a tile inside the map (width x height tiles)
// and a count of at most four.
bool checkMapItemRecord(const MapItemRecord& record, int mapWidth, int mapHeight);

class Item : public GameObject {
public:
    explicit Item(WorldState& world) : GameObject(world) {}
    // An item always belongs to the neutral side; the record is copied in.
    bool init(const MapItemRecord& newRecord, Figure* figure, int32_t id);
    // Leaves its tile: the hero's pick-up no longer finds it there.
    void release() override;
    bool selectAlone(bool) override { return selectOnlyThis(); }
    bool deselect() override { return leaveSelection(); }
    // A single map item occupies its cell; a pile only in the editor (not in its tool state 12).
    // Either way the item is the one lying on its tile.
    void markFootprint(int flag) override;

    // What a passing hero reads before picking the item up: a pile that was emptied (hidden),
    // one that someone has open, or one with nothing left cannot be picked up; kinds 14-17
    // (the value of the first slot) are the resource chests.
    bool taken() const { return record.emptied != 0; }
    bool reserved() const { return record.value != 0; }
    int16_t count() const { return record.count; }
    int16_t itemKind() const { return static_cast<int16_t>(record.slots[0].values[1] & 0xFFFFu); }
    bool instantPowerUp() const { return itemKind() >= 14 && itemKind() <= 17; }

    MapItemRecord record;
};

}  // namespace world
