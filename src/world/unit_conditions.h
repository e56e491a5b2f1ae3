#pragma once
// A unit's condition state on the wire: command 518 (30 bytes, to every machine, guaranteed,
// executed locally) carries the unit's id and side, its 16-byte condition block, the aura
// countdown and status word, and the sender's real time as a stamp.
#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace world
