/*
 * Parses the building configuration into one set of in-memory tables and answers lookups on them
 * by row, by code, or by race with a building or tier. Loading opens the file, reads its sections
 * in a fixed order, then publishes the row count to the shared type tables and the sprite set and
 * binds the side packs. The lookups read the same static tables, so they give zeros, nulls or
 * false until a load has filled them. Pointers they hand out point into those tables and end with
 * the next free or load.
 */
#include "rules/building_config.h"

#include "core/cfg_reader.h"
#include "game/game_rules_state.h"
#include "gfx/sprite_set.h"
#include "rules/army_config.h"
#include "rules/cfg_table_file.h"
#include "rules/rules_revision.h"
#include "rules/side_packs.h"
#include "rules/type_records.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rules {

namespace {

// Holds everything that parsing produces, so that assigning a fresh object drops all of it at
// once.
struct BuildingTables {
    std::vector<BuildingRecord> records;
    std::vector<std::string> headings;
    std::vector<int16_t> list;
    size_t listCapacity = 0;
    std::vector<RuleRow> rules;
    std::vector<ProductionRow> production;
    std::vector<ConstructionRow> construction;
    std::vector<DependencyRow> dependencies;
};
BuildingTables tables;

// A dash counts as 0 and any other character as its distance from '0', so '7' gives 7.
int16_t digitOf(char c) { return c == '-' ? 0 : static_cast<int16_t>(c - '0'); }

// Each race has one character, and anything but a dash sets its flag. The caller's array must hold
// at least raceCount entries; later entries are not touched.
void readRaceColumns(const char* line, int column, uint8_t* out) {
    const int races = rulesRevision().raceCount;
    for (int race = 0; race < races; ++race) out[race] = cfgColumn(line, column + race) != '-';
}

void parseBuildingRow(const char* line, BuildingRecord& record) {
    const int races = rulesRevision().raceCount;
    const int raceColumn = 14;
    // The columns after the races shift with the race count, each block being followed by a
    // one-column gap. With 4 races the attack letter is at 19, the first flags at 26, rally points
    // at 31, recruits at 36 and digitC at 41.
    const int attackColumn = raceColumn + races + 1;
    const int flagsColumn = attackColumn + 7;
    const int rallyColumn = flagsColumn + races + 1;
    const int recruitsColumn = rallyColumn + races + 1;
    const int digitCColumn = recruitsColumn + races + 1;

    char text[8];
    cfgColumnText(line, 4, text, 5);
    copyField(record.codeText, sizeof record.codeText, text);
    record.code = cfgTypeCode(record.codeText);
    record.level = digitOf(cfgColumn(line, 9));
    record.digitB = digitOf(cfgColumn(line, 10));
    static constexpr char kCategories[] = "GMSC";
    const char category = cfgColumn(line, 12);
    // strchr also finds the terminating null of kCategories, so a null character must be kept out
    // or it would yield category 5. 'G' gives 1, 'M' 2, 'S' 3, 'C' 4 and any other letter 0.
    const char* found = category ? std::strchr(kCategories, category) : nullptr;
    record.category = found ? static_cast<int16_t>(found - kCategories + 1) : 0;
    readRaceColumns(line, raceColumn, record.races);
    const char attack = cfgColumn(line, attackColumn);
    // With a dash the missile fields keep their zeros. Attack kind 0 is also the kind of the
    // letter P, so only hasMissile tells the two cases apart.
    if (attack != '-') {
        record.hasMissile = 1;
        record.attackKind = attackKindOfLetter(attack);
        cfgColumnText(line, attackColumn + 2, text, 5);
        copyField(record.missileText, sizeof record.missileText, text);
        record.missile = cfgTypeCode(record.missileText);
    }
    readRaceColumns(line, flagsColumn, record.raceFlags1);
    readRaceColumns(line, rallyColumn, record.rallyPoint);
    readRaceColumns(line, recruitsColumn, record.recruits);
    record.digitC = digitOf(cfgColumn(line, digitCColumn));
    // From digitC on, the single-character fields stand two columns apart, and the name follows at
    // digitC + 10.
    record.questSite = cfgColumn(line, digitCColumn + 2) != '-';
    record.garrison = digitOf(cfgColumn(line, digitCColumn + 4));
    record.flag142 = cfgColumn(line, digitCColumn + 6) != '-';
    record.shop = cfgColumn(line, digitCColumn + 8) != '-';
    cfgColumnText(line, digitCColumn + 10, record.name, sizeof record.name);
}

// A six-character slot token: the level marker, then the code in characters 2-5.
void readSlot(const char* token, bool production, TypeCode& code, int16_t& level) {
    // An empty token is treated as a dash and gives level 0 and code 0. Otherwise character 1 is
    // skipped unread: a token of '3', a separator and four letters gives level 3 and the code of
    // those letters.
    level = slotLevelOfMarker(token[0] ? token[0] : '-', production);
    code = std::strlen(token) > 2 ? cfgTypeCode(token + 2) : 0;
}

void parseProductionRow(const char* line, ProductionRow& row) {
    // sscanf stops at the first field that does not match, so these defaults stand for whatever a
    // short line leaves out. Each buffer is one byte longer than its field width, for the
    // terminator.
    char building[5] = "----", race = 'H', slots[kSlotsPerRow][7] = {}, required[4][5] = {"----", "----", "----", "----"};
    int value = 0;
    // The bar must be present in the line for the requirements and the value after it to be read.
    std::sscanf(line, "%4s %c %6s %6s %6s %6s %6s %6s %6s %6s %6s | %4s %4s %4s %4s %3d", building, &race, slots[0], slots[1],
                slots[2], slots[3], slots[4], slots[5], slots[6], slots[7], slots[8], required[0], required[1], required[2],
                required[3], &value);
    row.building = cfgTypeCode(building);
    row.race = static_cast<int16_t>(raceOfLetter(race));
    for (int i = 0; i < kSlotsPerRow; ++i) readSlot(slots[i], true, row.slotCode[i], row.slotLevel[i]);
    for (int i = 0; i < 4; ++i) row.required[i] = cfgTypeCode(required[i]);
    // Up to three digits are read but only the low eight bits are kept, so 255 is the largest
    // value that survives; 300 would become 44.
    row.value = static_cast<uint8_t>(value);
}

void parseConstructionRow(const char* line, ConstructionRow& row) {
    char slots[kSlotsPerRow][7] = {};
    row.race = static_cast<int16_t>(raceOfLetter(cfgColumn(line, 0)));
    row.tier = digitOf(cfgColumn(line, 1));
    // When there is no text from column 3 on, the slots stay empty and all nine become code 0 with
    // level 0.
    if (const char* from = cfgFrom(line, 3)) {
        std::sscanf(from, "%6s %6s %6s %6s %6s %6s %6s %6s %6s", slots[0], slots[1], slots[2], slots[3], slots[4], slots[5],
                    slots[6], slots[7], slots[8]);
    }
    for (int i = 0; i < kSlotsPerRow; ++i) readSlot(slots[i], false, row.slotCode[i], row.slotLevel[i]);
}

void parseDependencyRow(const char* line, DependencyRow& row) {
    char code[5] = "----", required[4][5] = {"----", "----", "----", "----"};
    int value = 0;
    row.race = static_cast<int16_t>(raceOfLetter(cfgColumn(line, 0)));
    if (const char* from = cfgFrom(line, 2)) {
        // The colon separates the dependent code from its requirements; without it the four
        // requirements keep their dashes and the value stays 0.
        std::sscanf(from, "%4s : %4s %4s %4s %4s %3d", code, required[0], required[1], required[2], required[3], &value);
    }
    row.code = cfgTypeCode(code);
    for (int i = 0; i < 4; ++i) row.required[i] = cfgTypeCode(required[i]);
    row.value = static_cast<uint8_t>(value);
}

void parseRuleRow(const char* line, RuleRow& row) {
    char code[5];
    cfgColumnText(line, 0, code, sizeof code);
    row.code = cfgTypeCode(code);
    row.race = static_cast<int16_t>(raceOfLetter(cfgColumn(line, 5)));
    auto number = [&](int column) { return static_cast<int16_t>(cfgColumnNumber(line, column)); };
    row.cost[0] = number(7);
    row.cost[1] = number(12);
    // The file lists resource 3 before resource 2, so columns 17 and 22 go to the indices in
    // swapped order. Putting them in sequence would exchange the two costs.
    row.cost[3] = number(17);
    row.cost[2] = number(22);
    row.time = number(27);
    row.combatValue = number(32);
    row.hitPoints = number(36);
    row.speed = number(40);
    row.resistance = number(44);
    // Nothing is read between resistance and damage. The unset fields therefore keep their -1,
    // which overwrite() takes as no override, and the two notFromFile fields stay 0.
    row.damage = number(54);
    row.range = number(58);
}

const BuildingRecord* recordOf(TypeCode code) {
    // buildingRowIndex answers 0 for an unknown code as well as for the first row, so the code is
    // compared again. Without that check an unknown code would be given the first building's
    // record.
    const BuildingRecord* record = buildingRecord(buildingRowIndex(code));
    return record && record->code == code ? record : nullptr;
}

// If the file repeats a code and race, the first row wins.
const RuleRow* findRule(TypeCode code, int race) {
    for (const RuleRow& row : tables.rules) {
        if (row.code == code && row.race == race) return &row;
    }
    return nullptr;
}

// Negative means the row has no override and the caller's value stays; 0 is a real value and is
// written.
void overwrite(int16_t* out, int16_t value) {
    if (out && value >= 0) *out = value;
}

int playerRace(int player) { return game::playerRace(player); }

}  // namespace

