#pragma once
// The game commands the keys and the command card send: payments (510), spawned units (250), a
// unit's mana after an ability (517), the group states (514, 516) and the effect command (503).
// Every one is guaranteed and runs here too. Also the rate limits of the buttons.
#include <cstdint>

#include "rules/type_code.h"

namespace spells {
struct EffectCommand;
}
namespace world {
class Unit;
class Building;
}  // namespace world

namespace ui {

constexpr int kResourceWords = 4;

// Command 510 for `side` with the four amounts of resource words 0-3 (on the wire in the order
// 0, 1, 3, 2 at offsets 2, 4, 6, 8). Every payment of the card goes through this one function.
void sendSpendResources(int side, const int16_t amounts[kResourceWords]);
// Pays `amount` from one resource word (2 unless another is named).
void payResources(int side, int amount, int word = 2);

// Command 250: one unit of `code` for `side` at a tile, its id handed out by the host, with no
// experience, name, move target, effect, time limit or profile, counted in the statistics;
// `lastByte` is the record's last byte.
void sendSpawnUnit(int side, rules::TypeCode code, int tileX, int tileY, uint8_t lastByte);

// Command 517: the unit's mana after an ability (a hero's mana as its side's hero record keeps it).
void sendAbilityCommand(const world::Unit& unit);

// Commands 514 (special state) and 516 (timed profile effect, with its level) for up to 32 units.
void sendGroupState(const world::Unit* const* units, int count);
void sendProfileEffect(const world::Unit* const* units, int count, uint8_t level);

// Command 503 to the host.
void sendEffectCommand(const spells::EffectCommand& command);

// One timestamp per button or key (real milliseconds, 32-bit and wrapping): `ready` takes the
// time and answers true when no earlier press or a press at least `gapMs` ago was taken.
class RateLimit {
public:
    bool ready(uint32_t now, uint32_t gapMs);
    void reset() { armed_ = false; }

private:
    uint32_t last_ = 0;
    bool armed_ = false;
};

}  // namespace ui
