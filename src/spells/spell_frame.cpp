// The spell routines' common frame.
#include "spells/spell_frame.h"

#include <algorithm>
#include <limits>

#include "core/revision.h"
#include "net/control_authority.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "spells/army_room.h"
#include "world/figures/figure.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace spells {

namespace {

// Turns a cast and a table row into one effect request for the host. castPlain and castSummon
// first ask whether this machine controls the caster, then let plainRequest or summonRequest fill
// the command from the quantities SpellCast computes, and sendSpellRequest packs and sends it. The
// command being filled is the state these steps share. Row values are computed wide and clamped
// before they are narrowed to its fields, because levels can be far out of range.
constexpr rules::TypeCode kUpgradePGAX = rules::makeTypeCode("PGAX");

int healingSkill() { return core::revision().id == core::RevisionId::Earlier ? 60 : 64; }

}  // namespace

// A caster without a figure counts as standing on tile 0, 0.
int SpellCast::tileX() const { return caster.figure ? caster.figure->tileX : 0; }
int SpellCast::tileY() const { return caster.figure ? caster.figure->tileY : 0; }

int SpellCast::radius(int n) const {
    // Levels come with casts from peers: a step this wide already gives more than 255 tiles, and
    // the object's own 16-bit radius would wrap on a much wider one.
    return std::clamp<int>(caster.sight(std::clamp(n, -2, 1000)), 0, 255);
}

// Step L - 1 makes level 1 the base step 0. A negative duration becomes 0, since the cast to
// unsigned would otherwise turn -1 into about 4.29 billion ms.
uint32_t SpellCast::duration(int kind) const {
    return static_cast<uint32_t>(
        std::clamp<int64_t>(caster.spellDuration(kind, level - 1), 0, std::numeric_limits<uint32_t>::max()));
}

int16_t clampValue(int64_t value) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int16_t SpellCast::spellPower(int value) const {
    // Scaled wide: a large power must not wrap a heal into damage.
    const int scaled = rules::scaleBySpellPower(side(), std::clamp(value, -1000000, 1000000));
    // The second clamp is needed because scaling can push a value past 16 bits: 40000 becomes
    // 32767 instead of wrapping to -25536.
    return clampValue(scaled);
}

int SpellCast::healingBonus() const {
    const int skill = healingSkill();
    const int total = rules::heroSkillTotal(side(), skill, 1, true);
    return total != 0 ? rules::scaleSkillValue(skill, total, 1) : 0;
}

int SpellCast::summonBonus(rules::TypeCode code) const {
    return rules::spellPowerBonus(side(), code, false, true, true);
}

bool controlsCaster(const world::GameObject& caster) {
    if (caster.kind == world::kUnit) return world::unitServices().controlsUnit(static_cast<const world::Unit&>(caster));
    return net::controlsUnit(caster);
}

bool roomFor(int side, rules::TypeCode code) { return canAffordUnit(side, code); }

EffectCommand spellRequest(const SpellCast& cast, int action, int key, int sound) {
    EffectCommand request;
    request.casterId = static_cast<int16_t>(cast.caster.id);
    request.casterSide = static_cast<uint8_t>(cast.side());
    request.resolveOnHost = 1;
    request.action = static_cast<int16_t>(action);
    request.spellKey = static_cast<uint8_t>(key);
    request.soundNumber = static_cast<uint8_t>(sound);
    return request;
}

void targetSelf(EffectCommand& request, const SpellCast& cast) {
    request.radius = 0;
    request.targetCount = 1;
    request.targetSides[0] = static_cast<uint8_t>(cast.side());
    request.targetIds[0] = static_cast<int16_t>(cast.caster.id);
}

void targetSearch(EffectCommand& request, int radius, const SearchFilter& filter) {
    // A target count of 0 clears what targetSelf may have set, leaving the host to search by
    // radius and filter. The radius is clamped before narrowing, as 300 would otherwise wrap to
    // 44.
    request.targetCount = 0;
    request.radius = static_cast<uint8_t>(std::clamp(radius, 0, 255));
    request.sideFilter = filter.sides;
    request.kindFilter = filter.kinds;
    request.includeCaster = filter.includeCaster ? 1 : 0;
    request.hpFilter = filter.hp;
    request.excludeFlags = filter.excludeFlags;
    request.requireFlags = filter.requireFlags;
}

void targetSelfWhenR0Zero(EffectCommand& request, const SpellCast& cast, const SearchFilter& filter) {
    const int r0 = cast.r0();
    if (r0 == 0) {
        targetSelf(request, cast);
        return;
    }
    targetSearch(request, r0, filter);
}

// Writes coordinates only and leaves targetCount alone; summonRequest passes the number of units
// in values[0] instead.
void targetPoints(EffectCommand& request, int count, int x, int y) {
    const int n = std::clamp(count, 0, kEffectTargetMax);
    for (int i = 0; i < n; ++i) {
        request.targetX[static_cast<size_t>(i)] = static_cast<int16_t>(x);
        request.targetY[static_cast<size_t>(i)] = static_cast<int16_t>(y);
    }
}

void addRecord(EffectCommand& request, int kind, int strength, const std::array<int32_t, 4>& params) {
    // A record beyond the limit is dropped silently, which also keeps the index inside the array.
    if (request.recordCount >= kEffectRecordMax) return;
    EffectRecord& record = request.records[request.recordCount++];
    record.kind = kind;
    record.strength = strength;
    record.param1 = params[0];
    record.param2 = params[1];
    record.param3 = params[2];
    record.param4 = params[3];
}

