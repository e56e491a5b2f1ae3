// The command card's building buttons and the production lists.
//
// Payments go out as command 510 for the side (resource word 2 unless another is named), spawned
// units as command 250 to the host, effects as command 503; every handler pays from the word it
// tested, and a refusal is the announcer's event 20 (17 for resource word 0). Each rate-limited
// handler keeps one timestamp of real milliseconds, taken before the resource test, so a refused
// press starts the wait too; the spawn buttons look at the army room first, and a press without
// room starts none.
#include "ui/building_card_actions.h"

#include <algorithm>
#include <initializer_list>

#include "audio/announcer.h"
#include "core/revision.h"
#include "core/settings.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/type_requirements.h"
#include "spells/effect_command.h"
#include "ui/card_commands.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/mouse_schemes.h"
#include "view/weather.h"
#include "view/world_effects.h"
#include "world/build_options.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

using rules::TypeCode;
using world::Building;
using world::GameObject;
using world::Unit;

// Turns presses on the command card into checks on the selected building, a payment and a command
// or window, and tells the card builder which buttons apply. Handlers act for the local side
// through the selection's first object, while the paying routines take a building and charge its
// own side. Those routines test neither stock nor waiting time, so a caller must do that first.
// The shared state is one timer per rate-limited button and the single production list that the
// building window reads.
constexpr int kRefusal = 20;
constexpr int kRefusalWord0 = 17;
constexpr int kTutorialPopup = 13;
constexpr int kBuildingWindowMode = 0;

constexpr int kWord0 = 0;
constexpr int kWord2 = 2;

// The spawn buttons.
constexpr int kMostABBX = 10;
// The price is per unit, so a full group of 10 costs 250 and a smaller one proportionally less.
constexpr int kABBXCost = 25;
constexpr int kMostAVBX = 8;
constexpr int kAVBXCost = 30;
constexpr uint32_t kGroupSpawnGap = 3000;
constexpr uint32_t kButtonGap = 1000;
constexpr uint8_t kSpawnPlain = 0;
constexpr uint8_t kSpawnMarked = 1;

// The daylight spells: price, and the lowest stock that allows it is the price itself.
constexpr int kDaylightAPrice = 40;
constexpr int kDaylightBPrice = 100;
constexpr int kDaylightCPrice = 80;
constexpr int16_t kDaylightAction = 4;
constexpr int16_t kNightfallClearSky = 0;
constexpr int16_t kDaybreakClearSky = 2;
constexpr int16_t kDaybreakLightRain = 3;
constexpr int16_t kNightfallStorm = 4;
constexpr int16_t kDaybreakStorm = 5;
constexpr uint8_t kAbilitySpellKey = 255;

// The building powers.
constexpr int kBPCAPrice = 200;
constexpr int kBKGPrice = 1000;
constexpr int kBPSSPrice = 200;
constexpr int kBKRPrice = 500;
constexpr int kBKLPrice = 750;
constexpr int kBPHPrice = 400;
constexpr int kBPHDiscountedPrice = 300;
// The missile power: hostile living units carrying type flag bit 27 within 15 tiles, each shot
// at with an "EMM2" of damage 50 and damage kind 4.
constexpr uint8_t kMissileSpellKey = 15;
constexpr uint8_t kMissileRadius = 15;
constexpr int16_t kMissileAction = 16;
constexpr int16_t kMissileDamage = 50;
constexpr int16_t kMissileDamageKind = 4;
constexpr uint32_t kMissileTargetFlags = 0x8000000;
constexpr uint8_t kHostileOnly = 2;
constexpr uint8_t kUnitsOnly = 1;
constexpr uint8_t kLivingOnly = 4;

// The exchange: 50 %, plus the scaled value of the hero's skill 63, at most 90 %.
constexpr int kExchangeBaseRate = 50;
constexpr int kExchangeMostRate = 90;
constexpr int kExchangeSkill = 63;

// "AEBX" merges: how far apart the four may stand.
constexpr int kMergeCount = 4;
constexpr int kMergeSpan = 30;

// The unit flags of the conversion tests.
constexpr uint32_t kConvertibleFlag = 0x10000;
constexpr uint32_t kConvertBarredFlags = 0x4 | 0x2000;
constexpr uint32_t kConvertBBarredFlag = 0x800;

