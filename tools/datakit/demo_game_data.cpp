/*
 * Builds a small set of game data in memory and writes it below an install folder: rule tables,
 * type records, sprites, pack lists and English texts. The unit and building arrays near the top
 * feed the table builders, the text builders and the archive writer, so one array row shows up in
 * several files. Rows are found by number as well as by code: armyCfg, demoUnitStats and namesCfg
 * must walk the unit arrays in the same order, while the building side shares naturalBuildings and
 * buildingRowOrder. writeDemoGameData drives the writing, folders first, and skips the remaining
 * writes once one has failed.
 */
#include "datakit/editor_screens_writer.h"
#include "datakit/demo_game_data.h"

#include "datakit/building_sprite_writer.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_neutral_buildings.h"
#include "datakit/demo_terrain.h"
#include "datakit/hero_screens_writer.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/message_sprite_writer.h"
#include "datakit/overlay_sprite_writer.h"
#include "datakit/level_up_window_data.h"
#include "datakit/tribute_pick_list_data.h"
#include "datakit/main_menu_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "datakit/production_window_writer.h"
#include "datakit/shop_window_writer.h"
#include "datakit/order_line_writer.h"
#include "datakit/feature_sprite_writer.h"
#include "datakit/fog_picture_writer.h"
#include "datakit/effect_sprite_writer.h"
#include "datakit/pack_writer.h"
#include "datakit/particle_sprite_writer.h"
#include "datakit/sprite_writer.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace datakit {

