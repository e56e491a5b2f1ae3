// The commands of the keys and the command card, and the buttons' rate limits.
#include "ui/card_commands.h"

#include <vector>

#include "net/ability_commands.h"
#include "net/player_commands.h"
#include "spells/effect_command.h"
#include "world/critical_commands.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"

namespace ui {

namespace {
constexpr uint16_t kGroupStateCode = 514;
constexpr uint16_t kProfileEffectCode = 516;

void sendToAll(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommand(code, payload, length, true);
}

// An empty group sends nothing. Units beyond kCriticalGroupMax are dropped, not sent in a second
// command. The tail is packed along with the units.
void sendGroup(uint16_t code, const world::Unit* const* units, int count, const std::vector<uint8_t>& tail) {
    if (!units || count <= 0) return;
    if (count > world::kCriticalGroupMax) count = world::kCriticalGroupMax;
    const std::vector<uint8_t> payload = world::packUnitGroup(units, count, tail);
    sendToAll(code, payload.data(), static_cast<uint32_t>(payload.size()));
}
}  // namespace

void sendSpendResources(int side, const int16_t amounts[kResourceWords]) {
    net::ResourceAmounts record;
    record.side = static_cast<int16_t>(side);
    // All four words travel in one record, including those that are zero.
    for (int r = 0; r < kResourceWords; ++r) record.amounts[r] = amounts[r];
    const std::vector<uint8_t> payload = net::packResourceAmounts(record);
    sendToAll(net::kSpendResourcesCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

// A word outside 0 to 3 sends nothing. A payment of 50 from word 2 becomes the amounts 0, 0, 50,
// 0. The amount is narrowed to 16 bits and has to fit.
void payResources(int side, int amount, int word) {
    if (word < 0 || word >= kResourceWords) return;
    int16_t amounts[kResourceWords] = {};
    amounts[word] = static_cast<int16_t>(amount);
    sendSpendResources(side, amounts);
}

void sendSpawnUnit(int side, rules::TypeCode code, int tileX, int tileY, uint8_t lastByte) {
    world::SpawnUnitRequest request;
    request.id = -1;
    request.side = side;
    request.code = code;
    request.x = static_cast<int16_t>(tileX);
    request.y = static_cast<int16_t>(tileY);
    request.skillRule = lastByte;
    const auto payload = world::packSpawnUnit(request);
    // Goes to the host alone, unlike the payments and group commands, which go through sendToAll.
    world::unitServices().sendCommandToHost(world::kSpawnUnitCode, payload.data(),
                                            static_cast<uint32_t>(payload.size()));
}

void sendAbilityCommand(const world::Unit& unit) { net::sendUnitMana(unit); }

void sendGroupState(const world::Unit* const* units, int count) { sendGroup(kGroupStateCode, units, count, {}); }

void sendProfileEffect(const world::Unit* const* units, int count, uint8_t level) {
    // The level is the single tail byte; sendGroupState sends an empty tail.
    sendGroup(kProfileEffectCode, units, count, {level});
}

void sendEffectCommand(const spells::EffectCommand& command) {
    const auto payload = spells::packEffectCommand(command);
    world::unitServices().sendCommandToHost(spells::kEffectCommandCode, payload.data(),
                                            static_cast<uint32_t>(payload.size()));
}

// A refused press does not move the timestamp, so repeated presses cannot prolong the wait. With a
// gap of 500 and a press taken at 1000, 1300 is refused and 1500 is taken. `armed_` lets the first
// press through whatever the clock shows, and reset restores that state.
bool RateLimit::ready(uint32_t now, uint32_t gapMs) {
    // Unsigned difference: right across the clock's wrap.
    if (armed_ && now - last_ < gapMs) return false;
    last_ = now;
    armed_ = true;
    return true;
}

}  // namespace ui
