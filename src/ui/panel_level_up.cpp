// The hero's level-up, tested on every tick of the control panel: once the current hero's
// experience reaches its next threshold the level rises by one and a point to spend is added to
// each of the two kinds; the level-up window spends them later while the pending byte is set.
// The other machines learn of the new level through 700; the missing hit points are healed
// through the host with an effect command.
#include <string>

#include "core/game_text.h"
#include "core/text_format.h"
#include "net/control_authority.h"
#include "net/hero_record_commands.h"
#include "net/play_services.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "spells/effect_command.h"
#include "ui/card_commands.h"
#include "ui/control_panel_input.h"
#include "world/experience.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace ui {
namespace {

constexpr int kHeroRegion = 2;
constexpr int kLevelUpVolume = 127;
constexpr int kLevelTextNumber = 1169;
constexpr int kLevelTextKind = 4;
constexpr int kLevelTextMs = 1000;
constexpr int16_t kHealAction = 2;
constexpr uint8_t kNoSpellKey = 255;

// The heal of the missing hit points, to be resolved by the host: the hero is caster and only
// target, at its own tile.
void requestHeal(const world::Unit& hero, int missing) {
    spells::EffectCommand heal;
    heal.casterId = static_cast<int16_t>(hero.id);
    heal.casterSide = static_cast<uint8_t>(hero.side);
    heal.resolveOnHost = 1;
    heal.targetCount = 1;
    heal.spellKey = kNoSpellKey;
    heal.radius = 0;
    heal.targetSides[0] = static_cast<uint8_t>(hero.side);
    heal.targetIds[0] = static_cast<int16_t>(hero.id);
    heal.targetX[0] = static_cast<int16_t>(hero.tileX());
    heal.targetY[0] = static_cast<int16_t>(hero.tileY());
    heal.targetVisual = rules::makeTypeCode("EZ12");
    heal.action = kHealAction;
    heal.tint = spells::kNoTint;
    heal.values[0] = static_cast<int16_t>(missing);
    sendEffectCommand(heal);
}

}  // namespace

bool checkHeroLevelUp(ControlPanel& panel) {
    rules::HeroRecord& hero = rules::currentHero();
    if (hero.levelUpBlocked() || hero.levelUpPending()) return false;
    const int32_t level = hero.level();
    // A damaged record may hold any threshold: at the top level none is believed.
    if (rules::heroAtTopLevel(level) || hero.experience() < hero.nextLevelExperience()) return false;

    const int side = net::localSide();
    rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    record.levelExperience = hero.nextLevelExperience();
    const int32_t newLevel = level + 1;
    const int32_t threshold = rules::experienceForLevel(static_cast<int16_t>(newLevel + 1));
    hero.setLevel(newLevel);
    hero.setLevelUpPending(true);
    hero.setNextLevelExperience(threshold);
    hero.setAttributePoints(static_cast<int16_t>(hero.attributePoints() + 1));
    hero.setSkillPoints(static_cast<int16_t>(hero.skillPoints() + 1));
    record.level = static_cast<int16_t>(newLevel);
    record.nextLevelExperience = threshold;

    net::playServices().playSoundFile("HeroLevelUp.wav", kLevelUpVolume);
    markPanelDirty(panel, kHeroRegion);
    net::sendHeroStats(side);

    world::Unit* unit = world::currentLivingHero(side);
    if (!unit) return true;
    const int missing = unit->maxHitPoints(1) - unit->hitPoints();
    if (missing > 0) requestHeal(*unit, missing);
    if (!unit->inside) {
        world::ExperienceServices& services = world::experienceServices();
        services.spawnEffect(*unit, rules::makeTypeCode("EZ57"));
        const std::string text = core::formatText(core::gameText(kLevelTextNumber), {newLevel});
        services.showText(*unit, text.c_str(), kLevelTextKind, kLevelTextMs);
    }
    return true;
}

}  // namespace ui
