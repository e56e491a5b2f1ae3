/*
 * Builds the starting record of a new hero from tables indexed by race and class. Resetting
 * prepares a blank record with a fresh key; setting the race or the class then stores the choice
 * and derives attributes and skills again from both choices held in the record. The lookups check
 * their indexes and give zeros for bad ones, so the derivation needs no checks of its own. The
 * functions without a record argument work on one shared record.
 */
#include "frontend/new_hero_record.h"

#include "core/dice.h"
#include "frontend/hero_appearance_tables.h"
#include "rules/hero_record.h"
#include "world/experience.h"

namespace frontend {

namespace {

constexpr int kBaseAttribute = 5;
// Added on top of both start levels when race and class bring the same skill.
constexpr int kSharedSkillBonus = 2;
constexpr int kSpellHotkeys = 8;

constexpr const char* kUnitTypes[kMaxHeroRaces] = {"AHHX", "ADHX", "AUHX", "AMHX", "ABHX", "AOHX", "AEHX",
                                                   "AWHX", "AKHX", "AFHX", "AAHX", "AVHX", "APHX", "ALHX",
                                                   "ARHX", "AHH1", "AJHX", "AQHX", "ACHX", "AIHX"};

// Each row sums to zero, as do the class rows, so every pairing shares out the same total. The
// lowest race and class values in any one column add up to -5, so with a base of 5 no attribute
// starts below 0. Keep both properties when changing a row.
constexpr int8_t kRaceModifiers[kMaxHeroRaces][kHeroAttributes] = {
    {0, -1, 0, 1},  {2, -2, 0, 0},  {0, 0, 2, -2},  {1, 1, -1, -1}, {3, -1, -1, -1}, {1, 0, -1, 0}, {-2, 0, 1, 1},
    {-1, 1, 0, 0},  {-1, 0, 1, 0},  {-3, 1, 1, 1},  {1, 0, 0, -1},  {2, -1, 0, -1},  {0, 0, 0, 0},  {0, 1, 0, -1},
    {0, 2, -1, -1}, {-1, 0, 3, -2}, {3, 0, -2, -1}, {-3, 0, 3, 0},  {0, 0, 0, 0},    {1, 2, -1, -2},
};

constexpr int8_t kClassModifiers[kMaxHeroClasses][kHeroAttributes] = {
    {2, 0, -2, 0},   {2, 1, -3, 0},   {2, 1, -1, -2},  {2, -1, 1, -2},  {2, -2, 0, 0},   {2, -2, 1, -1},
    {-1, 2, 0, -1},  {1, 2, 0, -3},   {-2, 2, -1, 1},  {-2, 2, 0, 0},   {-1, -1, 1, 1},  {0, 0, 0, 0},
    {1, -2, -1, 2},  {-2, -1, 1, 2},  {-2, 1, -1, 2},  {1, -3, 0, 2},   {-1, -1, 0, 2},  {0, -2, 0, 2},
    {-1, 1, 2, -2},  {-2, 0, 2, 0},   {0, 0, 2, -2},   {1, -2, 2, -1},  {-1, 0, 2, -1},  {0, -1, 2, -1},
    {-2, 1, 2, -1},  {-1, -1, 2, 0},  {1, 0, 2, -3},   {-2, -1, 2, 1},  {1, 0, 2, -3},   {1, 0, -2, 1},
    {-1, -1, 2, 0},  {0, -3, 0, 3},
};

using SkillRow = StartingSkill[kStartingSkillEntries];

// Two skills are there from level 1, the others open at 10, 20 and 30. The class rows use 5, 15
// and 25 for their later ones, so race and class skills alternate as the hero rises.
constexpr SkillRow kRaceSkills[kMaxHeroRaces] = {
    {{71, 1, 1}, {8, 1, 1}, {37, 10, 0}, {21, 20, 0}, {27, 30, 0}},
    {{72, 1, 1}, {2, 1, 1}, {27, 10, 0}, {17, 20, 0}, {94, 30, 0}},
    {{73, 1, 1}, {28, 1, 1}, {14, 10, 0}, {100, 20, 0}, {57, 30, 0}},
    {{49, 1, 1}, {74, 1, 1}, {4, 10, 0}, {18, 20, 0}, {60, 30, 0}},
    {{75, 1, 1}, {1, 1, 1}, {36, 10, 0}, {38, 20, 0}, {15, 30, 0}},
    {{44, 1, 1}, {76, 1, 1}, {1, 10, 0}, {19, 20, 0}, {50, 30, 0}},
    {{77, 1, 1}, {5, 1, 1}, {65, 10, 0}, {10, 20, 0}, {6, 30, 0}},
    {{78, 1, 1}, {5, 1, 1}, {66, 10, 0}, {12, 20, 0}, {67, 30, 0}},
    {{79, 1, 1}, {5, 1, 1}, {68, 10, 0}, {11, 20, 0}, {55, 30, 0}},
    {{80, 1, 1}, {28, 1, 1}, {13, 10, 0}, {6, 20, 0}, {29, 30, 0}},
    {{81, 1, 1}, {2, 1, 1}, {70, 10, 0}, {19, 20, 0}, {106, 30, 0}},
    {{82, 1, 1}, {1, 1, 1}, {3, 10, 0}, {15, 20, 0}, {35, 30, 0}},
    {{83, 1, 1}, {51, 1, 1}, {63, 10, 0}, {16, 20, 0}, {59, 30, 0}},
    {{86, 1, 1}, {4, 1, 1}, {34, 10, 0}, {20, 20, 0}, {103, 30, 0}},
    {{85, 1, 1}, {2, 1, 1}, {39, 10, 0}, {14, 20, 0}, {46, 30, 0}},
    {{84, 1, 1}, {28, 1, 1}, {109, 10, 0}, {11, 20, 0}, {56, 30, 0}},
    {{87, 1, 1}, {43, 1, 1}, {1, 10, 0}, {19, 20, 0}, {50, 30, 0}},
    {{88, 1, 1}, {5, 1, 1}, {24, 10, 0}, {6, 20, 0}, {108, 30, 0}},
    {{89, 1, 1}, {41, 1, 1}, {16, 10, 0}, {38, 20, 0}, {103, 30, 0}},
    {{115, 1, 1}, {1, 1, 1}, {39, 10, 0}, {38, 20, 0}, {15, 30, 0}},
};

// An entry with code 0 is empty and takes up no slot, as in the rows that grant a single skill at
// level 1.
constexpr SkillRow kClassSkills[kMaxHeroClasses] = {
    {{1, 1, 3}, {2, 1, 0}, {3, 5, 0}, {37, 15, 0}, {46, 25, 0}},
    {{1, 1, 1}, {90, 1, 1}, {8, 5, 0}, {52, 15, 0}, {38, 25, 0}},
    {{45, 1, 1}, {4, 1, 1}, {12, 5, 0}, {107, 15, 0}, {91, 25, 0}},
    {{1, 1, 1}, {39, 1, 1}, {19, 5, 0}, {14, 15, 0}, {47, 25, 0}},
    {{41, 1, 1}, {1, 1, 1}, {31, 5, 0}, {32, 15, 0}, {59, 25, 0}},
    {{42, 1, 1}, {1, 1, 1}, {28, 5, 0}, {61, 15, 0}, {11, 25, 0}},
    {{4, 1, 3}, {0, 0, 0}, {28, 5, 0}, {29, 15, 0}, {13, 25, 0}},
    {{55, 1, 3}, {0, 0, 0}, {58, 5, 0}, {59, 15, 0}, {46, 25, 0}},
    {{8, 1, 3}, {0, 0, 0}, {59, 5, 0}, {21, 15, 0}, {30, 25, 0}},
    {{9, 1, 3}, {0, 0, 0}, {59, 5, 0}, {63, 15, 0}, {62, 25, 0}},
    {{10, 1, 1}, {7, 1, 1}, {21, 5, 0}, {5, 15, 0}, {29, 25, 0}},
    {{70, 1, 3}, {0, 0, 0}, {16, 5, 0}, {61, 15, 0}, {60, 25, 0}},
    {{40, 1, 1}, {1, 1, 1}, {10, 5, 0}, {95, 15, 0}, {48, 25, 0}},
    {{10, 1, 3}, {7, 1, 0}, {64, 5, 0}, {28, 15, 0}, {3, 25, 0}},
    {{12, 1, 3}, {7, 1, 0}, {96, 5, 0}, {98, 15, 0}, {22, 25, 0}},
    {{17, 1, 3}, {7, 1, 0}, {97, 5, 0}, {60, 15, 0}, {22, 25, 0}},
    {{19, 1, 3}, {7, 1, 0}, {28, 5, 0}, {29, 15, 0}, {22, 25, 0}},
    {{15, 1, 1}, {18, 1, 1}, {17, 5, 0}, {5, 15, 0}, {30, 25, 0}},
    {{20, 1, 3}, {7, 1, 0}, {105, 5, 0}, {104, 15, 0}, {22, 25, 0}},
    {{11, 1, 1}, {16, 1, 1}, {21, 5, 0}, {13, 15, 0}, {29, 25, 0}},
    {{14, 1, 3}, {7, 1, 0}, {100, 5, 0}, {92, 15, 0}, {22, 25, 0}},
    {{15, 1, 3}, {7, 1, 0}, {31, 5, 0}, {50, 15, 0}, {22, 25, 0}},
    {{11, 1, 3}, {7, 1, 0}, {44, 5, 0}, {101, 15, 0}, {22, 25, 0}},
    {{16, 1, 3}, {7, 1, 0}, {6, 5, 0}, {102, 15, 0}, {22, 25, 0}},
    {{13, 1, 3}, {7, 1, 0}, {8, 5, 0}, {29, 15, 0}, {22, 25, 0}},
    {{18, 1, 3}, {7, 1, 0}, {32, 5, 0}, {62, 15, 0}, {22, 25, 0}},
    {{14, 1, 1}, {20, 1, 1}, {39, 5, 0}, {58, 15, 0}, {44, 25, 0}},
    {{21, 1, 3}, {7, 1, 0}, {99, 5, 0}, {6, 15, 0}, {22, 25, 0}},
    {{23, 1, 3}, {7, 1, 0}, {59, 5, 0}, {6, 15, 0}, {22, 25, 0}},
    {{8, 1, 3}, {111, 1, 0}, {39, 5, 0}, {23, 15, 0}, {110, 25, 0}},
    {{26, 1, 0}, {10, 1, 0}, {21, 5, 0}, {7, 15, 0}, {4, 25, 0}},
    {{25, 1, 3}, {7, 1, 0}, {44, 5, 0}, {59, 15, 0}, {41, 25, 0}},
};

// The first letter goes into the lowest byte: "AHHX" becomes 0x58484841. The cast to uint8_t keeps
// a negative char from spreading its sign over the higher bytes.
uint32_t fourLetters(const char* code) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return value;
}

bool validAttribute(int attribute) { return attribute >= 0 && attribute < kHeroAttributes; }
bool validEntry(int k) { return k >= 0 && k < kStartingSkillEntries; }

}  // namespace

