// The host steps of the effect actions: every roll, every per-target result and every creation,
// written into the command before it goes to all machines. Per-target results overwrite the
// action's parameters, so each step reads its parameters before it writes a result.
#include <algorithm>
#include <array>
#include <cstring>

#include "net/ability_commands.h"
#include "net/creation_commands.h"
#include "net/object_commands.h"
#include "net/play_services.h"
#include "rules/combat_rule.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "spells/effect_actions.h"
#include "spells/effect_hosting.h"
#include "spells/effect_timed.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/free_tile.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

using rules::makeTypeCode;
using world::GameObject;
using world::Unit;

// Sides 0 to 5, the ones summonOwner walks; the neutral side 6 stays out of that search.
constexpr int kPlayerSides = 6;
constexpr int kStealKind = 40;
constexpr int kStealChanceSides = 100;
constexpr int kMorphTableSize = 21;
constexpr int kStockBuildingMax = 256;
constexpr int kFreezeCode = 545;
constexpr uint16_t kSpawnBuildingCode = net::kSpawnBuildingCode;

// Indexed by the morph action's first value: 0 gives AOSX and 20 gives AGGX. The order is part of
// the command's meaning, so moving an entry changes what the same command morphs its targets into.
const std::array<const char*, kMorphTableSize> kMorphTable = {
    "AOSX", "AKIX", "AHIX", "AEIX", "AOIX", "ABIX", "AUJX", "AHMX", "AMIX", "AULX", "ADJX",
    "AUMX", "AHGW", "AKNX", "ABGX", "AMMX", "AHGR", "AEGX", "AWGX", "ADGX", "AGGX"};

world::UnitServices& services() { return world::unitServices(); }

// Looks the id up without the id check, so an unknown id starts no repair here. It comes back
// null, as does an object that is neither unit nor building, and the steps have to test for that.
// The index must stay below kEffectTargetMax.
GameObject* target(const EffectCommand& c, int i) {
    return findEffectTarget(c.targetIds[static_cast<size_t>(i)], false);
}

bool living(const GameObject* o) { return o && o->hitPoints() > 0; }

int16_t& value(EffectCommand& c, int i) { return c.values[static_cast<size_t>(i)]; }

world::ObjectRegistry* registry() { return world::objectRegistry(); }

// Refreshes the side's limit on each call before asking for room. Without a registry the answer is
// no, which makes the creating steps stop.
bool armyRoom(int side) {
    world::ObjectRegistry* r = registry();
    if (!r) return false;
    world::refreshArmyLimit(*r, side);
    return world::hasArmyRoom(*r, side, 0);
}

template <size_t N>
void sendToAll(uint16_t code, const std::array<uint8_t, N>& payload) {
    services().sendCommand(code, payload.data(), static_cast<uint32_t>(N), true);
}

// The placement class of a created unit: 2 for the water and flying creature codes, else 1 for
// a type of the second movement layer, else 0.
int placementClass(rules::TypeCode code) {
    static const char* const kSecondClass[] = {"ASWC", "ASFC", "ASCC", "ASFM", "ASWP", "ASFP", "ASWM",
                                               "ASOC", "ASPC", "ASLC", "ASUC", "AGSP", "AGGZ", "ALGX"};
    // The list is tried before the type record, so a listed code gets 2 even if its type is on the
    // second movement layer. A code with no unit type falls through to 0.
    for (const char* c : kSecondClass)
        if (makeTypeCode(c) == code) return 2;
    const rules::ArmyType* type = rules::findUnitType(code);
    return type && type->moveLayer == 1 ? 1 : 0;
}

