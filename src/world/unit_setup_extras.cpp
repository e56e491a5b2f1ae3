// Values set when a unit enters play.
#include "world/unit_setup_extras.h"

#include "rules/army_config.h"
#include "rules/research.h"
#include "world/figures/figure.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"

namespace world {

namespace {
constexpr int kHeroImportance = 10000;
constexpr int kConverterImportance = 500;
constexpr int kManaPerResearchLevel = 15;
constexpr int kComputerManaBonus = 10;
}  // namespace

// Reads the unit's figure, side, kind flags and stats, so these must be filled in first; without a
// figure the type code is 0.
void unitSetupExtras(Unit& unit) {
    UnitServices& services = unitServices();
    const rules::TypeCode code = unit.figure ? unit.figure->code : 0;
    // Bit 1 of the kind flags counts only for non-heroes, while the four listed codes qualify
    // regardless.
    unit.timedStateAble =
        (!unit.isHero() && (unit.kindFlags >> 1 & 1u)) || oneOf(code, {"AMIX", "AOJX", "AMNX", "AJRX"}) ? 1 : 0;

    if (unit.isHero()) {
        unit.importance = kHeroImportance;
    } else {
        int seconds = 0, radius = 0;
        const bool converts = services.conversionParams(unit, seconds, radius);
        // Combat 10, speed 5 and 60 hit points give 40 + 10 + 60 = 110, or 610 for a converter.
        unit.importance = static_cast<int16_t>(unit.stats.combat * 4 + unit.stats.speed * 2 + unit.stats.maxHitPoints +
                                               (converts ? kConverterImportance : 0));
    }

    int research = rules::hasUpgrade(unit.side, rules::makeTypeCode("PLIX"));
    // Consulted only when the first research yields 0, so the two never add up.
    if (!research) research = rules::hasUpgrade(unit.side, rules::makeTypeCode("PSOX"));
    const int top = rules::armyManaMax(code);
    const int start = rules::armyManaStart(code);
    unit.maxMana = static_cast<int16_t>(top + kManaPerResearchLevel * research);
    int mana = start + kManaPerResearchLevel * research;
    // The bonus needs room below the maximum: top 50, start 40 qualifies, start 41 does not.
    if (services.isComputerSide(unit.side) && top >= start + kComputerManaBonus) mana += kComputerManaBonus;
    unit.mana = static_cast<int16_t>(mana);
}

}  // namespace world