int16_t slotLevelOfMarker(char marker, bool production) {
    switch (marker) {
    case '-': return 0;
    case 'H': return -1;
    case 'T': return -2;
    case 'W': return -3;
    case 'L':
        // 'L' is special only in production slots. In a construction slot it falls through to the
        // plain distance from '0', which is 28.
        if (production) return -4;
        break;
    default: break;
    }
    return static_cast<int16_t>(marker - '0');
}

// Every record, row or heading pointer handed out earlier is invalid after this.
void freeBuildingTables() { tables = BuildingTables{}; }

bool readBuildingTable(platform::Stream* in) {
    freeBuildingTables();
    int32_t buildings = 0, headings = 0, listRows = 0, rules = 0;
    // These four sections are counted before anything is stored, so a failure here leaves the
    // tables empty. A failure at a later section also returns false, but the rows read up to then
    // remain.
    if (!core::countCfgSection(in, "[BUILDINGS]", buildings) || !core::countCfgSection(in, "[HEADINGS]", headings) ||
        !core::countCfgSection(in, "[LIST]", listRows) || !core::countCfgSection(in, "[RULES]", rules)) {
        return false;
    }
    // The building type table holds 330 rows; rows beyond it are not read.
    const int rows = buildings < kBuildingTypeRows ? buildings : kBuildingTypeRows;
    // The records are created at full size first and filled by index, so a row that is never
    // reached stays blank instead of shifting the others.
    tables.records.assign(static_cast<size_t>(rows), BuildingRecord{});
    // Leaves room for each list row plus one entry for each heading.
    tables.listCapacity = static_cast<size_t>(listRows) + static_cast<size_t>(headings);

    forEachCfgRow(in, "[HEADINGS]", [&](const char* line, int index) {
        // A heading without text is stored as an empty string, since list entries refer to
        // headings by number and a skipped one would shift the rest.
        if (index < headings) tables.headings.emplace_back(cfgFrom(line, 4) ? cfgFrom(line, 4) : "");
    });
    forEachCfgRow(in, "[BUILDINGS]", [&](const char* line, int index) {
        if (index < rows) parseBuildingRow(line, tables.records[static_cast<size_t>(index)]);
    });
    // This has to come after the headings and the building rows: it needs the number of headings,
    // and the callback turns each code into a row by searching the filled records. A code with no
    // record gives -1.
    tables.list = readTypeList(in, tables.listCapacity, static_cast<int>(tables.headings.size()), [rows](uint32_t code) {
        for (int row = 0; row < rows; ++row) {
            if (tables.records[static_cast<size_t>(row)].code == code) return row;
        }
        return -1;
    });

    int32_t count = 0;
    // From here on the count itself is not used; the call only checks that the section can be
    // counted before its rows are read.
    if (!core::countCfgSection(in, "[PRODUCTION]", count)) return false;
    forEachCfgRow(in, "[PRODUCTION]", [&](const char* line, int) {
        ProductionRow row;
        parseProductionRow(line, row);
        tables.production.push_back(row);
    });
    if (!core::countCfgSection(in, "[CONSTRUCTION]", count)) return false;
    forEachCfgRow(in, "[CONSTRUCTION]", [&](const char* line, int) {
        ConstructionRow row;
        parseConstructionRow(line, row);
        tables.construction.push_back(row);
    });
    if (!core::countCfgSection(in, "[DEPENDENCIES]", count)) return false;
    forEachCfgRow(in, "[DEPENDENCIES]", [&](const char* line, int) {
        DependencyRow row;
        parseDependencyRow(line, row);
        tables.dependencies.push_back(row);
    });
    // Each production row also acts as a dependency of its building, with the same race,
    // requirements and value. These copies follow the file's own rows: with 5 dependency rows and
    // 3 production rows there are 8 in all, the copies at indices 5 to 7.
    for (const ProductionRow& production : tables.production) {
        DependencyRow row;
        row.race = production.race;
        row.value = production.value;
        row.code = production.building;
        std::memcpy(row.required, production.required, sizeof row.required);
        tables.dependencies.push_back(row);
    }
    forEachCfgRow(in, "[RULES]", [&](const char* line, int) {
        RuleRow row;
        parseRuleRow(line, row);
        tables.rules.push_back(row);
    });
    return true;
}

