/*
 * Turns the units left at the end of a battle into changes to the hero and a short list of
 * possible new members. `collectVeterans` drives the pass: it walks a side's units, writes living
 * members back to the hero and offers the others through `offerVeteran`. Only after the walk can
 * it decide on a bonus recruit, and naming follows so that the recruit gets a name too. Burial
 * comes last, once the members' statistics are stored. The steps share the candidate list in
 * `RetinueState` and the member and hall entries in the hero record.
 */
#include "frontend/veterans.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "core/dice.h"
#include "core/revision.h"
#include "frontend/retinue_campaign.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/display_names.h"
#include "rules/hero_record.h"
#include "rules/naming_sets.h"
#include "rules/type_records.h"
#include "world/experience.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace frontend {

namespace {

// The lower newcomer weight favours units already listed: at level 4 with combat 12 a listed unit
// is worth 4 x 5 + 12 = 32, the same unit as a newcomer only 4 x 3 + 12 = 24.
constexpr int kLevelWeight = 5, kNewcomerLevelWeight = 3;
constexpr int kMinVeteranLevel = 2, kMinVeteranCombat = 8;
constexpr uint32_t kOwnDisplayNameFlag = 0x4000;  // the unit keeps its type's display name
constexpr int32_t kBonusRecruitExperience = 1;

// Fresh units of the hero's race that a long battle may bring, ten codes a race.
constexpr std::array<std::array<const char*, kBonusRecruitCodes>, kBonusRecruitRaces> kBonusRecruits = {{
    {"AHGX", "AHGX", "AHGW", "AHGW", "AHGX", "AAAR", "ADGX", "AEGX", "ABGX", "AWGX"},
    {"ADGX", "ADGX", "ADGX", "AAGX", "AAEE", "ABGX", "ABGX", "AHGR", "AHGW", "AOGX"},
    {"AUGX", "AUGX", "AUGX", "AUGX", "AKGX", "AADE", "AHSX", "AHGB", "ABGX", "AOGX"},
    {"ABGX", "ABGX", "ABGX", "AMGX", "AMGX", "AOGX", "AAEF", "ADGX", "AAEA", "AHGW"},
    {"AMGX", "AMGX", "AMGX", "AOGX", "AOGX", "AADE", "AAEF", "ABGX", "ABGX", "ADGX"},
    {"AOGX", "AOGX", "AOGX", "AOGX", "ABGX", "AHSX", "AMGX", "AKGX", "AUGX", "AADE"},
    {"AEGX", "AEGX", "AEGX", "AAEA", "AAAR", "AWGX", "AHGW", "AHGW", "AHGR", "ABGX"},
    {"AWGX", "AWGX", "AWGX", "AFGX", "AEGX", "AEGX", "AAEA", "AHGW", "ABGX", "AHGR"},
    {"AKGX", "AKGX", "AKGX", "AHSX", "AADE", "AUGX", "AUGX", "AOGX", "ABGX", "AHGB"},
    {"AFGX", "AFGX", "AFGX", "AWGX", "AWGX", "AAEA", "AAEF", "AEGX", "AWKX", "AHGW"},
    {"AAGX", "AAGX", "AAGX", "ABGX", "AAEE", "AAEE", "AMGX", "AOGX", "AADE", "AHGB"},
    {"AVGX", "AVGX", "AADE", "AADE", "AADE", "AADE", "AHSX", "AAEF", "AKGX", "AUGX"},
    {"AHGR", "AHGW", "AHGB", "AHGR", "AHGW", "AHGB", "ADGX", "AEGX", "ABGX", "AHGW"},
    {"ALGX", "ALGX", "ALGX", "ALGX", "AGGX", "AAEA", "AAEF", "AAEE", "ABGX", "AHGR"},
    {"ARGX", "ARGX", "ARGX", "ARGX", "AGGX", "AAEF", "AAEF", "AADE", "AHGB", "AUGX"},
    {"AGGX", "AGGX", "AGGX", "AHSX", "AUGX", "AKGX", "AAEF", "AVGX", "ALGX", "AHGB"},
    {"AJRX", "AJRX", "AOGX", "AOGX", "AUGX", "AMGX", "AHSX", "AVGX", "AADE", "AMGX"},
    {"AQSX", "AQSX", "AQSX", "AQSX", "AUGX", "AGGX", "AAEF", "AVGX", "AADE", "AMGX"},
    {"AEPX", "AEPX", "AHGW", "AAVX", "AHGX", "AHGR", "ADGX", "AEGX", "AHGB", "AWGX"},
    {"AIWX", "AIWX", "AIWX", "AIWX", "AMGX", "AMGX", "AUGX", "AUGX", "AAEF", "AAEF"},
}};

// Naming sets chosen by the code before the flags are looked at.
struct CodeNamingSet {
    const char* code;
    int set;
    bool earlierToo;  // the earlier revision names it so as well
};
// An entry whose last field is false is passed over in the earlier revision, and the code then
// falls through to the flag table.
constexpr CodeNamingSet kCodeNamingSets[] = {
    {"AWGX", 15, true}, {"AEXX", 15, true}, {"AASP", 15, true}, {"AFJX", 15, true}, {"AAHA", 11, true},
    {"AVIX", 11, true}, {"AFGX", 11, true}, {"AAIM", 1, true},  {"AADE", 1, true},  {"AJHX", 1, false},
    {"AHFX", 2, true},  {"AHEX", 2, true},  {"AHDX", 2, true},
};

// Then by the army flags, the first that applies.
struct FlagNamingSet {
    uint32_t bits;
    uint32_t earlierBits;
    int set;
};
// Order decides when several flags are set: a type with both 0x100 and 0x2 gets set 1 from the
// first row, not set 8.
constexpr FlagNamingSet kFlagNamingSets[] = {
    {0x100, 0x100, 1},
    {0x38, 0x38, 6},
    {0x4, 0x4, 1},
    {0x2, 0x2, 8},
    {0x40 | 0x80 | 0x800 | 0x80000000u, 0x40 | 0x80, 12},
    {0x1, 0x1, 4},
};
// Stands outside the real set numbers; `nameVeterans` tests for it before drawing a random name.
constexpr int kDisplayNameSet = -1;
constexpr int kPlainNamingSet = 0;

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

// The first listed candidate of the least worth below the cap among those that `consider`
// accepts; -1 when none is worth less than the cap.
template <typename Consider>
int weakestCandidate(const RetinueState& state, Consider consider) {
    // Starting at the cap with a strict comparison means a candidate worth 1000 or more is never
    // found, and that the earlier of two equals wins.
    int found = -1, least = kVeteranValueCap;
    for (int i = 0; i < state.candidateCount; ++i) {
        const world::UnitStats& stats = state.candidates[static_cast<size_t>(i)].stats;
        if (!consider(stats)) continue;
        if (const int value = veteranValue(stats); value < least) {
            least = value;
            found = i;
        }
    }
    return found;
}

// Builds the entry from a fresh `RetinueUnit`, so nothing of a replaced candidate survives. The
// count is left alone: a caller that appends must raise it.
void putCandidate(RetinueState& state, int slot, rules::TypeCode code, const world::UnitStats& stats) {
    RetinueUnit candidate;
    candidate.inUse = 1;
    candidate.unitCode = code;
    candidate.stats = stats;
    state.candidates[static_cast<size_t>(slot)] = candidate;
}

// Copies a name cut to a member's characters and terminated; the rest of the field is cleared.
void setMemberName(world::UnitStats& stats, const char* name) {
    // `strncpy` writes no terminator when the name fills the limit, so the cleared byte after it
    // ends the text. Because the field is wiped first, `name` must not point into it.
    std::memset(stats.name, 0, sizeof stats.name);
    if (name) std::strncpy(stats.name, name, kMemberNameChars);
}

int64_t hallScore(const FallenUnit& unit) {
    // Level 3, combat 12 and experience 40 give 5 x (12 + 6) + 40 = 130. The 64-bit operands keep
    // the sum from overflowing an int.
    return int64_t{5} * (unit.stats.combat + 2 * int64_t{unit.stats.level}) + unit.stats.experience;
}

// The entry that takes a new fallen unit: the first free, else the oldest (first of the oldest).
int hallEntryFor(const rules::HeroRecord& hero) {
    int oldest = 0;
    // Lower than any other age, so a full hall always yields an entry. Only age counts here, not
    // strength, so entry 0 can be the one replaced.
    int oldestAge = INT_MIN;
    for (int e = 0; e < kFallenEntries; ++e) {
        const FallenUnit entry = readFallenUnit(hero, e);
        if (!entry.inUse) return e;
        if (entry.age > oldestAge) {
            oldestAge = entry.age;
            oldest = e;
        }
    }
    return oldest;
}

// The strongest fallen unit stands in entry 0.
void bringBestForward(rules::HeroRecord& hero) {
    int best = -1;
    int64_t bestScore = 0;
    for (int e = 0; e < kFallenEntries; ++e) {
        const FallenUnit entry = readFallenUnit(hero, e);
        if (!entry.inUse) continue;
        // Equal scores keep the earlier entry, so a newcomer must beat the unit in entry 0 to
        // displace it.
        if (const int64_t score = hallScore(entry); best < 0 || score > bestScore) {
            best = e;
            bestScore = score;
        }
    }
    // Covers both an empty hall (-1) and a best unit that already stands in front (0).
    if (best <= 0) return;
    const FallenUnit first = readFallenUnit(hero, 0);
    writeFallenUnit(hero, 0, readFallenUnit(hero, best));
    // The two entries swap places; if entry 0 was free, the entry the best unit came from is
    // written back as a fresh one.
    writeFallenUnit(hero, best, first.inUse ? first : FallenUnit{});
}

}  // namespace

