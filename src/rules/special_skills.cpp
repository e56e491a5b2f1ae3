// Special skills, spell knowledge and the small rule tables.
#include "rules/special_skills.h"

#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/text_fitting.h"
#include "game/game_rules_state.h"
#include "platform/files.h"
#include "rules/help_texts.h"
#include "rules/hero_record.h"
#include "rules/hero_skills.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "rules/text_field.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rules {

namespace {

// A row's position is the index specialSkill takes and the number in its "[SPECL_HEAD_nnn]"
// section, so rows can't be moved. Ids aren't unique: 37 and 38 recur for each of the sixteen
// schools, and group tells those rows apart. raceSkill is 1 for the heritage rows and 0 for the
// others.
struct BuiltInSkill {
    const char* name;
    int32_t raceSkill;
    int32_t level;
    int32_t group;
    int32_t id;
};

// The built-in special skills: per spell school a mastery (id 37) and grandmastery (id 38), one
// heritage skill per race (ids 1-20, group = race), then the general skills (ids 21-36 and
// 39-86, levels 1-3, groups 100 upward by tens).
const BuiltInSkill kBuiltInSkills[kSpecialSkillCount] = {
    {"Healing Mastery", 0, 1, 1, 37},
    {"Healing Grandmastery", 0, 2, 1, 38},
    {"Summoning Mastery", 0, 1, 2, 37},
    {"Summoning Grandmastery", 0, 2, 2, 38},
    {"Nature Mastery", 0, 1, 3, 37},
    {"Nature Grandmastery", 0, 2, 3, 38},
    {"Illusion Mastery", 0, 1, 4, 37},
    {"Illusion Grandmastery", 0, 2, 4, 38},
    {"Necromancy Mastery", 0, 1, 5, 37},
    {"Necromancy Grandmastery", 0, 2, 5, 38},
    {"Pyromancy Mastery", 0, 1, 6, 37},
    {"Pyromancy Grandmastery", 0, 2, 6, 38},
    {"Alchemy Mastery", 0, 1, 7, 37},
    {"Alchemy Grandmastery", 0, 2, 7, 38},
    {"Rune Mastery", 0, 1, 8, 37},
    {"Rune Grandmastery", 0, 2, 8, 38},
    {"Ice Mastery", 0, 1, 9, 37},
    {"Ice Grandmastery", 0, 2, 9, 38},
    {"Chaos Mastery", 0, 1, 10, 37},
    {"Chaos Grandmastery", 0, 2, 10, 38},
    {"Poison Mastery", 0, 1, 11, 37},
    {"Poison Grandmastery", 0, 2, 11, 38},
    {"Divination Mastery", 0, 1, 12, 37},
    {"Divination Grandmastery", 0, 2, 12, 38},
    {"Arcane Mastery", 0, 1, 13, 37},
    {"Arcane Grandmastery", 0, 2, 13, 38},
    {"Time Mastery", 0, 1, 14, 37},
    {"Time Grandmastery", 0, 2, 14, 38},
    {"Goblin Mastery", 0, 1, 15, 37},
    {"Goblin Grandmastery", 0, 2, 15, 38},
    {"Dwarf Mastery", 0, 1, 16, 37},
    {"Dwarf Grandmastery", 0, 2, 16, 38},
    {"Race Heritage 0", 1, 1, 0, 1},
    {"Race Heritage 1", 1, 1, 1, 2},
    {"Race Heritage 2", 1, 1, 2, 3},
    {"Race Heritage 3", 1, 1, 3, 4},
    {"Race Heritage 4", 1, 1, 4, 5},
    {"Race Heritage 5", 1, 1, 5, 6},
    {"Race Heritage 6", 1, 1, 6, 7},
    {"Race Heritage 7", 1, 1, 7, 8},
    {"Race Heritage 8", 1, 1, 8, 9},
    {"Race Heritage 9", 1, 1, 9, 10},
    {"Race Heritage 10", 1, 1, 10, 11},
    {"Race Heritage 11", 1, 1, 11, 12},
    {"Race Heritage 12", 1, 1, 12, 13},
    {"Race Heritage 13", 1, 1, 13, 14},
    {"Race Heritage 14", 1, 1, 14, 15},
    {"Race Heritage 15", 1, 1, 15, 16},
    {"Race Heritage 16", 1, 1, 16, 17},
    {"Race Heritage 17", 1, 1, 17, 18},
    {"Race Heritage 18", 1, 1, 18, 19},
    {"Race Heritage 19", 1, 1, 19, 20},
    {"Leadership", 0, 1, 100, 21},
    {"Tactics", 0, 2, 100, 22},
    {"Logistics", 0, 3, 100, 23},
    {"Scouting", 0, 1, 100, 24},
    {"Diplomacy", 0, 2, 100, 25},
    {"Trade", 0, 3, 100, 26},
    {"Engineering", 0, 1, 100, 27},
    {"Fortification", 0, 2, 100, 28},
    {"Siegecraft", 0, 3, 100, 29},
    {"Archery", 0, 1, 100, 30},
    {"Swordplay", 0, 2, 101, 31},
    {"Horsemanship", 0, 3, 101, 32},
    {"Pathfinding", 0, 1, 101, 33},
    {"Herbalism", 0, 2, 101, 34},
    {"Lore", 0, 3, 101, 35},
    {"Meditation", 0, 1, 101, 36},
    {"Willpower", 0, 2, 101, 39},
    {"Stealth", 0, 3, 101, 40},
    {"Tracking", 0, 1, 101, 41},
    {"Command", 0, 2, 101, 42},
    {"Rally", 0, 3, 102, 43},
    {"Endurance", 0, 1, 102, 44},
    {"Vigilance", 0, 2, 102, 45},
    {"Inspiration", 0, 3, 102, 46},
    {"Bargaining", 0, 1, 102, 47},
    {"Masonry", 0, 2, 102, 48},
    {"Forestry", 0, 3, 102, 49},
    {"Mining", 0, 1, 102, 50},
    {"Smithing", 0, 2, 102, 51},
    {"Alchemy Lore", 0, 3, 102, 52},
    {"Beast Taming", 0, 1, 103, 53},
    {"Navigation", 0, 2, 103, 54},
    {"Recruiting", 0, 3, 103, 55},
    {"Drill", 0, 1, 103, 56},
    {"Ambush", 0, 2, 103, 57},
    {"Counter Magic", 0, 3, 103, 58},
    {"Fire Ward", 0, 1, 103, 59},
    {"Frost Ward", 0, 2, 103, 60},
    {"Storm Ward", 0, 3, 103, 61},
    {"Spirit Ward", 0, 1, 103, 62},
    {"Vampire Slayer", 0, 2, 104, 63},
    {"Giant Slayer", 0, 3, 104, 64},
    {"Demon Slayer", 0, 1, 104, 65},
    {"Dragon Slayer", 0, 2, 104, 66},
    {"Undead Slayer", 0, 3, 104, 67},
    {"Troll Slayer", 0, 1, 104, 68},
    {"Beast Slayer", 0, 2, 104, 69},
    {"Orc Slayer", 0, 3, 104, 70},
    {"Elf Bane", 0, 1, 104, 71},
    {"Dwarf Bane", 0, 2, 104, 72},
    {"Goblin Bane", 0, 3, 105, 73},
    {"Mage Hunter", 0, 1, 105, 74},
    {"Tower Breaker", 0, 2, 105, 75},
    {"Sapper", 0, 3, 105, 76},
    {"First Aid", 0, 1, 105, 77},
    {"Regeneration", 0, 2, 105, 78},
    {"Mana Flow", 0, 3, 105, 79},
    {"Spell Focus", 0, 1, 105, 80},
    {"Arcane Shield", 0, 2, 105, 81},
    {"Sure Strike", 0, 3, 105, 82},
    {"Deathblow", 0, 1, 106, 83},
    {"Parry", 0, 2, 106, 84},
    {"Riposte", 0, 3, 106, 85},
    {"Shield Wall", 0, 1, 106, 86},
};

// Overwrites names as well as numbers, which is how resetSpecialSkills drops names read from a
// file.
void fillBuiltIn(SpecialSkill* table) {
    for (int i = 0; i < kSpecialSkillCount; ++i) {
        const BuiltInSkill& skill = kBuiltInSkills[i];
        copyTextField(table[i].name, sizeof table[i].name, skill.name);
        table[i].raceSkill = skill.raceSkill;
        table[i].level = skill.level;
        table[i].group = skill.group;
        table[i].id = skill.id;
    }
}

SpecialSkill* skillTable() {
    static SpecialSkill table[kSpecialSkillCount];
    // A static initialiser runs once, on the first call, so names loaded later stay in place; the
    // comma expression only supplies a value to initialise with.
    static const bool filled = (fillBuiltIn(table), true);
    (void)filled;
    return table;
}

constexpr int kRatingSteps[21] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7};
// Covers values 6 to 29, entry 0 being value 6; conversionTimeOf handles the rest by formula.
constexpr int kConversionTimes[24] = {45, 42, 39, 36, 33, 32, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13};
constexpr int16_t kLevelBonus[10] = {0, 5, 10, 20, 30, 40, 50, 60, 80, 100};
constexpr int kHelpLineWidth = 268;
constexpr int kHelpFont = 2;

}  // namespace

