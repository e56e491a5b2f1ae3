#pragma once
// The rule of one blow between an attacker and a target, and the damage an object takes from an
// area effect.
#include "rules/type_code.h"
#include "rules/type_records.h"

#include <cstdint>

namespace rules {

enum DamageKind : int16_t {
    kPiercing = 0, kIce = 1, kElectricity = 2, kFire = 3, kMagic = 4, kCrushing = 5, kSlashing = 6, kFlaming = 11
};
enum HitClass { kHitCritical = 0, kHitDouble = 1, kHitNormal = 2, kHitGraze = 3, kHitMiss = 4 };

struct DefenceTable {
    int16_t armour[8] = {};
    int32_t resistance[7] = {};
};
constexpr int kDefenceTableSize = 44;
// Sets the resistance entries of a kind group code (0-10) to a value.
void applyKindGroup(DefenceTable& table, int group, int32_t value);

struct AttackResult {
    int32_t attackerId = 0;
    int32_t attackerSide = 0;
    int32_t targetId = 0;
    int32_t targetSide = 0;
    int16_t damage = 0;
    uint8_t effectKind = 0;
    uint8_t effectValue = 0;
};
constexpr int kAttackResultSize = 20;
void writeAttackResult(platform::ByteWriter& out, const AttackResult& result);
bool readAttackResult(platform::ByteReader& in, AttackResult& result);

// One combatant at the moment of the blow, as its object reports it (values with modifiers);
// units and buildings fill it (`fillCombatant`).
struct Combatant {
    bool building = false;
    bool hero = false;
    bool summoned = false;
    bool creature = false;        // a creature type (no deathblow)
    bool figureOnScreen = false;  // its figure is flagged on screen
    TypeCode code = 0;
    int32_t id = 0;
    int32_t side = 0;
    int16_t rating = 0;           // combat value, or a building's armour rating, mode 1
    AttackValues attack;
    ArmourValues armour;
    DefenceTable defence;
    uint32_t kindFlags = 0;
    int16_t criticalEffect = 0;   // strongest timed effect of bonus kind 27
    int16_t deathblowChance = 0;
    int16_t unitLevel = 0;
    int tileX = 0;
    int tileY = 0;
};

// Decides one blow; rolls the dice once. `viewCentreVisible`: the tile at the centre of the
// view is visible to the local player (for the critical hit's sound).
void computeAttackResult(const Combatant& attacker, const Combatant& target, AttackResult& result,
                         bool viewCentreVisible = false);
// The damage taken from an area effect, at least 1.
int16_t damageAfterArmor(int16_t damage, uint8_t scaleClass, int16_t damageKind, const DefenceTable& table);
// The armour ladder: damage cut by armour a.
int armourLadder(int damage, int armour);

}  // namespace rules
