/*
 * Builds hero records in memory and stores them as archives, together with the demo installation's
 * items, mercenaries and naming sets. readyMadeHero gives a level 1 record, which demoHero and
 * demoVeteranHero then overwrite in part, the veteran also with retinue and fallen units laid
 * straight into the raw bytes. writeHeroArchive turns records into coded entries plus the name
 * index that lists them. writeDemoItemsAndHeroes runs the demo writers in order under one ok flag:
 * the first failure stops the later writes, and what was written before it is left in place.
 */
#include "datakit/hero_file_writer.h"

#include "datakit/archive_writer.h"
#include "datakit/items_writer.h"
#include "datakit/mercenaries_writer.h"
#include "datakit/naming_set_writer.h"
#include "frontend/new_hero_record.h"
#include "platform/files.h"
#include "rules/hero_files.h"
#include "rules/hero_revision.h"
#include "rules/naming_sets.h"
#include "rules/type_code.h"
#include "world/unit_stats.h"
#include "world/experience.h"

#include <cstring>
#include <vector>

namespace datakit {

// Sets the fields by fixed offsets and setters, starting from a default record. Callers may
// replace the values afterwards, as the demo heroes do with level and experience. Skill slots 0-2
// are taken here, so further skills start at slot 3.
rules::HeroRecord readyMadeHero(const char* name, int16_t race, int16_t heroClass, uint32_t key,
                                const int32_t (&attributes)[4]) {
    rules::HeroRecord hero;
    hero.put32(0, 2);  // record version
    hero.setName(name);
    // Copies the raw name field, padding included, so it has to follow setName. A later setName on
    // the record would leave this second copy with the old name.
    std::memcpy(hero.raw + 8, hero.raw + rules::HeroRecord::kNameOffset, rules::HeroRecord::kNameSize);  // file name
    hero.setRace(race);
    hero.setHeroClass(heroClass);
    // The hero's figure on the map and its voices, as the new hero screen gives them.
    hero.setHeroTypeCode(frontend::heroUnitTypeForRace(race));
    hero.setUnitCode(frontend::raceVoiceSetCode(race));
    hero.setLevel(1);
    hero.put32(60, 10);  // experience of the next level
    // Eight 16-bit hotkeys at offsets 384, 386 and so on to 398; -1 is the unset value.
    for (int i = 0; i < 8; ++i) hero.put16(384 + 2 * i, -1);
    hero.raw[400] = 4;
    hero.setHeroKey(key);
    for (int a = 0; a < 4; ++a) hero.setAttribute(a, attributes[a]);
    hero.setSkill(0, {1, 1, 1});
    hero.setSkill(1, {2, 1, 1});
    hero.setSkill(2, {10, 2, 0});
    return hero;
}

std::vector<uint8_t> heroNameIndexBytes(const std::vector<std::string>& entryNames) {
    rules::HeroNameIndex index;
    index.names = entryNames;
    return index.encode();
}

// The index is built from the very names the entries carry, in the same order, so the two cannot
// drift apart. An empty list still gives an archive, holding an index without names.
bool writeHeroArchive(const std::string& path, const std::vector<rules::HeroRecord>& heroes) {
    std::vector<ArchiveEntrySource> entries;
    std::vector<std::string> names;
    for (const rules::HeroRecord& hero : heroes) {
        ArchiveEntrySource entry;
        entry.name = rules::heroEntryName(hero.name());
        const auto bytes = hero.bytes();
        entry.data.assign(bytes.begin(), bytes.end());
        entry.coded = true;
        // The name is copied before the entry is moved on the next line, since a moved-from entry
        // no longer has a dependable name.
        names.push_back(entry.name);
        entries.push_back(std::move(entry));
    }
    ArchiveEntrySource index;
    index.name = "data.dat";
    index.data = heroNameIndexBytes(names);
    index.coded = true;
    entries.push_back(std::move(index));
    return writeArchive(path, entries);
}

namespace {

// Turns the table into item specs. A row's place is the item's number, and the sets, the set tiers
// and the extra power below refer to items by that number, so new rows belong at the end.
std::vector<ItemSpec> demoItems() {
    struct Row {
        const char* name;
        int iconRow;
        const char* level;
        int rarity;
        const char* power;
        int data;
        int level2;
    };
    // Classes (icon rows) 0-10 spread over the worn slots; items 2, 7, 8, 9 and 15 are the ones
    // computer heroes receive by name.
    static constexpr Row kRows[] = {
        {"Short Sword", 0, "minor", 60, "combat", 2, 0},        {"Iron Mace", 1, "minor", 50, "crushing", 3, 0},
        {"Leather Cap", 2, "minor", 60, "armor", 1, 0},          {"Iron Helm", 3, "lesser", 40, "armor", 2, 0},
        {"Padded Vest", 4, "minor", 50, "armor", 2, 0},          {"Copper Ring", 5, "minor", 40, "mana regen", 1, 0},
        {"Oak Shield", 6, "lesser", 30, "armor", 3, 0},          {"Wardstone", 7, "greater", 20, "magic resistance", 10, 0},
        {"Sunblade", 0, "artifact", 5, "fire", 8, 0},            {"Crown of Ash", 3, "artifact", 5, "hero skill", 10, 2},
        {"Travel Boots", 8, "lesser", 30, "speed", 1, 0},        {"Silver Amulet", 9, "lesser", 30, "resistance", 5, 0},
        {"Bone Charm", 10, "minor", 40, "life regen", 1, 0},     {"Cursed Dagger", 0, "cursed", 10, "combat", -2, 0},
        {"Healer's Ring", 5, "greater", 15, "hero skill", 2, 1}, {"Dragon Helm", 3, "artifact", 4, "armor", 6, 0},
        {"Hunting Bow", 1, "lesser", 35, "piercing", 3, 0},      {"Chain Shirt", 4, "lesser", 35, "armor", 4, 0},
        {"Frost Ring", 5, "greater", 15, "cold resistance", 20, 0}, {"Spiked Shield", 6, "greater", 15, "slashing", 2, 0},
        {"Merchant's Seal", 9, "greater", 10, "discount", 25, 0}, {"Rune Stone", 7, "lesser", 25, "spell range", 1, 0},
        {"Swift Boots", 8, "greater", 15, "speed attack", 1, 0}, {"Old Coin", 11, "minor", 20, "none", 0, 0},
        {"Guard's Blade", 0, "set", 8, "combat", 3, 0},          {"Guard's Helm", 3, "set", 8, "armor", 3, 0},
        {"Guard's Shield", 6, "set", 8, "armor", 3, 0},          {"Mage's Staff", 1, "set", 8, "spell casting", 2, 0},
        {"Mage's Hood", 2, "set", 8, "mana discount", 5, 0},     {"Mage's Robe", 4, "set", 8, "magic", 4, 0},
        {"Wolf Pelt", 4, "minor", 40, "cold resistance", 5, 0},  {"Vision Lens", 9, "lesser", 20, "vision", 2, 0},
        // Items 33-39 complete the four tiers of five (items 20-39) that a conjuring spell offers;
        // with rarity 0 they are never found or sold at random.
        {"Ember Charm", 10, "minor", 0, "life regen", 2, 0},     {"Spell Ring", 5, "lesser", 0, "mana regen", 2, 0},
        {"Warding Cloak", 4, "lesser", 0, "magic resistance", 15, 0}, {"War Gauntlet", 1, "greater", 0, "combat", 4, 0},
        {"Star Amulet", 9, "greater", 0, "resistance", 10, 0},   {"Tower Shield", 6, "greater", 0, "armor", 5, 0},
        {"Seer's Lens", 9, "greater", 0, "vision", 3, 0},
    };
    std::vector<ItemSpec> items;
    int column = 0;
    for (const Row& row : kRows) {
        ItemSpec item;
        item.name = row.name;
        item.description = std::string("A ") + row.name + " of the demo set.";
        item.iconRow = row.iconRow;
        // The column runs on through the whole table and wraps after eight, whatever the icon row:
        // the ninth item is back in column 0.
        item.iconColumn = column++ % 8;
        // Uses the counter already raised on the line before, so the first item is worth 10 + 5 *
        // 1 = 15 and the ninth 10 + 5 * 9 = 55.
        item.value = 10 + 5 * column;
        item.rarity = row.rarity;
        item.level = row.level;
        item.powers.push_back({0, row.power, row.data, row.level2, 0, ""});
        items.push_back(item);
    }
    // Index 8 counts from 0 and is the Sunblade, which gets this as a second power beside its fire
    // power. Inserting a row above it would hand the spell to another item.
    items[8].powers.push_back({1, "cast spell", 0, 1, 10, ""});
    return items;
}

// Members are numbered from 1, unlike the vector index: 25, 26 and 27 are the rows at index 24-26
// (Guard's Blade, Helm and Shield), and 28-30 are the Mage's Staff, Hood and Robe.
std::vector<ItemSetSpec> demoItemSets() {
    return {
        {"Guard's Panoply", {0, "armor", 5, 0, 0, ""}, {25, 26, 27}},
        {"Mage's Regalia", {0, "mana regen", 3, 0, 0, ""}, {28, 29, 30}},
    };
}

std::vector<MercenarySpec> demoMercenaries() {
    return {
        {"Hill Spears", 120, 50, 0, 0, {{"AHSX", 6, 1, "", "Spearmen of the hills"}}},
        {"Grey Bows", 200, 30, 0, 1, {{"AHAX", 4, 2, "Grey Archers", "Longbow archers"}, {"AHSX", 2, 1, "", "Guards"}}},
        {"Iron Guard", 350, 15, 1, 2, {{"ADSX", 5, 3, "", "Dwarven guards"}}},
        {"Free Riders", 260, 25, -1, 1, {{"AHKX", 3, 2, "", "Riders"}, {"AHSX", 2, 1, "", "Squires"}, {"AHAX", 2, 1, "", "Scouts"}}},
    };
}

// Writes the same rules and name parts into the file of each naming set. After a failure the loop
// still runs on, but the ok test keeps it from writing more.
bool writeDemoNamingSets(const std::string& folder) {
    bool ok = platform::createFolder(folder);
    const std::vector<NamingRuleSpec> rules = {{40, {"[FIRST]"}}, {100, {"[FIRST]", "[LAST]"}}};
    const std::vector<NamingSectionSpec> sections = {
        {"[FIRST]", {"Al", "Bren", "Cor", "Dar", "Eld", "Fen"}},
        {"[LAST]", {"ric", "wyn", "mar", "dor", "ith"}},
    };
    for (int set = 0; set < rules::kNamingSets; ++set) {
        std::string file = rules::namingSetFile(set);
        // Drops the folder part up to the first backslash, as the folder is given by the caller.
        // Without a backslash find gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        file = file.substr(file.find('\\') + 1);
        ok = ok && writeNamingSet(folder + "/" + file, rules, sections);
    }
    return ok;
}

}  // namespace

namespace {

// Unit type rows of the demo's Army.cfg (the humans' footman and archer).
constexpr int16_t kFootmanRow = 1, kArcherRow = 2;
// The hero record's retinue fields, from the retinue's own offset: the retinue name 22 bytes
// before it, eight units of 152 bytes, then the hall's ten entries of 192 bytes.
constexpr int kRetinueNameBefore = 22, kRetinueUnitSize = 152, kFallenFrom = 8 * 152, kFallenSize = 192;

// Serialises the unit through writeUnitStats instead of copying the struct, so the record gets the
// stored layout and not the one in memory. The bytes go in without a bounds check: they must fit
// the 152 - 16 = 136 bytes left in a retinue place and the 192 - 52 = 140 left in a hall entry.
void putStats(rules::HeroRecord& hero, int at, int16_t type, int16_t level, const char* name) {
    world::UnitStats stats;
    stats.level = level;
    stats.pad8[0] = 2;
    stats.typeIndex = type;
    // Combat follows the level, so a level 5 footman gets 13 and a level 12 archer 20.
    stats.combat = static_cast<int16_t>(8 + level);
    world::setUnitName(stats, name);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeUnitStats(out, stats);
    std::memcpy(hero.raw + at, bytes.data(), bytes.size());
}

// Fills one retinue place; slot must be 0-7, because slot 8 would already land in the hall of the
// fallen. The type row and the four-letter code name the same unit in two forms and have to agree.
// Slot 4, for example, starts 4 * 152 = 608 bytes into the retinue.
void putMember(rules::HeroRecord& hero, int slot, int16_t type, const char* code, int16_t level, int16_t battles, const char* name) {
    const int at = rules::heroRevision().layout.retinue + slot * kRetinueUnitSize;
    hero.raw[at] = 1;
    hero.put16(at + 2, battles);
    hero.put32(at + 4, -1);
    hero.put16(at + 8, -1);
    hero.put32(at + 12, rules::makeTypeCode(code));
    putStats(hero, at + 16, type, level, name);
}

// Like putMember, but for the hall, which begins 8 * 152 = 1216 bytes after the retinue's offset;
// entry 1 thus starts at 1216 + 192 = 1408. The entry must be 0-9. The place name sits between the
// battle fields and the type code, which moves the code to 48 and the stats to 52.
void putFallen(rules::HeroRecord& hero, int entry, int16_t type, const char* code, int16_t level, int16_t battles,
               const char* name, const char* place) {
    const int at = rules::heroRevision().layout.retinue + kFallenFrom + entry * kFallenSize;
    hero.raw[at] = 1;
    hero.put16(at + 2, battles);
    hero.put32(at + 4, -1);
    // At most 39 characters from offset 8 end at 46, so byte 47 is left untouched before the type
    // code at 48. Shorter names are padded with zeros.
    std::strncpy(reinterpret_cast<char*>(hero.raw + at + 8), place, 39);
    hero.put32(at + 48, rules::makeTypeCode(code));
    putStats(hero, at + 52, type, level, name);
}

}  // namespace

// Raises a ready-made hero to the veteran's level, then writes the retinue name, members and
// fallen units at offsets taken from the current revision's layout.
rules::HeroRecord demoVeteranHero() {
    const int32_t attributes[4] = {14, 10, 9, kDemoVeteranFourthAttribute};
    rules::HeroRecord hero = readyMadeHero(kDemoVeteranName, 0, 0, 0x7C8D9EAFu, attributes);
    hero.setLevel(kDemoVeteranLevel);
    // Stands exactly on the threshold of its own level, and the next line sets that of the level
    // after it; both replace the level 1 values from readyMadeHero.
    hero.setExperience(rules::experienceForLevel(kDemoVeteranLevel));
    hero.setNextLevelExperience(rules::experienceForLevel(kDemoVeteranLevel + 1));
    hero.setValue348(9);
    hero.put32(rules::heroRevision().layout.value352, 6);
    std::strncpy(reinterpret_cast<char*>(hero.raw + rules::heroRevision().layout.retinue - kRetinueNameBefore), "Iron Company", 19);
    putMember(hero, 0, kFootmanRow, "AHFM", 5, 4, "Cato");
    putMember(hero, 1, kArcherRow, "AHAR", 12, 7, "Lysa");
    putMember(hero, 4, kFootmanRow, "AHFM", 2, 1, "Dorn");
    putFallen(hero, 0, kFootmanRow, "AHFM", 8, 6, "Brennus", "Greyford");
    putFallen(hero, 1, kArcherRow, "AHAR", 3, 2, "Ilse", "Random");  // the random map's name (interface string 83/0)
    return hero;
}

// Gives the hero unspent points and the pending mark together, and adds spell schools in slots
// 3-5: the first pair {2, 3} becomes skill code 10 + 2 = 12 at level 3, the second code 14 at
// level 12, the third code 17 at level 5.
rules::HeroRecord demoHero() {
    rules::HeroRecord hero = readyMadeHero(kDemoHeroName, 0, 0, 0x1A2B3C4Du, {12, 8, 5, 6});
    // Aldric starts with a level-up to spend, and a few kills short of the level after it.
    hero.setLevel(kDemoHeroLevel);
    hero.setNextLevelExperience(rules::experienceForLevel(kDemoHeroLevel + 1));
    // Reads back the threshold set just above, so the order matters: before that line the record
    // still holds the 10 of a new hero. The result is three points short of level 3.
    hero.setExperience(hero.nextLevelExperience() - kDemoHeroKillsToLevel);
    hero.setAttributePoints(kDemoHeroAttributePoints);
    hero.setSkillPoints(kDemoHeroSkillPoints);
    hero.setLevelUpPending(true);
    // Three spell schools for the spell book: Air (spells 20-22), Life (all ten, twice) and Light
    // (70-74).
    for (int i = 0; i < kDemoHeroSpellSchoolCount; ++i)
        hero.setSkill(3 + i, {10 + kDemoHeroSpellSchools[i][0], 1, static_cast<int16_t>(kDemoHeroSpellSchools[i][1])});
    return hero;
}

// Creates the folders before the archives that go into them; the naming sets' folder is made by
// their own writer. The && chain keeps the order and skips the rest after a failure.
bool writeDemoItemsAndHeroes(const std::string& installFolder) {
    bool ok = platform::createFolder(installFolder + "/English") && platform::createFolder(installFolder + "/Data");
    ok = ok && writeItemsArchive(installFolder + "/English/Items35.xcr", itemsXml(demoItems(), demoItemSets()));
    ok = ok && writeMercenariesArchive(installFolder + "/English/Mercenaries.xcr", mercenariesXml(demoMercenaries()));
    ok = ok && writeDemoNamingSets(installFolder + "/NamingSets");
    const int32_t seren[4] = {6, 8, 14, 5};
    // The order here is the order of the entries and of the name index: the hero with the waiting
    // level-up first, the veteran last.
    const std::vector<rules::HeroRecord> heroes = {demoHero(), readyMadeHero("Seren", 6, 10, 0x5E6F7A8Bu, seren),
                                                   demoVeteranHero()};
    return ok && writeHeroArchive(installFolder + "/Data/Data.xcr", heroes);
}

}  // namespace datakit
