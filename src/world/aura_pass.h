#pragma once
// The aura pass: once in every 40 figure updates (about a second), every unit of every side in
// the game is looked at once. Disease worsens, aura and inspiration countdowns run out, heroes
// inspire the units of their own and allied sides around them, and units with a hostile aura
// (the high byte of their special attack 1-4, its low byte the strength) may break the enemy
// units around them. Hostile checks are made on the host only, with this machine's own dice;
// every result goes to all machines as the unit's condition state. Counts are in passes.
#include <cstdint>

namespace world {

class Unit;
class WorldState;

constexpr int kAuraPassInterval = 40;  // figure updates per pass
constexpr int kMaxAuraRadius = 19;     // the distance table's reach
constexpr uint8_t kInspiredLevel = 10;
constexpr uint8_t kResistedPasses = 30;

// Every hero inspires within this many tiles, and every aura unit reaches this far.
constexpr int kInspirationRadius = 6;
constexpr int kHostileAuraRadius = 4;
// Passes that inspiration outlasts the unit's leaving every hero's reach.
constexpr int kInspirationPasses = 10;

int inspirationRadius(const Unit& hero);
int hostileAuraRadius(const Unit& unit);
int inspirationDuration(const Unit& unit);

// Called on every figure update: counts the calls and runs the pass on every 40th, provided a
// game runs and the game clock is not paused.
void updateAuraPass(WorldState& world);
// One pass.
void runAuraPass(WorldState& world);

}  // namespace world
