// The command card: its buttons and their presses, and the builder that fills the nine buttons
// for the panel mode and the selection. The rule rows (building powers, transformations, mana
// abilities) are the tables of card_tables.cpp.
#include "ui/command_card.h"

#include <array>
#include <cstddef>
#include <span>

#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "ui/building_card_actions.h"
#include "ui/card_services.h"
#include "ui/card_tables.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/mouse_schemes.h"
#include "ui/ui_revision.h"
#include "ui/unit_card_actions.h"
#include "view/game_view.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"
#include "view/weather.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/map_orders.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {

namespace {
// The one card that builders write and presses and hit tests read. Handlers may rebuild it while
// they run.
CommandCard card;

// Does nothing without a trigger set. The press functions call it after the handler, so triggers
// see the handler's effects.
void fireTrigger(int16_t icon) {
    GameScreenServices& services = gameScreenServices();
    if (services.triggerSetExists()) services.fireKeyTrigger(icon);
}
}  // namespace

CommandCard& commandCard() { return card; }

// Resets the whole structure, including abilityButtonMode; emptyCard below blanks the buttons
// only.
void clearCommandCard() { card = CommandCard{}; }

// A position outside the card is ignored without a report.
void setCardButton(int position, CardHandler handler, int16_t icon, bool enabled) {
    if (position < 0 || position >= kCardButtons) return;
    card.buttons[static_cast<std::size_t>(position)] = CardButton{handler, icon, static_cast<uint8_t>(enabled ? 1 : 0)};
}

bool pressCardButtonAt(int position) {
    if (position < 0 || position >= kCardButtons) return false;
    // In this mode the buttons' own handlers are bypassed, and the press counts as handled
    // whatever the service does with it.
    if (card.abilityButtonMode) {
        cardServices().pressAbilityButton(position);
        return true;
    }
    // A copy, because the handler may rebuild the card: through a reference, the trigger below
    // would fire with the icon of whatever button now stands there.
    const CardButton button = card.buttons[static_cast<std::size_t>(position)];
    if (!button.handler || !button.enabled) return false;
    button.handler(position);
    fireTrigger(button.icon);
    return true;
}

bool pressCardButtonByIcon(int16_t icon) {
    for (int position = 0; position < kCardButtons; ++position) {
        const CardButton button = card.buttons[static_cast<std::size_t>(position)];
        if (button.icon != icon || !button.enabled) continue;
        // An enabled button without a handler still counts as a press, but runs nothing and fires
        // no trigger; pressCardButtonAt answers false for the same button.
        if (!button.handler) return true;
        button.handler(position);
        fireTrigger(icon);
        return true;
    }
    return false;
}

// ---- the builder

