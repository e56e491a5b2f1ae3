// Applying a resolved effect command on every machine: the action's apply step, then the common
// steps (caster visual, ground light, attached and target visuals, timed effects, tint, sound).
// Nothing here draws dice: every outcome arrives in the command.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/game_text.h"
#include "core/text_format.h"
#include "net/play_services.h"
#include "rules/army_config.h"
#include "rules/effect_params.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "spells/effect_actions.h"
#include "spells/effect_hosting.h"
#include "spells/effect_services.h"
#include "spells/effect_timed.h"
#include "world/building.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/figures/missile.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_critical_effects.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

using rules::makeTypeCode;
using world::Building;
using world::GameObject;
using world::Unit;

constexpr int kHeroCastEvent = 6;
constexpr int kGroundLightRadius = 2;
// Row offsets handed to the visual spawns: a target visual that `placedVisual` accepts gets -1, an
// attached visual of a timed-only command gets -2, and the other object visuals get 1.
constexpr int kPlacedRowOffset = -1;
constexpr int kUsualRowOffset = 1;
constexpr int kTimedOnlyRowOffset = -2;
constexpr int kCasterSoundEvent = 10;
constexpr int kFadeStep = 3;
constexpr int kMissileRange = 20;
// Ground light colour by tens of the spell key: key 47 gives index 4 and so colour 5. Keys of 100
// and above are held to the last entry, 3, so the table is never read past its end.
constexpr std::array<int, 11> kLightColours = {1, 5, 2, 3, 5, 6, 4, 1, 4, 2, 3};

world::UnitServices& services() { return world::unitServices(); }

// The number is cut to its low byte and padded to two digits: 7 gives "STEZ07.wav" and 300 gives
// "STEZ44.wav". With three digits at most, the name always fits the 16 bytes.
std::string soundFile(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "STEZ%02d.wav", number & 0xFF);
    return name;
}

// The objects of one application: the caster, the targets this machine found, and the marks.
struct Application {
    // Held by reference, so the command must outlive the application. Both live within one call of
    // `applyResolvedEffect`.
    const EffectCommand& c;
    int32_t now;
    GameObject* caster = nullptr;
    // An entry stays null when this machine did not find the target, so each step has to check it.
    // The index matches the command's target arrays and its per-target values.
    std::array<GameObject*, kEffectTargetMax> targets{};
    // Set by the action step and read by the common steps: the attached visual, the target visual
    // and the tint pass over a target without a mark.
    std::array<bool, kEffectTargetMax> marked{};

    int count() const { return c.targetCount; }
    GameObject* at(int i) const { return targets[static_cast<size_t>(i)]; }
    Unit* unitAt(int i) const { return asUnit(at(i)); }
    // Null for a missing target, for one that is not a unit and for a unit without hit points, so
    // one test covers all three.
    Unit* livingUnitAt(int i) const {
        Unit* u = unitAt(i);
        return u && u->hitPoints() > 0 ? u : nullptr;
    }
    // A mark is never taken back: a second call for a target that is null by then leaves an
    // earlier mark as it was.
    void mark(int i) { marked[static_cast<size_t>(i)] = marked[static_cast<size_t>(i)] || at(i) != nullptr; }
    // Actions that mark by their result words mark a target that has left play too: its visual
    // then shows at its tile.
    void markByResult(int i) { marked[static_cast<size_t>(i)] = true; }
    int16_t v(int i) const { return c.values[static_cast<size_t>(i)]; }
    // True on the machine that plays the caster's side, for steps that must run there alone.
    bool casterMachine() const { return services().localSide() == c.casterSide; }
};

// Whether the caster's hero cast counts: heals of one target with value1 1 and wounds (action 19
// with value3 1) do not. A heal's value1 is the second target's new hit points once resolved, so
// the exemption holds for a heal of one target only.
bool countsAsHeroCast(const EffectCommand& c) {
    if ((c.action == kEffectHeal || c.action == kEffectHealAndCure) && c.targetCount == 1 && c.values[1] == 1)
        return false;
    if (c.action == kEffectAreaDamage && c.values[3] == 1) return false;
    return true;
}