// If the file cannot be opened or parsed, the function returns before the shared type tables,
// sprite set or side packs are touched, so the previously published building count stays as it
// was.
void loadBuildingTable() {
    freeBuildingTables();
    CfgTempFile file;
    if (!file.open("Building.cfg")) return;
    if (!readBuildingTable(file.stream())) return;
    file.close();
    const int rows = buildingCount();

    // The row count is capped at kBuildingTypeRows while reading, so it fits the 16-bit field.
    typeTables().buildingCount = static_cast<uint16_t>(rows);
    gfx::mainSpriteSet().addAnimationCount(1, rows);
    bindSidePacks("Building", rows, 1, [](int row) -> const char* { return tables.records[static_cast<size_t>(row)].codeText; }, loadBuildingRecord,
                  [](int row, const char* name) {
                      // A name from a side pack goes into both the configuration record and the
                      // shared type table, so that the two agree.
                      copyField(tables.records[static_cast<size_t>(row)].name, sizeof tables.records[0].name, name);
                      copyField(typeTables().buildings[row].name, sizeof typeTables().buildings[0].name, name);
                  });
}

int buildingCount() { return static_cast<int>(tables.records.size()); }
int buildingListCount() { return static_cast<int>(tables.list.size()); }
// The 0 returned outside the list is also the valid entry for row 0, so callers should bound their
// loops with buildingListCount().
int16_t buildingListEntry(int index) {
    return index >= 0 && index < buildingListCount() ? tables.list[static_cast<size_t>(index)] : 0;
}
int buildingHeadingCount() { return static_cast<int>(tables.headings.size()); }
const char* buildingHeading(int n) {
    return n >= 0 && n < buildingHeadingCount() ? tables.headings[static_cast<size_t>(n)].c_str() : nullptr;
}
const BuildingRecord* buildingRecord(int row) {
    return row >= 0 && row < buildingCount() ? &tables.records[static_cast<size_t>(row)] : nullptr;
}
// A result of 0 may be the first row or a missing code; recordOf() shows how to tell them apart by
// comparing the code.
int buildingRowIndex(TypeCode code) {
    for (size_t row = 0; row < tables.records.size(); ++row) {
        if (tables.records[row].code == code) return static_cast<int>(row);
    }
    return 0;
}
TypeCode buildingCode(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->code : 0; }
int16_t buildingRowValue36(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->level : 0; }
int16_t buildingDigitB(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->digitB : 0; }
int16_t buildingCategory(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->category : 0; }
int16_t buildingDigitC(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->digitC : 0; }
uint8_t buildingQuestSite(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->questSite : 0; }
int16_t buildingGarrison(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->garrison : 0; }
uint8_t buildingFlag142(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->flag142 : 0; }
uint8_t buildingRowFlag(int row) { const BuildingRecord* r = buildingRecord(row); return r ? r->shop : 0; }