// A free tile near (x, y) on the running map for a placement class; false when none.
bool freeTileNear(int x, int y, int placement, int search, int& outX, int& outY) {
    world::WorldState* world = world::currentWorld();
    if (!world || !tileOnMap(x, y)) return false;
    const world::MovementGrid& grid = world->grid();
    if (!grid.created) return false;
    world::FreeTileQuery query;
    query.x = x;
    query.y = y;
    query.layer = placement;
    // Callers pass raw command values or a unit's size, so the size is forced into 1 to 3: 0
    // becomes 1 and 9 becomes 3.
    query.size = std::clamp(search, 1, 3);
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile = world::findFreeTileNear(grid, context ? &context->sectors : nullptr, query);
    // On each failing path outX and outY keep what the caller put there, so they may be used only
    // after a true result.
    if (tile == world::kNoTile) return false;
    outX = world::packedTileX(tile);
    outY = world::packedTileY(tile);
    return true;
}

// One unit created on every machine with an id of the owner's side; false when the side has no
// id left (the command is then dropped).
bool spawnUnit(int owner, rules::TypeCode code, int x, int y, int experience, const char* name, rules::TypeCode visual,
               uint32_t lifetime, bool uncounted) {
    world::ObjectRegistry* r = registry();
    // A missing registry is folded into the same -1 as a side without a free id, so one test
    // covers both.
    const int32_t id = r ? r->nextFreeId(owner) : -1;
    if (id < 0) return false;
    world::SpawnUnitRequest spawn;
    spawn.id = id;
    spawn.side = owner;
    spawn.code = code;
    spawn.x = static_cast<int16_t>(x);
    spawn.y = static_cast<int16_t>(y);
    // Clamped before narrowing to 16 bits: 40000 is sent as 32767 instead of wrapping to a
    // negative number.
    spawn.experience = static_cast<int16_t>(std::clamp(experience, 0, 32767));
    spawn.effectAtTile = placedVisual(visual) ? 1 : 0;
    std::strncpy(spawn.name, name, sizeof spawn.name - 1);
    spawn.effect = visual;
    // The command's duration is unsigned and the request's lifetime is signed. The cap turns
    // 0xFFFFFFFF into 2147483647, where a plain cast would give -1.
    spawn.lifetime = static_cast<int32_t>(std::min<uint32_t>(lifetime, INT32_MAX));
    spawn.uncounted = uncounted ? 1 : 0;
    sendToAll(world::kSpawnUnitCode, world::packSpawnUnit(spawn));
    return true;
}

// Whether another player side's hero takes this summon: the first side in order that plays,
// has a living hero and army room, and rolls at or below its hero's theft strength.
int summonOwner(EffectCommand& c) {
    world::ObjectRegistry* r = registry();
    for (int b = 0; r && b < kPlayerSides; ++b) {
        if (b == c.casterSide || !world::sideServices().sideInGame(b)) continue;
        const Unit* hero = r->livingHero(b);
        if (!hero || hero->hitPoints() <= 0 || !armyRoom(b)) continue;
        // The strength is the hero's strongest effect of this kind plus the side's summed bonus.
        // With a total of 25, rolls 1 to 25 take the summon and 26 to 100 leave it; 0 can't win
        // and 100 or more can't lose. After a lost roll the next side gets its own.
        const int strength = strongestEffectStrength(*hero, kStealKind) + services().bonusSum(b, kStealKind);
        if (services().localRoll(1, kStealChanceSides) <= strength) {
            // Written into the command itself, so spawnUnit picks it up for the stolen unit and
            // the resolved form carries it as well. That is why the owner must be settled before
            // the visual is read.
            c.targetVisual = makeTypeCode("ECHW");
            return b;
        }
    }
    return c.casterSide;
}

bool summon(EffectCommand& c) {
    // The placements are the target arrays: at most 24 of them, whatever the count asks.
    const int count = std::min<int>(c.values[0] & 0xFF, kEffectTargetMax);
    const char* name = c.action == kEffectIllusion ? net::kIllusionName : net::kSummonedMark;
    const int experience = c.values[1];
    const int search = c.values[2];
    const int placement = placementClass(c.typeCode);
    for (int n = 0; n < count; ++n) {
        const int owner = summonOwner(c);
        // A full army ends the loop but not the command: units already created stay and the
        // resolved form still goes out. Running out of ids returns false instead, which drops the
        // command, though spawns already sent are not taken back.
        if (!armyRoom(owner)) break;
        int x = 0, y = 0;
        const auto at = static_cast<size_t>(n);
        if (!freeTileNear(c.targetX[at], c.targetY[at], placement, search, x, y)) {
            // The id is taken before the place is sought; a unit without a place is skipped.
            if (!registry() || registry()->nextFreeId(owner) < 0) return false;
            continue;
        }
        if (!spawnUnit(owner, c.typeCode, x, y, experience, name, c.targetVisual, c.duration, false)) return false;
    }
    return true;
}

