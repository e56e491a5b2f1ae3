// The campaign's answer to the hero rules: the computer hero entry of a side of the battle map in
// progress.
#include <cstring>

#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "rules/battle_map.h"

namespace rules {

bool battleMapHero(int side, BattleMapHero& out) {
    const campaign::CampaignMapHero* hero = campaign::battleMapSideHero(side);
    if (!hero) return false;
    out = BattleMapHero{};
    out.raceSwitch = hero->raceSet;
    out.race = hero->race;
    out.levelBonusSwitch = hero->relativeLevelSet;
    out.levelBonus = hero->relativeLevel;
    out.levelSwitch = hero->levelSet;
    out.level = hero->level;
    out.classSwitch = hero->classSet;
    out.heroClass = hero->heroClass;
    // The name field may be full without a terminator.
    char name[sizeof hero->name + 1] = {};
    std::memcpy(name, hero->name, sizeof hero->name);
    campaign::copyField(out.name, name);
    return true;
}

}  // namespace rules