int heroRaceCount() { return rules::heroRevision().races; }
int heroClassCount() { return rules::heroRevision().heroClasses; }
// The active revision may have fewer races than the tables or more, so both limits apply; the
// second keeps table reads in bounds. Classes are checked in the same way.
bool validHeroRace(int race) { return race >= 0 && race < heroRaceCount() && race < kMaxHeroRaces; }
bool validHeroClass(int heroClass) { return heroClass >= 0 && heroClass < heroClassCount() && heroClass < kMaxHeroClasses; }

int raceAttributeModifier(int race, int attribute) {
    return validHeroRace(race) && validAttribute(attribute) ? kRaceModifiers[race][attribute] : 0;
}

int classAttributeModifier(int heroClass, int attribute) {
    return validHeroClass(heroClass) && validAttribute(attribute) ? kClassModifiers[heroClass][attribute] : 0;
}

StartingSkill raceStartingSkill(int race, int k) {
    return validHeroRace(race) && validEntry(k) ? kRaceSkills[race][k] : StartingSkill{0, 0, 0};
}

StartingSkill classStartingSkill(int heroClass, int k) {
    return validHeroClass(heroClass) && validEntry(k) ? kClassSkills[heroClass][k] : StartingSkill{0, 0, 0};
}

uint32_t heroUnitTypeForRace(int race) { return validHeroRace(race) ? fourLetters(kUnitTypes[race]) : 0; }

