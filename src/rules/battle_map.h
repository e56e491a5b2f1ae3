#pragma once
// What the hero rules read of the current campaign battle map: the computer hero entry of a side.
// The campaign answers; see campaign/rules_battle_map_answers.cpp.
#include <cstdint>

namespace rules {

// The computer hero entry of a side on the battle map.
struct BattleMapHero {
    uint8_t raceSwitch = 0;
    int16_t race = 0;
    uint8_t levelBonusSwitch = 0;
    int16_t levelBonus = 0;
    uint8_t levelSwitch = 0;
    int16_t level = 0;
    uint8_t classSwitch = 0;
    int16_t heroClass = 0;
    char name[36] = {};
};

// Copies the side's entry into out; false when the battle map has none.
bool battleMapHero(int side, BattleMapHero& out);

}  // namespace rules