// Sets absolute hit points computed by the host instead of adding an amount, so value i is target
// i's new total. The stamp keeps results in order: a command no newer than the last one applied to
// the object leaves its hit points alone.
void heal(Application& a) {
    for (int i = 0; i < a.count(); ++i) {
        GameObject* o = a.at(i);
        if (!o) continue;
        // Compared before the hit points change, since a healed target could already be full
        // afterwards. The mark comes ahead of the stamp check, so a wounded target shows the
        // visual even when the new total is then passed over as stale.
        if (o->hitPoints() < o->maxHitPoints(1)) a.mark(i);
        const int16_t hp = a.v(i);
        if (Unit* u = asUnit(o)) {
            // The signed difference keeps the order right when the stamp wraps: after 0xFFFFFFF0,
            // stamp 5 differs by 21 and counts as newer. An equal stamp is skipped, and a stored 0
            // means no stamp yet, so anything is accepted.
            if (u->hpStamp != 0 && static_cast<int32_t>(a.c.hpStamp - u->hpStamp) <= 0) continue;
            u->hpStamp = a.c.hpStamp;
            u->setHitPointsShown(hp);
        } else if (o->kind == world::kBuilding) {
            auto* b = static_cast<Building*>(o);
            if (b->hpStamp != 0 && static_cast<int32_t>(a.c.hpStamp - static_cast<uint32_t>(b->hpStamp)) <= 0) continue;
            b->setBuildingHpStamp(static_cast<int32_t>(a.c.hpStamp));
            // The host's total is held to the maximum this machine knows for the building.
            b->setHitPoints(std::min(hp, b->maxHitPoints(1)));
        }
    }
}

// A unit that is neither poisoned nor diseased gets no mark here, so a cure with nothing to do
// shows no target visual unless something else marks the unit.
void cure(Application& a) {
    for (int i = 0; i < a.count(); ++i) {
        Unit* u = a.unitAt(i);
        if (!u || (!u->poisoned && !u->diseased)) continue;
        a.mark(i);
        u->setPoisoned(false);
        u->setDiseased(false);
    }
}

void weather(const EffectCommand& c) {
    net::PlayServices& play = net::playServices();
    const int mode = c.values[0];
    // Value0 joins time of day and rain. Modes 0, 1 and 4 bring night, 2, 3 and 5 bring day; 0 and
    // 2 stop the rain, 1 and 3 start light rain, 4 and 5 medium rain with a light storm. Other
    // values change nothing.
    if (mode < 0 || mode > 5) return;
    const bool toNight = mode == 0 || mode == 1 || mode == 4;
    // A fade starts only when the time of day really changes: mode 1 cast at night leaves the
    // light alone and goes on to the rain.
    if (toNight && play.isDay()) play.beginNightfall(kFadeStep);
    if (!toNight && !play.isDay()) play.beginDaybreak(kFadeStep);
    if (mode == 0 || mode == 2) {
        play.stopPrecipitation();
    } else if (play.isPrecipitating()) {
        // Rain that falls already goes on as it is.
    } else if (mode == 1 || mode == 3) {
        play.startLightRain();
    } else {
        play.startMediumRain();
        play.startLightStorm();
    }
}

void manaDrain(Application& a) {
    for (int i = 0; i < a.count(); ++i) {
        Unit* u = a.livingUnitAt(i);
        if (!u) continue;
        // A hero's mana is kept per side in the services, other units carry their own. Both drains
        // are capped by what is there, so mana ends at 0 at the lowest: draining 30 from 20 takes
        // 20.
        if (u->isHero()) {
            const int mana = services().heroMana(u->side);
            services().setHeroMana(u->side, mana - std::min<int>(a.v(0), mana));
            a.mark(i);
        } else if (u->mana > 0) {
            u->spendMana(std::min<int>(a.v(0), u->mana));
            a.mark(i);
        }
    }
}

void status(Application& a) {
    // Condition mask by mode. The last two are not in bit order: mode 2 gives mask 8 and mode 3
    // gives mask 4.
    static constexpr int kMasks[4] = {1, 2, 8, 4};
    const int mode = a.v(0);
    for (int i = 0; i < a.count(); ++i) {
        Unit* u = a.livingUnitAt(i);
        // Heroes are exempt from every mode, poison and disease included.
        if (!u || u->isHero()) continue;
        if (mode >= 0 && mode <= 3) {
            // The mark follows the result of `applyCondition`, so a unit on which the condition
            // does not take gets no mark from this step.
            if (world::applyCondition(*u, kMasks[mode])) a.mark(i);
        } else if (mode == 4 && u->canBePoisoned()) {
            u->setPoisoned(true);
            a.mark(i);
        } else if (mode == 5 && u->canBeDiseased()) {
            u->setDiseased(true);
            a.mark(i);
        }
    }
}

