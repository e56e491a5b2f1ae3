// The unit behaviour profile set: the built-in profiles with their rules, and the profile files.
#include "ai/unit_profile_set.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/game_text.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/display_names.h"

namespace ai {
namespace {

constexpr int kProfileFolderKind = 4;  // the install's and the user's CustomUnitAI folders

// Record offsets: the leash, the rules (118 bytes each), the default action, the icon and flags;
// within a rule its five 16-byte conditions, the action, priority, enabled, label and override.
constexpr size_t kLeashAt = 2, kRulesAt = 6, kRuleSize = 118, kDefaultActionAt = 1186, kIconAt = 1200;
// The offsets interlock: ten rules of 118 bytes from 6 end at 6 + 1180 = 1186, where the default
// action starts, and 1203 is the last byte of the 1204-byte record.
constexpr size_t kWaitsAt = 1202, kAbilitiesAt = 1203;
// Five conditions of 16 bytes fill bytes 0 to 79 of a rule, so its action starts at 80.
constexpr size_t kConditionSize = 16, kRuleActionAt = 80, kRulePriorityAt = 94, kRuleEnabledAt = 96;
// The label's 20 bytes run from 97 to 116, which leaves 117, the rule's last byte, for the
// override.
constexpr size_t kRuleLabelAt = 97, kRuleLabelField = 20, kRuleOverrideAt = 117;

// Low byte first, put together byte by byte, so neither the host's byte order nor the alignment of
// the offset matters. Bytes FF FF give -1, the value of kSubjectNone.
int16_t get16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }
void put16(uint8_t* at, int16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// A NUL-terminated text of a fixed field; a field without a NUL gives all of its bytes.
std::string fieldText(const uint8_t* field, size_t size) {
    const void* end = std::memchr(field, '\0', size);
    return std::string(reinterpret_cast<const char*>(field), end ? static_cast<const uint8_t*>(end) - field : size);
}

// Bytes 1 and 5 and those from 8 up to the next field are not decoded. They survive a write back
// because the encoder starts from the stored record.
ProfileAction decodeAction(const uint8_t* at) { return {at[0], get16(at + 2), at[4], get16(at + 6)}; }
void encodeAction(const ProfileAction& action, uint8_t* at) {
    at[0] = action.enabled;
    put16(at + 2, action.type);
    at[4] = action.param;
    put16(at + 6, action.subject);
}

// ---- the built-in profiles

ProfileCondition when(int16_t type, int16_t subject, bool expect = true, int16_t value = 0, bool withinLeash = false) {
    // The values follow the field order of ProfileCondition, so withinLeash stands before value
    // although the parameters come the other way round. The literal 1 enables the condition.
    return {type, subject, static_cast<uint8_t>(withinLeash), value, 1, static_cast<uint8_t>(expect)};
}
ProfileAction act(int16_t type, int16_t subject = kSubjectSelf) { return {1, type, 0, subject}; }
// Fills the first of the five conditions; the other four keep enabled at 0 and are passed over
// when the rule is tested.
ProfileRule rule(int16_t priority, const ProfileCondition& condition, const ProfileAction& action, bool override = false) {
    ProfileRule r;
    r.conditions[0] = condition;
    r.action = action;
    r.priority = priority;
    r.enabled = 1;
    r.override = static_cast<uint8_t>(override);
    return r;
}

struct BuiltInProfile {
    int nameText, descriptionText;
    int16_t icon, leash;
    bool waits, abilities;
    std::vector<ProfileRule> rules;
    ProfileAction defaultAction;
};

// The escort's rules (profiles 7 and 8): fight what is in reach, run back to the picked target
// once far from it, fight what threatens it, keep near it.
std::vector<ProfileRule> escortRules() {
    // With the picked target 25 tiles away, the rule of priority 100 wins and, being an override,
    // applies even under a direct order. At 10 tiles it fails, so an enemy near the target (90)
    // goes before one near the unit (80), and with neither the unit closes in (50). Within 4 tiles
    // both move rules fail.
    return {rule(80, when(kEnemyInReach, kSubjectSelf), act(kAttackNearSubject)),
            rule(100, when(kSubjectNear, kSubjectPicked, false, 20), act(kMoveToSubject, kSubjectPicked), true),
            rule(90, when(kEnemyInReach, kSubjectPicked), act(kAttackNearSubject, kSubjectPicked)),
            rule(50, when(kSubjectNear, kSubjectPicked, false, 5), act(kMoveToSubject, kSubjectPicked))};
}

// In index order; the earlier revision has the first nine, and its profile 3 fights what is in
// reach where the current one leaves the unit to its orders.
std::vector<BuiltInProfile> builtInTable(bool earlier) {
    // Its enabled byte is 0, so running it ends the unit's replaceable orders instead of issuing a
    // new one.
    const ProfileAction none;
    const ProfileAction wanderAnywhere = act(kWander);
    // A row's position is the index that units store, and the fallback for a lost target is index
    // 6 of this table. Reordering rows would give units another behaviour.
    std::vector<BuiltInProfile> table = {
        {537, 538, 0, 20, false, false,
         {rule(90, when(kEnemyInReach, kSubjectSelf), act(kFleeNearSubject)),
          rule(80, when(kEnemyNearHome, kSubjectSelf, false, 0, true), act(kGoHome)),
          rule(100, when(kSubjectAttacked, kSubjectSelf), act(kFleeSubjectAttacker))},
         none},
        {539, 540, 1, 20, false, false, {rule(100, when(kEnemyAdjacent, kSubjectSelf), act(kAttackAdjacent))}, none},
        {541, 542, 2, 20, false, false,
         {rule(100, when(kEnemyInReach, kSubjectSelf, true, 0, true), act(kAttackNearSubject))}, act(kGoHome)},
        {545, 546, 3, 20, false, false,
         {earlier ? rule(100, when(kEnemyInReach, kSubjectSelf), act(kAttackNearSubject))
                  : rule(100, when(kSubjectNear, kSubjectSelf), act(kAttackNearSubject, kSubjectNone))},
         none},
        {547, 548, 4, 20, false, false, {rule(100, when(kEnemyInReach, kSubjectSelf), act(kAttackNearSubject))},
         wanderAnywhere},
        {549, 550, 9, 20, false, false, {}, wanderAnywhere},
        {543, 544, 7, 20, false, false, {rule(100, when(kEnemyInReach, kSubjectSelf), act(kAttackNearSubject))},
         act(kGoHome)},
        {551, 552, 5, 20, true, false, escortRules(), none},
        {553, 554, 6, 20, true, true, escortRules(), none},
    };
    // Added at the end so that indices 0 to 8 mean the same in both revisions; profiles from files
    // therefore start at 9 or at 10. Its condition asks whether the unit is near itself, which is
    // always true, so the rule holds unless a direct order blocks it.
    if (!earlier)
        table.push_back({678, 679, 1, 30, false, true,
                         {rule(100, when(kSubjectNear, kSubjectSelf, true, 0, true), act(kAttackWide))}, none});
    return table;
}

}  // namespace

// The caller must supply a full record, as no length is checked here. Field values are taken as
// they stand, without a range check.
void decodeUnitProfile(const uint8_t* record, UnitProfile& out) {
    // The whole record is kept first, since the fields below do not cover its reserved bytes and
    // encoding needs them again.
    std::memcpy(out.stored.data(), record, kProfileRecordSize);
    out.leash = get16(record + kLeashAt);
    for (int r = 0; r < kProfileRules; ++r) {
        const uint8_t* at = record + kRulesAt + kRuleSize * static_cast<size_t>(r);
        ProfileRule& rule = out.rules[r];
        for (int c = 0; c < kRuleConditions; ++c) {
            const uint8_t* cond = at + kConditionSize * static_cast<size_t>(c);
            // Bytes 5, 8 to 11, 13 and 15 of a condition have no field and live on only in the
            // stored copy.
            rule.conditions[c] = {get16(cond), get16(cond + 2), cond[4], get16(cond + 6), cond[12], cond[14]};
        }
        rule.action = decodeAction(at + kRuleActionAt);
        rule.priority = get16(at + kRulePriorityAt);
        rule.enabled = at[kRuleEnabledAt];
        rule.label = fieldText(at + kRuleLabelAt, kRuleLabelField);
        rule.override = at[kRuleOverrideAt];
    }
    out.defaultAction = decodeAction(record + kDefaultActionAt);
    out.icon = get16(record + kIconAt);
    out.waitsForTarget = record[kWaitsAt];
    out.usesAbilities = record[kAbilitiesAt];
}

void encodeUnitProfile(const UnitProfile& profile, uint8_t* record) {
    // The stored bytes must go in before the fields; copied afterwards, they would undo every
    // change made to the profile.
    std::memcpy(record, profile.stored.data(), kProfileRecordSize);
    put16(record + kLeashAt, profile.leash);
    for (int r = 0; r < kProfileRules; ++r) {
        uint8_t* at = record + kRulesAt + kRuleSize * static_cast<size_t>(r);
        const ProfileRule& rule = profile.rules[r];
        for (int c = 0; c < kRuleConditions; ++c) {
            uint8_t* cond = at + kConditionSize * static_cast<size_t>(c);
            const ProfileCondition& condition = rule.conditions[c];
            put16(cond, condition.type);
            put16(cond + 2, condition.subject);
            cond[4] = condition.withinLeash;
            put16(cond + 6, condition.value);
            cond[12] = condition.enabled;
            cond[14] = condition.expect;
        }
        encodeAction(rule.action, at + kRuleActionAt);
        put16(at + kRulePriorityAt, rule.priority);
        at[kRuleEnabledAt] = rule.enabled;
        // The label keeps what follows its NUL in the field.
        const size_t n = std::min(rule.label.size(), kRuleLabelField);
        std::memcpy(at + kRuleLabelAt, rule.label.data(), n);
        // A label of 5 characters gets its NUL at byte 97 + 5 = 102 of the rule, and bytes 103 to
        // 116 stay as stored. A label of 20 or more fills the field and has no NUL, which
        // fieldText accepts when reading it back.
        if (n < kRuleLabelField) at[kRuleLabelAt + n] = 0;
        at[kRuleOverrideAt] = rule.override;
    }
    encodeAction(profile.defaultAction, record + kDefaultActionAt);
    put16(record + kIconAt, profile.icon);
    record[kWaitsAt] = profile.waitsForTarget;
    record[kAbilitiesAt] = profile.usesAbilities;
}

std::vector<UnitProfileInfo> builtInUnitProfiles() {
    std::vector<UnitProfileInfo> set;
    for (const BuiltInProfile& b : builtInTable(core::revision().id == core::RevisionId::Earlier)) {
        UnitProfileInfo info{core::gameText(b.nameText), core::gameText(b.descriptionText), b.icon, {}};
        UnitProfile& p = info.profile;
        p.leash = b.leash;
        // Bounded by the record's ten rule slots as well as the table's list. Slots left over stay
        // disabled.
        for (size_t i = 0; i < b.rules.size() && i < static_cast<size_t>(kProfileRules); ++i) p.rules[i] = b.rules[i];
        p.defaultAction = b.defaultAction;
        p.icon = b.icon;
        p.waitsForTarget = b.waits ? 1 : 0;
        p.usesAbilities = b.abilities ? 1 : 0;
        encodeUnitProfile(p, p.stored.data());
        set.push_back(std::move(info));
    }
    return set;
}

bool parseUnitProfile(const uint8_t* data, size_t size, UnitProfileInfo& out) {
    // A file that ends inside its record holds no profile.
    if (!data || size < kProfileHeaderSize + kProfileRecordSize) return false;
    platform::ByteReader header(data, kProfileHeaderSize);
    header.skip(kProfileVersionAt);
    const int16_t version = header.i16();
    // The compared length takes in the closing NUL, so a longer text that merely begins with the
    // magic is refused.
    const bool magic = std::memcmp(data + kProfileMagicAt, kProfileMagic, std::strlen(kProfileMagic) + 1) == 0;
    // Reading the version left the reader at 242, so this skip of 10 bytes brings it to the size
    // at 252.
    header.skip(kProfileSizeAt - kProfileMagicAt);
    const int16_t recordSize = header.i16();
    if (version != 1 || !magic || recordSize != static_cast<int16_t>(kProfileRecordSize)) return false;
    // Reached after all header checks, so a refused file leaves out untouched.
    out.name = fieldText(data, kProfileNameField);
    out.description = fieldText(data + kProfileNameField, kProfileDescriptionField);
    decodeUnitProfile(data + kProfileHeaderSize, out.profile);
    out.value = out.profile.icon;
    return true;
}

bool readUnitProfile(const char* path, UnitProfileInfo& out) {
    if (!path) return false;
    // Binary: a record's bytes are taken as they stand (a text-mode read would drop CRs).
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "rb");
    if (!file) return false;
    uint8_t bytes[kProfileHeaderSize + kProfileRecordSize];
    // At most 254 + 1204 = 1458 bytes are taken and anything after them is ignored. A short read
    // shows in the count, which parseUnitProfile refuses.
    const size_t got = file->read(bytes, 1, sizeof bytes);
    if (!parseUnitProfile(bytes, got, out)) return false;
    const char* key = core::stripFolderAndExtension(path);
    // The file's own name stays when the names file has none, or an empty one, for this key; the
    // description follows the same rule.
    if (const char* name = rules::customAiName(key); name && name[0]) out.name = name;
    if (const char* description = rules::customAiDescription(key); description && description[0]) out.description = description;
    return true;
}

