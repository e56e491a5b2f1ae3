// The default unit services: the game clock, the dice, the game setup, the rules and the network
// session of the running program.
#include "world/unit_services.h"

#include "ai/computer_player_set.h"
#include "ai/unit_profiles.h"
#include "audio/announcer.h"
#include "audio/hero_sounds.h"
#include "audio/sound_engine.h"
#include "audio/world_sounds.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/program_heap.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/bonus_sums.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/quests.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "spells/effect_command.h"
#include "spells/effect_services.h"
#include "spells/spell_cost_table.h"
#include "spells/spell_execution.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/experience.h"
#include "world/figures/animated_effect.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/target_search.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_shooting.h"
#include "world/world_state.h"

namespace world {

namespace {

// Answers what the unit code asks of the rest of the program: clocks, dice, hero values, effects,
// paths, sounds and network commands. Most methods pass the question to one function of another
// module and turn a missing world, map, registry or session into a neutral answer such as 0, false
// or null. Requests that other machines must see leave through sendCommand or sendCommandToHost.
// Callers reach all of this through unitServices, which gives the object installed by
// setUnitServices or else the default one.
UnitServices defaultServices;
// Null selects defaultServices. An installed object is only pointed to and not deleted here, so it
// must outlive its use; installing null brings the default back.
UnitServices* installed = nullptr;

}  // namespace

UnitServices& unitServices() { return installed ? *installed : defaultServices; }
void setUnitServices(UnitServices* services) { installed = services; }

int32_t UnitServices::now() { return core::gameTime(); }
// Count and sides are cut to 16 bits, so both must fit that range.
int UnitServices::roll(int count, int sides) {
    return core::rollDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0);
}
int UnitServices::localRoll(int count, int sides) {
    return core::rollMachineDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0);
}
bool UnitServices::controlsUnit(const Unit& unit) { return net::controlsUnit(unit); }
bool UnitServices::isComputerSide(int side) {
    // The side is checked before it indexes the flags; an invalid side counts as not
    // computer-played.
    return net::validSide(side) && net::computerSideFlags()[static_cast<size_t>(side)] != 0;
}
int UnitServices::localSide() { return net::localSide(); }
int UnitServices::strongestEffect(const GameObject& object, int kind) {
    // The kind test is what makes the cast to Unit below valid. Objects of other kinds answer 0,
    // the same as a unit without such an effect.
    if (object.kind != kUnit) return 0;
    const EffectRecord* record = world::strongestEffect(static_cast<const Unit&>(object).timedEffects, static_cast<int16_t>(kind));
    return record ? record->value() : 0;
}
int UnitServices::bonusSum(int side, int kind) { return rules::bonusSum(side, kind); }
int UnitServices::heroAttributeBonus(int side, int kind) { return rules::sideAttributeBonus(side, kind, 1); }
int UnitServices::heroSkill(int side, int code) {
    const int total = rules::heroSkillTotal(side, code, 1, true);
    // A total of 0 skips the scaling, so a missing skill is worth 0 whatever the scaling would
    // make of it.
    return total ? rules::scaleSkillValue(code, total, 1) : 0;
}
int UnitServices::heroSight(int side) { return rules::sideHeroRecord(side).abilityValues[6]; }
bool UnitServices::sideOwnsBuilding(int side, rules::TypeCode code) {
    const ObjectRegistry* registry = objectRegistry();
    return registry && registry->hasBuildingOfCode(side, code);
}
bool UnitServices::anySideHolds(rules::TypeCode code) {
    for (int side = 0; side < kSideCount; ++side)
        if (rules::hasUpgrade(side, code)) return true;
    return false;
}
int UnitServices::heroMana(int side) { return rules::sideHeroRecord(side).mana; }
int UnitServices::heroMaxMana(int side) { return rules::sideHeroRecord(side).maxMana; }
// The value is stored in 16 bits and is not held to heroMaxMana here; the caller keeps it in
// range.
void UnitServices::setHeroMana(int side, int mana) { rules::sideHeroRecord(side).mana = static_cast<int16_t>(mana); }
int UnitServices::conditionResistance(const Unit& unit, int kind) { return world::conditionResistance(unit, kind); }
void UnitServices::expireTimedEffects(Unit& unit, int32_t now) {
    world::expireTimedEffects(unit.timedEffects, static_cast<uint32_t>(now));
}
void UnitServices::removeTimedEffects(Unit& unit) { clearTimedEffects(unit.timedEffects); }
// Notes in the current hero's record that one of its retinue units fell, and to whom. Only units
// of the local side count, because the record written is the current hero's, and the slot must lie
// within the retinue since it becomes an offset into raw bytes.
void UnitServices::recordRetinueFall(Unit& unit, const GameObject* killer) {
    if (!unit.retinueFlag || unit.retinueSlot < 0 || unit.retinueSlot >= rules::HeroRecord::kRetinueUnits) return;
    if (unit.side != localSide()) return;
    rules::HeroRecord& hero = rules::currentHero();
    // The start of the retinue depends on the revision of the hero record, so it is looked up.
    // Slot 2, for example, begins two unit sizes after that start.
    const int slot = rules::heroRevision().layout.retinue + unit.retinueSlot * rules::RetinueUnit::kSize;
    hero.raw[slot + 1] = 1;
    const bool unitKiller = killer && killer->kind == kUnit;
    // A killer that is not a unit, or no killer at all, is stored as type -1. A building therefore
    // leaves -1 here but still has its side written below; without a killer the side bytes keep
    // their old content.
    hero.put32(slot + 4, unitKiller ? static_cast<int32_t>(static_cast<const Unit*>(killer)->stats.typeIndex) : -1);
    if (killer) hero.put16(slot + 8, static_cast<int16_t>(killer->side));
}
// Real time in milliseconds, not the game time of now(); stamps of the two clocks must not be
// compared with each other.
uint32_t UnitServices::stampClock() { return platform::timeGetTime(); }
bool UnitServices::bloodOn() { return false; }
bool UnitServices::localInvulnerable() { return false; }
void UnitServices::particleBurst(const Unit&, int, int) {}
void UnitServices::noteDamageFromSide(int attackerSide, int victimSide, int damage) {
    // The order of the arguments changes here: the computer players take the victim's side first
    // and the attacker's last. All three are plain integers, so a mix-up would still compile.
    if (ai::ComputerPlayerSet* set = ai::computerPlayerSet()) set->noteDamageFromSide(victimSide, damage, attackerSide);
}
void UnitServices::reactToAttack(Unit& unit, GameObject* attacker) { ai::addAttackRecord(attacker, unit); }
bool UnitServices::tileInView(int, int, bool) { return true; }
void UnitServices::announce(int event, int x, int y) {
    // The minimap flashes only when the announcer reports true for the event; announceEvent is the
    // variant without a flash.
    if (audio::announce(event)) net::playServices().flashMinimap(x, y, false);
}
void UnitServices::showHitPointChange(const Unit&, int) {}
void UnitServices::sendCriticalEffect(uint16_t code, Unit& target, int value, Unit& attacker) {
    const std::vector<uint8_t> payload = packCriticalEffect(code, target, value, attacker);
    // An empty payload means that the effect could not be packed, and then nothing is sent.
    if (!payload.empty()) sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}
