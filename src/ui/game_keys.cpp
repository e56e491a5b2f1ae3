// The keys of the game screen: the chat line, the ability keys, the selection groups, the spell
// hotkeys, the command card by the keypad and the fixed and configurable action keys.
#include "ui/game_keys.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "audio/announcer.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/hero_files.h"
#include "rules/research.h"
#include "rules/special_skills.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "spells/army_room.h"
#include "ui/building_card_actions.h"
#include "ui/card_commands.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/key_map.h"
#include "ui/map_action.h"
#include "ui/message_window.h"
#include "ui/object_info.h"
#include "ui/screen_state.h"
#include "ui/unit_card_actions.h"
#include "ui/victory_conditions_window.h"
#include "view/game_view.h"
#include "view/info_popup.h"
#include "view/message_lines.h"
#include "view/sight_rings.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

using rules::TypeCode;
using world::Building;
using world::GameObject;
using world::Unit;

// Key codes of the interface.
constexpr int32_t kKeyShiftEnter = -1, kKeyCtrlEnter = -2;
constexpr int32_t kKeyTab = 9, kKeyShiftTab = 11, kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32;
constexpr int32_t kKeyHome = 264, kKeyEnd = 265;
// F1 to F8 have consecutive codes, and the distance from kKeyF1 is the spell hotkey's slot: 268 is
// slot 2.
constexpr int32_t kKeyF1 = 266, kKeyF8 = 273;
// The ten digit codes follow one another, so 303 stores group 3.
constexpr int32_t kKeyCtrlDigit0 = 300, kKeyCtrlTab = 310, kKeyCtrlShiftTab = 311;
constexpr int32_t kKeyAltI = 473;
constexpr int32_t kKeyPad1 = 501, kKeyPad9 = 509;

constexpr uint16_t kStateRunning = 2;
constexpr int kEventPlaceAction = 62;
constexpr uint32_t kEventPlaceGapMs = 2000;
constexpr int kInventoryPopup = 4;
constexpr int kHeroSheetQuestMode = 5;
constexpr int kLoadMode = 1;
constexpr int kMaxGameSpeed = 5;
// The speed texts are consecutive: speed 3 shows text 91.
constexpr int kSpeedText = 88;    // + the game speed
constexpr int kTooltipText = 67;  // + the tooltip level
constexpr int kNearestUnits = 32;
constexpr int kAbilityUserMana = 35;  // ability key 13
constexpr int kRefusal = 20, kRefusalWord0 = 17;
// The quick save's messages: a save of the hero replaced, a new save, a failed save.
constexpr int kSaveReplacedText = 765, kSavedText = 304, kSaveFailedText = 305;
// Any tile value with bit 15 set tells the figure map's search to take its default.
constexpr int kSearchDefault = 0x8000;

// Shared by openChat, chatKey and handleGameKey. While chatOpen is set, handleGameKey sends the
// keys it accepts to the chat line and to nothing else.
ChatState chat;

TypeCode code(const char* text) { return rules::makeTypeCode(text); }

int localSide() { return net::localSide(); }
world::ObjectRegistry* registry() { return world::objectRegistry(); }
GameScreenServices& screenServices() { return gameScreenServices(); }

Unit* asUnit(GameObject* o) { return o && o->kind == world::kUnit ? static_cast<Unit*>(o) : nullptr; }
Building* asBuilding(GameObject* o) { return o && o->kind == world::kBuilding ? static_cast<Building*>(o) : nullptr; }
// Answers 0 for a missing object or an object without a figure.
TypeCode codeOf(const GameObject* o) { return o && o->figure ? o->figure->code : 0; }
// Code 0 is refused first; otherwise an object without a figure would match it.
bool hasCode(const GameObject* o, TypeCode c) { return c != 0 && codeOf(o) == c; }

// The head of the selection, followed through selNext; null also when there is no registry.
GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

int popupKind() { return net::playServices().openPopupKind(); }
bool noPopup() { return popupKind() < 0; }
bool running() { return gameScreen().gameScreenState == kStateRunning; }
bool paused() { return screenServices().gamePaused(); }
bool multiplayer() { return game::gameMode() == game::kMultiplayer; }
bool tutorial() { return game::gameMode() == game::kTutorial; }

// An invalid side or word reads as 0, so a caller's "enough resources" test fails instead of
// reading outside the stock.
int16_t resourceWord(int side, int word) {
    if (!net::validSide(side) || word < 0 || word >= kResourceWords) return 0;
    return game::playerResources(side)[word];
}

void centreOnTile(int x, int y) {
    if (view::GameView* v = view::gameView()) v->centreViewOn(x, y);
}

void centreOnObject(const GameObject* o) {
    if (o && o->figure) centreOnTile(o->figure->tileX, o->figure->tileY);
}

// ---- the chat line

view::MessageLines* messageLines() {
    view::WorldEffects* effects = view::worldEffects();
    return effects ? &effects->messageLines() : nullptr;
}

// Character 8 is the backspace: leftovers of an earlier line are deleted one by one before the new
// line starts. The target is kept until Enter sends the line.
void openChat(int16_t target) {
    chat.chatTarget = target;
    chat.chatOpen = 1;
    if (view::MessageLines* lines = messageLines()) {
        while (lines->chatLength() > 0) lines->typeChatChar(8);
        lines->typeChatChar(0);
    }
}

