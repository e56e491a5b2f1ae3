// Experience tables, the growth of ordinary units at each level, and the experience of kills.
#include "world/experience.h"

#include <algorithm>
#include <array>

#include "core/game_text.h"
#include "core/text_format.h"
#include "rules/hero_record.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace world {

using rules::makeTypeCode;

namespace {

// Also the limit of a single gain or loss; it fits in 16 bits, which makes the narrowing in
// gainExperience lossless.
constexpr int kMaxExperience = 20000;

// Entry k is the total experience at which a unit leaves level k: 5 lifts level 0 to 1, and 1500
// lifts level 18 to 19.
constexpr std::array<int32_t, kMaxUnitLevel> kUnitThresholds = {5,   10,  20,  40,  70,  110, 160,  220,  280, 350,
                                                                430, 520, 610, 700, 800, 900, 1100, 1300, 1500};

// A growth row: the bounds (inclusive) of the statistic it applies to and the increment at each
// new level (entry 0 unused).
struct GrowthRow {
    int16_t low;
    int16_t high;
    std::array<int16_t, 20> increment;
};
using GrowthTable = std::array<GrowthRow, 8>;

// The row is picked by the present value, so a unit changes rows as it grows. Combat 4 gains 1 at
// level 1 and becomes 5; at level 2 the second row applies and gives 1 more.
constexpr GrowthTable kCombatGrowth = {{
    {0, 4, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {5, 8, {0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    {9, 12, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
    {13, 16, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
    {17, 20, {0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
    {21, 24, {0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
    {25, 28, {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}},
    {29, 99, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
}};

constexpr GrowthTable kSpeedGrowth = {{
    {0, 4, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1}},
    {5, 8, {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1}},
    {9, 12, {0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
    {13, 16, {0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
    {17, 20, {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}},
    {21, 24, {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {25, 28, {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
    {29, 99, {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
}};

// Looked up by the maximum hit points, not the current ones, so a wounded unit grows as much as a
// healthy one.
constexpr GrowthTable kHitPointGrowth = {{
    {0, 30, {0, 5, 5, 5, 5, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {31, 50, {0, 5, 5, 5, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {51, 70, {0, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {71, 90, {0, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {91, 120, {0, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {121, 160, {0, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {161, 220, {0, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
    {221, 999, {0, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15, 15, 15, 15, 20, 20, 20, 20, 20}},
}};

// The increment of the first row holding the value, at the new level; 0 when no row holds it.
int growth(const GrowthTable& table, int value, int level) {
    // The level indexes the row unchecked and must lie within 0-19; levelUp passes 1-19. A value
    // below 0 or above the last row's bound gains nothing.
    for (const GrowthRow& row : table)
        if (value >= row.low && value <= row.high) return row.increment[static_cast<size_t>(level)];
    return 0;
}

bool sideInPlay(int side) { return side >= 0 && side < kSideCount; }

// The side's hero unit exists: a hero's level and experience live in its side's record.
bool usesSideRecord(const Unit& unit) {
    // The side is tested before it indexes the registry, so a hero of a side outside the range
    // falls back to its own statistics.
    return unit.isHero() && sideInPlay(unit.side) && unit.world().registry().sideHero[unit.side] != nullptr;
}

// Adds to the side's record and, for the local player, to the current hero as well; no level is
// raised here. In hero mode 1 a local gain of 10 becomes 20 in both: the side record is added to
// twice and the amount is doubled for the current hero.
void gainHeroExperience(Unit& hero, int32_t amount) {
    ExperienceServices& services = experienceServices();
    const bool local = hero.side == unitServices().localSide();
    // Tested before anything is written, so a locked local hero keeps both records unchanged.
    if (local && services.heroProgressLocked()) return;
    rules::SideHeroRecord& record = rules::sideHeroRecord(hero.side);
    record.experience += amount;
    if (!local) return;
    rules::HeroRecord& current = rules::currentHero();
    if (current.heroMode() == 1) {
        record.experience += amount;
        amount *= 2;
    }
    current.setExperience(current.experience() + amount);
    services.redrawHeroValue(2);
    services.redrawHeroValue(3);
}

// Runs once per gain, however many levels it brought, and after the statistics have been raised.
void announceLevel(Unit& unit) {
    ExperienceServices& services = experienceServices();
    const int x = unit.tileX(), y = unit.tileY();
    if (unit.side == unitServices().localSide() && services.tileInView(x, y)) {
        services.spawnEffect(unit, makeTypeCode("EZ12"));
        services.spawnEffect(unit, makeTypeCode("EZ57"));
        const int32_t now = services.now();
        // The subtraction is unsigned, so the interval stays defined when the clock wraps. With
        // the last sound at 1000, a level gained at 1400 is silent and one at 1500 is heard. The
        // flag lets the first sound through whatever the clock shows.
        if (!services.soundPlayed || static_cast<uint32_t>(now) - static_cast<uint32_t>(services.lastSoundAt) >= 500) {
            services.soundPlayed = true;
            services.lastSoundAt = now;
            services.playSoundAt("GainedLevel.wav", x, y);
        }
    }
    // Levels are stored from 0 but shown from 1, so stored level 3 reads as 4.
    const std::string text = core::formatText(core::gameText(1169), {unitLevel(unit) + 1});
    services.showText(unit, text.c_str(), 4, 1000);
    // The heal is issued by the host alone, because the amount travels to the other machines;
    // issuing it everywhere would repeat it. A unit missing 160 points gets 100, one missing 30
    // gets 30.
    if (isHost()) {
        const int missing = unit.maxHitPoints(1) - unit.hitPoints();
        if (missing > 0) services.healUnit(unit, std::min(missing, 100));
    }
}

}  // namespace

// A loss lowers the experience but not the level, since the count starts at the present level. At
// level 0 with no experience, 25 passes the thresholds 5, 10 and 20, stops at 40 and returns 3.
int applyUnitExperience(rules::TypeCode code, UnitStats& stats, int16_t amount) {
    stats.experience = std::clamp<int32_t>(stats.experience + amount, 0, kMaxExperience);
    // A level outside 0-19 (from a damaged record) has no threshold and rises no further.
    int levels = 0;
    for (int k = stats.level; k >= 0 && k < kMaxUnitLevel && stats.experience >= kUnitThresholds[static_cast<size_t>(k)]; ++k)
        ++levels;
    // The levels are applied one at a time because each step picks its growth rows from the values
    // the step before left.
    for (int i = 0; i < levels; ++i) levelUp(code, stats);
    return levels;
}

// Each growth is looked up before its own statistic changes, and the caps on combat and speed come
// last.
void levelUp(rules::TypeCode, UnitStats& stats) {
    if (stats.level < 0 || stats.level >= kMaxUnitLevel) return;
    // Raised first, so the tables are read at the new level, 1-19.
    const int level = ++stats.level;
    stats.combat = static_cast<int16_t>(stats.combat + growth(kCombatGrowth, stats.combat, level));
    stats.speed = static_cast<int16_t>(stats.speed + growth(kSpeedGrowth, stats.speed, level));
    // The same increment goes to the maximum and the current hit points, so the damage taken stays
    // the same: 25 of 40 on reaching level 4 becomes 35 of 50.
    const int hitPoints = growth(kHitPointGrowth, stats.maxHitPoints, level);
    stats.maxHitPoints = static_cast<int16_t>(stats.maxHitPoints + hitPoints);
    stats.hitPoints = static_cast<int16_t>(stats.hitPoints + hitPoints);
    // Counts how many of two levels have been reached. Damage thus grows by 2 per level, by 3 from
    // level 5, 4 from level 10 and 5 from level 15; resistance and armour by 1, then 2 from level
    // 5 and 3 from level 12.
    const auto steps = [level](int first, int second) { return (level >= first ? 1 : 0) + (level >= second ? 1 : 0); };
    stats.damage = static_cast<int16_t>(stats.damage + 2 + steps(5, 10) + (level >= 15 ? 1 : 0));
    stats.resistance = static_cast<int16_t>(stats.resistance + 1 + steps(5, 12));
    stats.armour = static_cast<int16_t>(stats.armour + 1 + steps(5, 12));
    // The low byte is the strength and the high byte is carried over untouched: 0x0314 becomes
    // 0x0315. A strength of 0 stays 0, so a unit without a special attack does not acquire one by
    // levelling.
    const int strength = stats.specialAttack & 0xFF;
    if (strength != 0)
        stats.specialAttack = static_cast<uint16_t>((stats.specialAttack & 0xFF00) | std::min(strength + 1, 50));
    // A counter of 0 stays 0; one already running advances with each level and stops at 19.
    if (stats.growthCounter != 0) stats.growthCounter = static_cast<int16_t>(std::min(stats.growthCounter + 1, 19));
    // Combat 49 on reaching level 19 gains 2 and is cut from 51 back to 50.
    stats.combat = std::min<int16_t>(stats.combat, 50);
    stats.speed = std::min<int16_t>(stats.speed, 50);
}

// Heroes are sent to their records and return early. Summoned units, and units without a figure,
// gain nothing, but the panel is still notified.
void gainExperience(Unit& unit, int32_t amount) {
    if (unit.isHero()) {
        gainHeroExperience(unit, amount);
        return;
    }
    if (!unit.isSummoned() && unit.figure) {
        // Cut to the per-call limit before narrowing, so a large loss stays a loss.
        const auto cut = static_cast<int16_t>(std::clamp(amount, -kMaxExperience, kMaxExperience));
        // The announcement follows the level change because its text and heal read the new level
        // and maximum.
        if (applyUnitExperience(unit.figure->code, unit.stats, cut) > 0) announceLevel(unit);
    }
    unitServices().notifyPanel(unit);
}

// Pays the killer and, separately, the living hero of its side. The order of the checks matters:
// absorbing comes first, then kills within a side and kills of creatures end the award before any
// statistic is counted.
void awardKillExperience(Unit& killer, Unit& victim) {
    // Comes before the side check, so an absorbing killer takes the victim's whole experience even
    // from a unit of its own side or a creature.
    if (killer.experienceAbsorb() != 0) gainExperience(killer, unitExperience(victim));
    if (killer.side == victim.side || victim.isCreature()) return;
    ExperienceServices& services = experienceServices();
    services.countUnitStatistic(victim.stats.typeIndex, 2, killer.side, victim.side, victim.isHero());
    if (killer.isHero()) services.countSideRecordEvent(killer.side, 3);
    // Added to the killer's share; the hero's share does not include it.
    const int research = rules::hasUpgrade(killer.side, makeTypeCode("PCRX"));
    Unit* hero = sideInPlay(killer.side) ? killer.world().registry().livingHero(killer.side) : nullptr;
    // A hero that made the kill is paid as the killer; without this it would be paid twice.
    if (hero == &killer) hero = nullptr;
    if (victim.isHero()) {
        // The victim's shown level, but at least 5: stored level 2 gives 5, stored level 9 gives
        // 10.
        const int base = std::max(5, rules::sideHeroRecord(victim.side).level + 1);
        gainExperience(killer, base + research);
        if (hero) gainExperience(*hero, base);
        services.countSideRecordEvent(killer.side, 7);
        return;
    }
    // An ordinary victim is worth 1 plus these bonuses. With no research bonus, a killer of the
    // listed types earns 26 for a unit type its side has chosen, or 51 with the POGL upgrade.
    int bonus = research;
    if (killer.figure && victim.figure && oneOf(killer.figure->code, {"AHDX", "AHEX", "AHFX"}) &&
        sideInPlay(killer.side)) {
        const auto& chosen = rules::researchState().chosenUnits[killer.side];
        if (std::find(std::begin(chosen), std::end(chosen), victim.figure->code) != std::end(chosen))
            bonus += rules::hasUpgrade(killer.side, makeTypeCode("POGL")) ? 50 : 25;
    }
    gainExperience(killer, bonus + 1);
    if (hero) gainExperience(*hero, 1);
}

int unitLevel(const Unit& unit) {
    return usesSideRecord(unit) ? rules::sideHeroRecord(unit.side).level : unit.stats.level;
}

int32_t unitExperience(const Unit& unit) {
    return usesSideRecord(unit) ? rules::sideHeroRecord(unit.side).experience : unit.stats.experience;
}

// The default services: the game clock, the map view, the figures' effects and texts (the
// sounds and the statistics are answered in campaign/world_experience_service_answers.cpp).
int32_t ExperienceServices::now() { return unitServices().now(); }
bool ExperienceServices::heroProgressLocked() { return rules::currentHero().progressLocked(); }

// The right and bottom edges are exclusive: a view at x 10 with width 20 holds tiles 10 to 29.
// Without a view no tile counts as seen, so the effects and the sound are skipped.
bool ExperienceServices::tileInView(int x, int y) {
    const FigureServices& figures = figureServices();
    if (!figures.viewExists()) return false;
    const FigureRect view = figures.viewTiles();
    return x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height;
}

void ExperienceServices::spawnEffect(Unit& unit, rules::TypeCode effect) {
    figureServices().spawnEffectOnObject(&unit, effect, true);
}

void ExperienceServices::showText(Unit& unit, const char* text, int style, int ms) {
    // The cast yields null for a missing figure or one of another kind, and the text is then
    // dropped.
    if (auto* army = dynamic_cast<ArmyFigure*>(unit.figure)) army->showUnitText(text, style, ms);
}

void ExperienceServices::healUnit(Unit& unit, int amount) { unit.healUnit(amount); }
void ExperienceServices::redrawHeroValue(int) {}

namespace {
ExperienceServices defaultExperienceServices;
ExperienceServices* installedExperienceServices = nullptr;
}  // namespace

// Chosen anew at each call, so a replacement takes effect at once. The time of the last sound
// lives in the services object, so a replacement spaces its sounds by its own record.
ExperienceServices& experienceServices() {
    return installedExperienceServices ? *installedExperienceServices : defaultExperienceServices;
}
void setExperienceServices(ExperienceServices* services) { installedExperienceServices = services; }

}  // namespace world
