// The command card's unit buttons: the orders, picks and windows of a unit selection, the morphs
// and the merge, the brew and the profile effect, the sacrifices, the harvests and the ability
// buttons.
#include "ui/unit_card_actions.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "audio/announcer.h"
#include "audio/world_sounds.h"
#include "game/game_rules_state.h"
#include "net/ability_commands.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/special_skills.h"
#include "spells/effect_command.h"
#include "ui/building_card_actions.h"
#include "ui/card_commands.h"
#include "ui/card_services.h"
#include "ui/control_panel.h"
#include "ui/game_keys.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/mouse_schemes.h"
#include "ui/ui_revision.h"
#include "view/order_lines.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/group_orders.h"
#include "world/object_registry.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {

namespace {

using rules::makeTypeCode;
using world::GameObject;
using world::Unit;

constexpr int kAcknowledgeSound = 5;
constexpr int kBuildingWindowPopup = 1;
constexpr int kTutorialPopup = 13;
constexpr int kBuildingWindowUnitMode = 1;
constexpr int kFacings = 8;

constexpr int kEarlierSpellBookSpells = 130;
constexpr int kEarlierSpellBookSchools = 13;

constexpr uint32_t kBrewSoundGapMs = 1000;
constexpr int kBrewCostPerUnit = 10;
constexpr int kBrewRefusalEvent = 17;
constexpr int kBrewResourceWord = 0;

constexpr uint32_t kSacrificeGapMs = 3000;
constexpr int kSacrificeCostPerObject = 5;
constexpr int kSacrificeChancePerObject = 4;
constexpr uint8_t kAbilitySpellKey = 255;
constexpr int kSacrificeChanceValue = 1;  // value1: not 0 when the new unit appears

constexpr uint32_t kHarvestGapMs = 1000;
constexpr uint8_t kProfileEffectLevel = 2;
constexpr int kMergeGroup = 4;
// The merge checks and pays only this resource word of the price.
constexpr int kMergeCostWord = 2;

// The ability key each ability button runs, in button order. The earlier revision has no buttons
// for the keys 48-53 and 55.
constexpr int kAbilityButtonKeys[kAbilityButtonCount] = {11, 0,  18, 2,  10, 47, 44, 37, 38, 39, 3,  1,  14, 9,  4,
                                                         8,  17, 12, 6,  5,  41, 21, 22, 30, 29, 40, 35, 43, 45, 49,
                                                         50, 51, 52, 53, 23, 7,  13, 24, 27, 28, 31, 32, 33, 48, 55};
// Hides the buttons by key, not by position, because the missing ones are scattered through the
// table above.
constexpr int kFirstKeyMissingEarlier = 48;

// Target <- source of the morph buttons; the earlier revision has the first six.
struct MorphText {
    const char* target;
    const char* source;
};
constexpr MorphText kMorphPairs[kMorphButtonCount] = {
    {"AUJX", "AUIX"}, {"AUKX", "AUIX"}, {"AUXX", "AUKX"}, {"AULX", "AUJX"}, {"AUAX", "AULX"}, {"AUMX", "AUJX"},
    {"ANSX", "ANLX"}, {"ANFX", "ANLX"}, {"ANGX", "ANLX"}, {"AADB", "ANSX"}, {"AADR", "ANFX"}, {"AADG", "ANGX"},
};
constexpr int kEarlierMorphButtons = 6;

// Each action has its own limiter, so using one sacrifice or harvest does not hold up the other.
struct Limits {
    RateLimit brewSound;
    RateLimit sacrificeAADE;
    RateLimit sacrificeAIWX;
    RateLimit corpseHarvest;
    RateLimit debrisHarvest;
};
Limits limits;

// ---- the selection and its objects

world::ObjectRegistry* registry() { return world::objectRegistry(); }

// The head of the selection. The functions here walk on from it through selNext, and null means
// that nothing is selected.
GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

bool isUnit(const GameObject* object) { return object && object->kind == world::kUnit; }
// Takes null and answers null for anything that is not a unit, so results of lookups can be passed
// in without a test.
Unit* asUnit(GameObject* object) { return isUnit(object) ? static_cast<Unit*>(object) : nullptr; }

int localSide() { return world::unitServices().localSide(); }

// An object without a figure has code 0.
rules::TypeCode codeOf(const GameObject& object) { return object.figure ? object.figure->code : 0; }

int tileXOf(const GameObject& object) { return world::unitServices().objectTileX(object); }
int tileYOf(const GameObject& object) { return world::unitServices().objectTileY(object); }

// ---- sounds and the panel

void clickSound() { net::playServices().playInterfaceClick(); }

void acknowledge(GameObject* object) {
    if (object && object->figure) world::figureServices().requestObjectSound(object->figure, 1, kAcknowledgeSound);
}

void speakerSound() {
    if (world::ObjectRegistry* r = registry()) acknowledge(world::selectionSpeaker(*r));
}

void flashOrderLines() {
    if (view::WorldEffects* effects = view::worldEffects()) effects->orderLines().flashOrderIndicators();
}

void setPanelMode(int mode) { net::playServices().setPanelMode(mode); }

// The card refilled for the panel's mode, forgetting the hovered and pressed button.
void rebuildCard() {
    // With a panel the card is rebuilt at once; without one only a refresh is requested.
    if (ControlPanel* panel = controlPanel())
        rebuildCommandCard(*panel, true);
    else
        refreshCommandCard(false);
}

// An open building window or spell book gives way to the window a button opens.
void closeCardPopup() {
    net::PlayServices& play = net::playServices();
    const int open = play.openPopupKind();
    // Only popup kinds 1 and 13 are closed here. A popup of another kind stays open.
    if (open == kBuildingWindowPopup || open == kTutorialPopup) play.closePopup();
}

uint32_t realNow() { return platform::timeGetTime(); }

// ---- resources

int resourceWord(int side, int word) {
    // A side or word out of range reads as 0, so a positive price is then refused instead of
    // reading outside the table.
    if (side < 0 || side >= world::kSideCount || word < 0 || word >= kResourceWords) return 0;
    return game::playerResources(side)[word];
}

// Each word must cover its cost, and exactly enough will do. The test changes nothing; paying is
// left to the caller or the command.
bool holds(int side, const int16_t costs[kResourceWords]) {
    for (int r = 0; r < kResourceWords; ++r)
        if (resourceWord(side, r) < costs[r]) return false;
    return true;
}

// The side's price of `target` made from `source`; false when the type has none.
bool morphCosts(int side, rules::TypeCode target, rules::TypeCode source, int16_t costs[kResourceWords]) {
    // The source type goes in as the builder, so the same target can cost differently depending on
    // what it is made from. On failure costs is left as it was, which is why callers start from
    // zeros.
    rules::CostRecord record;
    rules::CostQuery query;
    query.code = target;
    query.builder = source;
    query.player = static_cast<int16_t>(side);
    query.record = &record;
    if (!rules::typeCost(query)) return false;
    std::copy(record.costs, record.costs + kResourceWords, costs);
    return true;
}

bool ownsUpgrade(const char* code) { return rules::hasUpgrade(localSide(), makeTypeCode(code)) != 0; }

// ---- orders

// A unit stopped: its orders end and its queue empties, its pending sound is cancelled, and a
// unit held by a spell whose holder is not selected is let go.
void stopUnit(Unit& unit) {
    unit.dropOrders();
    if (unit.spellHeld) {
        const world::ObjectRegistry* r = registry();
        // The holder is looked up by id each time. One that can no longer be found counts like one
        // that is not selected, so the unit does not stay held by something that is gone.
        const GameObject* holder = r ? r->findObject(unit.spellHolderId) : nullptr;
        if (!holder || !holder->selected) unit.spellHeld = 0;
    }
}

// The building under construction of the unit's side that the unit raises.
world::Building* constructionRaisedBy(const Unit& unit) {
    // Searches the unit's side list and matches on the builder pointer. It answers null when the
    // unit raises nothing.
    world::ObjectRegistry* r = registry();
    if (!r) return nullptr;
    for (GameObject* o = r->sideList(unit.side); o; o = o->sideNext) {
        if (o->kind != world::kBuilding) continue;
        auto* building = static_cast<world::Building*>(o);
        if (building->underConstruction && building->builder == &unit) return building;
    }
    return nullptr;
}

// The selection moves in formation to its leader's tile, every move in front of its queue.
void reform(Unit& leader) {
    world::ObjectRegistry* r = registry();
    if (!r) return;
    world::moveSelectionInFormation(*r, leader.tileX(), leader.tileY(), false, world::kPlaceFront, true);
    speakerSound();
    flashOrderLines();
}

Unit* formationLeader() { return world::strongestSelectedUnit(firstSelected()); }

void rotateFormation(int step) {
    Unit* leader = formationLeader();
    // Facings run from 0 to 7. Adding kFacings before the remainder keeps a left turn from going
    // negative: facing 0 with step -1 gives 7, and facing 7 with step 1 gives 0.
    if (leader) leader->facing = static_cast<uint8_t>((leader->facing + step + kFacings) % kFacings);
    clickSound();
    if (leader) reform(*leader);
}

// A merge order aimed at the leader replaces the unit's queue. The partners make for the
// leader's tile; the leader's own order (aimed at itself) waits there until all three stand on it
// and then merges the four.
void queueMerge(Unit& unit, Unit& leader) {
    // The running order is finished while it is still at the head; clearing the list first would
    // leave nothing to finish.
    if (!unit.orders.empty()) unit.finishOrder(unit.orders.head()->order);
    unit.orders.clearRecordList();
    world::Order order;
    order.type = world::kOrderMerge;
    // Id, side, pointer and tile are filled in together and have to describe the same leader.
    order.targetId = leader.id;
    order.targetSide = leader.side;
    order.target = &leader;
    order.x = leader.tileX();
    order.y = leader.tileY();
    unit.orders.appendRecord(order);
    // Only an idle unit is started here, so the order can begin to run before this function
    // returns. Whatever the order reads must be set before the call.
    if (unit.lifeState == world::kLifeIdle) unit.runOrders();
}

// ---- the sacrifices

void sacrifice(const char* unitCode, int action, int rollSides, RateLimit& limit) {
    // Both sacrifices share this body and differ in unit code, action number, die and limiter. The
    // selected objects become the targets of one effect command, which also carries the outcome of
    // the roll.
    GameObject* first = firstSelected();
    // The selection is tested first, so a click with nothing selected does not reach the limiter.
    if (!first || !limit.ready(realNow(), kSacrificeGapMs)) return;
    const int side = localSide();
    spells::EffectCommand command;
    int n = 0;
    // Takes selected objects of any kind up to the command's target limit. Those beyond it are
    // neither sent, paid for nor counted in the chance.
    for (GameObject* o = first; o && n < spells::kEffectTargetMax; o = o->selNext, ++n) {
        const auto at = static_cast<size_t>(n);
        command.targetSides[at] = static_cast<uint8_t>(o->side);
        command.targetIds[at] = static_cast<int16_t>(o->id);
        command.targetX[at] = static_cast<int16_t>(tileXOf(*o));
        command.targetY[at] = static_cast<int16_t>(tileYOf(*o));
    }
    // The roll is this machine's: the others learn its outcome from the command.
    const int roll = world::unitServices().localRoll(1, rollSides);
    // The price depends on the number of targets, not on the roll: 5 objects cost 25 even when no
    // new unit appears.
    payResources(side, kSacrificeCostPerObject * n);
    command.casterId = static_cast<int16_t>(first->id);
    command.casterSide = static_cast<uint8_t>(side);
    command.resolveOnHost = 1;
    command.targetCount = static_cast<uint8_t>(n);
    command.spellKey = kAbilitySpellKey;
    command.targetVisual = makeTypeCode("EZ08");
    command.action = static_cast<int16_t>(action);
    command.typeCode = makeTypeCode(unitCode);
    // Each object adds 4 to the number the roll must not exceed. With 5 objects a roll of 1-20
    // succeeds, which is 20 percent on the 100-sided die and 40 percent on the 50-sided one.
    command.values[kSacrificeChanceValue] = kSacrificeChancePerObject * n >= roll ? 1 : 0;
    sendEffectCommand(command);
    refreshCommandCard(true);
    clickSound();
}

// ---- the harvests

void harvest(Unit& unit, AbilityRoutine routine, RateLimit& limit) {
    // The limiter belongs to the kind of harvest, not to the unit, so a second unit harvesting
    // within the second is refused as well.
    if (!limit.ready(realNow(), kHarvestGapMs)) return;
    cardServices().runAbility(routine, &unit, abilityPower(world::unitLevel(unit)));
}

// The first selected unit harvests when it lives and stands on the map.
Unit* harvester() {
    Unit* unit = asUnit(firstSelected());
    // The hit points are read only after the null test, since asUnit gives null for an empty
    // selection or another kind of object.
    return unit && unit->hitPoints() > 0 && !unit->inside ? unit : nullptr;
}

// ---- the production windows

void openUnitProduction(void (*gather)(Unit&, ProductionList&)) {
    clickSound();
    GameObject* first = firstSelected();
    if (!first) return;
    // The old popup is closed before the new window is asked for. This also happens when the first
    // selected object is not a unit; then no window follows, but the card is still rebuilt.
    closeCardPopup();
    if (Unit* unit = asUnit(first)) {
        ProductionList list;
        // The list names the producing unit both by id and by pointer before gather adds its
        // entries.
        list.objectId = unit->id;
        list.object = unit;
        gather(*unit, list);
        cardServices().openBuildingWindowOn(list, kBuildingWindowUnitMode);
    }
    rebuildCard();
}

// ---- the ability and morph buttons

bool abilityButtonExists(int index) {
    // The range test protects the table read that follows it.
    if (index < 0 || index >= kAbilityButtonCount) return false;
    const int key = kAbilityButtonKeys[index];
    return !earlierRevision() || key < kFirstKeyMissingEarlier;
}

// A card handler is a plain function that receives only a button position. The index is therefore
// built into the function, giving one function for each entry of kAbilityButtonKeys.
template <int I>
void abilityButton(int /*position*/) {
    runAbilityKey(kAbilityButtonKeys[I]);
}

template <int... I>
constexpr std::array<CardHandler, sizeof...(I)> abilityHandlers(std::integer_sequence<int, I...>) {
    return {&abilityButton<I>...};
}
// Entry i runs key i of kAbilityButtonKeys. Both come from the same count, so the order of the
// buttons is changed in the key table alone.
constexpr auto kAbilityHandlers = abilityHandlers(std::make_integer_sequence<int, kAbilityButtonCount>{});

int morphButtonCount() { return earlierRevision() ? kEarlierMorphButtons : kMorphButtonCount; }

// The price is asked at the moment of the click, so it follows the side's current state. A pair
// without a price does nothing.
template <int I>
void morphButton(int /*position*/) {
    const MorphPair pair = morphButtonPair(I);
    const int side = localSide();
    int16_t costs[kResourceWords] = {};
    if (!morphCosts(side, pair.target, pair.source, costs)) return;
    morphSelection(side, pair.target, costs[0], costs[1], costs[2], costs[3]);
}

template <int... I>
constexpr std::array<CardHandler, sizeof...(I)> morphHandlers(std::integer_sequence<int, I...>) {
    return {&morphButton<I>...};
}
constexpr auto kMorphHandlers = morphHandlers(std::make_integer_sequence<int, kMorphButtonCount>{});

// A batch of 502 of up to 16 units, not sent when empty.
void sendBatch(const std::array<const Unit*, net::kMorphGroupMax>& units, int count, rules::TypeCode target,
               const int16_t costs[kResourceWords]) {
    if (count > 0) net::sendMorphGroup(units.data(), count, target, costs);
}

}  // namespace

