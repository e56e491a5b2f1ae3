// The side hero record commands. 300 carries a list of fields, each taken from and written back to
// one offset of the side's 412-byte hero record; bytes the list does not name stay as they are.
#include "net/hero_record_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/revision.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "rules/side_hero_record.h"
#include "world/experience.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Moves side hero values between machines with two commands. For 300 one table drives both
// directions: packing encodes the record to its stored bytes and copies the listed fields into the
// payload, while applying encodes the receiver's record, overlays the fields and decodes it again,
// which keeps the unlisted bytes. 700 works on the record's members directly. Both handlers check
// for a world and a valid side, write the record and then call setSideHero, which has to follow
// the writes to see the new values.
enum class Width : uint8_t { Byte, Word, Long, WordAsLong, Bytes };

// One row of the table: where the field lies in the payload of the later layout, where it lies in
// the stored record, and how it is copied; bytes counts only for Width::Bytes.
struct HeroField {
    uint16_t payload;
    Width width;
    uint16_t record;
    uint16_t bytes = 0;  // Width::Bytes
};

constexpr uint16_t kValueBlock = 53;        // the payload offset of the block of values at record 320
// 4 values of 2 bytes each, taken off the block's length and off the payload offset of the fields
// behind it.
constexpr uint16_t kEarlierShift = 8;       // the earlier block holds 4 values fewer
constexpr int kRecordLevelOffset = 40;
// Not in the table: applySideHeroRecordTo works this value out from the level that arrives.
constexpr int kRecordLevelExperience = 48;
constexpr int kNameBytes = 20;
constexpr int kPanelHeroValues = 2, kPanelHeroSkills = 3;

// Payload bytes 0 and 1 hold the side, so the fields start at 2. The last one ends at 265 + 80 =
// 345, the length of 300; a change here must keep sideHeroRecordLength in step, or the copies run
// past the payload.
constexpr HeroField kFields[] = {
    {2, Width::Bytes, 0, kNameBytes},  // the name (terminated when it is written)
    {22, Width::WordAsLong, 20},
    {24, Width::WordAsLong, 24},
    {26, Width::Long, 388},
    {30, Width::Byte, 392},
    {31, Width::Word, 28},  // the four attributes
    {33, Width::Word, 30},
    {35, Width::Word, 32},
    {37, Width::Word, 34},
    {39, Width::Word, 398},
    {41, Width::Word, 400},
    {43, Width::Word, 402},
    {45, Width::Word, 404},
    {47, Width::Word, 406},
    {49, Width::Word, 408},
    {51, Width::Word, 410},
    {kValueBlock, Width::Bytes, 320, 34},  // 17 values (13 in the earlier revision)
    {87, Width::Word, 354},
    {89, Width::Word, 356},
    {91, Width::Long, 36},  // experience
    {95, Width::Word, kRecordLevelOffset},
    {97, Width::Word, 62},
    {99, Width::Word, 60},
    {101, Width::Long, 44},
    {105, Width::Word, 382},
    {107, Width::Word, 384},
    {111, Width::Word, 386},
    {265, Width::Bytes, 64, 80},  // the ten skill entries
};

bool earlier() { return core::revision().id == core::RevisionId::Earlier; }

// A field as the running revision lays it out in the payload: the earlier revision's block holds
// 13 values and every later field lies 8 bytes earlier (the record keeps its fields where they are).
HeroField revisionField(HeroField field) {
    if (!earlier()) return field;
    // The block shrinks from 34 to 26 bytes, so record bytes 346 to 353 are left alone; the skill
    // entries move from 265 to 257 and end at 337.
    if (field.payload == kValueBlock) field.bytes = static_cast<uint16_t>(field.bytes - kEarlierShift);
    else if (field.payload > kValueBlock) field.payload = static_cast<uint16_t>(field.payload - kEarlierShift);
    return field;
}

// Lowest byte first, so 300 is stored as 44, 1, 0, 0.
void store32(uint8_t* to, uint32_t value) {
    for (int b = 0; b < 4; ++b) to[b] = static_cast<uint8_t>(value >> (8 * b));
}

// The size in the payload, which for WordAsLong is 2 although the record holds 4.
uint32_t fieldBytes(const HeroField& f) {
    switch (f.width) {
        case Width::Byte: return 1;
        case Width::Word: return 2;
        case Width::Long: return 4;
        case Width::WordAsLong: return 2;
        case Width::Bytes: return f.bytes;
    }
    return 0;
}

}  // namespace

uint32_t sideHeroRecordLength() { return earlier() ? 337 : 345; }

