// Interim rule services over the world's hero units and objects and the setup values.
#include "rules/rule_services.h"

#include "core/dice.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_table.h"
#include "net/control_authority.h"
#include "net/player_commands.h"
#include "platform/clock.h"
#include "ui/side_unit_choice.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/resource_counters.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace rules {

int RuleServices::heroHitPoints(int player) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    const world::Unit* unit = registry && validPlayer(player) ? registry->sideHero[player] : nullptr;
    return unit ? unit->hitPoints() : -1;
}
int RuleServices::heroEffectStrength(int, int) { return -1; }
int RuleServices::heroDiscount(int) { return 0; }
bool RuleServices::isComputerPlayer(int player) {
    return net::validSide(player) && net::computerSideFlags()[static_cast<size_t>(player)] != 0;
}
bool RuleServices::noItemsOption() { return core::advancedOptions().noItems != 0; }
int RuleServices::campaignBonus(int, int, int) { return 0; }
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
    if (!entry) return;
    const bool guaranteed = (entry->sendMode & net::kModeGuaranteed) != 0;
    world::unitServices().sendCommand(static_cast<uint16_t>(code), payload.data(), static_cast<uint32_t>(payload.size()),
                                      guaranteed);
}
void RuleServices::announce(int) {}
void RuleServices::showText(int) {}
void RuleServices::requestCriticalSound(int32_t) {}
void RuleServices::rebuildSideHero(int) {}
void RuleServices::researchObjectEffect(int, uint32_t code) {
    // The map-revealing research of the local player lifts the fog for the rest of the game.
    if (code == makeTypeCode("PFAR")) view::revealWholeMap();
}
void RuleServices::summonUnit(int player, uint32_t code, int32_t buildingId) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* object = registry ? registry->findObject(buildingId) : nullptr;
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
    for (int r = 0; r < 4; ++r) {
        income[r] = 0;
        limits[r] = 1000;
    }
}
void RuleServices::sendMineStocks() { net::sendMineAmounts(); }
uint32_t RuleServices::realTime() { return platform::timeGetTime(); }

namespace {
RuleServices*& installed() {
    static RuleServices* services = nullptr;
    return services;
}
}  // namespace

RuleServices& ruleServices() {
    static RuleServices fallback;
    return installed() ? *installed() : fallback;
}
void setRuleServices(RuleServices* services) { installed() = services; }

}  // namespace rules