// ---- the spell book

bool spellBookContents(const Unit* hero, SpellBookRecord* record) {
    if (!hero) return false;
    // Without a record the function only answers whether the hero has a book to open: it must be
    // alive and have a value above 0 in at least one school.
    if (!record) {
        if (hero->isDead() || hero->hitPoints() <= 0) return false;
        for (int school = 0; school < kSpellBookSchools; ++school)
            if (hero->sideHeroTableValue(school) > 0) return true;
        return false;
    }
    // The earlier revision fills only the first part of the record; the entries behind it stay 0.
    const int schools = earlierRevision() ? kEarlierSpellBookSchools : kSpellBookSchools;
    const int spells = earlierRevision() ? kEarlierSpellBookSpells : kSpellBookSpells;
    *record = SpellBookRecord{};
    record->heroId = hero->id;
    // This switch marks all the spells and schools of the revision, whatever the side knows.
    if (cardServices().allSpellsOn()) {
        std::fill(record->spells.begin(), record->spells.begin() + spells, uint8_t{1});
        std::fill(record->schools.begin(), record->schools.begin() + schools, uint8_t{1});
        return true;
    }
    bool any = false;
    for (int spell = 0; spell < spells; ++spell) {
        // The knowledge is asked for the hero's side, so two heroes of one side get the same marks
        // and differ only in heroId.
        if (rules::knownSpellTier(hero->side, spell) == 0) continue;
        record->spells[static_cast<size_t>(spell)] = 1;
        // The school follows from the spell's index by division, so a school is marked as soon as
        // one of its spells is known.
        record->schools[static_cast<size_t>(spell / kSpellsPerSchool)] = 1;
        any = true;
    }
    return any;
}