bool raiseDead(EffectCommand& c, GameObject* caster) {
    (void)caster;
    for (int i = 0; i < c.targetCount; ++i) {
        Unit* unit = asUnit(target(c, i));
        if (!unit) {
            value(c, i) = 0;
            continue;
        }
        // Neither an illusion nor a unit of limited life rises.
        if (unit->isIllusion() || unit->lifetimeEnd != 0) continue;
        // Room is asked again for each unit, since each one raised can use up the last place. The
        // break leaves the remaining targets as they are and still lets the command go out.
        if (!armyRoom(c.casterSide)) break;
        const rules::TypeCode code = unit->figure ? unit->figure->code : 0;
        int x = 0, y = 0;
        // A unit without a figure has code 0 and is skipped. The place is sought around the body's
        // own tile, with class 0 and size 1 whatever the type.
        if (!code || !freeTileNear(unit->tileX(), unit->tileY(), 0, 1, x, y)) continue;
        std::string name;
        // The new unit keeps its name only for a hero or a unit with this flag; others are created
        // with an empty name. Experience is carried over in both cases.
        if (unit->isHero() || unit->stats.flags[3]) name = std::string(unit->unitName());
        if (!spawnUnit(c.casterSide, code, x, y, world::unitExperience(*unit), name.c_str(), c.targetVisual, 0, false))
            return false;
    }
    return true;
}

// Polymorph (25) and the two transforms (37, 44): a unit below the level that is neither a hero
// nor a creature leaves play and a new unit takes its place. The result word is 1 for a changed
// target, else 0 (the level is read before any result is written).
bool transform(EffectCommand& c) {
    const int level = c.values[0];
    for (int i = 0; i < c.targetCount; ++i) {
        Unit* unit = asUnit(target(c, i));
        // The level must be strictly below the limit: with a limit of 5, a level 4 unit changes
        // and a level 5 unit resists.
        const bool changes = unit && unit->hitPoints() > 0 && world::unitLevel(*unit) < level && !unit->isHero() &&
                             !unit->isCreature();
        value(c, i) = 0;
        if (!unit || unit->hitPoints() <= 0) continue;
        // A living target that resists is made to shout; missing and dead ones were passed over
        // silently above with result 0.
        if (!changes) {
            net::sendUnitShout(unit->id);
            continue;
        }
        int owner = unit->side;
        rules::TypeCode code = makeTypeCode(c.action == kEffectTransform ? "AUIX" : "AOSX");
        if (c.action == kEffectPolymorph) {
            owner = world::kNeutralSide;
            // The look alternates with the target's index, not with the number changed so far:
            // targets 0, 1 and 2 give ACSH, ACPE and ACSH even if target 1 resists. The two top
            // army flag bits override this pair, and bit 21 counts only when neither of them is
            // set.
            code = makeTypeCode(i % 2 == 0 ? "ACSH" : "ACPE");
            if (unit->armyFlags & 0xC0000000u) code = makeTypeCode(i % 2 == 0 ? "ACCA" : "ACCO");
            else if (unit->armyFlags & (1u << 21)) code = makeTypeCode("ACGO");
        }
        // The tile, like the owner and the code, is copied before the removal, because the unit is
        // leaving play. Nothing after the removal may go through the unit pointer.
        const int x = unit->tileX(), y = unit->tileY();
        net::hostRemoveObject(*unit, world::kRemoveEverywhere);
        const rules::TypeCode visual = c.action == kEffectPolymorph ? c.targetVisual : 0;
        if (!spawnUnit(owner, code, x, y, 0, "", visual, 0, true)) return false;
        value(c, i) = 1;
    }
    return true;
}

