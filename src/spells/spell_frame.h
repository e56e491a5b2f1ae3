#pragma once
// What every spell effect routine shares: the quantities it computes from its caster and level
// (radius, duration, spell power, healing and summon bonuses), the request it fills and sends to
// the host, and the two row shapes most spells are: a plain effect on targets and a summon at the
// target tile. A routine that is one of them is a row of its table; the others are code built on
// the same pieces.
//
// Notation of the rows: R0 and RL are the caster's area radius at step 0 and at step L - 1; D(k)
// the duration of kind k at step L - 1; SP(v) v scaled by the side's spell power; HB the side's
// healing bonus; SB(code) the experience bonus of created units of a type.
#include <array>
#include <cstdint>

#include "rules/type_code.h"
#include "spells/effect_command.h"
#include "world/game_object.h"
#include "world/spell_target.h"

namespace spells {

// One cast as its routine sees it. Every quantity is clamped to the field it goes into.
class SpellCast {
public:
    SpellCast(world::GameObject& who, int castLevel, const world::SpellTarget& aim = {})
        : caster(who), level(castLevel), target(aim) {}

    int side() const { return caster.side; }
    int tileX() const;
    int tileY() const;
    // R(n), 0-255.
    int radius(int n) const;
    int r0() const { return radius(0); }
    int rl() const { return radius(level - 1); }
    // D(k) in ms at step L - 1, 0 to the largest 32-bit value.
    uint32_t duration(int kind) const;
    // SP(v), computed wide and kept within the signed 16 bits of a value.
    int16_t spellPower(int value) const;
    // HB: the scaled value of the side's healing skill, 0 without it.
    int healingBonus() const;
    // SB(code): the skill and research parts of the side's power bonus for the type.
    int summonBonus(rules::TypeCode code) const;

    world::GameObject& caster;
    const int level;
    const world::SpellTarget target;
};

// A value within the signed 16 bits of a request's value.
int16_t clampValue(int64_t value);

// The frame's first step: only the machine that controls the caster acts.
bool controlsCaster(const world::GameObject& caster);
// The room check of routines that create units: false (and nothing is sent) when the side has no
// army room for one more unit of the type.
bool roomFor(int side, rules::TypeCode code);

// ---- the request
enum SideFilter : uint8_t { kAnySide = 0, kFriends = 1, kEnemies = 2 };
enum KindFilter : uint8_t { kUnitsAndBuildings = 0, kUnits = 1, kBuildings = 2 };
enum HpFilter : uint8_t { kAnyHp = 0, kDead = 1, kWounded = 2, kUnhurt = 3, kLiving = 4 };

struct SearchFilter {
    uint8_t sides = kAnySide;
    uint8_t kinds = kUnits;
    bool includeCaster = false;
    uint8_t hp = kLiving;
    uint32_t excludeFlags = 0;
    uint32_t requireFlags = 0;
};

// A request by the caster: caster id and side, the request form, the action, key and sound; the
// rest as the effect command's defaults (no targets, no records, no visuals, no tint).
EffectCommand spellRequest(const SpellCast& cast, int action, int key, int sound);
// Targets: the caster alone; a search by the host; the caster alone when R0 is 0 and else a search
// of radius R0; the target tile `count` times (at most 24).
void targetSelf(EffectCommand& request, const SpellCast& cast);
void targetSearch(EffectCommand& request, int radius, const SearchFilter& filter);
void targetSelfWhenR0Zero(EffectCommand& request, const SpellCast& cast, const SearchFilter& filter);
void targetPoints(EffectCommand& request, int count, int x, int y);
// Appends a timed-effect record (at most two).
void addRecord(EffectCommand& request, int kind, int strength, const std::array<int32_t, 4>& params = {});
// Sends the request to the host (guaranteed, run here at once). Answers true.
bool sendSpellRequest(const EffectCommand& request);

// ---- the rows
// A level-dependent number: perLevel × L + base, at most `most`.
struct LevelValue {
    int32_t perLevel = 0;
    int32_t base = 0;
    int32_t most = INT32_MAX;
    int64_t at(int level) const;
};

enum class ValueRule : uint8_t {
    Plain,           // the level value
    SpellPower,      // SP(the level value)
    SpellPowerHeal,  // SP(the level value) + HB
    RadiusR0,        // R0
    RadiusRL,        // RL
};

struct RowValue {
    ValueRule rule = ValueRule::Plain;
    LevelValue value;
};

enum class RowTargets : uint8_t { None, Self, SelfWhenR0Zero, Search };
enum class RowRadius : uint8_t { R0, RL, Fixed };

struct RowRecord {
    int16_t kind = -1;  // -1: none
    LevelValue strength;
    std::array<int32_t, 4> params{};
};

// A plain spell: one request of an action on targets.
struct PlainSpell {
    int16_t id = -1;
    int16_t action = 0;
    uint8_t valueCount = 0;
    std::array<RowValue, 4> values{};
    RowTargets targets = RowTargets::None;
    RowRadius radius = RowRadius::R0;
    uint8_t fixedRadius = 0;
    SearchFilter filter;
    std::array<RowRecord, 2> records{};
    int8_t durationKind = -1;  // D(k); -1 none
    rules::TypeCode attachedVisual = 0;
    rules::TypeCode casterVisual = 0;
    rules::TypeCode targetVisual = 0;
    rules::TypeCode typeCode = 0;
    int16_t tint = kNoTint;
    uint8_t key = 0;
    uint8_t sound = 0;
};

// A summon (action 6 unless given) at the target tile: `count` units of a type, each starting with
// SB(type) + `experience` (+ 20 × the side's "PGAX" upgrade where asked), placed by the host with
// the search argument `placement`; the room check first.
struct SummonSpell {
    int16_t id = -1;
    rules::TypeCode type = 0;
    LevelValue count;
    LevelValue experience;
    bool upgradeExperience = false;
    uint8_t placement = 1;
    int8_t durationKind = -1;
    rules::TypeCode casterVisual = 0;
    rules::TypeCode targetVisual = 0;
    uint8_t key = 0;
    uint8_t sound = 0;
    int16_t action = 6;
};

// The request of a row for a cast (nothing is checked or sent).
EffectCommand plainRequest(const PlainSpell& row, const SpellCast& cast);
EffectCommand summonRequest(const SummonSpell& row, const SpellCast& cast);
// The whole routine of a row: the control check, the room check of a summon, the request sent.
bool castPlain(const PlainSpell& row, const SpellCast& cast);
bool castSummon(const SummonSpell& row, const SpellCast& cast);

}  // namespace spells