const SpecialSkill* specialSkill(int index) {
    if (index < 0 || index >= kSpecialSkillCount) return nullptr;
    return &skillTable()[index];
}

void resetSpecialSkills() { fillBuiltIn(skillTable()); }

// Replaces names only; levels, groups and ids stay built in. A section or line that isn't found
// leaves that row's present name, and false means just that the file didn't open. Row 7 reads the
// line after "[SPECL_HEAD_007]".
bool loadSpecialSkillsFrom(const std::string& path) {
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "r");
    if (!file) return false;
    char key[32];
    char line[core::kCfgLineSize];
    for (int i = 0; i < kSpecialSkillCount; ++i) {
        std::snprintf(key, sizeof key, "[SPECL_HEAD_%03d]", i);
        if (!core::seekCfgSection(file.get(), key) || !core::readCfgLine(file.get(), line)) continue;
        copyTextField(skillTable()[i].name, kSpecialSkillNameSize, line);
    }
    return true;
}

void loadSpecialSkills() { loadSpecialSkillsFrom(std::string(core::languageSelection().folder) + "Skills.cfg"); }

SideSpecialSkills& sideSpecialSkills(int player) {
    static SideSpecialSkills table[kRulePlayers];
    static SideSpecialSkills scratch;
    // An invalid player gets a freshly cleared entry, so callers can use the reference unchecked,
    // and writes to it are gone at the next such call.
    if (!validPlayer(player)) return scratch = SideSpecialSkills{};
    return table[player];
}

