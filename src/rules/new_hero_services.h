#pragma once
// What the making of a computer player's hero asks of the new-hero rules (a fresh record, and
// the race and class with everything that depends on them). The default answers live in
// frontend/rules_new_hero_answers.cpp; tests install their own with `setNewHeroServices`.
#include <cstdint>

namespace rules {

struct HeroRecord;

class NewHeroServices {
public:
    virtual ~NewHeroServices() = default;

    // Clears the record to a fresh level-1 hero with its starting skills.
    virtual void resetNewHero(HeroRecord& record);
    // False (record unchanged) for a race or class outside the tables.
    virtual bool setRecordRace(int race, HeroRecord& record);
    virtual bool setRecordClass(int heroClass, HeroRecord& record);
    // The code of the race's default voice set.
    virtual uint32_t raceVoiceSetCode(int race);
};

NewHeroServices& newHeroServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setNewHeroServices(NewHeroServices* services);

}  // namespace rules
