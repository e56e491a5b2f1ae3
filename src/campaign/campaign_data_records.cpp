// The campaign's XML records: one location, action, ambush or battle map per file, and the global
// variables and bonuses. Every list stops at its limit, texts are cut to their fields, a file
// without its root element adds nothing.
#include "campaign/campaign_data.h"

#include <cstring>
#include <limits>

#include "core/xml_reader.h"
#include "platform/paths.h"
#include "rules/type_code.h"

namespace campaign {

namespace {

using core::XmlNode;
using core::XmlReader;

// One row of the word tables below: the text as the XML files spell it and the number stored in
// the record.
struct Word {
    const char* text;
    int32_t value;
};

// The value of a word from a table (compared exactly); `unchanged` for any other word.
template <size_t N>
int32_t wordValue(const Word (&table)[N], const char* word, int32_t unchanged) {
    // The callers pass the result of getXmlAttribute directly, so an attribute that is missing
    // arrives here as null and must not reach strcmp.
    if (!word) return unchanged;
    for (const Word& w : table)
        if (std::strcmp(w.text, word) == 0) return w.value;
    return unchanged;
}

// These words are matched by their exact case: "Victory" is not "victory" and takes the fallback 0
// that readCampaignCondition passes.
constexpr Word kConditionKinds[] = {{"victory", kConditionVictory}, {"defeat", kConditionDefeat},
                                    {"check", kConditionCheck}, {"diplomacy", kConditionDiplomacy}};
constexpr Word kOperations[] = {{"assign", kOpAssign}, {"add", kOpAdd},         {"eq", kOpEqual},
                                {"gt", kOpGreater},    {"lt", kOpLess},         {"ge", kOpGreaterEqual},
                                {"le", kOpLessEqual},  {"ne", kOpNotEqual}};
constexpr Word kRewardTypes[] = {{"crowns", kRewardCrowns}, {"xp", kRewardXp},             {"item", kRewardItem},
                                 {"video", kRewardVideo},   {"variable", kRewardVariable}, {"bonus", kRewardBonus}};
constexpr Word kActionTypes[] = {{"message", kActionMessage}, {"item", kActionItem},       {"mercenary", kActionMercenary},
                                 {"battle", kActionBattle},   {"xp", kActionXp},           {"retinue", kActionRetinue},
                                 {"choice", kActionChoice}};
// Whole words are compared, so "speed" (5) and "speed attack" (47) do not clash, whatever their
// order here. "none" stores 0 on purpose, while a word that is not listed leaves the bonus's
// former kind.
constexpr Word kBonusKinds[] = {
    {"armor", 24},           {"combat", 1},           {"resistance", 6},        {"vision", 45},
    {"speed attack", 47},    {"mana regen", 33},      {"immunity disease", 57}, {"speed", 5},
    {"hero skill", 99},      {"cold resistance", 88}, {"fire resistance", 80},  {"electricity resistance", 89},
    {"magic resistance", 81}, {"morale", 7},          {"spell casting", 28},    {"spell range", 32},
    {"mana discount", 36},   {"assassin", 34},        {"vampirism", 60},        {"critical hit", 27},
    {"immunity poison", 58}, {"life regen", 44},      {"none", 0}};
// The victory conditions of a battle map, compared without case.
constexpr Word kVictoryWords[] = {
    {"standard", 0},      {"raze buildings", 1}, {"kill armies", 2}, {"assassins", 3},
    {"razefest", 4},      {"slugfest", 5},       {"fortress", 6},    {"king of the castle", 7},
    {"merchants", 8},     {"pitched battle", 11}, {"capture the flag", 12}};

// Clamps to the 16-bit range instead of wrapping: 40000 becomes 32767, where a bare cast would
// turn it into -25536.
int16_t toInt16(int32_t value) {
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

// A node may have no name; it then matches no tag, and the test keeps null away from strcmp.
bool isNamed(const XmlNode* node, const char* tag) { return node->name && std::strcmp(node->name, tag) == 0; }

// Calls f for each child element named tag, in document order. Its own cursor, so that walks nest.
template <class F>
void eachChild(XmlNode* parent, const char* tag, F f) {
    int32_t cursor = 0;
    // The walk goes on until there are no more children; f cannot stop it. A `return` inside one
    // of the callbacks below therefore skips just that element, and elements after a full list are
    // still visited and ignored.
    while (XmlNode* child = core::nextChildElement(parent, cursor))
        if (isNamed(child, tag)) f(child);
}

// The first element of the document named tag, or null.
XmlNode* rootElement(XmlReader& reader, const char* path, const char* tag) {
    reader.setXmlFile(path);
    // A null here makes the loaders return before they touch the campaign, so an unreadable file
    // leaves the tables as they were.
    if (!path || !reader.loadXmlFile()) return nullptr;
    int32_t cursor = 0;
    // Searches just the top level of the tree. The node found belongs to the reader's tree, which
    // is why each loader keeps its reader alive until the record is filled.
    while (XmlNode* child = core::nextChildElement(reader.xmlTree(), cursor))
        if (isNamed(child, tag)) return child;
    return nullptr;
}

// Gives an empty string in place of null, so the result can go straight into copyField.
const char* textOf(const XmlReader& reader, XmlNode* element) {
    const char* text = reader.getXmlText(element);
    return text ? text : "";
}
// Reads 32 bits first and then clamps, so a price of 100000 in a file is stored as 32767.
int16_t int16Of(const XmlReader& reader, XmlNode* element, const char* name) {
    return toInt16(reader.getXmlAttributeInt(element, name));
}
const char* attributeOf(const XmlReader& reader, XmlNode* element, const char* name) {
    const char* value = reader.getXmlAttribute(element, name);
    return value ? value : "";
}
// False for a missing attribute as well as for another word, and the case matters. Callers that
// must tell the two apart also ask hasXmlAttribute.
bool attributeIs(const XmlReader& reader, XmlNode* element, const char* name, const char* word) {
    const char* value = reader.getXmlAttribute(element, name);
    return value && std::strcmp(value, word) == 0;
}
// A switch attribute: set when present, unless its value reads as the number 0.
uint8_t switchOf(const XmlReader& reader, XmlNode* element, const char* name) {
    if (!reader.hasXmlAttribute(element, name)) return 0;
    const char* value = reader.getXmlAttribute(element, name);
    // The attribute is there but has no value: its presence alone sets the switch.
    if (!value) return 1;
    const char* p = value;
    while (*p == ' ' || *p == '+' || *p == '-') ++p;
    // No digit after the blanks and signs means a word or an empty value, which counts as set. So
    // "yes" and "" give 1 here, while "0" goes on to the number test and gives 0, and "2" gives 1.
    if (*p < '0' || *p > '9') return 1;
    return core::leadingInteger(value) != 0 ? 1 : 0;
}

// Up to 4 `Paragraph` texts into the paragraphs.
void readParagraphs(const XmlReader& reader, XmlNode* element, char (&paragraphs)[kParagraphs][kParagraphBytes]) {
    // The count starts again for each element read, so a second parent element of the same kind
    // overwrites from the first paragraph on.
    int n = 0;
    eachChild(element, "Paragraph", [&](XmlNode* p) {
        if (n < kParagraphs) copyField(paragraphs[n++], textOf(reader, p));
    });
}

// Reads all the attributes whatever the type is. A reward with an unknown type word still takes
// its slot, with type 0 and its data and texts kept.
void readReward(const XmlReader& reader, XmlNode* element, CampaignReward& out) {
    out = CampaignReward{};
    out.type = wordValue(kRewardTypes, reader.getXmlAttribute(element, "type"), 0);
    out.data = int16Of(reader, element, "data");
    copyField(out.variable, attributeOf(reader, element, "name"));
    copyField(out.text, textOf(reader, element));
    copyField(out.shortText, attributeOf(reader, element, "shorttext"));
}

void readJournal(const XmlReader& reader, XmlNode* element, JournalBlock& out) {
    // The whole block is replaced, so when a file has two journals for the same outcome the last
    // one stands and no paragraph of the first remains.
    out = JournalBlock{};
    // Tells a journal that was given but has no text from one that was not in the file.
    out.present = 1;
    out.important = attributeIs(reader, element, "important", "yes") ? 1 : 0;
    readParagraphs(reader, element, out.paragraphs);
}
// Chooses the block by the word "victory" alone: a journal with any other type, or with none, is
// the defeat journal.
JournalBlock& journalFor(const XmlReader& reader, XmlNode* element, JournalBlock& victory, JournalBlock& defeat) {
    return attributeIs(reader, element, "type", "victory") ? victory : defeat;
}

// A diplomacy change; the race is named "side" in actions and "race" in ambushes.
void readDiplomacyChange(const XmlReader& reader, XmlNode* element, const char* raceName, DiplomacyChange& out) {
    out.race = int16Of(reader, element, raceName);
    out.modification = int16Of(reader, element, "modification");
    out.minimum = int16Of(reader, element, "min");
    out.maximum = int16Of(reader, element, "max");
}

// Up to 8 conditions of every `Conditions` child.
void readConditions(XmlReader& reader, XmlNode* element, int16_t& count, CampaignCondition (&out)[kMaxConditions]) {
    // The count belongs to the record and is not reset here, so the limit covers all the
    // `Conditions` lists together: five conditions in one list and five in a second keep the first
    // eight.
    eachChild(element, "Conditions", [&](XmlNode* list) {
        eachChild(list, "Condition", [&](XmlNode* c) {
            // The slot is taken before the element is read, so a condition with unknown words
            // still counts.
            if (count < kMaxConditions) readCampaignCondition(reader, c, out[count++]);
        });
    });
}

// Fills both the random and the fixed description of an offer: the quality range and the index are
// read whatever the type. Any type but "random" leaves the flag 0.
void readOffer(const XmlReader& reader, XmlNode* element, OfferEntry& out) {
    out.random = attributeIs(reader, element, "type", "random") ? 1 : 0;
    out.chance = int16Of(reader, element, "chance");
    out.side = int16Of(reader, element, "side");
    out.minQuality = int16Of(reader, element, "minquality");
    out.maxQuality = int16Of(reader, element, "maxquality");
    out.index = int16Of(reader, element, "index");
}

// The option (0 or 1) a choice's element belongs to; -1 for any other.
int choiceOf(const XmlReader& reader, XmlNode* element) {
    // Without this test an element lacking the attribute would depend on what the number read
    // gives for a missing one, and a 0 would attach it to the first option.
    if (!reader.hasXmlAttribute(element, "choice")) return -1;
    const int32_t choice = reader.getXmlAttributeInt(element, "choice");
    // The result indexes arrays directly, so a 2 or a negative number must become -1, which the
    // callers test before using it.
    return choice == 0 || choice == 1 ? choice : -1;
}

// Fills the battle part of an action that loadActionFile has just reset, so the counts start from
// the record's defaults. For elements that may stand once, such as the description or the cost, a
// later one overwrites the earlier.
void readBattle(XmlReader& reader, XmlNode* root, BattlePart& out) {
    // This limit comes from campaignLimits() at run time, unlike the constant for the rewards; the
    // diplomacy array must have at least that many slots.
    const int diplomacyLimit = campaignLimits().diplomacyChanges;
    eachChild(root, "Description", [&](XmlNode* e) { copyField(out.description, textOf(reader, e)); });
    eachChild(root, "Reward", [&](XmlNode* e) {
        if (out.rewardCount < kMaxRewards) readReward(reader, e, out.rewards[out.rewardCount++]);
    });
    eachChild(root, "Diplomacy", [&](XmlNode* e) {
        if (out.diplomacyCount < diplomacyLimit) readDiplomacyChange(reader, e, "side", out.diplomacy[out.diplomacyCount++]);
    });
    // Keeps just the code. The battle maps are loaded after the actions, so resolveCampaignRefs
    // looks up the index once all the files are in.
    eachChild(root, "Map", [&](XmlNode* e) { copyField(out.mapCode, attributeOf(reader, e, "code")); });
    eachChild(root, "Cost", [&](XmlNode* e) {
        out.cost = int16Of(reader, e, "data");
        copyField(out.costText, textOf(reader, e));
    });
    eachChild(root, "Journal", [&](XmlNode* e) { readJournal(reader, e, journalFor(reader, e, out.victory, out.defeat)); });
}

// The elements of both options stand side by side under the root, and their `choice` attribute
// sorts them into the two halves of the record. An element without a valid choice is dropped.
void readChoice(XmlReader& reader, XmlNode* root, ChoicePart& out) {
    const int diplomacyLimit = campaignLimits().diplomacyChanges;
    eachChild(root, "Message", [&](XmlNode* e) { copyField(out.message, textOf(reader, e)); });
    eachChild(root, "Option", [&](XmlNode* e) {
        const int n = choiceOf(reader, e);
        if (n >= 0) copyField(out.labels[n], textOf(reader, e));
    });
    eachChild(root, "Reward", [&](XmlNode* e) {
        const int n = choiceOf(reader, e);
        // Each option has its own count, so a full reward list for option 0 does not keep rewards
        // from option 1.
        if (n >= 0 && out.rewardCount[n] < kMaxRewards) readReward(reader, e, out.rewards[n][out.rewardCount[n]++]);
    });
    eachChild(root, "Journal", [&](XmlNode* e) {
        const int n = choiceOf(reader, e);
        if (n >= 0) readJournal(reader, e, out.journal[n]);
    });
    eachChild(root, "Diplomacy", [&](XmlNode* e) {
        const int n = choiceOf(reader, e);
        if (n >= 0 && out.diplomacyCount[n] < diplomacyLimit)
            readDiplomacyChange(reader, e, "side", out.diplomacy[n][out.diplomacyCount[n]++]);
    });
}

// Heading and message of the experience and retinue offers.
void readOfferTexts(const XmlReader& reader, XmlNode* root, char (&heading)[kTextBytes], char (&message)[kParagraphBytes]) {
    eachChild(root, "Heading", [&](XmlNode* e) { copyField(heading, textOf(reader, e)); });
    eachChild(root, "Message", [&](XmlNode* e) { copyField(message, textOf(reader, e)); });
}

// Reads the offer's texts, its price and race, and the unit. The unit's name is either the
// element's text or a draw from a name set, told apart by nameSetFlag.
void readRetinue(const XmlReader& reader, XmlNode* root, RetinuePart& out) {
    readOfferTexts(reader, root, out.heading, out.message);
    eachChild(root, "Data", [&](XmlNode* e) {
        out.cost = int16Of(reader, e, "cost");
        out.race = int16Of(reader, e, "race");
    });
    eachChild(root, "Unit", [&](XmlNode* e) {
        copyField(out.unitName, textOf(reader, e));
        // The word "fixed" with a name set: the name is drawn from that set.
        const bool drawn = attributeIs(reader, e, "name", "fixed") && reader.hasXmlAttribute(e, "nameset");
        // The flag is needed because 0 can be a set number: name="fixed" with nameset="0" gives
        // flag 1 and set 0, while name="fixed" without a nameset gives flag 0 and set 0.
        out.nameSetFlag = drawn ? 1 : 0;
        out.nameSet = drawn ? int16Of(reader, e, "nameset") : 0;
        out.level = int16Of(reader, e, "level");
        out.unitCode = rules::makeTypeCode(attributeOf(reader, e, "code"));
    });
}

}  // namespace

// The cast loses nothing: the table's largest value is 99 and the fallback is already 16 bits
// wide.
int16_t bonusKindOfWord(const char* word, int16_t unchanged) {
    return static_cast<int16_t>(wordValue(kBonusKinds, word, unchanged));
}

void readCampaignCondition(core::XmlReader& reader, core::XmlNode* element, CampaignCondition& out) {
    // Reset before the null test, so a caller without an element gets a default condition and not
    // what the slot held before.
    out = CampaignCondition{};
    if (!element) return;
    out.kind = wordValue(kConditionKinds, reader.getXmlAttribute(element, "type"), 0);
    out.operation = wordValue(kOperations, reader.getXmlAttribute(element, "action"), 0);
    // A diplomacy condition names its side directly and compares a rating. The other kinds name a
    // variable, and their `side` is filled later by resolveCampaignRefs with that variable's
    // index, which is why that step leaves diplomacy conditions alone.
    if (out.kind == kConditionDiplomacy) {
        out.side = int16Of(reader, element, "side");
        out.value = reader.getXmlAttributeInt(element, "rating");
    } else {
        copyField(out.variable, attributeOf(reader, element, "id"));
        out.value = reader.getXmlAttributeInt(element, "value");
    }
}

// Builds the record in the first free slot and raises the count at the end. The codes of links,
// ambushes and actions are stored as text, since the records they name may not be loaded yet.
bool loadLocationFile(const char* path) {
    Campaign& c = campaignState();
    // Tested before the file is opened: with a full table the slot below would lie past the limit.
    if (c.locationCount >= campaignLimits().locations) return false;
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Location");
    if (!root) return false;
    CampaignLocation& l = c.locations[c.locationCount];
    // The slot may hold an earlier campaign's record; the list counts below must start from the
    // defaults.
    l = CampaignLocation{};
    copyField(l.code, attributeOf(reader, root, "code"));
    eachChild(root, "Name", [&](XmlNode* e) { copyField(l.name, textOf(reader, e)); });
    eachChild(root, "Description", [&](XmlNode* e) { readParagraphs(reader, e, l.description); });
    eachChild(root, "Diplomacy", [&](XmlNode* e) {
        l.ownerRace = int16Of(reader, e, "owner");
        l.enemyRace = int16Of(reader, e, "enemy");
    });
    eachChild(root, "Position", [&](XmlNode* e) {
        l.x = reader.getXmlAttributeInt(e, "x");
        l.y = reader.getXmlAttributeInt(e, "y");
    });
    eachChild(root, "Text", [&](XmlNode* e) {
        l.nameX = reader.getXmlAttributeInt(e, "x");
        l.nameY = reader.getXmlAttributeInt(e, "y");
    });
    eachChild(root, "Links", [&](XmlNode* list) {
        eachChild(list, "Link", [&](XmlNode* e) {
            if (l.linkCount >= kMaxLinks) return;
            LocationLink& link = l.links[l.linkCount++];
            copyField(link.code, attributeOf(reader, e, "code"));
            copyField(link.text, textOf(reader, e));
            link.travelTime = int16Of(reader, e, "traveltime");
            // Marks the link as unresolved until resolveCampaignRefs looks up its code; linkBack
            // skips a link whose index is still negative.
            link.location = -1;
            // A link without a type is a land link. With a type, "Land" in that exact case gives
            // 1, and anything else, "land" included, gives 0.
            link.land = !reader.hasXmlAttribute(e, "type") || attributeIs(reader, e, "type", "Land") ? 1 : 0;
        });
    });
    eachChild(root, "Ambushes", [&](XmlNode* list) {
        eachChild(list, "Ambush", [&](XmlNode* e) {
            if (l.ambushCount >= kMaxLocationAmbushes) return;
            const int n = l.ambushCount++;
            copyField(l.ambushCodes[n], attributeOf(reader, e, "code"));
            l.ambushIndexes[n] = -1;
            // A missing or unknown type makes the ambush count for both directions' general kind,
            // kAmbushAny, instead of dropping it.
            l.ambushKinds[n] = attributeIs(reader, e, "type", "enter")   ? kAmbushEnter
                               : attributeIs(reader, e, "type", "leave") ? kAmbushLeave
                                                                         : kAmbushAny;
        });
    });
    eachChild(root, "Actions", [&](XmlNode* list) {
        eachChild(list, "Action", [&](XmlNode* e) {
            if (l.actionCount >= kMaxLocationActions) return;
            const int n = l.actionCount++;
            copyField(l.actionCodes[n], attributeOf(reader, e, "code"));
            l.actionIndexes[n] = -1;
        });
    });
    eachChild(root, "Variables", [&](XmlNode* list) {
        eachChild(list, "Variable", [&](XmlNode* e) {
            const int32_t index = reader.getXmlAttributeInt(e, "index");
            // The index comes from the file and is used to address the array, so it is checked at
            // both ends.
            if (index < 0 || index >= kMaxVariables) return;
            copyField(l.variables[index].name, attributeOf(reader, e, "id"));
            l.variables[index].value = reader.getXmlAttributeInt(e, "value");
            // The count is the highest index plus one, not the number of elements: variables 0 and
            // 3 give 4, and places 1 and 2 stay at their defaults. The test keeps a lower index
            // that comes later from shrinking it.
            if (index + 1 > l.variableCount) l.variableCount = static_cast<int16_t>(index + 1);
        });
    });
    // These conditions may name the location's own variables or a global; resolveCampaignRefs
    // tries the global first, so a global of the same name wins.
    readConditions(reader, root, l.conditionCount, l.conditions);
    // The record becomes part of the table here; until then other code that goes by the count does
    // not see it.
    ++c.locationCount;
    return true;
}

// Reads what all actions share, then the one part that belongs to the type. The parts of the other
// types stay at their defaults.
bool loadActionFile(const char* path) {
    Campaign& c = campaignState();
    if (c.actionCount >= kMaxActions) return false;
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Action");
    if (!root) return false;
    CampaignAction& a = c.actions[c.actionCount];
    a = CampaignAction{};
    copyField(a.code, attributeOf(reader, root, "code"));
    // A missing or unknown type becomes a message, so the switch below then looks for `Message`
    // elements.
    a.type = wordValue(kActionTypes, reader.getXmlAttribute(root, "type"), kActionMessage);
    a.replayable = switchOf(reader, root, "replayable");
    eachChild(root, "Name", [&](XmlNode* e) { copyField(a.name, textOf(reader, e)); });
    eachChild(root, "Help", [&](XmlNode* e) { copyField(a.help, textOf(reader, e)); });
    readConditions(reader, root, a.conditionCount, a.conditions);
    switch (a.type) {
        case kActionMessage:
            eachChild(root, "Message", [&](XmlNode* e) { copyField(a.message, textOf(reader, e)); });
            break;
        case kActionItem:
            eachChild(root, "Sell", [&](XmlNode* e) { a.shop.sellPrice = int16Of(reader, e, "price"); });
            eachChild(root, "Items", [&](XmlNode* list) {
                // The buying price is an attribute of the list itself and keeps 32 bits; the
                // selling price above is clamped to 16.
                a.shop.buyPrice = reader.getXmlAttributeInt(list, "price");
                eachChild(list, "Item", [&](XmlNode* e) {
                    // With several `Items` lists the offers add up under one limit, while the
                    // price of the last list stands.
                    if (a.shop.count < kMaxOffers) readOffer(reader, e, a.shop.entries[a.shop.count++]);
                });
            });
            break;
        case kActionMercenary:
            eachChild(root, "Mercenaries", [&](XmlNode* list) {
                eachChild(list, "Mercenary", [&](XmlNode* e) {
                    if (a.mercenaries.count < kMaxOffers) readOffer(reader, e, a.mercenaries.entries[a.mercenaries.count++]);
                });
            });
            break;
        case kActionBattle:
            readBattle(reader, root, a.battle);
            break;
        case kActionXp:
            readOfferTexts(reader, root, a.xp.heading, a.xp.message);
            eachChild(root, "Data", [&](XmlNode* e) {
                a.xp.cost = int16Of(reader, e, "cost");
                a.xp.image = int16Of(reader, e, "image");
            });
            break;
        case kActionRetinue:
            readRetinue(reader, root, a.retinue);
            break;
        case kActionChoice:
            readChoice(reader, root, a.choice);
            break;
        default:
            break;
    }
    ++c.actionCount;
    return true;
}

// Works as the action loader does, but there is no type: every ambush has a map, rewards and
// journals, and its map code is resolved without condition.
bool loadAmbushFile(const char* path) {
    Campaign& c = campaignState();
    if (c.ambushCount >= kMaxAmbushes) return false;
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Ambush");
    if (!root) return false;
    CampaignAmbush& a = c.ambushes[c.ambushCount];
    a = CampaignAmbush{};
    const int diplomacyLimit = campaignLimits().diplomacyChanges;
    copyField(a.code, attributeOf(reader, root, "code"));
    eachChild(root, "Name", [&](XmlNode* e) { copyField(a.name, textOf(reader, e)); });
    eachChild(root, "Description", [&](XmlNode* e) { copyField(a.description, textOf(reader, e)); });
    eachChild(root, "Reward", [&](XmlNode* e) {
        if (a.rewardCount < kMaxRewards) readReward(reader, e, a.rewards[a.rewardCount++]);
    });
    eachChild(root, "Chances", [&](XmlNode* e) {
        a.allyChance = int16Of(reader, e, "ally");
        a.friendChance = int16Of(reader, e, "friend");
        a.neutralChance = int16Of(reader, e, "neutral");
        a.enemyChance = int16Of(reader, e, "enemy");
    });
    eachChild(root, "Diplomacy", [&](XmlNode* e) {
        // The race attribute is called "race" here and "side" in actions; passing the wrong name
        // would read a missing attribute.
        if (a.diplomacyCount < diplomacyLimit) readDiplomacyChange(reader, e, "race", a.diplomacy[a.diplomacyCount++]);
    });
    eachChild(root, "Map", [&](XmlNode* e) { copyField(a.mapCode, attributeOf(reader, e, "code")); });
    readConditions(reader, root, a.conditionCount, a.conditions);
    eachChild(root, "Journal", [&](XmlNode* e) { readJournal(reader, e, journalFor(reader, e, a.victory, a.defeat)); });
    ++c.ambushCount;
    return true;
}

// Reads a map that is either a named scenario or a random one with its own data. Sides and heroes
// are placed by their `id`, not by their order in the file.
bool loadMapFile(const char* path) {
    Campaign& c = campaignState();
    if (c.mapCount >= kMaxMaps) return false;
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Map");
    if (!root) return false;
    CampaignMap& m = c.maps[c.mapCount];
    m = CampaignMap{};
    copyField(m.code, attributeOf(reader, root, "code"));
    eachChild(root, "Name", [&](XmlNode* e) {
        const char* file = attributeOf(reader, e, "file");
        copyField(m.scenario, file);
        // The scenario field keeps the word as well; the flag is what marks the map as random, and
        // "Random" sets it too.
        m.random = platform::equalsNoCase(file, "random") ? 1 : 0;
    });
    eachChild(root, "RandomData", [&](XmlNode* e) {
        m.size = int16Of(reader, e, "size");
        m.terrain = int16Of(reader, e, "terrain");
        m.temples = int16Of(reader, e, "temples");
        m.animals = int16Of(reader, e, "animals");
        m.resources = int16Of(reader, e, "resources");
    });
    eachChild(root, "Battle", [&](XmlNode* e) {
        m.points = int16Of(reader, e, "points");
        m.hidden = int16Of(reader, e, "hidden");
        m.fog = int16Of(reader, e, "fog");
        m.level = int16Of(reader, e, "level");
        m.quests = int16Of(reader, e, "quests");
        const char* victory = reader.getXmlAttribute(e, "victory");
        // An unknown or missing word leaves the victory condition at the default of the fresh
        // record.
        for (const Word& w : kVictoryWords)
            if (victory && platform::equalsNoCase(victory, w.text)) m.victory = static_cast<int16_t>(w.value);
    });
    eachChild(root, "Side", [&](XmlNode* e) {
        const int32_t id = reader.getXmlAttributeInt(e, "id");
        if (id < 0 || id >= kMapSides) return;
        CampaignMapSide& s = m.sides[id];
        // A second `Side` with the same id replaces the first completely, with no attribute of the
        // first left over.
        s = CampaignMapSide{};
        m.sidePresent[id] = 1;
        s.race = int16Of(reader, e, "race");
        s.personality = int16Of(reader, e, "resources");
        s.team = int16Of(reader, e, "team");
        // The Set flags tell a level of 0 written in the file from a level that was not given. The
        // fixed and the relative level are read independently, so both flags can be 1.
        s.fixedLevelSet = reader.hasXmlAttribute(e, "ai") ? 1 : 0;
        s.fixedLevel = int16Of(reader, e, "ai");
        s.relativeLevelSet = reader.hasXmlAttribute(e, "relativeai") ? 1 : 0;
        s.levelDelta = int16Of(reader, e, "relativeai");
        s.noHero = switchOf(reader, e, "nohero");
        s.noRetinue = switchOf(reader, e, "noretinue");
    });
    eachChild(root, "Hero", [&](XmlNode* e) {
        const int32_t id = reader.getXmlAttributeInt(e, "id");
        if (id < 0 || id >= kMapSides) return;
        // Heroes have their own table and presence flags under the same ids as the sides; a hero
        // is stored even when the file has no side with its id.
        CampaignMapHero& h = m.heroes[id];
        h = CampaignMapHero{};
        m.heroPresent[id] = 1;
        // As for the sides, race, class and levels carry a flag each, since 0 alone would not show
        // whether the attribute was there.
        h.raceSet = reader.hasXmlAttribute(e, "race") ? 1 : 0;
        h.race = int16Of(reader, e, "race");
        h.classSet = reader.hasXmlAttribute(e, "class") ? 1 : 0;
        h.heroClass = int16Of(reader, e, "class");
        h.levelSet = reader.hasXmlAttribute(e, "level") ? 1 : 0;
        h.level = int16Of(reader, e, "level");
        h.relativeLevelSet = reader.hasXmlAttribute(e, "relativelevel") ? 1 : 0;
        h.relativeLevel = int16Of(reader, e, "relativelevel");
        copyField(h.name, textOf(reader, e));
    });
    ++c.mapCount;
    return true;
}

// Writes into the campaign's global table in place and clears nothing: entries not named in the
// file keep what they held, so the campaign must be reset before the load.
bool loadGlobalVariables(const char* path) {
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Globals");
    if (!root) return false;
    Campaign& c = campaignState();
    eachChild(root, "Variable", [&](XmlNode* e) {
        const int32_t index = reader.getXmlAttributeInt(e, "index");
        if (index < 0 || index >= kMaxVariables) return;
        copyField(c.globals[index].name, attributeOf(reader, e, "id"));
        c.globals[index].value = reader.getXmlAttributeInt(e, "value");
        // Gaps count too, as with a location's variables: one variable with index 5 makes the
        // count 6.
        if (index + 1 > c.globalCount) c.globalCount = static_cast<int16_t>(index + 1);
    });
    // True means the root element was found, even when no variable had a usable index.
    return true;
}

bool loadGlobalBonuses(const char* path) {
    XmlReader reader;
    XmlNode* root = rootElement(reader, path, "Bonuses");
    if (!root) return false;
    Campaign& c = campaignState();
    eachChild(root, "Bonus", [&](XmlNode* e) {
        const int32_t index = reader.getXmlAttributeInt(e, "index");
        if (index < 0 || index >= kMaxBonuses) return;
        // The entry is not reset first, so a child element that is absent leaves its fields as
        // they were.
        CampaignBonus& b = c.bonuses[index];
        eachChild(e, "Name", [&](XmlNode* n) { copyField(b.name, textOf(reader, n)); });
        eachChild(e, "Description", [&](XmlNode* n) { copyField(b.description, textOf(reader, n)); });
        eachChild(e, "Data", [&](XmlNode* d) {
            b.value = int16Of(reader, d, "data");
            b.level = int16Of(reader, d, "level");
            // The present kind is the fallback: "armor" stores 24, and a second `Data` with an
            // unlisted word leaves it 24.
            b.kind = bonusKindOfWord(reader.getXmlAttribute(d, "type"), b.kind);
        });
        // The bonus counts even when it has none of the three child elements, so that later
        // indexes stay reachable by the count.
        if (index + 1 > c.bonusCount) c.bonusCount = static_cast<int16_t>(index + 1);
    });
    return true;
}

}  // namespace campaign