// Each button has its own timer, so waiting on one does not hold up another. A timer added here
// must also go into resetBuildingCardTimers, or it keeps its timestamp into a new game.
RateLimit abbxTimer, avbxTimer, aukxTimer, auxxTimer, aaduTimer;
RateLimit bpcaTimer, bkgTimer, bpssTimer, bkrTimer, bklTimer, bphTimer;
RateLimit idleWorkerErrorTimer;

// The building window's list (the window reads it while it is open).
ProductionList windowList;

TypeCode code(const char* text) { return rules::makeTypeCode(text); }
int localSide() { return static_cast<int>(net::localSide()); }
int localRace() { return game::playerRace(localSide()); }
bool owns(const char* upgrade) { return rules::hasUpgrade(localSide(), code(upgrade)) != 0; }
// The same query as in owns, but the number itself is kept because the building powers take it as
// their level; 0 means the side does not have the upgrade.
int upgradeLevel(int side, const char* family) { return rules::hasUpgrade(side, code(family)); }
int resourceWord(int side, int word) { return game::playerResources(side)[word]; }
uint32_t nowMs() { return platform::timeGetTime(); }

// Null while no world is loaded, so callers must test the result before walking the selection or
// reading army counts.
world::ObjectRegistry* registry() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->registry() : nullptr;
}

// The kind is tested before the cast, so null or an object of another kind gives null instead of a
// wrongly typed pointer.
Building* asBuilding(GameObject* object) {
    return object && object->kind == world::kBuilding ? static_cast<Building*>(object) : nullptr;
}

GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

// The selection's first object when it is a building of the local side (finished unless
// `underConstructionToo`).
Building* ownBuilding(bool underConstructionToo = false) {
    // Only the head of the selection counts; further selected objects are ignored even when they
    // are buildings of the local side.
    Building* building = asBuilding(firstSelected());
    if (!building || building->side != localSide()) return nullptr;
    if (building->underConstruction && !underConstructionToo) return nullptr;
    return building;
}

bool codeIn(const Building& building, std::initializer_list<const char*> codes) {
    const TypeCode c = building.code();
    for (const char* text : codes)
        if (c == code(text)) return true;
    return false;
}

// A family member "XXX0"-"XXX4" of the family of `family`.
bool inFamily(const Building& building, const char* family) {
    const TypeCode c = building.code();
    // The level found in the building's code is used to rebuild the member of the wanted family,
    // and the two are compared. For "BKG3" against "BKG0" the level is 3, the rebuilt code is
    // "BKG3" and the test passes; a "BKU3" also has level 3 but differs from it. A negative level
    // means no family member and fails before familyMember is asked.
    const int level = rules::familyLevel(c);
    return level >= 0 && rules::familyMember(code(family), level) == c;
}

bool ownBuildingIn(std::initializer_list<const char*> codes, bool underConstructionToo = false) {
    const Building* building = ownBuilding(underConstructionToo);
    return building && codeIn(*building, codes);
}

bool ownBuildingOfFamily(const char* family, bool underConstructionToo = false) {
    const Building* building = ownBuilding(underConstructionToo);
    return building && inFamily(*building, family);
}

void clickSound() { net::playServices().playInterfaceClick(); }
void setPanelMode(int mode) { net::playServices().setPanelMode(mode); }
// The card refilled for the panel's mode, forgetting the hovered and pressed button.
void rebuildCard() {
    if (ControlPanel* panel = controlPanel())
        rebuildCommandCard(*panel, true);
    else
        refreshCommandCard(false);
}
void refuse(int event = kRefusal) { audio::announce(event); }
void errorSound() { net::playServices().playSoundFile("Error.wav", core::preferences().overallVolume); }

// Only the tutorial popup is closed; a popup of another kind stays open.
void closeTutorialPopup() {
    net::PlayServices& play = net::playServices();
    if (play.openPopupKind() == kTutorialPopup) play.closePopup();
}

// The army room of the local side: limit minus count.
int armyRoom() {
    const world::ObjectRegistry* r = registry();
    const int side = localSide();
    // No world or an invalid side counts as no room, which makes the spawn handlers stop before
    // they start a wait or pay. The side is checked before it indexes the two arrays.
    if (!r || !world::ObjectRegistry::validSide(side)) return 0;
    return r->armyLimit[side] - r->armySize[side];
}

