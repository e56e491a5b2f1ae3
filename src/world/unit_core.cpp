// The unit object: initialisation from its statistics, selection, the per-second tick,
// regeneration, mana, poison and disease, its footprint and the strikes it lands.
#include <algorithm>

#include "game/game_mode.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/rect_selection.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_critical_effects.h"
#include "world/unit_figure.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"
#include "world/unit_setup_extras.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;

namespace {

// Sets a unit up from its statistics and then keeps it going through tick, which runs orders, ends
// timed states and regenerates mana and life. The timers are absolute game times in milliseconds,
// with 0 for not running. A blow enters through engage; only the host carries on into hit, which
// rolls poison and disease and applies the damage. A hero's mana is kept per side by the unit
// services, while other units use their own fields. Combat value, speed and attack rate are worked
// out anew on each call from statistics, research, effects and state flags.
constexpr int32_t kConditionMs = 600000;  // poison and disease last ten minutes of game time
constexpr int kUnitCountedType = 0;
// The condition state carries the whole block to the other machines, so these positions must match
// the ones read in applyConditionState.
constexpr int kBlockDiseased = 2;  // bytes of the condition block
constexpr int kBlockPoisoned = 8;

bool hasFlag(uint32_t flags, int bit) { return (flags >> bit & 1u) != 0; }

// Research value of a level family: levels 0-8.
int regenLevelValue(int side, const char* family) {
    // The value is a divisor in percent: level 0 gives 100 and leaves an interval as it is, level
    // 2 gives 200 and halves it. The clamp keeps the level inside the table.
    static const int values[9] = {100, 150, 200, 300, 400, 500, 600, 700, 800};
    return values[std::clamp<int>(rules::hasUpgrade(side, makeTypeCode(family)), 0, 8)];
}

bool holds(int side, const char* code) { return rules::hasUpgrade(side, makeTypeCode(code)) != 0; }

// Points gained per regeneration: the smallest number of intervals lasting 1000 ms or more.
int32_t pointsPerStep(int32_t interval) { return interval >= 1000 ? 1 : (1000 + interval - 1) / interval; }

}  // namespace

