// The blow of a unit's current step, the missile's critical effect and the conversion values.
#include "world/unit_shooting.h"

#include <algorithm>

#include "rules/combat_rule.h"
#include "rules/effect_params.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "world/figures/figure.h"
#include "world/figures/figure_sounds.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;

namespace {

constexpr int kMaxConversionRadius = 19;

bool holds(int side, const char* code) { return rules::hasUpgrade(side, makeTypeCode(code)) != 0; }

int quarterOff(int time) { return std::max(1, time * 3 / 4); }

rules::TypeCode codeOf(const Unit& unit) { return unit.figure ? unit.figure->code : 0; }

bool convertsByCode(rules::TypeCode code) { return oneOf(code, {"AAPH", "ASCC"}); }

// Melee codes that strike the enemies on every tile around the target.
bool strikesAround(const Unit& unit) {
    return unit.isSummoned() || oneOf(codeOf(unit), {"AAEA", "ASLC", "ASOC", "ASPC", "ASUC", "ASWC", "AVDX", "AFGX",
                                                     "AOGX", "AAJX", "AGCY", "AGHY", "AGPY"});
}

// Creatures that some units herd by striking them for 100.
bool herdsInMelee(rules::TypeCode shooter, rules::TypeCode target) {
    if (oneOf(shooter, {"AMIX", "AMMX", "AMNX"})) return oneOf(target, {"ACSH", "ACCO", "ACGO"});
    if (oneOf(shooter, {"AADE", "AVGX", "AVHX", "AVJX"})) return target == makeTypeCode("ACSO");
    return false;
}

// The creature a herder throws when it carries one, or 0.
rules::TypeCode thrownCreature(rules::TypeCode herder) {
    if (oneOf(herder, {"AOMX", "AJRX"})) return makeTypeCode("ACSH");
    if (herder == makeTypeCode("ASGC")) return makeTypeCode("AOSX");
    if (herder == makeTypeCode("ASCA")) return makeTypeCode("ACCO");
    return 0;
}

// The missile of a shot: from the unit's figure to the target's, or to the step's target tile
// when no target object is left. Every machine flies it; the host alone rolls its critical
// effect, since only the host's strikes send one.
void shootMissile(Unit& unit, const PendingNetStep& step, GameObject* target) {
    ObjectPool* pool = unit.world().objectPool();
    if (!pool || !unit.figure) return;
    const rules::TypeCode code = codeOf(unit);
    int damage = step.damage;
    rules::TypeCode missileCode = rules::missileCodeFor(step.damageKind, code, unit.side);
    if (const rules::TypeCode creature = thrownCreature(code);
        creature && unit.carriedCount > 0 && step.damageKind == rules::kCrushing) {
        missileCode = creature;
        --unit.carriedCount;
        if (code == makeTypeCode("ASCA")) damage *= 3;
    }
    rules::TypeCode sprite = 0, impact = 0;
    bool trail = false;
    rules::ParticleParams params;
    rules::missileDisplayParams(missileCode, sprite, trail, params, impact);

    Figure* aim = target ? target->figure : nullptr;
    Missile* missile =
        aim ? pool->spawnMissile(sprite, unit.figure, aim, step.range, missileCode, -1, false, 0, 0)
            : pool->spawnMissileAtTile(sprite, unit.figure, step.targetX, step.targetY, step.range, missileCode, -1,
                                       false, 0, 0, -1);
    if (!missile) return;
    if (trail) {
        missile->hasTrail = 1;
        missile->trail = params;
    }
    missile->setMissileStrength(step.damageKind, damage);
    if (isHost()) {
        // A rolled critical takes the place of the one the missile's code carries.
        const CriticalEffect crit = missileCriticalEffect(code, step.damageKind, damage,
                                                          [] { return unitServices().localRoll(1, 100); });
        if (crit.kind) {
            missile->critKind = crit.kind;
            missile->critValue = crit.value;
        }
    }
    missile->startFlight();
}

}  // namespace

CriticalEffect missileCriticalEffect(rules::TypeCode shooter, int damageKind, int damage,
                                     const std::function<int()>& roll) {
    if (oneOf(shooter, {"ATOX", "AHSX", "AOXX"})) return {3, 0};
    bool lucky = roll() < 5;
    if (!lucky && damageKind == 11) lucky = roll() < 5;
    if (!lucky) return {};
    switch (damageKind) {
    case 0: return {10, 0};
    case 1: return {6, 5};
    case 2: return {9, 40};
    case 3:
    case 11: return {1, 0};
    case 4: return {7, 0};
    case 5: return {8, 5};
    case 6: return {11, static_cast<uint8_t>(std::clamp(damage, 0, 50))};
    default: return {};
    }
}

