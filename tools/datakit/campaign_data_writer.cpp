/*
 * Turns description structs into XML texts and installs such texts in the game's folder. Tag
 * collects a start tag with its attributes, small helpers turn nested descriptions into element
 * strings, and the public XML functions join these, wrap them in a root element and put the XML
 * head in front. Raw text is escaped once, on entering a Tag; finished elements are only
 * concatenated after that. writeCampaignFiles works on finished texts alone: it writes the loose
 * files first, then merges the archived ones into the archive on disk and rewrites it.
 */
#include "datakit/campaign_data_writer.h"

#include "campaign/campaign_journal.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace datakit {

namespace {

// The text is passed as a C string, so anything behind an embedded zero character is lost.
std::string escaped(const std::string& text) { return campaign::escapeXml(text.c_str()); }

// One element's start tag, built attribute by attribute.
class Tag {
public:
    // text_ is built from the member name_, since the parameter has been moved from by then. This
    // relies on name_ being declared before text_.
    explicit Tag(std::string name) : name_(std::move(name)), text_("<" + name_) {}
    // Appends to the still open start tag and returns the tag for chaining. The value is escaped
    // but the name is not, so names must be valid XML as given.
    Tag& attr(const char* name, const std::string& value) {
        text_ += std::string(" ") + name + "=\"" + escaped(value) + "\"";
        return *this;
    }
    Tag& attr(const char* name, int value) { return attr(name, std::to_string(value)); }
    // An unset value adds nothing, while a set 0 is written as "0", which keeps absent and zero
    // apart.
    Tag& attr(const char* name, const std::optional<int>& value) { return value ? attr(name, *value) : *this; }
    Tag& attrIf(bool present, const char* name, const std::string& value) { return present ? attr(name, value) : *this; }
    // The element closed at once, or holding a text.
    std::string empty() const { return text_ + "/>\r\n"; }
    // The text stands directly between the tags, because a line break inside would become part of
    // it.
    std::string withText(const std::string& text) const { return text_ + ">" + escaped(text) + "</" + name_ + ">\r\n"; }
    // The element around inner lines.
    std::string around(const std::string& inner) const { return text_ + ">\r\n" + inner + "</" + name_ + ">\r\n"; }

private:
    std::string name_;
    std::string text_;
};

// An empty text gives no element at all, so callers can join the result without a check.
std::string textElement(const char* name, const std::string& text) {
    return text.empty() ? std::string() : Tag(name).withText(text);
}

// Unlike textElement, an empty string still gives a Paragraph element, which keeps the number of
// paragraphs as described.
std::string paragraphs(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) out += Tag("Paragraph").withText(text);
    return out;
}

std::string conditionXml(const CampaignConditionDesc& c) {
    Tag tag("Condition");
    tag.attr("type", c.type).attr("action", c.action);
    // The type selects which pair of attributes is written; the fields of the other pair are
    // ignored, even when they are set.
    if (c.type == "diplomacy") {
        tag.attr("side", c.side).attr("rating", c.rating);
    } else {
        tag.attr("id", c.id).attr("value", c.value);
    }
    return tag.empty();
}

// No conditions means no wrapper either, rather than an empty Conditions element.
std::string conditionsXml(const std::vector<CampaignConditionDesc>& conditions) {
    if (conditions.empty()) return {};
    std::string inner;
    for (const CampaignConditionDesc& c : conditions) inner += conditionXml(c);
    return Tag("Conditions").around(inner);
}

std::string variableXml(const CampaignVariableDesc& v) {
    return Tag("Variable").attr("index", v.index).attr("id", v.id).attr("value", v.value).empty();
}

// Works on its own copy of the tag and returns it. Option 0 is a real choice, so only a negative
// number leaves the attribute out.
Tag withChoice(Tag tag, int choice) { return choice >= 0 ? std::move(tag.attr("choice", choice)) : tag; }

