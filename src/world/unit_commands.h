#pragma once
// The game commands that carry a unit's steps to every machine: the move step (310, 5 bytes),
// the attack step (311, 16 bytes) and the tile action step (261, 4 bytes). All go to every
// player without guaranteed delivery and run locally too.
#include <array>
#include <cstdint>

namespace world {

class Unit;

constexpr uint16_t kMoveStepCode = 310;
constexpr uint16_t kAttackStepCode = 311;
constexpr uint16_t kTileActionStepCode = 261;
constexpr int kMaxStepSpeed = 30;

// A speed as a step takes it: 0-30 (speeds have no upper bound; the step tables end at 30).
int clampStepSpeed(int speed);

// Byte 0: side & 7 | speed << 3 (speed clamped to 0-30); bytes 1-2 the unit id; 3-4 the tile.
std::array<uint8_t, 5> packMoveStep(int side, int speed, int32_t unitId, int tileX, int tileY);
// Unit id (16 bits), the figure's tile x and y (bytes).
std::array<uint8_t, 4> packTileActionStep(int32_t unitId, int tileX, int tileY);

// The values of an attack step, packed into four little-endian 32-bit words.
struct AttackStep {
    int32_t attackerId = 0;   // 14 bits
    int32_t targetId = 0;     // 14 bits
    int attackerSide = 0;     // 4 bits
    int damage = 0;           // 10 bits
    int counter = 0;          // 8 bits: the figure's counter
    int roll = 0;             // 7 bits: one die of 100 sides
    int attackSpeed = 0;      // 7 bits
    int attackerX = 0, attackerY = 0, targetX = 0, targetY = 0;  // 8 bits each
    int effectKind = 0;       // 5 bits
    int effectValue = 0;      // 8 bits
    int range = 0;            // 6 bits
    int direction = 0;        // 3 bits
    int targetSide = 0;       // 3 bits
    int damageKind = 0;       // 4 bits
};
std::array<uint8_t, 16> packAttackStep(const AttackStep& step);

// Send the unit's steps (through the unit services).
void sendMoveStep(const Unit& unit, int tileX, int tileY, int speed);
void sendTileActionStep(const Unit& unit, int tileX, int tileY);
void sendAttackStep(const AttackStep& step);

}  // namespace world
