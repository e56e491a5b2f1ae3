/*
 * Describes a small campaign as data and writes it out with the two battle scenarios it needs.
 * Each function in the first part returns one description; demoCampaignFiles turns them into XML
 * and divides them between the archive and loose files. The descriptions refer to each other by
 * code and by variable name, so a changed code or name must match everywhere it is used.
 * writeDemoCampaign writes these files, then derives a won and a lost battle from the Two Rivers
 * scenario, which must already be in the folder.
 */
#include "datakit/demo_campaign.h"

#include <cstring>

#include "datakit/demo_scenarios.h"
#include "datakit/demo_triggers.h"
#include "frontend/scenario_file.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {

namespace {

CampaignLocationDesc greyholm() {
    CampaignLocationDesc l;
    l.code = kDemoGreyholm;
    l.name = "Greyholm";
    l.paragraphs = {"A walled market town on the grey river, where every road of the north begins.",
                    "Its lord has called for anyone who can hold a sword."};
    l.owner = 0;
    l.enemy = 1;
    l.x = 420, l.y = 610, l.textX = 380, l.textY = 640;
    // Routes are described from each end separately. The road and the ferry use the same day
    // constants in Ashford and Salthaven, so the journey takes as long in both directions.
    l.links = {{kDemoAshford, "The north road", kDemoGreyholmAshfordDays, "Land"},
               {kDemoSalthaven, "The ferry to Salthaven", kDemoSeaRouteDays, "Sea"}};
    // The first two actions are stored in the archive and the last two as loose files, so Greyholm
    // needs both halves of demoCampaignFiles.
    l.actions = {kDemoWelcomeAction, kDemoChoiceAction, kDemoMerchantAction, kDemoTavernAction};
    l.variables = {{0, "VISITS", 0}};
    return l;
}

CampaignLocationDesc ashford() {
    CampaignLocationDesc l;
    l.code = kDemoAshford;
    l.name = "Ashford";
    l.paragraphs = {"A ford among burnt oaks. Bandits watch the road from the hills."};
    l.owner = 0;
    l.enemy = 1;
    l.x = 640, l.y = 420, l.textX = 610, l.textY = 450;
    l.links = {{kDemoGreyholm, "The south road", kDemoGreyholmAshfordDays, ""},
               {kDemoMirewatch, "The causeway", kDemoAshfordMirewatchDays, ""},
               {kDemoStonegate, "The pass", kDemoAshfordStonegateDays, "Land"}};
    // Refers to bandits() by its code.
    l.ambushes = {{kDemoAmbush, "any"}};
    l.actions = {kDemoXpAction, kDemoRetinueAction};
    return l;
}

CampaignLocationDesc mirewatch() {
    CampaignLocationDesc l;
    l.code = kDemoMirewatch;
    l.name = "Mirewatch";
    l.paragraphs = {"A dwarven watchtower in the marsh; its garrison bars the causeway."};
    l.owner = 1;
    l.enemy = 0;
    l.x = 860, l.y = 300, l.textX = 830, l.textY = 330;
    // Mirewatch lists no links of its own; the causeway is described only at Ashford's end.
    l.actions = {kDemoBattleAction};
    // The reward of battle() names this variable, so the two spellings must stay the same.
    l.variables = {{0, "TAKEN", 0}};
    return l;
}

CampaignLocationDesc stonegate() {
    CampaignLocationDesc l;
    l.code = kDemoStonegate;
    l.name = "Stonegate";
    l.paragraphs = {"The gate in the mountain wall opens only for friends of Greyholm."};
    l.owner = 1;
    l.enemy = 0;
    l.x = 700, l.y = 160, l.textX = 670, l.textY = 190;
    l.links = {{kDemoAshford, "The pass", kDemoAshfordStonegateDays, "Land"}};
    l.actions = {kDemoGateAction};
    // The check wants the gate variable at 1. It starts at 0 in globals(), and the miller's choice
    // is the action that assigns 1.
    l.conditions = {{"check", "eq", kDemoGateVariable, 1}};
    return l;
}

CampaignLocationDesc salthaven() {
    CampaignLocationDesc l;
    l.code = kDemoSalthaven;
    l.name = "Salthaven";
    l.paragraphs = {"A fishing harbour across the bay."};
    l.owner = 0;
    l.enemy = 1;
    l.x = 200, l.y = 780, l.textX = 170, l.textY = 810;
    l.links = {{kDemoGreyholm, "The ferry to Greyholm", kDemoSeaRouteDays, "Sea"}};
    // The random map battle, described by raiders().
    l.actions = {kDemoRandomBattleAction};
    return l;
}

CampaignActionDesc welcome() {
    CampaignActionDesc a;
    a.code = kDemoWelcomeAction;
    a.type = "message";
    a.name = "The lord's herald";
    a.help = "Hear what the herald has to say.";
    a.replayable = "1";
    a.message = "Greyholm needs captains. Gather an army and clear the road to the north.";
    return a;
}

// The one action here with options. The last number of a reward, diplomacy or journal entry is the
// option it belongs to: paying the ransom (0) brings crowns, a bonus and an item, while going to
// the gate (1) brings experience and a video.
CampaignActionDesc miller() {
    CampaignActionDesc a;
    a.code = kDemoChoiceAction;
    a.type = "choice";
    a.name = "The miller's plea";
    a.help = "A miller asks for help.";
    a.message = "The miller's sons are held at Stonegate. Pay their ransom, or go to the gate yourself?";
    a.options = {{0, "Pay the ransom"}, {1, "Go to the gate"}};
    a.rewards = {{"crowns", kDemoChoiceCrowns, "The miller repays you in crowns.", "Crowns", "", 0},
                 {"bonus", 0, "Greyholm's smiths reinforce your armour.", "Armour", "", 0},
                 {"item", kDemoRewardItem, "The miller gives you his father's boots.", "Item", "", 0},
                 {"xp", kDemoChoiceXp, "The road teaches you much.", "Experience", "", 1},
                 {"video", 0, "", "", kDemoIntroVideo, 1}};
    a.diplomacy = {{0, 5, -100, 20, 0}, {1, -5, -20, 100, 1}};
    a.journals = {{true, false, {"I paid the miller's ransom."}, 0},
                  {true, true, {"I promised the miller to open the gate of Stonegate."}, 1}};
    // Option 1 (the "won" answer of a choice) opens the gate.
    a.conditions = {{"victory", "assign", kDemoGateVariable, 1}};
    return a;
}

CampaignActionDesc merchant() {
    CampaignActionDesc a;
    a.code = kDemoMerchantAction;
    a.type = "item";
    a.name = "The market";
    a.help = "Buy and sell at Greyholm's market.";
    a.replayable = "1";
    a.sellPrice = kDemoMerchantSellPercent;
    a.buyPrice = kDemoMerchantBuyPercent;
    // The first two entries each name an item from kDemoMerchantItems. The third sets its leading
    // flag and names 0 instead, with 50 where the others have 100.
    a.items = {{false, 100, 0, 0, 0, kDemoMerchantItems[0]}, {false, 100, 0, 0, 0, kDemoMerchantItems[1]},
               {true, 50, 0, 0, 2, 0}};
    return a;
}

CampaignActionDesc tavern() {
    CampaignActionDesc a;
    a.code = kDemoTavernAction;
    a.type = "mercenary";
    a.name = "The Grey Goose";
    a.help = "Hire a company at the tavern.";
    a.replayable = "1";
    // Built like the merchant's stock: two named companies, then one entry with the leading flag
    // set and no company named.
    a.mercenaries = {{false, 100, -1, 0, 0, kDemoTavernMercenaries[0]}, {false, 100, -1, 0, 0, kDemoTavernMercenaries[1]},
                     {true, 50, -1, 0, 2, 0}};
    return a;
}

// Needs no reference to other descriptions: the fee, the texts and the picture number are all held
// in the action.
CampaignActionDesc training() {
    CampaignActionDesc a;
    a.code = kDemoXpAction;
    a.type = "xp";
    a.name = "Weapon master";
    a.help = "Train with the weapon master.";
    a.replayable = "1";
    a.heading = "The weapon master";
    a.message = "For a fee the old master will drill you until dusk.";
    a.cost = kDemoXpCost;
    a.image = 1;
    return a;
}

CampaignActionDesc sergeant() {
    CampaignActionDesc a;
    a.code = kDemoRetinueAction;
    a.type = "retinue";
    a.name = "A sergeant for hire";
    a.help = "A veteran offers his sword.";
    a.heading = "Sergeant Brannoc";
    a.message = "A sergeant of the old guard will join your retinue.";
    a.cost = kDemoRetinueCost;
    a.race = 0;
    // The fields are positional, so the empty string and the nullopt hold their places before the
    // level and the unit.
    a.unit = CampaignUnitDesc{"Brannoc", "", std::nullopt, kDemoRetinueLevel, kDemoRetinueUnit};
    return a;
}

CampaignActionDesc battle() {
    CampaignActionDesc a;
    a.code = kDemoBattleAction;
    a.type = "battle";
    a.name = "Storm Mirewatch";
    a.help = "Drive the dwarves from the causeway.";
    // The doubled backslash puts a backslash and the letter n into the text, not a line break, so
    // the description stays on one line in the file.
    a.description = "The tower's garrison holds the causeway.\\nBreak it and the marsh road is open.";
    a.rewards = {{"crowns", kDemoBattleCrowns, "The tower's strongbox holds crowns.", "Crowns", ""},
                 {"xp", kDemoBattleXp, "Victory hardens you.", "Experience", ""},
                 {"variable", 1, "", "", "TAKEN"}};
    a.diplomacy = {{1, -10, -50, 100}};
    // The same map serves the ambush in bandits(), so a change to battleMap() alters both fights.
    a.mapCode = kDemoBattleMap;
    // The first flag of an entry tells the outcome it is for: true for the victory text, false for
    // the defeat.
    a.journals = {{true, true, {"Mirewatch has fallen; the causeway is ours."}},
                  {false, false, {"We were thrown back from Mirewatch."}}};
    return a;
}

CampaignActionDesc raiders() {
    CampaignActionDesc a;
    a.code = kDemoRandomBattleAction;
    a.type = "battle";
    a.name = "Raiders in the salt marsh";
    a.help = "Hunt the raiders who plague the harbour.";
    a.description = "Raiders hide in the marsh behind the harbour.\\nNo one knows the ground; every hunt finds it changed.";
    a.rewards = {{"crowns", 80, "The raiders' hoard is yours.", "Crowns", ""}};
    // Leads to randomBattleMap(), so this battle uses neither of the scenarios that
    // writeDemoCampaign produces.
    a.mapCode = kDemoRandomBattleMap;
    a.replayable = "1";
    return a;
}

// Has no condition itself; the check on the gate variable sits in stonegate(), the location that
// lists this action.
CampaignActionDesc gate() {
    CampaignActionDesc a;
    a.code = kDemoGateAction;
    a.type = "message";
    a.name = "The gate";
    a.message = "The gatekeepers let you pass in the name of Greyholm.";
    return a;
}

CampaignAmbushDesc bandits() {
    CampaignAmbushDesc a;
    a.code = kDemoAmbush;
    a.name = "Bandits on the road";
    a.description = "Bandits burst from the oaks at the ford.";
    a.rewards = {{"crowns", 40, "The bandits' loot is yours."}, {"xp", 15, "You fought well."}};
    // The four chances are taken in the order ally, friendly, neutral, enemy, so
    // kDemoAmbushChances must keep that order.
    a.ally = kDemoAmbushChances[0], a.friendly = kDemoAmbushChances[1];
    a.neutral = kDemoAmbushChances[2], a.enemy = kDemoAmbushChances[3];
    a.diplomacy = {{0, 2, -100, 30}};
    a.mapCode = kDemoBattleMap;
    // Winning the ambush sets the second global variable to 1, in the same way as the miller's
    // choice sets the first.
    a.conditions = {{"victory", "assign", kDemoBanditsVariable, 1}};
    a.journals = {{true, false, {"Bandits ambushed us at Ashford; we beat them off."}}};
    return a;
}

CampaignMapDesc battleMap() {
    CampaignMapDesc m;
    m.code = kDemoBattleMap;
    // The name carries no extension; writeDemoCampaign adds ".scn" when it writes the scenario.
    m.file = kDemoBattleScenario;
    m.points = 200;
    m.level = 2;
    m.victory = "standard";
    m.sides = {{0, 0, 0, 0, std::nullopt, std::nullopt, false, false},
               {1, 1, 0, 1, std::nullopt, 0, false, true}};
    m.heroes = {{1, 1, std::nullopt, 3, std::nullopt, "Orlen Stonebrow"}};
    return m;
}

// Mirewatch again on the scenario that is lost ten seconds in.
CampaignMapDesc lostBattleMap() {
    // Starts from a copy, so points, level, sides and heroes stay equal to the won battle and only
    // the code and the scenario differ.
    CampaignMapDesc m = battleMap();
    m.code = kDemoDefeatBattleMap;
    m.file = kDemoDefeatScenario;
    return m;
}

// The smallest random map of the grass set, the hero against one computer side.
CampaignMapDesc randomBattleMap() {
    CampaignMapDesc m;
    m.code = kDemoRandomBattleMap;
    // With "random" as the file and randomData set, the map is described by the settings below
    // instead of by a scenario.
    m.file = "random";
    m.randomData = true;
    m.size = 0, m.terrain = 1, m.temples = 0, m.animals = 1, m.resources = 1;
    m.points = 100;
    m.level = 2;
    m.sides = {{0, 0, 0, 0, std::nullopt, std::nullopt, false, false}, {1, 1, 0, 1, std::nullopt, 0, false, true}};
    return m;
}

// Both start at 0, the value that keeps the check in stonegate() from passing and selects the
// first set of hints.
std::vector<CampaignVariableDesc> globals() { return {{0, kDemoGateVariable, 0}, {1, kDemoBanditsVariable, 0}}; }

std::vector<CampaignBonusDesc> bonuses() {
    // The miller's bonus reward refers to number 0, so this entry must keep its number.
    return {{0, "Greyholm steel", "Armour reinforced by the smiths of Greyholm.", 1, 1, "armor"},
            {1, "Sea legs", "Your army marches faster.", 2, 1, "speed"}};
}

std::vector<CampaignHintDesc> hints() {
    // The two sets have opposite checks on the gate variable, so a value of 0 selects the first
    // and 1 the second, never both.
    return {{2,
             {{0, "Speak with the miller in Greyholm."}, {1, "Stonegate opens for those who help the miller."}},
             {{"check", "eq", kDemoGateVariable, 0}}},
            {1, {{0, "The gate of Stonegate stands open to you."}}, {{"check", "eq", kDemoGateVariable, 1}}}};
}

}  // namespace

