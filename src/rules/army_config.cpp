/*
 * Turns Army.cfg into one table of rows, armies first and heroes after them, and answers lookups
 * on it by row or by type code. Loading counts the sections, sizes the table, parses the rows and
 * then resolves the list against the army codes, so that order matters. The side packs are bound
 * last, with callbacks that read and rename rows. A separate list of unit profiles is filled from
 * the rule services. Both tables are file-level state, and lookups hand out pointers into them.
 */
#include "rules/army_config.h"

#include "core/cfg_reader.h"
#include "gfx/sprite_set.h"
#include "rules/cfg_table_file.h"
#include "rules/display_names.h"
#include "rules/rule_services.h"
#include "rules/rules_revision.h"
#include "rules/side_packs.h"
#include "rules/type_records.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace rules {

namespace {

// After loading, records holds exactly armies + heroes entries, so hero h sits at row armies + h.
struct ArmyTables {
    std::vector<ArmyRecord> records;  // armies, then heroes
    int armies = 0;
    int heroes = 0;
    std::vector<std::string> headings;
    std::vector<int16_t> list;
    size_t listCapacity = 0;
};
ArmyTables army;
std::vector<ProfileListEntry> profiles;

// One rule of the flag decoding: this letter in this column sets these bits. Several letters may
// share a bit, and one letter may set two.
struct FlagLetter {
    int column;
    char letter;
    uint32_t bits;
};
constexpr uint32_t bit(int n) { return 1u << n; }
constexpr FlagLetter kFlagLetters[] = {
    {9, 'S', bit(29)},  {9, 'M', bit(28)},  {9, 'L', bit(31)},  {9, 'H', bit(30)},
    {10, 'G', bit(25)}, {10, 'N', bit(26)}, {10, 'E', bit(27)},
    {11, 'H', bit(0)},  {11, 'D', bit(1)},  {11, 'A', bit(1)},  {11, 'U', bit(2)},  {11, 'E', bit(3)},
    {11, 'W', bit(4)},  {11, 'K', bit(5)},  {11, 'B', bit(6)},  {11, 'M', bit(7)},  {11, 'O', bit(8)},
    {11, 'J', bit(8)},  {11, 'Q', bit(8)},  {11, 'Z', bit(8)},  {11, 'R', bit(10)}, {11, 'X', bit(11)},
    {11, 'I', bit(11) | bit(31)}, {11, 'N', bit(12)}, {11, 'C', bit(14)}, {11, 'F', bit(19)},
    {11, 'V', bit(23)}, {11, 'L', bit(24)},
    {12, 'X', bit(13)}, {12, 'T', bit(9)},
    {13, 'L', bit(22)}, {13, 'A', bit(21)}, {13, 'F', bit(20)},
    {14, 'I', bit(16)}, {14, 'C', bit(17)},
    {15, 'A', bit(15)},
    {16, 'M', bit(18)},
};

uint32_t decodeFlags(const char* line) {
    uint32_t flags = 0;
    for (const FlagLetter& flag : kFlagLetters) {
        // A column holds one character, so it matches at most one of its entries, while different
        // columns add up. An 'I' in column 11 sets bits 11 and 31, and an 'L' in column 9 also
        // sets bit 31.
        if (cfgColumn(line, flag.column) == flag.letter) flags |= flag.bits;
    }
    return flags;
}

// One [ARMIES] or [HEROES] row; heroes have no race columns and no second and third marks.
void parseArmyRow(const char* line, ArmyRecord& record, bool hero) {
    // The race columns start at 18 and their number depends on the revision, so every later column
    // is derived from it. With 5 races the attack is at 24, the extra values at 31, the first mark
    // at 39, mana at 41, the second mark at 49 and the name at 51, or 53 with a third mark.
    const int races = rulesRevision().raceCount;
    const int attackColumn = 18 + races + 1;
    const int extraColumn = attackColumn + 7;
    const int mark1Column = extraColumn + 8;
    const int manaColumn = mark1Column + 2;
    const int mark2Column = manaColumn + 8;
    const bool thirdMark = rulesRevision().armyThirdMark;
    const int nameColumn = mark2Column + (thirdMark ? 4 : 2);

    char text[8];
    cfgColumnText(line, 4, text, 5);
    copyField(record.codeText, sizeof record.codeText, text);
    record.code = cfgTypeCode(record.codeText);
    record.flags = decodeFlags(line);
    if (!hero) {
        // Any character other than '-' counts as a yes, here and for the marks below.
        for (int race = 0; race < races; ++race) record.races[race] = cfgColumn(line, 18 + race) != '-';
    }
    const char attack = cfgColumn(line, attackColumn);
    if (attack != '-') {
        record.hasMissile = 1;
        record.attackKind = attackKindOfLetter(attack);
        cfgColumnText(line, attackColumn + 2, text, 5);
        copyField(record.missileText, sizeof record.missileText, text);
        record.missile = cfgTypeCode(record.missileText);
    }
    if (cfgColumn(line, extraColumn) != '-') {
        // Both values start at 0, so a field that does not scan leaves zeros. "12:3400" gives 12
        // and 3400.
        int first = 0, second = 0;
        std::sscanf(cfgFrom(line, extraColumn), "%2d:%4d", &first, &second);
        record.extraValue1 = static_cast<int16_t>(first);
        record.extraValue2 = second;
    }
    record.unitFlag1 = cfgColumn(line, mark1Column) != '-';
    if (cfgColumn(line, manaColumn) != '-') {
        int most = 0, start = 0;
        // Maximum first, then the starting amount: "200: 50" gives 200 and 50, since the scan
        // skips the blank.
        std::sscanf(cfgFrom(line, manaColumn), "%3d:%3d", &most, &start);
        record.manaMax = static_cast<int16_t>(most);
        record.manaStart = static_cast<int16_t>(start);
    }
    if (!hero) {
        record.unitFlag2 = cfgColumn(line, mark2Column) != '-';
        if (thirdMark) record.unitFlag3 = cfgColumn(line, mark2Column + 2) != '-';
    }
    cfgColumnText(line, nameColumn, record.name, sizeof record.name);
}

// armyRowIndex answers 0 for an unknown code, so the code at that row is compared again. This
// tells a true match on row 0 from a miss, and the size check covers an empty table.
const ArmyRecord* recordOf(TypeCode code) {
    const int row = armyRowIndex(code);
    return row < static_cast<int>(army.records.size()) && army.records[static_cast<size_t>(row)].code == code
               ? &army.records[static_cast<size_t>(row)]
               : nullptr;
}

}  // namespace