// Sends one command per unit, all for the same exit tile, which is looked up once. The units
// belong to the building's side.
void spawnAtExit(const Building& building, TypeCode unitCode, int count, uint8_t lastByte) {
    int x = 0, y = 0;
    building.exitTile(x, y);
    for (int i = 0; i < count; ++i) sendSpawnUnit(building.side, unitCode, x, y, lastByte);
}

// The group spawns: up to `most` units for `price` each from resource word 0.
void spawnGroup(RateLimit& timer, int most, int price, const char* unitCode,
                std::initializer_list<const char*> buildings) {
    // Over the army limit the room is negative: nothing is spawned, nothing paid and no wait
    // starts.
    const int n = std::min(most, armyRoom());
    // With a limit of 100 and 93 units, room is 7, so a group of at most 10 becomes 7 units and at
    // a price of 25 needs 175. The group shrinks to the army room but not to the stock: with 174
    // the whole press is refused.
    if (n <= 0) return;
    if (!timer.ready(nowMs(), kGroupSpawnGap)) return;
    const int side = localSide();
    if (resourceWord(side, kWord0) < price * n) {
        refuse(kRefusalWord0);
        return;
    }
    // The building is checked before the payment, so a selection that no longer fits costs
    // nothing, though the wait has already begun.
    Building* building = ownBuilding();
    if (!building || !codeIn(*building, buildings)) return;
    payResources(side, price * n, kWord0);
    spawnAtExit(*building, code(unitCode), n, kSpawnPlain);
    net::playServices().requestFullRedraw();
}

// The single spawns: one unit for `price` from resource word 2.
void spawnOne(RateLimit& timer, int price, const char* unitCode, const char* buildingCode) {
    // The order is the same as in spawnGroup: room, wait, stock, building, and only then payment
    // and spawn. Moving the payment up would charge for presses that spawn nothing.
    if (armyRoom() < 1) return;
    if (!timer.ready(nowMs(), kButtonGap)) return;
    const int side = localSide();
    if (resourceWord(side, kWord2) < price) {
        refuse();
        return;
    }
    Building* building = ownBuilding();
    if (!building || building->code() != code(buildingCode)) return;
    payResources(side, price, kWord2);
    spawnAtExit(*building, code(unitCode), 1, kSpawnMarked);
    setPanelMode(kModeBuilding);
}

bool isPrecipitating() {
    const view::WorldEffects* effects = view::worldEffects();
    // Without world effects there is no weather to ask, and the answer is no.
    return effects && effects->weather().isPrecipitating();
}

// The fields shared by this file's effect commands: the building as caster, its side, resolution
// on the host and no tint. The caller must still set the spell key, the action and its values
// before sending.
spells::EffectCommand effectFrom(const Building& building) {
    spells::EffectCommand command;
    command.casterId = static_cast<int16_t>(building.id);
    command.casterSide = static_cast<uint8_t>(building.side);
    command.resolveOnHost = 1;
    command.tint = spells::kNoTint;
    return command;
}

void castDaylightChange(int price, int16_t mode) {
    const int side = localSide();
    // The daylight spells have no timer, so a second press is held back only by the stock and the
    // selection. Both are tested before the payment; a refusal leaves the panel mode unchanged and
    // plays no click.
    if (resourceWord(side, kWord2) < price) {
        refuse();
        return;
    }
    Building* building = ownBuilding();
    if (!building) return;
    payResources(side, price, kWord2);
    spells::EffectCommand command = effectFrom(*building);
    command.spellKey = kAbilitySpellKey;
    command.casterVisual = code("EZ19");
    command.action = kDaylightAction;
    // The mode is the only thing that tells the three daylight buttons apart on the receiving end;
    // caster, key, visual and action are the same for all.
    command.values[0] = mode;
    sendEffectCommand(command);
    clickSound();
    setPanelMode(kModeBuilding);
}

// After a building power was used from its button.
void afterPower() {
    // The panel mode has to be set before the card is rebuilt, because the card is filled for the
    // mode in force at that moment.
    setPanelMode(kModeBuilding);
    rebuildCard();
    gameScreenServices().clearHoverObject();
}