bool buildingHasRace(int row, int race) {
    const BuildingRecord* r = buildingRecord(row);
    // The flags are stored as bytes by race number, so the race is checked against the array bound
    // before it is used as an index.
    return r && race >= 0 && race < kMaxRaces && r->races[race];
}
// Takes a player, not a race as buildingHasRace does; the player's current race picks the flag,
// and a race outside the range gives false.
bool buildingRaceFlag1(int row, int player) {
    const BuildingRecord* r = buildingRecord(row);
    const int race = playerRace(player);
    return r && race >= 0 && race < kMaxRaces && r->raceFlags1[race];
}
bool buildingRallyPoint(int row, int player) {
    const BuildingRecord* r = buildingRecord(row);
    const int race = playerRace(player);
    return r && race >= 0 && race < kMaxRaces && r->rallyPoint[race];
}
bool buildingRecruits(int row, int player) {
    const BuildingRecord* r = buildingRecord(row);
    const int race = playerRace(player);
    return r && race >= 0 && race < kMaxRaces && r->recruits[race];
}
TypeCode buildingMissileFor(TypeCode code, int attackKind) {
    // Goes through recordOf, so an unknown code gives 0 and not the missile of the first row.
    const BuildingRecord* r = recordOf(code);
    return r && r->attackKind == attackKind ? r->missile : 0;
}