void teleport(Application& a) {
    for (int i = 0; i < a.count(); ++i) {
        Unit* u = a.livingUnitAt(i);
        const auto at = static_cast<size_t>(i);
        const int x = a.c.targetX[at], y = a.c.targetY[at];
        // A zero or negative coordinate means the target has no destination and stays where it is,
        // without a mark. A tile in column 0 or row 0 can therefore not be a destination.
        if (!u || !u->figure || x <= 0 || y <= 0 || !tileOnMap(x, y)) continue;
        a.mark(i);
        // The footprint has to be cleared while the figure still stands on the old tile and marked
        // again after the move; in another order the old tiles would stay taken.
        u->clearUnitFootprint();
        u->figure->moveFigureToTileCentre(x, y);
        u->markFootprint(0);
        u->figure->invalidate();
    }
}

// The remains of dead units (and the corpse or debris effects) around a tile: dead units leave
// the map, effect figures of the codes are deleted with their objects.
void clearAround(int cx, int cy, int radius, bool remains, bool corpses, bool debris) {
    world::FigureMap* figures = world::figureMap();
    // A negative radius clears nothing. Without this check its square would be positive and look
    // like a real reach.
    if (!figures || radius < 0) return;
    // The last row is held to both the map height and the rows the figure map has, and the loop
    // starts at row 0 at the lowest, so casting near an edge reads no row outside the lists.
    const int lastRow = std::min(cy + radius, std::min(effectMapHeight(), figures->figureRowCount()) - 1);
    const int64_t reach = static_cast<int64_t>(radius) * radius;
    for (int row = std::max(0, cy - radius); row <= lastRow; ++row) {
        for (world::Figure* f = figures->firstFigureInRow(row); f;) {
            // Fetched before the figure is handled, because deleting it or sending its unit inside
            // can take it out of the row list.
            world::Figure* next = f->rowNext;
            const int64_t dx = f->tileX - cx, dy = f->tileY - cy;
            // Circle test on squares, without a root: with radius 3, an offset of (2, 2) gives 8
            // against 9 and is near, while (3, 1) gives 10 and is not.
            const bool near = dx * dx + dy * dy <= reach;
            if (remains && f->type == world::kArmyFigure) {
                Unit* u = asUnit(f->owner);
                // A unit already inside is passed over, so it is not sent in a second time.
                if (u && u->isDead() && !u->inside) u->goInside();
            } else if (f->type == world::kAnimatedEffect && near) {
                const bool corpse = f->code == makeTypeCode("EDTH") || f->code == makeTypeCode("EDT1") ||
                                    f->code == makeTypeCode("EDT2");
                const bool rubble = f->code == makeTypeCode("EDB0") || f->code == makeTypeCode("EDB1") ||
                                    f->code == makeTypeCode("EDB2");
                if ((corpses && corpse) || (debris && rubble)) figures->deleteFigure(f);
            }
            f = next;
        }
    }
}

void clearAroundCaster(const Application& a, int radius, bool remains, bool corpses, bool debris) {
    // Without a caster figure there is no centre tile, so nothing is cleared.
    if (a.caster && a.caster->figure) clearAround(a.caster->figure->tileX, a.caster->figure->tileY, radius, remains, corpses, debris);
}

void harvest(const Application& a) {
    // The last two are crossed: resource 2 takes value4 and resource 3 takes value3. Value0 is
    // left out because the harvest actions use it as their clearing radius.
    const int16_t amounts[rules::kResources] = {a.v(1), a.v(2), a.v(4), a.v(3)};
    rules::addResources(a.c.casterSide, amounts);
}

void sideMessage(int side, int text, int amount) {
    // Every machine runs this, but just the one playing the side shows the text.
    if (services().localSide() != side) return;
    effectServices().showGlobalMessage(side, core::formatText(core::gameText(text), {amount}));
}

