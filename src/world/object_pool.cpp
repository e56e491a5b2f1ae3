/*
 * Hands out game objects and figures from fixed pools and takes them back, so play reuses the same
 * heap objects instead of allocating new ones. Each spawn takes a slot first and initialises its
 * object second; game objects and missiles may refuse initialisation, and then the slot goes
 * straight back. Particle bursts, tile markers and emitters are also thinned or refused by
 * settings and render load before a slot is touched. The two release functions end an object's use
 * and choose its pool from the kind or type stored in it.
 */
#include "world/object_pool.h"

#include "core/revision.h"
#include "core/settings.h"
#include "world/figures/figure_services.h"

namespace world {

// Read once, when the pool member is constructed, so the revision must be settled before an
// ObjectPool is made; a later change does not resize the pool.
int buildingPoolCapacity() { return core::revision().id == core::RevisionId::Earlier ? 500 : 800; }

ObjectPool::ObjectPool(WorldState& world) : world_(world) {}

// The object may have served before, since a slot keeps its object between uses; init therefore
// has to set up a used object as well as a new one.
template <typename T, typename Init>
T* ObjectPool::spawnObject(SlotPool<T>& pool, Init init) {
    // Runs only on a slot's first use; later takes skip the allocation.
    T* object = pool.take([this] { return core::newObject<T>(world_); });
    if (!object) return nullptr;
    if (!init(*object)) {
        // A refused object goes through the same release as a finished one, undoing what a partial
        // init did before the slot can be taken again.
        object->release();
        pool.give(object);
        return nullptr;
    }
    return object;
}

// For figures whose init takes no arguments and whose result is not checked: null here means only
// a full pool or a failed allocation.
template <typename T>
T* ObjectPool::spawnFigure(SlotPool<T>& pool) {
    T* figure = pool.take([] { return core::newObject<T>(); });
    if (figure) figure->init();
    return figure;
}

Unit* ObjectPool::spawnUnit(int16_t side, Figure* figure, int32_t id) {
    return spawnObject(units, [&](Unit& unit) { return unit.init(side, figure, id); });
}

Building* ObjectPool::spawnBuilding(int16_t side, Figure* figure, int32_t id) {
    return spawnObject(buildings, [&](Building& building) { return building.init(side, figure, id); });
}

Feature* ObjectPool::spawnFeature(int16_t side, Figure* figure) {
    return spawnObject(features, [&](Feature& feature) { return feature.init(side, figure); });
}

Item* ObjectPool::spawnItem(const MapItemRecord& record, Figure* figure, int32_t id) {
    return spawnObject(items, [&](Item& item) { return item.init(record, figure, id); });
}

ArmyFigure* ObjectPool::spawnArmyFigure() { return spawnFigure(armyFigures); }
BuildingFigure* ObjectPool::spawnBuildingFigure() { return spawnFigure(buildingFigures); }
FeatureFigure* ObjectPool::spawnFeatureFigure() { return spawnFigure(featureFigures); }
ItemFigure* ObjectPool::spawnItemFigure() { return spawnFigure(itemFigures); }
// Missiles are figures, yet their initialisation needs arguments and can refuse, so they follow
// the take, init, give back pattern of spawnObject without needing the world.
template <typename Init>
Missile* ObjectPool::spawnMissileWith(Init init) {
    Missile* missile = missiles.take([] { return core::newObject<Missile>(); });
    if (!missile) return nullptr;
    if (!init(*missile)) {
        missile->release();
        missiles.give(missile);
        return nullptr;
    }
    return missile;
}

Missile* ObjectPool::spawnMissile(rules::TypeCode spriteCode, Figure* source, Figure* target, int maxRange,
                                  rules::TypeCode missileCode, int32_t serial, bool atTile, int tileX, int tileY) {
    return spawnMissileWith([&](Missile& missile) {
        return missile.initAtFigure(spriteCode, source, target, maxRange, missileCode, serial, atTile, tileX, tileY);
    });
}

Missile* ObjectPool::spawnMissileAtTile(rules::TypeCode spriteCode, Figure* source, int targetX, int targetY,
                                        int maxRange, rules::TypeCode missileCode, int32_t serial, bool atTile,
                                        int tileX, int tileY, int side) {
    return spawnMissileWith([&](Missile& missile) {
        return missile.initAtTile(spriteCode, source, targetX, targetY, maxRange, missileCode, serial, atTile, tileX,
                                  tileY, side);
    });
}
AnimatedEffect* ObjectPool::spawnAnimatedEffect() { return spawnFigure(animatedEffects); }
EditorSprite* ObjectPool::spawnEditorSprite() { return spawnFigure(editorSprites); }

// Settings thin the burst first, then render load thins what remains. With count 100 and repeats
// 3, level 2 gives 75 and 1; a load of 5 then gives 37 and 0. Levels above 2 leave the request as
// it is.
ParticleBurst* ObjectPool::createEffectObject(int32_t count, int32_t repeats) {
    const int level = core::preferences().particleEffectLevel;
    if (level <= 0) return nullptr;
    if (level == 1) {
        count >>= 1;
        repeats = 0;
    } else if (level == 2) {
        count -= count >> 2;
        repeats >>= 1;
    }
    // Halving at level 1 turns a count of 1 into 0, which ends here without using a slot.
    if (count <= 0) return nullptr;
    const int load = figureServices().renderLoadLevel();
    if (load >= 12) return nullptr;
    if (load >= 8) {
        count >>= 2;
        repeats = 0;
    } else if (load >= 4) {
        count >>= 1;
        repeats = 0;
    }
    // The counts are written after spawnFigure because init runs inside it.
    ParticleBurst* burst = spawnFigure(particleBursts);
    if (burst) {
        burst->particleCount = count;
        burst->repeats = repeats;
    }
    return burst;
}

TileMarker* ObjectPool::spawnTileMarker() {
    if (core::preferences().lightingEffects == 0 || figureServices().renderLoadLevel() >= 4) return nullptr;
    return spawnFigure(tileMarkers);
}

EffectEmitter* ObjectPool::spawnEffectEmitter() {
    if (figureServices().renderLoadLevel() >= 12) return nullptr;
    return spawnFigure(effectEmitters);
}

// The kind and slot number are read after release has run, so a release operation must leave both
// intact. The object stays allocated, and old pointers to it will later see whatever reuses the
// slot.
void ObjectPool::releaseByKind(GameObject* object) {
    if (!object) return;
    object->release();
    switch (object->kind) {
    case kUnit: units.give(static_cast<Unit*>(object)); break;
    case kBuilding: buildings.give(static_cast<Building*>(object)); break;
    case kFeature: features.give(static_cast<Feature*>(object)); break;
    case kItem: items.give(static_cast<Item*>(object)); break;
    default: break;
    }
}

// The type value alone decides the cast, so it must match the figure's real class. As with game
// objects, type and slot number must survive release.
void ObjectPool::releaseByType(Figure* figure) {
    if (!figure) return;
    figure->release();
    switch (figure->type) {
    case kArmyFigure: armyFigures.give(static_cast<ArmyFigure*>(figure)); break;
    case kFeatureFigure: featureFigures.give(static_cast<FeatureFigure*>(figure)); break;
    case kBuildingFigure: buildingFigures.give(static_cast<BuildingFigure*>(figure)); break;
    case kItemFigure: itemFigures.give(static_cast<ItemFigure*>(figure)); break;
    case kEditorSprite: editorSprites.give(static_cast<EditorSprite*>(figure)); break;
    case kAnimatedEffect: animatedEffects.give(static_cast<AnimatedEffect*>(figure)); break;
    case kParticleBurst: particleBursts.give(static_cast<ParticleBurst*>(figure)); break;
    case kMissile: missiles.give(static_cast<Missile*>(figure)); break;
    case kTileMarker: tileMarkers.give(static_cast<TileMarker*>(figure)); break;
    case kEffectEmitter: effectEmitters.give(static_cast<EffectEmitter*>(figure)); break;
    default: break;
    }
}

}  // namespace world
