#pragma once
// The side hero record commands: 300 copies a side's hero values from the machine that controls
// the side into every machine's record for it at the start of a game; 700 refreshes attributes,
// skill levels and level.
#include <cstdint>

namespace rules {
struct SideHeroRecord;
}

namespace net {

constexpr uint16_t kSideHeroRecordCode = 300;
constexpr uint16_t kHeroStatsCode = 700;

void sendSideHeroRecord(const rules::SideHeroRecord& record, int side);
void sendHeroStats(int side);

}  // namespace net
