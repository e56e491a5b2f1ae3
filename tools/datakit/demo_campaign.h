#pragma once
// The demo campaign: five locations round Greyholm, where a new campaign starts.
//
//   Greyholm --2 days-- Ashford --1 day (one way)--> Mirewatch
//      |                   |
//   3 days by sea       2 days
//      |                   |
//   Salthaven           Stonegate (entered once the global "GATE_OPEN" is 1)
//
// Mirewatch lists no link, so loading gives it a sea link back to Ashford. Greyholm has a message,
// a choice (option 0 gives crowns and an item, option 1 opens the gate and plays the intro again;
// both have rewards and a journal entry), a market and a tavern, Ashford
// an experience offer, a retinue offer and a bandit ambush on the road, Mirewatch a battle;
// battle and ambush are fought on one battle map, the scenario "CampaignScenario\Mirewatch.scn"
// (the demo's "Two Rivers": the hero's side 0 against the dwarves of side 1), whose trigger
// decides the battle: victory for side 0 ten game seconds in. Salthaven has a battle on a random
// map. A second battle map, on "CampaignScenario\MirewatchDefeat.scn", is lost ten seconds in; no
// action names it (tests start it by its code). Two globals, two bonuses and two hints.
// Greyholm, Ashford and Mirewatch, the message, the choice, the battle, the ambush, the Mirewatch
// battle map and "Global.var" are archive entries; the rest are loose files.
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/campaign_data_writer.h"

namespace datakit {

inline constexpr const char* kDemoGreyholm = "LOC_GREYHOLM";
inline constexpr const char* kDemoAshford = "LOC_ASHFORD";
inline constexpr const char* kDemoMirewatch = "LOC_MIREWATCH";
inline constexpr const char* kDemoStonegate = "LOC_STONEGATE";
inline constexpr const char* kDemoSalthaven = "LOC_SALTHAVEN";
constexpr int kDemoLocationCount = 5;
// The travel times: Greyholm-Ashford, Ashford-Mirewatch (one way), Ashford-Stonegate, and the sea
// route Greyholm-Salthaven.
constexpr int kDemoGreyholmAshfordDays = 2;
constexpr int kDemoAshfordMirewatchDays = 1;
constexpr int kDemoAshfordStonegateDays = 2;
constexpr int kDemoSeaRouteDays = 3;

inline constexpr const char* kDemoWelcomeAction = "ACT_GREYHOLM_WELCOME";  // message
inline constexpr const char* kDemoChoiceAction = "ACT_GREYHOLM_MILLER";    // choice
inline constexpr const char* kDemoXpAction = "ACT_ASHFORD_TRAINING";      // xp, loose
inline constexpr const char* kDemoRetinueAction = "ACT_ASHFORD_SERGEANT";  // retinue, loose
inline constexpr const char* kDemoBattleAction = "ACT_MIREWATCH_BATTLE";   // battle
inline constexpr const char* kDemoGateAction = "ACT_STONEGATE_GATE";       // message, loose
inline constexpr const char* kDemoRandomBattleAction = "ACT_SALTHAVEN_RAIDERS";  // battle on a random map, loose
inline constexpr const char* kDemoMerchantAction = "ACT_GREYHOLM_MARKET";  // merchant, loose
inline constexpr const char* kDemoTavernAction = "ACT_GREYHOLM_TAVERN";    // tavern, loose
constexpr int kDemoActionCount = 9;
inline constexpr const char* kDemoAmbush = "AMB_ASHFORD_BANDITS";
inline constexpr const char* kDemoBattleMap = "MAP_MIREWATCH";
inline constexpr const char* kDemoBattleScenario = "Mirewatch";  // in "CampaignScenario\", with ".scn"
inline constexpr const char* kDemoDefeatBattleMap = "MAP_MIREWATCH_LOST";
inline constexpr const char* kDemoDefeatScenario = "MirewatchDefeat";
inline constexpr const char* kDemoRandomBattleMap = "MAP_SALT_MARSH";  // random map: the smallest, grass
constexpr int kDemoBattleMapCount = 3;

// The choice: option 0 pays crowns and grants bonus 0; option 1 gives experience and sets the gate.
constexpr int kDemoChoiceCrowns = 50;
constexpr int kDemoChoiceXp = 20;
constexpr int kDemoBattleCrowns = 200;
constexpr int kDemoBattleXp = 60;
constexpr int kDemoXpCost = 100;
// The market sells two fixed items (a short sword worth 15, a padded vest worth 35) and perhaps a
// random one; it buys at full value and pays half. The tavern offers two fixed companies.
inline constexpr int16_t kDemoMerchantItems[2] = {1, 5};
constexpr int kDemoMerchantBuyPercent = 100, kDemoMerchantSellPercent = 50;
inline constexpr int16_t kDemoTavernMercenaries[2] = {1, 2};
// The choice's option 0 also gives an item (travel boots); option 1 plays the intro again.
constexpr int16_t kDemoRewardItem = 11;
inline constexpr const char* kDemoIntroVideo = "Intro.bik";
constexpr int kDemoRetinueCost = 150;
inline constexpr const char* kDemoRetinueUnit = "AHFM";
constexpr int kDemoRetinueLevel = 2;
// The ambush's chances by the attitude class of Ashford's owner.
constexpr int kDemoAmbushChances[4] = {0, 10, 30, 60};

// Globals: index 0 "GATE_OPEN" and index 1 "BANDITS_BEATEN", both 0. Bonuses: 0 an armour bonus
// of 1, 1 a speed bonus of 2.
inline constexpr const char* kDemoGateVariable = "GATE_OPEN";
inline constexpr const char* kDemoBanditsVariable = "BANDITS_BEATEN";
constexpr int kDemoArmorBonusKind = 24;
constexpr int kDemoSpeedBonusKind = 5;

// The files, split as the demo keeps them.
struct DemoCampaignFiles {
    std::vector<CampaignFile> archived;
    std::vector<CampaignFile> loose;
};
DemoCampaignFiles demoCampaignFiles();

// Writes the demo campaign into the demo set: the revision's campaign archive entries, the loose
// files and the battle scenario (a copy of the demo set's "Two Rivers", which must be written).
bool writeDemoCampaign(const std::string& folder, bool earlier);

}  // namespace datakit