// Clears the run-time state first, then finds the type from the figure's code and derives flags,
// immunities and profile from it. The figure must therefore be in place before the call; without
// one the code is 0, the flags stay empty and typeIndex is 0.
void Unit::initStats(const UnitStats& given, uint8_t newRetinueFlag, int16_t newRetinueSlot) {
    stats = given;
    retinueFlag = newRetinueFlag;
    // A slot outside the retinue's range is stored as -1, so later code never has to deal with an
    // index past the end.
    retinueSlot = newRetinueSlot >= 0 && newRetinueSlot < kRetinueSlots ? newRetinueSlot : int16_t{-1};
    lifeState = kLifeIdle;
    current = Order{};
    path = nullptr;
    attackTarget = engageTarget = blowTarget = nullptr;
    damagePending = newHitPoints = 0;
    recentlyHit = 0;
    manaOnKillAt = 0;
    died = 0;
    magicValue = hiddenValue = castCooldownEnd = castCooldownStart = 0;
    castTarget = SpellTarget{};
    timedStateOn = magicActive = magicBonus = shieldActive = shieldBonus = 0;
    armourPenalty = 0;
    critKind = critValue = strikePending = 0;
    lifeRegenAt = manaRegenAt = conversionStart = conversionEnd = poisonEnd = diseaseEnd = lifetimeEnd = 0;
    conversionActive = castState = castStarting = poisoned = diseased = returned = spellHeld = garrisoned = 0;
    visited = traded = concealed = inspired = merged = 0;
    diseaseSeverity = diseaseCounter = mana = maxMana = 0;
    auraTimer = inspireLevel = 0;
    pendingStep = nextStep = PendingNetStep{};
    hpStamp = stepStamp = conditionStamp = 0;
    inspireTimer = 0;
    profileEffectActive = profileEffectLevel = profileEffectValue = 0;
    profileEffectPeriod = profileEffectNextStep = profileEffectEnd = rageEnd = 0;
    std::fill(std::begin(conditionBlock), std::end(conditionBlock), uint8_t{0});
    for (int32_t& partner : partnerIds) partner = 0;
    carriedCount = embarked = 0;
    stepRunning = 0;
    autoTargetSide = 255;
    autoTargetId = -1;
    homeX = homeY = -1;
    lastAction = -1;
    patrolCorner = 0;
    waitingForTarget = 0;
    pickedTargetId = lastTargetId = -1;
    waitCount = -1;
    formation = 1;
    facing = 0;

    const rules::TypeCode code = figure ? figure->code : 0;
    const int row = code ? rules::unitTypeIndex(code) : -1;
    typeIndex = 0;
    if (row >= 0) {
        typeIndex = static_cast<int16_t>(row);
    } else if (code) {
        const rules::TypeTables& tables = rules::typeTables();
        // The rows from armyCount on are searched only when the direct lookup finds none. If no
        // row matches here either, typeIndex keeps the 0 set above.
        for (int r = tables.armyCount; r < rules::kArmyTypeRows; ++r)
            if (tables.armies[r].code == code) {
                typeIndex = static_cast<int16_t>(r);
                break;
            }
    }
    armyFlags = code ? rules::armyFlags(code) : 0;
    kindFlags = code ? unitKindFlags(code) : 0;
    summoned = code && isSummonedCode(code) ? 1 : 0;
    if (summoned || oneOf(code, {"AADB", "ASCC", "AADC", "ASFC", "ASLC", "ASOC", "ASPC", "ASUC", "ASWC", "AADG",
                                 "ASFM", "ASWM", "ASFP", "ASWP", "AADR", "AADU", "AADW"}))
        stats.fromTable = 0;
    if (stats.level > kMaxUnitLevel) stats.level = kMaxUnitLevel;
    // Asked only now because the resistance rules read kindFlags and the figure. The answer is
    // stored once, so a later change of those flags does not alter the two immunities.
    poisonImmune = unitServices().conditionResistance(*this, kSpecialPoison) & 1;
    diseaseImmune = unitServices().conditionResistance(*this, kSpecialDisease) & 1;
    const rules::ArmyType* type = armyType();
    // The first match wins: a hero has profile 2 even in the tutorial, where other units not of
    // the local side get 1.
    if (isHero()) profile = 2;
    else if (game::gameMode() == game::kTutorial && side != unitServices().localSide()) profile = 1;
    else profile = type ? type->profile : 0;
    // The type's converting mark is copied into ordinary units at creation.
    converting = !isHero() && code ? rules::armyUnitFlag2(code) : 0;
    // The figure already attached is attached again so that its sight radius follows the new
    // statistics.
    attachFigure(body_);
    unitSetupExtras(*this);
    // A unit without an id yet is not entered as a mover. release takes the entry out again.
    if (id >= 0) setMoverOf(*this, this);
}

// Leaving play: off the movement grid, no orders, no timed effects, no longer a path mover.
void Unit::release() {
    // The footprint is found from the figure's tile and the type, so the figure must still be
    // there when a unit leaves play.
    clearUnitFootprint();
    orders.clearRecordList();
    unitServices().removeTimedEffects(*this);
    // Only an entry that names this unit is cleared; one that names another mover stays.
    if (moverOf(*this) == this) setMoverOf(*this, nullptr);
}

void Unit::requestObjectSound(int event, int value) {
    if (body_) body_->requestSound(event, value);
}

// Null detaches the figure and does nothing more. Otherwise the sight radius comes from
// stats.fifth, so the statistics should be set before the call or the figure attached again
// afterwards.
void Unit::attachFigure(UnitFigure* body) {
    body_ = body;
    if (!body_) return;
    int radius = 0, second = 0, third = 0, fourth = 0;
    rules::sightRadiusOfClass(stats.fifth, radius, second, third, fourth);
    body_->setSightRadius(radius);
}

// The pointer leads into the shared type tables, so a change made there would concern all units of
// the type. Null means an index outside the table, and callers test for it.
const rules::ArmyType* Unit::armyType() const {
    if (typeIndex < 0 || typeIndex >= rules::kArmyTypeRows) return nullptr;
    return &rules::typeTables().armies[typeIndex];
}

int16_t Unit::tileX() const { return figure ? figure->tileX : -1; }
int16_t Unit::tileY() const { return figure ? figure->tileY : -1; }

bool Unit::isCreature() const {
    return figure && oneOf(figure->code, {"ACCA", "ACPE", "ACSE", "ACCH", "ACSH", "ACCO", "ACGO", "ACTU", "ACSO"});
}

bool Unit::computerControlled() const { return unitServices().isComputerSide(side); }