std::string rewardXml(const CampaignRewardDesc& r) {
    Tag tag("Reward");
    // type and data are written in any case, even for data 0; the short text and the name appear
    // only when they are filled.
    tag.attr("type", r.type).attr("data", r.data).attrIf(!r.shortText.empty(), "shorttext", r.shortText);
    tag.attrIf(!r.name.empty(), "name", r.name);
    // Uses withText directly, so a reward without a text still gets its element, with nothing
    // between the tags.
    return withChoice(tag, r.choice).withText(r.text);
}

// Actions name a diplomacy change's race "side", ambushes "race".
std::string diplomacyXml(const CampaignDiplomacyDesc& d, const char* raceName) {
    Tag tag("Diplomacy");
    tag.attr(raceName, d.race).attr("modification", d.modification).attr("min", d.min).attr("max", d.max);
    return withChoice(tag, d.choice).empty();
}

std::string journalXml(const CampaignJournalDesc& j) {
    Tag tag("Journal");
    // Both flags are written as words in either state, so a journal block has no absent form for
    // them.
    tag.attr("type", j.victory ? "victory" : "defeat").attr("important", j.important ? "yes" : "no");
    return withChoice(tag, j.choice).around(paragraphs(j.paragraphs));
}

std::string offerXml(const char* name, const CampaignOfferDesc& o, bool withSide) {
    Tag tag(name);
    tag.attr("type", o.random ? "random" : "fixed").attr("chance", o.chance);
    // Only mercenary offers carry a side; for items the field is ignored.
    if (withSide) tag.attr("side", o.side);
    return tag.attr("minquality", o.minQuality).attr("maxquality", o.maxQuality).attr("index", o.index).empty();
}

// Parts for a battle. The description and the map are left out when empty, but Cost is written
// even for 0 and an empty text.
std::string battleParts(const CampaignActionDesc& a) {
    std::string out = textElement("Description", a.description);
    for (const CampaignRewardDesc& r : a.rewards) out += rewardXml(r);
    for (const CampaignDiplomacyDesc& d : a.diplomacy) out += diplomacyXml(d, "side");
    if (!a.mapCode.empty()) out += Tag("Map").attr("code", a.mapCode).empty();
    out += Tag("Cost").attr("data", a.cost).withText(a.costText);
    for (const CampaignJournalDesc& j : a.journals) out += journalXml(j);
    return out;
}

std::string choiceParts(const CampaignActionDesc& a) {
    std::string out = textElement("Message", a.message);
    // The numbers here are what rewards, journals and diplomacy changes refer to through their own
    // choice attribute. Nothing checks that they match.
    for (const auto& [choice, label] : a.options) out += Tag("Option").attr("choice", choice).withText(label);
    for (const CampaignRewardDesc& r : a.rewards) out += rewardXml(r);
    for (const CampaignJournalDesc& j : a.journals) out += journalXml(j);
    for (const CampaignDiplomacyDesc& d : a.diplomacy) out += diplomacyXml(d, "side");
    return out;
}

std::string offerTexts(const CampaignActionDesc& a) {
    return textElement("Heading", a.heading) + textElement("Message", a.message);
}

std::string unitXml(const CampaignUnitDesc& u) {
    Tag tag("Unit");
    // nameWord and nameSet are optional attributes, while the fixed name becomes the element's
    // text, so a unit may carry all three or none of them.
    tag.attrIf(!u.nameWord.empty(), "name", u.nameWord).attr("nameset", u.nameSet).attr("level", u.level).attr("code", u.code);
    return tag.withText(u.name);
}