// Builds everything afresh on each call and writes nothing. The two lists form one campaign:
// archived locations use loose actions, and the archived Greyholm links to the loose Salthaven, so
// neither list is complete alone.
DemoCampaignFiles demoCampaignFiles() {
    DemoCampaignFiles files;
    files.archived = {
        {"Greyholm.loc", campaignLocationXml(greyholm())},
        {"Ashford.loc", campaignLocationXml(ashford())},
        {"Mirewatch.loc", campaignLocationXml(mirewatch())},
        {"Welcome.act", campaignActionXml(welcome())},
        {"Miller.act", campaignActionXml(miller())},
        {"MirewatchBattle.act", campaignActionXml(battle())},
        {"Bandits.amb", campaignAmbushXml(bandits())},
        {"Mirewatch.map", campaignMapXml(battleMap())},
        {"Global.var", campaignGlobalsXml(globals())},
    };
    files.loose = {
        {"Stonegate.loc", campaignLocationXml(stonegate())},
        {"Salthaven.loc", campaignLocationXml(salthaven())},
        {"Training.act", campaignActionXml(training())},
        {"Merchant.act", campaignActionXml(merchant())},
        {"Tavern.act", campaignActionXml(tavern())},
        {"Sergeant.act", campaignActionXml(sergeant())},
        {"Gate.act", campaignActionXml(gate())},
        {"Raiders.act", campaignActionXml(raiders())},
        {"MirewatchLost.map", campaignMapXml(lostBattleMap())},
        {"SaltMarsh.map", campaignMapXml(randomBattleMap())},
        {"Global.bon", campaignBonusesXml(bonuses())},
        {"Global.hnt", campaignHintsXml(hints())},
    };
    return files;
}

