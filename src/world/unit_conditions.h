#pragma once
// A unit's condition state on the wire: command 518 (30 bytes, to every machine, guaranteed,
// executed locally) carries the unit's id and side, its 16-byte condition block, the aura
// countdown and status word, and the sender's real time as a stamp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace world {

class Unit;

constexpr uint16_t kConditionStateCode = 518;
constexpr size_t kConditionStateBytes = 30;

// Id (16 bits) at 0, side (32 bits, sign-extended) at 2, the block at 6, `auraTimer` at 22,
// `stats.condition` (16 bits) at 24, the stamp at 26; byte 23 is zero.
std::array<uint8_t, kConditionStateBytes> packConditionState(const Unit& unit, uint32_t stamp);
// Sends the unit's condition state, stamped with this machine's real time.
void sendConditionState(const Unit& unit);

// The chance in percent (at least 1) that a condition of a strength takes the unit: 5 for each
// point of strength above its resistance, plus 50. The unit's answer for the condition changes the
// resistance: bit 1 adds 5, else bit 2 takes 5 away, else bit 3 makes it 0.
int conditionChance(const Unit& unit, int answer, int strength);

// How many aura passes a hostile condition (kinds 1-4) lasts, by the unit's resistance answer for
// it: 45, 15, 30, 30 passes; three times that with answer bit 4, else twice with bit 5.
int conditionTimer(int kind, int answer);
// The unit takes a hostile condition of kind 1-4: its status bit, the end of its inspiration and
// the countdown; kind 2 (panic) also drops its orders. The figure shows the change.
void setHostileCondition(Unit& unit, int kind, int answer);

// The unit's class against a condition 1-6 (1-4 the hostile auras, 5 poison, 6 disease): bit 0
// immune, bit 1 resists better, bit 2 worse, bit 3 without resistance, bits 4 and 5 a threefold
// or twofold duration. 0 for any other condition.
int conditionResistance(const Unit& unit, int condition);
// A condition from the effect engine: mask 1, 2, 4 or 8 for conditions 1-4. False (nothing
// changes) when the unit is immune; any other mask does nothing and answers true.
bool applyCondition(Unit& unit, int mask);
// The fear value (byte 1 of the condition block) is stored and the condition state sent.
void setFearValue(Unit& unit, int value);

// The condition values a state command carries.
struct ConditionRecord {
    uint8_t block[16] = {};
    uint8_t auraTimer = 0;
    uint16_t auraStatus = 0;
};
struct ConditionState {
    int32_t id = 0;
    int32_t side = 0;
    ConditionRecord record;
    uint32_t stamp = 0;
};
// Reads a state command's payload; nullopt unless it is exactly 30 bytes.
std::optional<ConditionState> unpackConditionState(const uint8_t* payload, size_t length);
// Takes a received condition state unless the unit already holds a stamp that is not earlier
// (stamps compare as wrapping milliseconds). A unit this machine controls that newly panics
// drops its orders. The figure is refreshed in every case.
void applyConditionState(Unit& unit, const ConditionRecord& record, uint32_t stamp);

}  // namespace world