int veteranValue(const world::UnitStats& stats) { return stats.level * kLevelWeight + stats.combat; }

int newcomerValue(const world::UnitStats& stats) { return stats.level * kNewcomerLevelWeight + stats.combat; }

void rebuildAtLevel(rules::TypeCode code, int level, world::UnitStats& stats) {
    const rules::ArmyType* type = rules::findUnitType(code);
    if (!type) return;
    world::copyTypeValues(*type, stats);
    // The level counts up again from zero through the level-ups below, so `level` has to be passed
    // in separately from the block being rebuilt.
    stats.level = 0;
    // A negative level gives the plain type values, and one above the maximum stops at the
    // maximum.
    const int levels = std::clamp(level, 0, world::kMaxUnitLevel);
    for (int i = 0; i < levels; ++i) world::levelUp(code, stats);
}

void offerVeteran(RetinueState& state, rules::TypeCode code, const world::UnitStats& stats) {
    // The count indexes the slots below, so one outside the range is corrected and stored before
    // use.
    const int listed = std::clamp<int>(state.candidateCount, 0, kRetinueSlots);
    state.candidateCount = static_cast<int16_t>(listed);
    if (listed < kRetinueSlots) {
        putCandidate(state, listed, code, stats);
        ++state.candidateCount;
        return;
    }
    // The type that most candidates share (the first such candidate's), when any repeats.
    int repeated = -1, most = 1;
    // Only a strictly larger group takes over, starting from 1: types 5, 5, 7, 7 choose 5, and
    // eight different types leave `most` at 1.
    for (int i = 0; i < kRetinueSlots; ++i) {
        const int16_t type = state.candidates[static_cast<size_t>(i)].stats.typeIndex;
        const auto same = std::count_if(state.candidates.begin(), state.candidates.end(),
                                        [type](const RetinueUnit& c) { return c.stats.typeIndex == type; });
        if (same > most) {
            most = static_cast<int>(same);
            repeated = type;
        }
    }
    if (most > 1) {
        const int weaker = weakestCandidate(state, [repeated](const world::UnitStats& s) { return s.typeIndex == repeated; });
        // Here the newcomer's own worth is not compared: it takes the place of the weakest of the
        // repeated type. If all of those reach the cap, the list stays as it is.
        if (weaker >= 0) putCandidate(state, weaker, code, stats);
        return;
    }
    const int weakest = weakestCandidate(state, [](const world::UnitStats&) { return true; });
    // A newcomer of level 4 and combat 12 weighs 24. It replaces a weakest candidate of level 3
    // and combat 8 (23), but not one of level 3 and combat 9 (24).
    if (weakest >= 0 && newcomerValue(stats) > veteranValue(state.candidates[static_cast<size_t>(weakest)].stats))
        putCandidate(state, weakest, code, stats);
}

