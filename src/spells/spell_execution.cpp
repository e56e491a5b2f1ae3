// Spell execution.
#include "spells/spell_execution.h"

#include <algorithm>

#include "core/game_text.h"
#include "core/text_format.h"
#include "rules/special_skills.h"
#include "spells/spell_cost_table.h"
#include "spells/spell_dispatch.h"
#include "spells/spell_services.h"
#include "world/figures/army_figure.h"
#include "world/unit.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"

namespace spells {

namespace {

// Carries a cast from its order to its routine: it rejects unknown ids, works out the cost, holds
// back a hero still under cooldown, charges the mana, tells the panel and then either shows the
// failure or runs the routine. The order matters: a return at the id or cooldown check leaves mana
// and casting bonus untouched, while a failed level is tested only after payment.
constexpr int kTextMs = 1000;
constexpr int kPanelObjectNotice = 0;

void showText(world::GameObject& caster, const char* text, int kind) {
    if (auto* army = dynamic_cast<world::ArmyFigure*>(caster.figure))
        spellServices().showUnitText(*army, text, kind, kTextMs);
}

}  // namespace

void executeSpell(world::GameObject& caster, int spellId, int level, const world::SpellTarget& target, bool payMana) {
    // Ids come from peers and item records: one without an entry is no spell at all.
    if (!isDispatchedSpellId(spellId)) return;
    SpellServices& services = spellServices();
    world::Unit* unit = caster.kind == world::kUnit ? static_cast<world::Unit*>(&caster) : nullptr;
    int cost = unit ? std::max(world::spellManaCost(*unit, spellId), 1) : spellBaseManaCost(spellId);
    const bool hero = unit && unit->isHero();
    if (!payMana) cost = 0;

    if (hero) {
        // Any non-zero end time blocks the hero, even one already past, because the clock is not
        // compared here; the field must be back at 0 before the next cast.
        if (unit->castCooldownEnd != 0) {
            if (unit->side == services.localSide()) showText(caster, core::gameText(kCastCooldownText), 1);
            return;
        }
        const int32_t now = services.now();
        unit->castCooldownStart = now;
        unit->castCooldownEnd = now + castCooldownMs(spellId, level);
    }

    if (cost > 0) {
        world::UnitServices& units = world::unitServices();
        // Too little mana does not stop the cast: 30 mana against a cost of 45 leaves 0.
        units.setHeroMana(caster.side, std::max(units.heroMana(caster.side) - cost, 0));
    }
    services.notifyPanel(kPanelObjectNotice, caster.side, caster.id);
    if (payMana && hero) rules::castingBonus(caster.side) = 0;

    if (level <= 0) {
        if (caster.figure) services.castFailureBurst(*caster.figure);
        showText(caster, core::gameText(kCastFailedText), 2);
        return;
    }
    showText(caster, core::formatText(core::gameText(kCastLevelText), {level}).c_str(), 3);
    // When no routine is found, the mana stays spent and the level text shown.
    if (SpellRoutine routine = spellRoutine(spellId)) routine(caster, level, routineTarget(spellId, target));
}

}  // namespace spells