bool sendSpellRequest(const EffectCommand& request) {
    const auto payload = packEffectCommand(request);
    world::unitServices().sendCommandToHost(kEffectCommandCode, payload.data(), static_cast<uint32_t>(payload.size()));
    return true;
}

int64_t LevelValue::at(int level) const {
    // The product is taken in 64 bits so that a huge level cannot overflow it. With perLevel 5,
    // base 10 and most 50, level 6 gives 40 and level 10 gives 60, cut to 50. There is no lower
    // limit, so a negative perLevel can take the result below zero.
    return std::min<int64_t>(static_cast<int64_t>(perLevel) * level + base, most);
}

namespace {

int16_t rowValue(const RowValue& v, const SpellCast& cast) {
    const int64_t raw = v.value.at(cast.level);
    switch (v.rule) {
    case ValueRule::Plain: return clampValue(raw);
    case ValueRule::SpellPower: return cast.spellPower(static_cast<int>(std::clamp<int64_t>(raw, -1000000, 1000000)));
    case ValueRule::SpellPowerHeal:
        // The power part is already within 16 bits, but the sum may not be: 32000 plus a bonus of
        // 1000 is clamped to 32767. The bonus itself is not scaled by spell power.
        return clampValue(int64_t{cast.spellPower(static_cast<int>(std::clamp<int64_t>(raw, -1000000, 1000000)))} +
                          cast.healingBonus());
    case ValueRule::RadiusR0: return static_cast<int16_t>(cast.r0());
    case ValueRule::RadiusRL: return static_cast<int16_t>(cast.rl());
    }
    return 0;
}

int rowRadius(const PlainSpell& row, const SpellCast& cast) {
    switch (row.radius) {
    case RowRadius::R0: return cast.r0();
    case RowRadius::RL: return cast.rl();
    case RowRadius::Fixed: return row.fixedRadius;
    }
    return 0;
}

}  // namespace

EffectCommand plainRequest(const PlainSpell& row, const SpellCast& cast) {
    EffectCommand request = spellRequest(cast, row.action, row.key, row.sound);
    for (int i = 0; i < row.valueCount && i < 4; ++i)
        request.values[static_cast<size_t>(i)] = rowValue(row.values[static_cast<size_t>(i)], cast);
    switch (row.targets) {
    case RowTargets::None: break;
    case RowTargets::Self: targetSelf(request, cast); break;
    case RowTargets::SelfWhenR0Zero: targetSelfWhenR0Zero(request, cast, row.filter); break;
    case RowTargets::Search: targetSearch(request, rowRadius(row, cast), row.filter); break;
    }
    // Empty slots are skipped and addRecord appends, so a row with only its second record filled
    // sends it as the first.
    for (const RowRecord& record : row.records)
        if (record.kind >= 0)
            addRecord(request, record.kind, static_cast<int>(clampValue(record.strength.at(cast.level))), record.params);
    if (row.durationKind >= 0) request.duration = cast.duration(row.durationKind);
    request.attachedVisual = row.attachedVisual;
    request.casterVisual = row.casterVisual;
    request.targetVisual = row.targetVisual;
    request.typeCode = row.typeCode;
    request.tint = row.tint;
    return request;
}

EffectCommand summonRequest(const SummonSpell& row, const SpellCast& cast) {
    EffectCommand request = spellRequest(cast, row.action, row.key, row.sound);
    // The limit keeps the count in values[0] equal to the number of points targetPoints writes; a
    // row giving 3 per level asks for 30 at level 10 and gets 24.
    const int count = static_cast<int>(std::clamp<int64_t>(row.count.at(cast.level), 0, kEffectTargetMax));
    int64_t experience = int64_t{cast.summonBonus(row.type)} + row.experience.at(cast.level);
    if (row.upgradeExperience) experience += 20 * rules::hasUpgrade(cast.side(), kUpgradePGAX);
    request.typeCode = row.type;
    request.values[0] = static_cast<int16_t>(count);
    // Type bonus, row value and upgrade are added before the one clamp: 100 + 10 + 20 gives 130,
    // while a sum above 32767 stops there.
    request.values[1] = clampValue(experience);
    request.values[2] = row.placement;
    targetPoints(request, count, cast.target.tileX, cast.target.tileY);
    if (row.durationKind >= 0) request.duration = cast.duration(row.durationKind);
    request.casterVisual = row.casterVisual;
    request.targetVisual = row.targetVisual;
    return request;
}

bool castPlain(const PlainSpell& row, const SpellCast& cast) {
    // Without this check each machine running the routine would send its own request for the same
    // cast.
    if (!controlsCaster(cast.caster)) return false;
    return sendSpellRequest(plainRequest(row, cast));
}

bool castSummon(const SummonSpell& row, const SpellCast& cast) {
    if (!controlsCaster(cast.caster)) return false;
    // Tested before the request is built, and for one unit of the type whatever the row's count. A
    // refusal returns false without giving back mana that executeSpell took earlier.
    if (!roomFor(cast.side(), row.type)) return false;
    return sendSpellRequest(summonRequest(row, cast));
}

}  // namespace spells