bool bonusRecruitDue(int32_t playMs, int victoryCondition, bool specialSeen) {
    // A special unit rules the recruit out on both grounds. Otherwise a game of 300000 ms, five
    // minutes, is just long enough, and a shorter one needs the victory condition.
    return !specialSeen && (playMs >= kBonusRecruitPlayMs || victoryCondition == kBonusRecruitVictory);
}

rules::TypeCode bonusRecruitCode(int race, int roll) {
    // Both indexes are checked before the table is read, so a bad race or roll gives code 0
    // instead of reading past a row.
    if (race < 0 || race >= kBonusRecruitRaces || roll < 0 || roll >= kBonusRecruitCodes) return 0;
    return rules::makeTypeCode(kBonusRecruits[static_cast<size_t>(race)][static_cast<size_t>(roll)]);
}

void addBonusRecruit(RetinueState& state, int side, int race) {
    if (race < 0 || race >= kBonusRecruitRaces) return;
    const int listed = std::clamp<int>(state.candidateCount, 0, kRetinueSlots);
    int slot = listed;
    // A full list gives up the unit with the lowest combat value, the first on a tie. Level plays
    // no part, unlike in `offerVeteran`.
    if (listed == kRetinueSlots) {
        slot = 0;
        for (int i = 1; i < kRetinueSlots; ++i)
            if (state.candidates[static_cast<size_t>(i)].stats.combat < state.candidates[static_cast<size_t>(slot)].stats.combat)
                slot = i;
    }
    // Only this machine looks over its own side's veterans: its own dice. A code that names no
    // unit type of the game's data brings nobody.
    const rules::TypeCode code = bonusRecruitCode(race, core::rollMachineDice(1, kBonusRecruitCodes, -1));
    // Leaving here changes nothing: a slot has been picked, but neither its candidate nor the
    // count has been written.
    if (rules::unitTypeIndex(code) < 0) return;
    world::UnitStats stats;
    world::initUnitStats(side, code, stats);
    stats.experience = kBonusRecruitExperience;
    putCandidate(state, slot, code, stats);
    // With five listed, the recruit goes to slot 5 and the count becomes 6. In a full list the
    // slot is 0-7, never 8, so the count stays at 8.
    state.candidateCount = static_cast<int16_t>(slot == listed ? listed + 1 : listed);
}