// ---- the handlers

void stopSelection(int) {
    world::ObjectRegistry* r = registry();
    GameObject* speaker = r ? world::selectionSpeaker(*r) : nullptr;
    acknowledge(speaker);
    world::Building* construction = nullptr;
    // The building is looked up before the units are stopped, while the builder still stands
    // inside it with its orders.
    if (Unit* builder = asUnit(speaker); builder && builder->inside) construction = constructionRaisedBy(*builder);
    for (GameObject* o = speaker; o; o = o->selNext)
        if (Unit* unit = asUnit(o)) stopUnit(*unit);
    // Releasing comes after the loop, when the builder's orders have already been dropped.
    if (construction) construction->releaseBuilder();
    clickSound();
}

namespace {
// Shared by the four order buttons, which differ only in the pointer mode. The panel changes to
// the pick mode together with the pointer.
void pick(uint16_t mode) {
    setPointerMode(mode, 0, 0, 0, 0);
    clickSound();
    setPanelMode(kModePick);
}
}  // namespace

void pickMove(int) { pick(kPointerMovePick); }
void pickAdvance(int) { pick(kPointerAdvancePick); }
void pickPatrol(int) { pick(kPointerPatrolPick); }
void pickGuard(int) { pick(kPointerGuardPick); }

void openPickList(int) {
    closeCardPopup();
    gameScreenServices().openPickList();
    clickSound();
}