int ruleCount() { return static_cast<int>(tables.rules.size()); }
const RuleRow* ruleRow(int index) {
    return index >= 0 && index < ruleCount() ? &tables.rules[static_cast<size_t>(index)] : nullptr;
}

// Costs of 300, -1, 0 and 50 set entries 0, 2 and 3 and leave entry 1 as the caller had it. The
// outputs should therefore hold their standard values before the call.
bool ruleCostValues(TypeCode code, int race, int16_t* costs, int16_t* time) {
    const RuleRow* row = findRule(code, race);
    if (!row) return false;
    // The null test comes before the offset is added, because null plus an index would no longer
    // be null and overwrite() would write through it.
    for (int i = 0; i < 4; ++i) overwrite(costs ? costs + i : nullptr, row->cost[i]);
    overwrite(time, row->time);
    return true;
}

bool buildingRuleValues(TypeCode code, int race, int16_t* baseStats, int16_t* armourValues, int16_t* attackValues) {
    const RuleRow* row = findRule(code, race);
    if (!row) return false;
    if (baseStats) {
        overwrite(baseStats + kCombatValue, row->combatValue);
        overwrite(baseStats + kSpeed, row->speed);
        overwrite(baseStats + kResistance, row->resistance);
        overwrite(baseStats + kHitPoints, row->hitPoints);
    }
    // Rows parsed from the file carry -1 here, so for them the armour value is left unchanged.
    overwrite(armourValues, row->unset[0]);
    if (attackValues) {
        overwrite(attackValues, row->damage);
        // Damage goes to element 0 and range to element 2; element 1 is not touched, and the array
        // must have at least three entries.
        overwrite(attackValues + 2, row->range);
    }
    return true;
}

