#pragma once
// The side hero record commands: 300 copies a side's hero values from the machine that controls
// the side into every machine's record for it at the start of a game; 700 refreshes attributes,
// skill levels and level.
//
// 300 carries a list of fields, each from one offset of the side's 412-byte record to the same
// offset of the receiver's; bytes it does not list stay as they are. It has 345 bytes, 337 in the
// earlier revision, whose block of values at payload offset 53 holds 13 values instead of 17; the
// fields after the block lie 8 bytes earlier in its payload and go to the same record fields.
#include <cstdint>
#include <vector>

namespace rules {
struct SideHeroRecord;
}

namespace net {

struct HeroStatsCommand;

constexpr uint16_t kSideHeroRecordCode = 300;
constexpr uint16_t kHeroStatsCode = 700;

// The length of 300 in the running revision.
uint32_t sideHeroRecordLength();
// 300's payload for a side from a record (bytes not listed are zero).
std::vector<uint8_t> packSideHeroRecord(const rules::SideHeroRecord& record, int side);
// Writes 300's fields into a record (the name cut to 19 characters and terminated) with the
// experience its level needs; false, changing nothing, for a payload of another length.
bool applySideHeroRecordTo(const uint8_t* payload, uint32_t length, rules::SideHeroRecord& record);
// 700's values from a side's record.
HeroStatsCommand heroStatsOf(int side);

// The handlers: 300 for a side 0-6 writes the record and refreshes the side's derived values;
// 700 sets attributes, level and skill levels, refreshes them and redraws the panel's hero parts.
void applySideHeroRecord(const uint8_t* payload, uint32_t length, int32_t sender);
void applyHeroStats(const uint8_t* payload, uint32_t length, int32_t sender);

void sendSideHeroRecord(const rules::SideHeroRecord& record, int side);
void sendHeroStats(int side);

void registerHeroRecordCommands();

}  // namespace net