void openFormationMenu(int) {
    clickSound();
    setPanelMode(kModeFormation);
}

void chooseFormation(int position) {
    clickSound();
    Unit* leader = formationLeader();
    if (!leader) return;
    // The button's position on the card is used directly as the formation number, so the order of
    // the buttons matters.
    leader->setFormation(position);
    reform(*leader);
}

void rotateFormationLeft(int) { rotateFormation(-1); }
void rotateFormationRight(int) { rotateFormation(1); }

void startConvertingAround(int) {
    clickSound();
    const uint32_t keys = platform::asyncKeyFlags();
    // Shift is tested first: with both keys held the mode is 1, with Alt alone 2, with neither 0.
    const int mode = (keys & platform::MK_SHIFT) ? 1 : (keys & platform::MK_ALT) ? 2 : 0;
    Unit* converter = nullptr;
    // A hero anywhere in the selection goes before other units. Only without one does the next
    // loop take the first unit that has conversion values; the seconds and radius themselves are
    // not used here.
    for (GameObject* o = firstSelected(); o && !converter; o = o->selNext)
        if (Unit* unit = asUnit(o); unit && unit->isHero()) converter = unit;
    for (GameObject* o = firstSelected(); o && !converter; o = o->selNext) {
        Unit* unit = asUnit(o);
        int seconds = 0, radius = 0;
        if (unit && world::unitServices().conversionParams(*unit, seconds, radius)) converter = unit;
    }
    if (converter) converter->startUnitConversion(mode);
}