// Enter closes the chat before sending, so the next key acts on the game again. The other keys go
// to the line as they are, which is why hotkeys are dead while typing.
void chatKey(int32_t key) {
    view::MessageLines* lines = messageLines();
    if (key == kKeyEnter) {
        chat.chatOpen = 0;
        if (lines) lines->sendChatLine(chat.chatTarget);
        return;
    }
    if (lines) lines->typeChatChar(key);
}

// ---- the ability keys

struct UnitAbility {
    // Type codes that can use the ability, tried in this order. An empty list makes unitAbility
    // answer null for the key.
    std::initializer_list<const char*> codes;
    // Mana that a user must have to be chosen, and that useAbility then takes from it.
    int mana;
    AbilityRoutine routine;
    bool summon;          // run at the user's tile
    const char* room;     // the type the side needs room for, or null
};

struct BuildingAbility {
    std::initializer_list<const char*> codes;
    // Upgrade the local side must have; without it the key does nothing, not even a refusal.
    const char* upgrade;
    int word;
    int above;  // the resource word must be above this
    // runBuildingAbility checks the stock but takes nothing from it, so any payment is up to this
    // routine, as in pay500AndDeplete.
    void (*use)(Building&);
};

using R = AbilityRoutine;

// The unit abilities by key; keys not listed act otherwise (see runAbilityKey).
const UnitAbility* unitAbility(int i) {
    // The index is the ability key's number, so a row may not be moved, inserted or removed; the
    // numbers in the margin must keep matching. Rows with an empty code list are placeholders
    // whose remaining fields are not read.
    static const UnitAbility rows[kAbilityKeyCount] = {
        /* 0 */ {{"AHGW", "AEDX"}, 40, R::castSpell04, false, nullptr},
        /* 1 */ {{"AONX", "AWNX"}, 40, R::castSpell26, false, nullptr},
        /* 2 */ {{"AHGR", "AMMX", "ARGX"}, 40, R::castSpell54, false, nullptr},
        /* 3 */ {{"AENX"}, 50, R::castSpell48, false, nullptr},
        /* 4 */ {{"AHGB", "AAHA"}, 20, R::castSpell210, false, nullptr},
        /* 5 */ {{"AKNX", "AMMX"}, 35, R::castSpell57, false, nullptr},
        /* 6 */ {{"AKNX"}, 45, R::castSpell41, true, "AUBX"},
        /* 7 */ {{"AKNX"}, 40, R::castSpell45, false, nullptr},
        /* 8 */ {{"AENX"}, 25, R::castSpell03, false, nullptr},
        /* 9 */ {{"AONX", "AWNX", "AJJX"}, 50, R::castSpell32, false, nullptr},
        /* 10 */ {{"AHGB", "AEOX"}, 20, R::castSpell80, false, nullptr},
        /* 11 */ {{"AHGW", "AEDX", "AAAR"}, 30, R::castSpell01, false, nullptr},
        /* 12 */ {{"AWKX", "AWJX"}, 20, R::castSpell22, false, nullptr},  // after "AWJX" of the selection
        /* 13 */ {{}, 0, R::castSpell36, false, nullptr},
        /* 14 */ {{"AONX", "AMMX"}, 25, R::castSpell56, false, nullptr},
        /* 15 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 16 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 17 */ {{"AEGX", "ASSC"}, 25, R::castSpell211, false, nullptr},
        /* 18 */ {{"AHGR", "AIMX"}, 30, R::castSpell53, false, nullptr},
        /* 19 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 20 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 21 */ {{"AADE"}, 40, R::castSpell14, true, "AAIM"},
        /* 22 */ {{"AVGX"}, 100, R::castSpell19, true, "AADE"},
        /* 23 */ {{"AVGX"}, 30, R::castSpell18, false, nullptr},
        /* 24 */ {{"AABX"}, 40, R::castSpell73, false, nullptr},
        /* 25 */ {{}, 0, R::harvestCorpseResources, false, nullptr},
        /* 26 */ {{}, 0, R::harvestDebrisResources, false, nullptr},
        /* 27 */ {{"ADOX"}, 40, R::castSpell75, false, nullptr},
        /* 28 */ {{"ADOX"}, 100, R::castSpell79, true, "AAEE"},
        /* 29 */ {{"AUGX"}, 40, R::summonAABA, true, "AABA"},
        /* 30 */ {{"AFGX"}, 40, R::castSpell31, false, nullptr},
        /* 31 */ {{"AHGX"}, 50, R::castSpell06, false, nullptr},
        /* 32 */ {{"AGGX"}, 30, R::castSpell15, true, nullptr},
        /* 33 */ {{"AGGX"}, 55, R::inflictDiseaseAround, false, nullptr},
        /* 34 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 35 */ {{"AAJX"}, 35, R::summonAASX, true, nullptr},
        /* 36 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 37 */ {{"ALMX"}, 25, R::castSpell101, false, nullptr},
        /* 38 */ {{"ALGX"}, 40, R::grantBonus24Effect, false, nullptr},
        /* 39 */ {{"ALMX", "AIMX"}, 30, R::castSpell52, false, nullptr},
        /* 40 */ {{"AKOX"}, 45, R::summonAKLX, true, "AKLX"},
        /* 41 */ {{"ARGX"}, 100, R::castSpell58, true, "ARGX"},
        /* 42 */ {{}, 0, R::depleteTargetStock, false, nullptr},
        /* 43 */ {{"AOKX"}, 75, R::summonAOSX, true, nullptr},
        /* 44 */ {{"AEOX"}, 20, R::castSpell85, false, nullptr},
        /* 45 */ {{"AHGX"}, 45, R::summonAHLX, true, nullptr},
        /* 46 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 47 */ {{"AUMX"}, 45, R::castSpell47, false, nullptr},
        /* 48 */ {{"AJJX"}, 90, R::castSpell98, false, nullptr},
        /* 49 */ {{"AEPX"}, 100, R::summonAFMX, true, nullptr},
        /* 50 */ {{"ASFP", "ASWC", "ASUC", "ASLC", "ASPC", "ASOC"}, 90, R::summonRaceUnits, true, nullptr},
        /* 51 */ {{"ASFP"}, 90, R::summonAAGX, true, nullptr},
        /* 52 */ {{"ASFP"}, 90, R::summonAABX, true, nullptr},
        /* 53 */ {{"ASPC"}, 90, R::summonAGSP, true, nullptr},
        /* 54 */ {{}, 0, R::castSpell01, false, nullptr},
        /* 55 */ {{"AIMX"}, 100, R::abilityEffectEZ32, false, nullptr},
    };
    // Null sends runAbilityKey on to the building abilities and then to its own switch, which is
    // how keys such as 13, 25 and 42 are reached.
    if (i < 0 || i >= kAbilityKeyCount || rows[i].codes.size() == 0) return nullptr;
    return &rows[i];
}

