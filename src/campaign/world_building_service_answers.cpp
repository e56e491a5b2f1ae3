// Interim default building services: what the program offers today, through the unit services
// where both ask the same (clock, dice, commands), the rules and the game setup.
#include "world/building_services.h"
#include "world/building_shots.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "campaign/trigger_statistics.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/building_life_commands.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/rule_services.h"
#include "rules/type_requirements.h"
#include "ui/shop_window.h"
#include "world/building.h"
#include "world/experience.h"
#include "world/free_tile.h"
#include "world/game_services.h"
#include "world/marker_groups.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/target_search.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// Answers while nothing is installed; it also carries its own last alert position, which an
// installed object does not share.
BuildingServices defaultServices;
// Borrowed, not owned: whoever installs an object keeps it alive until it is replaced or reset
// with null.
BuildingServices* installed = nullptr;

}  // namespace

BuildingServices& buildingServices() { return installed ? *installed : defaultServices; }
void setBuildingServices(BuildingServices* services) { installed = services; }

// The clock and the dice come from the unit services, so buildings and units share one source of
// time and rolls; replacing the unit services changes these answers too.
int32_t BuildingServices::now() { return unitServices().now(); }
int BuildingServices::roll(int count, int sides) { return unitServices().roll(count, sides); }
int BuildingServices::localRoll(int count, int sides) { return unitServices().localRoll(count, sides); }
uint32_t BuildingServices::stampClock() { return unitServices().stampClock(); }
bool BuildingServices::isHost() { return net::isHost(); }
bool BuildingServices::multiplayer() { return false; }
int BuildingServices::localSide() { return net::localSide(); }
bool BuildingServices::controlsSide(int side) { return net::controlsPlayer(side); }
bool BuildingServices::isComputerSide(int side) { return unitServices().isComputerSide(side); }
int BuildingServices::difficulty(int side) { return game::playerHeader(side).aiLevel; }
int BuildingServices::race(int side) { return game::playerHeader(side).race; }
int BuildingServices::gameMode() { return unitServices().gameMode(); }
bool BuildingServices::tutorial() { return false; }
int BuildingServices::gameType() { return unitServices().gameType(); }
// Reads the flag that setLoadingSave() sets, so it is true only between the two calls that bracket
// the reading of a save.
bool BuildingServices::loadingSave() { return isLoadingSave(); }
bool BuildingServices::allied(int side, int otherSide) { return unitServices().allied(side, otherSide); }
bool BuildingServices::playMode() { return game::isPlayMode(); }

void BuildingServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) {
    unitServices().sendCommand(code, payload, length, guaranteed);
}
void BuildingServices::sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) {
    unitServices().sendCommandToHost(code, payload, length);
}
void BuildingServices::sendConstructionHitPoints(int32_t id) { net::sendConstructionHitPoints(id); }

bool BuildingServices::bloodOn() { return unitServices().bloodOn(); }
bool BuildingServices::effectsOn() { return false; }
bool BuildingServices::ambientAnimationOn() { return false; }

