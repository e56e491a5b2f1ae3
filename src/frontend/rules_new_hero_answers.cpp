// The default answers of the computer player's hero making: the new-hero rules of the hero
// screens.
#include "frontend/new_hero_record.h"
#include "rules/new_hero_services.h"

namespace rules {

void NewHeroServices::resetNewHero(HeroRecord& record) { frontend::resetNewHero(&record); }
bool NewHeroServices::setRecordRace(int race, HeroRecord& record) { return frontend::setRecordRace(race, record); }
bool NewHeroServices::setRecordClass(int heroClass, HeroRecord& record) {
    return frontend::setRecordClass(heroClass, record);
}
uint32_t NewHeroServices::raceVoiceSetCode(int race) { return frontend::raceVoiceSetCode(race); }

}  // namespace rules
