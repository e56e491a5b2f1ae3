#pragma once
// The per-game world: the object pool, the object registry and the movement grid of one game,
// created with the game and freed with it. The program has one current world, reached through
// the accessors below; tests build as many worlds as they need.
#include <cstdint>

#include "world/ambient_activity.h"
#include "world/item_piles.h"
#include "world/marker_groups.h"
#include "world/merchant_stock.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/pending_creations.h"

namespace world {

class ObjectPool;

class WorldState {
public:
    WorldState();
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    // The pool, created on first use (null only if that allocation fails; it is then tried
    // again on the next call).
    ObjectPool* objectPool();
    // The pool when it was made; objects exist only then.
    ObjectPool* poolIfMade() const { return pool_; }
    ObjectRegistry& registry() { return registry_; }
    MovementGrid& grid() { return grid_; }
    // The lairs' activity, the shops' stock and the conversion marker groups of this game.
    AmbientActivityList& ambientActivity() { return ambient_; }
    MerchantStockList& merchantStock() { return merchant_; }
    MarkerGroups& markerGroups() { return markers_; }
    PendingCreations& pendingCreations() { return pending_; }
    // The item piles' count, the unique items and the item commands waiting for their pile.
    ItemPiles& itemPiles() { return items_; }

    // The world-wide mana regeneration percent (100 unless an effect set it) and the game time it
    // goes back to 100 at (0: no end set). Units regenerate mana only while it is above 0.
    int16_t manaRegenPercent = kFullManaRegen;
    int32_t manaRegenEnd = 0;
    static constexpr int16_t kFullManaRegen = 100;
    // Sets the percent until a game time; back to 100 once the side tick finds the time passed.
    void setManaRegen(int16_t percent, int32_t until) {
        manaRegenPercent = percent;
        manaRegenEnd = until;
    }
    void expireManaRegen(int32_t now) {
        if (manaRegenEnd != 0 && now - manaRegenEnd >= 0) setManaRegen(kFullManaRegen, 0);
    }

    // Tiles every figure of a side adds to its sight radius when it uncovers the fog of war, per
    // side 0-6: 0 when a game starts; a spell raises it on the machine that controls its caster.
    // Out of a side's range the bonus is 0 and raising it does nothing; it stops at the top of
    // its 16 bits.
    int sideSightBonus(int side) const;
    void raiseSideSightBonus(int side, int tiles);

    // The next id of an object that is never registered (14000 upward in a new game).
    int32_t takeLocalId() { return localId_++; }
    // A new game: every object back to the pool, the registry, its lists, the marker groups, the
    // item bookkeeping and the local ids reset.
    void startNewGame();
    // Releases every object and destroys the pool.
    void destroyObjectPool();

private:
    // The lists come first: the registry clears them from its constructor on.
    AmbientActivityList ambient_;
    MerchantStockList merchant_;
    MarkerGroups markers_;
    PendingCreations pending_;
    ItemPiles items_;
    ObjectRegistry registry_;
    MovementGrid grid_;
    ObjectPool* pool_ = nullptr;
    int32_t localId_ = kIdCount;
    int16_t sightBonus_[kSideCount] = {};
};

// The current world, or null when no game was created.
WorldState* currentWorld();
// Makes a world on the program heap and makes it current; null when memory runs out.
WorldState* createWorldState();
// Frees the current world (with its pool) and forgets it.
void freeWorldState();
void setCurrentWorld(WorldState* world);

// The specified global pointers, as accessors to the current world (null without one).
ObjectPool* objectPool();
ObjectRegistry* objectRegistry();
MovementGrid* movementGrid();

}  // namespace world
