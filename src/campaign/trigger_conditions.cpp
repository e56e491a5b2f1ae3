// The condition test of one trigger: the preamble every path shares, then the area, counting,
// selection, player and standard (victory) conditions.
#include "campaign/trigger_conditions.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_statistics.h"
#include "campaign/trigger_table.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "net/trigger_action_commands.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace campaign {

namespace {

constexpr int kPlayerSides = 6;
constexpr int16_t kMoreTimeSeconds = 300;
// Game text number of the first objective's name. Objective k is a building whose name equals text
// 288 + k, so the six names are texts 288 to 293.
constexpr int kFirstObjectiveText = 288;
constexpr int kObjectives = 6;
// Compared with areaSize, which condition 6 does not need for an area. With this setting the
// trigger's value goes up by one after each firing.
constexpr int16_t kKeyTriggerRisesValue = 10;  // field 14 of condition 6

// Everything one test needs: the runtime, the trigger, its index and the player tested for.
struct Test {
    TriggerRuntime& runtime;
    // Refers to the entry in the trigger table itself, so a change to its value in
    // countingCondition lasts beyond this test.
    Trigger& trigger;
    int index;
    int player;
};

// Way out for the conditions that run a trigger's actions. The victory conditions and condition 23
// go through reportOutcome or a network command instead and do not fire the trigger.
void fire(const Test& t) { fireTrigger(t.runtime, t.player, t.index); }

// A side's outcome: the local side's is kept in the won and lost bytes for the pass to report;
// another side's is reported to every machine at once.
void reportOutcome(int side, bool victory) {
    if (side == net::localSide()) {
        (victory ? triggerEngine().localWon : triggerEngine().localLost) = true;
        return;
    }
    net::sendSideOutcome(side, victory);
}

// The range check comes first because the side is used as an index. That lets callers pass a
// trigger's raw parameter here and to inPlay, but not to eliminated, which has no check of its
// own.
bool takesPart(int side) { return side >= 0 && side < kPlayerSides && game::playerHeader(side).active == 1; }
bool eliminated(int side) { return game::sideGameState(side).out != 0; }
bool inPlay(int side) { return takesPart(side) && !eliminated(side); }
bool enemies(int a, int b) { return !game::sidesAllied(a, b); }
bool statisticsSide(int side) { return side >= 0 && side < kStatisticsSides; }

world::ObjectRegistry* registry() { return world::objectRegistry(); }

world::Unit* asUnit(world::GameObject* object) {
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}
world::Building* asBuilding(world::GameObject* object) {
    return object && object->kind == world::kBuilding ? static_cast<world::Building*>(object) : nullptr;
}

rules::TypeCode objectCode(const world::GameObject* object) { return object && object->figure ? object->figure->code : 0; }

// A parameter of -1 accepts an object of any type, even one without a figure, whose code reads as
// 0.
bool codeMatches(int32_t parameter, const world::GameObject* object) {
    return parameter == -1 || objectCode(object) == static_cast<rules::TypeCode>(parameter);
}

// The row of a type code in the unit or building table, when its statistics row exists; -1 for
// -1 or a code no row holds (the sums then stand for it), -2 for a row past the per-type counts.
int armyRow(int32_t parameter) {
    if (parameter == -1) return -1;
    const int row = rules::unitTypeIndex(static_cast<rules::TypeCode>(parameter));
    if (row < 0) return -1;
    // On -2, standingCount and perTypeCount return before they index, so a type that has a table
    // row but no statistics row is never read out of bounds.
    return row < statisticsArmyTypes() ? row : -2;
}

int buildingRow(int32_t parameter) {
    if (parameter == -1) return -1;
    const rules::TypeTables& tables = rules::typeTables();
    const int rows = std::min<int>(tables.buildingCount, rules::kBuildingTypeRows);
    for (int i = 0; i < rows; ++i) {
        if (tables.buildings[i].code != static_cast<rules::TypeCode>(parameter)) continue;
        return i < statisticsBuildingTypes() ? i : -2;
    }
    return -1;
}

// Adds up in 32 bits, so the total of many 16-bit counts does not wrap.
int32_t sumRows(const int16_t* counts, int rows) {
    int32_t sum = 0;
    for (int i = 0; i < rows; ++i) sum += counts[i];
    return sum;
}

// Conditions 3 and 4: a standing count equal to the value is reset (unless `keep`) and fires.
void standingCount(const Test& t, int16_t* counts, int rows, int row, bool keep) {
    if (row == -2) return;
    if (row >= 0) {
        // Only an exact match counts. With a value of 3, a count that goes from 2 to 4 between two
        // tests does not fire.
        if (counts[row] != t.trigger.value) return;
        // The reset comes before the firing, so the actions already run with a cleared count. With
        // a value of 3, three more are then needed for the next firing.
        if (!keep) counts[row] = 0;
    } else {
        if (sumRows(counts, rows) != t.trigger.value) return;
        // The sum over all types was compared, so every row has to be cleared. Clearing fewer
        // would leave a remainder in the next sum.
        if (!keep)
            for (int i = 0; i < rows; ++i) counts[i] = 0;
    }
    fire(t);
}

// Conditions 5 and 8: a per-type count (or the sum over every type) equal to the value fires.
void perTypeCount(const Test& t, const int16_t* counts, int rows, int row) {
    if (row == -2) return;
    // Nothing is reset here, unlike in standingCount, so the condition is met at every test for as
    // long as the count stays at the value.
    const int32_t count = row >= 0 ? counts[row] : sumRows(counts, rows);
    if (count == t.trigger.value) fire(t);
}

// Area conditions need the figure of a unit.
void areaCondition(const Test& t, world::Figure* figure) {
    // Also turns away a null figure, since a trigger can be tested without one.
    if (!figure || figure->type != world::kArmyFigure) return;
    world::Unit* unit = asUnit(figure->owner);
    if (!unit) return;
    const uint16_t condition = t.trigger.condition;
    bool met = false;
    if (condition == 1) {
        met = t.trigger.parameter == -1 || figure->code == static_cast<rules::TypeCode>(t.trigger.parameter);
    } else if (condition == 31) {
        // Condition 31 takes the wanted name from the text of the trigger's last action slot.
        const char* wanted = t.trigger.actions[3].text;
        // A unit without a name never matches, even when the wanted text is empty too. The
        // comparison stops at the size of the unit's name field.
        met = unit->stats.name[0] != 0 && std::strncmp(unit->stats.name, wanted, sizeof unit->stats.name) == 0;
    } else {
        // Left here are condition 2 and conditions 36 to 41: the hero must have none of the mask's
        // state bits set. Under condition 39 a hero with only bit 2 set passes, while one with bit
        // 3 set does not. Condition 2 has an empty mask and accepts any hero.
        met = unit->isHero() && (unit->stats.condition & heroStateMask(condition)) == 0;
    }
    if (met) fire(t);
}

// The first selected object, when there is a selection.
world::GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}