void statChange(Application& a) {
    // Value0 picks the stat (0 armour, 1 speed or fire rate, 2 hit points, 3 damage), value1 is
    // the signed change, and value2 tells the two message forms apart.
    const int mode = a.v(0), delta = a.v(1);
    for (int i = 0; i < a.count(); ++i) {
        GameObject* o = a.at(i);
        if (!o || o->hitPoints() <= 0) continue;
        // Marked before the mode is looked at, so an unknown mode still shows the visual although
        // it changes no stat and skips the panel notice.
        a.mark(i);
        if (Unit* u = asUnit(o)) {
            world::UnitStats& s = u->stats;
            if (mode == 0) s.armour = static_cast<int16_t>(std::clamp(s.armour + delta, 1, 99));
            else if (mode == 1) s.speed = static_cast<int16_t>(std::clamp(s.speed + delta, 1, 99));
            else if (mode == 2) {
                // Maximum and current move by the same amount, each clamped on its own. With 30 of
                // 200 and a change of -50 the unit ends at 1 of 150: the floor of 1 means this
                // action cannot kill.
                s.maxHitPoints = static_cast<int16_t>(std::clamp(s.maxHitPoints + delta, 1, 999));
                s.hitPoints = static_cast<int16_t>(std::clamp(s.hitPoints + delta, 1, 999));
            } else if (mode == 3) s.damage = static_cast<int16_t>(std::clamp(s.damage + delta, 1, 999));
            else continue;
        } else if (o->kind == world::kBuilding) {
            world::BuildingStats& s = static_cast<Building*>(o)->stats;
            if (mode == 0) s.armourValues[0] = static_cast<int16_t>(std::clamp(s.armourValues[0] + delta, 1, 99));
            else if (mode == 1) s.fireRateClass = static_cast<int16_t>(std::clamp(s.fireRateClass + delta, 1, 99));
            else if (mode == 2) {
                s.maxHp = static_cast<int16_t>(std::clamp(s.maxHp + delta, 1, 999));
                s.hp = static_cast<int16_t>(std::clamp(s.hp + delta, 1, 999));
            } else if (mode == 3) s.attackValues[0] = static_cast<int16_t>(std::clamp(s.attackValues[0] + delta, 1, 999));
            else continue;
        }
        effectServices().notifyPanel(a.v(2) == 1 ? 1 : 0, *o);
    }
    // One row per mode; the second column is used when value2 is 1. The caster's side gets one
    // message per command, whatever the number of targets.
    static constexpr int kTexts[4][2] = {{239, 243}, {242, 246}, {240, 244}, {241, 245}};
    if (mode >= 0 && mode <= 3) sideMessage(a.c.casterSide, kTexts[mode][a.v(2) == 1 ? 1 : 0], delta);
}

void drainStock(Application& a) {
    // Order in which the stocks are tried. The first holding more than 1 is drained and the others
    // are left alone, so a building loses from one stock per command.
    static constexpr int kOrder[4] = {2, 1, 3, 0};
    for (int i = 0; i < a.count(); ++i) {
        GameObject* o = a.at(i);
        if (!o || o->kind != world::kBuilding) continue;
        world::BuildingStats& s = static_cast<Building*>(o)->stats;
        int taken = 0;
        for (int k : kOrder) {
            int16_t& stock = s.resourceLeft[k];
            if (stock <= 1) continue;
            // At least 1 is left. With stocks {200, 50, 1, 0} and a drain of 80, index 2 is
            // skipped at 1, then index 1 falls from 50 to 1 and 49 is reported as taken.
            const int left = std::max(1, stock - a.v(0));
            taken = stock - left;
            stock = static_cast<int16_t>(left);
            break;
        }
        sideMessage(a.c.casterSide, 939, taken);
        // The owner is told as well, unless the caster drained a building of its own side, which
        // would show two messages for one loss.
        if (o->side != a.c.casterSide) sideMessage(o->side, 940, taken);
    }
}

