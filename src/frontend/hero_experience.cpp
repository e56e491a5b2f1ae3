// The heroes' experience of a battle: what each side's hero earns from the length of the battle,
// its allies and enemies, the map, its quests and kills, the fog rules and the build level, and
// the level-ups that experience brings.
#include "frontend/hero_experience.h"

#include <algorithm>
#include <climits>

#include "campaign/trigger_statistics.h"
#include "core/revision.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/hero_files.h"
#include "rules/hero_levels.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "rules/type_requirements.h"
#include "view/fog_map.h"

namespace frontend {
namespace {

// Indexed by side and handed out by reference below. Outcomes must be filled before
// computeBattleExperience reads them; entries of sides that take no part keep their old values
// there and in awardHeroExperience.
std::array<uint8_t, kExperienceSides> outcomes{};
std::array<int32_t, kExperienceSides> experiences{};
std::array<uint8_t, kExperienceSides> levelUps{};
LevelCounters counters;
uint8_t heroDeleted = 0;

// Indexed by kills divided by 50 and multiplied by 5 when used: 120 kills read entry 2 and give
// 40, while 1000 or more stay at the last entry and give 250.
constexpr int kKillsTable[21] = {0, 5, 8, 10, 15, 20, 20, 25, 25, 30, 30, 30, 30, 30, 40, 40, 40, 40, 40, 50, 50};
constexpr int kHeroDiedCounter = 10, kHeroKillsCounter = 3, kHeroesKilledEvent = 7;
constexpr uint32_t kDeletePauseMs = 400;
constexpr int kMostLevelsAtOnce = 4;

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }
bool takesPart(int side) { return game::playerHeader(side).active == 1; }
bool human(int side) { return !game::isComputerSlot(side); }
bool allied(int a, int b) { return game::sidesAllied(a, b); }

// The share an allied computer side takes of the enemies' experience, by its level.
int allyShare(int aiLevel) {
    // The result is added to a divisor, so a stronger computer ally leaves less for the side. A
    // human ally counts as 2.
    switch (aiLevel) {
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        case 7: return earlierRevision() ? 1 : 5;
        default: return 1;
    }
}

// What beating a computer side is worth, by its level with the handicap modifier.
int computerEnemyWorth(int level) {
    switch (level) {
        case 3: return 10;
        case 4: return 20;
        case 5: return 40;
        case 6: return 80;
        case 7: return earlierRevision() ? 5 : 120;
        default: return 5;
    }
}

// The difference is the computer side's handicap minus the highest one among the human sides. The
// result shifts the computer's level before computerEnemyWorth: level 6 at a difference of -2
// counts as level 4 and is worth 20 instead of 80.
int handicapModifier(int difference) {
    switch (difference) {
        case -4: return -5;
        case -3: return -3;
        case -2: return -2;
        case -1: return -1;
        case 3:
        case 4: return 1;
        default: return 0;
    }
}

int mapSizeBonus(int width) {
    switch (width) {
        case 128: return 5;
        case 192: return 10;
        case 256: return 15;
        case 320: return earlierRevision() ? 0 : 20;
        case 384: return earlierRevision() ? 0 : 25;
        default: return 0;
    }
}

// The fog rules the battle was played under: the fog map's while it exists, else those the game's
// options gave it (the end of a game frees the fog map with the view).
void fogRules(bool& fog, bool& hidden) {
    // The map, while it exists, takes precedence over the options.
    if (const view::FogMap* map = view::fogMap()) {
        fog = map->fogFlagA();
        hidden = map->fogFlagB();
        return;
    }
    const game::GameOptions& options = game::gameOptions();
    fog = options.fogOfWar == 1 || options.fogOfWar == 2;
    hidden = options.hiddenMap != 0;
}

int shortGameExperience(bool won) {
    const game::GameOptions& options = game::gameOptions();
    const bool easyGoal = options.victoryCondition == 11 || options.buildLevel <= 0;
    // The whole "or" is the condition: a win gives 5 with an easy goal or in the campaign and 1
    // otherwise. None of the map, fog or build level scaling applies to short games.
    if (won) return easyGoal || game::gameMode() == game::kCampaign ? 5 : 1;
    return easyGoal ? 3 : 0;
}

// Adds up flat rewards, divides only the enemies' worth among allies, then scales the sum in
// integer steps. A lone winner on a 128 map with 2 quests, 35 hero kills, 120 kills and one level
// 5 computer enemy gets 5+80+20+6+40+10 = 161, plus 40 for the enemy: 201. Fog alone and build
// level 5 leave that unchanged.
int normalGameExperience(int i, bool won, const int (&modifier)[game::kPlayerSideCount]) {
    // Starts at 1 for the side itself, so the division below cannot be by zero. Any ally lifts it
    // above 1, which also halves the win bonus from 80 to 40.
    int sharing = 1;
    for (int j = 0; j < game::kPlayerSideCount; ++j) {
        if (j == i || !takesPart(j) || !allied(i, j)) continue;
        sharing += human(j) ? 2 : allyShare(game::playerHeader(j).aiLevel);
    }
    const int quests = rules::questsDone(i);
    const int heroKills = rules::sideHeroRecord(i).eventCounters[kHeroKillsCounter];
    // Clamped at zero because the count becomes a table index.
    const int killed = std::max<int>(0, campaign::unitStatistics(i).killed);
    int base = mapSizeBonus(game::gameHeader().width) + (won ? (sharing <= 1 ? 80 : 40) : 4) +
               (quests >= 6 ? 50 : quests * 10) + (heroKills >= 250 ? 100 : heroKills / 10 * 2) +
               5 * kKillsTable[std::min(killed / 50, 20)];
    int enemies = 0;
    for (int j = 0; j < game::kPlayerSideCount; ++j) {
        if (!takesPart(j)) continue;
        const bool enemy = j != i && !allied(i, j);
        // Adds 10 once for each side that is out or was beaten, even when both hold. The side
        // itself and its allies count too if they are out.
        if (game::sideGameState(j).out || (won && enemy)) base += 10;
        if (!won || !enemy) continue;
        enemies += human(j) ? 5 : computerEnemyWorth(game::playerHeader(j).aiLevel + modifier[j]);
    }
    int x = enemies / sharing + base + 10 * campaign::sideEventCount(i, kHeroesKilledEvent);
    bool fog = false, hidden = false;
    fogRules(fog, hidden);
    // Fog without a hidden map is the unscaled case and has no branch.
    if (!fog && !hidden) x = x * 80 / 100;
    else if (hidden && !fog) x = x * 90 / 100;
    else if (hidden && fog) x = x * 110 / 100;
    const int buildLevel = rules::buildLevelLimit();
    // Build level 5 is neutral: level 1 gives 60 percent and level 10 gives 150. At zero or below
    // only an eighth remains.
    x = buildLevel > 0 ? x * (buildLevel + 5) / 10 : x >> 3;
    // Added after the fog and build level scaling so those do not touch it, but before the cut for
    // a dead hero, which does.
    if (won && core::advancedOptions().iAmTheGreatest) x += 100;
    if (rules::sideHeroRecord(i).eventCounters[kHeroDiedCounter]) x = x * 3 / 4;
    return x;
}

// Raises the flag that battleHeroDeleted() exposes and then blocks the calling thread for the
// pause.
void deleteDeadHero() {
    rules::deleteHero();
    heroDeleted = 1;
    platform::sleepMs(kDeletePauseMs);
}

// The permanent-death rules of the local hero; the experience it keeps.
int localHeroRules(int side, bool won, int x) {
    const rules::HeroRecord& hero = rules::currentHero();
    const bool final = hero.heroMode() == 1;
    const bool died = rules::sideHeroRecord(side).eventCounters[kHeroDiedCounter] != 0;
    // A hero playing for good that died is deleted and earns nothing, even in a won battle; one
    // that survives a win earns double, so 201 becomes 402.
    if (final && died) {
        deleteDeadHero();
        return 0;
    }
    return won && final ? 2 * x : x;
}

int32_t addExperience(int32_t experience, int x) {
    // The sum is formed in 64 bits and then clamped, so a huge total stops at the limit instead of
    // wrapping to a negative value.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{experience} + x, INT32_MIN, INT32_MAX));
}

// Clamped before narrowing, as a level above 32767 would wrap when cast to int16_t.
int32_t thresholdOf(int32_t level) { return rules::experienceForLevel(static_cast<int16_t>(std::clamp(level, -1, 32767))); }

// Experience reaches the level's threshold, and the table holds one.
bool reaches(int32_t experience, int32_t level) {
    const int32_t needed = thresholdOf(level);
    return needed != rules::kNoLevelExperience && experience >= needed;
}

// The local hero's level-ups: pending points first, then as many levels (four at most, never past
// the top level) as the experience reaches. True when there is something to show; `rose` tells
// whether the hero reached a new level.
bool localLevelUp(rules::HeroRecord& hero, bool& rose) {
    bool result = false;
    rose = false;
    const int16_t attributes = hero.attributePoints(), skills = hero.skillPoints();
    if (attributes != 0 || skills != 0) {
        // A level grants one point of each kind, so the larger of the two pending amounts tells
        // how many levels are still to be shown.
        counters.levelsToShow = std::max(attributes, skills);
        result = true;
    }
    const int32_t level = hero.level();
    if (rules::heroAtTopLevel(level) || !reaches(hero.experience(), level + 1)) return result;
    // The level is read once and not written back; only points and counters grow. At level 5 with
    // experience enough for 7 but not 8, steps 1 and 2 add two points of each kind and step 3
    // stops. Step 1 skips the test because it was made just above.
    for (int step = 1; step <= kMostLevelsAtOnce; ++step) {
        if (step > 1 && (level + step > rules::kTopHeroLevel || !reaches(hero.experience(), level + step))) break;
        hero.setAttributePoints(static_cast<int16_t>(hero.attributePoints() + 1));
        hero.setSkillPoints(static_cast<int16_t>(hero.skillPoints() + 1));
        ++counters.levelsToShow;
        ++counters.levelsGained;
    }
    rose = true;
    return true;
}

}  // namespace