namespace {

using rules::TypeCode;
using world::Building;
using world::GameObject;
using world::Unit;

constexpr int kCardPitch = 45;
constexpr int kCardColumns = 3;
constexpr int kAbilityRowFirst = 6;
constexpr int kAbilityRowSize = 3;
constexpr int kBuildingWindowPopup = 1;
constexpr int kGameOverPopup = 12;
constexpr int kResources = 4;
// The build options' extra button hides when both of these game option switches are set.
constexpr int kOptionSwitchT = 37;
constexpr int kOptionSwitchW = 39;

// Icons of the fixed buttons.
enum : int16_t {
    // These numbers are more than pictures: pressCardButtonByIcon finds a button by them and
    // fireTrigger passes them on. They must be positive, as cardButtonAt takes an icon of 0 or
    // less for an empty place.
    kIconStop = 1,
    kIconMove = 2,
    kIconAttack = 3,
    kIconWaypoints = 4,
    kIconProfileTarget = 5,
    kIconConvert = 6,
    kIconRecruit = 7,
    kIconSpellBook = 8,
    kIconCombineFour = 13,
    kIconCancel = 16,
    kIconRepair = 17,
    kIconFormations = 18,
    kIconRallyPoint = 19,
    kIconPickList = 21,
    kIconBrew = 22,
    kIconGroupEffectA = 26,
    kIconSelectBuilder = 27,
    kIconNextIdleWorker = 28,
    kIconBuildOptions = 31,
    kIconEjectGarrison = 32,
    kIconBuildOptionsExtra = 33,
    // The formation card adds the positions 0 to 7 to this value, so 34 to 41 are all taken and
    // the next icon starts at 42.
    kIconFirstFormation = 34,
    kIconNextFormation = 42,
    kIconPreviousFormation = 43,
    kIconTimedProfileEffect = 50,
    kIconGroupEffectB = 111,
};

TypeCode code(const char* text) { return rules::makeTypeCode(text); }

world::ObjectRegistry* registry() { return world::objectRegistry(); }

GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

Unit* asUnit(GameObject* object) {
    return object && object->kind == world::kUnit ? static_cast<Unit*>(object) : nullptr;
}

Building* asBuilding(GameObject* object) {
    return object && object->kind == world::kBuilding ? static_cast<Building*>(object) : nullptr;
}

TypeCode codeOf(const GameObject& object) { return object.figure ? object.figure->code : 0; }

int localSide() { return world::unitServices().localSide(); }
int localRace() { return game::playerRace(localSide()); }
// Null answers false, so a rule field where null means "nothing needed" must be tested for null
// before this is called.
bool owns(const char* upgrade) { return upgrade && rules::hasUpgrade(localSide(), code(upgrade)) != 0; }
int stock(int k) { return k >= 0 && k < kResources ? game::playerResources(localSide())[k] : 0; }

bool isDay() { return net::playServices().isDay(); }
bool isRaining() {
    // Without world effects it counts as not raining, so the `dry` condition holds and `dayOrRain`
    // rests on the day alone.
    const view::WorldEffects* effects = view::worldEffects();
    return effects && effects->weather().isPrecipitating();
}

bool armyRoom() {
    const world::ObjectRegistry* r = registry();
    const int side = localSide();
    if (!r || !world::ObjectRegistry::validSide(side)) return false;
    // Strictly below: with a limit of 100, an army of 99 has room and one of 100 has none.
    return r->armySize[side] < r->armyLimit[side];
}

// The four costs of `target` made from `source` for the local side (zeros when it has none).
std::array<int, kResources> costOf(TypeCode target, TypeCode source) {
    rules::CostRecord record;
    rules::CostQuery query;
    query.code = target;
    query.builder = source;
    query.player = static_cast<int16_t>(localSide());
    query.record = &record;
    std::array<int, kResources> costs{};
    // The costs are copied only when typeCost succeeds; otherwise the zeros stand and the callers'
    // comparisons ask for no stock.
    if (rules::typeCost(query))
        for (int k = 0; k < kResources; ++k) costs[static_cast<size_t>(k)] = record.costs[k];
    return costs;
}

void emptyCard() {
    for (int b = 0; b < kCardButtons; ++b) setCardButton(b, nullptr, 0, false);
}

// Modes 0, 1, 2 and above 7: the idle worker alone.
void fillNothingCard() {
    emptyCard();
    setCardButton(5, selectNextIdleWorker, kIconNextIdleWorker, true);
}

// The ability row: buttons 6-8 taken in order, at most three.
class AbilityRow {
public:
    // Blanks buttons 6 to 8 as soon as a row exists, so buttons of an earlier selection vanish
    // even if nothing is added. fillUnitsCard and fillOneUnitCard rely on this, as they don't
    // empty the card for an own selection.
    AbilityRow() {
        for (int b = kAbilityRowFirst; b < kCardButtons; ++b) setCardButton(b, nullptr, 0, false);
    }
    bool full() const { return count_ >= kAbilityRowSize; }
    int count() const { return count_; }
    // A fourth button is dropped silently, so the order of the add calls is the order of priority.
    void add(CardHandler handler, int16_t icon, bool enabled) {
        if (full()) return;
        setCardButton(kAbilityRowFirst + count_, handler, icon, enabled);
        ++count_;
    }

private:
    int count_ = 0;
};

// What one pass over the selection finds for the ability row.
struct SelectionFacts {
    // The flags about all units start true and are cleared by the first unit that fails; the
    // others start false and are set by one that qualifies. Objects that are not units are counted
    // and compared by type, but leave the unit flags alone.
    int count = 0;
    bool morphBlocked = false;
    bool canConvert = false;
    bool oneType = true;
    bool allEligibleA = true;
    bool allEligibleB = true;
    bool allMarked = true;
    bool frenzyTypes = false;
    TypeCode type = 0;
};

SelectionFacts gatherSelection(GameObject* first) {
    SelectionFacts facts;
    if (!first) return facts;
    facts.type = codeOf(*first);
    const int race = localRace();
    bool anyUnderEffect = false;
    bool allFrenzyA = true, allFrenzyB = true;
    for (GameObject* o = first; o; o = o->selNext) {
        ++facts.count;
        if (codeOf(*o) != facts.type) facts.oneType = false;
        Unit* unit = asUnit(o);
        if (!unit) continue;
        // One unit with a name in its stats is enough to keep the transformations off the card for
        // the entire selection.
        if (unit->stats.name[0] != 0) facts.morphBlocked = true;
        int seconds = 0, radius = 0;
        if (world::unitServices().conversionParams(*unit, seconds, radius)) facts.canConvert = true;
        if (!canConvertA(*unit)) facts.allEligibleA = false;
        if (!canConvertB(*unit)) facts.allEligibleB = false;
        if (!unit->timedStateAble) facts.allMarked = false;
        if (unit->profileEffectActive) anyUnderEffect = true;
        const TypeCode c = codeOf(*unit);
        if (c != code("ABIX") && c != code("ABGX")) allFrenzyA = false;
        if (c != code("AMIX") && c != code("AMNX")) allFrenzyB = false;
    }
    // A single unit already under the effect rules it out. The two types of a pair may be mixed:
    // ABIX with ABGX passes for race 3, although oneType is then false and the mixed row is built.
    facts.frenzyTypes = !anyUnderEffect && ((race == 3 && allFrenzyA) || (race == 4 && allFrenzyB));
    return facts;
}

// Some selected object of one of the row's codes with the row's mana.
bool manaRuleEnabled(const ManaRule& rule) {
    if (rule.upgrade && !owns(rule.upgrade)) return false;
    if (rule.mana <= 0) return true;
    // Ends up as the index of the last code listed, counted up to the first null. For the row
    // AKGX, AQSX, ASWM, ALBX it is 3.
    int last = 0;
    while (last + 1 < static_cast<int>(rule.codes.size()) && rule.codes[static_cast<size_t>(last + 1)]) ++last;
    for (int i = 0; i <= last; ++i) {
        if (!selectedTypeHasMana(code(rule.codes[static_cast<size_t>(i)]), rule.mana)) continue;
        // With that row, an AKGX holding 35 mana enables the button, while an ALBX holding 35
        // counts only if the side owns PBLE. A row with a single code skips this test, since its
        // index is 0.
        if (i == last && i > 0 && rule.lastCodeUpgrade && !owns(rule.lastCodeUpgrade)) continue;
        return true;
    }
    return false;
}

bool manaRuleApplies(const ManaRule& rule, TypeCode type, int race) {
    if (rule.currentOnly && earlierRevision()) return false;
    if (rule.race >= 0 && rule.race != race) return false;
    for (const char* c : rule.codes)
        if (c && code(c) == type) return true;
    return false;
}

// Finds the ability button whose key is `ability`. With no match it gives null; the button is
// still placed, but a press on it runs nothing.
CardHandler abilityHandlerFor(int ability) {
    for (int i = 0; i < kAbilityButtonCount; ++i)
        if (abilityButtonKey(i) == ability) return abilityButtonHandler(i);
    return nullptr;
}

// Only the target is compared, not the source, so this works as long as one target isn't reached
// from two sources by different handlers. The targets in the morph table are distinct.
CardHandler morphHandlerFor(TypeCode target) {
    for (int i = 0; i < kMorphButtonCount; ++i)
        if (morphButtonHandler(i) && morphButtonPair(i).target == target) return morphButtonHandler(i);
    return nullptr;
}

// Tests the upgrade, then the listed types, which must all be available, then the stock. The cost
// is multiplied by the number selected: at 30 apiece, four units need 120 in the row's stock, or
// in each of the four for kEveryStock.
bool morphEnabled(const MorphRule& rule, TypeCode type, int count) {
    if (rule.upgrade && !owns(rule.upgrade)) return false;
    for (const char* available : rule.available)
        if (available && !rules::isTypeAvailable(localSide(), code(available))) return false;
    const std::array<int, kResources> costs = costOf(code(rule.target), type);
    for (int k = 0; k < kResources; ++k) {
        if (rule.stock != kEveryStock && rule.stock != k) continue;
        if (stock(k) < costs[static_cast<size_t>(k)] * count) return false;
    }
    return true;
}

void addTransformations(AbilityRow& row, int race, TypeCode type, int count) {
    for (const MorphRule& rule : morphRules()) {
        if (row.full()) return;
        // Rows that don't match are skipped without using up a button; a match whose requirements
        // fail does take one, shown disabled.
        if (rule.race != race || code(rule.source) != type) continue;
        if (rule.currentOnly && earlierRevision()) continue;
        row.add(morphHandlerFor(code(rule.target)), rule.icon, morphEnabled(rule, type, count));
    }
}

void addBrew(AbilityRow& row, const SelectionFacts& facts, int race) {
    // Showing and enabling differ: race 1 sees the button without PDRU, but it is enabled only
    // with it and with 10 of stock 0 for each selected object, so 70 for seven.
    if ((owns("PDRU") || race == 1) && facts.allMarked)
        row.add(orderBrew, kIconBrew, owns("PDRU") && stock(0) >= 10 * facts.count);
}

void addGroupEffects(AbilityRow& row, const SelectionFacts& facts, int race) {
    // Same pattern as the brew, at 5 of stock 2 for each selected object: six need 30.
    if ((owns("PSAC") || race == 8) && facts.allEligibleA)
        row.add(sacrificeForAADE, kIconGroupEffectA, owns("PSAC") && stock(2) >= 5 * facts.count);
    if (earlierRevision()) return;
    if ((owns("PWER") || race == 19) && facts.allEligibleB)
        row.add(sacrificeForAIWX, kIconGroupEffectB, owns("PWER") && stock(2) >= 5 * facts.count);
}

void addMixedRow(AbilityRow& row, const SelectionFacts& facts, int race) {
    if (facts.canConvert) row.add(startConvertingAround, kIconConvert, true);
    addBrew(row, facts, race);
    addGroupEffects(row, facts, race);
    if (facts.frenzyTypes) row.add(grantProfileEffect, kIconTimedProfileEffect, owns("PFAN"));
    // The two rotations go in as a pair: with at most one button taken, two of the three places
    // are still free.
    if (row.count() <= 1) {
        row.add(rotateFormationRight, kIconNextFormation, true);
        row.add(rotateFormationLeft, kIconPreviousFormation, true);
    }
}

// Adds in order of priority: conversion, spell book, build options, transformations, mana
// abilities, brew, timed effect, group effects and the merge. Whatever comes after the third
// button is lost, so moving a block changes which buttons a crowded selection shows.
void addOneTypeRow(AbilityRow& row, const SelectionFacts& facts, int race, GameObject& first) {
    const TypeCode t = facts.type;
    Unit* unit = asUnit(&first);
    if (facts.canConvert) row.add(startConvertingAround, kIconConvert, true);
    if (facts.count == 1 && unit && unit->isHero()) {
        SpellBookRecord record;
        // The button is placed for any lone hero and enabled by the answer of spellBookContents;
        // the record is only scratch space for that call.
        row.add(openSelectionSpellBook, kIconSpellBook, spellBookContents(unit, &record));
    }
    if (facts.count == 1 && unit && world::unitKind50EntryValue(*unit) > 0) {
        // A limit of 0 leaves the build options visible but disabled.
        const int limit = rules::buildLevelLimit();
        row.add(openUnitProductionA, kIconBuildOptions, limit > 0);
        if (!unit->isHero() && t != code("AWJX") && t != code("AWKX")) {
            const bool bothSwitches =
                game::gameOptionByte(kOptionSwitchT) != 0 && game::gameOptionByte(kOptionSwitchW) != 0;
            row.add(openUnitProductionC, kIconBuildOptionsExtra, limit > 0 && !bothSwitches);
        }
    }
    // Races 2 and 18 are the ones the morph table has rows for; a row for another race would not
    // be reached until this test admits it.
    if (!facts.morphBlocked && (race == 2 || race == 18)) addTransformations(row, race, t, facts.count);
    for (const ManaRule& rule : manaRules()) {
        if (row.full()) break;
        if (!manaRuleApplies(rule, t, race)) continue;
        // An ability of 0 is a valid key, so the test is for not negative; -1 selects the row's
        // own handler.
        const CardHandler handler = rule.ability >= 0 ? abilityHandlerFor(rule.ability) : rule.handler;
        row.add(handler, rule.icon, manaRuleEnabled(rule));
    }
    addBrew(row, facts, race);
    const bool frenzyA = (t == code("ABIX") || t == code("ABGX")) && (owns("PFAN") || race == 3);
    const bool frenzyB = (t == code("AMIX") || t == code("AMNX")) && (owns("PFAN") || race == 4);
    if ((frenzyA || frenzyB) && facts.frenzyTypes) row.add(grantProfileEffect, kIconTimedProfileEffect, owns("PFAN"));
    addGroupEffects(row, facts, race);
    if (canMergeAEBX()) {
        // The price is taken once for the merge, not once for each selected unit as in
        // morphEnabled.
        const int cost = costOf(code("AEAX"), code("AEBX"))[2];
        row.add(mergeFourAEBX, kIconCombineFour, owns("PWSP") && stock(2) >= cost);
    }
}

// ---- modes

void fillOneUnitCard(GameObject& first) {
    // A unit of another side gets a blank card, without even the idle worker button that another
    // side's building shows.
    if (first.side != localSide()) {
        emptyCard();
        return;
    }
    setCardButton(0, stopSelection, kIconStop, true);
    setCardButton(1, pickMove, kIconMove, true);
    setCardButton(2, pickAdvance, kIconAttack, true);
    setCardButton(3, pickPatrol, kIconWaypoints, true);
    setCardButton(4, pickGuard, kIconProfileTarget, true);
    setCardButton(5, openPickList, kIconPickList, true);
    addAbilityButtons(kModeOneUnit);
}

void fillUnitsCard() {
    setCardButton(0, stopSelection, kIconStop, true);
    setCardButton(1, openFormationMenu, kIconFormations, true);
    setCardButton(2, pickAdvance, kIconAttack, true);
    setCardButton(3, pickPatrol, kIconWaypoints, true);
    setCardButton(4, pickGuard, kIconProfileTarget, true);
    setCardButton(5, openPickList, kIconPickList, true);
    addAbilityButtons(kModeUnits);
}

bool inFamily(TypeCode c, const char* family) {
    // Looks up the level of the code and asks which member the family has at that level; equality
    // proves membership. A code without a level, answered as negative, belongs to no family.
    const int level = rules::familyLevel(c);
    return level >= 0 && rules::familyMember(code(family), level) == c;
}

bool buildingRuleApplies(const BuildingRule& rule, const Building& building, int race) {
    if (rule.currentOnly && earlierRevision()) return false;
    if (rule.completed && building.underConstruction) return false;
    if (rule.alsoRequires && !owns(rule.alsoRequires)) return false;
    // Returns before the codes and races are read, so for such a row these two fields have no
    // effect.
    if (rule.tradingPost) return tradingPostAvailable();
    const TypeCode c = building.code();
    bool matched = false;
    for (const char* text : rule.codes)
        if (text && (rule.family ? inFamily(c, text) : c == code(text))) matched = true;
    if (!matched) return false;
    // Only the first entry tells whether races are listed, so a row must fill the array from the
    // front.
    if (rule.races[0] < 0) return true;
    for (int8_t r : rule.races)
        if (r >= 0 && r == race) return true;
    // Reached when the race is not listed: the upgrade then stands in for it, and a row without
    // one does not apply.
    return owns(rule.raceOrUpgrade);
}

bool conditionHolds(CardCondition condition) {
    switch (condition) {
        case CardCondition::none: return true;
        case CardCondition::armyRoom: return armyRoom();
        case CardCondition::dayOrRain: return isDay() || isRaining();
        case CardCondition::night: return !isDay();
        case CardCondition::dry: return !isRaining();
    }
    return false;
}

void placeFirstRule(int position, std::span<const BuildingRule> rules, const Building& building, int race) {
    for (const BuildingRule& rule : rules) {
        if (!buildingRuleApplies(rule, building, race)) continue;
        // Affects only whether the button is enabled. A row that applies but fails here still ends
        // the search; if no row applies, the position stays as the caller left it.
        const bool enabled = (!rule.enabledBy || owns(rule.enabledBy)) && conditionHolds(rule.condition);
        setCardButton(position, rule.handler, rule.icon, enabled);
        return;
    }
}

void fillBuildingCard(Building& b) {
    emptyCard();
    net::PlayServices& play = net::playServices();
    const int race = localRace();
    const bool own = b.side == localSide();
    const bool building = b.underConstruction != 0;
    const bool producing = b.isProducing();
    const bool canAttack = b.buildingCanAttack();
    const bool converting = b.conversionProgress() > 0;
    // Leaves the building side's stop and builder buttons disabled while no builder is inside,
    // unless something else can be stopped.
    const bool builderInside = b.builder && b.builder->inside;
    const int popup = play.openPopupKind();
    const bool buildingWindowOpen = popup == kBuildingWindowPopup;
    const rules::BuildingType* type = b.type();
    const int shotValue = type ? type->attackValues.damage : 0;

    if (own) {
        // Enabled when there is something to stop: production, construction with the builder
        // inside, an attack ability or a conversion.
        setCardButton(0, cancelBuildingWork, kIconStop, producing || (building && builderInside) || canAttack || converting);
        if (b.canRecruit()) setCardButton(1, openBuildingWindow, kIconRecruit, !buildingWindowOpen && !converting);
        if (b.takesRallyPoint()) setCardButton(2, pickRallyPoint, kIconRallyPoint, !building);
        if (building)
            setCardButton(3, selectBuilder, kIconSelectBuilder, builderInside);
        else if (shotValue > 0)
            setCardButton(3, pickAdvance, kIconAttack, canAttack);
        if (b.isKeep()) setCardButton(4, startKeepConversion, kIconConvert, !producing && !building && !converting);
    }
    if (own && b.takesRallyPoint())
        setCardButton(5, openPickList, kIconPickList, true);
    else
        setCardButton(5, selectNextIdleWorker, kIconNextIdleWorker, true);
    if (own && race != 5 && race != 16) {
        const bool damaged = b.hitPoints() < b.maxHitPoints(1);
        setCardButton(6, cardRepair, kIconRepair, damaged && !building && !buildingWindowOpen);
    }
    if (own) {
        // Room for a garrison claims button 7, even when it is empty and the button disabled, so
        // the power rows are not consulted for such a building.
        if (b.garrisonCapacity(false) > 0)
            setCardButton(7, ejectGarrison, kIconEjectGarrison, b.garrisonCount > 0);
        else
            placeFirstRule(7, buildingButton7Rules(), b, race);
    }
    // An open popup takes button 8 for cancelling, whoever owns the building, and the return keeps
    // the rules below from overwriting it. The game over popup is exempt, so it cannot be
    // cancelled from here.
    if (popup >= 0 && popup != kGameOverPopup) {
        setCardButton(8, cancelCardMode, kIconCancel, true);
        return;
    }
    if (own && !building) placeFirstRule(8, buildingButton8Rules(), b, race);
}

void fillPickCard() {
    emptyCard();
    if (net::playServices().openPopupKind() != kGameOverPopup) setCardButton(0, cancelCardMode, kIconCancel, true);
}

void fillFormationCard() {
    for (int b = 0; b < 8; ++b)
        setCardButton(b, chooseFormation, static_cast<int16_t>(kIconFirstFormation + b), true);
    setCardButton(8, cancelCardMode, kIconCancel, true);
}

// An empty selection leaves modes 3 and 5 for mode 0.
void fallBackToNothing(ControlPanel* panel) {
    // The mode is written back too, so that later rebuilds, which read it from the panel, start
    // from the nothing card.
    if (panel) setPanelValue(*panel, kPanelMode, kModeNothing);
    fillNothingCard();
}

// The card for `mode`; with a panel its card region is marked.
void buildCard(ControlPanel* panel, int mode) {
    // Without a registry the card stays as it was, and the panel is not marked.
    if (!registry()) return;
    GameObject* first = firstSelected();
    switch (mode) {
        case kModeOneUnit:
            if (!first) {
                fallBackToNothing(panel);
                break;
            }
            fillOneUnitCard(*first);
            break;
        // An empty selection is not sent back to mode 0 here: buttons 0 to 5 are set as usual and
        // the ability row stays blank.
        case kModeUnits: fillUnitsCard(); break;
        case kModeBuilding:
            if (!first) {
                fallBackToNothing(panel);
                break;
            }
            // A handler may have set the building mode after the selection became units.
            if (Building* building = asBuilding(first))
                fillBuildingCard(*building);
            else
                fillNothingCard();
            break;
        case kModePick: fillPickCard(); break;
        case kModeFormation: fillFormationCard(); break;
        default: fillNothingCard(); break;
    }
    if (panel) markPanelDirty(*panel, kRegionCard);
}

// With no panel there is no stored mode, so it is derived from the selection; the pick and
// formation cards cannot come up this way.
void rebuildWithoutPanel() { buildCard(nullptr, selectionKind()); }

}  // namespace

