#pragma once
// Writes the campaign's XML data files from small descriptions: locations (".loc"), actions
// (".act"), ambushes (".amb"), battle maps (".map"), "Global.var", "Global.bon" and "Global.hnt";
// and puts them where the game looks: entries of the language folder's campaign archive
// ("English\Campaign35.xcr", "English\Campaign.xcr" in the earlier revision) and loose files in
// "CampaignScenario\".
//
// Only what a description holds is written: an empty text or an unset optional attribute leaves
// its element or attribute out, so a fixture can show what an absent one reads as.
#include <optional>
#include <string>
#include <vector>

namespace datakit {

struct CampaignConditionDesc {
    std::string type = "check";  // "check", "victory", "defeat", "diplomacy" (or any word)
    std::string action = "eq";   // the operation word
    std::string id;              // the variable (all but "diplomacy")
    int value = 0;
    int side = 0;    // "diplomacy": the race
    int rating = 0;  // "diplomacy"
};

struct CampaignVariableDesc {
    int index = 0;
    std::string id;
    int value = 0;
};

struct CampaignLinkDesc {
    std::string code;
    std::string text;
    int travelTime = 1;
    std::string type;  // empty: no attribute (a land route)
};

struct CampaignLocationAmbushDesc {
    std::string code;
    std::string type;  // "enter", "leave" or other
};

struct CampaignLocationDesc {
    std::string code;
    std::string name;
    std::vector<std::string> paragraphs;
    int owner = 0, enemy = 0;
    int x = 0, y = 0;          // map position
    int textX = 0, textY = 0;  // name position
    std::vector<CampaignLinkDesc> links;
    std::vector<CampaignLocationAmbushDesc> ambushes;
    std::vector<std::string> actions;
    std::vector<CampaignVariableDesc> variables;
    std::vector<CampaignConditionDesc> conditions;
};

// Rewards, diplomacy changes and journal blocks of battles and ambushes; in a choice, `choice`
// names the option (absent when below 0).
struct CampaignRewardDesc {
    std::string type = "crowns";
    int data = 0;
    std::string text;
    std::string shortText;
    std::string name;  // "variable": the variable; "video": the cut scene
    int choice = -1;
};
struct CampaignDiplomacyDesc {
    int race = 0;
    int modification = 0;
    int min = 0;
    int max = 0;
    int choice = -1;
};
struct CampaignJournalDesc {
    bool victory = true;
    bool important = false;
    std::vector<std::string> paragraphs;
    int choice = -1;
};
struct CampaignOfferDesc {
    bool random = false;
    int chance = 100;
    int side = 0;  // mercenaries only
    int minQuality = 0;
    int maxQuality = 0;
    int index = 0;
};
struct CampaignUnitDesc {
    std::string name;      // the fixed name (the element's text)
    std::string nameWord;  // the "name" attribute; empty: absent
    std::optional<int> nameSet;
    int level = 1;
    std::string code;  // four letters
};

struct CampaignActionDesc {
    std::string code;
    std::string type = "message";
    std::string name;
    std::string help;
    std::optional<std::string> replayable;  // the attribute's value when present
    std::vector<CampaignConditionDesc> conditions;
    std::string message;      // message, xp, retinue, choice
    std::string heading;      // xp, retinue
    std::string description;  // battle
    // item
    int sellPrice = 0, buyPrice = 0;
    std::vector<CampaignOfferDesc> items;
    // mercenary
    std::vector<CampaignOfferDesc> mercenaries;
    // battle and choice
    std::vector<CampaignRewardDesc> rewards;
    std::vector<CampaignDiplomacyDesc> diplomacy;
    std::vector<CampaignJournalDesc> journals;
    std::string mapCode;  // battle
    int cost = 0;         // battle ("Cost"), xp and retinue ("Data")
    std::string costText;
    // xp and retinue
    int image = 0;
    int race = 0;
    std::optional<CampaignUnitDesc> unit;
    // choice: the labels of options 0 and 1
    std::vector<std::pair<int, std::string>> options;
};

struct CampaignAmbushDesc {
    std::string code;
    std::string name;
    std::string description;
    std::vector<CampaignRewardDesc> rewards;
    int ally = 0, friendly = 0, neutral = 0, enemy = 0;
    std::vector<CampaignDiplomacyDesc> diplomacy;
    std::string mapCode;
    std::vector<CampaignConditionDesc> conditions;
    std::vector<CampaignJournalDesc> journals;
};

struct CampaignMapSideDesc {
    int id = 0;
    int race = 0;
    int resources = 0;  // the computer player's personality
    int team = 0;
    std::optional<int> ai, relativeAi;
    bool noHero = false, noRetinue = false;
};
struct CampaignMapHeroDesc {
    int id = 0;
    std::optional<int> race, heroClass, level, relativeLevel;
    std::string name;
};
struct CampaignMapDesc {
    std::string code;
    std::string file;  // the scenario's name without extension, or "random"
    bool randomData = false;
    int size = 0, terrain = 0, temples = 0, animals = 0, resources = 0;
    int points = 0, hidden = 0, fog = 0, level = 0, quests = 0;
    std::string victory = "standard";
    std::vector<CampaignMapSideDesc> sides;
    std::vector<CampaignMapHeroDesc> heroes;
};

struct CampaignBonusDesc {
    int index = 0;
    std::string name;
    std::string description;
    int data = 0;
    int level = 0;
    std::string type;
};

struct CampaignHintDesc {
    int levels = 1;
    std::vector<std::pair<int, std::string>> texts;  // level, text
    std::vector<CampaignConditionDesc> conditions;
};

std::string campaignLocationXml(const CampaignLocationDesc& location);
std::string campaignActionXml(const CampaignActionDesc& action);
std::string campaignAmbushXml(const CampaignAmbushDesc& ambush);
std::string campaignMapXml(const CampaignMapDesc& map);
std::string campaignGlobalsXml(const std::vector<CampaignVariableDesc>& variables);
std::string campaignBonusesXml(const std::vector<CampaignBonusDesc>& bonuses);
std::string campaignHintsXml(const std::vector<CampaignHintDesc>& hints);

// One data file: its name (with extension) and text.
struct CampaignFile {
    std::string name;
    std::string text;
};

// "Campaign35.xcr", or "Campaign.xcr" for the earlier revision.
std::string campaignArchiveName(bool earlier);
// Puts the files into the installation folder: `archived` as entries of the language folder's
// campaign archive (added to an archive that is there, replacing entries of the same name),
// `loose` into "CampaignScenario\". False when a file cannot be written.
bool writeCampaignFiles(const std::string& folder, bool earlier, const std::vector<CampaignFile>& archived,
                        const std::vector<CampaignFile>& loose);

}  // namespace datakit
