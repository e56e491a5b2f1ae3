// Resource statistics.
#include "rules/game_statistics.h"

#include "game/game_setup.h"
#include "rules/rule_services.h"

#include <vector>

namespace rules {

namespace {

// Amounts gathered and spent since the last send, one record of each kind per side. The dirty
// flags mark the records worth sending, and a sendTime of 0 means that no send is scheduled.
struct PendingStatistics {
    ResourceStatRecord gathered[kRulePlayers];
    ResourceStatRecord spent[kRulePlayers];
    bool gatheredDirty[kRulePlayers] = {};
    bool spentDirty[kRulePlayers] = {};
    uint32_t sendTime = 0;
};

PendingStatistics& pending() {
    // Built once, on first use. Each record gets its player number and kind here because
    // recordResourceStatistic only adds amounts, and send passes the record on as it stands.
    static PendingStatistics state = [] {
        PendingStatistics s;
        for (int side = 0; side < kRulePlayers; ++side) {
            s.gathered[side].player = static_cast<int16_t>(side);
            s.gathered[side].gathered = 1;
            s.spent[side].player = static_cast<int16_t>(side);
        }
        return s;
    }();
    return state;
}

void send(const ResourceStatRecord& record) {
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    writeResourceStatRecord(out, record);
    ruleServices().sendCommand(kResourceStatCommand, payload);
}

}  // namespace

void writeResourceStatRecord(platform::ByteWriter& out, const ResourceStatRecord& record) {
    for (int16_t amount : record.amounts) out.i16(amount);
    out.i16(record.player);
    out.u8(record.gathered);
    // The padding goes out as zero whatever the record holds, completing 4 * 2 + 2 + 1 + 1 = 12
    // bytes.
    out.u8(0);
}

bool readResourceStatRecord(platform::ByteReader& in, ResourceStatRecord& record) {
    for (int16_t& amount : record.amounts) amount = in.i16();
    record.player = in.i16();
    record.gathered = in.u8();
    record.padding = in.u8();
    return !in.failed();
}

void recordResourceStatistic(const ResourceStatRecord& record) {
    if (!validPlayer(record.player) || !ruleServices().gameRunning()) return;
    PendingStatistics& state = pending();
    ResourceStatRecord& target = record.gathered ? state.gathered[record.player] : state.spent[record.player];
    for (int r = 0; r < 4; ++r) target.amounts[r] = static_cast<int16_t>(target.amounts[r] + record.amounts[r]);
    (record.gathered ? state.gatheredDirty : state.spentDirty)[record.player] = true;
    const uint32_t now = ruleServices().realTime();
    // The first record only starts the timer: one arriving at 10000 sets the send for 15000. No
    // clock drives it, so the data leaves with the first record that arrives at or after that
    // time.
    if (state.sendTime == 0) {
        state.sendTime = now + kStatisticsSendInterval;
        return;
    }
    // The signed difference keeps working when the 32-bit clock wraps: with sendTime 100 and now
    // 16 below the wrap, it is -116, so the send still waits.
    if (static_cast<int32_t>(now - state.sendTime) < 0) return;
    for (int side = 0; side < kRulePlayers; ++side) {
        if (state.gatheredDirty[side]) send(state.gathered[side]);
        if (state.spentDirty[side]) send(state.spent[side]);
    }
    // The sent amounts must be cleared, since receivers add each record to their totals and would
    // otherwise count them twice.
    resetPendingStatistics(true);
    state.sendTime = now + kStatisticsSendInterval;
}

void resetPendingStatistics(bool keepTimer) {
    PendingStatistics& state = pending();
    if (!keepTimer) state.sendTime = 0;
    for (int side = 0; side < kRulePlayers; ++side) {
        state.gatheredDirty[side] = false;
        state.spentDirty[side] = false;
        // The player number and kind are written again, as fully zeroed records would all be sent
        // as spending of player 0.
        state.gathered[side] = ResourceStatRecord{{}, static_cast<int16_t>(side), 1, 0};
        state.spent[side] = ResourceStatRecord{{}, static_cast<int16_t>(side), 0, 0};
    }
}

PlayerResourceTotals& playerResourceTotals(int player) {
    static PlayerResourceTotals totals[kRulePlayers];
    static PlayerResourceTotals scratch;
    // An invalid player gets a spare record, zeroed on each such call, so callers may write
    // through the reference without touching a real side's totals.
    if (!validPlayer(player)) return scratch = PlayerResourceTotals{};
    return totals[player];
}

bool executeResourceStatistic(const uint8_t* payload, size_t size) {
    // Only a payload of exactly 12 bytes is decoded, and the player number is checked before use.
    if (!payload || size != static_cast<size_t>(kResourceStatRecordSize)) return false;
    platform::ByteReader in(payload, size);
    ResourceStatRecord record;
    if (!readResourceStatRecord(in, record) || !validPlayer(record.player)) return false;
    for (int r = 0; r < 4; ++r) addResourceStatistic(record.player, r, record.gathered, record.amounts[r]);
    return true;
}

// Amounts for an unknown player or a resource outside 0 to 3 are dropped silently.
void addResourceStatistic(int player, int resource, int gathered, int amount) {
    if (!validPlayer(player) || resource < 0 || resource > 3) return;
    // Only a side that takes part and is still in the game collects.
    if (game::playerHeader(player).active != 1 || game::sideGameState(player).out) return;
    PlayerResourceTotals& totals = playerResourceTotals(player);
    (gathered ? totals.gathered : totals.spent)[resource] += amount;
}

}  // namespace rules