void wither(EffectCommand& c) {
    const int level = c.values[0];
    for (int i = 0; i < c.targetCount; ++i) {
        Unit* unit = asUnit(target(c, i));
        value(c, i) = 0;
        if (!unit || unit->hitPoints() <= 0) continue;
        // A unit at or above the level is spared, and it shouts only if it was poisoned or
        // diseased, that is, if the action could have touched it.
        if (world::unitLevel(*unit) >= level) {
            if (unit->poisoned || unit->diseased) net::sendUnitShout(unit->id);
            continue;
        }
        bool changed = false;
        // Whole-number division: a maximum of 60 gives 7. A poisoned unit above that mark is cut
        // down to it, while one already at 7 or lower keeps its hit points, so the action can't
        // heal.
        const int eighth = unit->maxHitPoints(1) / 8;
        if (unit->poisoned && unit->hitPoints() > eighth) {
            unit->setHitPoints(static_cast<int16_t>(eighth), nullptr, 1);
            changed = true;
        }
        if (unit->diseased) {
            // The severity becomes the larger of the two stats, so armour 5 and speed 3 give 5.
            // The new state is sent right after the change. A unit both poisoned and diseased goes
            // through both branches and still reports a single 1.
            unit->diseaseSeverity = static_cast<int16_t>(std::max(unit->stats.armour, unit->stats.speed));
            world::sendConditionState(*unit);
            changed = true;
        }
        value(c, i) = changed ? 1 : 0;
    }
}

bool morph(EffectCommand& c) {
    const int kind = c.values[0];
    // A morph type outside the table changes nobody.
    if (kind < 0 || kind >= kMorphTableSize) return true;
    // The cap limits how many targets are tried, and the clamped value goes back into the command
    // for the receivers. With 24 targets, a cap of 5 leaves 5, 30 leaves all 24, and a negative
    // one becomes 0 and leaves none.
    const int cap = std::clamp<int>(c.values[1], 0, 30);
    c.values[1] = static_cast<int16_t>(cap);
    c.targetCount = static_cast<uint8_t>(std::min<int>(c.targetCount, cap));
    const rules::TypeCode code = makeTypeCode(kMorphTable[static_cast<size_t>(kind)]);
    const int16_t free[4] = {};
    for (int i = 0; i < c.targetCount; ++i) {
        Unit* unit = asUnit(target(c, i));
        // This filter runs after the cap, so a hero or an illusion among the first targets uses up
        // a place without being replaced by a later target.
        if (!unit || unit->hitPoints() <= 0 || unit->isHero() || unit->isCreature() || unit->isSummoned() ||
            unit->isIllusion())
            continue;
        net::sendMorphUnit(*unit, code, free, false);
    }
    return true;
}

bool sacrifice(EffectCommand& c) {
    for (int i = 0; i < c.targetCount; ++i) {
        GameObject* object = target(c, i);
        // Only the caster's side gives up its own objects.
        if (object && object->side == c.casterSide) net::hostRemoveObject(*object, 0);
    }
    // A zero second value asks for the removal alone. Otherwise one unit appears on exactly the
    // first target tile, with no search for a free one. An off-map tile skips the creation but
    // still lets the command go out.
    if (c.values[1] == 0 || !tileOnMap(c.targetX[0], c.targetY[0])) return true;
    return spawnUnit(c.casterSide, c.typeCode, c.targetX[0], c.targetY[0], 0, "", c.targetVisual, 0, false);
}