// For an unnamed unit mode 0 gives the type's value, mode 1 the unit's own and mode 2 the
// difference: a type of 100 and an own maximum of 120 give 100, 120 and 20. A named unit answers
// its own maximum in modes 0 and 1 and no difference in mode 2.
int16_t Unit::maxHitPoints(int mode) const {
    const rules::ArmyType* type = armyType();
    const int16_t typeMax = type ? type->baseStats[rules::kHitPoints] : stats.maxHitPoints;
    if (stats.name[0] && mode != 2) return stats.maxHitPoints;
    switch (mode) {
    case 0: return typeMax;
    case 1: return stats.maxHitPoints;
    default: return stats.name[0] ? 0 : static_cast<int16_t>(stats.maxHitPoints - typeMax);
    }
}

// A hero answers true before any other test, so neither its side nor its death matters. For the
// rest, the dead, the neutral and those inside something are ruled out before the sides are
// compared.
bool Unit::alliedWith(int otherSide) const {
    if (isHero()) return true;
    if (stats.hitPoints <= 0 || isDead() || side == kNeutralSide || inside) return false;
    return sidesAllied(otherSide, side);
}

// Selection.

bool Unit::selectAlone(bool withSound) {
    ObjectRegistry& registry = world().registry();
    // Selecting again a unit that already stands alone in the selection is refused, which also
    // keeps the sound from repeating.
    if (isDead() || (selected && registry.countObjects() == 1)) return false;
    registry.deselectAll();
    registry.addToSelection(*this);
    if (body_) {
        body_->refreshFigure();
        const int local = unitServices().localSide();
        if (withSound && (side == local || side == kNeutralSide)) body_->requestSound(kSoundSelection, 1);
    }
    unitServices().setSelectionPanel(kPanelModeOne);
    unitServices().notifyPanel(*this);
    return true;
}

bool Unit::toggleSelect(bool) {
    ObjectRegistry& registry = world().registry();
    if (isDead()) return false;
    if (selected) {
        registry.removeFromSelection(*this);
    } else {
        GameObject* first = registry.firstObject();
        // A building at the head of the selection gives way first. The first object is then read
        // again, because the deselection may have changed it, and a selection of another side is
        // dropped whole.
        if (first && first->kind == kBuilding) first->deselect();
        first = registry.firstObject();
        if (first && first->side != side) registry.deselectAll();
        // The limit adds up unit sizes, not heads, so a few large units can fill the selection. It
        // is tested after the clearing above, so only objects that remain count.
        if (registry.selectionSize() + size > kSelectionLimit) return false;
        registry.addToSelection(*this);
    }
    if (body_) body_->refreshFigure();
    const int count = registry.countObjects();
    unitServices().setSelectionPanel(count == 0 ? kPanelModeNone : count == 1 ? kPanelModeOne : kPanelModeSeveral);
    unitServices().notifyPanel(*this);
    return true;
}

bool Unit::selectInRect(int x0, int y0, int x1, int y1) {
    if (selected || isDead() || !figure) return false;
    const FigureRect& box = figure->screenRect;
    // Rejects a box lying wholly to one side of the rectangle; touching edges still count. A box
    // at x 10 with width 20 is hit by a rectangle starting at 30 but not at 31. The corners must
    // come ordered, x0 <= x1 and y0 <= y1.
    if (box.x > x1 || box.x + box.width < x0 || box.y > y1 || box.y + box.height < y0) return false;
    world().registry().addToSelection(*this);
    if (body_) body_->refreshFigure();
    unitServices().notifyPanel(*this);
    return true;
}

bool Unit::deselect() {
    if (!selected) return false;
    ObjectRegistry& registry = world().registry();
    if (body_) body_->refreshFigure();
    registry.removeFromSelection(*this);
    unitServices().notifyPanel(*this);
    if (registry.countObjects() == 1 && registry.firstObject()) registry.firstObject()->selectAlone(false);
    return false;
}

bool Unit::moveTo(int x, int y, int) { return orderMoveTo(x, y, -1, 0, false, kPlaceReplace); }

// Footprint.

void Unit::markFootprint(int) {
    const rules::ArmyType* type = armyType();
    MovementGrid& grid = world().grid();
    // Units that are dead, inside something or out of hit points take no cells. A type with a
    // width or height of 0 still takes one.
    if (id < 0 || isDead() || inside || stats.hitPoints <= 0 || !type || !figure || !grid.created) return;
    grid.markUnitFootprint(*this, figure->tileX, figure->tileY, std::max<int>(1, type->footprint.width),
                           std::max<int>(1, type->footprint.height), cellLayerOf(type->moveLayer));
}

