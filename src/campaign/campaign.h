#pragma once
// The world campaign: locations joined by links, the actions that can be run at them, ambushes met
// on journeys, battle maps, global and per-location variables, the diplomacy ratings of the twenty
// races, crowns, bonuses, options, the pending battle and two companion slots. One static object
// holds all of it; the data files fill its tables (campaign_data.h), the rules change it
// (campaign_rules.h) and the progress file saves what changes (campaign_progress.h).
//
// Every table has room for the current revision's limit; the earlier revision's smaller limits
// (50 locations, 16 diplomacy changes, 16 races rated) come from `campaignLimits()`.
#include <cstdint>

namespace campaign {

constexpr int kCodeBytes = 32;
constexpr int kLocationCodeBytes = 34;
constexpr int kParagraphBytes = 1024;
constexpr int kParagraphs = 4;
constexpr int kTextBytes = 128;
constexpr int kActionNameBytes = 48;
constexpr int kVariableNameBytes = 35;  // a condition's variable name
constexpr int kCampaignRaces = 20;

constexpr int kMaxLocations = 60;
constexpr int kMaxActions = 400;
constexpr int kMaxAmbushes = 200;
constexpr int kMaxMaps = 200;
constexpr int kMaxVariables = 20;
constexpr int kMaxBonuses = 20;
constexpr int kMaxLinks = 16;
constexpr int kMaxLocationAmbushes = 8;
constexpr int kMaxLocationActions = 12;
constexpr int kMaxConditions = 8;
constexpr int kMaxRewards = 4;
constexpr int kMaxDiplomacyChanges = 21;
constexpr int kMaxOffers = 8;  // shop items and mercenaries of an offer
constexpr int kMapSides = 8;

// What differs between the revisions.
struct CampaignLimits {
    int locations;         // 60; earlier 50
    int diplomacyChanges;  // 21; earlier 16
    int ratedRaces;        // 20; earlier 16 (the progress file and the initial table)
    const char* archive;   // "Campaign35.xcr"; earlier "Campaign.xcr"
};
const CampaignLimits& campaignLimits();

// Condition kinds and operations.
enum ConditionKind : int32_t { kConditionVictory = 0, kConditionDefeat = 1, kConditionCheck = 2, kConditionDiplomacy = 3 };
enum ConditionOperation : int32_t {
    kOpAssign = 0, kOpAdd = 1, kOpEqual = 2, kOpGreater = 3, kOpLess = 4, kOpGreaterEqual = 5, kOpLessEqual = 6,
    kOpNotEqual = 7
};
// Reward types.
enum RewardType : int32_t { kRewardCrowns = 0, kRewardXp = 1, kRewardItem = 2, kRewardVideo = 3, kRewardVariable = 4, kRewardBonus = 5 };
// Action types; 4, 5 and 8 are the location menu's information, travel and leave rows.
enum ActionType : int32_t {
    kActionMessage = 0, kActionItem = 1, kActionMercenary = 2, kActionBattle = 3, kActionInformation = 4,
    kActionTravel = 5, kActionXp = 6, kActionRetinue = 7, kActionLeave = 8, kActionChoice = 9
};
// Ambush kinds of a location's ambush list.
enum AmbushKind : int32_t { kAmbushEnter = 0, kAmbushLeave = 1, kAmbushAny = 2 };

struct CampaignVariable {
    char name[kCodeBytes] = {};
    int32_t value = 0;
};

struct CampaignCondition {
    int32_t kind = 0;
    uint8_t global = 0;
    char variable[kVariableNameBytes] = {};
    int32_t operation = 0;
    int32_t value = 0;
    int16_t side = 0;  // the race for kind 3, else the variable's index (-1 when absent)
};

struct LocationLink {
    char code[kCodeBytes] = {};
    char text[kTextBytes] = {};
    int16_t travelTime = 0;
    int16_t location = -1;
    uint8_t land = 1;
};

struct CampaignLocation {
    char code[kCodeBytes] = {};
    char name[kCodeBytes] = {};
    char description[kParagraphs][kParagraphBytes] = {};
    int16_t ownerRace = 0;
    int16_t enemyRace = 0;
    int32_t x = 0, y = 0;
    int32_t nameX = 0, nameY = 0;
    int16_t linkCount = 0;
    LocationLink links[kMaxLinks];
    int16_t ambushCount = 0;
    char ambushCodes[kMaxLocationAmbushes][kCodeBytes] = {};
    int16_t ambushIndexes[kMaxLocationAmbushes] = {};
    int32_t ambushKinds[kMaxLocationAmbushes] = {};
    int16_t actionCount = 0;
    char actionCodes[kMaxLocationActions][kCodeBytes] = {};
    int16_t actionIndexes[kMaxLocationActions] = {};
    int16_t variableCount = 0;
    CampaignVariable variables[kMaxVariables];
    int16_t conditionCount = 0;
    CampaignCondition conditions[kMaxConditions];
    uint8_t shown = 0;
};

struct CampaignReward {
    int32_t type = 0;
    int16_t data = 0;
    char variable[kCodeBytes] = {};  // type 4's variable; type 3's cut scene name
    char text[kTextBytes] = {};
    char shortText[kTextBytes] = {};
};

struct DiplomacyChange {
    int16_t race = 0;
    int16_t modification = 0;
    int16_t minimum = 0;
    int16_t maximum = 0;
};

struct JournalBlock {
    uint8_t present = 0;
    uint8_t important = 0;
    char paragraphs[kParagraphs][kParagraphBytes] = {};
};

// One item or mercenary line of an offer.
struct OfferEntry {
    uint8_t random = 0;
    int16_t chance = 0;
    int16_t side = 0;  // a mercenary's race filter
    int16_t minQuality = 0;
    int16_t maxQuality = 0;
    int16_t index = 0;
};

// The parts of an action that depend on its type (in the file they all start at the same place;
// here they stand side by side).
struct ShopPart {
    int16_t sellPrice = 0;  // percent
    int32_t buyPrice = 0;   // percent
    int16_t count = 0;
    OfferEntry entries[kMaxOffers];
};
struct MercenaryPart {
    int16_t count = 0;
    OfferEntry entries[kMaxOffers];
};
struct BattlePart {
    char description[kParagraphBytes] = {};
    int16_t rewardCount = 0;
    CampaignReward rewards[kMaxRewards];
    int16_t diplomacyCount = 0;
    DiplomacyChange diplomacy[kMaxDiplomacyChanges];
    char mapCode[kCodeBytes] = {};
    int16_t map = -1;
    int16_t cost = 0;
    char costText[kCodeBytes] = {};
    JournalBlock victory;
    JournalBlock defeat;
};
struct XpPart {
    char heading[kTextBytes] = {};
    char message[kParagraphBytes] = {};
    int16_t cost = 0;
    int16_t image = 0;
};
struct RetinuePart {
    char heading[kTextBytes] = {};
    char message[kParagraphBytes] = {};
    char unitName[kCodeBytes] = {};
    int16_t nameSetFlag = 0;  // 1: the name is drawn from the name set
    int16_t nameSet = 0;
    int16_t level = 0;
    uint32_t unitCode = 0;  // four letters, the first in the low byte
    int16_t cost = 0;
    int16_t race = 0;
};
struct ChoicePart {
    char message[kParagraphBytes] = {};
    char labels[2][kCodeBytes] = {};
    JournalBlock journal[2];
    int16_t rewardCount[2] = {};
    CampaignReward rewards[2][kMaxRewards];
    int16_t diplomacyCount[2] = {};
    DiplomacyChange diplomacy[2][kMaxDiplomacyChanges];
};

// A campaign action; also a row of a location's action menu (`LocationAction`), for which the
// menu fills type, location, destination, travel time and label.
struct CampaignAction {
    char code[kCodeBytes] = {};
    int32_t type = 0;
    char name[kActionNameBytes] = {};
    char help[kTextBytes] = {};
    uint8_t replayable = 0;
    int16_t conditionCount = 0;
    CampaignCondition conditions[kMaxConditions];
    char message[kParagraphBytes] = {};  // type 0
    ShopPart shop;                        // type 1
    MercenaryPart mercenaries;            // type 2
    BattlePart battle;                    // type 3
    XpPart xp;                            // type 6
    RetinuePart retinue;                  // type 7
    ChoicePart choice;                    // type 9
    int16_t lastLocation = -1;  // where it was last run (set after a battle)
    // Menu row fields.
    int16_t location = -1;
    char locationCode[kLocationCodeBytes] = {};
    int16_t destination = -1;
    int16_t travelTime = 0;
    char label[256] = {};
};
using LocationAction = CampaignAction;

struct CampaignAmbush {
    char code[kCodeBytes] = {};
    char name[kActionNameBytes] = {};
    char description[kParagraphBytes] = {};
    int16_t allyChance = 0, friendChance = 0, neutralChance = 0, enemyChance = 0;
    int16_t rewardCount = 0;
    CampaignReward rewards[kMaxRewards];
    int16_t diplomacyCount = 0;
    DiplomacyChange diplomacy[kMaxDiplomacyChanges];
    char mapCode[kCodeBytes] = {};
    int16_t map = -1;
    int16_t conditionCount = 0;
    CampaignCondition conditions[kMaxConditions];
    JournalBlock victory;
    JournalBlock defeat;
};

// A battle map side: race, the computer player's relative and fixed level switches (the "relativeai"
// and "ai" attributes), personality (the "resources" attribute), team, and the no-hero and
// no-retinue switches.
struct CampaignMapSide {
    int16_t race = 0;
    int16_t relativeLevelSet = 0;
    int16_t levelDelta = 0;
    int16_t fixedLevelSet = 0;
    int16_t fixedLevel = 0;
    int16_t personality = 0;
    int16_t team = 0;
    uint8_t noHero = 0;
    uint8_t noRetinue = 0;
};
struct CampaignMapHero {
    uint8_t raceSet = 0;
    int16_t race = 0;
    uint8_t relativeLevelSet = 0;
    int16_t relativeLevel = 0;
    uint8_t levelSet = 0;
    int16_t level = 0;
    uint8_t classSet = 0;
    int16_t heroClass = 0;
    char name[kCodeBytes] = {};
};

struct CampaignMap {
    char code[kCodeBytes] = {};
    char scenario[kCodeBytes] = {};  // "random" (any case) marks a random map
    uint8_t random = 0;
    int16_t size = 0, terrain = 0, temples = 0, animals = 0, resources = 0;
    int16_t victory = 0;
    int16_t points = 0, hidden = 0, fog = 0, quests = 0, level = 0;
    uint8_t sidePresent[kMapSides] = {};
    uint8_t heroPresent[kMapSides] = {};
    CampaignMapSide sides[kMapSides];
    CampaignMapHero heroes[kMapSides];
};

struct CampaignBonus {
    char name[kCodeBytes] = {};
    char description[kTextBytes] = {};
    int16_t kind = 0;  // a BonusKind
    int16_t value = 0;
    int16_t level = 0;
};

struct CampaignOptions {
    int16_t scrollSpeed = 0;  // 0-2
    int16_t difficulty = 0;   // 0-2
    int16_t dialogSounds = 0;  // 0 or 1
    int16_t resolution = 0;   // battle resolution class 0-3
};

enum PendingKind : uint8_t { kPendingAction = 0, kPendingAmbush = 1 };
// The battle the campaign waits for; the names are the campaign map screen's.
struct PendingBattle {
    uint8_t kind = 0;
    int16_t index = -1;  // action or ambush
    int16_t location = -1;
    char code[kCodeBytes] = {};  // action or ambush code
    char locationCode[kLocationCodeBytes] = {};
    int16_t action = -1;
    char actionCode[kCodeBytes] = {};
    // A journey's ends (kind 1): the ambush's list location, where it began and where it goes.
    int16_t from = -1;
    int16_t to = -1;
    char locationName[kCodeBytes] = {};
    char actionName[kActionNameBytes] = {};
};

struct Campaign {
    int16_t locationCount = 0;
    CampaignLocation locations[kMaxLocations];
    int16_t actionCount = 0;
    CampaignAction actions[kMaxActions];
    int16_t ambushCount = 0;
    CampaignAmbush ambushes[kMaxAmbushes];
    int16_t mapCount = 0;
    CampaignMap maps[kMaxMaps];
    int16_t globalCount = 0;
    CampaignVariable globals[kMaxVariables];
    char name[20] = {};
    int16_t currentLocation = -1;
    char currentLocationCode[kLocationCodeBytes] = {};
    int32_t day = 0;
    int16_t diplomacy[kCampaignRaces] = {};
    int32_t crowns = 0;
    int16_t bonusCount = 0;
    CampaignBonus bonuses[kMaxBonuses];
    uint8_t bonusOwned[kMaxBonuses] = {};
    CampaignOptions options;
    PendingBattle pending;
    int16_t companions[2] = {-1, -1};
    int32_t diceWords[4] = {-1, -1, -1, -1};
};

// The one campaign.
Campaign& campaignState();

// Every count 0, every record zero, current location -1, pending indexes -1, companions -1,
// saved dice words -1, options 0.
void resetCampaign();

// Indexes by exact code in load order; -1 when none.
int findLocation(const char* code);
int findActionByCode(const char* code);
int findAmbushByCode(const char* code);
int findCampaignMap(const char* code);
// Index by exact name; -1 when none (or the location is not one).
int findGlobalVariable(const char* name);
int findLocationVariable(int location, const char* name);

// The campaign's name (the hero's), cut to 19 characters.
void setCampaignName(const char* name);

// Copies text into a fixed field: cut to fit and always terminated.
void copyField(char* field, int size, const char* text);
template <int N>
void copyField(char (&field)[N], const char* text) {
    copyField(field, N, text);
}

}  // namespace campaign
