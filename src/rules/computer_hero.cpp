/*
 * Builds a complete hero record for one side by settling level, race and class first and then
 * spending random rolls on points and gear. In a campaign, a map entry's choice of these outranks
 * the set-up's, which in turn outranks a fallback. The level drives much of what follows:
 * experience, attribute and skill points and the quality of the items. Race must be in the record
 * before type, name and unit code are chosen, since it is read back from there.
 */
#include "rules/computer_hero.h"

#include "core/dice.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "rules/battle_map.h"
#include "rules/campaign_answers.h"
#include "rules/hero_levels.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "rules/naming_sets.h"
#include "rules/new_hero_services.h"
#include "rules/side_hero_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace rules {

namespace {

struct RaceRow {
    const char* types[3];
    int namingSet;
};

constexpr RaceRow kRaceRows[20] = {
    {{"AHHX", "AHH0", "AHH3"}, 2},  {{"ADHX", "ADH1", "ADH2"}, 8},  {{"AUHX", "AUH2", "AUH3"}, 1},
    {{"AMHX", "AMH1", "AMHX"}, 12}, {{"ABHX", "ABH1", "ABH2"}, 1},  {{"AOHX", "AOH1", "AOHX"}, 1},
    {{"AEHX", "AFHX", "AWH1"}, 7},  {{"AWHX", "AWH1", "AFH1"}, 7},  {{"AKHX", "AKH1", "AUH3"}, 11},
    {{"AFHX", "AEHX", "AFH1"}, 15}, {{"AAHX", "ADH1", "ADH2"}, 8},  {{"AVHX", "AVH1", "AVHX"}, 1},
    {{"APHX", "AHHX", "APHX"}, 1},  {{"ALHX", "ALH1", "ALHX"}, 1},  {{"ARHX", "ARH1", "ARHX"}, 1},
    {{"AHH1", "AUH2", "AUH1"}, 1},  {{"AJHX", "AJH1", "AJH2"}, 1},  {{"AQHX", "AQH1", "AQH2"}, 1},
    {{"ACHX", "ACH1", "ACHX"}, 2},  {{"AIHX", "AIH1", "AIHX"}, 1},
};
constexpr RaceRow kOtherRace = {{"AVHX", "AVHX", "AVHX"}, 1};

// Indexed by a roll of ten: two in ten heroes get no treasure, five get one, two get two and one
// gets three.
constexpr int kPackTreasureCount[10] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 3};
constexpr int kWornItemCount[10] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 4};
// Pairs of roll limit and item index: a roll of 1 to 100 must exceed the limit, so 95 means a 5
// percent chance.
constexpr int kSpecialItems[7][2] = {{95, 8}, {90, 9}, {85, 15}, {80, 7}, {75, 244}, {70, 245}, {65, 249}};

const RaceRow& raceRow(int race) {
    // Without threeHeroTypes, rows 16 to 19 are out of reach and those races get kOtherRace.
    const int races = heroRevision().threeHeroTypes ? 20 : 16;
    return race >= 0 && race < races ? kRaceRows[race] : kOtherRace;
}

int d(int sides) { return core::rollDice(1, static_cast<int16_t>(std::clamp(sides, 0, 32767)), 0); }
int16_t die16(int sides) { return static_cast<int16_t>(std::clamp(sides, 0, 32767)); }

int automaticLevel(int side) {
    int level = 3;
    for (int s = 0; s <= 6; ++s) {
        if (game::playerHeader(s).active != 1 || game::isComputerSlot(s)) continue;
        const int heroLevel = s == game::localPlayer() ? static_cast<int16_t>(currentHero().level())
                                                           : sideHeroRecord(s).level;
        level = std::max(level, heroLevel);
    }
    const core::AdvancedOptions& options = core::advancedOptions();
    if (options.tournamentMode) {
        // The tournament value replaces the level outright and skips both the random shift and the
        // aiLevel cut.
        level = options.tournamentModePoints;
    } else {
        // Shifts the level by up to 2 either way. The cut below then turns 12 into 4 at aiLevel 1
        // and into 8 at aiLevel 2.
        if (d(2) == 2) level -= d(3) - 1;
        else level += d(3) - 1;
        switch (game::playerHeader(side).aiLevel) {
            case 1: level = level / 3; break;
            case 2: level = 2 * level / 3; break;
            default: break;
        }
    }
    return std::max(level, 1);
}