// Chooses the body by the action's type. Fields that belong to other types are silently ignored:
// rewards set on a "message" action do not reach the file.
std::string typeParts(const CampaignActionDesc& a) {
    if (a.type == "message") return textElement("Message", a.message);
    if (a.type == "item") {
        std::string items;
        for (const CampaignOfferDesc& o : a.items) items += offerXml("Item", o, false);
        // Sell and Items are written even when nothing is offered, so an empty shop still shows
        // both prices.
        return Tag("Sell").attr("price", a.sellPrice).empty() + Tag("Items").attr("price", a.buyPrice).around(items);
    }
    if (a.type == "mercenary") {
        std::string list;
        for (const CampaignOfferDesc& o : a.mercenaries) list += offerXml("Mercenary", o, true);
        return Tag("Mercenaries").around(list);
    }
    if (a.type == "battle") return battleParts(a);
    if (a.type == "xp") return offerTexts(a) + Tag("Data").attr("cost", a.cost).attr("image", a.image).empty();
    if (a.type == "retinue") {
        std::string out = offerTexts(a) + Tag("Data").attr("cost", a.cost).attr("race", a.race).empty();
        // The unit follows the Data element and is optional; without it the action holds the texts
        // and Data alone.
        return a.unit ? out + unitXml(*a.unit) : out;
    }
    if (a.type == "choice") return choiceParts(a);
    // A type not handled above is not an error: the action keeps its name, help and conditions and
    // gets no body.
    return {};
}

// The head names ISO-8859-1 and the functions here convert nothing themselves, so descriptions
// should hold accented letters in that encoding.
const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

// Every entry of an archive on disk, as the writer takes them; empty when there is none.
std::vector<ArchiveEntrySource> existingEntries(const std::string& path) {
    std::vector<ArchiveEntrySource> out;
    // A missing archive is the normal first run and gives an empty list, from which the caller
    // builds a new one.
    if (!platform::fileExists(path)) return out;
    core::ArchiveManager archives;
    archives.initArchiveManager();
    const int32_t slot = archives.openArchive(path.c_str(), false, false);
    const core::ArchiveSlot* open = archives.slot(slot);
    // The test of `open` in the loop condition covers an archive without a slot: no entry is read,
    // and the closing call below still runs.
    for (uint32_t i = 0; open && i < open->entryCount; ++i) {
        const core::ArchiveEntry& record = open->directory[i];
        const int32_t handle = archives.openArchiveEntryInSlot(slot, record.name);
        // An entry that does not open is left out of the list, and the loop goes on with the next
        // one.
        if (handle < 0) continue;
        ArchiveEntrySource entry;
        // The name, source path, flags and user value are carried over with the data, so that
        // rewriting the archive keeps them for entries nobody replaces.
        entry.name = record.name;
        entry.sourcePath = record.sourcePath;
        entry.verify = record.verifyFlag != 0;
        entry.coded = record.codedFlag != 0;
        entry.userValue = record.userValue;
        // A negative size is raised to 0 before the cast; as size_t, -1 would ask for an enormous
        // buffer.
        entry.data.resize(static_cast<size_t>(std::max(archives.archiveEntrySize(handle), 0)));
        // An empty entry skips the read and counts as 0 bytes read, which equals its size, so it
        // is kept.
        const int32_t read = entry.data.empty() ? 0 : archives.readArchiveEntry(handle, entry.data.data(), static_cast<uint32_t>(entry.data.size()));
        // Only a complete read is kept. The entry is moved away here, but the handle is closed in
        // either case.
        if (read == static_cast<int32_t>(entry.data.size())) out.push_back(std::move(entry));
        archives.closeArchiveEntry(handle);
    }
    archives.closeAllArchives();
    return out;
}

}  // namespace

