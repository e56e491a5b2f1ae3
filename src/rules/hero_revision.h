#pragma once
// What the two program revisions change in the hero record, the item table and the hero rules,
// chosen by the running revision.
#include <cstdint>

namespace rules {

// Byte offsets of the hero record's fields that differ between the revisions.
struct HeroLayout {
    int recordSize;
    int skills;             // ten 8-byte skill slots
    int value348;           // 32-bit value copied to the side's hero record
    int value352;
    int statistics;         // six lifetime counters
    int attributePoints;
    int skillPoints;
    int spellHotkeys;       // eight 16-bit spells
    int heroKey;            // unaligned 32-bit key
    int equipment;          // eleven item slots, then twelve more of the campaign
    int retinueName;        // the retinue's name, 20 bytes with its terminator
    int retinue;            // eight retinue units
    int fallen;             // the hall of the fallen: ten entries
    int screenValues;       // the hundred bytes that a computer hero clears
    int specialSkillChosen; // eight bytes
    int specialSkills;      // eight 16-bit indexes
    int progressLocked;
};

struct HeroRevision {
    HeroLayout layout;
    int itemSlots;      // item table slots (index 0 unused)
    int races;          // hero races 0 to races - 1
    int heroClasses;    // hero classes 0 to heroClasses - 1
    int spellSchools;   // skill codes 10 to 10 + spellSchools - 1
    bool threeHeroTypes;  // a computer hero's type is one of three per race
    int lastNamedSkill; // the highest skill code with a name text; -1: no limit
};

extern const HeroRevision kCurrentHeroRevision;
extern const HeroRevision kEarlierHeroRevision;

// The profile of the running revision (core::revision()).
const HeroRevision& heroRevision();

constexpr int kMaxHeroRecordSize = 4456;

}  // namespace rules