// A race whose voice set has no code falls back to AVHX, so the result is never 0.
uint32_t raceVoiceSetCode(int race) {
    const uint32_t code = voiceSetCode(voiceSetForRace(race));
    return code ? code : fourLetters("AVHX");
}

// Created at the first call and kept for the rest of the run, so references to it stay valid.
rules::HeroRecord& newHeroRecord() {
    static rules::HeroRecord record;
    return record;
}

// Null selects the shared record. Skills are filled in here but attributes are not; those are
// computed when a race or class is set.
void resetNewHero(rules::HeroRecord* given) {
    rules::HeroRecord& record = given ? *given : newHeroRecord();
    // Has to come first, since everything below writes into the cleared record.
    record.clear();
    const int hotkeys = rules::heroRevision().layout.spellHotkeys;
    for (int i = 0; i < kSpellHotkeys; ++i) record.put16(hotkeys + 2 * i, -1);
    record.put32(0, static_cast<uint32_t>(kHeroRecordVersion));
    // Eight entries of two bytes end at hotkeys + 16, so this is the byte right after them.
    record.raw[hotkeys + 2 * kSpellHotkeys] = 4;
    uint32_t key = 0;
    // One roll for each byte of the key, lowest byte first.
    for (int i = 0; i < 4; ++i) key |= static_cast<uint32_t>(core::rollDice(1, 255, 0)) << (8 * i);
    record.setHeroKey(key);
    initNewHero(record);
}