std::vector<uint8_t> packSideHeroRecord(const rules::SideHeroRecord& record, int side) {
    std::vector<uint8_t> stored;
    rules::encodeSideHeroRecord(record, stored);
    // The gaps between fields, such as payload bytes 109 to 110 and 113 to 264, stay zero.
    std::vector<uint8_t> payload(sideHeroRecordLength(), 0);
    payload[0] = static_cast<uint8_t>(side);
    payload[1] = static_cast<uint8_t>(static_cast<uint16_t>(side) >> 8);
    for (const HeroField& listed : kFields) {
        const HeroField f = revisionField(listed);
        // A 32-bit record value that travels as 16 bits travels as its low half.
        std::memcpy(payload.data() + f.payload, stored.data() + f.record, fieldBytes(f));
    }
    return payload;
}

bool applySideHeroRecordTo(const uint8_t* payload, uint32_t length, rules::SideHeroRecord& record) {
    // The length must match exactly because the offsets depend on the revision: read with the
    // other layout, the fields behind the block would be 8 bytes off.
    if (!payload || length != sideHeroRecordLength()) return false;
    std::vector<uint8_t> stored;
    rules::encodeSideHeroRecord(record, stored);
    for (const HeroField& listed : kFields) {
        const HeroField f = revisionField(listed);
        const uint8_t* from = payload + f.payload;
        uint8_t* to = stored.data() + f.record;
        if (f.width == Width::WordAsLong) {
            // Sign-extended, so 0xFFFF goes into the record as -1 and not as 65535.
            const int32_t value = static_cast<int16_t>(from[0] | from[1] << 8);
            store32(to, static_cast<uint32_t>(value));
        } else if (f.record == 0) {
            // The name: at most 19 characters, always terminated.
            const size_t used = strnlen(reinterpret_cast<const char*>(from), kNameBytes - 1);
            // Clearing all 20 bytes first supplies the terminator and leaves nothing of a longer
            // old name.
            std::fill(to, to + kNameBytes, uint8_t{0});
            std::memcpy(to, from, used);
        } else {
            std::memcpy(to, from, fieldBytes(f));
        }
    }
    // Read after the loop, because the loop has just put the arrived level here.
    const int16_t level = static_cast<int16_t>(stored[kRecordLevelOffset] | stored[kRecordLevelOffset + 1] << 8);
    store32(stored.data() + kRecordLevelExperience, static_cast<uint32_t>(rules::experienceForLevel(level)));
    return rules::decodeSideHeroRecord(stored, record);
}

void applySideHeroRecord(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    if (!world::currentWorld() || !payload || length < 2) return;
    const int side = static_cast<int16_t>(payload[0] | payload[1] << 8);
    if (!validSide(side)) return;
    // A payload of the wrong length ends here without a refresh.
    if (applySideHeroRecordTo(payload, length, rules::sideHeroRecord(side))) rules::setSideHero(nullptr, side, false);
}

void applyHeroStats(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    HeroStatsCommand c;
    if (!world::currentWorld() || !unpackHeroStats(payload, length, c) || !validSide(c.side)) return;
    rules::SideHeroRecord& record = rules::sideHeroRecord(c.side);
    std::copy(std::begin(c.attributes), std::end(c.attributes), std::begin(record.attributes));
    record.level = c.level;
    // Only the level of each skill slot changes; the rest of the entry stays.
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) record.skills[s].level = c.skillLevels[s];
    rules::setSideHero(nullptr, c.side, false);
    playServices().redrawPanelRegion(kPanelHeroValues);
    playServices().redrawPanelRegion(kPanelHeroSkills);
}

void sendSideHeroRecord(const rules::SideHeroRecord& record, int side) {
    if (!validSide(side)) return;
    const std::vector<uint8_t> payload = packSideHeroRecord(record, side);
    world::unitServices().sendCommand(kSideHeroRecordCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

// Reads the record without checking the side; sendHeroStats checks it before calling.
HeroStatsCommand heroStatsOf(int side) {
    const rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    HeroStatsCommand c;
    c.side = static_cast<int16_t>(side);
    std::copy(std::begin(record.attributes), std::end(record.attributes), std::begin(c.attributes));
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) c.skillLevels[s] = record.skills[s].level;
    c.level = record.level;
    return c;
}

void sendHeroStats(int side) {
    if (!validSide(side)) return;
    const auto payload = packHeroStats(heroStatsOf(side));
    world::unitServices().sendCommand(kHeroStatsCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

void registerHeroRecordCommands() {
    registerCommandHandler(kSideHeroRecordCode, applySideHeroRecord);
    registerCommandHandler(kHeroStatsCode, applyHeroStats);
}

}  // namespace net
