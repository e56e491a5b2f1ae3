// Interim rule services over the world's hero units and objects and the setup values: the rules'
// default service answers (the game commands, the view, the spell table, the computer player's
// profiles and the unit choice too).
#include "rules/rule_services.h"

#include "ai/unit_profile_set.h"
#include "core/dice.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_table.h"
#include "net/control_authority.h"
#include "net/player_commands.h"
#include "platform/clock.h"
#include "rules/side_hero_record.h"
#include "spells/spell_texts.h"
#include "ui/side_unit_choice.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/resource_counters.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

#include <algorithm>

namespace rules {

// The player range is tested before the registry's hero slot is indexed. A missing registry, a
// player out of range and an empty slot all answer -1, which keeps "no hero" apart from a hero at
// 0 hit points.
int RuleServices::heroHitPoints(int player) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    const world::Unit* unit = registry && validPlayer(player) ? registry->sideHero[player] : nullptr;
    return unit ? unit->hitPoints() : -1;
}
// Looks at the same registry slot as heroHitPoints and answers -1 when there is no hero or no
// effect of that kind. livingHeroStrongestEffect answers 0 in the first case instead, so the two
// cannot be swapped without changing the caller's test.
int RuleServices::heroEffectStrength(int player, int kind) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    const world::Unit* unit = registry && validPlayer(player) ? registry->sideHero[player] : nullptr;
    const world::EffectRecord* record = unit ? world::strongestEffect(unit->timedEffects, static_cast<int16_t>(kind)) : nullptr;
    return record ? record->value() : -1;
}
int RuleServices::heroDiscount(int) { return 0; }
// The side test must come first, since it guards the index into the flag array; an invalid side
// counts as not computer-played.
bool RuleServices::isComputerPlayer(int player) {
    return net::validSide(player) && net::computerSideFlags()[static_cast<size_t>(player)] != 0;
}
bool RuleServices::noItemsOption() { return core::advancedOptions().noItems != 0; }
// Both arguments are narrowed to 16 bits, so count and sides have to stay within 32767; the last
// argument adds nothing to the throw.
int RuleServices::roll(int count, int sides) {
    return core::rollDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0);
}
int RuleServices::localRoll(int count, int sides) {
    return core::rollMachineDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0);
}
bool RuleServices::isTutorial() { return game::gameMode() == game::kTutorial; }
bool RuleServices::controlsPlayer(int player) { return net::controlsPlayer(player); }
bool RuleServices::isMultiplayer() { return game::gameMode() == game::kMultiplayer; }
void RuleServices::sendCommand(int code, const std::vector<uint8_t>& payload) {
    // Sent to all and run here too, guaranteed when the code table says so (stocks and mine
    // amounts are not).
    const auto entry = net::findCommandEntry(static_cast<uint16_t>(code));
    // A code that the command table lacks is dropped silently: nothing is sent and nothing runs
    // here, so a new command needs its table entry first.
    if (!entry) return;
    const bool guaranteed = (entry->sendMode & net::kModeGuaranteed) != 0;
    world::unitServices().sendCommand(static_cast<uint16_t>(code), payload.data(), static_cast<uint32_t>(payload.size()),
                                      guaranteed);
}
void RuleServices::announce(int) {}
void RuleServices::showText(int) {}
void RuleServices::requestCriticalSound(int32_t) {}
void RuleServices::rebuildSideHero(int) {}
// The player argument is not examined: the code alone decides, and any code other than PFAR does
// nothing.
void RuleServices::researchObjectEffect(int, uint32_t code) {
    // The map-revealing research of the local player lifts the fog for the rest of the game.
    if (code == makeTypeCode("PFAR")) view::revealWholeMap();
}
// Creates no unit itself. It turns the building id into the building's exit tile, packs side, unit
// code and tile into a spawn request and hands that to the host, so the unit does not exist yet
// when this returns.
void RuleServices::summonUnit(int player, uint32_t code, int32_t buildingId) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(buildingId) : nullptr;
    // The kind test has to stay ahead of the cast below, because the id may belong to an object
    // that is no building. A missing object or an invalid side ends the call without a request.
    if (!object || object->kind != world::kBuilding || !world::ObjectRegistry::validSide(player)) return;
    int x = 0, y = 0;
    static_cast<world::Building*>(object)->exitTile(x, y);
    world::SpawnUnitRequest request;
    request.side = player;
    request.code = code;
    request.x = static_cast<int16_t>(x);
    request.y = static_cast<int16_t>(y);
    const auto payload = world::packSpawnUnit(request);
    world::unitServices().sendCommandToHost(world::kSpawnUnitCode, payload.data(), static_cast<uint32_t>(payload.size()));
}
// The local player picks in a window; the pick reaches every machine as a command.
void RuleServices::chooseOfferedUnit(int player) { ui::chooseSideUnitType(player); }
void RuleServices::schoolBonusMessage(int, int, int) {}
bool RuleServices::gameRunning() { return true; }
// A negative counter number means the resource has no counter to redraw, and without a game view
// there is nothing to invalidate; both cases are passed over quietly.
void RuleServices::redrawResourceCounter(int resource) {
    const int counter = view::ResourceCounters::counterOfResource(resource);
    view::GameView* gameView = view::gameView();
    if (gameView && counter >= 0) gameView->overlays().resourceCounters().invalidateResourceCounters(counter);
}
bool RuleServices::playerLeft(int) { return false; }
void RuleServices::sideIncome(int player, int32_t income[4], int32_t limits[4]) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (registry) {
        world::sideIncome(*registry, player, income, limits, true, 2);
        return;
    }
    // Without a registry all four entries of both arrays are still written, so callers never read
    // uninitialised values: no income and a limit of 1000 for each resource.
    for (int r = 0; r < 4; ++r) {
        income[r] = 0;
        limits[r] = 1000;
    }
}
void RuleServices::sendMineStocks() { net::sendMineAmounts(); }
uint32_t RuleServices::realTime() { return platform::timeGetTime(); }

