// How strong the hero's opponents are, how hard a battle of the campaign is, and the campaign's
// hints.
#include <algorithm>
#include <cstring>
#include <string>

#include "campaign/campaign_data.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_rules_parts.h"
#include "core/user_folders.h"
#include "core/xml_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_race_counts.h"
#include "rules/hero_record.h"

namespace campaign {

namespace {

constexpr const char* kHintsEntry = "Global.hnt";
constexpr const char* kHintsTempName = "Temp.hnt";

// What one side of a battle map adds to its count: 1 (0 with its computer fixed at level 0),
// one more for a stronger relative level and one less for a weaker one.
int sideWeight(const CampaignMapSide& side) {
    int weight = side.fixedLevelSet && side.fixedLevel == 0 ? 0 : 1;
    if (side.relativeLevelSet && side.levelDelta > 0) ++weight;
    if (side.relativeLevelSet && side.levelDelta < 0) --weight;
    return weight;
}

// Which sides of the map's scenario are active; none when it cannot be read.
void scenarioSides(const CampaignMap& map, bool (&active)[kMapSides]) {
    std::fill(std::begin(active), std::end(active), false);
    if (map.random) return;
    const auto read = campaignHooks().readBattleScenario;
    if (!read || !platform::isSafeFileName(map.scenario) || !read(map.scenario, active))
        std::fill(std::begin(active), std::end(active), false);
}

// The hints file: the loose one, else the archive's entry copied into the temporary folder
// (`extracted` then names the copy to delete). Empty when neither is there.
std::string hintsFile(std::string& extracted) {
    const std::string loose = campaignLoosePath(kHintsEntry);
    if (platform::fileExists(platform::resolvePath(loose))) return loose;
    char copy[core::kMaxPath];
    if (!extractCampaignEntry(campaignArchivePath().c_str(), kHintsEntry, kHintsTempName, copy, sizeof copy)) return {};
    extracted = copy;
    return extracted;
}

// A hint's condition: its variable is looked up among the global variables only.
bool hintConditionPasses(CampaignCondition condition) {
    condition.global = 1;
    return testCampaignCondition(campaignState().currentLocation, condition);
}

bool named(const core::XmlNode* element, const char* name) { return element->name && std::strcmp(element->name, name) == 0; }

}  // namespace

int16_t opponentStrength(int race) {
    const int difficulty = campaignState().options.difficulty;
    int s = difficulty >= 0 && difficulty <= 3 ? difficulty + 1 : 2;
    const int w = isRatedRace(race) ? rules::heroRaceWins()[static_cast<size_t>(race)] : 0;
    const int p = rules::heroRaceGames(rules::currentHero(), race);
    if (w < 1)
        s = 0;
    else if (w < 3)
        --s;
    else if (w > 75)
        ++s;
    if (w <= 2 * p / 3) --s;
    if (w <= 3 * p / 8) --s;
    const int32_t level = rules::currentHero().level();
    if (level >= 20) ++s;
    if (level >= 40) ++s;
    s = std::clamp(s, 0, 5);
    if (difficulty >= 0 && difficulty <= 2) s = std::min(s, difficulty + 2);
    return static_cast<int16_t>(s);
}

int rateCampaignBattle(const CampaignAction& action, int heroRace) {
    if (action.type != kActionBattle || !isCampaignMap(action.battle.map)) return 0;
    const CampaignMap& map = campaignState().maps[action.battle.map];
    bool active[kMapSides];
    scenarioSides(map, active);
    int allies = 0, enemies = 0, teams = 0;
    for (int i = 1; i < kMapSides; ++i) {
        if (!map.sidePresent[i] && !active[i]) continue;
        const CampaignMapSide& side = map.sides[i];
        if (side.team == map.sides[0].team) {
            allies += sideWeight(side);
        } else {
            enemies += sideWeight(side);
            teams += side.team != 0;
        }
    }
    const int strength = opponentStrength(heroRace);
    int r = teams < allies ? strength - 3 : strength - 1;
    if (allies + 1 < teams) ++r;
    if (enemies > 2) ++r;
    return std::max(0, std::min(r, 5));
}

bool loadCampaignHint(int level, char* text, int textSize, int& count) {
    if (!text || textSize <= 0) return false;
    text[0] = '\0';
    std::string extracted;
    const std::string file = hintsFile(extracted);
    if (file.empty()) return false;
    const bool found = readCampaignHint(file.c_str(), level, text, textSize, count);
    if (!extracted.empty()) platform::deleteFile(extracted);
    return found;
}

bool readCampaignHint(const char* path, int level, char* text, int textSize, int& count) {
    if (!text || textSize <= 0) return false;
    text[0] = '\0';
    core::XmlReader reader;
    const bool loaded = reader.setXmlFile(path) && reader.loadXmlFile();
    core::XmlNode* hints = loaded ? reader.findXmlElement("Hints") : nullptr;
    if (!hints) return false;
    // The hints go by the reader's named cursor, the children of each by its child cursor.
    for (core::XmlNode* hint = reader.firstXmlChildNamed(hints, "Hint"); hint; hint = reader.nextXmlChildNamed()) {
        count = reader.getXmlAttributeInt(hint, "levels");
        for (core::XmlNode* child = reader.firstXmlChild(hint); child; child = reader.nextXmlChild()) {
            if (named(child, "Text") && reader.getXmlAttributeInt(child, "level") == level) {
                const char* t = reader.getXmlText(child);
                copyField(text, textSize, t ? t : "");
            } else if (named(child, "Condition")) {
                CampaignCondition condition;
                readCampaignCondition(reader, child, condition);
                if (hintConditionPasses(condition)) return true;
            }
        }
    }
    return false;
}

}  // namespace campaign