bool unitBusy(world::Unit& unit) {
    // The cast gives null for a missing figure or one of another class, and such a unit counts as
    // not busy.
    auto* figure = dynamic_cast<world::ArmyFigure*>(unit.figure);
    world::ArmyFigureUnit* link = figure ? figure->unit() : nullptr;
    int32_t start = 0, end = 0;
    if (!link || !link->timedAction(start, end)) return false;
    // An action that still stands at 0 percent does not count, so a unit becomes busy only once
    // its action has visibly advanced.
    return world::timedActionPercentFor(core::gameTime(), start, end) != 0;
}

// Kind and type code are checked on the first selected object only. The other selected objects
// matter only through the count in condition 24.
void selectionCondition(const Test& t) {
    world::GameObject* first = firstSelected();
    if (!first) return;
    const Trigger& trigger = t.trigger;
    switch (trigger.condition) {
        case 24: {
            if (!asUnit(first) || !codeMatches(trigger.parameter, first)) return;
            const int selected = registry()->countObjects();
            // A value of 1 asks for exactly one selected object, while 2 or more is a minimum: 3
            // fires with three or five selected. Zero or less never fires.
            if ((trigger.value == 1 && selected == 1) || (trigger.value >= 2 && selected >= trigger.value)) fire(t);
            return;
        }
        case 25:
            if (asBuilding(first) && codeMatches(trigger.parameter, first)) fire(t);
            return;
        case 26: {
            world::Unit* unit = asUnit(first);
            if (!unit || !unitBusy(*unit)) return;
            // The first unit must be busy in either case, but a given code is looked up in the
            // marker groups and not compared with that unit's own type.
            if (trigger.parameter == -1 ||
                unit->world().markerGroups().isMarkedCode(unit->world().registry(),
                                                          static_cast<rules::TypeCode>(trigger.parameter)))
                fire(t);
            return;
        }
        default:
            return;
    }
}