std::array<uint8_t, kExperienceSides>& sideOutcome() { return outcomes; }
std::array<int32_t, kExperienceSides>& sideExperience() { return experiences; }
std::array<uint8_t, kExperienceSides>& sideLevelUp() { return levelUps; }
LevelCounters& levelCounters() { return counters; }
uint8_t& battleHeroDeleted() { return heroDeleted; }

// An outcome of 1 marks the local side as winner and every other entry as loser; any other value
// does the reverse.
void fillSideOutcome(int outcome) {
    const int local = game::localPlayer();
    for (int i = 0; i < kExperienceSides; ++i) outcomes[static_cast<size_t>(i)] = i == local ? (outcome == 1) : (outcome != 1);
}

// Adds the battle's experience to the side records and the local hero, and returns the local gain.
// Run it before awardHeroExperience, which compares these new totals with the level thresholds.
// The early return leaves records and totals as they were.
int computeBattleExperience() {
    rules::HeroRecord& hero = rules::currentHero();
    if (hero.progressLocked() || game::gameOptions().optionSwitch[game::kNoHeroesSwitch] || hero.notStored()) return 0;
    counters = {1, 1};
    // Without a human side this stays INT_MIN and all modifiers remain zero, which also avoids
    // subtracting it from a handicap.
    int best = INT_MIN;
    for (int j = 0; j < game::kPlayerSideCount; ++j)
        if (takesPart(j) && human(j)) best = std::max<int>(best, game::playerHeader(j).handicap);
    int modifier[game::kPlayerSideCount] = {};
    for (int j = 0; j < game::kPlayerSideCount; ++j)
        if (best != INT_MIN && takesPart(j) && !human(j)) modifier[j] = handicapModifier(game::playerHeader(j).handicap - best);

    const int local = game::localPlayer();
    const bool shortGame = game::wasShortGame() != 0;
    int localGain = 0;
    for (int i = 0; i < kExperienceSides; ++i) {
        if (!takesPart(i)) continue;
        const bool won = outcomes[static_cast<size_t>(i)] != 0;
        int x = shortGame ? shortGameExperience(won) : normalGameExperience(i, won, modifier);
        rules::SideHeroRecord& side = rules::sideHeroRecord(i);
        if (i == local) {
            // Runs before the top level check so that a dead permanent hero is deleted even when
            // it could earn nothing more.
            x = localHeroRules(i, won, x);
            if (!shortGame && hero.level() >= rules::kTopHeroLevel) x = 0;
            // The old total must be copied before the hero's is raised; the shared line below then
            // adds the same gain to the side. Copying afterwards would count it twice.
            side.experience = hero.experience();
            hero.setExperience(addExperience(hero.experience(), x));
            localGain = x;
        }
        side.experience = addExperience(side.experience, x);
        experiences[static_cast<size_t>(i)] = side.experience;
    }
    return localGain;
}

// The result concerns the local hero alone and can be true without a new level, when points from
// earlier are still unspent.
bool awardHeroExperience() {
    rules::HeroRecord& hero = rules::currentHero();
    if (hero.notStored()) return false;
    const int local = game::localPlayer();
    const bool heroes = game::gameOptions().optionSwitch[game::kNoHeroesSwitch] == 0;
    bool result = false;
    for (int i = 0; i < kExperienceSides; ++i) {
        if (!takesPart(i)) continue;
        bool levelUp = false;
        if (i == local) {
            // Discards the values set by computeBattleExperience, so that localLevelUp counts from
            // zero.
            counters = {};
            if (heroes) result = localLevelUp(hero, levelUp);
        } else {
            const rules::SideHeroRecord& side = rules::sideHeroRecord(i);
            // Other sides get a single flag for the next level; no points are handed out and their
            // level stays as it is.
            levelUp = !rules::heroAtTopLevel(side.level) && reaches(side.experience, side.level + 1);
        }
        // Computer sides are not flagged, except when the local side is one.
        levelUps[static_cast<size_t>(i)] = levelUp && !(game::isComputerSlot(i) && i != local);
    }
    return result;
}

}  // namespace frontend
