// The campaign's answers to the hero rules: its owned bonuses and its difficulty option.
#include "campaign/campaign.h"
#include "campaign/campaign_rules.h"
#include "rules/campaign_answers.h"
#include "rules/rule_services.h"

namespace rules {

int32_t campaignBonusTotal(int kind, int code) { return campaign::campaignBonusTotal(kind, code); }

int16_t campaignDifficulty() { return campaign::campaignState().options.difficulty; }

// A bonus asked without a parameter (-1) is the sum of the values.
int RuleServices::campaignBonus(int, int kind, int parameter) {
    return campaign::campaignBonusTotal(kind, parameter < 0 ? 0 : parameter);
}

}  // namespace rules