void fillSlot(ProductionSlot& slot, uint8_t kind, TypeCode typeCode, const int16_t cost[4], int32_t time) {
    // The slot is reset first, so a mark left from an earlier entry does not carry over to the new
    // one.
    slot = ProductionSlot{};
    slot.inUse = 1;
    slot.kind = kind;
    slot.code = static_cast<int32_t>(typeCode);
    std::copy(cost, cost + 4, slot.cost.begin());
    slot.time = time;
}

// Options are packed from slot 0 in the order the unit reports them, unlike buildProductionList,
// where an entry keeps its table position. Codes, costs and times come straight from the options,
// with no typeCost query.
void gatherUnitProduction(Unit& unit, int kind, ProductionList& list) {
    list = ProductionList{};
    list.objectId = unit.id;
    list.object = &unit;
    world::BuildOption options[world::kBuildOptionSlots];
    // The list has nine slots whatever the unit reports.
    const int count = std::clamp<int>(unit.buildOptions(kind, options, true), 0, kProductionSlots);
    for (int i = 0; i < count; ++i)
        fillSlot(list.slots[static_cast<size_t>(i)], kProduceUnitOption, options[i].code, options[i].cost, options[i].time);
}

bool raceWithBuilding(int race, bool passes) { return localRace() == race && passes; }

}  // namespace

// ---- production lists

void buildProductionList(world::Building& building, ProductionList& list) {
    // Clearing the whole list first is what leaves skipped positions empty. Race and permissions
    // come from the building's own side, not the local one.
    list = ProductionList{};
    list.objectId = building.id;
    list.object = &building;
    const int side = building.side;
    const int race = game::playerRace(side);
    const int cap = rules::buildLevelLimit();
    const TypeCode buildingCode = building.code();
    for (int slot = 0; slot < kProductionSlots; ++slot) {
        const TypeCode entry = rules::productionSlotCode(race, buildingCode, slot);
        // A position without an entry, or with one the side may not produce yet, stays blank and
        // the later ones do not move up. If only slots 0 and 4 pass, the list has a gap at 1 to 3.
        if (entry == 0) continue;
        if (!rules::productionAllowed(side, entry, cap, rules::productionSlotLevel(race, buildingCode, slot))) continue;
        // The first letter of the code picks the kind, so an entry starting with "A" becomes a
        // unit and one starting with "B" a building.
        setProductionSlot(slot, rules::typeCodeLetter(entry, 0), side, entry, list);
    }
}

void setProductionSlot(int i, char letter, int side, rules::TypeCode typeCode, ProductionList& list) {
    // An index outside 0 to 8 is ignored and the list stays as it was.
    if (i < 0 || i >= kProductionSlots) return;
    ProductionSlot& slot = list.slots[static_cast<size_t>(i)];
    uint8_t kind = 0;
    switch (letter) {
        case 'A': kind = kProduceUnit; break;
        case 'B': kind = kProduceBuilding; break;
        case 'P': kind = kProduceResearchP; break;
        case 'R': kind = kProduceResearchR; break;
        default: slot = ProductionSlot{}; return;
    }
    rules::CostRecord cost;
    rules::CostQuery query;
    query.code = typeCode;
    query.player = static_cast<int16_t>(side);
    query.record = &cost;
    // typeCost writes its answer through the record pointer, so the local record must outlive the
    // call and is read only after it.
    rules::typeCost(query);
    fillSlot(slot, kind, typeCode, cost.costs, cost.time);
}

void gatherUnitProductionA(world::Unit& unit, ProductionList& list) { gatherUnitProduction(unit, 2, list); }
void gatherUnitProductionB(world::Unit& unit, ProductionList& list) { gatherUnitProduction(unit, 4, list); }
void gatherUnitProductionC(world::Unit& unit, ProductionList& list) { gatherUnitProduction(unit, 8, list); }

// ---- handlers

