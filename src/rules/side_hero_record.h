#pragma once
// The side hero record: one per side 0-6 during a game, the values of the side's hero as the
// game uses them, copied from a hero record and completed with the derived statistics.
#include "rules/equipment_slots.h"
#include "rules/hero_record.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rules {

struct SideHeroRecord {
    static constexpr int kSize = 412;  // the stored record
    static constexpr int kSchools = 16;

    char name[20] = {};
    int32_t value20 = 0;  // the hero record's value at 348 (also set by the player-name command)
    int32_t value24 = 0;  // the hero record's value at 352
    int16_t attributes[4] = {};
    int32_t experience = 0;
    int16_t level = 0;
    int16_t healingPotionCount = 0;  // the potions the hero carries
    int32_t nextLevelExperience = 0;
    int32_t levelExperience = 0;
    uint32_t unitCode = 0;
    uint32_t heroTypeCode = 0;  // the hero record's value at 92
    int16_t race = 0;
    int16_t heroClass = 0;
    SkillSlot skills[HeroRecord::kSkillSlots];
    ItemSlot equipment[kEquipmentSlots];
    int16_t spellSchools[kSchools] = {};
    int16_t manaPotionCount = 0;
    int16_t maxMana = 0;
    int16_t mana = 0;
    int16_t combat = 0;
    int16_t speed = 0;
    int16_t armour = 0;
    int16_t fifthValue = 0;  // always 8 for heroes
    int16_t resistance = 0;
    int16_t damage = 0;
    int16_t damageKind = 0;  // 6, slashing
    int16_t maxHitPoints = 0;
    int16_t zeros374[4] = {};
    uint8_t eventCounters[11] = {};  // [10] is set when the hero has died
    int16_t spellValue = 0;  // 4 + skill 102 at a new game
    int16_t value396 = 0;
    int16_t abilityValues[7] = {};  // [6] is the hero's sight
};

// The record of a side 0-6; any other side gives a scratch record that nothing reads.
SideHeroRecord& sideHeroRecord(int side);
// All of them (index 7 is the scratch record): a test that runs several machines in one process
// keeps one set per machine and swaps it in.
using SideHeroRecords = std::array<SideHeroRecord, 8>;
SideHeroRecords& sideHeroRecords();

void encodeSideHeroRecord(const SideHeroRecord& record, std::vector<uint8_t>& out);
// False when the bytes are fewer than kSize.
bool decodeSideHeroRecord(std::span<const uint8_t> bytes, SideHeroRecord& record);

// Class table rows (classes outside the revision's range use class 0's row).
struct HeroClassRow {
    int16_t hitPointsAtLevel1;
    int16_t hitPointsPerLevel;
    int16_t manaBase;
    int16_t armourBase;
};
const HeroClassRow& heroClassRow(int heroClass);

// Copies a hero record (when given) into the side's record and derives its statistics; newGame
// also resets mana and the side's event counters. Sides outside 0-6 are ignored.
void setSideHero(const HeroRecord* record, int side, bool newGame);
int heroArmourForKind(const HeroRecord& record, int kind);
int heroResistanceForKind(const HeroRecord& record, int kind);
int heroHitPoints(int heroClass, int level, int skill2Total, int attribute0);
int heroMaxMana(int heroClass, int skill5Total, int attribute2);

}  // namespace rules
