#pragma once
// The hero record: the whole persistent state of a player's hero, kept as the byte image that
// the hero file stores (4456 bytes; 4328 in the earlier revision). Fields are read and written
// little-endian at their offsets; regions this subsystem does not interpret stay as they are.
#include "rules/equipment_slots.h"
#include "rules/hero_revision.h"

#include <cstdint>
#include <span>

namespace rules {

struct SkillSlot {
    int32_t code = 0;           // 0: empty
    int16_t requiredLevel = 0;  // the hero level from which the skill can be raised
    int16_t level = 0;
};

// One unit that follows the hero from battle to battle (152 bytes; the last 136 are its unit
// statistics).
struct RetinueUnit {
    static constexpr int kSize = 152;
    uint8_t bytes[kSize] = {};
    bool inUse() const { return bytes[0] != 0; }
    bool fell() const { return bytes[1] != 0; }
};

struct HeroRecord {
    static constexpr int kSize = kMaxHeroRecordSize;  // the current revision's size
    static constexpr int kNameOffset = 28;
    static constexpr int kNameSize = 20;
    static constexpr int kPasswordOffset = 65;
    static constexpr int kPasswordSize = 19;
    static constexpr int kSkillSlots = 10;
    static constexpr int kRetinueUnits = 8;
    static constexpr int kCampaignItemSlots = 12;  // the item slots after the eleven of the equipment

    uint8_t raw[kSize] = {};

    // The record's size in the running revision.
    static int size() { return heroRevision().layout.recordSize; }
    std::span<const uint8_t> bytes() const { return {raw, static_cast<size_t>(size())}; }
    // Replaces the record with a stored image; bytes beyond the revision's size are cleared.
    // False (record cleared) when the image is shorter than the record.
    bool assign(std::span<const uint8_t> image);
    void clear();

    // The hero's name, always terminated within its field.
    const char* name() const;
    // Copies the name, cut to 19 characters and terminated.
    void setName(const char* name);

    bool notStored() const { return raw[4] != 0; }
    int16_t race() const { return i16(48); }
    void setRace(int16_t value) { put16(48, value); }
    int16_t heroClass() const { return i16(50); }
    void setHeroClass(int16_t value) { put16(50, value); }
    int32_t level() const { return i32(52); }
    void setLevel(int32_t value) { put32(52, value); }
    int32_t experience() const { return i32(56); }
    void setExperience(int32_t value) { put32(56, value); }
    int32_t nextLevelExperience() const { return i32(60); }
    void setNextLevelExperience(int32_t value) { put32(60, value); }
    // Set from the level-up that raised the level until its points are spent.
    bool levelUpPending() const { return raw[64] != 0; }
    void setLevelUpPending(bool pending) { raw[64] = pending ? 1 : 0; }
    int32_t heroMode() const { return i32(84); }
    uint32_t heroTypeCode() const { return u32(92); }
    void setHeroTypeCode(uint32_t value) { put32(92, value); }
    uint32_t unitCode() const { return u32(96); }
    void setUnitCode(uint32_t value) { put32(96, value); }
    int32_t attribute(int index) const { return i32(100 + 4 * index); }
    void setAttribute(int index, int32_t value) { put32(100 + 4 * index, value); }

    SkillSlot skill(int slot) const;
    void setSkill(int slot, const SkillSlot& value);
    int32_t value348() const { return i32(layout().value348); }
    void setValue348(int32_t value) { put32(layout().value348, value); }
    int32_t value352() const { return i32(layout().value352); }
    void setValue352(int32_t value) { put32(layout().value352, value); }
    uint32_t heroKey() const { return u32(layout().heroKey); }
    void setHeroKey(uint32_t value) { put32(layout().heroKey, value); }

    // Slots 0-10 are the equipment (0-6 worn, 7-10 pack), 11-22 the campaign's item slots.
    ItemSlot equipment(int slot) const;
    void setEquipment(int slot, const ItemSlot& value);

    bool retinueInUse(int unit) const { return raw[layout().retinue + unit * RetinueUnit::kSize] != 0; }
    void setRetinueInUse(int unit, bool inUse) { raw[layout().retinue + unit * RetinueUnit::kSize] = inUse ? 1 : 0; }

    int16_t specialSkill(int index) const { return i16(layout().specialSkills + 2 * index); }
    bool specialSkillChosen(int index) const { return raw[layout().specialSkillChosen + index] != 0; }
    // The experience lock: while set the hero earns no experience.
    bool progressLocked() const { return raw[layout().progressLocked] != 0; }
    void setProgressLocked(bool locked) { raw[layout().progressLocked] = locked ? 1 : 0; }
    // Either of two bytes (the not-stored byte and the progress lock) holds the hero's level.
    bool levelUpBlocked() const { return notStored() || progressLocked(); }
    // Points gained with the levels and not yet spent.
    int16_t attributePoints() const { return i16(layout().attributePoints); }
    void setAttributePoints(int16_t value) { put16(layout().attributePoints, value); }
    int16_t skillPoints() const { return i16(layout().skillPoints); }
    void setSkillPoints(int16_t value) { put16(layout().skillPoints, value); }
    // Clears the hundred bytes of hero-screen values that a computer hero starts without.
    void clearScreenValues();

    // Little-endian access at a byte offset of the record (tests and other subsystems).
    int16_t i16(int offset) const;
    int32_t i32(int offset) const { return static_cast<int32_t>(u32(offset)); }
    uint32_t u32(int offset) const;
    void put16(int offset, int16_t value);
    void put32(int offset, int32_t value) { put32(offset, static_cast<uint32_t>(value)); }
    void put32(int offset, uint32_t value);

private:
    static const HeroLayout& layout() { return heroRevision().layout; }
};

// The program's current hero.
HeroRecord& currentHero();

}  // namespace rules