void cancelBuildingWork(int) {
    // Unfinished buildings are accepted here, since calling off the construction is one of the
    // jobs of this button. Then only the builder is released; production and the tower's target
    // are handled for finished buildings alone, while a running conversion is cancelled in either
    // case.
    if (Building* building = ownBuilding(true)) {
        if (building->underConstruction) {
            building->releaseBuilder();
        } else {
            if (building->isProducing() || !building->productionQueue.empty()) building->cancelProduction();
            // A target the player gave the tower is let go.
            building->stopTowerAttack();
        }
        if (building->converting) building->cancelConversion();
    }
    clickSound();
    // The panel mode is worked out again from the selection before the card is rebuilt, and this
    // happens even when no own building was selected.
    net::playServices().resetPanelModeFromSelection();
    rebuildCard();
}

void openBuildingWindow(int) {
    clickSound();
    setPanelMode(kModeBuilding);
    Building* building = asBuilding(firstSelected());
    // A building in conversion gets no window, but the click and the switch to building mode have
    // already happened by then.
    if (!building || building->converting) return;
    closeTutorialPopup();
    // The list is filled before the window opens on it. It lives at file level because a local one
    // would be gone when this handler returns while the window still reads it.
    buildProductionList(*building, windowList);
    cardServices().openBuildingWindowOn(windowList, kBuildingWindowMode);
    rebuildCard();
}

void pickRallyPoint(int) {
    clickSound();
    setPanelMode(kModePick);
    setPointerMode(kPointerRallyPick, 0, 0, 0, 0);
    rebuildCard();
}

void selectBuilder(int) {
    Building* building = ownBuilding(true);
    // The builder is tested as well as the construction state, since a building may be unfinished
    // with nobody working on it.
    if (building && building->underConstruction && building->builder) building->builder->selectAlone(true);
}

void startKeepConversion(int) {
    Building* building = ownBuilding();
    // Only a progress of 0 starts the conversion, so pressing again once it has advanced does not
    // restart it.
    if (building && building->conversionProgress() == 0) building->startConversion();
}

void selectNextIdleWorker(int) {
    world::ObjectRegistry* r = registry();
    const int side = localSide();
    if (!r || !world::ObjectRegistry::validSide(side)) return;
    // A worker qualifies only when it is a unit of this side, idle, not inside anything, has hit
    // points left and a carrier kind other than 0. The kind is tested before the cast to Unit.
    const auto idleWorker = [side](GameObject* o) {
        if (!o || o->kind != world::kUnit || o->side != side) return false;
        const Unit& unit = static_cast<const Unit&>(*o);
        return unit.lifeState == world::kLifeIdle && !unit.inside && unit.hitPoints() > 0 && unit.carrierKind() != 0;
    };
    GameObject* head = r->sideList(side);
    GameObject* current = r->firstObject();
    // The walk starts just after the selected object, so repeated presses step through the
    // workers. With A, B and C in the list and B selected, the order is C, A, B; B comes last, so
    // a lone idle worker is found again. A selection outside this side's list starts at the head,
    // and then the second loop has nothing left to visit.
    GameObject* start = current && current->side == side && current->inSideList ? current->sideNext : head;
    GameObject* found = nullptr;
    for (GameObject* o = start; o && !found; o = o->sideNext)
        if (idleWorker(o)) found = o;
    // Once round from the head up to where the walk began.
    for (GameObject* o = head; o && o != start && !found; o = o->sideNext)
        if (idleWorker(o)) found = o;
    if (!found) {
        // The timer limits only the error sound; a successful search is never delayed by it.
        if (idleWorkerErrorTimer.ready(nowMs(), kButtonGap)) errorSound();
        return;
    }
    Unit& unit = static_cast<Unit&>(*found);
    unit.selectAlone(true);
    net::playServices().centreViewOn(unit.tileX(), unit.tileY());
}

void openObjectInfo(int) {
    clickSound();
    setPanelMode(kModeBuilding);
    // Any selected object will do here, whatever its kind or side; with nothing selected the mode
    // still changes and the card is rebuilt.
    if (GameObject* object = firstSelected()) cardServices().openObjectInfoWindow(object);
    rebuildCard();
}

void ejectGarrison(int) {
    if (Building* building = ownBuilding()) building->sendEjectGarrison(-1, 0);
}