std::string campaignLocationXml(const CampaignLocationDesc& l) {
    std::string inner = textElement("Name", l.name);
    if (!l.paragraphs.empty()) inner += Tag("Description").around(paragraphs(l.paragraphs));
    // Owner, position and name position are written even when zero; the lists below bring their
    // wrapper element only when they have something in it.
    inner += Tag("Diplomacy").attr("owner", l.owner).attr("enemy", l.enemy).empty();
    inner += Tag("Position").attr("x", l.x).attr("y", l.y).empty();
    inner += Tag("Text").attr("x", l.textX).attr("y", l.textY).empty();
    if (!l.links.empty()) {
        std::string links;
        for (const CampaignLinkDesc& link : l.links) {
            // A link without a type gets no type attribute, while its travel time is given in any
            // case.
            links += Tag("Link").attr("code", link.code).attr("traveltime", link.travelTime).attrIf(!link.type.empty(), "type", link.type).withText(link.text);
        }
        inner += Tag("Links").around(links);
    }
    if (!l.ambushes.empty()) {
        std::string ambushes;
        for (const CampaignLocationAmbushDesc& a : l.ambushes) ambushes += Tag("Ambush").attr("code", a.code).attr("type", a.type).empty();
        inner += Tag("Ambushes").around(ambushes);
    }
    if (!l.actions.empty()) {
        std::string actions;
        for (const std::string& code : l.actions) actions += Tag("Action").attr("code", code).empty();
        inner += Tag("Actions").around(actions);
    }
    if (!l.variables.empty()) {
        std::string variables;
        for (const CampaignVariableDesc& v : l.variables) variables += variableXml(v);
        inner += Tag("Variables").around(variables);
    }
    inner += conditionsXml(l.conditions);
    return kXmlHead + Tag("Location").attr("code", l.code).around(inner);
}

std::string campaignActionXml(const CampaignActionDesc& a) {
    Tag root("Action");
    root.attr("code", a.code).attr("type", a.type);
    // Holds an optional string: unset leaves the attribute out, whereas a set empty string writes
    // replayable="".
    if (a.replayable) root.attr("replayable", *a.replayable);
    // The order of this sum is the order in the file: name, help and conditions first, then the
    // body for the type.
    const std::string inner = textElement("Name", a.name) + textElement("Help", a.help) + conditionsXml(a.conditions) + typeParts(a);
    return kXmlHead + root.around(inner);
}

std::string campaignAmbushXml(const CampaignAmbushDesc& a) {
    std::string inner = textElement("Name", a.name) + textElement("Description", a.description);
    for (const CampaignRewardDesc& r : a.rewards) inner += rewardXml(r);
    // The four chances are written as given; nothing here checks their range or their sum.
    inner += Tag("Chances").attr("ally", a.ally).attr("friend", a.friendly).attr("neutral", a.neutral).attr("enemy", a.enemy).empty();
    for (const CampaignDiplomacyDesc& d : a.diplomacy) inner += diplomacyXml(d, "race");
    if (!a.mapCode.empty()) inner += Tag("Map").attr("code", a.mapCode).empty();
    inner += conditionsXml(a.conditions);
    for (const CampaignJournalDesc& j : a.journals) inner += journalXml(j);
    return kXmlHead + Tag("Ambush").attr("code", a.code).around(inner);
}

std::string campaignMapXml(const CampaignMapDesc& m) {
    std::string inner = Tag("Name").attr("file", m.file).empty();
    // This flag alone decides about RandomData. The file name is not looked at, so "random"
    // without the flag gives no such element.
    if (m.randomData) {
        inner += Tag("RandomData").attr("size", m.size).attr("terrain", m.terrain).attr("temples", m.temples)
                     .attr("animals", m.animals).attr("resources", m.resources).empty();
    }
    inner += Tag("Battle").attr("points", m.points).attr("hidden", m.hidden).attr("fog", m.fog).attr("level", m.level)
                 .attr("quests", m.quests).attr("victory", m.victory).empty();
    for (const CampaignMapSideDesc& s : m.sides) {
        Tag tag("Side");
        // ai and relativeAi are optional and independent: either, both or neither may appear.
        tag.attr("id", s.id).attr("race", s.race).attr("resources", s.resources).attr("team", s.team).attr("ai", s.ai).attr("relativeai", s.relativeAi);
        // These two are written as "1" or not at all; there is no "0" form.
        tag.attrIf(s.noHero, "nohero", "1").attrIf(s.noRetinue, "noretinue", "1");
        inner += tag.empty();
    }
    for (const CampaignMapHeroDesc& h : m.heroes) {
        Tag tag("Hero");
        // Everything but the id is optional for a hero, while the name is written as the text even
        // when empty.
        tag.attr("id", h.id).attr("race", h.race).attr("class", h.heroClass).attr("level", h.level).attr("relativelevel", h.relativeLevel);
        inner += tag.withText(h.name);
    }
    return kXmlHead + Tag("Map").attr("code", m.code).around(inner);
}

