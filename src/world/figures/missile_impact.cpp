// What a missile strikes and what a strike does: the strike test of each step, one strike with its
// height share, hardening, poison and critical effects, the splash around an impact, the breath,
// the lightning bolt's strike and the landing of the scatter missiles of a dying summoned unit.
//
// Every machine flies the same missiles and runs the same tests; only the host changes hit
// points (through the struck object's `setHitPoints`, which sends them on) and sends poison and
// the critical effects. The other machines show blood where the host's strike lands.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/revision.h"
#include "core/settings.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "rules/combat_rule.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_code.h"
#include "world/critical_commands.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/missile.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;
using rules::TypeCode;

namespace {

constexpr uint32_t kFlyingBit = 1u << 21;
constexpr uint32_t kReachableAloftBit = 1u << 30;  // struck by high missiles as if it flew
constexpr uint32_t kBreathBonusABit = 1u << 25;
constexpr uint32_t kBreathBonusBBit = 1u << 27;
constexpr int kSavedLifeEffect = 62;
constexpr int kPoisonCondition = 5;
constexpr int kScatterDamage = 150;
constexpr int kBurstRed = 2;
constexpr int kBurstCyan = 16;
constexpr uint16_t kUnitCreationCode = 250;
constexpr size_t kUnitCreationLength = 60;
constexpr int kThrownCreatureProfile = 4;
constexpr int kBreathVictims = 8;

bool is(TypeCode code, const char* name) { return code == makeTypeCode(name); }

// A null object fails this test and the next one, so callers can pass the result of cellObject
// straight in.
bool isUnit(const GameObject* o) { return o && o->kind == kUnit; }
bool isUnitOrBuilding(const GameObject* o) { return o && (o->kind == kUnit || o->kind == kBuilding); }
// Buildings and items answer 0, so every bit test on the result fails for them and callers need no
// kind test first. The cast is valid only because the kind was tested.
uint32_t kindFlagsOf(const GameObject& o) { return o.kind == kUnit ? static_cast<const Unit&>(o).kindFlags : 0; }

// The object that shot the missile (the owner of its source figure), or null.
GameObject* shooterOf(const Missile& m) { return m.source ? m.source->owner : nullptr; }

// Strikes of a summoned shooter skip armour: missileHit and lightningStrike then take the
// missile's strength as it stands. A missile without a shooter is not summoned and goes through
// armour.
bool shooterIsSummoned(const Missile& m) {
    const GameObject* shooter = shooterOf(m);
    return isUnit(shooter) && static_cast<const Unit*>(shooter)->isSummoned();
}

// Every side counts as allied with itself; a missile without a side has no allies.
bool alliedWithMissile(const Missile& m, const GameObject& o) {
    // Without this test a missile of side -1 would take objects of side -1 for its own and would
    // ask the alliance table about a side that is none.
    if (m.sourceSide < 0) return false;
    return o.side == m.sourceSide || unitServices().allied(o.side, m.sourceSide);
}

void defenceTableOf(const GameObject& o, rules::DefenceTable& table) {
    table = rules::DefenceTable{};
    // Buildings answer their own table once they keep one; until then their armour is 0.
    if (o.kind == kUnit) static_cast<const Unit&>(o).defenceTable(table, 1);
}

// Strength and kind are narrowed to 16 bits here, so a caller's value must fit that range.
int16_t afterArmour(int strength, int kind, const GameObject& o) {
    rules::DefenceTable table;
    defenceTableOf(o, table);
    return rules::damageAfterArmor(static_cast<int16_t>(strength), 2, static_cast<int16_t>(kind), table);
}

// A missing cell and an empty cell both answer null, so callers test only the object.
GameObject* cellObject(MovementGrid& grid, int x, int y, int layer) {
    const GridCell* cell = grid.cellAt(x, y, layer);
    return cell ? cell->object : nullptr;
}

// Clamped because a flight can hold up to 80 steps, and a current step of 80 would lie one past
// the array; it reads path[79] instead.
const MissileStep& currentStepOf(const Missile& m) {
    return m.path[std::clamp<int>(m.currentStep, 0, kMissilePathSteps - 1)];
}

// The place comes from currentStep and not from stepCount, so the effect lands correctly whether
// the caller ends the flight before or after this call.
void effectAtStep(const Missile& m, const char* effect) {
    const MissileStep& step = currentStepOf(m);
    figureServices().spawnEffectAtPoint(makeTypeCode(effect), step.tileX, step.tileY, step.pixelX, step.pixelY, false);
}

// Sprite codes against which buildings are hardened.
bool hardensBuildings(TypeCode sprite) {
    for (const char* name : {"EMA0", "EMA1", "EMA3", "EMA4", "EMA5", "EMA6", "EMS0", "EMM3", "EMM5", "EMF8", "EMAP", "EMFP"})
        if (is(sprite, name)) return true;
    return false;
}

// The world sound of a strike by missile code, for a building target and for any other; -1 none.
int impactSound(TypeCode code, bool building) {
    struct Row {
        const char* codes[6];
        int building, other;
    };
    // Rows with fewer than six codes are filled up with null, which the loop below skips.
    static const Row kRows[] = {
        {{"EMA0", "EMA1", "EMA2", "EMA3", "EMA4", "EMA5"}, 18, 0},
        {{"EMC0", "EMI0", "EMS0", "EMC1", "EMM3", "EMF8"}, 22, 4},
        {{"EMF0", "EMM5"}, 24, 6},
        {{"EMM0", "EMIF", "EMIS"}, 25, 7},
        {{"ACSH"}, 33, 15},
        {{"ACCO"}, 34, 16},
        {{"AOSX"}, 35, 36},
    };
    // This must come before the table, where "EMI0" has a row (22 for a building, 4 otherwise);
    // with -1 missileHit plays nothing.
    if (is(code, "EMI0") && core::revision().id == core::RevisionId::Earlier) return -1;
    for (const Row& row : kRows)
        for (const char* name : row.codes)
            if (name && is(code, name)) return building ? row.building : row.other;
    return -1;
}

struct BreathRow {
    const char* code;  // null: any other breath code
    const char* letters;
    int lightColour;
    const char* impactEffect;
    bool bonusA, bonusB;
};
// The row with the null code matches whatever reaches it, so it must stay last: a row added after
// it would never be found.
constexpr BreathRow kBreathRows[] = {
    {"EMF2", "EIB", 1, "EZ64", false, false}, {"EMF3", "EAB", 3, "EPGA", false, false},
    {"EMF4", "EVB", 4, "EILE", true, false},  {"EMF5", "EGB", 6, "EBLS", false, true},
    {"EMF6", "ELB", 4, "EZ61", false, false}, {"EMF7", "ELC", 3, "EPGA", false, false},
    {nullptr, "EFB", 6, "EF01", false, false},
};

// The search ends at the null row at the latest, so a breath code without its own row gets the
// "EFB" letters and the "EF01" effect.
const BreathRow& breathRow(TypeCode code) {
    for (const BreathRow& row : kBreathRows)
        if (!row.code || is(code, row.code)) return row;
    return kBreathRows[std::size(kBreathRows) - 1];
}

// A small burst of pixel particles of one colour at a world pixel.
void particleBurstAt(int pixelX, int pixelY, int tileX, int tileY, int count, int colourFlags) {
    ObjectPool* pool = objectPool();
    // With no pool, or no burst to be had from it, the burst is skipped: it is only for show and
    // changes no game state.
    ParticleBurst* burst = pool ? pool->createEffectObject(count, 0) : nullptr;
    if (!burst) return;
    BurstArgs args;
    args.x = pixelX;
    args.y = pixelY;
    args.count = count;
    args.colourFlags = colourFlags;
    burst->initTyped(args);
    burst->moveFigureTo(tileX, tileY);
}

// Whether this machine plays the side: it decides what one machine decides for the side alone.
bool controlsSide(int side) { return side >= 0 && side < kSideCount && rules::ruleServices().controlsPlayer(side); }

// A thrown "AOSX" may become a new one where it lands: a creation request to the host.
void requestThrownCreature(const Missile& m, int x, int y) {
    MovementGrid* grid = movementGrid();
    ObjectRegistry* registry = objectRegistry();
    const int side = m.sourceSide;
    // Only the machine that plays the missile's side rolls; its request is the one command sent.
    if (!grid || !registry || !controlsSide(side)) return;
    if (unitServices().localRoll(1, 8) != 1) return;
    // A side whose army has reached its limit sends no request at all.
    if (registry->armySize[side] >= registry->armyLimit[side]) return;
    // The ground layer of the tile must be empty and the tile must not lie on the map's outermost
    // rows or columns: with a width of 100, x may run from 1 to 98.
    if (cellObject(*grid, x, y, 0) || x < 1 || x >= grid->width - 1 || y < 1 || y >= grid->height - 1) return;
    std::vector<uint8_t> payload;
    platform::ByteWriter out(payload);
    out.i32(-1);  // the host allocates the id
    out.i32(side);
    out.u32(makeTypeCode("AOSX"));
    out.i16(static_cast<int16_t>(x));
    out.i16(static_cast<int16_t>(y));
    out.i16(0);  // starting experience
    // The fields so far take 4 + 4 + 4 + 2 + 2 + 2 = 18 bytes, so this writes the 25 bytes at
    // offsets 18 to 42. The fields after it bring the length to 57, and the last loop pads it to
    // 60. The order and widths are the message's layout, so a field added or widened here shifts
    // all that follow.
    for (int i = 18; i < 43; ++i) out.u8(0);  // no name
    out.i16(-1);  // no rally target
    out.i16(-1);
    out.u32(0);  // no effect
    out.u32(0);  // no time limit
    out.u8(0);   // statistics flag
    out.u8(kThrownCreatureProfile);
    while (payload.size() < kUnitCreationLength) out.u8(0);
    unitServices().sendCommandToHost(kUnitCreationCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

// A critical effect of a strike, to every machine; a missile without a shooter names none.
void sendMissileCritical(uint16_t code, Unit& target, int value, const GameObject* shooter) {
    const std::vector<uint8_t> payload = packCriticalEffect(
        code, target, value, shooter ? shooter->side : kNeutralSide, shooter ? shooter->id : -1);
    if (!payload.empty())
        unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

bool lifeSaved(const Unit& unit) { return unitServices().strongestEffect(unit, kSavedLifeEffect) > 0; }

// Poison of the poisoned missiles, decided on the host from its own dice.
void poisonStrike(const Missile& m, Unit& target, const GameObject& shooter) {
    int e = 5;
    if (shooter.kind == kUnit) e = static_cast<const Unit&>(shooter).stats.damage / 2;
    if (is(m.missileCode, "EMFP") || is(m.missileCode, "EMF7")) e += e >> 1;
    if (!target.canBePoisoned()) return;
    UnitServices& services = unitServices();
    int r = target.resistanceValue(1);
    const int answer = services.conditionResistance(target, kPoisonCondition);
    // The bits are tried in this order and the first one set wins: 2 adds five to the resistance,
    // 4 takes five off, 8 cancels it. With none set the resistance stays as it is.
    if (answer & 2) r += 5;
    else if (answer & 4) r -= 5;
    else if (answer & 8) r = 0;
    if (services.localRoll(1, 100) > std::max(1, (e - r + 10) * 5)) return;
    // The state is set before it is sent, so that the message describes the poisoned unit.
    target.setPoisoned(true);
    sendConditionState(target);
}

// The criticals a strike sends after the hit points: by kind, to unit targets only.
void sendAfterStrike(const Missile& m, Unit& target, const GameObject* shooter) {
    uint16_t code = 0;
    switch (m.critKind) {
        case 1: code = 516; break;
        case 6: code = 542; break;
        case 8: code = 545; break;
        case 9: code = 543; break;
        case 11: code = 544; break;
        case 12: code = 547; break;
        case 14: code = 548; break;
        case 10: unitServices().showPiercingCritical(target); return;
        default: return;
    }
    sendMissileCritical(code, target, m.critValue, shooter);
}

// The objects a scatter missile hurts: army and building figures of the rows y0 to y0 + 7 and
// columns x0 to x0 + 8, the rows cut to the map.
std::vector<GameObject*> scatterVictims(int x, int y) {
    std::vector<GameObject*> victims;
    FigureMap* map = figureMap();
    if (!map) return victims;
    // At the left and top edges the window slides instead of shrinking, because its far side is
    // counted from the clamped start. A landing at x = 10 covers columns 6 to 14; one at x = 2
    // covers 0 to 8.
    const int x0 = std::max(0, x - 4);
    const int y0 = std::max(0, y - 4);
    const int lastRow = std::min({y0 + 7, map->figureRowCount() - 1, figureServices().mapHeight() - 1});
    for (int row = y0; row <= lastRow; ++row) {
        for (Figure* f = map->firstFigureInRow(row); f; f = f->rowNext) {
            if (f->type != kArmyFigure && f->type != kBuildingFigure) continue;
            // Columns need no cut at the right edge, since they are only compared with figure
            // positions and never used as an index. The owner test also drops figures that belong
            // to no object.
            if (f->tileX < x0 || f->tileX > x0 + 8 || !isUnitOrBuilding(f->owner)) continue;
            victims.push_back(f->owner);
        }
    }
    return victims;
}

}  // namespace

// Looks at the step's own tile, then the one below, the one to the right and the diagonal one, and
// lets the first object found decide. The flight ends by setting stepCount to currentStep, after
// which the test at the top turns further calls for this step away. Each early return without that
// lets the missile fly on.
void missileStrikes(Missile& m) {
    MovementGrid* grid = movementGrid();
    if (!grid || m.currentStep < 0 || m.currentStep >= m.stepCount) return;
    const MissileStep& step = m.path[m.currentStep];
    const int x = step.tileX, y = step.tileY, e = step.elevation;
    // Marks which of the four tiles lie on the map, in the order of dx and dy: a missile in the
    // last column or row tests only the tiles that exist.
    const bool belowRight[4] = {true, y < grid->height - 1, x < grid->width - 1, y < grid->height - 1 && x < grid->width - 1};
    const int dx[4] = {0, 0, 1, 1}, dy[4] = {0, 1, 0, 1};

    GameObject* found = nullptr;
    for (int i = 0; i < 4 && !found; ++i) {
        if (!belowRight[i]) continue;
        const int cx = x + dx[i], cy = y + dy[i];
        GameObject* ground = cellObject(*grid, cx, cy, 0);
        // A missile not aimed at a flyer looks at the ground layer alone. Once something is found
        // there, the loop's own condition ends the search.
        if (!(m.flags & kMissileAirTarget)) {
            found = ground;
            continue;
        }
        // For a missile aimed at a flyer, the air layer comes first. From elevation 2 up, a ground
        // object counts only if it is a building, an item, or a unit with the flying or aloft bit;
        // other ground units are overflown and the search goes on to the next tile.
        if (GameObject* air = cellObject(*grid, cx, cy, 1)) {
            found = air;
        } else if (ground && (e < 2 || ground->kind == kBuilding || ground->kind == kItem ||
                              (ground->kind == kUnit && (kindFlagsOf(*ground) & (kFlyingBit | kReachableAloftBit))))) {
            found = ground;
        }
    }

    if (!found) {
        // Only the step's own tile can stop the missile by its terrain, and only when none of the
        // four tiles held an object to consider.
        const GridCell* cell = grid->cellAt(x, y, 0);
        if (cell && cell->terrainKind == kImpassableTerrain) {
            m.stepCount = m.currentStep;
            effectAtStep(m, "EMX0");
        }
        return;
    }

    const bool splash = (m.flags & kMissileSplash) != 0;
    if (found->kind == kBuilding) {
        // Friendly buildings do not stop a missile; it passes through them and keeps its remaining
        // steps.
        if (alliedWithMissile(m, *found)) return;
        // Sharing a tile with a building is not enough: the step's pixel must also pass the
        // figure's hit test. Until one does, the missile flies on and a later step may strike.
        if (!found->figure || !found->figure->hitTest(step.pixelX, step.pixelY)) return;
        // From elevation 2 up a building is struck only if the shot came from a building or a
        // flying unit. Shots of ground units, and those without a shooter, pass over it.
        if (e >= 2) {
            const GameObject* shooter = shooterOf(m);
            const bool highShooter =
                shooter && (shooter->kind == kBuilding || (shooter->kind == kUnit && (kindFlagsOf(*shooter) & kFlyingBit)));
            if (!highShooter) return;
        }
        if (splash) {
            splashImpact(m, found);
            effectAtStep(m, "EMX1");
        } else {
            missileHit(m, *found, true, false, false);
            effectAtStep(m, "EMX0");
        }
        // A building ends every flight that strikes it, even that of a missile which flies on to
        // its maximum range; units end only the others.
        m.stepCount = m.currentStep;
        return;
    }
    if (found->kind != kUnit) return;

    const uint32_t kinds = kindFlagsOf(*found);
    const bool flying = (kinds & kFlyingBit) != 0;
    const bool aloft = (kinds & kReachableAloftBit) != 0;
    // Elevations 0 and 1 reach every unit, 2 to 4 only those with the flying or aloft bit, and 5
    // and 6 none.
    if (e >= 2 && (e > 4 || !(flying || aloft))) return;
    if (alliedWithMissile(m, *found) || found->hitPoints() <= 0) return;
    const bool onward = (m.flags & kMissileToMaxRange) != 0;
    // A missile that stops at its target strikes whatever got this far. One that flies on must
    // also match its target's kind when high: at elevation 3 over a flyer without the aloft bit,
    // it strikes if launched at a flyer and otherwise passes without harm.
    const bool strike = !onward || e < 2 || aloft || (flying && (m.flags & kMissileAirTarget)) ||
                        (!flying && (m.flags & kMissileGroundTarget));
    if (strike) {
        if (splash) {
            splashImpact(m, found);
            effectAtStep(m, "EMX1");
        } else {
            missileHit(m, *found, true, false, false);
        }
    }
    // A missile that flies on keeps its steps and can strike several units in one flight; lastHit
    // in missileHit keeps it from hurting the same one at each step.
    if (!onward) m.stepCount = m.currentStep;
}

// Works out the damage in a fixed order: armour, breath bonuses, height share, hardening. Every
// machine computes it, but only the host applies it; the others use the result for blood alone.
void missileHit(Missile& m, GameObject& o, bool direct, bool bonusA, bool bonusB) {
    // A missile takes several steps per tile and tests four tiles at each, so it meets the same
    // object repeatedly. Only the latest one is remembered: striking another object in between
    // makes the first one open to a strike again.
    if (&o == m.lastHit) return;
    m.lastHit = &o;
    GameObject* shooter = shooterOf(m);
    const int shooterSide = shooter ? shooter->side : -1;
    const int pct = heightDamagePercent(m, o);

    int d;
    // Summoned shooters and critical kind 10 against a unit bypass armour and use the plain
    // strength.
    if (shooterIsSummoned(m) || (m.critKind == 10 && o.kind == kUnit)) d = m.strength;
    else if (m.damageKind == rules::kFlaming)
        d = afterArmour(m.strength, rules::kPiercing, o) + afterArmour(m.strength / 2, rules::kFire, o);
    else d = afterArmour(m.strength, m.damageKind, o);
    d = static_cast<int16_t>(d);
    if (o.kind == kUnit) {
        const uint32_t kinds = kindFlagsOf(o);
        // No row of the breath table sets both bonuses, so a breath's damage is doubled at most
        // once.
        if (bonusB && (kinds & kBreathBonusBBit)) d = static_cast<int16_t>(d * 2);
        if (bonusA && (kinds & kBreathBonusABit)) d = static_cast<int16_t>(d * 2);
    }
    // The division drops the fraction: 75 percent of 30 gives 22.
    int p = static_cast<int16_t>(pct * d / 100);

    // Hardened targets take a sixteenth of a piercing or flaming strike, never below the floor.
    if (p > 0 && (m.damageKind == rules::kPiercing || m.damageKind == rules::kFlaming)) {
        const int floor = m.damageKind == rules::kPiercing ? 1 : 2;
        const bool hardened = o.kind == kUnit ? static_cast<const Unit&>(o).arrowProof()
                                              : o.kind == kBuilding && hardensBuildings(m.code);
        // A missile without a shooter has side -1 and never reaches the research lookup.
        const bool piercesHardening = shooterSide >= 0 && rules::researchSwitch(shooterSide, rules::kSwitchPHUN);
        // A piercing strike of 100 falls to 6; one of 10 would fall to 0 and is kept at the floor
        // of 1, or 2 if flaming.
        if (hardened && !piercesHardening) p = std::max(p >> 4, floor);
    }
    // Computed before anything is sent, since the critical effects below depend on whether this
    // strike would kill. The value may be negative.
    const int16_t newHitPoints = static_cast<int16_t>(o.hitPoints() - p);

    // A strike whose shooter is dead or gone does no harm unless the missile was launched at a
    // tile. The impact sound below plays either way.
    if (m.atTile || (shooter && shooter->lifeState != kLifeDead)) {
        Unit* unit = o.kind == kUnit ? static_cast<Unit*>(&o) : nullptr;
        if (isHost()) {
            if (unit && shooter &&
                (is(m.missileCode, "EMAP") || is(m.missileCode, "EMFP") || is(m.missileCode, "EMF7")))
                poisonStrike(m, *unit, *shooter);
            // These two criticals go out only when the strike would bring a unit to 0 or less, and
            // before the hit points change. A unit whose life is saved by an effect does not get
            // them.
            if ((m.critKind == 3 || m.critKind == 5) && unit && newHitPoints <= 0 && !lifeSaved(*unit))
                sendMissileCritical(m.critKind == 3 ? 526 : 532, *unit, 0, shooter);
            // An object already at 0 is not set again. A missile launched at a tile names no
            // shooter to setHitPoints, even if it has one.
            if (o.hitPoints() != 0) o.setHitPoints(newHitPoints, m.atTile ? nullptr : shooter, 1);
            if (unit) sendAfterStrike(m, *unit, shooter);
        } else if (p > 0 && unit && !unit->isCreature() && unitServices().bloodOn()) {
            // A building's own spray comes with the building object.
            unit->bloodBurst(p);
        }
    }

    if (direct && core::preferences().combatSounds) {
        const int sound = impactSound(m.missileCode, o.kind == kBuilding);
        const MissileStep& step = currentStepOf(m);
        if (sound >= 0) figureServices().playWorldSound(sound, step.tileX, step.tileY);
    }
}

// Hurts in three grades: the struck object at full strength, the eight tiles around at three
// quarters, and the second ring at three quarters of that. A strength of 80 gives 80, 60 and 45.
void splashImpact(Missile& m, GameObject* struck) {
    // Asks for the impact sound just once per splash, with the struck object or, when there is
    // none, with the first victim of the rings.
    bool direct = true;
    if (struck) {
        missileHit(m, *struck, true, false, false);
        direct = false;
    }
    MovementGrid* grid = movementGrid();
    const MissileStep& step = currentStepOf(m);
    const int x = step.tileX, y = step.tileY;
    auto ring = [&](const int8_t (*offsets)[2], int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* o = grid ? cellObject(*grid, x + offsets[i][0], y + offsets[i][1], 0) : nullptr;
            // The rings read only the ground layer, so flyers in the air layer around the impact
            // are spared. The struck object is skipped here because lastHit forgets it after the
            // next victim.
            if (!o || o == struck || !isUnitOrBuilding(o) || alliedWithMissile(m, *o)) continue;
            missileHit(m, *o, direct, false, false);
            direct = false;
        }
    };
    // The missile's own strength is lowered, because missileHit reads it from there, and it is not
    // restored afterwards.
    m.strength = static_cast<int16_t>(m.strength * 3 / 4);
    ring(kDirectionOffsets, 8);
    m.strength = static_cast<int16_t>(m.strength * 3 / 4);
    ring(kSecondRingOffsets, 12);
    if (is(m.code, "AOSX")) requestThrownCreature(m, x, y);
}

void breathSetup(Missile& m) {
    // The remainder folds the in-between directions onto the main direction before them: 11
    // becomes 3 and 15 becomes 7.
    const int direction = directionOfVector(m.sourceTileX, m.sourceTileY, m.targetTileX, m.targetTileY) % 8;
    m.breathDirection = static_cast<uint8_t>(direction);
    // Directions 0, 1 and 7 are north and its two neighbours.
    m.breathMirrored = direction == 0 || direction == 1 || direction == 7 ? 1 : 0;
    const BreathRow& row = breathRow(m.missileCode);
    // The direction digit completes the four-letter code: "EMF2" in direction 3 gives "EIB3".
    char effect[5] = {row.letters[0], row.letters[1], row.letters[2], static_cast<char>('0' + direction), 0};
    m.breathEffect = makeTypeCode(effect);
    figureServices().spawnGroundLight(m.targetTileX, m.targetTileY, row.lightColour, 1, 0);
}

void breathImpact(Missile& m, int x, int y) {
    const BreathRow& row = breathRow(m.missileCode);
    FigureServices& figures = figureServices();
    if (const char* sound = breathSounds().nextSound(platform::timeGetTime())) unitServices().playSoundAt(sound, x, y);
    const int terrain = figures.terrainKind(x, y);
    // On these terrain kinds the breath leaves no scorch mark; the damage below does not depend on
    // it.
    if (terrain != 3 && terrain != 5 && terrain != 6 && terrain != 7 && terrain != 9) {
        const int scorch = figures.scorchDecalKind();
        if (scorch >= 0) figures.addDecal(scorch, x, y, nullptr);
    }
    MovementGrid* grid = movementGrid();
    if (!grid) return;

    GameObject* victims[kBreathVictims] = {};
    int count = 0;
    const TypeCode impact = makeTypeCode(row.impactEffect);
    // Both layers of the centre tile are struck at full strength. An allied object here takes no
    // place in the list, unlike one in the rings.
    for (int layer = 0; layer < 2; ++layer) {
        GameObject* o = cellObject(*grid, x, y, layer);
        if (!isUnitOrBuilding(o) || alliedWithMissile(m, *o)) continue;
        victims[count++] = o;
        missileHit(m, *o, false, row.bonusA, row.bonusB);
        if (o->kind == kUnit && !(kindFlagsOf(*o) & kFlyingBit)) figures.spawnEffectOnObject(o, impact, true);
    }
    // Each object around takes a place in the list, struck unless it is allied; a full list
    // ends the breath.
    auto ring = [&](const int8_t (*offsets)[2], int n, int layer) {
        for (int i = 0; i < n; ++i) {
            GameObject* o = cellObject(*grid, x + offsets[i][0], y + offsets[i][1], layer);
            // The list keeps an object found on several tiles from being hurt more than once,
            // which lastHit alone could not do once another victim came between.
            if (!isUnitOrBuilding(o) || std::find(victims, victims + count, o) != victims + count) continue;
            // Tested after the repeat check, so an object already listed never ends the breath.
            // With two victims at the centre, six places remain for the rings.
            if (count == kBreathVictims) return false;
            victims[count++] = o;
            if (!alliedWithMissile(m, *o)) missileHit(m, *o, false, row.bonusA, row.bonusB);
        }
        return true;
    };
    // A strength of 100 becomes 75 for the eight tiles around, in both layers, and 56 for the
    // second ring, which is read on the ground only.
    m.strength = static_cast<int16_t>(m.strength * 3 / 4);
    if (!ring(kDirectionOffsets, 8, 0) || !ring(kDirectionOffsets, 8, 1)) return;
    m.strength = static_cast<int16_t>(m.strength * 3 / 4);
    ring(kSecondRingOffsets, 12, 0);
}

void lightningStrike(Missile& m) {
    // The strike lands at the end of the path whatever currentStep is. The clamp keeps an empty
    // path at index 0.
    const MissileStep& last = m.path[std::clamp<int>(m.stepCount - 1, 0, kMissilePathSteps - 1)];
    FigureServices& figures = figureServices();
    GameObject* shooter = shooterOf(m);

    if (m.source && m.source->type == kBuildingFigure && figures.viewExists()) {
        const FigureRect view = figures.viewTiles();
        const int centreX = view.x + view.width / 2, centreY = view.y + view.height / 2;
        // The sound belongs to shots from buildings, and only within 24 tiles of the middle of the
        // view on both axes.
        const bool near = std::abs(m.source->tileX - centreX) <= 24 && std::abs(m.source->tileY - centreY) <= 24;
        if (near && (m.seen || figures.isCellVisible(centreX, centreY))) figures.playBuildingSound(*m.source, 7, 5);
    }

    MovementGrid* grid = movementGrid();
    // A single layer is tested, chosen by whether the target flies; an object in the other layer
    // of that tile is not struck.
    GameObject* o = grid ? cellObject(*grid, last.tileX, last.tileY, (m.flags & kMissileAirTarget) ? 1 : 0) : nullptr;
    if (isUnitOrBuilding(o) && o->side != m.sourceSide) {
        const int n = shooterIsSummoned(m) ? m.strength : afterArmour(m.strength, m.damageKind, *o);
        // The height share applies to the damage, not to the hit points: 100 hit points, 80
        // percent and damage 30 leave 100 - 24 = 76.
        const int16_t newHitPoints = static_cast<int16_t>(o->hitPoints() - heightDamagePercent(m, *o) * n / 100);
        Unit* unit = o->kind == kUnit ? static_cast<Unit*>(o) : nullptr;
        if (shooter && shooter->lifeState != kLifeDead) {
            if (isHost()) {
                if (m.critKind == 5 && unit && newHitPoints <= 0 && !lifeSaved(*unit))
                    sendMissileCritical(532, *unit, 0, shooter);
                o->setHitPoints(newHitPoints, shooter, 1);
                // Read again after the change, so this critical goes only to a unit that survived,
                // while the one above goes out before a killing strike.
                if (m.critKind == 9 && unit && unit->hitPoints() > 0) sendMissileCritical(543, *unit, m.critValue, shooter);
            } else if (unit && !unit->isCreature() && unitServices().bloodOn()) {
                unit->bloodBurst(m.strength);
            }
        }
    }
    // Shown on every machine, even when the bolt struck nothing.
    figures.spawnEffectAtPoint(makeTypeCode("EMX0"), last.tileX, last.tileY, last.pixelX, last.pixelY, false);
}

void scatterArrival(Missile& m) {
    const int x = m.targetTileX, y = m.targetTileY;
    const bool fire = is(m.missileCode, "EMTF");
    // The middle of the target tile in world pixels, where both the effect and the particles
    // start.
    const int pixelX = x * kTileWidth + kTileWidth / 2, pixelY = y * kTileHeight + kTileHeight / 2;
    FigureServices& figures = figureServices();
    figures.spawnEffectAtPoint(makeTypeCode(fire ? "EZ06" : "EZ07"), x, y, pixelX, pixelY, false);
    unitServices().playSoundAt(fire ? "STEZ47.wav" : "STEZ23.wav", x, y);
    figures.spawnGroundLight(x, y, fire ? 2 : 1, 2, 1);
    particleBurstAt(pixelX, pixelY, x, y, 5, fire ? kBurstRed : kBurstCyan);
    // Everything above is sight and sound and runs on every machine; from here on hit points
    // change, which is the host's part.
    if (!isHost()) return;
    // Every side is hurt, the dead unit's own included.
    const int kind = fire ? rules::kFire : rules::kMagic;
    // Each victim's own armour against fire or magic is taken from the fixed damage, with no loss
    // by distance. No shooter is named.
    for (GameObject* o : scatterVictims(x, y))
        o->setHitPoints(static_cast<int16_t>(o->hitPoints() - afterArmour(kScatterDamage, kind, *o)), nullptr, 1);
}

}  // namespace world
