#pragma once
// Every thing of the world that takes part in the game's logic: units, buildings, features and
// items. The logic state lives here, drawing and position in the object's figure. Behaviour that
// differs between the kinds goes through the virtual operations; the base supplies a default
// for each.
#include <cstdint>

#include "platform/byte_io.h"

namespace rules {
struct DefenceTable;
}

namespace world {

class Figure;
class WorldState;
struct BuildOption;

enum ObjectKind : uint16_t { kUnit = 0, kBuilding = 1, kFeature = 2, kItem = 3 };

// Object lifecycle values of `lifeState`.
constexpr int16_t kLifeIdle = 3;
constexpr int16_t kLifeBusy = 5;
constexpr int16_t kLifeDead = 8;

constexpr int16_t kNeutralSide = 6;
constexpr int kSideCount = 7;

// The base duration in ms of a duration kind at step n: kind 0 60 s, 1 5 s, 2 and 5 60 s (one
// step more), 3 120 s (five steps more), 4 600 s, 6 30 s and 7 120 s per step from n + 1; any
// other kind 0.
int64_t durationByKind(int kind, int n);

class GameObject;
class PathMover;

// An object's `waiting` flag, read and written as a number. Raising it puts the object on its
// world's list of waiting objects (ObjectRegistry::noteWaiting), so the waits' pass finds the
// waiting units without walking every side's list.
class WaitFlag {
public:
    explicit WaitFlag(GameObject& owner) : owner_(owner) {}
    WaitFlag(const WaitFlag&) = delete;
    WaitFlag& operator=(const WaitFlag& other) { return *this = other.value_; }
    WaitFlag& operator=(uint8_t value) {
        if (value && !value_) raised();
        value_ = value;
        return *this;
    }
    operator uint8_t() const { return value_; }

private:
    void raised();

    GameObject& owner_;
    uint8_t value_ = 0;
};

// One entry of an object's holders: who holds it, newest first.
struct HolderNode {
    HolderNode* next = nullptr;
    int32_t id = 0;
    int16_t side = 0;
};

class GameObject {
public:
    explicit GameObject(WorldState& world) : world_(world) {}
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Common initialisation, run first by every kind's init. An id of -1 takes the next value of
    // the world's local counter (14000 upward in a new game), ids the registry never looks up.
    void reset(int16_t side, Figure* figure, int32_t id);

    virtual void release() {}
    virtual bool selectAlone(bool /*withSound*/) { return false; }
    virtual bool selectInRect(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) { return false; }
    virtual bool toggleSelect(bool /*withSound*/) { return false; }
    virtual bool deselect() { return false; }
    virtual bool moveTo(int /*x*/, int /*y*/, int /*flag*/) { return false; }
    virtual bool engage(GameObject* /*target*/) { return false; }
    virtual bool hit(GameObject* /*target*/, int /*damage*/, int /*kind*/, int /*value*/) { return false; }
    virtual bool deselectIfSelected() { return false; }
    uint16_t getKind() const { return kind; }
    virtual bool tick(int32_t /*now*/) { return true; }
    virtual void markFootprint(int /*flag*/) {}
    // The object's part of its side's income period.
    virtual void income(int32_t* /*yield*/, int32_t* /*limits*/, bool /*apply*/, int /*multiplier*/,
                        const uint8_t* /*fullFlags*/) {}
    virtual void setHitPoints(int16_t /*hp*/) {}
    // Hit points set by a blow or an effect, with the attacker (null: none) and the flag the
    // hit-point command carries; the kinds that report their hit points to every machine
    // override it, the others only store the value.
    virtual void setHitPoints(int16_t hp, GameObject* /*attacker*/, int /*flag*/) { setHitPoints(hp); }
    virtual int16_t hitPoints() const { return 0; }
    virtual bool probe(int /*x*/) { return true; }
    // The options of a list kind the object offers (build_options.h); with `send` they are also
    // written into `list` (room for kBuildOptionSlots). None by default.
    virtual int16_t buildOptions(int /*flags*/, BuildOption* /*list*/, bool /*send*/) { return 0; }
    // Three 16-bit values each.
    virtual void armourRecord(int16_t* out, int /*x*/) const;
    virtual void attackRecord(int16_t* out, int /*x*/) const;
    // The defence table the combat rule reads; all zeros by default.
    virtual void defenceTable(rules::DefenceTable& table, int mode) const;
    // Deselects the object, takes it out of its side's list and gives it to the neutral side.
    virtual void leaveSide();
    virtual bool alliedWith(int /*side*/) const { return false; }
    virtual int16_t maxHitPoints(int /*mode*/) const { return 0; }
    virtual void shoot(int /*x*/) {}
    // The area radius of a spell or ability in tiles, widened by 50 % per step of `extra`.
    virtual int16_t sight(int /*extra*/) const { return 0; }
    // A spell's or ability's duration in ms for a duration kind at step n (the level less one):
    // the base duration of the kind, which units lengthen by their bonuses.
    virtual int64_t spellDuration(int durationKind, int n) const { return durationByKind(durationKind, n); }
    virtual int32_t value(int kind, int16_t level) const;
    virtual void comeOut(int /*x*/, int /*y*/) { inside = 0; }
    virtual void goInside() { inside = 1; }
    virtual bool save(platform::ByteWriter& /*out*/) const { return true; }

    // Pushes (holder's id, holder's side) at the front of `holders`; false when out of memory.
    bool addHolder(const GameObject& holder);
    void clearHolders();

    void joinSideList();
    void leaveSideList();
    bool isSelected() const { return selected != 0; }

    WorldState& world() const { return world_; }

    int32_t id = -1;
    int16_t side = 0;
    int16_t ownerSide = 0;     // follows ownership changes of a captured building
    int16_t creationSide = 0;  // the side the object was created for
    uint8_t selected = 0;
    uint8_t inSideList = 0;
    GameObject* sideNext = nullptr;
    GameObject* sidePrev = nullptr;
    GameObject* selNext = nullptr;
    GameObject* selPrev = nullptr;
    Figure* figure = nullptr;  // not owned; created and released with the object
    uint16_t kind = kUnit;
    int16_t lifeState = kLifeIdle;
    int16_t waitCount = -1;
    WaitFlag waiting{*this};
    uint8_t dirty = 0;
    uint8_t inside = 0;
    uint8_t typeFlag = 0;
    HolderNode* holders = nullptr;
    int16_t poolSlot = -1;
    uint8_t scanMark = 0;  // scratch mark of the movement grid's blocker queries
    // The registry's bookkeeping: on its list of waiting objects; the side list the object was
    // last put on and when (a stamp that grows with every addition to any side list, so within
    // one list the stamps grow from head to tail).
    uint8_t inWaitList = 0;
    int8_t listSide = -1;
    uint32_t listStamp = 0;
    // The unit's path mover (path_mover.h); null for other objects and units without one.
    mutable PathMover* mover = nullptr;

protected:
    // Selection behaviour shared by features and items: clear the selection and select this one.
    bool selectOnlyThis();
    // Leaves the selection when selected; always false.
    bool leaveSelection();

private:
    WorldState& world_;
};

}  // namespace world