namespace {

// The scenario with its trigger table replaced, its checksum made good again; empty when the
// bytes do not end in the trigger table and the end mark.
std::vector<uint8_t> withTriggers(std::vector<uint8_t> scenario, const campaign::TriggerTable& table) {
    std::vector<uint8_t> triggers;
    platform::ByteWriter out(triggers);
    campaign::writeTriggerTable(out, table);
    constexpr size_t kHead = 8, kChecksumAt = 336;
    // Counted back from the end: the last 8 bytes are the end mark, the table lies before them,
    // and 8 bytes of chunk head before that. A table of 100 bytes in a scenario of 1000 would
    // start at 892. A scenario too short for all three gives 0, which the next test rejects.
    const size_t tableAt = scenario.size() >= triggers.size() + 2 * kHead ? scenario.size() - kHead - triggers.size() : 0;
    // The size test must come first, as it keeps the comparisons inside the data. Finding "EVSH"
    // exactly here also proves that the old table is as long as the new one.
    if (tableAt < kHead || std::memcmp(scenario.data() + tableAt - kHead, "EVSH", 4) != 0 ||
        std::memcmp(scenario.data() + scenario.size() - kHead, "ENDX", 4) != 0)
        return {};
    std::copy(triggers.begin(), triggers.end(), scenario.begin() + static_cast<std::ptrdiff_t>(tableAt));
    // The stored checksum makes the XOR of all words zero: fold the new words' difference into it.
    const uint32_t rest = frontend::scenarioChecksum(scenario.data(), scenario.size());
    // If the other words XOR to X and the stored one is S, rest is X ^ S, and S ^ rest leaves X,
    // which cancels them. The bytes are changed from the lowest up, matching a little-endian word.
    for (size_t b = 0; b < 4; ++b) scenario[kChecksumAt + b] ^= static_cast<uint8_t>(rest >> (8 * b));
    return scenario;
}

}  // namespace