void fortify(Application& a, int cap, int textOn, int textOff) {
    for (int i = 0; i < a.count(); ++i) {
        GameObject* o = a.at(i);
        if (!o || o->hitPoints() <= 0) continue;
        a.mark(i);
        // Living targets of any kind are marked, but the hit points change just for buildings and
        // with value0 at 0.
        if (a.v(0) == 0 && o->kind == world::kBuilding) {
            // The maximum plus the change, held to 1 at least and to the cap at most; a value
            // above the maximum raises the maximum with it, so the building keeps it.
            world::BuildingStats& s = static_cast<Building*>(o)->stats;
            // With a maximum of 480, a change of 50 and a cap of 500, the result is 500. With a
            // maximum of 40 and a change of -60 it is 1, so the building stays standing.
            const auto hp = static_cast<int16_t>(std::max(1, std::min(o->maxHitPoints(1) + a.v(1), cap)));
            s.maxHp = std::max(s.maxHp, hp);
            o->setHitPoints(hp);
        }
    }
    if (a.v(0) == 0) sideMessage(a.c.casterSide, a.v(2) == 1 ? textOn : textOff, a.v(1));
}


// One missile from the caster's figure, at a figure or at a tile, with the missile's display
// parameters; null when the pool has none.
world::Missile* shoot(const Application& a, rules::TypeCode code, world::Figure* at, int x, int y) {
    world::WorldState* worldState = world::currentWorld();
    world::ObjectPool* pool = worldState ? worldState->objectPool() : nullptr;
    // Also null without a world, a caster figure or a missile code, so callers must test the
    // result before using it.
    if (!pool || !a.caster || !a.caster->figure || !code) return nullptr;
    rules::TypeCode sprite = 0, impact = 0;
    bool trail = false;
    rules::ParticleParams params;
    rules::missileDisplayParams(code, sprite, trail, params, impact);
    // A given figure is the aim and x and y are ignored; without one the missile goes to the tile,
    // and the caster's side is passed along.
    world::Missile* missile = at ? pool->spawnMissile(sprite, a.caster->figure, at, kMissileRange, code, -1, false, 0, 0)
                                 : pool->spawnMissileAtTile(sprite, a.caster->figure, x, y, kMissileRange, code, -1,
                                                            false, 0, 0, a.caster->side);
    if (missile && trail) {
        missile->hasTrail = 1;
        missile->trail = params;
    }
    return missile;
}

void missiles(Application& a) {
    if (!a.caster || !a.caster->figure) return;
    rules::TypeCode code = a.c.typeCode;
    // A command without a missile code uses the one that belongs to the caster's figure and damage
    // kind; a caster that is not a unit counts as kind 0.
    if (code == 0) {
        const Unit* caster = asUnit(a.caster);
        code = rules::armyMissileFor(a.caster->figure->code, caster ? caster->stats.damageKind : 0);
    }
    // The host's hit roll: the caster's missiles miss or hit by it on every machine alike.
    Unit* shooter = asUnit(a.caster);
    for (int i = 0; i < a.count(); ++i) {
        GameObject* o = a.at(i);
        if (!o || o->hitPoints() <= 0 || !o->figure) continue;
        a.mark(i);
        // Set again before each shot, so every missile of the command starts from the same host
        // roll. Just the low byte of value3 is used.
        if (shooter) shooter->pendingStep.roll = static_cast<int16_t>(static_cast<uint16_t>(a.v(3)) & 0xFF);
        world::Missile* missile = shoot(a, code, o->figure, 0, 0);
        // The mark is already set, so a target still gets its visual when no missile could be
        // made.
        if (!missile) continue;
        // The strength goes in before the flight starts, so the missile never flies without it.
        missile->setMissileStrength(a.v(1), a.v(0));
        missile->startFlight();
    }
}

void scatterMissiles(const Application& a) {
    // Fixed landing offsets from the caster's tile, so the spread is the same on every machine
    // without a roll.
    static constexpr int kOffsets[10][3] = {{-5, 5, 0},  {-3, -11, 1}, {7, 4, 0},  {1, -4, 1}, {-6, 12, 2},
                                            {11, -8, 1}, {1, -12, 0},  {-11, -4, 0}, {2, 8, 1}, {4, -3, 2}};
    if (!a.caster || !a.caster->figure) return;
    const int x = a.caster->figure->tileX, y = a.caster->figure->tileY;
    effectServices().playSoundAtTile("STEZ47.wav", x, y);
    effectServices().playSoundAtTile("STEZ27.wav", x, y);
    // Held to the ten rows of the table. The shots go in table order, so a count of 3 uses the
    // first three.
    const int count = std::clamp<int>(a.v(0), 0, 10);
    for (int n = 0; n < count; ++n) {
        const int tx = x + kOffsets[n][0], ty = y + kOffsets[n][1];
        // An offset that falls off the map is dropped, not moved: from (10, 10) the second one
        // gives (7, -1) and no missile.
        if (!tileOnMap(tx, ty)) continue;
        if (world::Missile* missile = shoot(a, makeTypeCode("EMTF"), nullptr, tx, ty)) missile->startFlight();
    }
}