// Conditions 33-35 name a player in their parameter; one that does not take part meets none.
void playerCondition(const Test& t) {
    const int32_t q = t.trigger.parameter;
    // Must stay ahead of the tests below, which use the parameter as an array index.
    if (!takesPart(q)) return;
    bool met = false;
    if (t.trigger.condition == 33) {
        met = eliminated(q);
    } else if (t.trigger.condition == 34) {
        const game::VictoryCounter& counter = game::sideGameState(q).victory;
        // A counter that is not shown never meets the condition, whatever its count.
        met = counter.shown && counter.count >= t.trigger.value;
    } else {
        world::ObjectRegistry* r = registry();
        world::Unit* hero = r ? r->sideHero[q] : nullptr;
        // A side with no hero recorded is treated like one whose hero has no hit points left.
        met = !hero || hero->hitPoints() <= 0;
    }
    if (met) fire(t);
}

// Condition 23: the player loses once its named unit or building is gone.
void namedObjectLost(const Test& t) {
    const int p = t.player;
    if (!inPlay(p)) return;
    world::ObjectRegistry* r = registry();
    if (!r) return;
    const char* name = t.trigger.actions[0].text;
    bool buildingFound = false;
    // The first unit with the name settles the matter: alive, nothing happens; still listed but
    // without hit points, the player loses. A matching building is only noted and the walk goes
    // on, because a unit of the same name later in the list still decides.
    for (world::GameObject* o = r->sideList(p); o; o = o->sideNext) {
        if (o->side != p) continue;
        if (world::Unit* unit = asUnit(o)) {
            if (!unit->stats.name[0] || std::strncmp(unit->stats.name, name, sizeof unit->stats.name) != 0) continue;
            if (unit->hitPoints() > 0) return;
            reportOutcome(p, false);
            return;
        }
        if (world::Building* building = asBuilding(o)) {
            const char* own = building->stats.customName;
            if (own[0] && std::strncmp(own, name, sizeof building->stats.customName) == 0) buildingFound = true;
        }
    }
    // Reached when no unit had the name. Being listed is enough for a building, as its hit points
    // are not looked at.
    if (!buildingFound) reportOutcome(p, false);
}

// ---- standard conditions

bool countdownShown() {
    // Without a view there is no countdown to wait for, so timed conditions can still come due.
    view::GameView* v = view::gameView();
    return v && v->overlays().countdown().isCountdownShown();
}

// A visible countdown holds the condition back even after its time. With a time of 600 the test
// passes from an elapsed 600 on, but only while no countdown is shown.
bool timeHasCome(const Test& t) { return t.trigger.time <= t.runtime.elapsed && !countdownShown(); }

// One rule serves two questions in lastStanding: keepsAlive asks it about the tested player's own
// objects and blocksVictory about those of an enemy. The second leaves out the tests for hit
// points, destruction and resource production.
enum class Keeps { Anything, NonResourceBuildings, LivingUnits, KeepBuildings };

// Whether an object keeps its own side alive under a rule.
bool keepsAlive(world::GameObject& o, int side, Keeps rule) {
    switch (rule) {
        case Keeps::Anything:
            // Being in the side's list is not enough: the object must also count as allied with
            // that side.
            return o.alliedWith(side);
        case Keeps::NonResourceBuildings: {
            world::Building* b = asBuilding(&o);
            return b && !b->isDead() && !b->producesResources();
        }
        case Keeps::LivingUnits:
            return asUnit(&o) && o.hitPoints() > 0;
        case Keeps::KeepBuildings: {
            world::Building* b = asBuilding(&o);
            return b && !b->isDead() && b->isKeep();
        }
    }
    return false;
}

// Whether an enemy's object stands in the way of a victory under a rule.
bool blocksVictory(world::GameObject& o, int side, Keeps rule) {
    switch (rule) {
        // The side passed in is the enemy whose list is being walked, not the player being tested.
        case Keeps::Anything: return o.alliedWith(side);
        case Keeps::NonResourceBuildings: return asBuilding(&o) != nullptr;
        case Keeps::LivingUnits: return asUnit(&o) != nullptr;
        case Keeps::KeepBuildings: {
            world::Building* b = asBuilding(&o);
            return b && b->isKeep();
        }
    }
    return false;
}