void Unit::clearUnitFootprint() {
    const rules::ArmyType* type = armyType();
    MovementGrid& grid = world().grid();
    // Unlike marking, clearing does not ask whether the unit lives or is inside. killObject relies
    // on this, since it clears the cells after marking the unit dead.
    if (!type || !figure || !grid.created) return;
    grid.clearUnitFootprint(*this, figure->tileX, figure->tileY, std::max<int>(1, type->footprint.width),
                            std::max<int>(1, type->footprint.height), cellLayerOf(type->moveLayer));
}

// Mana.

bool Unit::hasMana(int n) const {
    // The maximum must be above 0 as well, so a unit without mana answers false even for a cost of
    // 0.
    if (isHero()) return unitServices().heroMaxMana(side) > 0 && unitServices().heroMana(side) >= n;
    return maxMana > 0 && mana >= n;
}

// Stops at 0 rather than failing when the cost is too high, so a caller that must refuse an
// unaffordable cost asks hasMana first.
void Unit::spendMana(int n) { setMana(std::max(0, (isHero() ? unitServices().heroMana(side) : mana) - n)); }

// For a hero the value goes to the side's store and is also copied into the unit's own field. No
// limit is applied here; the callers in this file keep the value in range.
void Unit::setMana(int n) {
    if (isHero()) unitServices().setHeroMana(side, n);
    mana = static_cast<int16_t>(n);
    // A hero's mana also shows in the panel's portrait, whether the hero is chosen or not.
    if (selected || isHero()) unitServices().notifyPanel(*this);
}

// Gives 0 to 7, or -1 for a unit that has no mana at all. The division rounds down, so 99 of 100
// gives 6 and the bar is full only at the maximum.
int Unit::manaBar() const {
    const int top = isHero() ? unitServices().heroMaxMana(side) : maxMana;
    const int now = isHero() ? unitServices().heroMana(side) : mana;
    if (top <= 0) return -1;
    return std::min(7, now * 7 / top);
}

// Regeneration.

int32_t Unit::lifeRegenInterval() const {
    if (isDead()) return 0;
    UnitServices& services = unitServices();
    int32_t base;
    if (isHero()) {
        const int bonus = services.heroAttributeBonus(side, 3);
        if (bonus <= 0) return 0;  // no attribute bonus: no regeneration
        // A larger attribute bonus shortens the wait: 5 gives 4000 ms and 10 gives 2000 ms.
        base = 20000 / bonus;
    } else {
        // Each level takes 250 ms off, so level 4 starts from 9000 ms.
        base = 10000 - 250 * stats.level;
    }
    int32_t divisor = regenLevelValue(side, "PRGX") + services.heroSkill(side, 3) + services.strongestEffect(*this, 44);
    if (isHero()) divisor += services.bonusSum(side, 44);
    if (divisor <= 0 || base <= 0) return 0;
    // A base of 9000 ms with a divisor of 200 gives 4500 ms for each point.
    int32_t interval = base * 100 / divisor;
    if (hasFlag(armyFlags, 2)) interval /= 2;
    const rules::TypeCode code = figure ? figure->code : 0;
    if (oneOf(code, {"AOMX", "AJMX"})) {
        // The cuts multiply: a quarter and then an eighth leave 1/32 of the interval, and the
        // building further down can cut it again.
        interval /= 4;
        if (holds(side, "PREG")) interval /= 8;
    }
    if (oneOf(code, {"AIWX"})) {
        interval /= 8;
        if (holds(side, "PWER")) interval /= 8;
    }
    if ((hasFlag(armyFlags, 3) || hasFlag(armyFlags, 4)) && services.sideOwnsBuilding(side, makeTypeCode("BFOU")))
        interval /= 8;
    // The divisions above may round down to 0, which callers take as no regeneration; the floor of
    // 1 keeps the two apart.
    return std::max<int32_t>(1, interval);
}

int32_t Unit::manaRegenInterval() const {
    UnitServices& services = unitServices();
    if (isHero()) {
        if (services.heroMaxMana(side) <= 0) return 0;
        const int bonus = services.heroAttributeBonus(side, 9);
        const int32_t divisor = regenLevelValue(side, "PMRX") + services.heroSkill(side, 6) +
                                services.strongestEffect(*this, 33) + services.bonusSum(side, 33);
        if (bonus <= 0 || divisor <= 0) return 0;
        // Evaluated from left to right in whole numbers: a bonus of 7 gives 2857, and with a
        // divisor of 150 the interval is 1904 ms.
        return std::max<int32_t>(1, 20000 / bonus * 100 / divisor);
    }
    if (maxMana <= 0) return 0;
    // Owning this building sets a fixed interval, so level, research and effects no longer matter
    // for an ordinary unit. The unit still needs a mana maximum above 0.
    if (services.sideOwnsBuilding(side, makeTypeCode("BNOD"))) return 400;
    const bool strong = hasFlag(armyFlags, 23);
    // At level 5 this is 5000 ms with flag 23 and 2500 ms without it.
    const int32_t base = (strong ? 6000 : 3000) - (strong ? 200 : 100) * stats.level;
    const int32_t divisor = regenLevelValue(side, "PMRX") + services.strongestEffect(*this, 33);
    if (divisor <= 0 || base <= 0) return 0;
    return std::max<int32_t>(1, base * 100 / divisor);
}