// Looks at the code table first, then the flag table, then the display name flag, so a listed code
// wins over whatever flags its type carries.
int namingSetOf(rules::TypeCode code, uint32_t armyFlags) {
    const bool earlier = earlierRevision();
    for (const CodeNamingSet& entry : kCodeNamingSets)
        if (rules::makeTypeCode(entry.code) == code && (entry.earlierToo || !earlier)) return entry.set;
    // The revision picks the mask: 0x800 alone gives set 12 now, but in the earlier revision it
    // matches no row and ends at the plain set 0.
    for (const FlagNamingSet& entry : kFlagNamingSets)
        if (armyFlags & (earlier ? entry.earlierBits : entry.bits)) return entry.set;
    return armyFlags & kOwnDisplayNameFlag ? kDisplayNameSet : kPlainNamingSet;
}

void nameVeterans(RetinueState& state) {
    const int listed = std::clamp<int>(state.candidateCount, 0, kRetinueSlots);
    for (int i = 0; i < listed; ++i) {
        RetinueUnit& candidate = state.candidates[static_cast<size_t>(i)];
        if (candidate.stats.name[0]) {
            // A copy is needed because `setMemberName` clears the field before reading its
            // argument. `strnlen` bounds the read should the name fill the whole field.
            const std::string brought(candidate.stats.name, strnlen(candidate.stats.name, sizeof candidate.stats.name));
            setMemberName(candidate.stats, brought.c_str());
            continue;
        }
        const rules::TypeCode code = candidate.unitCode;
        const int set = namingSetOf(code, rules::armyFlags(code));
        const char* name = set == kDisplayNameSet ? rules::armyDisplayName(rules::unitTypeIndex(code)) : nullptr;
        // A member is known by its name (its fall is recorded by it), so a type without a display
        // name takes a plain one. Names draw on this machine's own dice.
        if (!name) name = core::withMachineDice([&] { return rules::randomNameForSet(set == kDisplayNameSet ? kPlainNamingSet : set); });
        setMemberName(candidate.stats, name);
    }
}

const char* fallenPlace() {
    // With no campaign hook set, or when the hook returns null, the map's title is used as in
    // other modes.
    if (game::gameMode() == game::kCampaign)
        if (const auto location = retinueCampaignHooks().locationName)
            if (const char* name = location()) return name;
    return game::currentMapTitle();
}

