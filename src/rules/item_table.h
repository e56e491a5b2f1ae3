#pragma once
// The item table: every item that heroes can carry, find, buy or receive, read from "Items.xml"
// in the language folder's items archive, and the item sets that reward wearing all their
// members. Answers weighted random items, random treasure and set and power queries.
#include "rules/equipment_slots.h"

#include <cstddef>
#include <cstdint>

namespace core {
class XmlReader;
struct XmlNode;
}  // namespace core

namespace rules {

// Level classes of items.
enum ItemLevelClass : int32_t { kItemCursed = 0, kItemMinor = 1, kItemLesser = 2, kItemGreater = 3, kItemArtifact = 4, kItemSet = 5 };

struct ItemRecord {
    static constexpr int kNameSize = 40;
    static constexpr int kPowerTextSize = 100;
    static constexpr int kDescriptionSize = 256;
    static constexpr int kPowers = 3;

    uint32_t typeCode = 0;  // "IDLG"
    int16_t iconRow = 0;    // also the item's class
    int16_t iconColumn = 0;
    int16_t powerCount = 0;
    char name[kNameSize] = {};
    char powerTexts[kPowers][kPowerTextSize] = {};
    char description[kDescriptionSize] = {};
    int16_t powerKinds[kPowers] = {};
    int16_t powerData[kPowers] = {};
    int16_t powerLevels[kPowers] = {};
    int16_t powerChances[kPowers] = {};
    int16_t rarity = 0;
    int16_t set = 0;    // set index + 1 for a set member
    int16_t value = 0;
    int32_t levelClass = kItemMinor;
};

struct ItemSet {
    static constexpr int kNameSize = 32;
    static constexpr int kPowerTextSize = 64;
    static constexpr int kMaxMembers = 7;

    char name[kNameSize] = {};
    char powerText[kPowerTextSize] = {};
    int16_t powerKind = 0;
    int16_t powerData = 0;
    int16_t powerLevel = 0;
    int16_t powerChance = 0;
    int16_t memberCount = 0;
    int16_t members[kMaxMembers] = {};
};

// The four-letter code under which items exist as world objects.
constexpr uint32_t kItemTypeCode = 'I' | 'D' << 8 | 'L' << 16 | static_cast<uint32_t>('G') << 24;

class ItemTable {
public:
    static constexpr int kMaxItems = 300;  // index 0 unused; the earlier revision uses 256
    static constexpr int kMaxSets = 32;

    ItemTable() { clearItemTable(); }
    virtual ~ItemTable() = default;

    void clearItemTable();
    // Copies "Items.xml" out of the language folder's items archive and reads it. False (empty
    // table) when the archive or entry cannot be opened or copied; a file that does not parse
    // gives an empty table and true.
    bool loadItems();
    // Reads an items file already on disk (the copy step's result); deletes nothing.
    void readItemsFile(const char* path);

    int16_t itemCount() const { return itemCount_; }
    int16_t setCount() const { return setCount_; }
    // The item, or null for an index outside 1 to itemCount() - 1.
    const ItemRecord* item(int index) const;
    const ItemSet* itemSet(int index) const;
    // The item's class (its icon row), -1 when there is no such item.
    int itemClass(int index) const;

    int randomItem(bool minor, bool lesser, bool greater, bool artifact, bool set) const;
    ItemSlot randomTreasure(bool allowHigh, bool allowSpecial) const;
    ItemSlot randomSpecialItem() const;
    int itemSetOfItem(int item) const;
    bool itemSetComplete(int side, int set) const;
    int itemPowerLevel(int item, int kind, int data) const;
    // Copies the description into out (size bytes, cut and terminated).
    void itemDescription(int item, char* out, size_t size) const;
    int itemFirstPowerData(const ItemSlot& slot) const;

private:
    int capacity() const;
    void readItem(core::XmlReader& reader, core::XmlNode* element);
    void readSet(core::XmlReader& reader, core::XmlNode* element);

    int16_t itemCount_ = 0;
    ItemRecord items_[kMaxItems];
    int16_t setCount_ = 0;
    ItemSet sets_[kMaxSets];
};

// The program's item table.
ItemTable& itemTable();
// Fills the program's item table (start-up); false stops the start-up.
bool loadItems();

// Reads a Power element: the kind from its "type" word (an unknown word leaves kind as it is),
// chance, data and level from its attributes, and its text, or the generated text of its kind.
void parseItemPower(core::XmlReader& reader, core::XmlNode* element, int16_t& kind, int16_t& data, int16_t& level,
                    int16_t& chance, char* text, size_t textSize);

// The generated description of a power (kind, data, level, chance) into text (textSize bytes).
void describeItemPower(int kind, int data, int level, int chance, char* text, size_t textSize);

// The discount percentage 100 - 10000 / (2d + 100) (0 for d = 0); the divisor is kept at 1 or
// more, so that a discount of -50 or below gives a finite number.
double discountPercent(int d);

}  // namespace rules