void Unit::lifeRegenStep(int32_t now) {
    // Poison, disease and healing exclude one another: a poisoned unit only loses points, and a
    // diseased one neither loses nor gains any here. Poison and healing share lifeRegenAt.
    if (poisoned) {
        if (now >= poisonEnd) {
            setPoisoned(false);
            return;
        }
        if (lifeRegenAt != 0 && now < lifeRegenAt) return;
        lifeRegenAt = now + 1000;
        // Poison takes nothing once the unit is down to an eighth of its maximum: with a maximum
        // of 80 the loss stops at 10 points or fewer.
        if (stats.hitPoints <= stats.maxHitPoints / 8) return;
        const int loss = unitServices().anySideHolds(makeTypeCode("PMCU")) ? 2 : 1;
        stats.hitPoints = static_cast<int16_t>(std::max(0, stats.hitPoints - loss));
        return;
    }
    if (diseased) {
        if (now >= diseaseEnd) setDiseased(false);
        return;
    }
    if (stats.hitPoints >= stats.maxHitPoints) {
        // Clearing the time makes the next wound wait a full interval before the first point
        // returns.
        lifeRegenAt = 0;
        return;
    }
    if (hasFlag(armyFlags, 2) && unitServices().messageWindowOpen()) {
        // While the message window is open healing is put off, and each tick moves it on to five
        // seconds from now.
        lifeRegenAt = now + 5000;
        return;
    }
    int32_t interval = lifeRegenInterval();
    if (garrisoned) interval /= 2;
    if (interval <= 0) {
        lifeRegenAt = 0;
        return;
    }
    // The first pass after a wound only starts the wait; points come from a later tick.
    if (lifeRegenAt == 0) {
        lifeRegenAt = now + interval;
        return;
    }
    if (now < lifeRegenAt) return;
    const int32_t n = pointsPerStep(interval);
    stats.hitPoints = static_cast<int16_t>(std::min<int32_t>(stats.maxHitPoints, stats.hitPoints + n));
    // The wait grows with the points given, so the rate holds: 4 points at 300 ms come every 1200
    // ms. It counts from now, not from the time that was due, so a late tick is not made up for.
    lifeRegenAt = now + n * interval;
    dirty = 1;
}

void Unit::manaRegenStep(int32_t now) {
    UnitServices& services = unitServices();
    int32_t interval = manaRegenInterval();
    // Nothing is touched when regeneration is off, so a time already set stays as it is.
    if (interval <= 0 || !services.manaOption() || world().manaRegenPercent <= 0) return;
    if (services.isComputerSide(side)) {
        static const int16_t unitCut[8] = {0, 0, 0, 300, 400, 600, 800, 500};
        static const int16_t heroCut[8] = {0, 0, 0, 20, 30, 40, 60, 40};
        const int difficulty = game::playerHeader(side).aiLevel;
        // Computer sides wait less from level 3 on: an ordinary unit's 3000 ms becomes 2600 at
        // level 4. The floor of 1 matters where the cut is as large as the interval, such as 400
        // off 400.
        if (difficulty >= 0 && difficulty < 8)
            interval = std::max<int32_t>(1, interval - (isHero() ? heroCut : unitCut)[difficulty]);
    }
    const int top = isHero() ? services.heroMaxMana(side) : maxMana;
    const int value = isHero() ? services.heroMana(side) : mana;
    if (value >= top) {
        manaRegenAt = 0;
        return;
    }
    if (manaRegenAt == 0) {
        manaRegenAt = now + interval;
        return;
    }
    if (now < manaRegenAt) return;
    // Only a hero gains several points at once. An ordinary unit gets 1 for each due pass however
    // short its interval, so the tick rate limits it.
    const int32_t n = isHero() ? pointsPerStep(interval) : 1;
    setMana(std::min<int32_t>(top, value + n));
    manaRegenAt = now + n * interval;
}