namespace {

// One row of the unit arrays, and the source for the unit's table row, its type record, its texts
// and its demo stats. The trailing fields have defaults so that plain units can leave them out;
// the rows are positional, so a new field belongs at the end.
struct DemoUnit {
    const char* code;
    const char* name;
    char attack;       // '-' close combat
    int hitPoints;
    int damage;
    int range;
    int size;
    bool worker;
    // The shift binds tighter than the bitwise or, so 1 << 8 | 12 gives 268: kind 1, strength 12.
    // The value must fit 16 bits, as armyType narrows it.
    int specialAttack = 0;  // a hostile aura: kind 1-4 in the high byte, strength in the low
    int carries = 0;        // size units it carries (a transport)
    // Only the units that armyCfg passes through addUnit get these two values into their table
    // row; heroes get a fixed pool there instead.
    int manaMax = 0, manaStart = 0;
};

// The position inside units carries meaning: indexes 0 to 2 become army rows, and index 3 goes
// into the separate hero section. Code elsewhere picks the worker, melee, ranged and hero unit by
// these fixed indexes.
struct DemoRace {
    char letter;
    const char* side;    // pack base name
    const char* title;
    const char* prefix;  // second letter of the codes
    DemoUnit units[4];   // worker, melee, ranged, hero
};

// The order fixes row numbers: the humans take army rows 0-2 and hero row 0, the dwarves army rows
// 3-5 and hero row 1. Swapping or inserting a race shifts every army row after it.
const DemoRace kRaces[] = {
    {'H', "Humans", "Kingdom of Men", "H",
     {{"AHWK", "Peasant", '-', 60, 3, 0, 1, true},
      {"AHFM", "Footman", '-', 120, 9, 0, 1, false},
      {"AHAR", "Archer", 'P', 80, 7, 6, 1, false},
      {"AHHX", "Lord", '-', 400, 18, 0, 2, false}}},
    {'D', "Dwarves", "Deep Halls", "D",
     {{"ADWK", "Miner", '-', 70, 3, 0, 1, true},
      {"ADFM", "Axeman", '-', 140, 10, 0, 1, false},
      {"ADAR", "Crossbowman", 'P', 90, 8, 5, 1, false},
      {"ADHX", "Thane", '-', 420, 17, 0, 2, false}}},
};

// These follow the six race units, so the Wolf is army row 6 and the Spirit Wolf row 10. The
// transport is then row 11, the card units 12-14, the mana unit 15, the victory units 16-17, the
// random map creatures 18-24 and the ability units 25-28.
const DemoUnit kCreatures[] = {{"ANWF", "Wolf", '-', 50, 5, 0, 1, false},
                               {"ANBR", "Bear", '-', 150, 12, 0, 2, false},
                               {"ANWR", "Wraith", '-', 90, 6, 0, 1, false, 1 << 8 | 12},  // weakens enemies near it
                               {"ANSP", "Spider", '-', 60, 4, 0, 1, false, 5 << 8 | 8},   // its bite poisons
                               {"ATSX", "Spirit Wolf", '-', 70, 6, 0, 1, false}};        // summoned

// Race units after the creatures in the army table: the humans' transport.
const DemoUnit kTransports[] = {{kDemoTransportCode, "Wagon", '-', 200, 0, 0, 2, false, 0, 8}};

// Units of both races after the transport: the militia a camp raises, and the farmhand with the
// yeoman it can become (kept in the humans' archive).
const DemoUnit kCardUnits[] = {{kDemoSpawnUnitCode, "Militia", '-', 60, 4, 0, 1, false},
                               {kDemoMorphSource, "Farmhand", '-', 50, 2, 0, 1, false},
                               {kDemoMorphTarget, "Yeoman", '-', 90, 6, 0, 1, false}};

// The humans' unit with mana abilities, after the card's units.
const DemoUnit kManaUnits[] = {
    {kDemoManaUnitCode, "Battle Mage", '-', 70, 5, 0, 1, false, 0, 0, kDemoManaUnitMaxMana, kDemoManaUnitStartMana}};

// Each race's standard bearer, which the race-unit victory condition gives every side (the race
// letter is the code's third).
const DemoUnit kVictoryUnits[] = {{kDemoVictoryUnitCodes[0], "Standard Bearer", '-', 150, 4, 0, 1, false},
                                  {kDemoVictoryUnitCodes[1], "Banner Guard", '-', 160, 4, 0, 1, false}};

// The creatures a random map's groups are made of, after every other unit in the army table.
const DemoUnit kRandomMapCreatures[] = {{"ACSH", "Sheep", '-', 30, 1, 0, 1, false},
                                        {"ACCO", "Cow", '-', 60, 2, 0, 1, false},
                                        {"ACGO", "Goat", '-', 40, 2, 0, 1, false},
                                        {"ACTU", "Tusker", '-', 120, 8, 0, 2, false},
                                        {"ACCA", "Camel", '-', 80, 3, 0, 1, false},
                                        {"ACSE", "Seal", '-', 50, 2, 0, 1, false},
                                        {"ACPE", "Penguin", '-', 25, 1, 0, 1, false}};

// Units of both races whose abilities the computer player uses by their codes (kept in the
// humans' archive): a summoner, the servants it calls, a harvester of rubble and a healer.
const DemoUnit kAbilityUnits[] = {
    {kDemoSummonerCode, "Bone Caller", '-', 80, 4, 0, 1, false, 0, 0, kDemoAbilityUnitMaxMana, kDemoAbilityUnitStartMana},
    {kDemoSummonedCode, "Bone Servant", '-', 40, 4, 0, 1, false},
    {kDemoHarvesterCode, "Scavenger", '-', 70, 3, 0, 1, false},
    {kDemoHealerCode, "Field Healer", '-', 70, 3, 0, 1, false, 0, 0, kDemoAbilityUnitMaxMana, kDemoAbilityUnitStartMana}};

// Gives the 20-character race column with one letter set: 'H' yields an H at position 0, and any
// other letter lands at position 1. A third race would need a position of its own here and in
// racesOfLetters.
std::string racesOf(char letter) {
    std::string races(20, '-');
    races[letter == 'H' ? 0 : 1] = letter;
    return races;
}

// Puts the race's letter second, so "H" and "K0" give "BHK0". The border buildings have it third,
// as in "BKH1", and are put together in buildingsOf.
std::string code(const char* prefix, const char* rest) { return std::string("B") + prefix + rest; }

// The retinue values of the races' own units (worker, melee, ranged), which may follow a hero;
// kept at 2 or less so the computer players still send them to garrisons as before.
int retinueValueOf(const DemoUnit& unit) {
    // The match is by address, not by code, so the caller must pass the element of kRaces itself;
    // a copied DemoUnit would get 0. The loop stops before index 3, which leaves heroes at 0 along
    // with the units of the other arrays.
    for (const DemoRace& race : kRaces)
        for (int i = 0; i < 3; ++i)
            if (&race.units[i] == &unit) return race.units[i].worker ? 1 : 2;
    return 0;
}

// Derives the whole type record from one array row, so that a few numbers are enough per unit. The
// Footman with 120 hit points and damage 9 gets a combat value of 18, a first cost of 60 and a
// retinue value of 2.
rules::ArmyType armyType(const DemoUnit& unit) {
    rules::ArmyType type;
    type.retinueValue = static_cast<int16_t>(retinueValueOf(unit));
    type.restat = type.retinueValue > 0 ? 1 : 0;  // the unit may join a retinue
    // Copying one byte less than the field holds means a long name is cut and cannot overwrite the
    // last byte.
    std::strncpy(type.name, unit.name, sizeof type.name - 1);
    type.buildTime = 20;
    type.baseStats[rules::kCombatValue] = static_cast<int16_t>(unit.damage * 2);
    type.baseStats[rules::kSpeed] = 5;
    type.baseStats[rules::kResistance] = 10;
    type.baseStats[rules::kHitPoints] = static_cast<int16_t>(unit.hitPoints);
    type.baseStats[rules::kSightClass] = 6;
    type.attackValues = {static_cast<int16_t>(unit.damage), 0, static_cast<int16_t>(unit.range)};
    type.armourValues.armour = 5;
    // The footprint is one cell for every unit, also for those of size 2; the size goes into its
    // own field below.
    type.footprint = solidFootprint(1, 1);
    // Integer division rounds down, so the Penguin's 25 hit points cost 12.
    type.cost[0] = static_cast<int16_t>(unit.hitPoints / 2);
    type.cost[1] = 10;
    type.size = static_cast<int16_t>(unit.size);
    type.specialAttack = static_cast<int16_t>(unit.specialAttack);
    type.aiRole = static_cast<int16_t>(unit.range > 0 ? 3 : 1);  // reach: shooters both layers, the rest the ground
    // Workers and transports share innate kind 50 and differ only in strength: 10 for a worker,
    // the carried size units for a transport, so 8 for the Wagon. A unit that was both would get
    // the worker's 10.
    if (unit.worker || unit.carries) {
        type.innate[0].kind = 50;
        type.innate[0].strength = static_cast<int16_t>(unit.worker ? 10 : unit.carries);
    }
    type.timing[0] = 100;
    return type;
}

// Builds the type record of a building; cost, build time and sight are the same for each one. The
// width does more than set the footprint: from 4 cells up the building counts as a keep, with a
// chimney point and the larger rubble. A null missile leaves the attack fields at their defaults.
rules::BuildingType buildingType(const std::string& name, int hitPoints, int width, int height, const char* missile) {
    rules::BuildingType type;
    std::strncpy(type.name, name.c_str(), sizeof type.name - 1);
    type.buildTime = 60;
    type.cost[0] = 100;
    type.cost[2] = 50;
    type.baseStats[rules::kHitPoints] = static_cast<int16_t>(hitPoints);
    type.baseStats[rules::kSightClass] = 9;
    type.footprint = solidFootprint(width, height);
    // Both footprints are the same solid rectangle, so this copy has to follow the assignment
    // above.
    type.footprint2 = type.footprint;
    if (missile) {
        // The code, the attack values and the target value are set together, so a building without
        // a missile has none of them.
        type.missile = rules::makeTypeCode(missile);
        type.attackValues = {10, 0, 7};
        type.targetValue152 = 3;  // a tower takes targets on the ground and in the air
    }
    // Damage flames over the roof, and a chimney puff for the keeps; the rubble a destroyed
    // building leaves (kind 1-3 of the 16-bit the figure reads).
    type.flamePoints[0] = {-20, -30};
    type.flamePoints[1] = {12, -42};
    type.flamePoints[2] = {26, -18};
    if (width >= 4) type.emitPoints[0] = {10, -60};
    // Width 4 selects rubble kind 2 and narrower buildings kind 1; kind 3 is not used here.
    type.figureValue150 = static_cast<int16_t>(width >= 4 ? 2 : 1);
    return type;
}

// A building that each race has in its own version. The code is a std::string because it is put
// together from the race's prefix at run time, unlike the literal codes of DemoExtraBuilding.
struct DemoBuilding {
    std::string code;
    std::string name;
    // A digit from '1' to '3' for the three keep stages, '-' for a building without a level.
    char level;
    char category;
    int hitPoints;
    // Null means that the building does not shoot. Otherwise it names the missile, and buildingCfg
    // then also gives the building a garrison of 2.
    const char* missile;
};

// Makes the race's twelve buildings anew on each call. The order is part of the result:
// naturalBuildings and buildingCfg both walk it and must agree row by row. For the humans it runs
// BHK0, BHK1, BHK2, BHBA, BHMN, BHTW, BKH1, BKH3, BKH0, BKH2, BRHG, BTHW.
std::vector<DemoBuilding> buildingsOf(const DemoRace& race) {
    const char* p = race.prefix;
    return {{code(p, "K0"), "Keep", '1', '-', 1200, nullptr},
            {code(p, "K1"), "Stronghold", '2', '-', 1600, nullptr},
            {code(p, "K2"), "Citadel", '3', '-', 2000, nullptr},
            {code(p, "BA"), "Barracks", '-', '-', 800, nullptr},
            {code(p, "MN"), "Gold Mine", '-', 'G', 600, nullptr},
            {code(p, "TW"), "Tower", '-', '-', 500, "EMA0"},
            // Keeps by their level digit ('K' second): they set the side's keep level.
            {std::string("BK") + p + "1", "Watch Keep", '-', '-', 1400, nullptr},
            {std::string("BK") + p + "3", "High Keep", '-', '-', 2200, nullptr},
            // The second letter gives the role: keeps ('K'), a resource building ('R') and a
            // tower ('T') can be converted by a keep.
            {std::string("BK") + p + "0", "Border Keep", '-', '-', 1000, nullptr},
            {std::string("BK") + p + "2", "March Keep", '-', '-', 1800, nullptr},
            {std::string("BR") + p + "G", "Gold Works", '-', 'G', 700, nullptr},
            {std::string("BT") + p + "W", "Border Tower", '-', '-', 450, "EMA0"}};
}

// Buildings after the neutral rows: the race towers and walls that the create-building command
// swaps in by the side's race, and a garrison building. `races`: the race letters that build it.
struct DemoExtraBuilding {
    const char* code;
    const char* name;
    // The first letter also picks the archive that holds the building, so "HD" puts it with the
    // humans although both races build it. The string must not be empty.
    const char* races;
    int hitPoints;
    const char* missile;
    // A table character, not a number: '4' is room for four and '-' is no garrison. Anything but
    // '-' also makes the building 3 cells wide when its type record is written.
    char garrison;
    bool rallyPoint = false;
};

// These rows come last in the natural order, after the neutral buildings. A capacity is turned
// into its character by adding '0', which works for a single digit only, so 3 becomes '3'.
const DemoExtraBuilding kExtraBuildings[] = {{kDemoTowerCodes[0], "Wall Tower", "H", 500, "EMA0", '2'},
                                             {kDemoTowerCodes[1], "Wall Tower", "D", 500, "EMA0", '2'},
                                             {kDemoWallCodes[0], "Wall", "HD", 300, nullptr, '-'},
                                             {kDemoWallCodes[1], "Wall Corner", "HD", 300, nullptr, '-'},
                                             {kDemoWallCodes[2], "Wall Gate", "HD", 400, nullptr, '-'},
                                             {kDemoGarrisonCode, "Guard House", "H", 700, nullptr, '4'},
                                             {kDemoLaidWallCodes[0], "Stone Wall", "HD", 300, nullptr, '-'},
                                             {kDemoLaidWallCodes[1], "Stone Wall Corner", "HD", 300, nullptr, '-'},
                                             {kDemoLaidWallCodes[2], "Stone Wall Gate", "HD", 400, nullptr, '-'},
                                             {kDemoSpawnBuildingCode, "Militia Camp", "HD", 600, nullptr, '-'},
                                             {kDemoFarmCode, "Farm", "HD", 400, nullptr, '-'},
                                             {kDemoRallyGarrisonCode, "Gatehouse", "H", 800, nullptr,
                                              static_cast<char>('0' + kDemoRallyGarrisonCapacity), true},
                                             {kDemoFlagCode, "Flag", "HD", 300, nullptr, '-'}};

// Like racesOf but for several letters: "HD" gives H at position 0 and D at position 1, followed
// by 18 dashes. An empty string gives dashes only; the pointer must not be null.
std::string racesOfLetters(const char* letters) {
    std::string races(20, '-');
    for (const char* l = letters; *l; ++l) races[*l == 'H' ? 0 : 1] = *l;
    return races;
}

// Writes the army table. The order of the pushes into armies sets each unit's row number, which
// demoUnitStats stores as the type index and namesCfg puts into its keys; an array added or moved
// here must be added or moved in both of them too.
std::string armyCfg() {
    std::vector<std::string> armies, heroes, list = {"HEADING 0"};
    for (const DemoRace& race : kRaces) {
        for (int i = 0; i < 3; ++i) {
            const DemoUnit& unit = race.units[i];
            ArmyCfgRow row;
            row.code = unit.code;
            // Eight characters with the race letter third, such as "--D-----" for the dwarves.
            row.flags = std::string(2, '-') + race.letter + std::string(5, '-');
            row.races = racesOf(race.letter);
            row.attackKind = unit.attack;
            // The missile is named only for units with a shooting attack kind; the close combat
            // units keep the row's default.
            if (unit.attack != '-') row.missile = "EMA0";
            row.name = unit.name;
            armies.push_back(armyCfgRow(row));
            list.push_back(std::string(" ") + unit.code);
        }
        ArmyCfgRow hero;
        // The hero goes into its own list and takes no army row, so the ranged unit of one race is
        // directly followed by the worker of the next.
        hero.code = race.units[3].code;
        hero.manaMax = 50;
        hero.manaStart = 20;
        hero.mark1 = true;
        hero.name = race.units[3].name;
        heroes.push_back(armyCfgRow(hero));
    }
    // No further heading follows, so every unit added from here on, the transport and the militia
    // included, is listed under the second heading, "Creatures".
    list.push_back("HEADING 1");
    for (const DemoUnit& creature : kCreatures) {
        ArmyCfgRow row;
        row.code = creature.code;
        row.name = creature.name;
        armies.push_back(armyCfgRow(row));
        list.push_back(std::string(" ") + creature.code);
    }
    for (const DemoUnit& transport : kTransports) {
        ArmyCfgRow row;
        row.code = transport.code;
        // The flags and the race column are written for the humans outright, not read from the
        // code, so a transport of another race would need changes here.
        row.flags = "--H-----";
        row.races = racesOf('H');
        row.name = transport.name;
        armies.push_back(armyCfgRow(row));
        list.push_back(std::string(" ") + transport.code);
    }
    // A unit of the races given, with its mana pool.
    const auto addUnit = [&](const DemoUnit& unit, const std::string& races) {
        // Race units added this way keep the row's default flags: only the race column says who
        // may have them. A unit without mana passes on the zeros from its array row.
        ArmyCfgRow row;
        row.code = unit.code;
        row.races = races;
        row.manaMax = unit.manaMax;
        row.manaStart = unit.manaStart;
        row.name = unit.name;
        armies.push_back(armyCfgRow(row));
        list.push_back(std::string(" ") + unit.code);
    };
    for (const DemoUnit& unit : kCardUnits) addUnit(unit, racesOfLetters("HD"));
    for (const DemoUnit& unit : kManaUnits) addUnit(unit, racesOf('H'));
    for (const DemoUnit& unit : kVictoryUnits) {
        ArmyCfgRow row;
        row.code = unit.code;
        // The victory units carry the race letter third, so "ATDX" goes to the dwarves;
        // writeDemoGameData picks their archive by the same letter.
        row.races = racesOf(unit.code[2]);
        row.name = unit.name;
        armies.push_back(armyCfgRow(row));
        list.push_back(std::string(" ") + unit.code);
    }
    for (const DemoUnit& creature : kRandomMapCreatures) {
        // With no race column set, these rows belong to no race, just like the creatures above.
        ArmyCfgRow row;
        row.code = creature.code;
        row.name = creature.name;
        armies.push_back(armyCfgRow(row));
        list.push_back(std::string(" ") + creature.code);
    }
    for (const DemoUnit& unit : kAbilityUnits) addUnit(unit, racesOfLetters("HD"));
    // The heading numbers used in the list count from 0 into the two lines of the headings
    // section, so both must change together.
    return cfgFileContent({{"[ARMIES]", armies},
                           {"[HEROES]", heroes},
                           {"[HEADINGS]", {"    Soldiers", "    Creatures"}},
                           {"[LIST]", list}});
}

// The building type table's codes in the order their rows are written: each race's buildings,
// the neutral buildings, then the buildings after them.
struct NamedBuilding {
    // Only the code and the name, which is what the three different building sources have in
    // common.
    std::string code;
    std::string name;
};
// The natural order is both races' buildings (indexes 0-23), then the neutral rows, then the extra
// buildings. buildingCfg fills its rows in the same order, and buildingRowOrder returns indexes
// into it, so a change in one must be made in the other.
std::vector<NamedBuilding> naturalBuildings() {
    std::vector<NamedBuilding> buildings;
    for (const DemoRace& race : kRaces)
        for (const DemoBuilding& b : buildingsOf(race)) buildings.push_back({b.code, b.name});
    for (const BuildingCfgRow& r : demoNeutralBuildingRows()) buildings.push_back({r.code, r.name});
    for (const DemoExtraBuilding& b : kExtraBuildings) buildings.push_back({b.code, b.name});
    return buildings;
}

// The rows the game reads the resource sites' levels from: three rows (the sizes 0, 1, 2) of
// each resource.
constexpr std::pair<const char*, int> kSiteRows[] = {
    {"BRG0", 15}, {"BRG1", 16}, {"BRG2", 17}, {"BRS0", 32}, {"BRS1", 33}, {"BRS2", 34},
    {"BRM0", 42}, {"BRM1", 43}, {"BRM2", 44}, {"BRC0", 48}, {"BRC1", 49}, {"BRC2", 50}};

// The written order of the building rows as indexes into `naturalBuildings`: the resource
// sites at their fixed rows, every other building in its natural order around them.
std::vector<size_t> buildingRowOrder() {
    // Works in two passes: the sites are pinned to their rows first, then the free rows are filled
    // from the front with whatever is left. The result is a permutation, with each building in
    // exactly one row.
    const std::vector<NamedBuilding> buildings = naturalBuildings();
    // A slot stands for a written row and holds a natural index; -1 marks a row that is still
    // free.
    std::vector<int> slot(buildings.size(), -1);
    std::vector<bool> placed(buildings.size(), false);
    for (const auto& [code, row] : kSiteRows)
        for (size_t i = 0; i < buildings.size(); ++i)
            if (buildings[i].code == code && static_cast<size_t>(row) < slot.size()) {
                // A site whose code is absent, or whose row lies beyond the end of the table, is
                // not pinned and takes its place among the other buildings below.
                slot[static_cast<size_t>(row)] = static_cast<int>(i);
                placed[i] = true;
            }
    // With BRG0-BRG2 pinned to rows 15-17, rows 0-14 take natural indexes 0-14, and row 18 goes on
    // with index 15, the dwarves' barracks. So a building's row and its natural index drift apart
    // after the first site.
    size_t next = 0;
    for (int& s : slot) {
        // A pinned row is left as it is. The others are as many as the unplaced buildings, which
        // keeps the search below inside the list. That count holds only while site codes are
        // unique: two buildings with one code would both be marked placed for a single row.
        if (s >= 0) continue;
        while (placed[next]) ++next;
        s = static_cast<int>(next);
        placed[next] = true;
    }
    // No slot is -1 any more at this point, so the conversion to an unsigned index is sound.
    return {slot.begin(), slot.end()};
}

// Writes the building table with its production, construction and dependency sections. The rows
// are first collected in natural order and rearranged at the end, while the list section keeps the
// order in which it was filled.
std::string buildingCfg() {
    std::vector<std::string> rows, list = {"HEADING 0"}, production, construction, dependencies;
    for (const DemoRace& race : kRaces) {
        const auto buildings = buildingsOf(race);
        for (const DemoBuilding& b : buildings) {
            BuildingCfgRow row;
            row.code = b.code;
            row.level = b.level;
            row.category = b.category;
            row.races = racesOf(race.letter);
            if (b.missile) {
                row.attackKind = 'P';
                row.missile = b.missile;
                row.garrison = '2';
            }
            // The codes have four characters, so this compares the last two and finds "BHBA" and
            // "BDBA", the buildings that train the army and research the upgrade.
            if (b.code.substr(2) == "BA") {
                row.rallyPoint = racesOf(race.letter);
                row.recruits = racesOf(race.letter);
            }
            // The third letter picks out the three keep stages such as "BHK0". The border keeps
            // have their 'K' second, as in "BKH1", and do not get these columns.
            if (b.code[2] == 'K') {
                row.recruits = racesOf(race.letter);  // the keeps' workers and heroes
                row.digitC = '5';                     // and room for five more in the army
            }
            row.name = b.name;
            rows.push_back(buildingCfgRow(row));
            list.push_back(" " + b.code);
        }
        const char r = race.letter;
        const std::string worker = std::string("1-") + race.units[0].code;
        // Each stage offers the same worker and hero, so a keep that has been upgraded still
        // trains both. The hero's entry starts with "H-" where units have a digit.
        for (const char* keep : {"K0", "K1", "K2"}) {
            production.push_back(productionCfgRow(code(race.prefix, keep), r, {worker, "H-" + std::string(race.units[3].code)}, {}, 0));
        }
        std::vector<std::string> barracks = {std::string("1-") + race.units[1].code, std::string("2-") + race.units[2].code};
        // One upgrade per race: the brew for the dwarves, the drill for the humans. The same
        // choice is made again for the dependency row below, and the two must name the same code.
        barracks.push_back(std::string("2-") + (r == 'D' ? kDemoBrewUpgrade : kDemoDrillUpgrade));
        production.push_back(productionCfgRow(code(race.prefix, "BA"), r, barracks, {code(race.prefix, "K0")}, 1));
        // The first group holds the first keep, the barracks, the mine and the tower; the second
        // group holds the two later keep stages.
        construction.push_back(constructionCfgRow(r, '0', {"1-" + code(race.prefix, "K0"), "1-" + code(race.prefix, "BA"),
                                                           "1-" + code(race.prefix, "MN"), "2-" + code(race.prefix, "TW")}));
        construction.push_back(constructionCfgRow(r, '1', {"2-" + code(race.prefix, "K1"), "3-" + code(race.prefix, "K2")}));
        // The stages form a chain, the Stronghold needing the Keep and the Citadel the Stronghold.
        // The tower and the ranged unit hang on the barracks instead.
        dependencies.push_back(dependencyCfgRow(r, code(race.prefix, "K1"), {code(race.prefix, "K0")}, 2));
        dependencies.push_back(dependencyCfgRow(r, code(race.prefix, "K2"), {code(race.prefix, "K1")}, 3));
        dependencies.push_back(dependencyCfgRow(r, code(race.prefix, "TW"), {code(race.prefix, "BA")}, 1));
        dependencies.push_back(dependencyCfgRow(r, race.units[2].code, {code(race.prefix, "BA")}, 1));
        // The worker and the melee unit need their producers: with them a computer player counts
        // them among the units it can wish for.
        dependencies.push_back(dependencyCfgRow(r, race.units[0].code, {code(race.prefix, "K0")}, 1));
        dependencies.push_back(dependencyCfgRow(r, race.units[1].code, {code(race.prefix, "BA")}, 1));
        // The barracks' research: with its row a computer player can plan it.
        dependencies.push_back(dependencyCfgRow(r, r == 'D' ? kDemoBrewUpgrade : kDemoDrillUpgrade, {code(race.prefix, "BA")}, 1));
    }
    // The neutral rows must come between the race rows and the extra rows, as in naturalBuildings.
    // They get no line in the list section.
    for (const BuildingCfgRow& row : demoNeutralBuildingRows()) rows.push_back(buildingCfgRow(row));
    for (const DemoExtraBuilding& b : kExtraBuildings) {
        BuildingCfgRow row;
        row.code = b.code;
        row.races = racesOfLetters(b.races);
        if (b.missile) {
            row.attackKind = 'P';
            row.missile = b.missile;
        }
        // The garrison comes from the array here, so a building without a missile, such as the
        // Guard House, can hold one; the race buildings above get theirs only along with a
        // missile.
        row.garrison = b.garrison;
        if (b.rallyPoint) row.rallyPoint = racesOfLetters(b.races);
        row.name = b.name;
        rows.push_back(buildingCfgRow(row));
        list.push_back(std::string(" ") + b.code);
    }
    // Here the natural order becomes the written order. Each index points into rows, so rows must
    // have exactly as many entries as naturalBuildings; a row pushed in only one of the two places
    // would shift the rest or read past the end.
    std::vector<std::string> ordered;
    for (size_t index : buildingRowOrder()) ordered.push_back(rows[index]);
    rows = std::move(ordered);
    // A rule for the humans' Footman with a price of 55 and a time of 18, where armyType gives the
    // unit 60 and 20.
    RuleCfgRow rule;
    rule.code = "AHFM";
    rule.race = 'H';
    rule.cost0 = 55;
    rule.time = 18;
    return cfgFileContent({{"[BUILDINGS]", rows},
                           {"[HEADINGS]", {"    Buildings"}},
                           {"[LIST]", list},
                           {"[RULES]", {ruleCfgRow(rule)}},
                           {"[PRODUCTION]", production},
                           {"[CONSTRUCTION]", construction},
                           {"[DEPENDENCIES]", dependencies}});
}

}  // namespace