int16_t attackKindOfLetter(char letter) {
    static constexpr char kLetters[] = "PIEFMCS";
    // strchr would find the terminator for a zero letter and give 7, hence the test. The kind is
    // the letter's position, so 'M' gives 4; an unknown letter gives 0, the same as 'P'.
    const char* found = letter ? std::strchr(kLetters, letter) : nullptr;
    return found ? static_cast<int16_t>(found - kLetters) : 0;
}

// Pointers obtained from armyRecord and armyHeading are invalid after this.
void freeArmyTables() { army = ArmyTables{}; }

bool readArmyTable(platform::Stream* in) {
    freeArmyTables();
    int32_t armies = 0, heroes = 0, headings = 0, listRows = 0;
    // The old tables are already gone here, so a failed count leaves them empty.
    if (!core::countCfgSection(in, "[ARMIES]", armies) || !core::countCfgSection(in, "[HEROES]", heroes) ||
        !core::countCfgSection(in, "[HEADINGS]", headings) || !core::countCfgSection(in, "[LIST]", listRows)) {
        return false;
    }
    // The unit type table holds 280 rows; rows beyond it are not read.
    army.armies = armies < kArmyTypeRows ? armies : kArmyTypeRows;
    // Armies take their rows first and heroes get what is left: 200 armies and 100 heroes keep
    // only 80 heroes.
    army.heroes = heroes < kArmyTypeRows - army.armies ? heroes : kArmyTypeRows - army.armies;
    army.records.assign(static_cast<size_t>(army.armies + army.heroes), ArmyRecord{});
    army.listCapacity = static_cast<size_t>(listRows) + static_cast<size_t>(headings);

    forEachCfgRow(in, "[HEADINGS]", [&](const char* line, int index) {
        // A std::string cannot be built from a null pointer, so a row without text at column 4
        // becomes an empty heading, which keeps the later headings at their index.
        if (index < headings) army.headings.emplace_back(cfgFrom(line, 4) ? cfgFrom(line, 4) : "");
    });
    forEachCfgRow(in, "[ARMIES]", [&](const char* line, int index) {
        if (index < army.armies) parseArmyRow(line, army.records[static_cast<size_t>(index)], false);
    });
    forEachCfgRow(in, "[HEROES]", [&](const char* line, int index) {
        if (index < army.heroes) parseArmyRow(line, army.records[static_cast<size_t>(army.armies + index)], true);
    });
    // Must come after the headings and armies are read: it passes the heading count and matches
    // codes against parsed rows. Only armies are searched, so a hero's code yields -1.
    army.list = readTypeList(in, army.listCapacity, static_cast<int>(army.headings.size()), [](uint32_t code) {
        for (int row = 0; row < army.armies; ++row) {
            if (army.records[static_cast<size_t>(row)].code == code) return row;
        }
        return -1;
    });
    return true;
}