// Keeps the flag, the block byte and the end time in step. Switching poison on again restarts the
// ten minutes. Nothing is sent from here; hit sends the state after its rolls.
void Unit::setPoisoned(bool on) {
    poisoned = on ? 1 : 0;
    conditionBlock[kBlockPoisoned] = poisoned;
    poisonEnd = on ? unitServices().now() + kConditionMs : 0;
    dirty = 1;
}

void Unit::setDiseased(bool on) {
    diseased = on ? 1 : 0;
    conditionBlock[kBlockDiseased] = diseased;
    diseaseEnd = on ? unitServices().now() + kConditionMs : 0;
    // Severity lowers combat value and speed, so it has to end together with the disease.
    if (!on) diseaseSeverity = 0;
    dirty = 1;
}

// Per-second tick.

bool Unit::tick(int32_t now) {
    // The home tile follows the unit except while its first order is urgent; it then keeps the
    // place the unit had before.
    if (figure && (orders.empty() || !orders.head()->order.urgent)) {
        homeX = figure->tileX;
        homeY = figure->tileY;
    }
    if (lifetimeEnd != 0 && now >= lifetimeEnd) {
        // Cleared first so that the end of the lifetime is handled once. A unit inside something
        // is removed on each machine, while for one outside only the host sets the hit points to
        // 0.
        lifetimeEnd = 0;
        if (inside) killObject(true);
        else if (isHost()) stats.hitPoints = 0;
    }
    // Orders wait while the unit is inside something or in a life state other than idle.
    if (lifeState == kLifeIdle && !inside && !orders.empty()) runOrders();
    if (dirty) {
        dirty = 0;
        unitServices().notifyPanel(*this);
    }
    // Effects expire before regeneration runs, because the intervals below are computed from the
    // strongest effects still in force.
    unitServices().expireTimedEffects(*this, now);
    if (castCooldownEnd != 0 && now >= castCooldownEnd) {
        castCooldownStart = castCooldownEnd = 0;
        if (side == unitServices().localSide()) unitServices().showCastReady(*this);
    }
    endTimedStates(*this, now);
    manaRegenStep(now);
    lifeRegenStep(now);
    return true;
}

// Adds to the sums already in the array, which must hold at least four entries since index 3 can
// be written.
void Unit::income(int32_t* yield, int32_t*, bool, int, const uint8_t*) {
    const rules::TypeCode code = figure ? figure->code : 0;
    if (code == makeTypeCode("AEAX")) yield[2] += 4;
    else if (code == makeTypeCode("AFNX")) yield[0] += 2;
    else if (code == makeTypeCode("AHSX")) yield[3] += 2;
}

// Strikes.

bool Unit::engage(GameObject* target) {
    if (!target || (target->kind != kUnit && target->kind != kBuilding)) return false;
    // Stands before the host test, so each machine that runs engage makes this call for a hero.
    if (isHero()) castItemSpells(*this);
    if (!isHost()) {
        // The host decides the blow; this machine shows its blood.
        if (damagePending > 0 && target->kind == kUnit && unitServices().bloodOn()) {
            Unit& victim = static_cast<Unit&>(*target);
            if (!victim.isCreature()) victim.bloodBurst(damagePending);
        }
        return true;
    }
    engageTarget = target;
    // The damage and the critical values were prepared on the unit before this point; engage only
    // passes them on.
    return hit(target, damagePending, critKind, critValue);
}

namespace {

// A condition roll against the target's resistance, changed by its answer for the condition.
bool conditionTakes(UnitServices& services, const Unit& target, int kind, int strength) {
    // The host alone rolls; the result travels in the condition state.
    return services.localRoll(1, 100) <= conditionChance(target, services.conditionResistance(target, kind), strength);
}

}  // namespace

bool Unit::canBePoisoned() const {
    UnitServices& services = unitServices();
    // The high byte of specialAttack is the kind and the low byte the strength, so a unit that
    // poisons by its own attack cannot be poisoned. Effect 124 protects against both poison and
    // disease.
    if ((stats.specialAttack >> 8) == kSpecialPoison || services.strongestEffect(*this, 124) > 0) return false;
    if (isHero() && services.bonusSum(side, 58) >= 1) return false;
    return !isSummoned() && !diseased && !poisoned && !poisonImmune;
}