// Gives a building's row in the written table, not its place in the arrays. "BHK0" is row 0; a
// code that is not in the table gives -1, which callers have to check before they use it as an
// index.
int demoBuildingRow(const std::string& wanted) {
    const std::vector<NamedBuilding> buildings = naturalBuildings();
    const std::vector<size_t> order = buildingRowOrder();
    for (size_t row = 0; row < order.size(); ++row)
        if (buildings[order[row]].code == wanted) return static_cast<int>(row);
    return -1;
}

// Makes the stats of a demo unit straight from the arrays, without reading any written file. The
// level is only stored and does not scale the values. Heroes are not found, as they have no army
// row.
world::UnitStats demoUnitStats(const std::string& wanted, int side, int level) {
    world::UnitStats stats;
    stats.side = static_cast<int16_t>(side);
    stats.level = static_cast<int16_t>(level);
    // The pointers are gathered in the order in which armyCfg writes its rows, so a position in
    // this list is the unit's row in the army table. The arrays are constants of this file, so the
    // pointers stay valid.
    std::vector<const DemoUnit*> rows;
    for (const DemoRace& race : kRaces)
        for (int i = 0; i < 3; ++i) rows.push_back(&race.units[i]);
    for (const DemoUnit& creature : kCreatures) rows.push_back(&creature);
    for (const DemoUnit& transport : kTransports) rows.push_back(&transport);
    for (const DemoUnit& unit : kCardUnits) rows.push_back(&unit);
    for (const DemoUnit& unit : kManaUnits) rows.push_back(&unit);
    for (const DemoUnit& unit : kVictoryUnits) rows.push_back(&unit);
    for (const DemoUnit& unit : kRandomMapCreatures) rows.push_back(&unit);
    for (const DemoUnit& unit : kAbilityUnits) rows.push_back(&unit);
    for (size_t row = 0; row < rows.size(); ++row) {
        const DemoUnit& unit = *rows[row];
        if (wanted != unit.code) continue;
        // The Wolf gets 6 here, after the three army units of each of the two races, and the Wagon
        // gets 11.
        stats.typeIndex = static_cast<int16_t>(row);
        stats.maxHitPoints = stats.hitPoints = static_cast<int16_t>(unit.hitPoints);
        stats.combat = static_cast<int16_t>(unit.damage);
        stats.damage = static_cast<int16_t>(unit.damage);
        stats.range = static_cast<int16_t>(unit.range);
        stats.speed = 10;
        stats.fifth = 6;
        stats.value118 = static_cast<int16_t>(unit.size);
        // Set only for a code that was found. For an unknown code the side and the level are
        // filled in, and the other fields keep their defaults.
        stats.fromTable = 1;
        break;
    }
    return stats;
}