int BuildingServices::resource(int side, int r) { return unitServices().resourceStock(side, r); }
void BuildingServices::addResources(int side, const int16_t amounts[4]) { rules::addResources(side, amounts); }
void BuildingServices::spendResources(int side, const int16_t amounts[4]) { rules::spendResources(side, amounts); }
bool BuildingServices::holdsResearch(int side, rules::TypeCode code) { return rules::hasUpgrade(side, code) != 0; }
bool BuildingServices::heroAlive(int side) { return currentLivingHero(side) != nullptr; }
int BuildingServices::heroSkillTotal(int side, int skill) { return rules::heroSkillTotal(side, skill, 1, true); }
// The answer is 0 both without a living hero and without an effect of this kind, so a caller
// cannot tell these cases from a record whose value is 0.
int BuildingServices::heroEffectStrength(int side, int kind) {
    const Unit* hero = currentLivingHero(side);
    // Only the strongest record of the kind counts; several effects of one kind are not added up.
    const EffectRecord* record = hero ? world::strongestEffect(hero->timedEffects, static_cast<int16_t>(kind)) : nullptr;
    return record ? record->value() : 0;
}
void BuildingServices::gainExperience(GameObject& unit, int amount) {
    // The kind test must come before the cast: GameObject is the common base, and treating a
    // building as a Unit would be undefined behaviour. Objects of other kinds are passed over
    // silently.
    if (unit.kind == kUnit) world::gainExperience(static_cast<Unit&>(unit), amount);
}
void BuildingServices::gainHeroExperience(int side, int amount, const GameObject* except) {
    Unit* hero = currentLivingHero(side);
    // The exception is compared by address, so a hero passed as except gains nothing here, while
    // null excludes nobody.
    if (hero && hero != except) world::gainExperience(*hero, amount);
}
void BuildingServices::refreshArmyLimit(int side) { unitServices().refreshArmyLimit(side); }
int BuildingServices::armyRoom(int side) {
    WorldState* world = currentWorld();
    // The side indexes the registry's arrays below, so it is checked first; without a world or
    // with an invalid side the room is 0.
    if (!world || !ObjectRegistry::validSide(side)) return 0;
    // The difference is not cut off at 0: with a limit of 40 and a size of 45 the answer is -5, so
    // callers should compare it and not use it as a count.
    return world->registry().armyLimit[side] - world->registry().armySize[side];
}
bool BuildingServices::hasArmyRoom(int side, int size) {
    WorldState* world = currentWorld();
    if (!world || !ObjectRegistry::validSide(side)) return false;
    const ObjectRegistry& registry = world->registry();
    // Both tests must pass: the side's own count against its limit, then the world's check. With
    // 38 of 40 used, a size of 2 passes the first test and 3 fails it, and then the second is not
    // asked. The world:: prefix reaches the free function that this member's name hides.
    return registry.armySize[side] + size <= registry.armyLimit[side] && world::hasArmyRoom(registry, side, size);
}
void BuildingServices::reserveArmy(int, int size) {
    // Only the registry and the size are passed on; the side plays no part in the reservation made
    // here.
    if (WorldState* world = currentWorld()) world::reserveArmy(world->registry(), size);
}
bool BuildingServices::heroInPlay(int side) { return currentLivingHero(side) != nullptr; }
bool BuildingServices::typeAvailable(int side, rules::TypeCode code) { return rules::isTypeAvailable(side, code); }
void BuildingServices::enableType(int side, rules::TypeCode code) { rules::enableTypeForPlayer(side, code); }
void BuildingServices::disableType(int side, rules::TypeCode code) { rules::disableTypeForPlayer(side, code); }

void BuildingServices::countBuildingStatistic(int typeRow, int event, int side, int otherSide, bool producesResources) {
    campaign::countBuildingStatistic(typeRow, event, side, otherSide, producesResources);
}
void BuildingServices::countQuestProgress(int, int, const Building&) {}
void BuildingServices::noteDamageFromSide(int attackerSide, int victimSide, int damage) {
    unitServices().noteDamageFromSide(attackerSide, victimSide, damage);
}
void BuildingServices::incrementSpecialCount(rules::TypeCode) {}
void BuildingServices::decrementSpecialCount(rules::TypeCode) {}

void BuildingServices::lairAttacked(int32_t id) {
    // This object itself is handed over, so the ambient activity asks the same services that
    // received the call, be they the default or installed ones.
    if (WorldState* world = currentWorld()) world->ambientActivity().lairAttacked(world->registry(), id, *this);
}
void BuildingServices::lairDestroyed(int32_t id) {
    if (WorldState* world = currentWorld()) world->ambientActivity().lairDestroyed(id, *this);
}
void BuildingServices::shopAttacked(int32_t id, int attackerSide) {
    if (WorldState* world = currentWorld()) world->merchantStock().shopAttacked(id, attackerSide);
}
void BuildingServices::shopClosed(int32_t id) {
    if (WorldState* world = currentWorld()) world->merchantStock().shopClosed(id);
}
int BuildingServices::openPopupKind() { return net::playServices().openPopupKind(); }
void BuildingServices::closePopup() { net::playServices().closePopup(); }
void BuildingServices::openShopWindow(Unit& unit, Building& shop) { ui::openShopWindow(unit, shop); }
void BuildingServices::rebuildCommandCard() { net::playServices().rebuildCommandCard(); }

