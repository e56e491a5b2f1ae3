#pragma once
// An army group: a band of up to 32 units of one computer player that gathers, waits until it is
// strong enough, takes a target, marches on it, fights or converts there and regroups when it
// straggles. Its list (army_group_list.h) creates it, fills it, gives it its role and its target
// and runs `updateArmyGroup` once per turn of the computer player. A group acts directly on its
// units through their order operations and sends no game commands; computer players run on the
// host only, and every roll comes from this machine's own generator.
//
// Distances are in tiles, the larger of the x and y differences; a unit's position is the tile of
// its figure.
#include <array>
#include <cstdint>

namespace world {
class GameObject;
class Unit;
}  // namespace world

namespace ai {

class AiSettings;
class ComputerPlayer;

enum GroupType : int16_t {
    kGroupNormal = 0,
    kGroupLongRange = 1,
    kGroupMineKiller = 2,
    kGroupKickButt = 3,
    kGroupLarge = 4,
    kGroupGenerals = 5,
    kGroupWeak = 6,
    kGroupConversion = 7,
    kGroupNone = 9,
    kGroupSpecial = 10,
};

enum GroupMode : uint8_t { kGroupModeNone = 0, kGroupModeRecruit = 1, kGroupModeAttack = 2 };

enum GroupState : uint8_t {
    kGroupInitialising = 0,
    kGroupMoving = 1,
    kGroupMainAction = 2,
    kGroupFinished = 3,
    kGroupRegrouping = 4,
};

constexpr int kGroupMemberSlots = 32;
constexpr int kHeroGroupFullSize = 16;
constexpr int kConversionGroupFullSize = 3;
constexpr int kGroupSizeCap = 30;
constexpr int kNoTypeValue = 200;  // the combat value of a unit without a type
constexpr int kLongRangeAbove = 12;
constexpr int kMoveOnDistance = 20;   // a target this far or farther is marched on
constexpr int kRegroupNear = 40;      // regrouping happens only this near the target
constexpr int kRegroupSpread = 20;    // a spread above this regroups
constexpr int kSpreadLimit = 25;      // members this far away do not count towards the spread
constexpr int kGatheredSpread = 10;   // a regrouping group below this spread moves on
constexpr int kThreatWindow = 14;
constexpr int kRejoinNear = 5;
constexpr int kFollowLeader = 10;

// The difficulty as the group tables read it: 1-7 (1-6 in the earlier revision), 0 for any other.
int groupTableDifficulty(int difficulty);
// The difficulty (1-7) as a percentage for group sizes; 50 for any other value.
int difficultyPercent(int difficulty);
// A size from the settings (32-bit, as a file may carry anything) clamped to 0-32 and scaled by
// the difficulty percentage (integer division).
int scaledGroupSize(int32_t size, int difficulty);
// The full and ready sizes of a role with the settings (a group with a hero aside); Weak and
// Special take Normal's sizes and None takes Normal's ready size (its full size is 10 scaled).
// The full size is at most 30; a Conversion group is full at 3 and ready at 1.
int groupFullSize(int type, const AiSettings& settings, int difficulty);
int groupReadySize(int type, const AiSettings& settings, int difficulty);

// Unit facts the groups read.
int unitAttackClass(const world::Unit& unit);  // 0 none, 1 ground, 2 air, 3 both
int unitAttack(const world::Unit& unit);        // attack values, mode 1
int unitRange(const world::Unit& unit);
bool unitCanConvert(const world::Unit& unit);
// Weak: a melee unit (range below 4) below 70 hit points, any other with an attack below 20.
bool unitIsWeak(const world::Unit& unit);
bool unitHasGeneralFlag(const world::Unit& unit);
bool unitHasSecondAiFlag(const world::Unit& unit);
int groupDistance(int x0, int y0, int x1, int y1);
// The tile of an object's figure; false without one.
bool objectTile(const world::GameObject& object, int& x, int& y);

struct GroupMember {
    int16_t unitId = -1;
    int16_t threatLevel = 0;
    int16_t seenTargetId = -1;
    int16_t focusLevel = 0;
    int16_t focusTargetId = -1;
};

class ArmyGroup {
public:
    ArmyGroup(int slot, ComputerPlayer& owner);
    ~ArmyGroup() = default;
    ArmyGroup(const ArmyGroup&) = delete;
    ArmyGroup& operator=(const ArmyGroup&) = delete;

    void addGroupMember(int32_t unitId);
    void removeGroupMember(int32_t unitId);
    void dropGroupMember(int32_t unitId);
    void purgeGroupMembers();
    void refreshGroupStats();
    bool groupHasHero() const;
    bool isGroupFull() const;
    void updateGroupReadiness();
    void setGroupReady();
    void chooseGroupEnemy();
    void setGroupTarget(int mode, int32_t targetId);
    bool updateArmyGroup();

    // The steps of the update, open for the list and for tests.
    void chooseGroupLeader();
    void updateGroupStrength();
    void updateGroupPosition();
    void countGroupConverters();
    void countGroupLongRange();
    void updateGroupSpeed();
    void updateGroupState();
    int groupSpread() const;
    int scanMemberThreats(GroupMember& member);
    void runGroupMembers();

    // The combat value of a member as the group counts it (200 without a type).
    int32_t memberValue(const world::Unit& unit) const;
    // The first occupied member's unit, null when none exists.
    world::Unit* firstMemberUnit() const;
    world::Unit* memberUnit(const GroupMember& member) const;
    ComputerPlayer& owner() const { return *owner_; }
    const AiSettings* settings() const;

    int16_t type = kGroupNone;
    int16_t slot = 0;
    std::array<GroupMember, kGroupMemberSlots> members{};
    uint8_t memberCount = 0;
    uint8_t mode = kGroupModeRecruit;
    uint8_t state = kGroupInitialising;
    int16_t targetId = -1;
    int16_t x = -1, y = -1;
    int32_t leaderId = -1;
    int16_t strength = 0;  // 32-bit sum clamped to 32767
    uint8_t longRangeCount = 0;
    uint8_t converterCount = 0;
    int16_t speed = -1;
    int16_t moveClass = 0;
    uint8_t ready = 0;
    int16_t convertX = -1, convertY = -1;
    int16_t enemySide = -1;

private:
    void supportAttackedMembers();
    void focusGroupFire(int level);
    void runMemberByState(GroupMember& member, world::Unit& unit);
    void memberRejoin(world::Unit& unit);
    void leaderConvertSite(world::Unit& leader);
    world::GameObject* targetObject() const;

    ComputerPlayer* owner_;
};

}  // namespace ai