void spawnABBX(int) { spawnGroup(abbxTimer, kMostABBX, kABBXCost, "ABBX", {"BATC", "BPCG", "BAPR", "BPDU"}); }
void spawnAVBX(int) { spawnGroup(avbxTimer, kMostAVBX, kAVBXCost, "AVBX", {"BAS0", "BAS1", "BAS2"}); }

int exchangeRate() {
    const int skill = rules::heroSkillTotal(localSide(), kExchangeSkill, 1, true);
    if (skill <= 0) return kExchangeBaseRate;
    // A scaled skill value of 25 gives 75; one of 55 would give 105 and is cut to 90. Without the
    // skill the scaling is skipped and the rate is 50.
    return std::min(kExchangeMostRate, kExchangeBaseRate + rules::scaleSkillValue(kExchangeSkill, skill, 1));
}

void openExchange(int) {
    clickSound();
    setPanelMode(kModeBuilding);
    closeTutorialPopup();
    cardServices().openExchangeWindow(kExchangeTitleText, exchangeRate());
    rebuildCard();
}

void castDaylightChangeA(int) { castDaylightChange(kDaylightAPrice, kNightfallClearSky); }
void castDaylightChangeB(int) {
    // Precipitation picks mode 3 and dry weather mode 2; the price is 100 either way.
    castDaylightChange(kDaylightBPrice, isPrecipitating() ? kDaybreakLightRain : kDaybreakClearSky);
}
void castDaylightChangeC(int) {
    // The time of day is read at the press: mode 5 by day, mode 4 otherwise.
    castDaylightChange(kDaylightCPrice, net::playServices().isDay() ? kDaybreakStorm : kNightfallStorm);
}

void spawnAUKX(int) { spawnOne(aukxTimer, 125, "AUKX", "BPAH"); }
void spawnAUXX(int) { spawnOne(auxxTimer, 250, "AUXX", "BPAH"); }
void spawnAADU(int) { spawnOne(aaduTimer, 1000, "AADU", "BPDC"); }

void buttonBPCAAbility(int) {
    Building* building = ownBuilding();
    // The building is tested before the timer, so a press without a finished building of the local
    // side starts no wait. Swapping the two would let such a press block the next valid one for a
    // second.
    if (!building || !bpcaTimer.ready(nowMs(), kButtonGap)) return;
    if (resourceWord(localSide(), kWord2) < kBPCAPrice) {
        refuse();
        return;
    }
    // Targets are looked for before the payment, so a press with none nearby costs nothing and
    // only sounds the error. The wait has started all the same.
    if (!cardServices().abilityTargetsNear(*building)) {
        errorSound();
        return;
    }
    useBPCAAbility(*building);
    afterPower();
}

void buttonBKGAbility(int) {
    Building* building = ownBuilding();
    if (!building || !bkgTimer.ready(nowMs(), kButtonGap)) return;
    if (resourceWord(localSide(), kWord2) < kBKGPrice) {
        refuse();
        return;
    }
    // The same order as for "BPCA", but with the wider query abilityTargetsNearAny.
    if (!cardServices().abilityTargetsNearAny(*building)) {
        errorSound();
        return;
    }
    useBKGAbility(*building);
    afterPower();
}

void buttonBPSSAbility(int) {
    Building* building = ownBuilding();
    if (!building || !bpssTimer.ready(nowMs(), kButtonGap)) return;
    if (resourceWord(localSide(), kWord2) < kBPSSPrice) {
        refuse();
        return;
    }
    // No search for targets comes before this one; with enough stock the price is paid and the
    // routine runs.
    useBPSSAbility(*building);
    afterPower();
}

void buttonBKRAbility(int) {
    Building* building = ownBuilding();
    if (!building || !bkrTimer.ready(nowMs(), kButtonGap)) return;
    const int side = localSide();
    if (resourceWord(side, kWord2) < kBKRPrice) {
        refuse();
        return;
    }
    // This power has no separate paying routine, so the payment and the ability call stand here. A
    // caller other than the button would have to repeat both.
    payResources(side, kBKRPrice, kWord2);
    cardServices().runAbility(AbilityRoutine::depleteTargetStock, building, upgradeLevel(side, "PFAX"));
    afterPower();
}