// The price must agree with the 499 in the row for key 42, which lets a stock of 500 or more
// through. The value of the upgrade is passed on as the power.
void pay500AndDeplete(Building& building) {
    const int side = localSide();
    payResources(side, 500);
    cardServices().runAbility(R::depleteTargetStock, &building, rules::hasUpgrade(side, code("PFAX")));
}

const BuildingAbility* buildingAbility(int i) {
    // The stock has to be above the last number, so each is one less than the price asked: 199
    // refuses 199 and accepts 200.
    static const BuildingAbility bpca{{"BPCA"}, "PHOL", 2, 199, useBPCAAbility};
    static const BuildingAbility bph{{"BPHE", "BPHO"}, "PELC", 2, 399, useBPHAbility};
    static const BuildingAbility bkg{{"BKG4", "BKG3", "BKG2", "BKG1", "BKG0"}, "PCNX", 2, 999, useBKGAbility};
    static const BuildingAbility bkl{{"BKL4", "BKL3", "BKL2", "BKL1", "BKL0"}, "PCWR", 0, 749, useBKLAbility};
    static const BuildingAbility bkr{{"BKR4", "BKR3", "BKR2", "BKR1", "BKR0"}, "PFAX", 2, 499, pay500AndDeplete};
    static const BuildingAbility bpss{{"BPSS"}, "PSWS", 2, 199, useBPSSAbility};
    switch (i) {
        case 19: return &bpca;
        case 20: return &bph;
        case 34: return &bkg;
        case 36: return &bkl;
        case 42: return &bkr;
        case 46: return &bpss;
        default: return nullptr;
    }
}

// The ability of a found user: the mana spent and told to every machine, the routine run.
void useAbility(Unit& user, int mana, AbilityRoutine routine, bool summon) {
    user.spendMana(mana);
    sendAbilityCommand(user);
    const int power = abilityPower(world::unitLevel(user));
    // A summon needs a place, and the user's own tile is given for it; the other routines get just
    // the user.
    if (summon) cardServices().runSummon(routine, &user, user.tileX(), user.tileY(), power);
    else cardServices().runAbility(routine, &user, power);
}

// True only when a user was found and the ability ran. A missing room, user or mana gives false,
// and the key stays free for another meaning.
bool runUnitAbility(int i, const UnitAbility& row) {
    const int side = localSide();
    // Room is checked before the user is looked for, so no mana is spent on a summon the side has
    // no place for.
    if (row.room && !spells::canAffordUnit(side, code(row.room))) return false;
    Unit* user = nullptr;
    // Key 12 prefers a selected AWJX. Without this step the row's order would let an AWKX that is
    // merely in view go before it.
    if (i == 12) user = findAbilityUser(code("AWJX"), row.mana, true);
    // The codes are the outer order: a user of the first code found in view wins over a selected
    // user of the second.
    for (const char* c : row.codes) {
        if (user) break;
        user = findAbilityUser(code(c), row.mana, false);
    }
    if (!user) return false;
    useAbility(*user, row.mana, row.routine, row.summon);
    return true;
}

// Answers false even after the ability ran, so abilityKeyPressed goes on to later ability keys
// with the same code, and handleGameKey then tries the key's other meanings. Whoever changes this
// to true takes those meanings away.
bool runBuildingAbility(const BuildingAbility& row, int refusal) {
    const int side = localSide();
    if (!rules::hasUpgrade(side, code(row.upgrade))) return false;
    Building* building = nullptr;
    for (const char* c : row.codes) {
        if ((building = findAbilityBuilding(code(c)))) break;
    }
    if (!building) return false;
    // The refusal is announced only when upgrade and building are both there and the stock alone
    // is short.
    if (resourceWord(side, row.word) > row.above) row.use(*building);
    else audio::announce(refusal);
    return false;
}

