#pragma once
// Units following their behaviour profiles: assigning a profile, evaluating a unit's rules and
// carrying out the chosen action, the picked targets that escort profiles wait for, and the
// attack records that tell which unit struck which.
//
// Only the machine that controls a unit evaluates its profile; what the actions decide becomes
// ordinary unit orders, which reach the other machines as the unit's steps. The attack records
// and the unit being evaluated belong to a world: records name objects by id and registration
// time, so a removed object's records lapse, and they are cleared when a world is made or loaded.
// Records are stamped with this machine's millisecond clock; tests may set it.
#include <cstdint>
#include <vector>

#include "ai/unit_profile_set.h"

namespace world {
class GameObject;
class ObjectRegistry;
class Unit;
class WorldState;
}  // namespace world

namespace ai {

struct AttackRecord {
    int32_t attackerId = -1;
    uint32_t attackerRegistered = 0;
    int32_t victimId = -1;
    uint32_t victimRegistered = 0;
    uint32_t time = 0;
};

constexpr uint32_t kNeverPruned = 0xFFFFFFFFu;
constexpr uint32_t kPruneIntervalMs = 1000;
constexpr uint32_t kAttackRecordLifeMs = 4000;

// What the profiles of one world keep between evaluations.
struct ProfileGameState {
    int32_t currentUnit = -1;
    int currentRule = -1;  // the rule whose action runs; -1 the default action
    std::vector<AttackRecord> attackRecords;
    uint32_t lastPrune = kNeverPruned;
};

// The state of a world (made on first use), and its clearing: one world's, or every world's.
ProfileGameState& profileGameState(const world::WorldState& world);
void resetProfileGameState(const world::WorldState& world);
void resetProfileGameState();
// The millisecond clock of the records (null: the machine's own).
void setProfileClock(uint32_t (*clock)());

// A hit on a unit (the damage routine reports it on the machine that controls the victim).
void addAttackRecord(const world::GameObject* attacker, const world::GameObject& victim);
// Removes records older than 4000 ms, at most once per 1000 ms; records of removed objects go too.
void pruneAttackRecords(const world::WorldState& world);

// Gives the unit a profile. Only held profiles (0 to the count - 1) and -1 (none) change anything.
// A profile that waits for a target waits when `target` is -1 and otherwise takes it.
void setUnitProfile(world::Unit& unit, int index, int32_t target);
// Evaluates the unit's profile and carries out the chosen action (the controlling machine only).
void applyUnitProfile(world::Unit& unit);
// The waiting units of every active side take the picked target.
void resolveProfileWaits(world::ObjectRegistry& registry, int32_t target);
bool anyProfileWaiting(const world::ObjectRegistry& registry);
bool profileWaitsForTarget(int index);

// Whether a rule applies to the unit now.
bool ruleConditionsHold(world::Unit& unit, const UnitProfile& profile, const ProfileRule& rule);
// The Chebyshev leash square around the unit's home (its tile when unset), clamped to the map.
struct TileSquare {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
TileSquare leashSquare(const world::Unit& unit, const UnitProfile& profile);

}  // namespace ai
