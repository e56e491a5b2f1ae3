// The condition state command of a unit.
#include "world/unit_conditions.h"

#include <algorithm>
#include <vector>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"

namespace world {

std::array<uint8_t, kConditionStateBytes> packConditionState(const Unit& unit, uint32_t stamp) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u16(static_cast<uint16_t>(unit.id));
    out.i32(unit.side);
    out.bytes(unit.conditionBlock, sizeof unit.conditionBlock);
    out.u8(unit.auraTimer);
    out.u8(0);
    out.u16(unit.stats.condition);
    out.u32(stamp);
    std::array<uint8_t, kConditionStateBytes> packed{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), packed.size()), packed.begin());
    return packed;
}

void sendConditionState(const Unit& unit) {
    const auto payload = packConditionState(unit, platform::timeGetTime());
    unitServices().sendCommand(kConditionStateCode, payload.data(), payload.size(), true);
}

int conditionChance(const Unit& unit, int answer, int strength) {
    int resistance = unit.resistanceValue(1);
    if (answer & 2) resistance += 5;
    else if (answer & 4) resistance -= 5;
    else if (answer & 8) resistance = 0;
    return std::max(1, (strength - resistance + 10) * 5);
}

int conditionTimer(int kind, int answer) {
    static const int base[4] = {45, 15, 30, 30};
    const int passes = kind >= 1 && kind <= 4 ? base[kind - 1] : 0;
    if (answer & 0x10) return passes * 3;
    if (answer & 0x20) return passes * 2;
    return passes;
}

void setHostileCondition(Unit& unit, int kind, int answer) {
    if (kind < 1 || kind > 4) return;
    unit.stats.condition = static_cast<uint16_t>(unit.stats.condition | 1u << (kind - 1));
    unit.inspired = 0;
    unit.inspireTimer = 0;
    if (UnitFigure* body = unit.unitFigure()) body->refreshFigure();
    unit.auraTimer = static_cast<uint8_t>(conditionTimer(kind, answer));
    if (kind == 2) unit.dropOrders();
}

}  // namespace world