// The local player's choices come from the current hero, other players' from sideSpecialSkills.
// Matching is by id, so asking for 37 is met by a mastery of any school. With heroMustLive, a hero
// below 1 hit point counts as having no skills.
bool hasSpecialSkill(int player, int skillId, bool heroMustLive) {
    if (!validPlayer(player)) return false;
    if (heroMustLive && ruleServices().heroHitPoints(player) < 1) return false;
    const bool local = player == game::rulesLocalPlayer();
    for (int slot = 0; slot < kSpecialSkillSlots; ++slot) {
        int index;
        if (local) {
            if (!currentHero().specialSkillChosen(slot)) continue;
            index = currentHero().specialSkill(slot);
        } else {
            if (!sideSpecialSkills(player).active[slot]) continue;
            index = sideSpecialSkills(player).index[slot];
        }
        const SpecialSkill* skill = specialSkill(index);
        if (skill && skill->id == skillId) return true;
    }
    return false;
}

// A reference, so that callers can change the bonus castingChance adds; for an invalid player it
// refers to a scratch value.
int16_t& castingBonus(int player) {
    static int16_t bonus[kRulePlayers] = {};
    static int16_t scratch = 0;
    if (!validPlayer(player)) return scratch = 0;
    return bonus[player];
}

bool castingChance(int player, int schoolLevel, int spellId, int16_t& count, int16_t& percent, int heroCastingValue) {
    count = 0;
    percent = 0;
    if (!validPlayer(player) || ruleServices().heroHitPoints(player) < 1) return false;
    // The last digit of the spell id is its rank within the school. Below level 10 the rank must
    // be lower than the level; from level 10 up the check passes for all ranks.
    const int rank = spellId % 10;
    if (rank >= schoolLevel) return false;
    // Each full ten levels give one count, and the remainder gives one more to the lower ranks:
    // level 13 gives count 2 at rank 2 (3 > 2) and count 1 at rank 4.
    count = static_cast<int16_t>(schoolLevel % 10 > rank ? schoolLevel / 10 + 1 : schoolLevel / 10);
    // Each count costs 50, so count 1 starts at 50 and count 2 at 0 before the bonuses. The result
    // is capped at 100 but has no lower limit, so true can come with a percent of 0 or less.
    int chance = 100 - 50 * count + sideAttributeBonus(player, 11, 0) + heroCastingValue + castingBonus(player);
    if (ruleServices().isComputerPlayer(player)) chance += 50;
    percent = static_cast<int16_t>(std::min(chance, 100));
    return true;
}

// Same tens and remainder scheme as castingChance. Spell 25 is school 2, rank 5; at level 16 the
// test 5 < 6 holds and the tier is 1 + 1 = 2. Level 0 gives tier 0. Players other than the local
// one get 1 whatever their levels.
int16_t knownSpellTier(int player, int spellId) {
    if (player != game::rulesLocalPlayer() || !validPlayer(player)) return 1;
    const int school = spellId / 10;
    if (school < 0 || school >= SideHeroRecord::kSchools) return 0;
    const int level = sideHeroRecord(player).spellSchools[school];
    const int rank = spellId % 10;
    return static_cast<int16_t>(rank < level % 10 ? level / 10 + 1 : level / 10);
}