void buttonBKLAbility(int) {
    Building* building = ownBuilding();
    if (!building || !bklTimer.ready(nowMs(), kButtonGap)) return;
    // This power is priced in resource word 0, so the test, the refusal event and the payment in
    // useBKLAbility must all stay on that word.
    if (resourceWord(localSide(), kWord0) < kBKLPrice) {
        refuse(kRefusalWord0);
        return;
    }
    useBKLAbility(*building);
    afterPower();
}

void buttonBPHAbility(int) {
    Building* building = ownBuilding(true);
    if (!building || !bphTimer.ready(nowMs(), kButtonGap)) return;
    // The stock is tested against the full 400, which also covers the lower price that
    // useBPHAbility may charge.
    if (resourceWord(localSide(), kWord2) < kBPHPrice) {
        refuse();
        return;
    }
    useBPHAbility(*building);
    clickSound();
    setPanelMode(kModeBuilding);
}

// ---- the paying routines

void useBPCAAbility(world::Building& building) {
    // The payment goes out before the effect command and is not taken back if the missiles find no
    // target, so the button searches beforehand.
    payResources(building.side, kBPCAPrice, kWord2);
    spells::EffectCommand command = effectFrom(building);
    command.spellKey = kMissileSpellKey;
    command.radius = kMissileRadius;
    command.sideFilter = kHostileOnly;
    command.kindFilter = kUnitsOnly;
    command.hpFilter = kLivingOnly;
    command.requireFlags = kMissileTargetFlags;
    command.action = kMissileAction;
    command.values[0] = kMissileDamage;
    command.values[1] = kMissileDamageKind;
    command.typeCode = code("EMM2");
    sendEffectCommand(command);
}

void useBPHAbility(world::Building& building) {
    // Computer players pay the lower price.
    const int price = game::isComputerSlot(building.side) ? kBPHDiscountedPrice : kBPHPrice;
    payResources(building.side, price, kWord2);
    cardServices().runAbility(AbilityRoutine::abilityEffectEZ11, &building, 1);
}

void useBKGAbility(world::Building& building) {
    payResources(building.side, kBKGPrice, kWord2);
    // The level is that of the building's side, not the local one. It can be 0, because
    // canUseBKGAbility also admits race 15 without "PCNX".
    cardServices().runAbility(AbilityRoutine::castSpell99, &building, upgradeLevel(building.side, "PCNX"));
}

void useBPSSAbility(world::Building& building) {
    payResources(building.side, kBPSSPrice, kWord2);
    cardServices().runAbility(AbilityRoutine::raiseUnitsFromCorpses, &building, 1);
}

void useBKLAbility(world::Building& building) {
    payResources(building.side, kBKLPrice, kWord0);
    // The level may be 0 here too: canUseBKLAbility asks for the race and the building but not for
    // "PCWR".
    cardServices().runAbility(AbilityRoutine::scatterEffectMissiles, &building, upgradeLevel(building.side, "PCWR"));
}

// ---- availability tests

bool isOwnFinishedBAGR(const world::GameObject* object) {
    // Tests the object it is handed, not the selection. The side must be the local one, which is
    // why the local race can stand for the owner's race below.
    if (!object || object->kind != world::kBuilding || object->side != localSide()) return false;
    const Building& building = static_cast<const Building&>(*object);
    const int race = localRace();
    return !building.underConstruction && building.code() == code("BAGR") && (race == 2 || race == 8);
}

bool canSpawnABBX() { return ownBuildingIn({"BATC", "BPCG", "BAPR", "BPDU"}); }
bool canSpawnAVBX() { return ownBuildingIn({"BAS0", "BAS1", "BAS2"}); }

bool canUseBPHAbility() {
    const int race = localRace();
    // Either the race or the upgrade is enough, but the building is required in both cases; the
    // parentheses keep the "or" from bypassing it.
    return ownBuildingIn({"BPHE", "BPHO"}) && (race == 6 || race == 7 || owns("PELC"));
}

bool canUseBPCAAbility() {
    const int race = localRace();
    return ownBuildingIn({"BPCA", "BPMT"}, true) && (race == 0 || race == 6 || owns("PHOL"));
}

bool canUseBKGAbility() { return ownBuildingOfFamily("BKG0", true) && (localRace() == 15 || owns("PCNX")); }
bool canUseBPSSAbility() { return ownBuildingIn({"BPSS"}, true) && (localRace() == 0 || owns("PSWS")); }