// Conditions 10, 12, 13 and 17: p loses without an object that keeps it alive; it wins when no
// enemy side in play keeps one that stands in the way.
void lastStanding(const Test& t, Keeps rule) {
    world::ObjectRegistry* r = registry();
    if (!r) return;
    const int p = t.player;
    bool won = true;
    // The loop does not stop when an enemy blocks the victory, since the player's own side may
    // come later and its loss must still be found.
    for (int s = 0; s < kPlayerSides; ++s) {
        if (!inPlay(s)) continue;
        if (s == p) {
            bool alive = false;
            for (world::GameObject* o = r->sideList(s); o && !alive; o = o->sideNext) alive = keepsAlive(*o, s, rule);
            if (alive) continue;
            reportOutcome(p, false);
            // Outside multiplayer this flag makes evaluateTriggerConditions return early, so no
            // further trigger is tested after the local player has lost everything.
            if (rule == Keeps::Anything && p == net::localSide()) triggerEngine().gameOver = true;
            return;
        }
        // Allies never stand in the way. If only the player and its allies are still in play,
        // `won` stays true and the player wins.
        if (!enemies(p, s)) continue;
        for (world::GameObject* o = r->sideList(s); o && won; o = o->sideNext)
            if (blocksVictory(*o, s, rule)) won = false;
    }
    if (won) reportOutcome(p, true);
}

// Condition 14.
void heroesDead(const Test& t) {
    world::ObjectRegistry* r = registry();
    if (!r) return;
    const int p = t.player;
    // Only noted and not acted on at once, because the player's own loss takes priority. If enemy
    // side 0 has a living hero and player 3 has none, the loop still reaches side 3 and reports
    // the loss.
    bool prevented = false;
    for (int s = 0; s < kPlayerSides; ++s) {
        if (!inPlay(s)) continue;
        const bool heroAlive = r->livingHero(s) != nullptr;
        if (s == p) {
            if (heroAlive) continue;
            reportOutcome(p, false);
            return;
        }
        if (enemies(p, s) && heroAlive) prevented = true;
    }
    if (!prevented) reportOutcome(p, true);
}

// Conditions 15 and 16: the side with the most enemy buildings destroyed or units killed; a tie
// gives the game more time.
void mostDestroyed(const Test& t, bool buildings) {
    const int p = t.player;
    int best = -1;
    int32_t bestCount = 0;
    auto countOf = [buildings](int s) -> int32_t {
        return buildings ? buildingStatistics(s).destroyed : unitStatistics(s).killed;
    };
    for (int s = 0; s < kPlayerSides; ++s) {
        if (!inPlay(s)) continue;
        const int32_t count = countOf(s);
        // The first side in play is taken even with a count of 0. After that only a higher count
        // replaces it, so `best` is the lowest-numbered side with the top count.
        if (best < 0 || count > bestCount) {
            best = s;
            bestCount = count;
        }
    }
    // With no side in play there is nobody to compare, and the player is told it lost.
    if (best < 0) {
        reportOutcome(p, false);
        return;
    }
    // Looks for a second side with the top count, whether or not the tested player is one of the
    // two. Counts of 4, 7 and 7 add 300 seconds and report no outcome; 4, 7 and 6 make side 1 the
    // winner and any other tested player a loser.
    for (int s = 0; s < kPlayerSides; ++s) {
        if (s == best || !inPlay(s) || countOf(s) != bestCount) continue;
        net::sendCountdownAdd(t.index, kMoreTimeSeconds);
        return;
    }
    reportOutcome(p, best == p);
}

// Condition 18: the first keep upgraded four times decides.
void keepUpgraded(const Test& t) {
    world::ObjectRegistry* r = registry();
    if (!r) return;
    // Sides are searched in number order without asking whether they are still in play, and the
    // first keep found with four upgrades ends the search.
    for (int s = 0; s < kPlayerSides; ++s) {
        for (world::GameObject* o = r->sideList(s); o; o = o->sideNext) {
            world::Building* b = asBuilding(o);
            if (!b || !b->isKeep() || b->stats.upgradeCount != 4) continue;
            // Only the keep's own side wins. A player allied with that side is reported as having
            // lost.
            reportOutcome(t.player, s == t.player);
            return;
        }
    }
}

// Condition 19: the first side in play with every resource at the value decides.
void resourceTarget(const Test& t) {
    // If several sides reach the target, the lowest number decides: with sides 1 and 4 both there,
    // a test for player 4 reports a loss.
    for (int s = 0; s < kPlayerSides; ++s) {
        if (!inPlay(s)) continue;
        const game::PlayerHeader& header = game::playerHeader(s);
        bool all = true;
        for (int16_t amount : header.resources) all = all && amount >= t.trigger.value;
        if (!all) continue;
        reportOutcome(t.player, s == t.player);
        return;
    }
}

