#pragma once
// Fixed pools of game objects and figures, one per class. A slot's object is allocated on the
// program heap the first time the slot is used and kept for reuse; taking an object takes the
// lowest free slot, releasing it runs its release operation and frees the slot.
#include <cstdint>
#include <vector>

#include "core/program_heap.h"
#include "world/building.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/unit.h"

namespace world {

class WorldState;

// One class's slots.
template <typename T>
class SlotPool {
public:
    explicit SlotPool(int capacity) : slots_(static_cast<size_t>(capacity)), inUse_(static_cast<size_t>(capacity)) {}
    ~SlotPool() {
        for (T* object : slots_) core::deleteObject(object);
    }
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // The lowest free slot's object (made by make() on the slot's first use) with its slot
    // number stored and the slot marked in use, or null when the pool is full or make() fails.
    template <typename Make>
    T* take(Make make) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (inUse_[i]) continue;
            if (!slots_[i]) slots_[i] = make();
            if (!slots_[i]) return nullptr;
            slots_[i]->poolSlot = static_cast<int16_t>(i);
            inUse_[i] = 1;
            ++used_;
            return slots_[i];
        }
        return nullptr;
    }
    // Frees the slot of an object of this pool; a slot out of range, not in use or not holding
    // this object is left alone.
    void give(const T* object) {
        const int slot = object->poolSlot;
        if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || !inUse_[slot] || slots_[slot] != object) return;
        inUse_[slot] = 0;
        --used_;
    }

    uint16_t used() const { return used_; }
    int capacity() const { return static_cast<int>(slots_.size()); }
    T* slot(int i) const { return i >= 0 && static_cast<size_t>(i) < slots_.size() ? slots_[i] : nullptr; }
    bool slotInUse(int i) const { return i >= 0 && static_cast<size_t>(i) < slots_.size() && inUse_[i]; }

private:
    std::vector<T*> slots_;
    std::vector<uint8_t> inUse_;
    uint16_t used_ = 0;
};

// The building pool's size in the running revision (500 in the earlier one).
int buildingPoolCapacity();

class ObjectPool {
public:
    explicit ObjectPool(WorldState& world);

    // Each spawner passes its arguments to the class's initialisation and answers the object,
    // or null when the pool is full, memory runs out or the initialisation refuses.
    Unit* spawnUnit(int16_t side, Figure* figure, int32_t id);
    Building* spawnBuilding(int16_t side, Figure* figure, int32_t id);
    Feature* spawnFeature(int16_t side, Figure* figure);
    Item* spawnItem(const MapItemRecord& record, Figure* figure, int32_t id);
    // A single item with an empty record (count 1).
    Item* spawnItem(Figure* figure, int32_t id) { return spawnItem(MapItemRecord{}, figure, id); }
    ArmyFigure* spawnArmyFigure();
    BuildingFigure* spawnBuildingFigure();
    FeatureFigure* spawnFeatureFigure();
    ItemFigure* spawnItemFigure();
    // A missile from a figure at a figure (`Missile::initAtFigure`), and one at a tile
    // (`Missile::initAtTile`); null when the pool is full or the missile cannot fly.
    Missile* spawnMissile(rules::TypeCode spriteCode, Figure* source, Figure* target, int maxRange,
                          rules::TypeCode missileCode, int32_t serial, bool atTile, int tileX, int tileY);
    Missile* spawnMissileAtTile(rules::TypeCode spriteCode, Figure* source, int targetX, int targetY, int maxRange,
                                rules::TypeCode missileCode, int32_t serial, bool atTile, int tileX, int tileY,
                                int side);
    AnimatedEffect* spawnAnimatedEffect();
    EditorSprite* spawnEditorSprite();
    // Effects, thinned or refused by the effect settings and the render load level.
    ParticleBurst* createEffectObject(int32_t particleCount, int32_t repeats);
    TileMarker* spawnTileMarker();
    EffectEmitter* spawnEffectEmitter();

    // Runs the object's release operation and frees its slot in the pool of its kind.
    void releaseByKind(GameObject* object);
    // Runs the figure's release operation and frees its slot in the pool of its type; type 7
    // and unknown types release nothing into a pool.
    void releaseByType(Figure* figure);

    SlotPool<Unit> units{1000};
    SlotPool<Building> buildings{buildingPoolCapacity()};
    SlotPool<Feature> features{1000};
    SlotPool<Item> items{200};
    SlotPool<ArmyFigure> armyFigures{1000};
    SlotPool<BuildingFigure> buildingFigures{500};
    SlotPool<FeatureFigure> featureFigures{1000};
    SlotPool<ItemFigure> itemFigures{200};
    SlotPool<Missile> missiles{300};
    SlotPool<AnimatedEffect> animatedEffects{300};
    SlotPool<EditorSprite> editorSprites{500};
    SlotPool<ParticleBurst> particleBursts{400};
    SlotPool<TileMarker> tileMarkers{100};
    SlotPool<EffectEmitter> effectEmitters{500};

private:
    template <typename T, typename Init>
    T* spawnObject(SlotPool<T>& pool, Init init);
    template <typename T>
    T* spawnFigure(SlotPool<T>& pool);
    template <typename Init>
    Missile* spawnMissileWith(Init init);

    WorldState& world_;
};

}  // namespace world
