// The condition state command of a unit.
#include "world/unit_conditions.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"
#include "platform/clock.h"
#include "rules/type_code.h"
#include "world/figures/figure.h"
#include "world/net_step.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"

namespace world {

// Moves a unit's poison, disease, aura and fear values between machines, and works out how a unit
// withstands a condition. Packing and unpacking go through the same fields in the same order, so a
// change to one needs the same change in the other. On receipt the stamp decides whether the state
// is taken. For a hostile aura, applyCondition asks for the resistance answer, stops on immunity
// and otherwise passes the answer on, where it sets the duration.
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
    return platform::fixedBytes<kConditionStateBytes>(bytes);
}

void sendConditionState(const Unit& unit) {
    const auto payload = packConditionState(unit, platform::timeGetTime());
    unitServices().sendCommand(kConditionStateCode, payload.data(), payload.size(), true);
}

// Strength 10 against resistance 8 gives (10 - 8 + 10) * 5 = 60; answer bit 1 raises the
// resistance to 13 and leaves 35. There is no upper limit, so a result may exceed 100. Immunity
// (bit 0) is not looked at here, so a caller has to test it beforehand.
int conditionChance(const Unit& unit, int answer, int strength) {
    int resistance = unit.resistanceValue(1);
    if (answer & 2) resistance += 5;
    else if (answer & 4) resistance -= 5;
    else if (answer & 8) resistance = 0;
    return std::max(1, (strength - resistance + 10) * 5);
}

// Kind 1 lasts 45 passes, 90 with answer 0x20 and 135 with 0x10. The result is stored in a byte,
// so a base above 85 would wrap when tripled.
int conditionTimer(int kind, int answer) {
    static const int base[4] = {45, 15, 30, 30};
    const int passes = kind >= 1 && kind <= 4 ? base[kind - 1] : 0;
    if (answer & 0x10) return passes * 3;
    if (answer & 0x20) return passes * 2;
    return passes;
}

void setHostileCondition(Unit& unit, int kind, int answer) {
    if (kind < 1 || kind > 4) return;
    // The new bit joins those already set, kind 3 adding the value 4. The countdown below is
    // shared by all of them, so the latest condition's duration replaces the one still running.
    unit.stats.condition = static_cast<uint16_t>(unit.stats.condition | 1u << (kind - 1));
    unit.inspired = 0;
    unit.inspireTimer = 0;
    if (UnitFigure* body = unit.unitFigure()) body->refreshFigure();
    unit.auraTimer = static_cast<uint8_t>(conditionTimer(kind, answer));
    if (kind == 2) unit.dropOrders();
}

namespace {

// The bit is a position in kindFlags counted from 0; the answer is a ready mask of the bits
// described at conditionResistance.
struct BitAnswer {
    int bit;
    int answer;
};

// Positions in the condition block. The diseased and poisoned ones must agree with those that
// Unit::setDiseased and Unit::setPoisoned write.
constexpr int kFearByte = 1;
constexpr int kDiseasedByte = 2;
constexpr int kPoisonedByte = 8;

// The kind flags tested for each condition, in order; the first set bit answers.
const std::initializer_list<BitAnswer>& resistanceTests(int condition) {
    // The order of the pairs decides: a unit with flags 8 and 3 answers 16 to condition 1, a
    // threefold duration, though flag 3 alone would make it immune. The answer 34 joins bits 1 and
    // 5: better resistance, but a twofold duration.
    static const std::initializer_list<BitAnswer> tests[6] = {
        {{8, 16}, {3, 1}, {4, 2}, {5, 1}, {2, 1}, {23, 2}},
        {{8, 16}, {3, 1}, {4, 2}, {11, 2}, {31, 2}, {2, 1}},
        {{8, 16}, {2, 1}, {5, 32}, {23, 1}},
        {{8, 16}, {2, 1}, {7, 34}, {23, 1}, {10, 2}},
        {{8, 1}, {2, 1}, {1, 2}, {3, 8}, {4, 4}, {24, 2}, {10, 2}},
        {{8, 1}, {2, 1}, {1, 2}, {3, 8}, {4, 4}},
    };
    return tests[condition - 1];
}

}  // namespace

int conditionResistance(const Unit& unit, int condition) {
    if (condition < 1 || condition > 6) return 0;
    // These states override the flag table, so a raging unit is immune even where its flags would
    // give a weaker answer.
    if (unit.timedStateOn || (unit.kindFlags >> 14 & 1u) || unit.isSummoned() || unit.isCreature()) return 1;
    for (const BitAnswer& test : resistanceTests(condition))
        if (unit.kindFlags >> test.bit & 1u) return test.answer;
    if (condition == 6 && unit.figure &&
        oneOf(unit.figure->code, {"AGGX", "AGPC", "AGGZ", "AGFL", "AGSP", "AGSL"}))
        return 1;
    return 0;
}

bool applyCondition(Unit& unit, int mask) {
    int condition = 0;
    switch (mask) {
    case 1: condition = 1; break;
    case 2: condition = 2; break;
    case 4: condition = 3; break;
    case 8: condition = 4; break;
    default: return true;
    }
    const int answer = unitServices().conditionResistance(unit, condition);
    // No chance is rolled here; only immunity stops the condition.
    if (answer & 1) return false;
    setHostileCondition(unit, condition, answer);
    return true;
}

void setFearValue(Unit& unit, int value) {
    unit.conditionBlock[kFearByte] = static_cast<uint8_t>(value);
    sendConditionState(unit);
}

std::optional<ConditionState> unpackConditionState(const uint8_t* payload, size_t length) {
    if (!payload || length != kConditionStateBytes) return std::nullopt;
    platform::ByteReader in(payload, length);
    ConditionState state;
    state.id = in.u16();
    state.side = in.i32();
    in.bytes(state.record.block, sizeof state.record.block);
    state.record.auraTimer = in.u8();
    // Skips the zero byte at 23 so that the status word is read from 24.
    in.u8();
    state.record.auraStatus = in.u16();
    state.stamp = in.u32();
    return state;
}

void applyConditionState(Unit& unit, const ConditionRecord& record, uint32_t stamp) {
    if (stampIsNewer(stamp, unit.conditionStamp)) {
        unit.conditionStamp = stamp;
        // Read before the status word is overwritten, because the orders are dropped only on the
        // change into panic, not on each state that repeats it.
        const bool panicked = unit.stats.condition & kConditionPanic;
        unit.auraTimer = record.auraTimer;
        unit.stats.condition = record.auraStatus;
        // The setters also start or clear the ten-minute end time from this machine's clock, which
        // is why the payload carries no end times.
        unit.setPoisoned(record.block[kPoisonedByte] != 0);
        unit.setDiseased(record.block[kDiseasedByte] != 0);
        // Copied after the setters, which write their own bytes of the block as 0 or 1, so the
        // block ends up exactly as received.
        std::memcpy(unit.conditionBlock, record.block, sizeof unit.conditionBlock);
        if (!panicked && (record.auraStatus & kConditionPanic) && unitServices().controlsUnit(unit)) unit.dropOrders();
    }
    if (UnitFigure* body = unit.unitFigure()) body->refreshFigure();
}

}  // namespace world