// Ability key 13: every selected caster with the mana, else one found caster.
bool runGroupAbility() {
    const int side = localSide();
    const bool plague = rules::hasUpgrade(side, code("PBLE")) != 0;
    bool used = false;
    // The casters are gathered before the first one acts, so the walk along selNext does not
    // depend on what the abilities do to the selection.
    std::vector<Unit*> casters;
    for (GameObject* o = firstSelected(); o; o = o->selNext) {
        Unit* unit = asUnit(o);
        if (!unit || unit->side != side) continue;
        const TypeCode c = codeOf(unit);
        // ALBX counts as a caster only for a side with the upgrade PBLE, and only when selected:
        // the search further down does not try it.
        const bool caster = c == code("ASWM") || c == code("AKGX") || c == code("AQSX") || (plague && c == code("ALBX"));
        if (caster && unit->hasMana(kAbilityUserMana)) casters.push_back(unit);
    }
    for (Unit* unit : casters) {
        useAbility(*unit, kAbilityUserMana, R::castSpell36, false);
        used = true;
    }
    // After a group cast the answer is false and the key goes on to its other meanings; the single
    // cast below answers true.
    if (used) return false;
    for (const char* c : {"AKGX", "ASWM", "AQSX"}) {
        if (Unit* user = findAbilityUser(code(c), kAbilityUserMana, false)) {
            useAbility(*user, kAbilityUserMana, R::castSpell36, false);
            return true;
        }
    }
    return false;
}

// ---- the recruiting buildings

bool recruits(const GameObject* o, bool withRally) {
    // With withRally set, a building must both recruit and take a rally point.
    const Building* b = o && o->kind == world::kBuilding ? static_cast<const Building*>(o) : nullptr;
    return b && b->canRecruit() && (!withRally || b->takesRallyPoint());
}

// Selects and centres on the next or previous building that recruits, going round the side's list
// once. The whole list of buildings is stepped through, not just the recruiting ones, so the walk
// can start from any selected building.
void stepRecruitBuilding(bool withRally, bool forward) {
    world::ObjectRegistry* r = registry();
    const int side = localSide();
    if (!r || !world::ObjectRegistry::validSide(side)) return;
    std::vector<GameObject*> buildings;
    for (GameObject* o = r->sideList(side); o; o = o->sideNext)
        if (o->kind == world::kBuilding) buildings.push_back(o);
    if (buildings.empty()) return;
    const int count = static_cast<int>(buildings.size());
    // From the selection's first object when it is one of the list, else from before the list.
    int from = forward ? -1 : count;
    GameObject* first = r->firstObject();
    if (first && first->side == side) {
        const auto it = std::find(buildings.begin(), buildings.end(), first);
        if (it != buildings.end()) from = static_cast<int>(it - buildings.begin());
    }
    // The last step comes back to the starting building itself, so a side with a single recruiting
    // building gets it selected again.
    for (int step = 1; step <= count; ++step) {
        // Adding count after the first remainder keeps the index from going negative: backwards
        // from 0 with four buildings, (-1 % 4 + 4) % 4 is 3.
        const int i = ((forward ? from + step : from - step) % count + count) % count;
        GameObject* o = buildings[static_cast<size_t>(i)];
        if (!recruits(o, withRally)) continue;
        o->selectAlone(false);
        centreOnObject(o);
        return;
    }
}

// ---- event places

bool jumpToEventPlace() {
    // Pressed again within two seconds of the last jump, the key goes one place further; after a
    // longer pause it starts again at place 0. It answers true even when place 0 is unused and the
    // view stays put, so the key counts as handled.
    SelectionGroups& g = screenState().groups;
    // The time is kept as a signed value, and the difference is compared unsigned, so a wrapped
    // counter still gives the true gap.
    const int32_t now = static_cast<int32_t>(platform::timeGetTime());
    const bool recent =
        g.lastJumpTime != 0 && static_cast<uint32_t>(now - g.lastJumpTime) < kEventPlaceGapMs;
    if (recent) {
        // After the last place the index returns to 0. An unused next place falls through to the
        // restart below.
        const int next = (g.lastJumpIndex + 1) % kEventPlaceCount;
        if (g.places[next].used) {
            centreOnTile(g.places[next].x, g.places[next].y);
            g.lastJumpIndex = next;
            g.lastJumpTime = now ? now : 1;
            return true;
        }
    }
    g.lastJumpIndex = 0;
    if (g.places[0].used) centreOnTile(g.places[0].x, g.places[0].y);
    // Zero stands for "no jump yet".
    g.lastJumpTime = now ? now : 1;
    return true;
}

// ---- the action keys

void quickSave() {
    // Must be asked before saving, since afterwards a save exists in either case and the two
    // success messages could not be told apart.
    const bool existed = rules::heroSaveExists();
    const bool saved = cardServices().saveGame();
    showGlobalText(saved ? (existed ? kSaveReplacedText : kSavedText) : kSaveFailedText, 2, 3);
}