namespace {

// A minimal item table with one treasure and one set.
std::string itemCfg() {
    return cfgFileContent({{"[TREASURES]", {"T001 100 GOLD"}}, {"[SETS]", {"S001 Guard set"}}});
}

// Collects the help texts under keys made of a code and a suffix, such as "[AHFM_Name]". They are
// looked up by code and not by row, so the order of the arrays does not matter here, unlike in
// namesCfg.
std::string helpCfg() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const DemoRace& race : kRaces) {
        // This walks all four units of the race, so the hero gets its texts too.
        for (const DemoUnit& unit : race.units) {
            const std::string c = unit.code;
            lines.push_back({"[" + c + "_Name]", unit.name});
            lines.push_back({"[" + c + "_Desc]", std::string("A ") + unit.name + " of the " + race.title + "."});
            // The hot key is the name's first letter, 'F' for the Footman, so a unit's name must
            // not be empty.
            lines.push_back({"[" + c + "_HKey]", std::string(1, unit.name[0])});
            lines.push_back({"[" + c + "_Lin1]", std::string(unit.name) + " of the " + race.title});
        }
        for (const DemoBuilding& b : buildingsOf(race)) {
            lines.push_back({"[" + b.code + "_Name]", b.name});
            lines.push_back({"[" + b.code + "_Requ]", "Needs a keep"});
            lines.push_back({"[" + b.code + "_Lin1]", b.name + " of the " + race.title});
        }
    }
    for (const DemoExtraBuilding& b : kExtraBuildings) {
        lines.push_back({std::string("[") + b.code + "_Name]", b.name});
        lines.push_back({std::string("[") + b.code + "_Lin1]", b.name});
    }
    for (const DemoUnit& unit : kTransports) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    for (const DemoUnit& unit : kCardUnits) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    for (const DemoUnit& unit : kManaUnits) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    for (const DemoUnit& unit : kVictoryUnits) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    for (const DemoUnit& unit : kRandomMapCreatures) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    for (const DemoUnit& unit : kAbilityUnits) lines.push_back({std::string("[") + unit.code + "_Name]", unit.name});
    return "// Help texts\r\n" + keyedFileContent(lines);
}