bool powerBuildingOfRace() {
    const int race = localRace();
    // Races other than 0, 6 and 13 pass before the selection is looked at, so a true result does
    // not mean that a building is selected.
    if (race != 0 && race != 6 && race != 13) return true;
    const Building* building = ownBuilding();
    return building && (inFamily(*building, "BKL0") || codeIn(*building, {"BPCA", "BPMT"}));
}

bool canUseBKLAbility() { return raceWithBuilding(13, ownBuildingOfFamily("BKL0")); }
bool raceBKUBuilding() { return raceWithBuilding(2, ownBuildingOfFamily("BKU0")); }
bool raceBWLBuilding() { return raceWithBuilding(11, ownBuildingIn({"BWL0", "BWL1"})); }
// Here the upgrade is needed in addition to race 14, not in place of it as in the tests for "BPCA"
// or "BKG0".
bool canUseBKRAbility() { return raceWithBuilding(14, owns("PFAX") && ownBuildingOfFamily("BKR0")); }
bool canSpawnAtBPAH() { return raceWithBuilding(10, ownBuildingIn({"BPAH"})); }
bool canSpawnAADU() {
    if (core::revision().id == core::RevisionId::Earlier) return false;
    return raceWithBuilding(18, ownBuildingIn({"BPDC"}));
}

bool tradingPostAvailable() {
    struct TradingPost {
        const char* code;
        int race;
    };
    static constexpr TradingPost kPosts[] = {{"BPMA", 0}, {"BPQM", 12}, {"BPMI", 3},  {"BPTP", 1},
                                             {"BPHS", 7}, {"BPTR", 10}, {"BPME", 6}, {"BPHP", 18}};
    const Building* building = ownBuilding();
    if (!building) return false;
    // The upgrade lifts only the race condition; the building must still be in the table. Race 0
    // with "BPQM" passes only with "PTRA", race 12 without it.
    const bool anyRace = owns("PTRA");
    const int race = localRace();
    for (const TradingPost& post : kPosts)
        if (building->code() == code(post.code) && (anyRace || race == post.race)) return true;
    return false;
}

bool canMergeAEBX() {
    const world::ObjectRegistry* r = registry();
    // The count is a minimum, so more than four may be selected. It also keeps an empty selection
    // from passing with both spans at 0.
    if (!r || r->countObjects() < kMergeCount) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (GameObject* o = r->firstObject(); o; o = o->selNext) {
        // One object that is no unit, has no figure or is of another type fails the whole
        // selection.
        if (o->kind != world::kUnit || !o->figure || o->figure->code != code("AEBX")) return false;
        const Unit& unit = static_cast<const Unit&>(*o);
        const int x = unit.tileX(), y = unit.tileY();
        // The first unit sets all four bounds; starting from 0 would stretch the box to the map's
        // origin.
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The spread is measured per axis over the whole group, not between neighbours. Columns 10 to
    // 40 span 30 and pass, 10 to 41 do not.
    return maxX - minX <= kMergeSpan && maxY - minY <= kMergeSpan;
}

namespace {
bool convertible(const Unit& unit, uint32_t barred) {
    // Flags 0x10800 show the difference between the two tests: A passes because 0x2004 is not
    // touched, B fails on 0x800. An empty first character of the name means the unit has no name
    // of its own.
    return (unit.armyFlags & kConvertibleFlag) && !(unit.armyFlags & barred) && !unit.isHero() && unit.stats.name[0] == 0;
}
}  // namespace

bool canConvertA(const world::Unit& unit) { return convertible(unit, kConvertBarredFlags); }
bool canConvertB(const world::Unit& unit) { return convertible(unit, kConvertBarredFlags | kConvertBBarredFlag); }

void resetBuildingCardTimers() {
    for (RateLimit* timer : {&abbxTimer, &avbxTimer, &aukxTimer, &auxxTimer, &aaduTimer, &bpcaTimer, &bkgTimer,
                             &bpssTimer, &bkrTimer, &bklTimer, &bphTimer, &idleWorkerErrorTimer})
        timer->reset();
}

}  // namespace ui