bool Unit::canBeDiseased() const {
    UnitServices& services = unitServices();
    if ((stats.specialAttack >> 8) == kSpecialDisease || services.strongestEffect(*this, 124) > 0) return false;
    if (isHero() && (services.heroClass(side) == 15 || services.bonusSum(side, 57) > 0)) return false;
    // Poison and disease shut each other out, so a unit never takes one by a blow while it has the
    // other.
    return !diseased && !diseaseImmune && !poisoned;
}

bool Unit::hit(GameObject* target, int damage, int crit, int value) {
    if (!target) return false;
    UnitServices& services = unitServices();
    setPendingBlow(target);
    // Stores the hit points left after the blow, not the damage: 40 points and 55 damage give -15.
    setPendingHitPoints(static_cast<int16_t>(target->hitPoints() - damage));
    if (target->kind == kUnit) {
        Unit& victim = static_cast<Unit&>(*target);
        const int kindByte = stats.specialAttack >> 8;
        const int strength = stats.specialAttack & 0xFF;
        bool taken = false;
        if ((kindByte == kSpecialPoison || services.strongestEffect(*this, 125) > 0) && victim.canBePoisoned()) {
            // An attacker whose own attack poisons uses its own strength; one that only has effect
            // 125 uses 10.
            const int g = kindByte == kSpecialPoison ? strength : 10;
            if (conditionTakes(services, victim, kSpecialPoison, g)) {
                victim.setPoisoned(true);
                taken = true;
            }
        }
        // A diseased attacker passes its disease on with strength 5. As poison is tried first and
        // a poisoned victim is refused here, one blow brings at most one of the two.
        if ((kindByte == kSpecialDisease || diseased) && victim.canBeDiseased()) {
            const int g = kindByte == kSpecialDisease ? strength : 5;
            if (conditionTakes(services, victim, kSpecialDisease, g)) {
                victim.setDiseased(true);
                taken = true;
            }
        }
        // The other machines learn of the poison or disease from the condition state.
        if (taken) sendConditionState(victim);
    }
    Unit* victim = target->kind == kUnit ? static_cast<Unit*>(target) : nullptr;
    // Read before the blow is applied, so that sendCriticals gets this blow's result whatever the
    // field holds afterwards.
    const int16_t landed = newHitPoints;
    // This one effect goes out before the blow lands; sendCriticals runs after it.
    if (victim && crit == 4) services.sendCriticalEffect(527, *victim, value, *this);
    applyPendingBlow();
    if (victim) sendCriticals(*victim, crit, value, landed);
    return true;
}

void Unit::killObject(bool recordDeath) {
    // Deselection comes first, while the unit is not yet marked dead.
    if (selected) deselect();
    if (recordDeath) unitServices().recordRetinueFall(*this, nullptr);
    if (body_) body_->resetAnimation();
    goInside();
    // From here on markFootprint refuses the unit, so the cells cleared next are not taken again.
    lifeState = kLifeDead;
    clearUnitFootprint();
}

void Unit::leaveSide() {
    clearUnitFootprint();
    cancelSound();
    // The running order is ended properly before the list is emptied, because finishOrder needs
    // the head that the clearing removes.
    if (!orders.empty()) finishOrder(orders.head()->order);
    orders.clearRecordList();
    GameObject::leaveSide();
}

// Mode 0 is the bare statistic, mode 1 the value with all changes, mode 2 the changes over the
// type alone. A combat of 12 on a type of 10 starts mode 2 at 2, and inspiration may raise it to
// 6. Except in mode 0, the result is at least 1.
int Unit::combatValue(int mode) const {
    if (mode == 0) return stats.combat;
    int d = stats.combat;
    if (mode == 2) {
        const rules::ArmyType* type = armyType();
        d = stats.flags[3] || stats.name[0] ? 0 : stats.combat - (type ? type->baseStats[rules::kCombatValue] : 0);
    } else if (mode != 1) {
        d = 0;
    }
    // Kept so that the hostile aura below can cancel gains without lifting a value that penalties
    // have already pushed lower.
    const int start = d;
    // Inspiration counts only while the side has a living hero; the flag alone is not enough.
    if (inspired && !isHero() && world().registry().livingHero(side)) d += (armyFlags >> 2 & 1u) ? 6 : 4;
    if (!isHero() && typeIndex >= 0 && typeIndex < rules::kArmyTypeRows)
        d += rules::typeBonus(side, typeIndex, rules::kBonusCombat);
    d -= diseaseSeverity;
    d += unitServices().strongestEffect(*this, 1);
    if (isHero()) d += unitServices().bonusSum(side, 1);
    if (timedStateOn) d += 4;  // raging
    if ((stats.condition & kConditionNoAttack) && d > start) d = start;  // a hostile aura of kind 4 holds it down
    if (unitServices().strongestEffect(*this, 70) > 0 || d <= 0) return 1;
    return d;
}