void loadUnitProfileFiles(std::vector<UnitProfileInfo>& set) {
    auto files = std::make_unique<core::FileList>();  // large: kept off the stack
    files->scanFilesIntoList(kProfileFolderKind, kProfilePattern, nullptr, false);
    // The limit counts the built-in profiles too: with ten of them, at most 90 files fit. A file
    // that fails to parse takes no place, and the scan goes on to the next.
    for (int i = 0; i < files->fileListCount() && set.size() < static_cast<size_t>(kMaxUnitProfiles); ++i) {
        UnitProfileInfo profile;
        if (readUnitProfile(files->fileListPath(i), profile)) set.push_back(std::move(profile));
    }
}

std::vector<UnitProfileInfo>* getUnitProfileSet() {
    // Built once, at the first call, so the revision must be settled by then, and files added
    // later are not picked up.
    static std::vector<UnitProfileInfo> set = [] {
        std::vector<UnitProfileInfo> created = builtInUnitProfiles();
        loadUnitProfileFiles(created);
        return created;
    }();
    return &set;
}

// The result points into the set's vector, so it holds only as long as nothing is added to or
// removed from the set. Index -1, a unit without a profile, gives null.
const UnitProfile* heldUnitProfile(int index) {
    const std::vector<UnitProfileInfo>* set = getUnitProfileSet();
    if (!set || index < 0 || index >= static_cast<int>(set->size())) return nullptr;
    return &(*set)[static_cast<size_t>(index)].profile;
}

}  // namespace ai
