#pragma once
// The unit behaviour profile set: the built-in profiles and those of the "*.uai" files in the
// CustomUnitAI folders, each with its name, description and the whole 1204-byte profile record
// (its rules, default action, icon and flags). The record is kept byte for byte as read, so the
// reserved bytes a file carries survive a write back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

constexpr int kMaxUnitProfiles = 100;
constexpr int kProfileRules = 10;
constexpr int kRuleConditions = 5;

// A profile file: a header of the display texts, version, magic and record size, then the record.
constexpr size_t kProfileHeaderSize = 254;
constexpr size_t kProfileRecordSize = 1204;
constexpr size_t kProfileNameField = 40, kProfileDescriptionField = 200;
constexpr size_t kProfileVersionAt = 240, kProfileMagicAt = 242, kProfileSizeAt = 252;
constexpr size_t kProfileIconAt = kProfileHeaderSize + 1200;  // in the file
inline constexpr const char* kProfileMagic = "UnitAIV1";
inline constexpr const char* kProfilePattern = "*.uai";

// Condition types.
enum ProfileConditionType : int16_t {
    kEnemyInReach = 0,
    kEnemyNearHome = 1,
    kSubjectAlive = 2,
    kSubjectAttacksBuilding = 3,
    kSubjectAttacksUnit = 4,
    kSubjectHealthBelow = 5,
    kSubjectAttacked = 6,
    kEnemyAdjacent = 7,
    kSubjectNear = 8,
};
// Action types.
enum ProfileActionType : int16_t {
    kGoToStart = 0,
    kMoveToSubject = 1,
    kAttackSubjectAttacker = 2,
    kAttackAdjacent = 3,
    kFleeSubjectAttacker = 4,
    kAttackNearSubject = 5,
    kGuardSubjectHome = 6,
    kWander = 7,
    kPatrol = 8,
    kGoHome = 9,
    kFleeNearSubject = 10,
    kAttackWide = 11,
};
// Subjects of conditions and actions.
enum ProfileSubject : int16_t { kSubjectSelf = 0, kSubjectHero = 1, kSubjectPicked = 2, kSubjectNone = -1 };

struct ProfileCondition {
    int16_t type = 0;
    int16_t subject = 0;
    uint8_t withinLeash = 0;
    int16_t value = 0;
    uint8_t enabled = 0;
    uint8_t expect = 0;
    bool operator==(const ProfileCondition&) const = default;
};

struct ProfileAction {
    uint8_t enabled = 0;
    int16_t type = 0;
    uint8_t param = 0;
    int16_t subject = 0;
    bool operator==(const ProfileAction&) const = default;
};

struct ProfileRule {
    ProfileCondition conditions[kRuleConditions];
    ProfileAction action;
    int16_t priority = 0;
    uint8_t enabled = 0;
    std::string label;  // up to 19 characters
    uint8_t override = 0;
    bool operator==(const ProfileRule&) const = default;
};

struct UnitProfile {
    int16_t leash = 0;
    ProfileRule rules[kProfileRules];
    ProfileAction defaultAction;
    int16_t icon = 0;
    uint8_t waitsForTarget = 0;
    uint8_t usesAbilities = 0;
    // The record's bytes as read (the reserved ones are written back from here); zeros for a
    // profile made in code.
    std::array<uint8_t, kProfileRecordSize> stored{};
};

// The 1204-byte record: decoding takes every field from its offset (a label without its NUL is
// cut to its field); encoding writes the fields over the stored bytes.
void decodeUnitProfile(const uint8_t* record, UnitProfile& out);
void encodeUnitProfile(const UnitProfile& profile, uint8_t* record);

struct UnitProfileInfo {
    std::string name;
    std::string description;
    int16_t value = 0;  // the icon number
    UnitProfile profile;
};

// The profile set, created on first use (the built-in profiles, then the profile files), or null
// when it cannot be created. Its size is the count of held profiles.
std::vector<UnitProfileInfo>* getUnitProfileSet();
// The held profile of an index, or null for an index outside 0 to the count - 1.
const UnitProfile* heldUnitProfile(int index);

// The built-in profiles of the running revision: names and descriptions from the game texts.
std::vector<UnitProfileInfo> builtInUnitProfiles();
// Appends the valid profile files of the CustomUnitAI folders, in list order, until the set holds
// kMaxUnitProfiles.
void loadUnitProfileFiles(std::vector<UnitProfileInfo>& set);
// A profile file's bytes: true, with out filled, when the header matches (record size 1204,
// version 1, the magic) and the whole record follows.
bool parseUnitProfile(const uint8_t* data, size_t size, UnitProfileInfo& out);
// Reads one profile file and applies the display texts of the language's names file for its
// bare name; false when it cannot be read or is not valid.
bool readUnitProfile(const char* path, UnitProfileInfo& out);

}  // namespace ai