// Condition 30: a side that holds every objective with its allies wins.
void objectivesHeld() {
    world::ObjectRegistry* r = registry();
    if (!r) return;
    // Row k, column s tells whether side s holds objective k, itself or through an ally. It is
    // filled in one pass over all the buildings before any side is judged.
    bool held[kObjectives][kPlayerSides] = {};
    for (int owner = 0; owner < kPlayerSides; ++owner) {
        if (!takesPart(owner)) continue;
        for (world::GameObject* o = r->sideList(owner); o; o = o->sideNext) {
            world::Building* b = asBuilding(o);
            if (!b) continue;
            const std::string name = b->buildingName();
            for (int k = 0; k < kObjectives; ++k) {
                if (name != core::gameText(kFirstObjectiveText + k)) continue;
                // One building counts for its owner and for each allied side that takes part: if
                // side 1 owns it and is allied with side 2, both columns are set.
                for (int s = 0; s < kPlayerSides; ++s)
                    if (s == owner || (takesPart(s) && game::sidesAllied(s, owner))) held[k][s] = true;
            }
        }
    }
    // The setup's count is held to the six rows of the table.
    const int objectives = std::min<int>(game::gameSetupValues().flagCount, kObjectives);
    const int local = net::localSide();
    int first = -1;
    for (int s = 0; s < kPlayerSides; ++s) {
        if (!takesPart(s)) continue;
        bool all = true;
        for (int k = 0; k < objectives; ++k) all = all && held[k][s];
        if (!all) continue;
        if (s == local) triggerEngine().localWon = true;
        if (first < 0) first = s;
    }
    // Several allied sides can hold everything together, yet only one outcome is sent. It names
    // the local side when its win is recorded, otherwise the lowest-numbered side that qualifies.
    if (first >= 0) net::sendSideOutcome(triggerEngine().localWon ? local : first, true);
}