int heroLevel(int side, bool campaignMode, bool hasEntry, const BattleMapHero& entry) {
    int level = 0;
    bool fromMap = false;
    if (campaignMode && hasEntry && entry.levelSwitch && entry.level >= 1) {
        level = entry.level;
        fromMap = true;
    } else if (game::setupPlayerEntry(side).heroLevel >= 1) {
        level = game::setupPlayerEntry(side).heroLevel;
    } else {
        level = automaticLevel(side);
    }
    // Raises a lower level to 100 but leaves a level given by the map alone; the victory condition
    // on the next line overrides even that.
    if (!fromMap && core::advancedOptions().iAmTheGreatest && level <= 100) level = 100;
    if (game::setupRoomGameOptions().victoryCondition == 10) level = 100;
    if (hasEntry && entry.levelBonusSwitch) level += entry.levelBonus;
    if (campaignMode) {
        const int difficulty = campaignDifficulty();
        // Applied after the map's bonus: difficulty 0 halves the level, 1 keeps it and 2 adds 4.
        if (difficulty == 0) level /= 2;
        else if (difficulty == 2 || difficulty == 3) level += 2 * difficulty;
    }
    return std::clamp(level, 1, 32767);
}

void shareAttributePoints(HeroRecord& hero, int points) {
    int order[4] = {0, 1, 2, 3};
    // Ranks are fixed from the starting values, ties keeping index order; each point then goes to
    // the highest with 4 chances in 10, to the others with 3, 2 and 1.
    std::stable_sort(order, order + 4, [&](int a, int b) { return hero.attribute(a) > hero.attribute(b); });
    for (int p = 0; p < points; ++p) {
        const int roll = d(10);
        const int rank = roll <= 4 ? 0 : roll <= 7 ? 1 : roll <= 9 ? 2 : 3;
        hero.setAttribute(order[rank], hero.attribute(order[rank]) + 1);
    }
}

void shareSkillPoints(HeroRecord& hero, int level) {
    struct Candidate {
        int slot, gap, base, priority;
    };
    std::vector<Candidate> candidates;
    for (int s = 0; s < HeroRecord::kSkillSlots; ++s) {
        const SkillSlot slot = hero.skill(s);
        if (slot.code == 0 || slot.requiredLevel >= level) continue;
        int priority = d(50) + slot.requiredLevel;
        // The added 50 pulls codes 10-21 and 23-25 towards the front of the spending order, while
        // 0 sends code 22 towards the back.
        if ((slot.code >= 10 && slot.code <= 21) || (slot.code >= 23 && slot.code <= 25)) priority += 50;
        else if (slot.code == 55) priority += 25;
        else if (slot.code == 22) priority = 0;
        candidates.push_back({s, level - slot.requiredLevel + 1, slot.level, priority});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
    int points = level - 1;
    for (const Candidate& c : candidates) {
        // Two dice of half the smaller of gap and points cannot sum past either. At level 20 a
        // skill requiring 5 has gap 16 and, with 19 points to spend, gets 2 to 16.
        const int extra = core::rollDice(2, die16(std::min(c.gap, points) / 2), 0);
        SkillSlot slot = hero.skill(c.slot);
        slot.level = static_cast<int16_t>(c.base + extra);
        hero.setSkill(c.slot, slot);
        points -= extra;
    }
    if (points > 0 && !candidates.empty()) {
        SkillSlot slot = hero.skill(candidates.front().slot);
        slot.level = static_cast<int16_t>(slot.level + points);
        hero.setSkill(candidates.front().slot, slot);
    }
}

void placeWornItem(HeroRecord& hero, int item) {
    // The item class picks the slot, so a later item for the same slot replaces an earlier one,
    // and an item with no worn slot is dropped.
    const int slot = wornSlotForClass(itemTable().itemClass(item));
    if (slot < 0) return;
    ItemSlot worn = hero.equipment(slot);
    worn.values[0] = static_cast<uint16_t>(item);  // index, then byte 2 = 0 and byte 3 zero too
    worn.values[1] = (worn.values[1] & 0x0000FFFFu) | static_cast<uint32_t>(static_cast<uint16_t>(item)) << 16;
    worn.values[2] = 0xFFFFFFFFu;
    worn.values[3] = 0xFFFFFFFFu;
    hero.setEquipment(slot, worn);
}

}  // namespace

uint32_t computerHeroType(int race, int r) { return fourLetterCode(raceRow(race).types[std::clamp(r, 1, 3) - 1]); }
int computerHeroNamingSet(int race) { return raceRow(race).namingSet; }