int16_t selectionKind() {
    world::ObjectRegistry* r = registry();
    GameObject* first = r ? r->firstObject() : nullptr;
    if (!first) return kModeNothing;
    // The first object decides: a building gives the building mode even when more objects follow
    // it in the selection.
    if (first->kind == world::kBuilding) return kModeBuilding;
    if (first->kind != world::kUnit) return kModeNothing;
    return first->selNext ? kModeUnits : kModeOneUnit;
}

// Builds for the mode stored in the panel, not for the selection. `reset` also forgets the active
// button and its pressed state, which belong to the former layout.
void rebuildCommandCard(ControlPanel& panel, bool reset) {
    if (!registry()) return;
    if (reset) {
        panel.activeButton = -1;
        panel.buttonPressed = 0;
    }
    buildCard(&panel, panel.panelValues[kPanelMode]);
}

void refreshCommandCard(bool useSelection) {
    ControlPanel* panel = controlPanel();
    if (!panel) {
        rebuildWithoutPanel();
        return;
    }
    // Overwrites the stored mode, which ends a pick or formation card; with false, that card is
    // rebuilt and stays.
    if (useSelection) setPanelValue(*panel, kPanelMode, selectionKind());
    rebuildCommandCard(*panel, true);
}

void updateCommandCard() {
    // Passes no reset, so a press in progress on the panel survives the update.
    if (ControlPanel* panel = controlPanel())
        rebuildCommandCard(*panel, false);
    else
        rebuildWithoutPanel();
}