void countingCondition(const Test& t) {
    const int p = t.player;
    // The player indexes the statistics and counts below, so one outside their range ends the test
    // here.
    if (!statisticsSide(p)) return;
    const Trigger& trigger = t.trigger;
    const int armyRows = statisticsArmyTypes();
    const int buildingRows = statisticsBuildingTypes();
    switch (trigger.condition) {
        case 3:
            standingCount(t, buildingStatistics(p).standingPerType, buildingRows, buildingRow(trigger.parameter), false);
            return;
        case 4:
            // In the tutorial the living counts are kept after a match, so the condition stays met
            // while the count equals the value. In other modes the matched count goes back to
            // zero.
            standingCount(t, unitStatistics(p).livingPerType, armyRows, armyRow(trigger.parameter),
                          game::gameMode() == game::kTutorial);
            return;
        case 5:
            perTypeCount(t, unitStatistics(p).killedPerType, armyRows, armyRow(trigger.parameter));
            return;
        case 8:
            perTypeCount(t, buildingStatistics(p).destroyedPerType, buildingRows, buildingRow(trigger.parameter));
            return;
        case 6:
        case 9: {
            const int32_t q = trigger.parameter;
            // The parameter names the opponent here and is used as an index next, so it is checked
            // like the player.
            if (!statisticsSide(q)) return;
            const int16_t count = trigger.condition == 6 ? unitStatistics(p).opponents[q].total
                                                         : buildingStatistics(p).opponents[q].total;
            if (count != trigger.value) return;
            fire(t);
            // Raised only after the firing, so the actions still run with the old value. A value
            // of 5 fires at a count of 5, becomes 6 and then waits for 6. The limit check keeps
            // the 16-bit value from overflowing.
            if (trigger.condition == 6 && trigger.areaSize == kKeyTriggerRisesValue && t.trigger.value < INT16_MAX)
                ++t.trigger.value;
            return;
        }
        case 27:
            if (capturedBuildings(p) >= trigger.value) fire(t);
            return;
        case 28:
            if (rules::researchState().counts[p] >= trigger.value) fire(t);
            return;
        case 29: {
            const game::PlayerHeader& header = game::playerHeader(p);
            // 0 to 3 picks one resource, -1 asks for all of them to reach the value, and any other
            // parameter never fires.
            if (trigger.parameter >= 0 && trigger.parameter <= 3) {
                if (header.resources[trigger.parameter] >= trigger.value) fire(t);
            } else if (trigger.parameter == -1) {
                bool all = true;
                for (int16_t amount : header.resources) all = all && amount >= trigger.value;
                if (all) fire(t);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

// Decides what evaluateTriggerConditions hands to areaCondition. An area condition missing from
// this list would go to the switch there and find no test.
bool isAreaCondition(int condition) {
    return condition == 1 || condition == 2 || condition == 31 || (condition >= 36 && condition <= 41);
}

// Gives the state bits that rule a hero out under each condition; areaCondition wants none of them
// set. The lists hold bit numbers, not values: 0, 1 and 3 would give 1 + 2 + 8 = 11.
uint32_t heroStateMask(int condition) {
    auto bits = [](std::initializer_list<int> list) {
        uint32_t mask = 0;
        for (int bit : list) mask |= 1u << bit;
        return mask;
    };
    switch (condition) {
        case 2: return 0;
        case 36: return bits({1, 2, 3, 4, 5, 7, 8, 10, 19, 23, 24, 27});
        case 37: return bits({0, 1, 2, 3, 4, 5, 6, 7, 10, 19, 23, 24});
        case 38: return bits({0, 1, 2, 5, 6, 7, 8, 10, 23, 24, 27});
        case 39: return bits({0, 1, 3, 4, 6, 7, 19, 24});
        case 40: return bits({0, 2, 3, 4, 5, 6, 7, 8, 10, 19, 23, 24, 27});
        case 41: return bits({0, 1, 2, 3, 4, 5, 6, 8, 10, 19, 23, 27});
        default: return 0;
    }
}

// Tests one trigger for one player and hands it to the group its condition belongs to. The shared
// checks run first, and any that fails leaves the trigger untouched. `figure` matters only to the
// area conditions and the creature check and may be null.
void evaluateTriggerConditions(TriggerRuntime& runtime, int player, int triggerIndex, world::Figure* figure) {
    if (figure) {
        world::Unit* unit = asUnit(figure->owner);
        if (unit && unit->isCreature()) return;  // creatures never trigger
    }
    if (!runtime.enabled) return;
    // In multiplayer the tests go on after the local game is over.
    if (game::gameMode() != game::kMultiplayer && triggerEngine().gameOver) return;
    // Must come before the table is indexed on the next line.
    if (triggerIndex < 0 || triggerIndex >= activeTriggerCount()) return;
    Trigger& trigger = triggerTable().triggers[triggerIndex];
    if (trigger.done || !triggerSwitchesOn(runtime, trigger.requiredSwitches)) return;
    // A trigger set for every player is tested for whichever player the caller passes; any other
    // only for its own.
    if (trigger.player != kEveryPlayer && trigger.player != player) return;
    const Test t{runtime, trigger, triggerIndex, player};
    if (isAreaCondition(trigger.condition)) {
        areaCondition(t, figure);
        return;
    }
    switch (trigger.condition) {
        case 3: case 4: case 5: case 6: case 8: case 9: case 27: case 28: case 29:
            countingCondition(t);
            return;
        case 24: case 25: case 26:
            selectionCondition(t);
            return;
        case 33: case 34: case 35:
            playerCondition(t);
            return;
        case 23:
            namedObjectLost(t);
            return;
        case 10:
            lastStanding(t, Keeps::Anything);
            return;
        case 12:
        case 13:
        case 17:
            // Conditions 12, 13, 15, 16 and 17 wait for the trigger's time. Conditions 10, 14, 18,
            // 19 and 30 are judged at every test.
            if (!timeHasCome(t)) return;
            lastStanding(t, trigger.condition == 12   ? Keeps::NonResourceBuildings
                            : trigger.condition == 13 ? Keeps::LivingUnits
                                                      : Keeps::KeepBuildings);
            return;
        case 14:
            heroesDead(t);
            return;
        case 15:
        case 16:
            if (timeHasCome(t)) mostDestroyed(t, trigger.condition == 15);
            return;
        case 18:
            keepUpgraded(t);
            return;
        case 19:
            resourceTarget(t);
            return;
        case 30:
            // Takes no test data because it judges all sides at once, so its result does not
            // depend on the player being tested.
            objectivesHeld();
            return;
        default:
            return;  // 0 is timed, 32 the key path; the others have no test
    }
}

}  // namespace campaign