// Writes the display names under numbered keys. The number is the row in the army, hero or
// building table, and each table has its own counter. The army counter runs on across all the unit
// loops, which must therefore keep the order of armyCfg.
std::string namesCfg() {
    std::vector<std::pair<std::string, std::string>> lines;
    char key[32];
    int army = 0, hero = 0, building = 0;
    for (const DemoRace& race : kRaces) {
        for (int i = 0; i < 3; ++i) {
            std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army);
            lines.push_back({key, race.units[i].name});
            // The counter moves on only here, after the name and the short form have used the same
            // number: the Footman gets "[ARMY_NAME001]" and, as "Foo", "[ARMY_ABBR001]".
            std::snprintf(key, sizeof key, "[ARMY_ABBR%03d]", army++);
            lines.push_back({key, std::string(race.units[i].name).substr(0, 3)});
        }
        std::snprintf(key, sizeof key, "[HERO_NAME%03d]", hero++);
        lines.push_back({key, race.units[3].name});
    }
    const std::vector<NamedBuilding> buildings = naturalBuildings();
    // The names go through the written order so that a key's number matches the building's row;
    // the natural order would name the wrong buildings from the first resource site on.
    for (size_t index : buildingRowOrder()) {
        std::snprintf(key, sizeof key, "[BLDG_NAME%03d]", building++);
        lines.push_back({key, buildings[index].name});
    }
    // The army counter stands at 6 here, since the heroes were counted apart.
    for (const DemoUnit& creature : kCreatures) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, creature.name});
    }
    for (const DemoUnit& transport : kTransports) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, transport.name});
    }
    for (const DemoUnit& unit : kCardUnits) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, unit.name});
    }
    for (const DemoUnit& unit : kManaUnits) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, unit.name});
    }
    for (const DemoUnit& unit : kVictoryUnits) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, unit.name});
    }
    for (const DemoUnit& unit : kRandomMapCreatures) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, unit.name});
    }
    for (const DemoUnit& unit : kAbilityUnits) {
        std::snprintf(key, sizeof key, "[ARMY_NAME%03d]", army++);
        lines.push_back({key, unit.name});
    }
    // The heading numbers match the HEADING lines in the list sections of the army and building
    // tables.
    lines.push_back({"[ARMY_HEAD000]", "Soldiers"});
    lines.push_back({"[ARMY_HEAD001]", "Creatures"});
    lines.push_back({"[BLDG_HEAD000]", "Buildings"});
    lines.push_back({"[FEAT_NAME000]", "Oak"});
    lines.push_back({"[FEAT_NAME001]", "Pine"});
    lines.push_back({"[FEAT_NAME002]", "Boulder"});
    for (const auto& line : voiceNameLines()) lines.push_back(line);
    lines.push_back({"[EVENT_EBAT]", "Battle"});
    lines.push_back({"[EVENT_EWIN]", "Victory"});
    lines.push_back({"[CAI_AGGRESSIVE]", "Aggressive"});
    lines.push_back({"[CUAI_NAME_GUARD]", "Guard"});
    lines.push_back({"[CUAI_DESC_GUARD]", "Holds its ground."});
    return "// Display names\r\n" + keyedFileContent(lines);
}

