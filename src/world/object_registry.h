#pragma once
// The per-game record of every registered game object: the table of 14000 ids (2000 per side,
// the neutral side's 12000-13999), one list of objects per side and the local selection.
// Ids are how game commands name objects across machines; ids are handed out in increasing
// order per side and never reused within a game.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/game_object.h"

namespace world {

class Figure;
class Unit;
class WorldState;

constexpr int32_t kIdCount = 14000;
constexpr int32_t kIdsPerSide = 2000;
constexpr int kSelectionLimit = 32;  // by the selection size measure
constexpr int kPortraitCells = 32;   // 8 columns, 4 rows

// One id's entry; the field order and widths are those of the saved id table.
struct IdEntry {
    int16_t firstSide = 0;    // side when registered
    int16_t currentSide = 0;  // follows changes of side
    uint8_t inUse = 0;
    GameObject* object = nullptr;  // none once the object left the world
    int32_t goneAt = 0;            // game time a host removed the object; -1 after freeId
    uint32_t registeredAt = 0;     // real milliseconds at registration
};

// An aura source of the aura pass: a hero's inspiration (kind 0) or a hostile aura (kinds 1-4).
struct AuraNode {
    uint8_t kind = 0;
    int16_t x = 0, y = 0;  // tile
    uint8_t radius = 0;
    uint8_t strength = 0;
    AuraNode* next = nullptr;
    bool taken = false;
};

constexpr int kAuraNodeCount = 128;
constexpr int kAuraInspiring = 0;  // the two lists of each side
constexpr int kAuraHostile = 1;

constexpr size_t kStoredIdEntrySize = 20;
constexpr size_t kIdTablePayloadSize = 280844;  // "SDIS" after its head
constexpr uint32_t kIdTableSizeWord = 364;      // what the head's size word holds

class ObjectRegistry {
public:
    explicit ObjectRegistry(WorldState& world);
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    static bool validId(int32_t id) { return id >= 0 && id < kIdCount; }
    static bool validSide(int side) { return side >= 0 && side < kSideCount; }

    // Empty lists and selection, every id free, next ids at each side's first id, tick times 0.
    void initObjectRegistry();

    // Ids.
    int32_t nextFreeId(int side);  // -1 once the side's 2000 ids are handed out
    int32_t reserveSideId(int side) { return nextFreeId(side); }
    bool registerId(GameObject& object);  // false (nothing written) for an id outside 0-13999
    // A loaded object back on its id as the read id table describes it (sides and times kept);
    // an id the table has free is registered. False for an id outside 0-13999 or one that
    // already has its object.
    bool relinkLoadedId(GameObject& object);
    GameObject* findObject(int32_t id, int side = 0) const;
    void clearIdObject(int32_t id);
    void markIdGone(int32_t id, int32_t time);
    void setIdSide(int32_t id, int side);
    void freeId(int32_t id);
    int32_t vacantIdTime(int32_t id) const;
    uint32_t registrationTime(int32_t id) const;  // 0 for an id outside the table
    // After loading: each side's next id 10 past its highest id in use (or its first id),
    // never past the side's last id.
    void recomputeNextIds();
    // After a host change: the same rule, so that ids the old host handed out in commands not yet
    // delivered stay clear.
    void rebaseNextFreeIds() { recomputeNextIds(); }
    // Clears the hit-point and condition stamps of every unit and the two stamps of every building
    // of the sides whose bit (1 << side) is set: stamps of the old host's clock mean nothing to
    // the new host.
    void resetHitPointStamps(uint8_t sideMask);
    const IdEntry* idEntry(int32_t id) const { return validId(id) ? &ids_[id] : nullptr; }
    int16_t nextId(int side) const { return validSide(side) ? nextId_[side] : -1; }

    // Side lists.
    void addToSideList(GameObject& object);
    void removeFromSideList(GameObject& object);
    GameObject* sideList(int side) const { return validSide(side) ? sideHeads_[side] : nullptr; }
    size_t sideCount(int side) const;
    // Unlinks every object of the seven lists and returns it to the pool; the activity and stock
    // lists are cleared with them.
    void clearObjectRegistry();
    bool hasBuildingOfCode(int side, rules::TypeCode code) const;
    void remarkAllObjects();

    // Selection, newest first.
    void addToSelection(GameObject& object);
    void removeFromSelection(GameObject& object);
    GameObject* firstObject() const { return selection_; }
    int countObjects() const;
    GameObject* selectedObjectAt(int index) const;
    int selectionSize() const;
    void deselectAll();
    GameObject* selectionGridSlot(int cell) const;

    // Removal of an object from the world.
    void removeObject(GameObject& object);
    void deleteObjectPair(GameObject* object, Figure* figure);
    void deleteObjectByLogic(GameObject& object);
    void deleteObjectByFigure(Figure& figure);

    // Save chunk "SDIS".
    void writeIdTable(platform::ByteWriter& out) const;
    // False, with the registry unchanged, when the chunk is not a whole "SDIS" chunk.
    bool readIdTable(platform::ByteReader& in);

    int32_t nextTick[kSideCount] = {};  // game time of each side's next per-second tick
    int16_t distance[20][20] = {};      // truncated square root of i*i + j*j
    int16_t reservedArmy = 0;
    // Each side's army limit and army size, as last computed by the side tick.
    int32_t armyLimit[kSideCount] = {};
    int32_t armySize[kSideCount] = {};
    // Each side's hero unit and its id: set when the hero is created, cleared when it leaves.
    Unit* sideHero[kSideCount] = {};
    int32_t sideHeroId[kSideCount] = {-1, -1, -1, -1, -1, -1, -1};
    // Ids of the loaded units whose orders resume after loading.
    std::vector<int32_t> resumeAfterLoad;
    // The side's hero when it exists and has hit points above 0; null otherwise.
    Unit* livingHero(int side) const;

    // Aura sources: a fixed set of nodes and, per side, the inspiring and the hostile list.
    AuraNode* takeAuraNode();  // the first free node; null when all are taken
    void freeAuraNode(AuraNode* node);
    // Frees every node of the fourteen lists and empties them.
    void freeAuraSources();
    AuraNode auraNodes[kAuraNodeCount];
    AuraNode* auraSources[kSideCount][2] = {};
    int auraPassCalls = 0;  // figure updates since the last aura pass

    // The list of objects whose waiting flag was raised: an object joins it when its flag rises
    // (WaitFlag) and leaves when it is destroyed or found with its flag down.
    void noteWaiting(GameObject& object);
    void forgetWaiting(GameObject& object);
    // Into `out`: the units on the side lists whose waiting flag is up, in the order a walk of
    // the side lists meets them (side 0's list first, each from its head).
    void waitingUnits(std::vector<GameObject*>& out);

private:
    void fillDistances();
    // The lairs' activity list and the shops' stock list start over with the registry.
    void clearWorldLists();

    WorldState& world_;
    GameObject* selection_ = nullptr;
    GameObject* sideHeads_[kSideCount] = {};
    GameObject* sideTails_[kSideCount] = {};
    IdEntry ids_[kIdCount];
    int16_t nextId_[kSideCount] = {};
    std::vector<GameObject*> waitList_;
    uint32_t nextListStamp_ = 0;
};

// The living hero of a side in the current world; null without a world or a living hero.
Unit* currentLivingHero(int side);

}  // namespace world