void cancelCardMode(int) {
    net::PlayServices& play = net::playServices();
    // The popup has to be closed before the refresh below, because fillBuildingCard asks which
    // popup is open and would put the cancel button back.
    if (play.openPopupKind() >= 0) play.closePopup();
    if (view::GameView* view = view::gameView()) {
        view->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
        view->requestRedraw();
    }
    play.playInterfaceClick();
    setPointerMode(kPointerNormal, 0, 0, 0, 0);
    refreshCommandCard(true);
}

void cardRepair(int) {
    net::playServices().playInterfaceClick();
    ControlPanel* panel = controlPanel();
    if (panel) setPanelValue(*panel, kPanelMode, kModeBuilding);
    Building* building = asBuilding(firstSelected());
    // The window is opened before the card is rebuilt, so the rebuild sees the popup. A selection
    // that doesn't start with an own building opens nothing, but the card is still rebuilt.
    if (building && building->side == localSide()) cardServices().openRepairWindow(*building);
    if (panel)
        rebuildCommandCard(*panel, true);
    else
        rebuildWithoutPanel();
}

int cardButtonAt(const ControlPanel& panel, int x, int y, bool any) {
    if (game::gameOverFlag()) return -1;
    const PanelRect& r = panel.cardRect;
    if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) return -1;
    // Row times three plus column: a point 100 right and 50 below the corner is in column 100 / 45
    // = 2 and row 50 / 45 = 1, so position 5. The range check after it catches a rectangle that is
    // taller than three rows.
    const int position = (y - r.y) / kCardPitch * kCardColumns + (x - r.x) / kCardPitch;
    if (position < 0 || position >= kCardButtons) return -1;
    const CardButton& button = card.buttons[static_cast<std::size_t>(position)];
    if (button.icon <= 0) return -1;
    // With `any` set, a disabled button is found as well; an empty place is not.
    if (!any && !button.enabled) return -1;
    return position;
}

// Type and mana must meet in the same unit: a unit of the type without the mana and another type
// with it do not add up.
bool selectedTypeHasMana(rules::TypeCode typeCode, int mana) {
    for (GameObject* o = firstSelected(); o; o = o->selNext) {
        const Unit* unit = asUnit(o);
        if (unit && codeOf(*unit) == typeCode && unit->hasMana(mana)) return true;
    }
    return false;
}

int addAbilityButtons(int mode) {
    // Created before the test for an empty selection, so buttons 6 to 8 are blanked even when the
    // function returns 0.
    AbilityRow row;
    GameObject* first = firstSelected();
    if (!first) return 0;
    const SelectionFacts facts = gatherSelection(first);
    const int race = localRace();
    // Several units of one type take the one-type row as well; its parts for a lone unit check the
    // count themselves.
    if (mode == kModeUnits && !facts.oneType)
        addMixedRow(row, facts, race);
    else
        addOneTypeRow(row, facts, race, *first);
    return row.count();
}

}  // namespace ui