bool RuleServices::hasLivingHero(int side) { return world::currentLivingHero(side) != nullptr; }
int RuleServices::scenarioSkill109Base() { return 0; }
// No living hero gives 0, so the result can go straight into a sum without a test for a missing
// hero.
int RuleServices::livingHeroStrongestEffect(int side, int kind) {
    world::Unit* hero = world::currentLivingHero(side);
    return hero ? world::unitServices().strongestEffect(*hero, kind) : 0;
}
int RuleServices::livingHeroHaste(int side) {
    const world::Unit* hero = world::currentLivingHero(side);
    return hero ? hero->heroHaste() : 0;
}
int RuleServices::sideBonusSum(int side, int kind) { return world::unitServices().bonusSum(side, kind); }
// Carries the damage taken over to the new maximum instead of the remaining hit points. With 80 of
// 100 and a new maximum of 130 the loss of 20 stays and the hero has 110. With 10 of 100 and a new
// maximum of 50 the sum is 50 - 90 = -40, which the floor raises to 1, so a change of maximum
// cannot kill.
void RuleServices::keepHeroHitPointLoss(int side, int oldMaximum, int newMaximum) {
    world::Unit* unit = world::currentLivingHero(side);
    if (unit) unit->stats.hitPoints = static_cast<int16_t>(std::max(1, newMaximum - (oldMaximum - unit->stats.hitPoints)));
}
// Copies the side's hero record over the stats of its living hero and does nothing without one.
// The maximum hit points are replaced but the current ones are left alone; keepHeroHitPointLoss is
// the method that adjusts those, from maxima passed in by the caller.
void RuleServices::applySideHeroToUnit(int side, const SideHeroRecord& r) {
    world::Unit* unit = world::currentLivingHero(side);
    if (!unit) return;
    world::UnitStats& s = unit->stats;
    s.hero = 1;
    s.experience = r.experience;
    s.level = r.level;
    s.armour = r.armour;
    s.damage = r.damage;
    s.damageKind = r.damageKind;
    // Range and the two kinds are fixed here rather than taken from the record, so whatever the
    // unit had in them before is overwritten.
    s.range = 0;
    s.resistantKind = -1;
    s.vulnerableKind = -1;
    s.combat = r.combat;
    s.maxHitPoints = r.maxHitPoints;
    s.resistance = r.resistance;
    s.speed = r.speed;
    s.fifth = r.fifthValue;
}
int RuleServices::spellCount() { return spells::spellCount(); }
const char* RuleServices::spellName(int number) { return spells::spellName(number); }
// Appends to the list without clearing it, so a caller wanting just the profiles passes an empty
// one. False means there is no profile set and leaves the list untouched; a set with no entries
// still answers true.
bool RuleServices::unitProfiles(std::vector<UnitProfileText>& out) {
    const std::vector<ai::UnitProfileInfo>* set = ai::getUnitProfileSet();
    if (!set) return false;
    for (const ai::UnitProfileInfo& info : *set) out.push_back({info.name.c_str(), info.description.c_str(), info.value});
    return true;
}

}  // namespace rules