// The Globals element is written for an empty list too, so the result is still a complete
// document.
std::string campaignGlobalsXml(const std::vector<CampaignVariableDesc>& variables) {
    std::string inner;
    for (const CampaignVariableDesc& v : variables) inner += variableXml(v);
    return kXmlHead + Tag("Globals").around(inner);
}

std::string campaignBonusesXml(const std::vector<CampaignBonusDesc>& bonuses) {
    std::string inner;
    for (const CampaignBonusDesc& b : bonuses) {
        const std::string parts = textElement("Name", b.name) + textElement("Description", b.description) +
                                  Tag("Data").attr("data", b.data).attr("level", b.level).attr("type", b.type).empty();
        // The parts are finished elements, hence around() and not withText(), which would escape
        // them.
        inner += Tag("Bonus").attr("index", b.index).around(parts);
    }
    return kXmlHead + Tag("Bonuses").around(inner);
}

std::string campaignHintsXml(const std::vector<CampaignHintDesc>& hints) {
    std::string inner;
    for (const CampaignHintDesc& h : hints) {
        std::string parts;
        for (const auto& [level, text] : h.texts) parts += Tag("Text").attr("level", level).withText(text);
        // A hint's conditions stand directly beside its texts, without the Conditions wrapper that
        // locations, actions and ambushes use.
        for (const CampaignConditionDesc& c : h.conditions) parts += conditionXml(c);
        inner += Tag("Hint").attr("levels", h.levels).around(parts);
    }
    return kXmlHead + Tag("Hints").around(inner);
}

std::string campaignArchiveName(bool earlier) { return earlier ? "Campaign.xcr" : "Campaign35.xcr"; }

bool writeCampaignFiles(const std::string& folder, bool earlier, const std::vector<CampaignFile>& archived,
                        const std::vector<CampaignFile>& loose) {
    // The outer folder has to exist before the inner one; when it fails, the second call is
    // skipped.
    bool ok = platform::createFolder(folder) && platform::createFolder(folder + "/CampaignScenario");
    for (const CampaignFile& file : loose) {
        // Once one file fails, the remaining ones are skipped; files written before it stay on
        // disk.
        ok = ok && platform::writeFileAtomically(folder + "/CampaignScenario/" + file.name, file.text.data(), file.text.size());
    }
    // With nothing to archive the language folder and an existing archive are left untouched.
    if (!ok || archived.empty()) return ok;
    ok = platform::createFolder(folder + "/English");
    const std::string path = folder + "/English/" + campaignArchiveName(earlier);
    // The old entries are read into memory with their data before the archive is written again at
    // the same path.
    std::vector<ArchiveEntrySource> entries = existingEntries(path);
    for (const CampaignFile& file : archived) {
        // Removing the old entry before adding the new one keeps names unique. It also settles
        // duplicates within `archived`, where the later file wins. The comparison is
        // case-sensitive, and a replaced entry moves to the end.
        std::erase_if(entries, [&](const ArchiveEntrySource& e) { return e.name == file.name; });
        entries.push_back(archiveTextEntry(file.name, file.text));
    }
    // `ok` still carries the result of creating the language folder; when that failed, the archive
    // is not written.
    return ok && writeArchive(path, entries);
}

}  // namespace datakit