// The switch lives in the screen state, the rings in the world effects. Switching on takes a
// snapshot of the local heroes at that moment.
void toggleSightRings() {
    uint8_t& on = screenState().heroSightRings;
    view::WorldEffects* effects = view::worldEffects();
    world::ObjectRegistry* r = registry();
    if (on) {
        on = 0;
        if (effects) effects->sightRings().hideSightRings();
        return;
    }
    on = 1;
    if (!effects || !r) return;
    std::vector<world::LocalHeroEntry> heroes;
    const int n = world::listLocalHeroes(*r, heroes);
    std::vector<view::HeroRingEntry> list;
    for (int i = 0; i < n && i < static_cast<int>(heroes.size()); ++i)
        list.push_back({heroes[static_cast<size_t>(i)].side, heroes[static_cast<size_t>(i)].id, 0});
    effects->sightRings().showSightRings(static_cast<int>(list.size()), list.data());
}

// Up from a speed of 0 or less, and down from 1 or less, are ignored without a message. At the top
// the clamp holds the speed at 5, but the message still appears.
void changeSpeed(int step) {
    if (multiplayer()) return;
    core::GameClock& clock = core::gameClock();
    if (step > 0 ? clock.speed <= 0 : clock.speed <= 1) return;
    clock.speed = static_cast<int16_t>(std::clamp(clock.speed + step, 1, kMaxGameSpeed));
    showGlobalText(kSpeedText + clock.speed, 2, 3);
}

void stepTooltipLevel() {
    view::GameView* v = view::gameView();
    if (v) v->overlays().infoPopup().invalidateInfoPopup();
    // The level runs 0, 1, 2 and back to 0. The info popup is invalidated once under the old level
    // and once under the new one.
    setTooltipLevel(static_cast<int16_t>((tooltipLevel() + 1) % 3));
    if (v) v->overlays().infoPopup().invalidateInfoPopup();
    showGlobalText(kTooltipText + tooltipLevel(), 2, 2);
}

// Up to 32 of the local side's units nearest the view centre take the selection: on the whole
// map or within the view widened by one tile at the left and top, of any type or of the type of
// the selection's first unit.
void selectNearestUnits(bool inView, bool sameType) {
    world::ObjectRegistry* r = registry();
    world::FigureMap* map = world::figureMap();
    const world::FigureServices& figures = world::figureServices();
    if (!r || !map || !figures.viewExists()) return;
    // -1 asks the search for units of any type.
    int32_t typeCode = -1;
    if (sameType) {
        Unit* first = asUnit(r->firstObject());
        // The type comes from the selection, so without a selected unit at its head the selection
        // is left as it was.
        if (!first || !first->figure) return;
        typeCode = static_cast<int32_t>(first->figure->code);
    }
    const world::FigureRect view = figures.viewTiles();
    // For the whole map the start is tile 0 and the end is left to the search's default.
    int fromX = 0, fromY = 0, toX = kSearchDefault, toY = kSearchDefault;
    if (inView) {
        // At the map's edge the widened view starts at 0: the search reads a negative tile as
        // "the view's centre" and would lose the view's left or top half.
        fromX = std::max(view.x - 1, 0);
        fromY = std::max(view.y - 1, 0);
        // The end tiles are inclusive: a view at 10 that is 20 wide ends at 29.
        toX = view.x + view.width - 1;
        toY = view.y + view.height - 1;
    }
    world::Figure* found[kNearestUnits] = {};
    const int n = map->nearestArmyFiguresOfSide(localSide(), found, kNearestUnits, fromX, fromY, toX, toY,
                                                view.x + view.width / 2, view.y + view.height / 2, typeCode);
    // Cleared only now, because the type was read from the old selection. An empty result
    // therefore also leaves nothing selected.
    r->deselectAll();
    for (int i = 0; i < n; ++i)
        if (found[i] && found[i]->owner) found[i]->owner->toggleSelect(false);
}

// Null when the side has no living hero, so the hero actions below do nothing then.
Unit* livingHero() {
    world::ObjectRegistry* r = registry();
    return r ? r->livingHero(localSide()) : nullptr;
}

// The action keys for card commands press the button with the given icon, so they go through the
// command card instead of repeating its rules.
void pressIcon(int16_t icon) { pressCardButtonByIcon(icon); }