// Passes on the result of the write, so the caller can chain it. The size is that of the string,
// without a terminating zero.
bool writeText(const std::string& path, const std::string& content) {
    return platform::writeFileAtomically(path, content.data(), content.size());
}

// Takes the bytes by value and moves them on, so a temporary from the type writers goes into the
// archive entry without being copied.
ArchiveEntrySource entry(const std::string& name, std::vector<uint8_t> data) {
    ArchiveEntrySource source;
    source.name = name;
    source.data = std::move(data);
    return source;
}

}  // namespace

// The three rule tables as archive entries in memory, usable without writing the data set to disk.
std::vector<ArchiveEntrySource> demoSystemArchiveEntries() {
    return {archiveTextEntry("Army.cfg", armyCfg()), archiveTextEntry("Building.cfg", buildingCfg()),
            archiveTextEntry("Item.cfg", itemCfg())};
}

// Writes the whole data set and returns false if any step failed. After a failure the later steps
// are skipped because of the short-circuit, although their entries are still put together. Files
// written before it stay on disk, so a false result can leave a partial set.
bool writeDemoGameData(const std::string& installFolder) {
    const std::string root = installFolder + "/";
    bool ok = true;
    // The parent comes before its subfolders. The install folder itself is not in the list.
    for (const char* folder : {"Assets", "Assets/Data", "Assets/Sides", "Assets/Features", "Assets/Terrain", "Assets/Effects", "English"}) {
        ok = ok && platform::createFolder(root + folder);
    }
    ok = ok && writeArchive(root + "Assets/Data/System35.xcr", demoSystemArchiveEntries());

    for (const DemoRace& race : kRaces) {
        // Both lists start empty for each race. They are filled side by side, the archive with the
        // type records and the pack list with the names and codes under which they are listed.
        std::vector<ArchiveEntrySource> entries;
        std::vector<PackItem> items;
        for (const DemoUnit& unit : race.units) {
            // The unit is passed on by reference from kRaces, which retinueValueOf depends on to
            // recognise it.
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        for (const DemoBuilding& b : buildingsOf(race)) {
            // Both code forms count as keeps, "BKH1" with its 'K' second and "BHK0" with its 'K'
            // third. A keep is 4 by 4 cells and anything else 3 by 3.
            const bool keep = b.code[1] == 'K' || b.code[2] == 'K';
            entries.push_back(entry(b.code + ".BUI", buildingTypeBytes(buildingType(b.name, b.hitPoints, keep ? 4 : 3, keep ? 4 : 3, b.missile))));
            items.push_back({"Building", b.name, b.code});
            // The sprites are made for the same size as the footprint in the type record above, so
            // the two must change together.
            for (ArchiveEntrySource& sprite : demoBuildingSpriteEntries(b.code, keep ? 4 : 3, keep ? 4 : 3, keep))
                entries.push_back(std::move(sprite));
        }
        // The extra buildings go into the archive of the first race that builds them.
        for (const DemoExtraBuilding& b : kExtraBuildings) {
            // Looking at the first letter only means that a building of both races is stored once,
            // not in each archive.
            if (b.races[0] != race.letter) continue;
            // Towers and buildings with a garrison are 3 cells wide, the rest 2: the Guard House
            // gets 3, a wall or the Farm 2.
            const int size = b.missile || b.garrison != '-' ? 3 : 2;
            entries.push_back(entry(std::string(b.code) + ".BUI", buildingTypeBytes(buildingType(b.name, b.hitPoints, size, size, b.missile))));
            items.push_back({"Building", b.name, b.code});
            for (ArchiveEntrySource& sprite : demoBuildingSpriteEntries(b.code, size, size, false))
                entries.push_back(std::move(sprite));
        }
        for (const DemoUnit& unit : kTransports) {
            // The race is the second letter of the code here, as in "AHWG"; the victory units
            // below have it third.
            if (unit.code[1] != race.letter) continue;
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        for (const DemoUnit& unit : kManaUnits) {
            if (unit.code[1] != race.letter) continue;
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        for (const DemoUnit& unit : kVictoryUnits) {
            if (unit.code[2] != race.letter) continue;
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        for (const DemoUnit& unit : kCardUnits) {
            // These codes carry no race letter, so the units are stored once, with the humans,
            // while their table rows let both races have them.
            if (race.letter != 'H') continue;
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        for (const DemoUnit& unit : kAbilityUnits) {
            if (race.letter != 'H') continue;
            entries.push_back(entry(std::string(unit.code) + ".ARM", armyTypeBytes(armyType(unit))));
            items.push_back({"Army", unit.name, unit.code});
        }
        // The archive and its list share a base name, such as "Humans.xcr" and "Humans.en", and
        // are written only after the extra buildings and units have been added.
        ok = ok && writeArchive(root + "Assets/Sides/" + race.side + ".xcr", entries);
        ok = ok && writeText(root + "Assets/Sides/" + race.side + ".en", sidePackXml(race.title, items));
    }
    std::vector<ArchiveEntrySource> creatures;
    std::vector<PackItem> creatureItems;
    for (const DemoUnit& creature : kCreatures) {
        creatures.push_back(entry(std::string(creature.code) + ".ARM", armyTypeBytes(armyType(creature))));
        creatureItems.push_back({"Army", creature.name, creature.code});
    }
    // These share the neutral pack with the creatures above, although their army rows lie far
    // apart.
    for (const DemoUnit& creature : kRandomMapCreatures) {
        creatures.push_back(entry(std::string(creature.code) + ".ARM", armyTypeBytes(armyType(creature))));
        creatureItems.push_back({"Army", creature.name, creature.code});
    }
    // Appends the neutral buildings to both lists, so it has to run before the two writes below.
    addDemoNeutralBuildings(creatures, creatureItems);
    ok = ok && writeArchive(root + "Assets/Sides/Neutral.xcr", creatures);
    ok = ok && writeText(root + "Assets/Sides/Neutral.en", sidePackXml("Wilds", creatureItems));

    // Two swaying trees that rest 2 s after each sway, a rock, a blocker the editor shows and play
    // hides, and the waymark that units walk over.
    const std::vector<FeatureItem> features = {{"Oak", "FTR1", 120, 2000, 1},
                                               {"Pine", "FTR2", 120, 2000, 1},
                                               {"Boulder", "FRK1", 0, 0, 2},
                                               {"Blocker", "FIB1", 0, 0, 0},
                                               {"Waymark", kWaymarkFeatureCode, 0, 0, 2}};
    std::vector<ArchiveEntrySource> featureEntries;
    for (const FeatureItem& f : features) {
        rules::FeatureType type;
        type.code = rules::makeTypeCode(f.id.c_str());
        std::strncpy(type.name, f.name.c_str(), sizeof type.name - 1);
        type.footprint = solidFootprint(1, 1);
        // The waymark alone takes up no cells and can be walked over; the other features keep
        // their footprint of one cell.
        if (f.id == kWaymarkFeatureCode) type.noCells = type.walkOver = 1;
        featureEntries.push_back(entry(f.id + ".FEA", featureTypeBytes(type)));
        for (ArchiveEntrySource& sprite : demoFeatureSpriteEntries(f.id)) featureEntries.push_back(std::move(sprite));
    }
    ok = ok && writeArchive(root + "Assets/Features/Nature.xcr", featureEntries);
    ok = ok && writeText(root + "Assets/Features/Nature.en", featurePackXml("Nature", features));

    // The ground: seven terrain types with their tilesets (demo_terrain.h).
    ok = ok && writeDemoTerrain(installFolder);

    // The missiles demo archers and towers shoot, the sparks and blasts of their impacts, and the
    // effects of buildings (flames, collapse, rubble, conversion, foundations), with sprites.
    std::vector<ArchiveEntrySource> effectEntries;
    for (const char* code : {"EMA0", "EMS0"}) {
        // The vector is a local of its own because its elements are moved out into the effect list
        // and it is then dropped.
        std::vector<ArchiveEntrySource> files = demoMissileSpriteEntries(code);
        std::move(files.begin(), files.end(), std::back_inserter(effectEntries));
    }
    for (const char* code : {"EMX0", "EMX1"}) {
        std::vector<ArchiveEntrySource> files = demoImpactSpriteEntries(code);
        std::move(files.begin(), files.end(), std::back_inserter(effectEntries));
    }
    // These pairs become the pack list and are separate from the sprite files in effectEntries. An
    // effect added below normally needs both a line here and its files in the archive.
    std::vector<std::pair<std::string, std::string>> effects = {{"Missile", "EMA0"}, {"Effect", "EDTH"}, {"Missile", "EMS0"},
                                                                {"Effect", "EDB0"},   {"Effect", "EMX0"}, {"Effect", "EMX1"}};
    // The overlays' boxes, digits and information box (their files come with the overlays).
    for (const std::string& code : demoOverlaySpriteCodes()) effects.push_back({"Effect", code});
    for (ArchiveEntrySource& sprite : demoItemSpriteEntries()) effectEntries.push_back(std::move(sprite));
    for (const std::string& effect : demoBuildingEffectCodes()) {
        // "EDB0" is already in the list above, so it is skipped here to avoid a second line; its
        // sprites are still added below.
        if (effect != "EDB0") effects.push_back({"Effect", effect});
        for (ArchiveEntrySource& sprite : demoBuildingEffectEntries(effect)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& effect : demoEffectSpriteCodes()) {
        effects.push_back({"Effect", effect});
        for (ArchiveEntrySource& sprite : demoEffectSpriteEntries(effect)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : demoParticleSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : demoParticleSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    // The message lines' boxes and the order lines' marker.
    for (const std::string& code : demoMessageLineSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : demoMessageLineSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : demoOrderMarkerSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : demoOrderMarkerSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    // The popup windows' backgrounds and buttons.
    for (const std::string& code : gameMenuSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : gameMenuSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : demoPopupSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : demoPopupSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : productionWindowSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : productionWindowSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : shopWindowSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : shopWindowSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    for (const std::string& code : inventoryWindowSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : inventoryWindowSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    // The item pictures go into the archive only, without a line in the pack list. The fog
    // pictures and the editor's markers further down are handled the same way.
    for (ArchiveEntrySource& sprite : itemPictureEntries()) effectEntries.push_back(std::move(sprite));
    // The level-up windows' backgrounds.
    for (const std::string& code : demoLevelUpWindowSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : demoLevelUpWindowSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    // The tribute window's background and the pick list's strip.
    for (const std::string& code : tributePickListSpriteCodes()) {
        effects.push_back({"Effect", code});
        for (ArchiveEntrySource& sprite : tributePickListSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    }
    // The soft edges of the fog of war and the hidden map.
    for (ArchiveEntrySource& picture : fogPictureEntries()) effectEntries.push_back(std::move(picture));
    // The scenario editor's start, event and action point markers.
    for (const std::string& code : editorMarkerSpriteCodes())
        for (ArchiveEntrySource& sprite : editorMarkerSpriteEntries(code)) effectEntries.push_back(std::move(sprite));
    // Written after the last sprites have been moved in, as the vector has to be complete. The
    // archive and the list must come from the same run to match.
    ok = ok && writeArchive(root + "Assets/Effects/Effects1.xcr", effectEntries);
    ok = ok && writeText(root + "Assets/Effects/Effects1.en", effectPackXml(effects));

    // The texts go into the language folder as loose files, not into an archive.
    ok = ok && writeText(root + "English/Help.cfg", helpCfg());
    ok = ok && writeText(root + "English/Names35.cfg", namesCfg());
    return ok;
}

}  // namespace datakit