void UnitServices::showPiercingCritical(Unit&) {}
void UnitServices::spawnUnitsAt(rules::TypeCode, int, int, int, int, rules::TypeCode, int32_t) {}
void UnitServices::playSoundAt(const char* name, int x, int y) { audio::playSoundAtPosition(name, x, y); }
void UnitServices::requestTileEffect(rules::TypeCode, int, rules::TypeCode, int, int) {}
void UnitServices::countUnitLost(int side, int typeIndex) {
    // Statistic 0 counts the loss. The -1 stands where creditKill passes the victim's side, since
    // a loss is counted here without an opponent.
    experienceServices().countUnitStatistic(typeIndex, 0, side, -1, false);
}
void UnitServices::refreshArmyLimit(int side) {
    if (WorldState* world = currentWorld()) world::refreshArmyLimit(world->registry(), side);
}
void UnitServices::changeHasteCounter(int, int) {}
// Credits a kill in one of two ways. With a killer object, a unit earns experience and the quest
// count goes to the killer's side, unless the victim is a creature; killerSide is then ignored.
// Without one, killerSide alone gets the statistics, provided that it is a player's side and not
// the victim's own, so losses to one's own side or to the neutral side earn nothing.
void UnitServices::creditKill(Unit& victim, GameObject* killer, int killerSide) {
    if (killer && killer->kind == kUnit) awardKillExperience(static_cast<Unit&>(*killer), victim);
    if (killer) {
        if (!victim.isCreature())
            rules::countQuestProgress(rules::kQuestUnitKilled, killer->side, victim.side,
                                      victim.figure ? victim.figure->code : 0, victim.isHero());
    } else if (killerSide >= 0 && killerSide < kNeutralSide && killerSide != victim.side) {
        // A kill without a killer object (a spell's or a trigger's) counts for the side alone.
        ExperienceServices& statistics = experienceServices();
        statistics.countUnitStatistic(victim.stats.typeIndex, 2, killerSide, victim.side, victim.isHero());
        if (victim.isHero()) statistics.countSideRecordEvent(killerSide, 7);
    }
}
void UnitServices::markHeroDied(int) {}
void UnitServices::closeHeroPanels() {}
void UnitServices::eraseLocalHero() {}
void UnitServices::sendIdSlotState(int32_t id, int32_t killerId) { net::sendIdSlotState(id, killerId); }
bool UnitServices::checkUnitSync(int32_t id) { return net::checkUnitSync(id); }
void UnitServices::setSelectionPanel(int mode) { net::playServices().setSelectionPanel(mode); }
void UnitServices::playSoundFile(const char* file) { audio::playSoundFile(file, core::preferences().sfxVolume); }
void UnitServices::announceEvent(int event) { audio::announce(event); }
int UnitServices::spellBaseManaCost(int spell) { return spells::spellBaseManaCost(spell); }
void UnitServices::sendTimerState() {}
// The unit is caster and only target; the strength is the damage (scale class 2, kind 0), and
// value3 1 keeps it out of the hero's casts.
void UnitServices::requestUnitEffect(Unit& unit, rules::TypeCode effect, int action, int strength) {
    spells::EffectCommand command;
    command.casterId = static_cast<int16_t>(unit.id);
    command.casterSide = static_cast<uint8_t>(unit.side);
    command.resolveOnHost = 1;
    // With one target, only the first entry of each target array is filled.
    command.targetCount = 1;
    command.spellKey = 255;
    command.targetSides[0] = static_cast<uint8_t>(unit.side);
    command.targetIds[0] = static_cast<int16_t>(unit.id);
    command.targetX[0] = unit.tileX();
    command.targetY[0] = unit.tileY();
    command.casterVisual = effect;
    command.action = static_cast<int16_t>(action);
    command.values[0] = static_cast<int16_t>(strength);
    command.values[1] = 2;
    command.values[3] = 1;
    const auto payload = spells::packEffectCommand(command);
    // The command goes to the host alone, matching resolveOnHost above. Nothing is changed on the
    // unit here, and without a session the request has no effect.
    sendCommandToHost(spells::kEffectCommandCode, payload.data(), spells::kEffectCommandBytes);
}
void UnitServices::heroVoice(int which) { audio::playHeroVoice(which); }
void UnitServices::executeSpell(Unit& caster, int spell, int level, const SpellTarget& target, bool payMana) {
    spells::executeSpell(caster, spell, level, target, payMana);
}
void UnitServices::showCastReady(Unit& unit) {
    // The cast gives null for a missing figure as well as for one of another class, so such units
    // show nothing.
    if (auto* army = dynamic_cast<ArmyFigure*>(unit.figure)) {
        army->showUnitText(core::gameText(spells::kCastReadyText), 1, 1000);
        // A burst of blue particles over the figure, on its own row.
        BurstArgs args;
        args.x = army->pixelX - army->hotSpotX;
        // Lifts the burst 32 pixels above the hot spot's offset: with pixelY 300 and hotSpotY 40
        // it starts at 300 - 40 - 32 = 228.
        args.y = army->pixelY - army->hotSpotY - 32;
        args.count = 12;
        args.colourFlags = 8;
        args.motion = 4;
        args.spread = 1;
        args.spriteDirection = 2;
        args.frameMode = 1;
        args.fadeMode = 4;
        args.repeats = 2;
        args.sizeIndex = 1;
        if (ParticleBurst* burst = spawnParticleBurst(args)) burst->moveFigureTo(army->tileX, army->tileY);
    }
}
int UnitServices::resourceStock(int side, int resource) {
    // The neutral side itself is allowed, unlike in creditKill. Anything outside the ranges
    // answers 0 instead of reading past the stock.
    if (side < 0 || side > kNeutralSide || resource < 0 || resource >= rules::kResources) return 0;
    return game::playerResources(side)[resource];
}
int32_t UnitServices::timedEffectEnd(const Unit& unit, int kind) {
    return static_cast<int32_t>(latestTimedEffectExpiry(unit.timedEffects, static_cast<int16_t>(kind)));
}
void UnitServices::tintUnit(Unit& unit, int palette, int32_t end) {
    if (auto* army = dynamic_cast<ArmyFigure*>(unit.figure)) {
        army->flashPalette = static_cast<int16_t>(palette);
        army->flashEnd = end;
        // The new palette changes only fields of the figure, so the figure must also be marked for
        // redrawing.
        army->invalidate();
    }
}
void UnitServices::spendResource(int side, int resource, int amount) {
    if (resource < 0 || resource >= rules::kResources) return;
    // Spending takes one amount per resource, so the others stay 0. Spending 50 of resource 2
    // passes 50 in entry 2 and 0 elsewhere.
    int16_t amounts[rules::kResources] = {};
    amounts[resource] = static_cast<int16_t>(amount);
    rules::spendResources(side, amounts);
}
int UnitServices::heroClass(int side) { return rules::sideHeroRecord(side).heroClass; }
bool UnitServices::messageWindowOpen() { return false; }
bool UnitServices::manaOption() { return true; }
bool UnitServices::footStepsOn() { return core::preferences().footSteps != 0; }

void UnitServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) {
    net::NetSession* session = core::appGlobals().session;
    // Without a session the command is dropped silently; it is not carried out locally instead.
    if (!session) return;
    session->sendCommand(net::kDestinationAll, code, payload, length, net::executeCommand, guaranteed, 0, 0, false,
                         true);
}

void UnitServices::sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) {
    net::NetSession* session = core::appGlobals().session;
    if (!session) return;
    // Host commands are sent guaranteed, while sendCommand leaves that choice to its caller.
    session->sendCommand(net::kDestinationHost, code, payload, length, net::executeCommand, true, 0, 0, false, true);
}

bool UnitServices::senderControlsSide(int32_t sender, int side) {
    // Without a session every command is this machine's own.
    return !net::activeSession() || net::senderActsForSide(sender, side);
}

void UnitServices::notifyPanel(const Unit& unit) { net::playServices().notifyPanel(0, unit.side, unit.id); }
bool UnitServices::conversionParams(const Unit& unit, int& seconds, int& radius) {
    return unitConversionParams(unit, seconds, radius);
}
int UnitServices::findConvertibleBuildings(int side, int x, int y, int radius, int32_t* ids, int max) {
    const FigureMap* map = figureMap();
    // The map takes the place first and the side after the radius. The last argument, false here,
    // is true in convertProducersAround.
    return map ? map->findConvertibleBuildings(x, y, radius, side, ids, max, false) : 0;
}
void UnitServices::convertBuildingsAround(int side, int x, int y, int radius) {
    world::convertBuildingsAround(side, x, y, radius, 0);
}
void UnitServices::convertProducersAround(int side, int x, int y, int radius) {
    const FigureMap* map = figureMap();
    if (!map) return;
    int32_t ids[8] = {};
    // The inner search fills ids and returns their count before handBuildingsTo starts, as
    // arguments are evaluated before the call. At most 8 buildings change hands in one call.
    world::handBuildingsTo(side, ids, map->findConvertibleBuildings(x, y, radius, side, ids, 8, true), 0);
}
void UnitServices::showMessage(int) {}
void UnitServices::addTimedEffect(Unit& unit, int kind, int strength, int32_t end) {
    TimedEffect* node = newTimedEffect({kind, strength, 0, 0, 0, 0}, static_cast<uint32_t>(end), &unit, nullptr, kUnitOwnEffectKey);
    // When no node can be allocated, the unit simply goes without the effect.
    if (node) world::addTimedEffect(unit.timedEffects, node);
}
void UnitServices::addTimedEffectWithVisual(Unit& unit, int kind, int strength, int32_t end, const char* visual) {
    // The visual is made before the effect node, because the node keeps a pointer to it and
    // thereby decides how long it stays.
    Figure* shown = spells::effectServices().spawnVisualOnObject(unit, rules::makeTypeCode(visual), true, 0, false);
    if (shown && unit.figure) unit.figure->addChildFigure(shown);
    TimedEffect* node = newTimedEffect({kind, strength, 0, 0, 0, 0}, static_cast<uint32_t>(end), &unit, shown, kUnitOwnEffectKey);
    if (node) {
        world::addTimedEffect(unit.timedEffects, node);
    } else if (shown && unit.figure) {
        // Without a node no effect would ever end the visual, so it is taken off the figure again
        // at once.
        endAttachedVisual(*unit.figure, *shown);
    }
}
void UnitServices::setUnitProfile(Unit& unit, int profile, int32_t target) { ai::setUnitProfile(unit, profile, target); }
void UnitServices::showUnitEffect(Unit& unit, const char* effect, bool attach) {
    // A one-shot mark only where it can be seen; an attached one stays until it is removed.
    Figure* shown = spells::effectServices().spawnVisualOnObject(unit, rules::makeTypeCode(effect), attach, 0, !attach);
    // Only attached visuals become children of the unit's figure, which is where removeUnitEffect
    // looks for them.
    if (shown && attach && unit.figure) unit.figure->addChildFigure(shown);
}
// Ends the lasting visuals of the given code on the unit's figure. One-shot visuals are left to
// run out, and several matching ones are all ended in a single walk over the children.
void UnitServices::removeUnitEffect(Unit& unit, const char* effect) {
    if (!unit.figure) return;
    const rules::TypeCode code = rules::makeTypeCode(effect);
    Figure* child = unit.figure->firstChild;
    while (child) {
        // Read before the child may be ended, since its link to the next sibling cannot be relied
        // on afterwards.
        Figure* next = child->nextSibling;
        // Visuals of timed effects end with their effect.
        if (child->code == code && child->type == kAnimatedEffect && !static_cast<AnimatedEffect*>(child)->playOnce &&
            !heldByTimedEffect(unit.timedEffects, *child))
            endAttachedVisual(*unit.figure, *child);
        child = next;
    }
}
void UnitServices::unitGroundLight(Unit& unit, int radius) {
    if (unit.figure) spells::effectServices().spawnGroundLight(unit.figure->tileX, unit.figure->tileY, 0, radius);
}
void UnitServices::unitSound(Unit& unit, const char* file) {
    if (!unit.figure) return;
    spells::EffectServices& fx = spells::effectServices();
    // The view test is that of the effect services, not tileInView of this class, which answers
    // true for every tile.
    if (fx.tileInView(unit.figure->tileX, unit.figure->tileY)) fx.playSoundAtTile(file, unit.figure->tileX, unit.figure->tileY);
}
void UnitServices::setHeroMaxMana(int side, int maxMana) {
    rules::sideHeroRecord(side).maxMana = static_cast<int16_t>(maxMana);
}