void openSelectionSpellBook(int) {
    clickSound();
    SpellBookRecord record;
    // An open popup is closed only when there is a book to show, while the card is rebuilt in both
    // cases.
    if (spellBookContents(asUnit(firstSelected()), &record)) {
        closeCardPopup();
        cardServices().openSpellBookWindow(record);
    }
    rebuildCard();
}

void openUnitProductionA(int) { openUnitProduction(&gatherUnitProductionA); }
void openUnitProductionC(int) { openUnitProduction(&gatherUnitProductionC); }

void orderBrew(int) {
    // The first selected object decides whether the button works at all; the loop below then picks
    // the units able to brew from the whole selection.
    if (!isUnit(firstSelected()) || !ownsUpgrade("PDRU")) return;
    const Unit* brewers[world::kCriticalGroupMax] = {};
    int count = 0;
    for (GameObject* o = firstSelected(); o && count < world::kCriticalGroupMax; o = o->selNext)
        if (Unit* unit = asUnit(o); unit && unit->timedStateAble) brewers[count++] = unit;
    if (count == 0) return;
    // It is all or nothing: three brewers need 30, and with 29 in stock none of them starts. The
    // stock is only compared at this point.
    if (resourceWord(localSide(), kBrewResourceWord) < kBrewCostPerUnit * count) {
        audio::announce(kBrewRefusalEvent);
        return;
    }
    sendGroupState(brewers, count);
    // Only the sound is limited. The order itself was already sent and goes out on each accepted
    // click.
    if (limits.brewSound.ready(realNow(), kBrewSoundGapMs))
        audio::playSoundAtPosition("DwarvenBrew.wav", brewers[0]->tileX(), brewers[0]->tileY());
}