HeroRecord buildComputerHero(int side) {
    NewHeroServices& newHero = newHeroServices();
    HeroRecord hero;
    newHero.resetNewHero(hero);
    BattleMapHero entry;
    const bool hasEntry = battleMapHero(side, entry);
    const bool campaignMode = game::gameMode() == game::kCampaign;

    const int level = heroLevel(side, campaignMode, hasEntry, entry);
    hero.setLevel(level);

    int16_t race = game::playerHeader(side).race;
    if (campaignMode && hasEntry && entry.raceSwitch && entry.race >= 0) race = entry.race;
    else if (game::setupPlayerEntry(side).race >= 0) race = game::setupPlayerEntry(side).race;
    newHero.setRecordRace(race, hero);

    const int r = heroRevision().threeHeroTypes ? d(3) : 1;
    hero.setHeroTypeCode(computerHeroType(hero.race(), r));
    hero.setName(randomNameForSet(computerHeroNamingSet(hero.race())));
    hero.setUnitCode(newHero.raceVoiceSetCode(hero.race()));
    if (hasEntry && entry.name[0]) {
        // The extra zero byte ends a name that fills the whole field.
        char name[sizeof entry.name + 1] = {};
        std::memcpy(name, entry.name, sizeof entry.name);
        hero.setName(name);
    }

    int16_t heroClass = 0;
    if (campaignMode && hasEntry && entry.classSwitch && entry.heroClass >= 0) heroClass = entry.heroClass;
    else if (game::setupPlayerEntry(side).heroClass >= 0) heroClass = game::setupPlayerEntry(side).heroClass;
    else heroClass = static_cast<int16_t>(core::rollDice(1, static_cast<int16_t>(heroRevision().heroClasses), -1));
    newHero.setRecordClass(heroClass, hero);

    // Set again after race and class, so the computed level stands whatever those calls did to it.
    hero.setLevel(level);
    hero.setExperience(level >= 999 ? 1000000 : experienceForLevel(static_cast<int16_t>(level)));
    hero.setValue348(d(level) + 2 * level);
    hero.clearScreenValues();

    shareAttributePoints(hero, level);
    shareSkillPoints(hero, level);

    if (level > 10) {
        for (int u = 0; u < HeroRecord::kRetinueUnits; ++u) hero.setRetinueInUse(u, false);
    }
    for (int k = 0; k < kEquipmentSlots + HeroRecord::kCampaignItemSlots; ++k) {
        ItemSlot slot = hero.equipment(k);
        slot.setItemIndex(0);
        hero.setEquipment(k, slot);
    }

    int treasures = kPackTreasureCount[d(10) - 1];
    if (game::gameOptions().victoryCondition == 3) treasures = 0;
    int nextPack = kWornSlots;
    for (int t = 0; t < treasures; ++t) {
        // Two dice of level + 2, plus 1: 45 first comes within reach at level 20, where the most
        // is 2 * 22 + 1.
        const int roll = core::rollDice(2, die16(level + 2), 1);
        const ItemSlot treasure = itemTable().randomTreasure(roll >= 45, true);
        bool duplicate = false;
        for (int k = kWornSlots; k < nextPack; ++k) duplicate = duplicate || hero.equipment(k).itemIndex() == treasure.itemIndex();
        if (!duplicate && nextPack < kEquipmentSlots) hero.setEquipment(nextPack++, treasure);
    }

    const int worn = kWornItemCount[d(10) - 1];
    bool special = false;
    for (int k = 1; k <= worn; ++k) {
        // Here the dice have four sides per level, so the 45 mark opens at level 6 (at most 49)
        // and the 70 mark at level 9 (at most 73).
        const int roll = core::rollDice(2, die16(4 * level), 1);
        const int x = d(2) - 1;
        int item = itemTable().randomItem(true, true, roll >= 45, roll >= 70, x != 0);
        for (const auto& pick : kSpecialItems) {
            // The die comes before the flag, so all seven are rolled in each pass even after a
            // pick; swapping the tests would change how many rolls are used. At most one special
            // item is picked per hero.
            if (d(100) > pick[0] && !special) {
                item = pick[1];
                special = true;
            }
        }
        // The last pass places item 2 whatever was drawn, so a count of 1 gives nothing else.
        if (k == worn) item = 2;
        placeWornItem(hero, item);
    }
    return hero;
}

}  // namespace rules