// Carries out action i of the key map. The caller reports the key as handled whatever happens
// here, so an action whose conditions fail swallows its key. Actions that open a window ask for a
// running game without a popup, or close the open popup first.
void runAction(int i) {
    CardServices& card = cardServices();
    const int side = localSide();
    switch (i) {
        case 19:
            if (rules::buildLevelLimit() >= 1) pressIcon(31);
            break;
        case 20: pressIcon(32); break;
        case 21:
            // Blocked only when both option bytes are set; one of them alone leaves the command
            // available.
            if (rules::buildLevelLimit() >= 1 && !(game::gameOptionByte(37) && game::gameOptionByte(39)))
                pressIcon(33);
            break;
        case 22: pressIcon(7); break;
        case 23: pressIcon(17); break;
        case 24: pressIcon(3); break;
        case 25: pressIcon(18); break;
        case 26: card.useStoredHeroBoost(side); break;
        case 27:
            if (Unit* hero = livingHero()) {
                // When the selection does not begin with a unit, the hero replaces it. Otherwise
                // the hero is toggled, so a second press takes the hero out of the group again.
                if (!asUnit(firstSelected())) hero->selectAlone(true);
                else hero->toggleSelect(true);
            }
            break;
        case 28:
            if (Unit* hero = livingHero()) hero->selectAlone(true);
            break;
        case 29:
            if (Unit* hero = livingHero()) {
                // The record is filled first, and the window opens only if that succeeded.
                SpellBookRecord record;
                if (spellBookContents(hero, &record)) card.openSpellBookWindow(record);
            }
            break;
        case 30:
            // An inventory that is already open is left alone. Another popup is closed before the
            // inventory opens, and the command card is rebuilt last so that it reflects the new
            // popup.
            if (livingHero() && popupKind() != kInventoryPopup) {
                net::playServices().closePopup();
                card.openInventoryWindow();
                screenServices().rebuildCommandCard();
            }
            break;
        case 31:
            // Needs the option, a side quest record and a living hero; the open popup is closed
            // only after all three are confirmed.
            if (game::gameOptionByte(9) && card.sideQuestRecord(side) && livingHero()) {
                net::playServices().closePopup();
                card.openHeroSheetWindow(kHeroSheetQuestMode);
                screenServices().rebuildCommandCard();
            }
            break;
        case 32: centreOnObject(firstSelected()); break;
        case 33:
            // The save frees and rebuilds what the running event still uses: the main loop runs it.
            if (!paused() && !card.savingForbidden() && !multiplayer() && !tutorial() && running() && noPopup())
                deferScreenAction(quickSave);
            break;
        case 34:
            // Loading needs an existing hero save, besides the conditions that quick saving also
            // has.
            if (!paused() && running() && noPopup() && !multiplayer() && !tutorial() && rules::heroSaveExists())
                card.openSaveWindow(kLoadMode);
            break;
        case 35:
            // Unlike leaving the game below, quitting does not require a running game without a
            // popup: it closes the popup itself and resets panel and card before it asks.
            if (!paused()) {
                net::playServices().closePopup();
                screenServices().setPanelModeFromSelection();
                screenServices().rebuildCommandCard();
                openMessageWindow(kMessageQuitProgram, {321, 383, 384, -1, 382, 381});
            }
            break;
        case 36:
            if (!paused() && running() && noPopup()) openMessageWindow(kMessageLeaveGame, {308, 313, 314, -1, 382, 381});
            break;
        case 38: toggleSightRings(); break;
        case 39:
        case 59: changeSpeed(1); break;
        case 40: changeSpeed(-1); break;
        case 41:
            if (!paused() && running() && noPopup()) card.openGameMenuWindow();
            break;
        case 42: pressIcon(4); break;
        case 43: pressIcon(6); break;
        case 44: pressIcon(2); break;
        case 45: pressIcon(19); break;
        case 46: stepTooltipLevel(); break;
        case 47:
            if (!paused() && running() && !multiplayer()) togglePauseWithMessage();
            break;
        case 48: pressIcon(3); break;
        case 49: pressIcon(5); break;
        case 50: dismissSelection(); break;
        case 51:
            if (running() && noPopup()) card.openOptionsWindow();
            break;
        case 53: selectNearestUnits(false, false); break;
        case 54: selectNearestUnits(false, true); break;
        case 55: selectNearestUnits(true, false); break;
        case 56: selectNearestUnits(true, true); break;
        case 57:
            // Only the head of the selection is checked for belonging to the local side.
            if (GameObject* first = firstSelected(); first && first->side == side) card.setSelectionProfile(6);
            break;
        case 58:
            if (!paused() && !tutorial() && running() && noPopup()) card.openTributeWindow();
            break;
        case 60:
            if (running() && noPopup() && !tutorial()) showObjectives();
            break;
        case 61: selectNextIdleWorker(0); break;
        case 62: jumpToEventPlace(); break;
        case 63:
            if (!tutorial() && running() && noPopup()) card.openNetworkStatusWindow();
            break;
        case 64: card.useStoredHeroHeal(side); break;
        default: break;  // 0-18 are read by their popups; 37 and 52 do nothing
    }
}