void grantProfileEffect(int) {
    const Unit* units[world::kCriticalGroupMax] = {};
    int count = 0;
    // Objects that are not units are skipped and do not use up a place in the group.
    for (GameObject* o = firstSelected(); o && count < world::kCriticalGroupMax; o = o->selNext)
        if (Unit* unit = asUnit(o)) units[count++] = unit;
    sendProfileEffect(units, count, kProfileEffectLevel);
    clickSound();
}

void mergeFourAEBX(int) {
    world::ObjectRegistry* r = registry();
    if (!r || !ownsUpgrade("PWSP")) return;
    const int side = localSide();
    const int count = r->countObjects();
    // Only full groups of four are formed. With 9 objects selected, k is 0 and then 1 (7 < 9), and
    // the ninth object is left alone.
    for (int k = 0; kMergeGroup * k + kMergeGroup - 1 < count; ++k) {
        Unit* group[kMergeGroup] = {};
        for (int i = 0; i < kMergeGroup; ++i) group[i] = asUnit(r->selectedObjectAt(kMergeGroup * k + i));
        // A group with something other than a unit ends the whole loop, so later groups are not
        // tried. Groups already ordered to merge keep their orders.
        if (std::find(std::begin(group), std::end(group), nullptr) != std::end(group)) break;
        int16_t costs[kResourceWords] = {};
        if (!morphCosts(side, makeTypeCode("AEAX"), makeTypeCode("AEBX"), costs)) break;
        const int cost = costs[kMergeCostWord];
        // The stock is compared anew for each group, after the payment for the one before, so the
        // merging stops at the first group that cannot be paid.
        if (resourceWord(side, kMergeCostWord) < cost) break;
        payResources(side, cost, kMergeCostWord);
        Unit& leader = *group[0];
        // The leader's list holds its own id first and then its three partners. It is filled
        // before any order is queued, because an idle unit starts its order at once.
        leader.partnerIds[0] = leader.id;
        for (int i = 1; i < kMergeGroup; ++i) leader.partnerIds[i] = group[i]->id;
        for (int i = 1; i < kMergeGroup; ++i) {
            // A spell's hold on the partner is lifted before it gets its order to go to the
            // leader.
            group[i]->spellHeld = 0;
            queueMerge(*group[i], leader);
        }
        // Without its own order the leader would never look for its partners.
        queueMerge(leader, leader);
    }
    refreshCommandCard(false);
    clickSound();
    speakerSound();
}

void sacrificeForAADE(int) { sacrifice("AADE", 27, 100, limits.sacrificeAADE); }

void sacrificeForAIWX(int) {
    // The earlier revision has no such sacrifice, so the click ends here before anything is paid
    // or limited.
    if (earlierRevision()) return;
    sacrifice("AIWX", 47, 50, limits.sacrificeAIWX);
}

void buttonCorpseHarvest(int) {
    if (Unit* unit = harvester()) useCorpseHarvest(*unit);
}

void buttonDebrisHarvest(int) {
    if (Unit* unit = harvester()) useDebrisHarvest(*unit);
}

void morphToAUIX(int) {
    GameObject* first = firstSelected();
    if (!first) return;
    const int16_t none[kResourceWords] = {};
    // Sent with a price of zeros and for the first selected object only, whatever else is
    // selected.
    net::sendTransformUnit(*first, makeTypeCode("AUIX"), none);
    clickSound();
}

// The limiters sit behind these two functions, so a harvest started from elsewhere shares its
// waiting time with the card button.
void useCorpseHarvest(Unit& unit) { harvest(unit, AbilityRoutine::harvestCorpseResources, limits.corpseHarvest); }
void useDebrisHarvest(Unit& unit) { harvest(unit, AbilityRoutine::harvestDebrisResources, limits.debrisHarvest); }

CardHandler abilityButtonHandler(int index) {
    // Null means that the revision has no such button; callers must test for it before calling the
    // handler.
    return abilityButtonExists(index) ? kAbilityHandlers[static_cast<size_t>(index)] : nullptr;
}

int abilityButtonKey(int index) { return abilityButtonExists(index) ? kAbilityButtonKeys[index] : -1; }