// Searches a path for the unit and returns it, or null when no path context is set, memory runs
// out or no path is found. The path comes from the program heap and belongs to the caller, who
// gives it back with freePath.
PathFinder* UnitServices::planPath(Unit& unit, int fromX, int fromY, int toX, int toY, GameObject* target) {
    PathContext* context = unitPathContext();
    if (!context) return nullptr;
    PathFinder* path = core::newObject<PathFinder>();
    if (!path) return nullptr;
    path->initPathFinder(*context, &unit);
    // Set before the search, so that findPath already knows the target object.
    path->target = target;
    int found = 0;
    if (!path->findPath(packTile(static_cast<int16_t>(fromX), static_cast<int16_t>(fromY)),
                        packTile(static_cast<int16_t>(toX), static_cast<int16_t>(toY)), nullptr, 0, found, false, 0)) {
        // A failed search still leaves an allocated object, which must be freed here because the
        // caller gets only null.
        freePath(path);
        return nullptr;
    }
    return path;
}

std::optional<PackedTile> UnitServices::nextPathTile(Unit&, PathFinder& path, GameObject*& blocker) {
    const std::optional<PackedTile> next = path.nextPathTile(true);
    // Read after the step, so it belongs to this step; the caller's old value is overwritten even
    // when a tile was found.
    blocker = path.blocker;
    return next;
}