int productionCount() { return static_cast<int>(tables.production.size()); }
const ProductionRow* productionRow(int index) {
    return index >= 0 && index < productionCount() ? &tables.production[static_cast<size_t>(index)] : nullptr;
}

namespace {
// The first row for the race and building wins, so later duplicates are never reached by the slot
// lookups.
const ProductionRow* findProduction(int race, TypeCode building) {
    for (const ProductionRow& row : tables.production) {
        if (row.race == race && row.building == building) return &row;
    }
    return nullptr;
}
const ConstructionRow* findConstruction(int race, int tier) {
    for (const ConstructionRow& row : tables.construction) {
        if (row.race == race && row.tier == tier) return &row;
    }
    return nullptr;
}
bool validSlot(int slot) { return slot >= 0 && slot < kSlotsPerRow; }
}  // namespace

// A result of 0 can mean no row, a slot outside 0 to 8, or an empty slot.
TypeCode productionSlotCode(int race, TypeCode building, int slot) {
    const ProductionRow* row = findProduction(race, building);
    return row && validSlot(slot) ? row->slotCode[slot] : 0;
}
int16_t productionSlotLevel(int race, TypeCode building, int slot) {
    const ProductionRow* row = findProduction(race, building);
    return row && validSlot(slot) ? row->slotLevel[slot] : 0;
}
// Searches the race's rows in file order and returns the first building that has the code in a
// slot. Code 0 matches empty slots, so callers should pass a real code.
TypeCode producerOf(int race, TypeCode code) {
    for (const ProductionRow& row : tables.production) {
        if (row.race != race) continue;
        for (TypeCode slot : row.slotCode) {
            if (slot == code) return row.building;
        }
    }
    return 0;
}

int constructionCount() { return static_cast<int>(tables.construction.size()); }
// Construction rows are found by race and tier, not by a building; otherwise the lookup works like
// the production one.
TypeCode constructionSlotCode(int race, int tier, int slot) {
    const ConstructionRow* row = findConstruction(race, tier);
    return row && validSlot(slot) ? row->slotCode[slot] : 0;
}
int16_t constructionSlotLevel(int race, int tier, int slot) {
    const ConstructionRow* row = findConstruction(race, tier);
    return row && validSlot(slot) ? row->slotLevel[slot] : 0;
}

// Includes the rows copied from the production table, so it can exceed the number in the file's
// dependency section.
int dependencyCount() { return static_cast<int>(tables.dependencies.size()); }
namespace {
const DependencyRow* dependency(int index) {
    return index >= 0 && index < dependencyCount() ? &tables.dependencies[static_cast<size_t>(index)] : nullptr;
}
}  // namespace
TypeCode dependencyCode(int index) { const DependencyRow* r = dependency(index); return r ? r->code : 0; }
// Returns the row's race. Outside the table the answer is 0, which may also be a stored value, so
// indices should be kept below dependencyCount().
int16_t dependencySide(int index) { const DependencyRow* r = dependency(index); return r ? r->race : 0; }
uint8_t dependencyValue(int index) { const DependencyRow* r = dependency(index); return r ? r->value : 0; }
TypeCode dependencyRequirement(int index, int k) {
    const DependencyRow* r = dependency(index);
    return r && k >= 0 && k < 4 ? r->required[k] : 0;
}

}  // namespace rules