// Steps 11-14 of a key: the fixed keys, then the action keys.
bool fixedAndActionKeys(int32_t key) {
    // Tested before the fixed keys, so the event place key works even when it is set to a key that
    // the switch below would take.
    if (key == actionKeyCode(kEventPlaceAction)) return jumpToEventPlace();
    switch (key) {
        case kKeyEnter:
            // A return inside the switch ends the key here, while a break lets it go on to the
            // configurable action keys.
            if (!chat.chatOpen) openChat(0);
            return true;
        case kKeyCtrlEnter:
        case kKeyShiftEnter:
            // Ctrl+Enter opens the chat with target 1 and Shift+Enter with target 2. Outside
            // multiplayer both fall through to the action keys.
            if (multiplayer()) {
                openChat(key == kKeyCtrlEnter ? 1 : 2);
                return true;
            }
            break;
        case kKeySpace:
            // A preference decides what Space does: jump to an event place, or pause. With pausing
            // chosen, the key is used up even when the game cannot be paused.
            if (!core::preferences().spacebarPauses) return jumpToEventPlace();
            if (running() && !multiplayer()) togglePauseWithMessage();
            return true;
        case '[':
        case ']': {
            world::ObjectRegistry* r = registry();
            // A formation needs at least two selected objects with a unit at the head. The bracket
            // is not used up and may also run an action bound to it.
            if (r && asUnit(r->firstObject()) && r->countObjects() > 1) {
                if (key == '[') rotateFormationRight(0);
                else rotateFormationLeft(0);
            }
            break;
        }
        case 'g': {
            world::ObjectRegistry* r = registry();
            const int side = localSide();
            // Works on a selected BAGR and only while the side's army is below its limit. The key
            // then continues to the action keys.
            Building* b = r ? asBuilding(r->firstObject()) : nullptr;
            if (b && hasCode(b, code("BAGR")) && world::ObjectRegistry::validSide(side) &&
                r->armySize[side] < r->armyLimit[side])
                morphToAUIX(0);
            break;
        }
        case kKeyHome: {
            const game::PlayerHeader& header = game::playerHeader(localSide());
            centreOnTile(header.startX, header.startY);
            return true;
        }
        case kKeyAltI:
            openVictoryConditionsWindow(true);
            return true;
        default: break;
    }
    // The key map holds 16-bit codes. Without this test a larger code would be cut to another
    // key's value: 65549 would turn into 13.
    if (key < INT16_MIN || key > INT16_MAX) return false;
    // The lookup is also told which popup is open and whether the game view is absent, so the same
    // key can give a different action or none.
    const int i = findActionKey(keyMap(), static_cast<int16_t>(key), popupKind(), view::gameView() == nullptr);
    if (i < 0) return false;
    runAction(i);
    return true;
}

int32_t currentFlags() {
    // Without an interface manager no modifier counts as held, and Escape is then read as plain
    // Escape.
    const InterfaceManager* manager = core::appGlobals().interface;
    return manager ? eventFlagsFromMessageFlags(manager->keyFlags()) : 0;
}

}  // namespace

ChatState& chatState() { return chat; }

// Closes the chat and restores the default target; a text already typed stays in the message lines
// until openChat deletes it.
void resetGameKeys() { chat = ChatState{}; }

bool handleGameKey(int32_t key) { return handleGameKey(key, currentFlags()); }