// Changes the world and sets the marks that `commonSteps` reads afterwards. Actions without a
// case, such as a plain or timed-only effect, change nothing here and get their marks from the
// records alone.
void applyAction(Application& a) {
    const EffectCommand& c = a.c;
    switch (c.action) {
        case kEffectManaDrain: manaDrain(a); break;
        case kEffectHeal: heal(a); break;
        case kEffectCure: cure(a); break;
        case kEffectDaylight: weather(c); break;
        case kEffectManaFlow:
            if (world::WorldState* w = world::currentWorld())
                w->setManaRegen(static_cast<int16_t>(a.v(0)), static_cast<int32_t>(static_cast<uint32_t>(a.now) + c.duration));
            break;
        // The radius comes from the command itself here, while the other clearing actions carry
        // theirs in a value.
        case kEffectRaiseDead: clearAroundCaster(a, c.radius, true, false, false); break;
        case kEffectTimedState: {
            const auto until = static_cast<int32_t>(static_cast<uint32_t>(a.now) + c.duration);
            for (int i = 0; i < a.count(); ++i) {
                if (Unit* u = a.livingUnitAt(i)) {
                    // Value0 changes the movement speed, value2 and value1 the two further values.
                    world::setMagicBonus(*u, until, static_cast<uint8_t>(a.v(2)), static_cast<uint8_t>(a.v(0)),
                                         static_cast<uint8_t>(a.v(1)));
                    a.mark(i);
                }
            }
            break;
        }
        case kEffectStatus: status(a); break;
        case kEffectHidden: {
            const auto until = static_cast<int32_t>(static_cast<uint32_t>(a.now) + c.duration);
            for (int i = 0; i < a.count(); ++i) {
                if (Unit* u = a.livingUnitAt(i)) {
                    world::setHidden(*u, true, until);
                    a.mark(i);
                }
            }
            break;
        }
        case kEffectMissiles: missiles(a); break;
        case kEffectScatterMissiles: scatterMissiles(a); break;
        case kEffectExperience:
            for (int i = 0; i < a.count(); ++i) {
                Unit* u = a.livingUnitAt(i);
                if (!u) continue;
                const int32_t experience = world::unitExperience(*u);
                // Value1 is a ceiling and value0 the gain: at 90 experience with a ceiling of 100
                // and a gain of 25, the unit gets 10. A unit at or above the ceiling gets nothing
                // and no mark.
                if (experience < a.v(1)) {
                    world::gainExperience(*u, std::min<int32_t>(a.v(1) - experience, a.v(0)));
                    a.mark(i);
                }
            }
            break;
        case kEffectTeleport: teleport(a); break;
        case kEffectAreaDamage:
        case kEffectSlay:
        case kEffectFreeze:
            // This step changes no hit points; it marks the targets found so that their visuals
            // and tint show.
            for (int i = 0; i < a.count(); ++i) a.mark(i);
            break;
        case kEffectHealAndCure:
            heal(a);
            cure(a);
            break;
        case kEffectRaiseFromCorpses: clearAroundCaster(a, a.v(3), false, true, false); break;
        case kEffectBehaviour:
            for (int i = 0; i < a.count(); ++i) {
                if (Unit* u = a.livingUnitAt(i)) {
                    // Clamped to the three profiles 0 to 2, so an odd value from the command still
                    // picks one of them.
                    world::startProfileEffect(*u, std::clamp<int>(a.v(0), 0, 2));
                    a.mark(i);
                }
            }
            break;
        case kEffectPolymorph:
        case kEffectTransform:
        case kEffectWither:
        case kEffectTransformSheep:
            for (int i = 0; i < a.count(); ++i)
                if (a.v(i) != 0) a.markByResult(i);
            break;
        case kEffectHarvestRemains:
            harvest(a);
            clearAroundCaster(a, a.v(0), true, true, false);
            break;
        case kEffectClearEffects:
            for (int i = 0; i < a.count(); ++i) {
                if (Unit* u = a.livingUnitAt(i)) {
                    // No mark is set here, so without records the command shows neither visual nor
                    // tint on its targets.
                    u->stats.condition = 0;
                    clearUnitTimedEffects(*u);
                }
            }
            break;
        case kEffectStatChange: statChange(a); break;
        case kEffectSideUpgrade:
            // Just the caster's own machine applies the upgrade; the others go straight on to the
            // common steps.
            if (a.casterMachine()) rules::applyUpgrade(c.casterSide, makeTypeCode("PSPR"), a.v(0), 0, -1);
            break;
        case kEffectHarvestDebris:
            harvest(a);
            clearAroundCaster(a, a.v(0), false, false, true);
            break;
        case kEffectPlague:
            for (int i = 0; i < a.count(); ++i) {
                Unit* u = a.livingUnitAt(i);
                if (!u) continue;
                // Every living unit is marked, even one that cannot be diseased, so the visual
                // shows on all of them.
                a.mark(i);
                if (u->canBeDiseased()) u->setDiseased(true);
            }
            break;
        case kEffectDrainStock: drainStock(a); break;
        case kEffectRaiseAllRemains: clearAroundCaster(a, a.v(3), true, true, false); break;
        case kEffectDeath:
            for (int i = 0; i < a.count(); ++i) {
                Unit* u = a.unitAt(i);
                // The host decided who dies; a target whose flag is not 1 is left alone and
                // unmarked. The living check is not used, so the flag alone counts.
                if (!u || deathFlag(c, i) != 1) continue;
                a.mark(i);
                u->unitDies(a.caster, c.casterSide);
            }
            break;
        case kEffectFortify: fortify(a, 500, 1252, 1253); break;
        case kEffectFortifyStrong: fortify(a, 900, 1254, 1255); break;
        default: break;
    }
}

