/*
 * Reads and writes the hero's fields directly in one byte image, so no separate copy of a field
 * can drift from what is stored. Skill and equipment access starts at the running revision's
 * layout offset, steps by slot size and goes through the little-endian helpers at the end. Slot
 * numbers and offsets are used as given, so callers must keep them in range.
 */
#include "rules/hero_record.h"

#include <cstring>

namespace rules {

HeroRecord& currentHero() {
    static HeroRecord hero;
    return hero;
}

bool HeroRecord::assign(std::span<const uint8_t> image) {
    // Clearing comes before the copy, so the image must not be a view of this record's own bytes.
    clear();
    if (image.size() < static_cast<size_t>(size())) return false;
    std::memcpy(raw, image.data(), static_cast<size_t>(size()));
    return true;
}

void HeroRecord::clear() { std::memset(raw, 0, sizeof raw); }

const char* HeroRecord::name() const {
    // A field with no zero in its 20 bytes reads as an empty name, so the text never runs on into
    // the next field.
    const void* end = std::memchr(raw + kNameOffset, 0, kNameSize);
    return end ? reinterpret_cast<const char*>(raw + kNameOffset) : "";
}

void HeroRecord::setName(const char* name) {
    std::memset(raw + kNameOffset, 0, kNameSize);
    // At most 19 bytes are copied; the zero fill above supplies the terminator.
    if (name) std::memcpy(raw + kNameOffset, name, strnlen(name, kNameSize - 1));
}

SkillSlot HeroRecord::skill(int slot) const {
    const int at = layout().skills + 8 * slot;
    return {i32(at), i16(at + 4), i16(at + 6)};
}

void HeroRecord::setSkill(int slot, const SkillSlot& value) {
    const int at = layout().skills + 8 * slot;
    put32(at, value.code);
    put16(at + 4, value.requiredLevel);
    put16(at + 6, value.level);
}

ItemSlot HeroRecord::equipment(int slot) const {
    ItemSlot out;
    for (int i = 0; i < 4; ++i) out.values[i] = u32(layout().equipment + ItemSlot::kSize * slot + 4 * i);
    return out;
}

void HeroRecord::setEquipment(int slot, const ItemSlot& value) {
    for (int i = 0; i < 4; ++i) put32(layout().equipment + ItemSlot::kSize * slot + 4 * i, value.values[i]);
}

void HeroRecord::clearScreenValues() { std::memset(raw + layout().screenValues, 0, 100); }

int16_t HeroRecord::i16(int offset) const {
    return static_cast<int16_t>(raw[offset] | raw[offset + 1] << 8);
}

uint32_t HeroRecord::u32(int offset) const {
    return static_cast<uint32_t>(raw[offset]) | static_cast<uint32_t>(raw[offset + 1]) << 8 |
           static_cast<uint32_t>(raw[offset + 2]) << 16 | static_cast<uint32_t>(raw[offset + 3]) << 24;
}

void HeroRecord::put16(int offset, int16_t value) {
    raw[offset] = static_cast<uint8_t>(value);
    raw[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

void HeroRecord::put32(int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) raw[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace rules