void UnitServices::retargetPath(PathFinder& path, int x, int y) {
    // The goal is replaced first, then the existing path is adapted to the same tile; no new
    // object is made, so the caller's pointer stays valid.
    path.setPathGoal(x, y);
    path.retargetPath(x, y);
}

int UnitServices::targetDistance(const Unit& unit, const GameObject& target) {
    return world::targetDistance(&unit, &target);
}

// An object without a figure has no tile and answers -1 for both coordinates, so callers must test
// for it before using them as map indexes.
int16_t UnitServices::objectTileX(const GameObject& object) { return object.figure ? object.figure->tileX : -1; }
int16_t UnitServices::objectTileY(const GameObject& object) { return object.figure ? object.figure->tileY : -1; }

bool UnitServices::gameRunning() { return rules::ruleServices().gameRunning(); }
int UnitServices::gameMode() { return game::gameMode(); }
// The game type is the victory condition chosen in the options, which is separate from gameMode.
int UnitServices::gameType() { return game::gameOptions().victoryCondition; }
bool UnitServices::allied(int side, int otherSide) { return sidesAllied(side, otherSide); }
bool UnitServices::fogOfWarOn() { return figureServices().fogOfWar(); }
bool UnitServices::visibleToLocalPlayer(int x, int y) { return figureServices().isCellVisible(x, y); }
GameObject* UnitServices::heldTowerTarget(const GameObject& building) {
    // The kind is tested first because the cast is valid for buildings only; other objects hold no
    // tower target.
    return building.kind == kBuilding ? static_cast<const Building&>(building).heldTowerTarget() : nullptr;
}
bool UnitServices::attacksEnded(const GameObject&) { return false; }
bool UnitServices::heroHealsOnCreatures(int) { return false; }
int UnitServices::flightLevel() { return 2; }

namespace {
// Null until setUnitPathContext is called, and planPath finds no paths until then. The context is
// only pointed to, so it must be reset to null before it is destroyed.
PathContext* pathContextInUse = nullptr;
}

PathContext* unitPathContext() { return pathContextInUse; }
void setUnitPathContext(PathContext* context) { pathContextInUse = context; }

}  // namespace world