// Tries the meanings of a key in a fixed order and stops at the first that reports it used: chat,
// ability keys, groups, spell hotkeys, recruiting buildings, keypad, Escape and End, then the
// fixed and configurable keys. The order decides conflicts, so an ability key that acts hides a
// group or action on the same key.
bool handleGameKey(int32_t key, int32_t flags) {
    // While input is disabled or the game is paused, no key is used here, not even by an open chat
    // line.
    if (!gameScreen().inputEnabled || screenServices().gamePaused()) return false;
    if (chat.chatOpen) {
        chatKey(key);
        return true;
    }
    if (abilityKeyPressed(key)) return true;
    if (key >= kKeyCtrlDigit0 && key <= kKeyCtrlDigit0 + 9) {
        screenState().groups.storeGroup(key - kKeyCtrlDigit0);
        return true;
    }
    if (key >= '0' && key <= '9') {
        SelectionGroups& groups = screenState().groups;
        const int n = key - '0';
        // The first press selects the group; pressing again while it is still selected centres the
        // view on its first object.
        if (groups.isGroupSelected(n)) centreOnObject(firstSelected());
        else groups.selectGroup(n);
        return true;
    }
    if (key >= kKeyF1 && key <= kKeyF8) {
        world::ObjectRegistry* r = registry();
        const int side = localSide();
        // The side is checked before it indexes sideHero.
        Unit* hero = r && world::ObjectRegistry::validSide(side) ? r->sideHero[side] : nullptr;
        const int16_t spell = screenState().groups.spellHotkey(key - kKeyF1);
        // An empty slot, a missing hero or an unknown spell leaves the function key free for the
        // steps below.
        if (hero && spell >= 0 && rules::knownSpellTier(side, spell) != 0) {
            cardServices().beginCast(hero, spell, 0);
            return true;
        }
    }
    switch (key) {
        case kKeyTab: nextRecruitBuilding(false); return true;
        case kKeyShiftTab: previousRecruitBuilding(false); return true;
        case kKeyCtrlTab: nextRecruitBuilding(true); return true;
        case kKeyCtrlShiftTab: previousRecruitBuilding(true); return true;
        default: break;
    }
    if (key >= kKeyPad1 && key <= kKeyPad9) {
        // The keypad mirrors the card's three rows, with its top row 7 8 9 at positions 0 1 2: key
        // 7 is position 0, key 5 position 4 and key 1 position 6.
        static constexpr int kPadPositions[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
        if (pressCardButtonAt(kPadPositions[key - kKeyPad1])) return true;
    }
    if (key == kKeyEscape) {
        // Plain Escape presses the card button with icon 1, or icon 16 if the first is not
        // available; with Shift it removes the last queued order. If nothing was done, Escape goes
        // on to the action keys.
        if (!(flags & kFlagShift)) {
            if (pressCardButtonByIcon(1) || pressCardButtonByIcon(16)) return true;
        } else if (dropLastQueuedOrder()) {
            return true;
        }
    }
    // End is used up only when some order queue was really trimmed.
    if (key == kKeyEnd && trimOrderQueues()) return true;
    return fixedAndActionKeys(key);
}

bool abilityKeyPressed(int32_t key) {
    // Several abilities may share a key. The search goes on past those that answer false, so the
    // lowest number that can act wins.
    for (int i = 0; i < kAbilityKeyCount; ++i) {
        if (abilityKeyCode(i) == key && runAbilityKey(i)) return true;
    }
    return false;
}

// A key has one of three sources, asked in this order: a unit row, a building row, or its own case
// below. True means that the key is used up; several cases act and still answer false on purpose
// of letting it continue.
bool runAbilityKey(int i) {
    if (i < 0 || i >= kAbilityKeyCount) return false;
    const int side = localSide();
    if (const UnitAbility* row = unitAbility(i)) return runUnitAbility(i, *row);
    // Key 36 draws on resource word 0, the other building rows on word 2, so its refusal has a
    // different announcement.
    if (const BuildingAbility* row = buildingAbility(i)) return runBuildingAbility(*row, i == 36 ? kRefusalWord0 : kRefusal);
    switch (i) {
        case 13: return runGroupAbility();
        case 15:
            // The brew goes to the selected units; the key still counts as not used.
            orderBrew(0);
            return false;
        case 25:
            if (!rules::researchSwitch(side, rules::kSwitchPZOM)) return false;
            // A mana of 0 switches the mana test off in findAbilityUser, so the type alone
            // decides.
            if (Unit* user = findAbilityUser(code("AUBX"), 0, false)) {
                useCorpseHarvest(*user);
                return true;
            }
            return false;
        case 26:
            if (Unit* user = findAbilityUser(code("AAGX"), 0, false)) {
                useDebrisHarvest(*user);
                return true;
            }
            return false;
        case 54:
            // The building's power is not given here; its key only tells when the side is short.
            if (!rules::hasUpgrade(side, code("PDRS")) || !findAbilityBuilding(code("BPDC"))) return false;
            if (resourceWord(side, 2) < 1000) audio::announce(kRefusal);
            return false;
        default: return false;  // 16 does nothing
    }
}

// One more power for every five levels, with the steps at 4, 9 and 14: level 3 gives 4 / 5 + 1 = 1
// and level 4 gives 5 / 5 + 1 = 2.
int abilityPower(int level) { return (level + 1) / 5 + 1; }

// Selected units come first, in selection order; unless selectionOnly is set, the side's units in
// view follow. Null means that nobody of the type has the mana.
Unit* findAbilityUser(TypeCode typeCode, int mana, bool selectionOnly) {
    world::ObjectRegistry* r = registry();
    if (!r || typeCode == 0) return nullptr;
    const int side = localSide();
    // The side test matters for the selection, which may hold objects of another side.
    const auto fits = [&](Unit* unit) {
        return unit && unit->side == side && hasCode(unit, typeCode) && (mana <= 0 || unit->hasMana(mana));
    };
    for (GameObject* o = r->firstObject(); o; o = o->selNext)
        if (Unit* unit = asUnit(o); fits(unit)) return unit;
    if (selectionOnly || !world::ObjectRegistry::validSide(side)) return nullptr;
    const world::FigureServices& figures = world::figureServices();
    if (!figures.viewExists()) return nullptr;
    // The army figures in view, row by row from the top, each row from the left.
    const world::FigureRect view = figures.viewTiles();
    const int left = view.x, top = view.y, right = view.x + view.width - 1, bottom = view.y + view.height - 1;
    Unit* best = nullptr;
    for (GameObject* o = r->sideList(side); o; o = o->sideNext) {
        Unit* unit = asUnit(o);
        // These tests apply to the search in view only; a figure is required because its tile
        // decides between the candidates.
        if (!fits(unit) || unit->inside || unit->hitPoints() <= 0 || !unit->figure) continue;
        const int x = unit->figure->tileX, y = unit->figure->tileY;
        if (x < left || x > right || y < top || y > bottom) continue;
        // The side list has its own order, so the top row and then the leftmost tile is kept as
        // the best: tile (9, 4) beats (2, 5), and (3, 4) beats (9, 4).
        if (!best || y < best->figure->tileY || (y == best->figure->tileY && x < best->figure->tileX)) best = unit;
    }
    return best;
}

// A selected building goes first, then the first match in the side's list. Unlike units, buildings
// are found anywhere on the map, in view or not.
Building* findAbilityBuilding(TypeCode typeCode) {
    world::ObjectRegistry* r = registry();
    if (!r || typeCode == 0) return nullptr;
    const int side = localSide();
    for (GameObject* o = r->firstObject(); o; o = o->selNext)
        if (Building* b = asBuilding(o); b && b->side == side && hasCode(b, typeCode)) return b;
    if (!world::ObjectRegistry::validSide(side)) return nullptr;
    for (GameObject* o = r->sideList(side); o; o = o->sideNext)
        if (Building* b = asBuilding(o); b && hasCode(b, typeCode)) return b;
    return nullptr;
}

void nextRecruitBuilding(bool withRally) { stepRecruitBuilding(withRally, true); }
void previousRecruitBuilding(bool withRally) { stepRecruitBuilding(withRally, false); }

}  // namespace ui