// The order matters: attached visuals are made before the timed effects that take them over, and
// the tint comes after the marks those effects add.
void commonSteps(Application& a) {
    const EffectCommand& c = a.c;
    EffectServices& fx = effectServices();
    GameObject* caster = a.caster;
    world::Figure* casterFigure = caster ? caster->figure : nullptr;
    // Caster visual.
    if (c.casterVisual != 0 && caster) {
        fx.spawnVisualOnObject(*caster, c.casterVisual, false, kUsualRowOffset, true);
        if (c.casterVisual == makeTypeCode("EZ62") && casterFigure && fx.tileInView(casterFigure->tileX, casterFigure->tileY))
            fx.playSoundAtTile("SlashCrit.wav", casterFigure->tileX, casterFigure->tileY);
    }
    // Ground light.
    if (casterFigure) {
        const size_t colour = std::min<size_t>(c.spellKey / 10, kLightColours.size() - 1);
        fx.spawnGroundLight(casterFigure->tileX, casterFigure->tileY, kLightColours[colour], kGroundLightRadius);
    }
    // Attached visual: it loops only where a timed effect takes it (and ends it); elsewhere (a
    // building, a command without records) it plays once.
    std::array<world::Figure*, kEffectTargetMax> attached{};
    if (c.attachedVisual != 0) {
        const int row = c.action == kEffectTimedOnly ? kTimedOnlyRowOffset : kUsualRowOffset;
        for (int i = 0; i < a.count(); ++i) {
            GameObject* o = a.at(i);
            if (!a.marked[static_cast<size_t>(i)] || !o || !o->figure) continue;
            // All three conditions must hold for a looping visual, since otherwise nothing would
            // end the loop.
            const bool taken = c.recordCount > 0 && asUnit(o) && timedEffectsKeepVisuals();
            world::Figure* visual = fx.spawnVisualOnObject(*o, c.attachedVisual, taken, row, false);
            if (visual && taken) {
                // Tied to the target's figure as a child and remembered by target index, so that
                // the timed effects below can be given it.
                o->figure->addChildFigure(visual);
                attached[static_cast<size_t>(i)] = visual;
            }
        }
    }
    // Target visual.
    if (c.targetVisual != 0) {
        const bool placed = placedVisual(c.targetVisual);
        for (int i = 0; i < a.count(); ++i) {
            if (!a.marked[static_cast<size_t>(i)]) continue;
            GameObject* o = a.at(i);
            if (o) {
                // A caster that is its own target already got this visual in the caster step, and
                // the same code would show twice.
                if (o == caster && c.targetVisual == c.casterVisual) continue;
                fx.spawnVisualOnObject(*o, c.targetVisual, false, placed ? kPlacedRowOffset : kUsualRowOffset, !placed);
                continue;
            }
            // Action 41 keeps its last flag in targetX[0]: it never reads a tile there.
            const auto at = static_cast<size_t>(i);
            // The target is gone, so the visual goes to its last known tile. A targetX of 0 means
            // no tile was sent.
            if (c.action != kEffectDeath && c.targetX[at] != 0 && tileOnMap(c.targetX[at], c.targetY[at]))
                fx.spawnVisualAtTile(c.targetX[at], c.targetY[at], c.targetVisual, 0, true);
        }
    }
    // Timed effects.
    for (int i = 0; i < a.count() && c.recordCount > 0; ++i) {
        if (Unit* u = a.unitAt(i)) {
            // The visual is null when none was attached to this target. The shared `now` gives all
            // targets of the command the same starting time.
            attachTimedEffects(c, *u, attached[static_cast<size_t>(i)], a.now);
            a.mark(i);
        }
    }
    // Tint.
    if (c.tint >= 0) {
        const auto end = static_cast<int32_t>(static_cast<uint32_t>(a.now) + c.duration);
        for (int i = 0; i < a.count(); ++i) {
            GameObject* o = a.at(i);
            if (!a.marked[static_cast<size_t>(i)] || !o || !o->figure) continue;
            world::Figure* f = o->figure;
            // A running tint that ends later wins: one lasting until 900 is kept when the new one
            // would end at 700. With equal ends the new tint replaces it.
            if (f->flashPalette >= 0 && f->flashEnd > end) continue;
            if (Unit* u = asUnit(o)) services().tintUnit(*u, c.tint, end);
            f->flashPalette = c.tint;
            f->flashEnd = end;
            f->invalidate();
        }
    }
    // Caster sound.
    if (casterFigure) {
        world::figureServices().requestObjectSound(casterFigure, 1, kCasterSoundEvent);
        if (c.soundNumber != 0) fx.playSoundAtTile(soundFile(c.soundNumber).c_str(), casterFigure->tileX, casterFigure->tileY);
    }
}

}  // namespace