// One resource building of a side at war with the caster, rolled among all of them.
bool drainStockTarget(EffectCommand& c) {
    world::ObjectRegistry* r = registry();
    if (!r) return false;
    std::array<world::Building*, kStockBuildingMax> found{};
    int count = 0;
    for (int side = 0; side <= world::kNeutralSide; ++side) {
        if (side == c.casterSide || services().allied(c.casterSide, side) || !world::sideServices().sideInGame(side))
            continue;
        // The bound is tested for each object, so the array can't overflow; once 256 buildings are
        // found, later ones don't enter the roll.
        for (GameObject* o = r->sideList(side); o && count < kStockBuildingMax; o = o->sideNext) {
            if (o->kind != world::kBuilding) continue;
            auto* b = static_cast<world::Building*>(o);
            if (b->isResourceBuilding() && !b->exhausted) found[static_cast<size_t>(count++)] = b;
        }
    }
    // With nothing to drain, the command is dropped and no machine shows the effect.
    if (count == 0) return false;
    // 1d(count) is 1 to count: entry roll - 1.
    world::Building* picked = found[static_cast<size_t>(services().localRoll(1, count) - 1)];
    // The picked building replaces whatever targets the sender listed: only entry 0 is filled and
    // counted. Its tile is sent as (0, 0) if it has no figure.
    c.targetCount = 1;
    c.targetIds[0] = static_cast<int16_t>(picked->id);
    c.targetSides[0] = static_cast<uint8_t>(picked->side);
    c.targetX[0] = picked->figure ? picked->figure->tileX : 0;
    c.targetY[0] = picked->figure ? picked->figure->tileY : 0;
    return true;
}

void teleport(EffectCommand& c) {
    for (int i = 0; i < c.targetCount; ++i) {
        Unit* unit = asUnit(target(c, i));
        const auto at = static_cast<size_t>(i);
        int x = 0, y = 0;
        const rules::ArmyType* type = unit ? unit->armyType() : nullptr;
        const int layer = type ? type->moveLayer : 0;
        // The wanted tile comes in through targetX and targetY, and the tile found goes back into
        // the same entries. The null test must stay first, because the unit's size is read in the
        // same condition.
        if (unit && unit->hitPoints() > 0 && freeTileNear(c.targetX[at], c.targetY[at], layer, unit->size, x, y)) {
            c.targetX[at] = static_cast<int16_t>(x);
            c.targetY[at] = static_cast<int16_t>(y);
        } else {
            // (0, 0) marks a target that does not move: missing, dead, not a unit, or without a
            // free tile near the wanted one.
            c.targetX[at] = c.targetY[at] = 0;
        }
    }
}

void areaDamage(EffectCommand& c, GameObject* caster) {
    const int16_t damage = c.values[0];
    // Only the low byte is kept, so 300 would act as 44.
    const auto scale = static_cast<uint8_t>(c.values[1]);
    const int16_t kind = c.values[2];
    for (int i = 0; i < c.targetCount; ++i) {
        GameObject* object = target(c, i);
        if (!object) continue;
        rules::DefenceTable table{};
        object->defenceTable(table, 1);
        // Each target's own defence table is used, so one command can hurt its targets by
        // different amounts. The loss is applied here on the host with the caster passed along,
        // and no per-target result is written to the command.
        const int hurt = rules::damageAfterArmor(damage, scale, kind, table);
        object->setHitPoints(static_cast<int16_t>(object->hitPoints() - hurt), caster, 1);
    }
}

}  // namespace