// Restarts the hero at level 1 with no experience or unspent points. An invalid race returns false
// and leaves the record untouched.
bool setRecordRace(int race, rules::HeroRecord& record) {
    if (!validHeroRace(race)) return false;
    record.setRace(static_cast<int16_t>(race));
    record.put16(kHeroPortraitOffset, static_cast<int16_t>(firstRacePortrait(race)));
    record.setHeroTypeCode(heroUnitTypeForRace(race));
    record.setUnitCode(raceVoiceSetCode(race));
    record.setLevel(1);
    record.setExperience(0);
    // The hero stands at level 1, so the next threshold is the one for level 2.
    record.setNextLevelExperience(rules::experienceForLevel(2));
    record.setAttributePoints(0);
    record.setSkillPoints(0);
    record.setLevelUpPending(false);
    // Both steps read the race back from the record, so they must follow setRace.
    computeStartingAttributes(record);
    initNewHero(record);
    return true;
}

// Unlike a change of race, this keeps level, experience and unspent points, but attributes and
// skills are rebuilt from the tables and lose any changes made to them. Race and class can be set
// in either order, because each setter derives from both.
bool setRecordClass(int heroClass, rules::HeroRecord& record) {
    if (!validHeroClass(heroClass)) return false;
    record.setHeroClass(static_cast<int16_t>(heroClass));
    computeStartingAttributes(record);
    initNewHero(record);
    return true;
}

void setNewHeroRace(int race) { setRecordRace(race, newHeroRecord()); }
void setNewHeroClass(int heroClass) { setRecordClass(heroClass, newHeroRecord()); }

void computeStartingAttributes() { computeStartingAttributes(newHeroRecord()); }

// Race 0 with class 0 gives 5+0+2, 5-1+0, 5+0-2 and 5+1+0, that is 7, 4, 3 and 6.
void computeStartingAttributes(rules::HeroRecord& record) {
    for (int i = 0; i < kHeroAttributes; ++i) {
        record.setAttribute(i, kBaseAttribute + raceAttributeModifier(record.race(), i) +
                                   classAttributeModifier(record.heroClass(), i));
    }
}

// Replaces the whole skill list of the record: race and class entries are gathered, shared ones
// merged, and the result sorted.
void initNewHero(rules::HeroRecord& record) {
    rules::SkillSlot slots[rules::HeroRecord::kSkillSlots] = {};
    int filled = 0;
    auto take = [&](const StartingSkill& entry) {
        if (entry.code == 0) return;
        for (int s = 0; s < filled; ++s) {
            if (slots[s].code != entry.code) continue;
            // A shared skill is open from level 1, however late both tables grant it. Race 0 and
            // class 0 both hold skill 37, at levels 10 and 15 with start level 0; merged it needs
            // level 1 and starts at 0+0+2 = 2.
            slots[s].requiredLevel = 1;
            slots[s].level = static_cast<int16_t>(slots[s].level + entry.startLevel + kSharedSkillBonus);
            return;
        }
        // Once the slots are full a new skill is dropped, though a shared one can still merge
        // above.
        if (filled < rules::HeroRecord::kSkillSlots) slots[filled++] = {entry.code, entry.firstLevel, entry.startLevel};
    };
    for (int k = 0; k < kStartingSkillEntries; ++k) {
        // Race goes before class at each step, which settles the order of slots that tie in the
        // sort.
        take(raceStartingSkill(record.race(), k));
        take(classStartingSkill(record.heroClass(), k));
    }
    // Insertion sort keeps the order of equal slots.
    for (int i = 1; i < filled; ++i) {
        const rules::SkillSlot slot = slots[i];
        int j = i - 1;
        // Lower required level comes first, and within the same one the higher skill level. Race 4
        // with class 0 begins with skill 1 (merged, 3+1+2 = 6), then 75 at 1, then 2 at 0. Both
        // comparisons are strict, so equal slots never pass each other.
        while (j >= 0 && (slots[j].requiredLevel > slot.requiredLevel ||
                          (slots[j].requiredLevel == slot.requiredLevel && slots[j].level < slot.level))) {
            slots[j + 1] = slots[j];
            --j;
        }
        slots[j + 1] = slot;
    }
    // Writes the unused slots too, as zeros, so skills of an earlier race or class do not linger.
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) record.setSkill(s, slots[s]);
}

}  // namespace frontend