// Finds the caster and targets on this machine, then runs the action before the common steps,
// which depend on its marks. Objects that are not found stay null and are passed over, so the
// command still applies to the rest.
void applyResolvedEffect(const EffectCommand& c) {
    EffectServices& fx = effectServices();
    // Without a caster there is just a visual and an optional sound at a map point; no action
    // runs, and without a visual there is no sound either.
    if (c.isCasterless()) {
        if (c.casterVisual == 0) return;
        // The point is unsigned, so a huge value is held to the largest int instead of turning
        // negative: 4294967295 becomes 2147483647, which `tileOnMap` then refuses.
        const auto x = static_cast<int>(std::min<uint32_t>(c.pointX, INT32_MAX));
        const auto y = static_cast<int>(std::min<uint32_t>(c.pointY, INT32_MAX));
        if (!tileOnMap(x, y)) return;
        fx.spawnVisualAtTile(x, y, c.casterVisual, 0, true);
        if (c.soundNumber != 0) fx.playSoundAtTile(soundFile(c.soundNumber).c_str(), x, y);
        return;
    }
    // The game time is read once, so every end time worked out for this command starts from the
    // same moment.
    Application a{c, services().now()};
    a.caster = findEffectObject(c.casterId, c.casterSide, true);
    // Counted before the action runs, so the caster is judged as it was at the cast.
    if (Unit* u = asUnit(a.caster); u && u->isHero() && countsAsHeroCast(c))
        world::experienceServices().countSideRecordEvent(c.casterSide, kHeroCastEvent);
    for (int i = 0; i < c.targetCount; ++i) {
        const auto at = static_cast<size_t>(i);
        a.targets[at] = findEffectTarget(c.targetIds[at], true);
        // With timed records, every target found is marked at once, so its visuals show even if
        // the action itself does nothing to it.
        if (c.recordCount != 0) a.mark(i);
    }
    applyAction(a);
    commonSteps(a);
}

}  // namespace spells