// Goes through the members slot by slot, then ages the hall in a second loop. A null place is
// stored as empty text.
void buryFallen(rules::HeroRecord& hero, const char* place) {
    for (int k = 0; k < kRetinueSlots; ++k) {
        RetinueUnit member = readRetinueUnit(hero, k);
        // Tested before `inUse`, so a member marked as fallen is buried and its slot emptied
        // whatever its other flag says.
        if (member.fallen) {
            FallenUnit fallen;
            fallen.inUse = 1;
            fallen.unitCode = member.unitCode;
            fallen.reserved4 = member.reserved4;
            // The battle in which the member fell counts too: after 4 earlier battles the hall
            // shows 5.
            fallen.battles = static_cast<int16_t>(member.battles + 1);
            std::strncpy(fallen.place, place ? place : "", kFallenPlaceBytes - 1);
            fallen.stats = member.stats;
            fallen.age = 0;
            writeFallenUnit(hero, hallEntryFor(hero), fallen);
            RetinueUnit emptied = emptyRetinueUnit();
            // This one value stays with the slot when the member leaves it.
            emptied.kept10 = member.kept10;
            writeRetinueUnit(hero, k, emptied);
        } else if (member.inUse) {
            ++member.battles;
            writeRetinueUnit(hero, k, member);
        }
        // Runs after every slot, burial or not, so the strongest stands in front even when nobody
        // fell.
        bringBestForward(hero);
    }
    // Ageing waits until all burials are done. New entries still have age 0 while places are being
    // chosen, so entries aged by earlier battles give way first. Afterwards the new ones stand at
    // 1.
    for (int e = 0; e < kFallenEntries; ++e) {
        FallenUnit entry = readFallenUnit(hero, e);
        if (!entry.inUse) continue;
        ++entry.age;
        writeFallenUnit(hero, e, entry);
    }
}

void collectVeterans(int side) {
    RetinueState& state = retinueState();
    rules::HeroRecord& hero = rules::currentHero();
    // The list starts anew for each battle; older entries beyond the count are ignored and
    // overwritten as units are added.
    state.candidateCount = 0;
    bool specialSeen = false;
    const world::ObjectRegistry* registry = world::objectRegistry();
    // Without a registry the walk is skipped, but the recruit check, naming and burial still take
    // place.
    for (world::GameObject* object = registry ? registry->sideList(side) : nullptr; object; object = object->sideNext) {
        if (object->kind != world::kUnit) continue;
        world::Unit& unit = *static_cast<world::Unit*>(object);
        const rules::ArmyType* type = unit.armyType();
        if (!type) continue;
        const int level = world::unitLevel(unit);
        // The slot is checked before it indexes the hero's members. Such a unit always ends at the
        // `continue`, so a member is never offered as a candidate too.
        if (unit.retinueFlag && unit.retinueSlot >= 0 && unit.retinueSlot < kRetinueSlots) {
            RetinueUnit member = readRetinueUnit(hero, unit.retinueSlot);
            // A member already marked as fallen keeps its stored statistics, and those are what
            // `buryFallen` puts in the hall.
            if (!member.fallen) {
                member.stats = unit.stats;
                rebuildAtLevel(type->code, level, member.stats);
                writeRetinueUnit(hero, unit.retinueSlot, member);
            }
            continue;
        }
        if (unit.isHero() || !unit.stats.fromTable) continue;
        // Level 2 with combat 8 just qualifies; level 1 fails however high its combat value is.
        const bool qualifies = type->code != rules::makeTypeCode("AAEY") && level >= kMinVeteranLevel &&
                               unit.stats.combat >= kMinVeteranCombat && !(unit.armyFlags & kOwnDisplayNameFlag);
        if (!qualifies) continue;
        // Noted before the `restat` test, so a qualifying special unit prevents the recruit even
        // when it is not offered itself.
        if (rules::armyUnitFlag1(type->code)) specialSeen = true;
        if (!type->restat) continue;
        // The rebuild works on a copy and leaves the unit in the world as it was.
        world::UnitStats stats = unit.stats;
        rebuildAtLevel(type->code, level, stats);
        offerVeteran(state, type->code, stats);
    }
    // Has to follow the whole walk, since the last unit on the list may be the special one.
    if (bonusRecruitDue(game::elapsedPlayTime(), game::gameOptions().victoryCondition, specialSeen))
        addBonusRecruit(state, side, hero.race());
    nameVeterans(state);
    buryFallen(hero, fallenPlace());
}

}  // namespace frontend
