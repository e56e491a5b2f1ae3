#pragma once
// Writes the files of the rule tables: Skills.cfg (special skill names), the quest files of the
// quest sites ("<code>.dat" in "Quest.xcr") and the quest texts (Quest.cfg).
#include <map>
#include <string>
#include <vector>

namespace datakit {

// "[SPECL_HEAD_%03d]" then the name, for each index given.
std::string skillsCfgText(const std::map<int, std::string>& names);

struct QuestSpec {
    bool enabled = true;
    int timeLimit = 300;
    int restTime = 120;
    std::string key = "Q";
    int namingSet = 0;
    int kind = 0;
    int targetCount = 0;
    std::string target;  // a code, or a resource letter for kind 0
    bool rewardResources = false, rewardNamedUnit = false, rewardUnits = false, rewardResearch = false, rewardItem = false;
    int resources[4] = {};
    std::string namedUnit;
    int namedUnitExperience = 0;
    int unitCount = 0;
    std::string unitCode;
    int unitExperience = 0;
    bool unitsNamed = false;
    int unitNamingSet = 0;
    std::string research;
    int items[3] = {};
    int chances[9] = {};
    // Its texts in Quest.cfg: NAME, NEWQ, INST, CONT, CMPL, REPT, ANSW.
    std::map<std::string, std::string> texts;
};

// The bytes of a quest file; `declaredCount` < 0 writes the number of quests.
std::vector<unsigned char> questFileBytes(const std::vector<QuestSpec>& quests, int declaredCount = -1);
// The quest texts of the sites' quests: "[<code>_<index>_<field>]" then the text.
std::string questCfgText(const std::map<std::string, std::vector<QuestSpec>>& sites);

// The demo quest site "BQST" with three quests, their texts, and the special skill names.
bool writeDemoRulesData(const std::string& installFolder);

}  // namespace datakit