CardHandler morphButtonHandler(int index) {
    // The table has entries for all the pairs, so the limit for the earlier revision is applied
    // here, when a handler is handed out.
    return index >= 0 && index < morphButtonCount() ? kMorphHandlers[static_cast<size_t>(index)] : nullptr;
}

MorphPair morphButtonPair(int index) {
    // An index without a button gives an empty pair.
    if (index < 0 || index >= morphButtonCount()) return {};
    return {makeTypeCode(kMorphPairs[index].target), makeTypeCode(kMorphPairs[index].source)};
}

// Reads the pair table backwards: for "AULX" it answers "AUJX". "AEAX" is made by the merge and
// has no pair of its own, and any other target is taken to come from "AUIX".
rules::TypeCode morphSource(rules::TypeCode target) {
    for (const MorphText& pair : kMorphPairs)
        if (makeTypeCode(pair.target) == target) return makeTypeCode(pair.source);
    if (target == makeTypeCode("AEAX")) return makeTypeCode("AEBX");
    return makeTypeCode("AUIX");
}

void morphSelection(int side, rules::TypeCode target, int16_t cost0, int16_t cost1, int16_t cost2, int16_t cost3) {
    world::ObjectRegistry* r = registry();
    GameObject* first = r ? r->firstObject() : nullptr;
    if (!first) return;
    const int16_t costs[kResourceWords] = {cost0, cost1, cost2, cost3};
    // A single selected unit goes out in its own command and is not compared with the expected
    // source type. A larger selection is filtered by that type and sent in batches.
    if (!first->selNext) {
        Unit* unit = asUnit(first);
        if (unit && !unit->inside && holds(side, costs)) net::sendMorphUnit(*unit, target, costs, true);
    } else {
        const rules::TypeCode source = morphSource(target);
        std::array<std::array<const Unit*, net::kMorphGroupMax>, 2> batches{};
        int taken = 0;
        for (GameObject* o = first; o && taken < 2 * net::kMorphGroupMax; o = o->selNext) {
            Unit* unit = asUnit(o);
            // Units that do not fit are passed over without ending the walk, so a mixed selection
            // still changes its matching members.
            if (!unit || unit->inside || unit->side != side || codeOf(*unit) != source) continue;
            bool affordable = true;
            // The price is checked for all the units taken so far plus this one: at 50 each, the
            // third unit needs 150 in stock.
            for (int w = 0; w < kResourceWords; ++w)
                if ((taken + 1) * costs[w] > resourceWord(side, w)) affordable = false;
            // All units here have the same price, so once one cannot be paid, none after it can.
            if (!affordable) break;
            // Fills the first batch and then the second: with 16 to a batch, the unit taken as
            // number 17 (taken is 16) goes to batch 1, place 0.
            batches[static_cast<size_t>(taken / net::kMorphGroupMax)]
                   [static_cast<size_t>(taken % net::kMorphGroupMax)] = unit;
            ++taken;
        }
        // With 20 units taken and 16 to a batch, the two calls send 16 and 4. Up to 16 leaves 0
        // for the second call, which then sends nothing.
        sendBatch(batches[0], std::min(taken, net::kMorphGroupMax), target, costs);
        sendBatch(batches[1], std::max(taken - net::kMorphGroupMax, 0), target, costs);
    }
    // The card shows the local player's selection, so a morph for another side leaves it alone.
    if (side == localSide()) refreshCommandCard(false);
}

bool morphObject(int side, int32_t id, rules::TypeCode target, const int16_t* /*costs*/) {
    world::ObjectRegistry* r = registry();
    if (!r || !world::ObjectRegistry::validSide(side)) return false;
    // The object is looked up by id and side together, so an id belonging to another side is not
    // accepted.
    Unit* unit = asUnit(r->findObject(id, side));
    if (!unit || unit->inside) return false;
    // The side must hold what the command charges: the type's price, not the caller's figures.
    int16_t charged[kResourceWords] = {};
    // The unit's present type is used as the source, so a target that has no price from that type
    // is refused along with one the side cannot pay for.
    if (!morphCosts(side, target, codeOf(*unit), charged) || !holds(side, charged)) return false;
    return net::sendMorphUnit(*unit, target, charged, true);
}

// Puts fresh limiters in place, so that waiting times from before the reset no longer count.
void resetUnitCardLimits() { limits = Limits{}; }

}  // namespace ui