// Text numbers run from 177 to 184: value 16 has step 6 and gives 183.
int ratingTextNumber(int value) { return 177 + kRatingSteps[std::clamp(value, 0, 20)]; }
const char* ratingText(int value) { return core::gameText(ratingTextNumber(value)); }

// Falls as value rises: 45 up to value 6, then the table down to 13 at 29, then 12 at 30 and one
// less for each further ten, ending at 6 from 90 on.
int conversionTimeOf(int value) {
    if (value <= 5) return 45;
    value = std::min(value, 99);
    if (value < 30) return kConversionTimes[value - 6];
    return 12 - (value - 30) / 10;
}

// Grows by one for every five values at first: 1-5 give 4, 21-25 give 8. From 26 on each value
// adds one, 26 giving 9 and 30 giving 13, the cap.
int conversionRadiusOf(int value) {
    if (value < 0) return 3;
    value = std::min(value, 30);
    if (value == 0) return 3;
    if (value <= 25) return 4 + (value - 1) / 5;
    return value - 17;
}

// Levels from 10 up stay at the last table value, 100; level 4 gives 30.
int16_t upgradeLevelBonus(int level) {
    if (level < 0) return 0;
    return level < 10 ? kLevelBonus[level] : 100;
}

int retinueCapacity(int attributeValue) { return attributeBonus(0, 0, 0, attributeValue, 14, 0); }

void typeHelpLines(TypeCode code, char* name, char* line1, char* line2, char* line3, size_t size) {
    char scratch[4][256];
    // A null output is pointed at a scratch buffer instead of being skipped, so the text falls on
    // the same lines whichever outputs the caller asks for.
    char* out[4] = {name ? name : scratch[0], line1 ? line1 : scratch[1], line2 ? line2 : scratch[2], line3 ? line3 : scratch[3]};
    const size_t sizes[4] = {name ? size : sizeof scratch[0], line1 ? size : sizeof scratch[1], line2 ? size : sizeof scratch[2],
                             line3 ? size : sizeof scratch[3]};
    for (int i = 0; i < 4; ++i)
        if (sizes[i] > 0) out[i][0] = '\0';
    if (sizes[0] > 0) tooltipLine(code, out[0], sizes[0]);
    char text[1024];
    int next = 1;
    // The description goes first and the requirements take what is left of the three lines: two
    // description lines leave one, three leave none. An empty wrapped line ends a part.
    for (int part = 0; part < 2 && next < 4; ++part) {
        const bool found = part == 0 ? helpDescription(code, text, sizeof text) : helpRequirements(code, text, sizeof text);
        if (!found || text[0] == '\0') continue;
        core::WrappedLines lines = {};
        core::wrapText(text, kHelpFont, kHelpLineWidth, core::kWrapLineCount, false, lines);
        for (int l = 0; l < core::kWrapLineCount && next < 4 && lines[l][0] != '\0'; ++l, ++next)
            copyTextField(out[next], sizes[next], lines[l]);
    }
}

// The grid is two rows of slots / 2 columns holding unit indices, -1 for a free cell; the result
// is the number of columns used. Sizes {1, 5, 2} in 12 slots: unit 1 takes columns 0-1 and unit 2
// column 2, both in two rows, unit 0 takes column 3 of the first row, and the result is 4.
int seatLayout(int count, const int16_t* unitSizes, int slots, int16_t* grid) {
    if (!grid || slots < 2) return 0;
    const int half = slots / 2;
    std::fill(grid, grid + slots, int16_t{-1});
    int16_t* row0 = grid;
    int16_t* row1 = grid + half;
    int used = 0;
    auto firstFree = [&](int from) {
        while (from < half && row0[from] >= 0) ++from;
        return from;
    };
    // Widest units go first, while adjacent columns are still free: sizes above 3 fill two columns
    // in both rows, size 2 one column in both rows, sizes 0 and 1 a single cell of the first row.
    for (int pass = 0; pass < 3; ++pass) {
        for (int u = 0; u < count && unitSizes; ++u) {
            const int size = unitSizes[u];
            const bool big = size > 3, tall = size == 2, small = size == 0 || size == 1;
            if (pass == 0 ? !big : pass == 1 ? !tall : !small) continue;
            const int at = firstFree(0);
            const int width = big ? 2 : 1;
            // A unit that doesn't fit is left out but later ones are still tried: with three
            // columns a second big unit is skipped, yet a tall one can take column 2.
            if (at + width > half) continue;
            for (int w = 0; w < width; ++w) {
                row0[at + w] = static_cast<int16_t>(u);
                if (!small) row1[at + w] = static_cast<int16_t>(u);
            }
            used = std::max(used, at + width);
        }
    }
    return used;
}

}  // namespace rules
