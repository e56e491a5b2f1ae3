#pragma once
// What the hero rules read of the world campaign. The campaign answers (its owned bonuses and its
// options); see campaign/rules_campaign_answers.cpp.
#include <cstdint>

namespace rules {

// The campaign's bonus total of that kind: with code 0 the values of the owned bonuses of the kind,
// otherwise the levels of those whose value is the code (a hero skill's code for kind 99).
int32_t campaignBonusTotal(int kind, int code);
// The campaign's difficulty option, 0-2.
int16_t campaignDifficulty();

}  // namespace rules
