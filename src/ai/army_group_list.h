#pragma once
// The army groups of one computer player: 100 group slots, the tables of target candidates the
// groups choose from (group_targets.h) and the player's own buildings with free garrison places.
// Once per turn, after the production steps, the turn runs `updateArmyGroups`: every group is
// updated and the empty ones deleted, the group under a round-robin cursor (with every hero group
// and every group without a target) gets a target, free units go into garrisons or groups, the
// groups get their roles and their readiness is checked. The player takes single units out of
// their groups with `removeUnitFromGroup` (its hero called home, for one).
//
// Groups are not part of a saved game: after loading they form anew.
#include <array>
#include <cstdint>
#include <memory>

#include "ai/army_group.h"
#include "ai/group_targets.h"

namespace world {
class Unit;
}

namespace ai {

constexpr int kGroupSlots = 100;
constexpr int kGarrisonPlaces = 40;
constexpr int kGarrisonUnits = 4;
constexpr int kConversionGroupWanted = 3;
constexpr int kLongRangeGroupWanted = 2;

struct GarrisonPlace {
    int16_t x = 0, y = 0;
    int32_t freePlaces = -1;  // -1 ends the list
    int16_t buildingId = -1;
};

class ArmyGroupList {
public:
    explicit ArmyGroupList(ComputerPlayer& owner);
    ~ArmyGroupList();
    ArmyGroupList(const ArmyGroupList&) = delete;
    ArmyGroupList& operator=(const ArmyGroupList&) = delete;

    void destroyArmyGroupList();
    // The first empty slot gets a new group; -1 when every slot holds one.
    int newArmyGroup();
    void updateArmyGroups();
    void removeUnitFromGroup(int groupSlot, int32_t unitId);

    // The steps of the pass.
    void distributeUnits();
    int chooseGroupForUnit(world::Unit& unit);
    void assignGroupTypes();
    int collectGarrisonPlaces();
    bool sendToGarrison(world::Unit& unit);
    // The garrison quota: the percentage of the eligible units less those inside or entering,
    // at least 0 and at most the free places.
    static int garrisonQuota(int percent, int eligible, int insideOrEntering, int freePlaces);

    // Target choice (group_targets.cpp).
    void assignGroupTargets(int cursorSlot);
    int chooseGroupTarget(ArmyGroup& group, int category);
    void refreshCandidates(int category);
    void gatherSideCandidates(int side);
    void gatherResourceSites();

    ArmyGroup* group(int slot) const {
        return slot >= 0 && slot < kGroupSlots ? groups[static_cast<size_t>(slot)].get() : nullptr;
    }
    ComputerPlayer& owner() const { return *owner_; }

    std::array<std::unique_ptr<ArmyGroup>, kGroupSlots> groups;
    uint8_t groupCount = 0;
    std::array<int16_t, kTargetCategories> candidateCount{};
    std::array<std::array<TargetCandidate, kCandidatesPerCategory>, kTargetCategories> candidates{};
    std::array<uint32_t, kTargetCategories> refreshTime{};
    int16_t cursor = 0;
    std::array<GarrisonPlace, kGarrisonPlaces> garrisons{};

private:
    int countGroups() const;
    ComputerPlayer* owner_;
};

// What the computer player's turn calls: the pass over its groups, and a unit taken out of the
// group in a slot (nothing when the slot holds none). A player without a list does nothing.
void updateArmyGroups(ComputerPlayer& player);
void removeFromArmyGroup(ComputerPlayer& player, int32_t unitId, int groupSlot);

}  // namespace ai
