// Interim hero creation defaults.
#include "frontend/hero_creation.h"

#include "core/dice.h"
#include "rules/hero_record.h"

namespace frontend {

namespace {
// Returning a reference to the static lets the setter replace the pointer through this same
// function.
HeroDefaultsSource& defaultsSource() {
    static HeroDefaultsSource source = nullptr;
    return source;
}
}  // namespace

void setHeroDefaultsSource(HeroDefaultsSource source) { defaultsSource() = source; }

void clearHeroRecord(rules::HeroRecord& record) {
    record.clear();
    const int hotkeys = rules::heroRevision().layout.spellHotkeys;
    for (int i = 0; i < 8; ++i) record.put16(hotkeys + 2 * i, -1);
    record.put32(0, 2);
    // The eight hotkeys take two bytes each, so offset 16 is the first byte behind them.
    record.raw[hotkeys + 16] = 4;
    uint32_t key = 0;
    // Each byte is rolled from 1 up, so no byte of the key is zero.
    for (int i = 0; i < 4; ++i) key |= static_cast<uint32_t>(core::rollDice(1, 255, 0)) << (8 * i);
    record.setHeroKey(key);
    initNewHero(record);
}

void initNewHero(rules::HeroRecord& record) {
    if (defaultsSource()) defaultsSource()(record);
}

// Level and experience are reset before the defaults run, so the source sees a level 1 hero of the
// new race. Changing the class leaves both alone.
void setHeroRace(int16_t race, rules::HeroRecord& record) {
    record.setRace(race);
    record.setLevel(1);
    record.setExperience(0);
    initNewHero(record);
}

void setHeroClass(int16_t heroClass, rules::HeroRecord& record) {
    record.setHeroClass(heroClass);
    initNewHero(record);
}

uint32_t raceVoiceSetCode(int16_t) { return 'A' | 'V' << 8 | 'H' << 16 | static_cast<uint32_t>('X') << 24; }

}  // namespace frontend