// Runs between the target search and the resend. True lets the resolved form go out, false drops
// it, but removals, spawns and hit point changes already made by the step stand either way. The
// caster can be null when the radius is 0, since only a search insists on one.
bool runHostStep(EffectCommand& c, GameObject* caster) {
    switch (c.action) {
        case kEffectHeal:
        case kEffectHealAndCure: {
            // Copied first because the result for target 0 overwrites this very word. The results
            // are final hit points, not amounts: with 30 to heal, 20 of 60 becomes 50 and 50 of 60
            // stops at 60. A missing target gets 0.
            const int amount = c.values[0];
            for (int i = 0; i < c.targetCount; ++i) {
                const GameObject* o = target(c, i);
                value(c, i) = o ? static_cast<int16_t>(std::min(o->hitPoints() + amount, int{o->maxHitPoints(1)})) : 0;
            }
            c.hpStamp = services().stampClock();
            return true;
        }
        case kEffectRaiseDead: return raiseDead(c, caster);
        case kEffectSummon:
        case kEffectRaiseFromCorpses:
        case kEffectIllusion:
        case kEffectRaiseAllRemains: return summon(c);
        case kEffectCreateBuilding: {
            // An off-map tile creates nothing but still lets the command go out, while a side
            // without a free id drops it.
            if (!tileOnMap(c.targetX[0], c.targetY[0])) return true;
            world::ObjectRegistry* r = registry();
            net::SpawnBuildingCommand spawn;
            spawn.id = r ? r->nextFreeId(c.casterSide) : -1;
            if (spawn.id < 0) return false;
            spawn.side = c.casterSide;
            spawn.code = c.typeCode;
            spawn.x = c.targetX[0];
            spawn.y = c.targetY[0];
            spawn.effect = c.targetVisual;
            spawn.lifetime = static_cast<int32_t>(std::min<uint32_t>(c.duration, INT32_MAX));
            sendToAll(kSpawnBuildingCode, net::packSpawnBuilding(spawn));
            return true;
        }
        // Day and night do not change while a fade between them runs: the command is dropped.
        case kEffectDaylight: return !net::playServices().dayNightFading();
        // Rolled once on the host and sent in the fourth value, so all machines work from the same
        // number; the first three values stay as they came.
        case kEffectMissiles: c.values[3] = static_cast<int16_t>(services().localRoll(1, 100)); return true;
        case kEffectTeleport: teleport(c); return true;
        case kEffectAreaDamage: areaDamage(c, caster); return true;
        case kEffectSlay:
            for (int i = 0; i < c.targetCount; ++i) {
                Unit* unit = asUnit(target(c, i));
                if (!unit) continue;
                // Either the owner's upgrade or a level at or above the first value saves the
                // unit, which then shouts. Reading values[0] inside the loop is fine because this
                // step writes no results.
                if (rules::hasUpgrade(unit->side, makeTypeCode("PBIN")) || world::unitLevel(*unit) >= c.values[0])
                    net::sendUnitShout(unit->id);
                else
                    unit->setHitPoints(0, caster, 1);
            }
            return true;
        case kEffectPolymorph:
        case kEffectTransform:
        case kEffectTransformSheep: return transform(c);
        case kEffectMorph: return morph(c);
        case kEffectSacrifice:
        case kEffectSacrificeOwn: return sacrifice(c);
        case kEffectPlague:
            for (int i = 0; i < c.targetCount; ++i) {
                GameObject* object = target(c, i);
                // The value is the percentage of current hit points that remains: 25 turns 80 into
                // 20. The division rounds down, so 3 hit points at 25 become 0.
                if (object) object->setHitPoints(static_cast<int16_t>(object->hitPoints() * c.values[0] / 100), caster, 1);
            }
            return true;
        case kEffectDrainStock: return drainStockTarget(c);
        case kEffectWither: wither(c); return true;
        case kEffectFreeze:
            for (int i = 0; i < c.targetCount; ++i) {
                Unit* unit = asUnit(target(c, i));
                if (!unit) continue;
                // Each unit gets its own freeze command, sent before the resolved effect itself
                // goes out. Only the low byte of the first value is passed on.
                const auto payload = world::packCriticalEffect(kFreezeCode, *unit, c.values[0] & 0xFF, world::kNeutralSide, -1);
                services().sendCommand(kFreezeCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
            }
            return true;
        case kEffectDeath: {
            const int level = c.values[0];
            for (int i = 0; i < c.targetCount; ++i) {
                GameObject* object = target(c, i);
                Unit* unit = asUnit(object);
                int16_t flag = 0;
                if (living(object) && !(unit && unit->isHero())) {
                    // Rolls 1 and 2 out of 3 strike, a two in three chance, and a level equal to
                    // the limit is still affected. Buildings count as level 0. Missing, dead and
                    // hero targets are not rolled for, but their flag is still set, to 0.
                    const int roll = services().localRoll(1, 3);
                    const int objectLevel = unit ? world::unitLevel(*unit) : 0;
                    if (roll < 3 && objectLevel <= level) flag = 1;
                }
                setDeathFlag(c, i, flag);
            }
            return true;
        }
        default: return true;
    }
}

}  // namespace spells