int Unit::moveSpeed(int mode) const {
    if (mode == 0) return stats.speed;
    UnitServices& services = unitServices();
    int s = stats.speed;
    if (mode == 2) {
        const rules::ArmyType* type = armyType();
        s = stats.flags[3] || stats.name[0] ? 0 : stats.speed - (type ? type->baseStats[rules::kSpeed] : 0);
    } else if (mode != 1) {
        s = 0;
    }
    const int start = s;
    if (inspired && !isHero() && world().registry().livingHero(side)) s += (armyFlags >> 2 & 1u) ? 1 : 3;
    s -= diseaseSeverity;
    if (armyFlags >> 1 & 1u) {
        // Skill 0 already gives 1, and skills of 3 or more give 4.
        static const int8_t bySkill[4] = {1, 2, 3, 4};
        s += bySkill[std::clamp(services.heroSkill(side, 114), 0, 3)];
    }
    // On each side only the stronger of the two effects counts: gains of 3 and 5 against a loss of
    // 2 make +3. The hero's bonus sums below are all added instead.
    s += std::max(services.strongestEffect(*this, 5), services.strongestEffect(*this, 46)) -
         std::max(services.strongestEffect(*this, 56), services.strongestEffect(*this, 48));
    if (isHero())
        s += services.bonusSum(side, 5) + services.bonusSum(side, 46) - services.bonusSum(side, 56) -
             services.bonusSum(side, 48);
    else if (typeIndex >= 0 && typeIndex < rules::kArmyTypeRows)
        s += rules::typeBonus(side, typeIndex, rules::kBonusSpeed);
    // As in combatValue, the aura takes away gains only; a speed already lowered stays lowered.
    if ((stats.condition & kConditionNoAttack) && s > start) s = start;
    return std::max(1, s);
}

int Unit::attackRate() const {
    UnitServices& services = unitServices();
    int above = std::max(services.strongestEffect(*this, 47), services.strongestEffect(*this, 46)) -
                std::max(services.strongestEffect(*this, 55), services.strongestEffect(*this, 48));
    // Halving comes before the hero's sums and the type changes, so those count in full. A
    // negative difference is halved too, towards zero: -5 becomes -2.
    if (stats.condition & (kConditionWeakened | kConditionPanic | kConditionNoRange)) above /= 2;  // hostile auras of kinds 1-3 halve the part above the base
    int rate = 10 + above;
    if (isHero()) {
        rate += services.bonusSum(side, 47) + services.bonusSum(side, 46) - services.bonusSum(side, 55) -
                services.bonusSum(side, 48);
    } else if (figure) {
        const rules::TypeCode code = figure->code;
        if (oneOf(code, {"AAIM", "ABDX", "ARIX", "AFJX"})) rate += 5;
        if (oneOf(code, {"AICX", "AIGX"})) {
            const int local = services.localSide();
            if (rules::hasUpgrade(local, makeTypeCode("PHE0"))) rate += 3;
            if (rules::hasUpgrade(local, makeTypeCode("PHE1"))) rate += 6;
        }
        if (oneOf(code, {"AAIX"})) rate -= 3;
        if (oneOf(code, {"AFIX"})) rate += 10;
        if (oneOf(code, {"AAJX"})) rate -= 2;
    }
    // Slowing effects can outweigh the base of 10, so the rate is held at 1 or more.
    return std::max(1, rate);
}

int Unit::spellPower() const {
    if (!isHero()) return 0;
    UnitServices& services = unitServices();
    return services.bonusSum(side, 97) + services.bonusSum(side, 28) + services.strongestEffect(*this, 97) +
           services.strongestEffect(*this, 28) + services.heroSkill(side, 7) + 10 * rules::hasUpgrade(side, makeTypeCode("PMEX"));
}

// A unit on a move takes the speed its first order gives the group, so members keep together; a
// negative group speed means none is set. The result may exceed what a step can carry, and
// packMoveStep limits it.
int Unit::stepSpeed() const {
    if (current.type == kOrderMove && !orders.empty()) {
        const Order& head = orders.head()->order;
        if ((head.type == kOrderMove || head.type == kOrderStrike) && head.groupSpeed >= 0) return head.groupSpeed;
    }
    return moveSpeed(1);
}

}  // namespace world