void BuildingServices::markIdGone(int32_t id, int32_t now) {
    // The caller supplies the time instead of it being read here, so one moment can be used for
    // several marks.
    if (ObjectRegistry* registry = objectRegistry()) registry->markIdGone(id, now);
}
void BuildingServices::sendIdSlotState(int32_t id, int32_t killerId) {
    const std::vector<uint8_t> payload = net::idSlotStatePayload(id, killerId);
    // An empty payload means there is nothing to report, and no command goes out. The vector only
    // has to live until sendCommand returns its pointer's use to this function, which is why it is
    // a local held across the call.
    if (!payload.empty()) sendCommand(kCmdIdSlotState, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

void BuildingServices::notifyPanel(int kind, int side, int32_t id) { net::playServices().notifyPanel(kind, side, id); }
void BuildingServices::setPanelValues() { net::playServices().setSelectionPanel(5); }
void BuildingServices::showMessage(int textNumber, char) { unitServices().showMessage(textNumber); }
void BuildingServices::announce(int event, int x, int y) { unitServices().announce(event, x, y); }
// Every flash reaches the minimap, but only a recorded one becomes the last alert that
// nearLastAlert() compares with; an unrecorded flash leaves the earlier position in force.
void BuildingServices::flashMinimapAt(int x, int y, bool record) {
    net::playServices().flashMinimap(x, y, record);
    if (!record) return;
    alerted_ = true;
    alertX_ = x;
    alertY_ = y;
}
bool BuildingServices::nearLastAlert(int x, int y) {
    // Near means less than 20 tiles away on each axis, a square and not a circle. After an alert
    // at (100, 100), the point (119, 81) is near and (120, 100) is not. Until an alert has been
    // recorded the answer is false, and a recorded one does not expire with time here.
    return alerted_ && std::abs(x - alertX_) < 20 && std::abs(y - alertY_) < 20;
}
bool BuildingServices::homePosition(int side, int& x, int& y) { return campaign::homePosition(side, x, y); }
bool BuildingServices::tileInView(int, int, int) { return true; }
void BuildingServices::closeInventoryPopup() {}

void BuildingServices::playBankSound(int, int) {}
void BuildingServices::playSoundFile(const char* name, int x, int y) { unitServices().playSoundAt(name, x, y); }
void BuildingServices::objectSound(const GameObject&, int, int) {}
void BuildingServices::particleBurst(const Building&, int, int, int, int) {}
void BuildingServices::spawnEffect(rules::TypeCode, int, int) {}
void BuildingServices::removalEffect(Building&) {}
void BuildingServices::requestUnits(int side, rules::TypeCode code, int count, int x, int y, rules::TypeCode effect) {
    // The order of arguments changes on the way: the type code and count come first and the side
    // third. As these are plain numbers, a mix-up might still compile.
    unitServices().spawnUnitsAt(code, count, side, x, y, effect, 0);
}

void BuildingServices::addMarkerGroup(const Building& owner, const int32_t* ids, const int16_t* sides, int count, int x,
                                      int y, int radius) {
    MarkerGroup group;
    // The count is held to what the group's arrays can take: a negative one gives an empty group,
    // and targets beyond kMarkerTargets are dropped from the end. The ids and sides arrays run in
    // parallel and must both hold at least the clamped number.
    group.count = static_cast<int16_t>(std::clamp(count, 0, kMarkerTargets));
    for (int i = 0; i < group.count; ++i) {
        group.targetIds[i] = ids[i];
        group.targetSides[i] = sides[i];
    }
    // The owner is noted by id and side, not by pointer, so the group does not hold an address
    // that dies with the building.
    group.ownerId = owner.id;
    group.ownerSide = owner.side;
    // Positions and radius are stored in 16 bits, so values from the caller must fit that range.
    group.x = static_cast<int16_t>(x);
    group.y = static_cast<int16_t>(y);
    group.radius = static_cast<int16_t>(radius);
    // The group goes to the owner's own world, so this works without asking for the current one.
    owner.world().markerGroups().addMarkerGroup(group);
}

bool BuildingServices::findFreeTileNear(int x, int y, int& outX, int& outY) {
    // The outputs start as the requested point, so on false the caller holds that point unchanged;
    // a caller must test the result to know whether the tile is free.
    outX = x;
    outY = y;
    WorldState* world = currentWorld();
    if (!world) return false;
    FreeTileQuery query;
    query.x = x;
    query.y = y;
    PathContext* context = unitPathContext();
    // The path context may be missing, and its sectors are then passed as null; taking the address
    // through a null context would be undefined. The query sets only the position and leaves its
    // other fields at their defaults.
    const PackedTile tile = world::findFreeTileNear(world->grid(), context ? &context->sectors : nullptr, query);
    if (tile == kNoTile) return false;
    outX = packedTileX(tile);
    outY = packedTileY(tile);
    return true;
}
int BuildingServices::findConvertibleBuildings(int side, int x, int y, int radius, int32_t* ids, int max) {
    return unitServices().findConvertibleBuildings(side, x, y, radius, ids, max);
}
void BuildingServices::convertBuildingsAround(int side, int x, int y, int radius) {
    unitServices().convertBuildingsAround(side, x, y, radius);
}
GameObject* BuildingServices::findTowerTarget(Building& building, int x0, int y0, int x1, int y1) {
    // The corners arrive as x0, y0, x1, y1, but findTarget takes both x values first and then both
    // y values, so keep the reordering. The building's own targetScan is passed by address.
    return findTarget(building.side, x0, x1, y0, y1, building, &building.targetScan, 255);
}
void BuildingServices::dropDistantReferences(GameObject& object) { object.world().grid().dropDistantReferences(object); }
void BuildingServices::productionOptions(const Building& building, int side, ProductionOption* options) {
    // The caller supplies the options array, which must be large enough for what
    // makeProductionOptions writes.
    makeProductionOptions(building, side, options);
}
int BuildingServices::newUnitExperience(int) { return 0; }

}  // namespace world
