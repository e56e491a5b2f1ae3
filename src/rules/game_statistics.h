#pragma once
// The resource statistics the controlling machine collects and sends to all players every five
// seconds (command 598), and the per-player totals the command adds up.
#include "platform/byte_io.h"

#include <cstdint>

namespace rules {

struct ResourceStatRecord {
    int16_t amounts[4] = {};
    int16_t player = 0;
    uint8_t gathered = 0;  // 1 gathered, 0 spent
    uint8_t padding = 0;
};
constexpr int kResourceStatRecordSize = 12;
constexpr int kResourceStatCommand = 598;
constexpr uint32_t kStatisticsSendInterval = 5000;

void writeResourceStatRecord(platform::ByteWriter& out, const ResourceStatRecord& record);
bool readResourceStatRecord(platform::ByteReader& in, ResourceStatRecord& record);

// Adds a record to its player's pending gathered or spent record; sends every dirty record once
// the send time has come.
void recordResourceStatistic(const ResourceStatRecord& record);
// Clears the pending records; without keepTimer the send time too.
void resetPendingStatistics(bool keepTimer);

// The totals of a player's statistics: gathered and spent per resource.
struct PlayerResourceTotals {
    int32_t gathered[4] = {};
    int32_t spent[4] = {};
};
PlayerResourceTotals& playerResourceTotals(int player);
// The handler of command 598: checks the payload and adds it to the player's totals.
bool executeResourceStatistic(const uint8_t* payload, size_t size);
// One amount of one resource recorded as gathered (1) or spent (0) in the side statistics, for a
// side that takes part and is not eliminated.
void addResourceStatistic(int player, int resource, int gathered, int amount);

}  // namespace rules
