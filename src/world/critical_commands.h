#pragma once
// The commands that carry a blow's critical effects and the unit abilities to every machine,
// where each is carried out by the unit operations of unit_critical_effects.h:
// - 514 rage, 516 fear (with its level), 526 petrify and 532 crystallize (with the killer and a
//   reward) name a group of up to 32 units: a 16-bit count, 32 ids (16 bits each) from byte 2,
//   32 sides (32 bits each) from byte 66;
// - 542 slow, 543 mana drain, 545 stun, 547 experience drain and 548 armour penalty: a 16-bit
//   id, a 32-bit side and the value byte (7 bytes);
// - 544 wound: the side (32 bits), the id (16 bits), the striker's side (16 bits), two zero
//   bytes, the striker's id (32 bits) and the value byte (15 bytes).
#include <cstdint>
#include <vector>

#include "world/command_handler_install.h"

namespace world {

class Unit;

constexpr int kCriticalGroupMax = 32;

// The payload of a critical effect of `attacker`'s blow on `target` (codes 516, 526, 527, 532,
// 542-545, 547, 548); empty for any other code. 527 (the assassination, carried out by
// net/ability_commands.h) names the victim's tile and pixel within it, the attacker and a reward
// of 100.
std::vector<uint8_t> packCriticalEffect(uint16_t code, const Unit& target, int value, const Unit& attacker);
// The same with the attacker named by side and id (a building, or side 6 and id -1 for none).
std::vector<uint8_t> packCriticalEffect(uint16_t code, const Unit& target, int value, int attackerSide,
                                        int32_t attackerId);
// A group command (514, 516, 526, 532) for the units; `tail` follows the lists at byte 194.
std::vector<uint8_t> packUnitGroup(const Unit* const* units, int count, const std::vector<uint8_t>& tail);

// Carries out a received command on this machine's world; units not found are passed over.
void applyCriticalCommand(uint16_t code, const uint8_t* payload, uint32_t length);
// Installs the handlers of these commands in the command executor through its install routine.
void registerCriticalCommandHandlers(InstallCommandHandler install);

}  // namespace world