void Unit::shoot(int shotKind) {
    if (shotKind == kFigureSpecial && castState) {
        // The special action of a cast order: the machine that controls the unit carries the
        // spell out, and every machine shows a failed cast.
        UnitServices& services = unitServices();
        if (services.controlsUnit(*this) || castValue <= 0)
            services.executeSpell(*this, castSpell, castValue, castTarget, true);
        return;
    }
    // Without a cast waiting, a special shot is a normal one.
    if (shotKind == kFigureSpecial) shotKind = kFigureAttack;
    if (shotKind != kFigureAttack) return;
    const PendingNetStep& step = pendingStep;
    damagePending = step.damage;
    critKind = step.critKind;
    critValue = step.critValue;
    GameObject* target = world().registry().findObject(step.targetId, step.targetSide);
    const rules::TypeCode code = codeOf(*this);

    if (oneOf(code, {"AGSP", "AASX"})) {  // blows itself up; its death explodes
        if (isHost()) setHitPoints(0);
        return;
    }
    if (target && target->figure && herdsInMelee(code, target->figure->code)) {
        damagePending = 100;
        engage(target);
        return;
    }
    if (step.range >= 1) {
        shootMissile(*this, step, target);
        return;
    }

    if (body_) body_->requestSound(kSoundAttack, 1);
    if (figure) {
        // The blow's sound: classes up to 2 vary by what is struck, the own class by its code.
        const int soundClass = attackSoundIndex();
        const int variant = soundClass <= 2 ? attackSoundKind() : soundClass == 14 ? 1 : 0;
        playAttackSound(*figure, soundClass, variant);
    }
    engage(target);
    if (!target || !strikesAround(*this)) return;
    MovementGrid& grid = world().grid();
    const int cx = unitServices().objectTileX(*target);
    const int cy = unitServices().objectTileY(*target);
    // Each object once, however many of its cells lie around the target.
    GameObject* struck[19] = {target};
    int count = 1;
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            for (int layer = 0; layer < 2; ++layer) {
                const GridCell* cell = grid.cellAt(x, y, layer);
                GameObject* o = cell ? cell->object : nullptr;
                if (!o || o->side == side || (o->kind != kUnit && o->kind != kBuilding)) continue;
                if (std::find(struck, struck + count, o) != struck + count) continue;
                struck[count++] = o;
                engage(o);
            }
        }
    }
}

bool conversionParamsFor(const ConversionInputs& in, int& time, int& radius) {
    time = 45;
    radius = 4;
    if (convertsByCode(in.code)) return true;
    int t = time;
    int r = radius;
    if (in.hero) {
        if (in.heroAlive) {
            t = rules::conversionTimeOf(in.heroLevel);
            r = std::min(in.heroSight, kMaxConversionRadius);
            if (in.holdsPhoc) t = quarterOff(t);
        }
    } else {
        if (!in.converting) return false;
        if (in.heroAlive && in.heroLevel > 10) t = t - in.heroLevel + 10 > 9 ? t - in.heroLevel + 10 : 20;
        if (in.holdsPhoc) t = quarterOff(t);
        if (in.code == makeTypeCode("AWGX")) t = quarterOff(t);
        if (in.code == makeTypeCode("AAGX") && in.holdsPbro) t = quarterOff(t);
    }
    if (in.tutorial) t = quarterOff(t);
    if (in.modifierActive) t = std::max(1, t - t * in.modifierValue / 10);
    time = t;
    radius = r;
    return true;
}

bool unitConversionParams(const Unit& unit, int& time, int& radius) {
    ConversionInputs in;
    in.code = codeOf(unit);
    in.hero = unit.isHero();
    in.converting = unit.converting != 0;
    if (const Unit* hero = unit.world().registry().livingHero(unit.side)) {
        in.heroAlive = true;
        in.heroLevel = conversionLevel(*hero);
        in.heroSight = hero->sightRange();
    }
    in.holdsPhoc = holds(unit.side, "PHOC");
    in.holdsPbro = holds(unit.side, "PBRO");
    in.tutorial = rules::ruleServices().isTutorial();
    return conversionParamsFor(in, time, radius);
}

int conversionLevel(const Unit& unit) {
    if (!unit.isHero()) return unit.converting || convertsByCode(codeOf(unit)) ? 5 : 0;
    UnitServices& services = unitServices();
    return rules::sideHeroRecord(unit.side).level / 2 + services.bonusSum(unit.side, 4) +
           services.bonusSum(unit.side, 8) + services.strongestEffect(unit, 4);
}

}  // namespace world
