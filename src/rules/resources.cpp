// Resources, limits and income.
#include "rules/resources.h"

#include "game/game_rules_state.h"
#include "rules/game_statistics.h"
#include "rules/rule_services.h"

#include <algorithm>
#include <vector>

namespace rules {

namespace {

// The order the control panel's counters are updated in.
constexpr int kCounterOrder[kResources] = {0, 1, 3, 2};

// Each player's storage limits start at 1000 and are replaced in runIncome every income period.
ResourceLimits limitTable[kRulePlayers];

// Reports a change to the statistics from the machine that controls the player; others return
// without recording, so that a change is not counted once per machine.
void record(int player, const int16_t amounts[kResources], bool gathered) {
    if (!ruleServices().controlsPlayer(player)) return;
    ResourceStatRecord stat;
    std::copy(amounts, amounts + kResources, stat.amounts);
    stat.player = static_cast<int16_t>(player);
    stat.gathered = gathered ? 1 : 0;
    recordResourceStatistic(stat);
}

// Adds (sign 1) or takes (sign -1) amounts within 0 and the limits; records what changed.
void changeResources(int player, const int16_t amounts[kResources], bool gain) {
    if (!validPlayer(player) || !ruleServices().gameRunning()) return;
    int16_t* stock = game::playerResources(player);
    int16_t changed[kResources] = {};
    for (int r : kCounterOrder) {
        if (amounts[r] == 0) continue;
        const int old = stock[r];
        // With 990 in stock and a limit of 1000, a gain of 30 gives 1000 and records 10. Spending
        // 50 from a stock of 30 leaves 0 and records 30.
        const int now = gain ? std::min(old + amounts[r], static_cast<int>(limitTable[player].limits[r])) : std::max(old - amounts[r], 0);
        stock[r] = static_cast<int16_t>(now);
        changed[r] = static_cast<int16_t>(gain ? now - old : old - now);
        if (player == game::rulesLocalPlayer()) ruleServices().redrawResourceCounter(r);
    }
    record(player, changed, gain);
}

void deductOne(int player, int resource, int amount) {
    int16_t amounts[kResources] = {};
    amounts[resource] = static_cast<int16_t>(amount);
    changeResources(player, amounts, false);
}

// The payload is nine bytes: the player, then the four stocks as 16-bit values in resource order.
void sendStocks(int player) {
    const int16_t* stock = game::playerResources(player);
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.u8(static_cast<uint8_t>(player));
    for (int r = 0; r < kResources; ++r) out.i16(stock[r]);
    ruleServices().sendCommand(kResourceSendCommand, payload);
}

// One income period; the local player's share is added to `local`.
void runIncome(int32_t local[kResources], bool& localReceived) {
    RuleServices& services = ruleServices();
    for (int player = 0; player < kRulePlayers; ++player) {
        if (!game::playerActive(player) || services.playerLeft(player)) continue;
        // Sent before this period's income is added, so the stocks in the command do not include
        // it.
        if (services.isMultiplayer() && services.controlsPlayer(player)) sendStocks(player);
        int32_t income[kResources] = {};
        int32_t limits[kResources] = {};
        services.sideIncome(player, income, limits);
        // The new limits must be stored before addResources runs below, because it caps the stock
        // by this table.
        for (int r = 0; r < kResources; ++r) limitTable[player].limits[r] = static_cast<int16_t>(std::clamp(limits[r], 0, 32767));
        if (player != game::rulesLocalPlayer()) {
            int16_t amounts[kResources];
            for (int r = 0; r < kResources; ++r) amounts[r] = static_cast<int16_t>(std::clamp(income[r], -32768, 32767));
            // Players other than the local one get the whole period's income at once; the local
            // share is gathered for resourceIncomeTick to spread out.
            addResources(player, amounts);
        } else {
            for (int r = 0; r < kResources; ++r) local[r] += income[r];
            localReceived = true;
        }
        if (services.isMultiplayer()) services.sendMineStocks();
    }
}

}  // namespace

IncomeSlices& incomeSlices() {
    static IncomeSlices slices;
    return slices;
}

int resourceOfLetter(char letter) {
    switch (letter) {
        case 'G': return 0;
        case 'M': return 1;
        case 'S': return 2;
        case 'C': return 3;
        default: return -1;
    }
}

// Stops any slices still to be paid and puts all limits back to 1000. With nextIncome at 0, the
// next tick starts income afresh.
void resetGameStatistics() {
    incomeSlices() = IncomeSlices{};
    for (ResourceLimits& limits : limitTable) limits = ResourceLimits{};
}

ResourceLimits& resourceLimits(int player) {
    static ResourceLimits scratch;
    // The scratch record is reset on each such call, so whatever a caller writes into it is lost.
    if (!validPlayer(player)) return scratch = ResourceLimits{};
    return limitTable[player];
}

void setStartingResources(int option, int player) {
    if (!validPlayer(player) || !ruleServices().gameRunning()) return;
    static constexpr int16_t kEach[5] = {20, 100, 300, 600, 1000};
    int16_t* stock = game::playerResources(player);
    for (int r = 0; r < kResources; ++r) {
        // Options 0 to 4 give the same amount of every resource; any other option gives 100 of
        // resource 0 and 50 of the rest. The old stock is replaced, not added to.
        stock[r] = option >= 0 && option < 5 ? kEach[option] : (r == 0 ? 100 : 50);
        addResourceStatistic(player, r, 1, stock[r]);
    }
}

void addResources(int player, const int16_t amounts[kResources]) { changeResources(player, amounts, true); }
// Does not report a shortage: an amount beyond the stock just empties it.
void spendResources(int player, const int16_t amounts[kResources]) { changeResources(player, amounts, false); }
void deductResource0(int player, int amount) { deductOne(player, 0, amount); }
void deductResource2(int player, int amount) { deductOne(player, 2, amount); }

void resourceIncomeTick(int32_t now) {
    if (!ruleServices().gameRunning()) return;
    IncomeSlices& state = incomeSlices();
    const int local = game::rulesLocalPlayer();
    // Due slices are paid before new income is worked out, because a new period overwrites the
    // slice table.
    if (state.active) {
        int16_t sum[kResources] = {};
        for (IncomeSlice& slice : state.slices) {
            if (slice.done) continue;
            // Slices are in order of due time, so the first one not yet due ends the search.
            // Several that came due since the last frame are paid together.
            if (slice.due > now) break;
            slice.done = 1;
            for (int r = 0; r < kResources; ++r) sum[r] = static_cast<int16_t>(sum[r] + slice.amounts[r]);
        }
        addResources(local, sum);
    }
    int32_t income[kResources] = {};
    bool received = false;
    // The first tick after a reset pays a period immediately and sets the next one 4000 ms later.
    if (state.nextIncome == 0) {
        state.nextIncome = now + kIncomePeriod;
        runIncome(income, received);
    }
    // Catches up after a long gap: with nextIncome at 5000 and now at 13001, three periods run and
    // nextIncome becomes 17000.
    while (now > state.nextIncome) {
        state.nextIncome += kIncomePeriod;
        runIncome(income, received);
    }
    if (!received || !validPlayer(local)) return;
    state.active = 1;
    const int16_t* stock = game::playerResources(local);
    for (int r = 0; r < kResources; ++r) {
        // Income that would not fit under the limit is dropped here, before it is divided into
        // slices.
        const int room = std::max(0, resourceLimits(local).limits[r] - stock[r]);
        const int total = std::clamp(income[r], 0, room);
        // Taking differences of rounded-down running totals makes the slices add up to exactly the
        // total. For 20 they are 1, 1, 1, 2, repeated four times.
        for (int i = 1; i <= kIncomeSlices; ++i)
            state.slices[i - 1].amounts[r] = static_cast<int16_t>(total * i / kIncomeSlices - total * (i - 1) / kIncomeSlices);
    }
    for (int i = 0; i < kIncomeSlices; ++i) {
        state.slices[i].done = 0;
        // The slices fall due 250 ms apart, the last one 4000 ms from now, which spans one income
        // period.
        state.slices[i].due = now + 250 * (i + 1);
    }
}

}  // namespace rules