bool writeDemoCampaign(const std::string& folder, bool earlier) {
    const DemoCampaignFiles files = demoCampaignFiles();
    // The flag for the earlier form affects only the campaign files; both scenarios are made the
    // same way in either case.
    bool ok = writeCampaignFiles(folder, earlier, files.archived, files.loose);
    std::vector<unsigned char> rivers;
    ok = ok && platform::readWholeFile(folder + "/Scenario/" + kTwoRiversTitle + ".SCN", rivers);
    // Makes the won battle first, then the lost one. Each pass starts with a fresh table and a new
    // copy of the unchanged source bytes, so nothing of the first outcome reaches the second file.
    for (const bool victory : {true, false}) {
        campaign::TriggerTable table;
        fillBattleOutcomeTriggers(table, victory, kDemoBattleOutcomeSecond);
        const std::vector<uint8_t> scenario = ok ? withTriggers(rivers, table) : std::vector<uint8_t>{};
        const std::string target =
            folder + "/CampaignScenario/" + (victory ? kDemoBattleScenario : kDemoDefeatScenario) + ".scn";
        // After the first failure ok stays false and nothing more is written, though files
        // finished before it remain. An empty scenario means that withTriggers rejected the
        // source.
        ok = ok && !scenario.empty() && platform::writeFileAtomically(target, scenario.data(), scenario.size());
    }
    return ok;
}

}  // namespace datakit