void loadArmyTable() {
    freeArmyTables();
    CfgTempFile file;
    if (!file.open("Army.cfg")) return;
    if (!readArmyTable(file.stream())) return;
    file.close();

    // This count leaves the heroes out, while the animations and side packs below cover both.
    typeTables().armyCount = static_cast<uint16_t>(army.armies);
    gfx::mainSpriteSet().addAnimationCount(0, army.armies + army.heroes);
    bindSidePacks("Army", army.armies + army.heroes, 0, [](int row) -> const char* { return army.records[static_cast<size_t>(row)].codeText; },
                  loadArmyRecord, [](int row, const char* name) {
                      // The name is held twice, in the record and in the type table, so a rename
                      // writes both.
                      copyField(army.records[static_cast<size_t>(row)].name, sizeof army.records[0].name, name);
                      copyField(typeTables().armies[row].name, sizeof typeTables().armies[0].name, name);
                  });
}

int armyCount() { return army.armies; }
int heroCount() { return army.heroes; }
int armyListCount() { return static_cast<int>(army.list.size()); }
int16_t armyListEntry(int index) {
    return index >= 0 && index < armyListCount() ? army.list[static_cast<size_t>(index)] : 0;
}
int armyHeadingCount() { return static_cast<int>(army.headings.size()); }
// The text belongs to the table and lasts until it is freed or read again.
const char* armyHeading(int n) {
    return n >= 0 && n < armyHeadingCount() ? army.headings[static_cast<size_t>(n)].c_str() : nullptr;
}
const ArmyRecord* armyRecord(int row) {
    return row >= 0 && row < static_cast<int>(army.records.size()) ? &army.records[static_cast<size_t>(row)] : nullptr;
}
TypeCode armyCode(int row) {
    const ArmyRecord* record = armyRecord(row);
    return record ? record->code : 0;
}
bool armyHasRace(int row, int race) {
    const ArmyRecord* record = armyRecord(row);
    return record && race >= 0 && race < kMaxRaces && record->races[race];
}
// The first row wins when a code occurs twice. An unknown code gives 0, which is also a real row,
// so callers that must tell the difference compare the code as recordOf does.
int armyRowIndex(TypeCode code) {
    for (size_t row = 0; row < army.records.size(); ++row) {
        if (army.records[row].code == code) return static_cast<int>(row);
    }
    return 0;
}
uint32_t armyFlags(TypeCode code) {
    const ArmyRecord* record = recordOf(code);
    return record ? record->flags : 0;
}
// Gives the missile only when the unit's attack is of the kind asked for, otherwise 0.
TypeCode armyMissileFor(TypeCode code, int attackKind) {
    const ArmyRecord* record = recordOf(code);
    return record && record->attackKind == attackKind ? record->missile : 0;
}
// These lookups give 0 for an unknown code, which cannot be told from a stored 0. Each call
// searches the rows from the start.
int16_t armyExtraValue1(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->extraValue1 : 0; }
int32_t armyExtraValue2(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->extraValue2 : 0; }
uint8_t armyUnitFlag1(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->unitFlag1 : 0; }
uint8_t armyUnitFlag2(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->unitFlag2 : 0; }
uint8_t armyUnitFlag3(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->unitFlag3 : 0; }
int16_t armyManaMax(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->manaMax : 0; }
int16_t armyManaStart(TypeCode code) { const ArmyRecord* r = recordOf(code); return r ? r->manaStart : 0; }

const char* unitTypeDisplayName(int row) {
    // Heroes have their own numbering from 0: with 100 armies, row 103 is hero 3.
    return row >= army.armies ? heroDisplayName(row - army.armies) : armyDisplayName(row);
}

bool loadAttitudeProfiles() {
    // The old list goes first, so a failure leaves it empty.
    freeProfileList();
    std::vector<UnitProfileText> set;
    if (!ruleServices().unitProfiles(set)) return false;
    for (const UnitProfileText& info : set) {
        ProfileListEntry entry;
        copyField(entry.name, sizeof entry.name, info.name);
        copyField(entry.description, sizeof entry.description, info.description);
        entry.value = info.value;
        profiles.push_back(entry);
    }
    return true;
}
void freeProfileList() { profiles.clear(); }
int profileListCount() { return static_cast<int>(profiles.size()); }
// The pointer lasts until the list is cleared or loaded again.
const ProfileListEntry* profileListEntry(int index) {
    return index >= 0 && index < profileListCount() ? &profiles[static_cast<size_t>(index)] : nullptr;
}

}  // namespace rules
