/*
 * Builds the table of items and item sets from an XML file and answers lookups and weighted draws
 * on it. Loading extracts the file to a temporary path, parses it and deletes the copy. Items are
 * read before sets, because set members are checked against the item count and each accepted
 * member is marked in its item record. Item indices start at 1, so an empty but usable table has a
 * count of 1, while set indices start at 0. Queries go through the bounds-checked accessors or
 * loop up to the counts.
 */
#include "rules/item_table.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "core/xml_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_revision.h"
#include "rules/hero_skills.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "rules/text_field.h"
#include "rules/weighted_pick.h"

#include <cstdio>
#include <cstring>

namespace rules {

namespace {

// The form decides which arguments describeItemPower hands to the game text, so it has to agree
// with the placeholders of that text.
enum class PowerText : uint8_t { Data, DataTimesTen, NoValue, Empty, CastSpell, HeroSkill, Discount };

struct PowerWord {
    const char* word;
    int16_t kind;
    int16_t text;  // game text number
    PowerText form;
};

// Searched by word when a power is parsed and by kind when it is described; the first match wins,
// so words and kinds must both stay unique. A text number of 0 belongs to forms that never read
// it. For CastSpell and Discount, describeItemPower names the text numbers itself, so a change
// here has to be made there too.
constexpr PowerWord kPowerWords[] = {
    {"combat", 1, 435, PowerText::Data},
    {"command", 10, 470, PowerText::Data},
    {"speed", 5, 436, PowerText::Data},
    {"speed attack", 47, 437, PowerText::DataTimesTen},
    {"slow", 56, 438, PowerText::Data},
    {"slow attack", 55, 439, PowerText::DataTimesTen},
    {"slashing", 91, 440, PowerText::Data},
    {"crushing", 92, 441, PowerText::Data},
    {"piercing", 90, 442, PowerText::Data},
    {"fire", 93, 443, PowerText::Data},
    {"ice", 94, 444, PowerText::Data},
    {"electricity", 95, 445, PowerText::Data},
    {"magic", 96, 446, PowerText::Data},
    {"resistance", 6, 447, PowerText::Data},
    {"fire resistance", 80, 448, PowerText::Data},
    {"cold resistance", 88, 449, PowerText::Data},
    {"electricity resistance", 89, 450, PowerText::Data},
    {"magic resistance", 81, 451, PowerText::Data},
    {"armor", 24, 452, PowerText::Data},
    {"spell failure", 97, 453, PowerText::Data},
    {"cast spell", 98, 454, PowerText::CastSpell},
    {"hero skill", 99, 0, PowerText::HeroSkill},
    {"discount", 11, 706, PowerText::Discount},
    {"morale", 7, 455, PowerText::Data},
    {"spell casting", 28, 456, PowerText::Data},
    {"spell range", 32, 457, PowerText::Data},
    {"mana discount", 36, 458, PowerText::Data},
    {"assassin", 34, 459, PowerText::Data},
    {"vampirism", 60, 460, PowerText::Data},
    {"critical hit", 27, 461, PowerText::Data},
    {"mana regen", 33, 462, PowerText::Data},
    {"life regen", 44, 463, PowerText::Data},
    {"vision", 45, 464, PowerText::Data},
    {"immunity disease", 57, 465, PowerText::NoValue},
    {"immunity poison", 58, 466, PowerText::NoValue},
    {"none", 13, 0, PowerText::Empty},
};

const PowerWord* powerWordOfKind(int kind) {
    for (const PowerWord& word : kPowerWords) {
        if (word.kind == kind) return &word;
    }
    return nullptr;
}

std::string itemsArchivePath() {
    // The folder is joined directly to the file name, so any separator must already be part of the
    // folder text.
    char path[300];
    std::snprintf(path, sizeof path, "%sItems35.xcr", core::languageSelection().folder);
    return path;
}

}  // namespace

// For example, d = 50 gives a divisor of 200 and 50 percent, while d = -25 gives a divisor of 50
// and -100 percent. At d = -50 the divisor would be 0; it is raised to 1 and the result is -9900.
double discountPercent(int d) {
    if (d == 0) return 0.0;
    int divisor = 2 * d + 100;
    if (divisor < 1) divisor = 1;
    return 100.0 - 10000.0 / divisor;
}

void describeItemPower(int kind, int data, int level, int chance, char* text, size_t textSize) {
    if (textSize == 0) return;
    // Emptied first, so an unknown kind and the Empty form both return an empty string rather than
    // the buffer's old contents.
    text[0] = '\0';
    const PowerWord* word = powerWordOfKind(kind);
    if (!word) return;
    switch (word->form) {
        case PowerText::Data: core::formatText(text, textSize, core::gameText(word->text), {data}); break;
        case PowerText::DataTimesTen: core::formatText(text, textSize, core::gameText(word->text), {data * 10}); break;
        case PowerText::NoValue: core::formatText(text, textSize, core::gameText(word->text), {}); break;
        case PowerText::Empty: break;
        case PowerText::CastSpell: {
            RuleServices& services = ruleServices();
            // The spell number comes from the data file, so it is checked against the spell count
            // before the lookup; a number out of range gives an empty name.
            const char* spell = data >= 0 && data < services.spellCount() ? services.spellName(data) : "";
            // The result of the first call is the offset at which the chance text continues, with
            // the buffer size reduced by the same amount.
            const size_t used = core::formatText(text, textSize, core::gameText(454), {spell});
            core::formatText(text + used, textSize - used, core::gameText(469), {chance});
            break;
        }
        case PowerText::HeroSkill:
            // Skills 10 to 25 have consecutive game texts of their own, 471 to 486 (10 + 461 =
            // 471), which take only the level. Other skill numbers are left to describeSkillBonus.
            if (data >= 10 && data <= 25) core::formatText(text, textSize, core::gameText(data + 461), {level});
            else describeSkillBonus(data, level, text, textSize);
            break;
        case PowerText::Discount: {
            // The sign picks the text, and a negative discount is passed with both numbers
            // negated, so the text receives positive values: data = -25 gives p = -100 and passes
            // 25 and 100.
            const double p = discountPercent(data);
            if (data >= 0) core::formatText(text, textSize, core::gameText(706), {data, p});
            else core::formatText(text, textSize, core::gameText(707), {-data, -p});
            break;
        }
    }
}

void parseItemPower(core::XmlReader& reader, core::XmlNode* element, int16_t& kind, int16_t& data, int16_t& level,
                    int16_t& chance, char* text, size_t textSize) {
    // A missing or unknown type keeps the caller's kind. Freshly reset records hold 0, which no
    // table row uses, so their generated text stays empty.
    if (const char* type = reader.getXmlAttribute(element, "type")) {
        for (const PowerWord& word : kPowerWords) {
            if (platform::equalsNoCase(type, word.word)) {
                kind = word.kind;
                break;
            }
        }
    }
    chance = static_cast<int16_t>(reader.getXmlAttributeInt(element, "chance"));
    data = static_cast<int16_t>(reader.getXmlAttributeInt(element, "data"));
    level = static_cast<int16_t>(reader.getXmlAttributeInt(element, "level"));
    // Comes after the attributes because the generated text is built from them; text written in
    // the element itself takes precedence.
    if (const char* own = reader.getXmlText(element)) copyTextField(text, textSize, own);
    else describeItemPower(kind, data, level, chance, text, textSize);
}

ItemTable& itemTable() {
    // Constructed on the first call, and every caller shares this one instance.
    static ItemTable table;
    return table;
}

bool loadItems() { return itemTable().loadItems(); }

// The revision may allow fewer slots than the array holds, but never more than the array. Index 0
// takes up a slot too: with 256 slots, items get the indices 1 to 255.
int ItemTable::capacity() const {
    const int slots = heroRevision().itemSlots;
    return slots < kMaxItems ? slots : kMaxItems;
}

// Clears the items only; the loading methods reset the sets themselves. The count becomes 0 here,
// and they raise it to 1 to account for the unused index 0.
void ItemTable::clearItemTable() {
    itemCount_ = 0;
    for (ItemRecord& record : items_) record = ItemRecord{};
}

bool ItemTable::loadItems() {
    clearItemTable();
    setCount_ = 0;
    for (ItemSet& set : sets_) set = ItemSet{};
    core::ArchiveManager* archives = core::appGlobals().archives;
    const std::string temp = core::tempDataFilePath();
    if (!archives || !core::extractArchiveEntry(*archives, itemsArchivePath().c_str(), "Items.xml", temp)) {
        // With a count of 1, item() returns null for every index and the loops over items, which
        // start at 1, do not run.
        itemCount_ = 1;
        return false;
    }
    // The parse result is not passed on, so true means only that the file was extracted. The
    // temporary copy is deleted either way.
    readItemsFile(temp.c_str());
    platform::deleteFile(temp);
    return true;
}

void ItemTable::readItemsFile(const char* path) {
    // Repeats the reset of loadItems because this method is public and can be called on its own.
    // It is done before parsing, so a file that fails to parse leaves an empty table instead of
    // the previous one.
    clearItemTable();
    itemCount_ = 1;
    setCount_ = 0;
    for (ItemSet& set : sets_) set = ItemSet{};
    core::XmlReader reader;
    reader.setXmlFile(path);
    if (!reader.loadXmlFile()) return;
    if (core::XmlNode* items = reader.findXmlElement("Items")) {
        // The call for the next node takes no arguments: the reader remembers this walk while
        // readItem runs its own walk over the children with the same reader. Elements beyond the
        // capacity are not read.
        for (core::XmlNode* node = reader.firstXmlChildNamed(items, "Item"); node && itemCount_ < capacity();
             node = reader.nextXmlChildNamed()) {
            readItem(reader, node);
        }
    }
    // Must follow the items: readSet accepts only ids below the final item count and writes into
    // the item records.
    if (core::XmlNode* sets = reader.findXmlElement("Sets")) {
        for (core::XmlNode* node = reader.firstXmlChildNamed(sets, "Set"); node && setCount_ < kMaxSets;
             node = reader.nextXmlChildNamed()) {
            readSet(reader, node);
        }
    }
}

// An item's index is its position among the Item elements, starting at 1, not an id from the file.
// Reordering the elements therefore changes what the member ids of the sets refer to.
void ItemTable::readItem(core::XmlReader& reader, core::XmlNode* element) {
    ItemRecord& item = items_[itemCount_];
    item = ItemRecord{};
    // These defaults stand when the Name or Data child is missing.
    item.typeCode = kItemTypeCode;
    item.value = 1;
    copyTextField(item.name, sizeof item.name, "unnamed");
    for (core::XmlNode* child = reader.firstXmlChild(element); child; child = reader.nextXmlChild()) {
        const char* name = child->name ? child->name : "";
        if (platform::equalsNoCase(name, "Name")) {
            copyTextField(item.name, sizeof item.name, reader.getXmlText(child));
        } else if (platform::equalsNoCase(name, "Description")) {
            copyTextField(item.description, sizeof item.description, reader.getXmlText(child));
        } else if (platform::equalsNoCase(name, "Image")) {
            item.iconRow = static_cast<int16_t>(reader.getXmlAttributeInt(child, "iconrow"));
            item.iconColumn = static_cast<int16_t>(reader.getXmlAttributeInt(child, "iconcol"));
        } else if (platform::equalsNoCase(name, "Data")) {
            item.value = static_cast<int16_t>(reader.getXmlAttributeInt(child, "value"));
            item.set = static_cast<int16_t>(reader.getXmlAttributeInt(child, "set"));
            item.rarity = static_cast<int16_t>(reader.getXmlAttributeInt(child, "rarity"));
            if (const char* level = reader.getXmlAttribute(child, "level")) {
                static constexpr struct { const char* word; int32_t levelClass; } kLevels[] = {
                    {"minor", kItemMinor}, {"lesser", kItemLesser}, {"greater", kItemGreater},
                    {"cursed", kItemCursed}, {"artifact", kItemArtifact}, {"set", kItemSet}};
                // An unknown or missing word keeps the record's default class, minor.
                for (const auto& entry : kLevels) {
                    if (platform::equalsNoCase(level, entry.word)) item.levelClass = entry.levelClass;
                }
            }
        } else if (platform::equalsNoCase(name, "Power")) {
            // Power ids outside the three slots are ignored; the count never passes the slots.
            const int32_t id = reader.getXmlAttributeInt(child, "id");
            // The id picks the array slot directly, so it has to be checked before the arrays are
            // indexed.
            if (id < 0 || id >= ItemRecord::kPowers) continue;
            parseItemPower(reader, child, item.powerKinds[id], item.powerData[id], item.powerLevels[id],
                           item.powerChances[id], item.powerTexts[id], sizeof item.powerTexts[id]);
            if (item.powerCount < ItemRecord::kPowers) ++item.powerCount;
        }
    }
    // Raised only after the record is filled, since the count is also the index being written.
    ++itemCount_;
}

void ItemTable::readSet(core::XmlReader& reader, core::XmlNode* element) {
    ItemSet& set = sets_[setCount_];
    set = ItemSet{};
    for (core::XmlNode* child = reader.firstXmlChild(element); child; child = reader.nextXmlChild()) {
        const char* name = child->name ? child->name : "";
        if (platform::equalsNoCase(name, "Name")) {
            copyTextField(set.name, sizeof set.name, reader.getXmlText(child));
        } else if (platform::equalsNoCase(name, "Power")) {
            parseItemPower(reader, child, set.powerKind, set.powerData, set.powerLevel, set.powerChance, set.powerText,
                           sizeof set.powerText);
        } else if (platform::equalsNoCase(name, "Item")) {
            // Only items that exist become members, at most seven.
            const int32_t id = reader.getXmlAttributeInt(child, "id");
            if (id < 1 || id >= itemCount_ || set.memberCount >= ItemSet::kMaxMembers) continue;
            set.members[set.memberCount++] = static_cast<int16_t>(id);
            // Stored as index + 1 so that 0 can mean no set: members of the first set get 1. This
            // replaces the set number read from the item's Data element, and an item listed by
            // several sets keeps the number of the last one.
            items_[id].set = static_cast<int16_t>(setCount_ + 1);
        }
    }
    ++setCount_;
}

const ItemRecord* ItemTable::item(int index) const {
    return index >= 1 && index < itemCount_ ? &items_[index] : nullptr;
}

// Unlike items, sets use index 0, so the lower bound differs from that of item().
const ItemSet* ItemTable::itemSet(int index) const {
    return index >= 0 && index < setCount_ ? &sets_[index] : nullptr;
}

int ItemTable::itemClass(int index) const {
    const ItemRecord* record = item(index);
    return record ? record->iconRow : -1;
}

int ItemTable::randomItem(bool minor, bool lesser, bool greater, bool artifact, bool set) const {
    // Indexed by level class, so the order must follow ItemLevelClass. The leading false stands
    // for cursed items, which are therefore never drawn.
    const bool allowed[] = {false, minor, lesser, greater, artifact, set};
    WeightedPick pick;
    for (int i = 1; i < itemCount_; ++i) {
        const ItemRecord& item = items_[i];
        // The rarity is the weight of the draw, and the index is what the pick returns.
        if (item.levelClass >= 0 && item.levelClass <= kItemSet && allowed[item.levelClass]) pick.add(i, item.rarity);
    }
    return pick.pick();
}

ItemSlot ItemTable::randomSpecialItem() const {
    return makeItemSlot(static_cast<int16_t>(randomItem(false, false, false, true, true)));
}

// Two separate 1 in 200 rolls can give a special item: the first needs allowSpecial, the second
// both flags. With both set, that is about 1 percent in total. Each roll stands before its flags,
// so it is made even when they forbid the result; swapping the conditions would change how many
// rolls are made.
ItemSlot ItemTable::randomTreasure(bool allowHigh, bool allowSpecial) const {
    if (core::rollDice(1, 200, 0) == 1 && allowSpecial) return randomSpecialItem();
    if (core::rollDice(1, 200, 0) == 1 && allowHigh && allowSpecial) return randomSpecialItem();
    // In the ordinary draw allowHigh opens both greater items and artifacts. Set items are
    // excluded here and come only from the special draw.
    return makeItemSlot(static_cast<int16_t>(randomItem(true, true, allowHigh, allowHigh, false)));
}

// Returns the first set, in table order, that lists the item. The result is a plain index from 0,
// not the index + 1 kept in ItemRecord::set.
int ItemTable::itemSetOfItem(int item) const {
    for (int s = 0; s < setCount_; ++s) {
        for (int m = 0; m < sets_[s].memberCount; ++m) {
            if (sets_[s].members[m] == item) return s;
        }
    }
    return -1;
}

bool ItemTable::itemSetComplete(int side, int set) const {
    // Checked before the hero record is fetched, so a side without a living hero never has a
    // complete set.
    if (!ruleServices().hasLivingHero(side)) return false;
    const ItemSet* entry = itemSet(set);
    if (!entry) return false;
    const SideHeroRecord& record = sideHeroRecord(side);
    // Each member has to be found in some worn slot, and the first one missing ends the search. A
    // set without members passes.
    for (int m = 0; m < entry->memberCount; ++m) {
        bool worn = false;
        for (int k = 0; k < kWornSlots && !worn; ++k) worn = record.equipment[k].itemIndex() == entry->members[m];
        if (!worn) return false;
    }
    return true;
}

int ItemTable::itemPowerLevel(int index, int kind, int data) const {
    const ItemRecord* record = item(index);
    if (!record) return 0;
    for (int p = 0; p < record->powerCount && p < ItemRecord::kPowers; ++p) {
        // Kind and data must both match, and the first such power decides. A result of 0 can mean
        // no item, no such power or a power of level 0.
        if (record->powerKinds[p] == kind && record->powerData[p] == data) return record->powerLevels[p];
    }
    return 0;
}

void ItemTable::itemDescription(int index, char* out, size_t size) const {
    const ItemRecord* record = item(index);
    copyTextField(out, size, record ? record->description : "");
}

// Reads power slot 0 whatever its kind; a slot whose index names no item gives 0.
int ItemTable::itemFirstPowerData(const ItemSlot& slot) const {
    const ItemRecord* record = item(slot.itemIndex());
    return record ? record->powerData[0] : 0;
}

}  // namespace rules
