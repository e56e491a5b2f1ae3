/*
 * Supplies the texts about commands, units and heroes in two forms: game texts keyed by number,
 * and string groups indexed by position. objectInfoGameTexts starts from the list both revisions
 * share and adds one of two smaller lists, chosen by its flag. addObjectInfoStrings writes whole
 * groups into the interface source, which setGroup lengthens when needed. The two paths share no
 * state and can run in either order. In both, the number or position is what identifies a text, so
 * rewording an entry is a local change while moving it is not.
 */
#include "datakit/object_info_writer.h"

#include <algorithm>

namespace datakit {

namespace {

using TextList = std::map<int, std::string>;

// Texts both revisions number alike.
TextList sharedTexts() {
    // The number is the key, so the same words may stand under several numbers, as "No room left
    // in the army." does under 64 and 561, but a number listed twice would keep only one of its
    // texts. Numbers left out, such as 17, 18 and 1217, have no entry in either revision's map.
    // The placeholders in 25, 26, 103, 124, 419 and 734 are stored as they stand and nothing here
    // fills them in, so a rewording has to keep their kind and order.
    return {
        // Command-card titles and their lines.
        {1, "Move"}, {2, "Stop"}, {3, "Attack"}, {4, "Patrol"}, {5, "Hold position"}, {6, "Guard"},
        {7, "Follow"}, {8, "Formation: line"}, {9, "Formation: wedge"}, {10, "Gather"}, {11, "Hero"},
        {12, "Formation: square"}, {13, "Scatter"}, {14, "Return"},
        {15, "Drag over the map to select units."}, {16, "Double-click selects every unit of a kind."},
        {19, "Next page"}, {20, "Previous page"},
        {21, "A unit of the selection."}, {22, "Click to pick it alone."},
        {23, "Hit points of the selection."}, {24, "Heal in a temple or by a hero."},
        {25, "Level %d, %s"}, {26, "Next level at %d experience."}, {27, "Highest level reached."},
        {28, "Attack and armour of the unit."}, {29, "Mana of the unit."},
        {30, "Game menu"}, {31, "Save, load and options."}, {32, "Pauses a single-player game."},
        {33, "No hero"}, {34, "Hero inventory"}, {35, "Hero spells"},
        {36, "Your hero leads the army."}, {37, "Click to centre the view on your hero."},
        {38, "Strength"}, {39, "Dexterity"}, {40, "Intelligence"}, {41, "Charisma"}, {42, "Hit points"},
        {43, "Mana"}, {44, "Experience"}, {45, "Next level"}, {46, "Attack"}, {47, "Armour"},
        {48, "Resistance"}, {49, "Speed"}, {50, "Damage"}, {51, "Skill points"}, {52, "Skills"},
        {53, "Abilities"}, {54, "Equipment"}, {55, "Backpack"}, {56, "Quests"}, {57, "Retinue"},
        {58, "Journal"}, {59, "Statistics"}, {60, "Level up"},
        {63, "Recruit volunteers"}, {64, "No room left in the army."},
        {70, "Repair"}, {71, "Build"},
        {96, "Heal"}, {97, "Heals the selected units."}, {98, "Costs gold for each unit."},
        {99, "A temple is needed."}, {100, "Upgrade"}, {101, "Raises the unit to its next form."},
        {102, "Takes a while to complete."}, {103, "Recruits %d volunteers."}, {104, "The slave hunt is on."},
        {105, "Train archers"}, {106, "Train knights"}, {107, "Train champions"}, {108, "Train rangers"},
        {109, "Train marksmen"}, {110, "A range is needed."}, {111, "A stable is needed."},
        {112, "A hall of honour is needed."}, {113, "A lodge is needed."}, {114, "An armoury is needed."},
        {115, "Nothing to upgrade."}, {116, "Dismiss"}, {117, "Sends the units home."},
        {118, "Heroes cannot be dismissed."},
        {123, "Sacrifice"}, {124, "Gives %d mana."}, {125, "An altar is needed."},
        {127, "Resource stock."}, {128, "Gathered by workers."}, {132, "Army size."},
        {133, "Build farms for more room."}, {134, "Bless"}, {135, "Raises the armour of nearby units."},
        {139, "Rage"}, {140, "Doubles the damage for a while."}, {141, "Hold fire"}, {142, "Enter"},
        {143, "Goes inside the building."}, {144, "Click a building to enter."}, {145, "No room inside."},
        {146, "Convert"}, {147, "Turns workers into soldiers."}, {148, "A barracks is needed."},
        {149, "Fortify"}, {150, "Raises the building's armour."}, {151, "A smithy is needed."},
        {152, "Enchant"}, {153, "Adds magic damage to the attack."}, {154, "A mage tower is needed."},
        {155, "Already fortified."}, {156, "Empower"}, {157, "Makes the unit stronger."},
        {158, "A shrine is needed."}, {159, "Charge"}, {160, "A running attack."}, {161, "Shield wall"},
        {162, "Blocks missiles."}, {163, "Volley"}, {164, "Shoots at an area."}, {165, "Stampede"},
        {166, "Tramples through enemies."}, {167, "Howl"}, {168, "Frightens enemies."}, {169, "Frenzy"},
        {170, "Faster attacks for a while."}, {171, "Camouflage"}, {172, "Hidden while standing."},
        {173, "Rally"}, {174, "Calls nearby units."}, {175, "Earthquake"}, {176, "Shakes the ground."},
        {177, "Recruit"}, {178, "Private"}, {179, "Corporal"}, {180, "Sergeant"}, {181, "Lieutenant"},
        {182, "Captain"}, {183, "Major"}, {184, "Colonel"}, {186, "Marshal"},
        {187, "Legend"}, {189, "Game type"}, {211, "Tribute"}, {212, "Game menu"},
        {213, "Summon"}, {214, "Calls a creature."}, {215, "A summoning circle is needed."},
        {216, "The circle is busy."}, {218, "Heal self"}, {219, "Restores some hit points."},
        {220, "Sprint"}, {221, "Runs faster for a while."}, {222, "Stone skin"}, {223, "Greatly raises armour."},
        {224, "Battle cry"}, {225, "Raises the attack of nearby units."}, {228, "Poison blade"},
        {229, "Poisons the target."}, {230, "Fire arrows"}, {231, "Sets the target on fire."},
        {232, "Ice shards"}, {233, "Slows the target."}, {234, "Train"}, {235, "Trains a new unit."},
        {236, "The queue is full."},
        {357, "Load"}, {359, "Aggressive"}, {360, "Defensive"}, {361, "Cautious"}, {362, "Hunter"},
        {363, "Escort"}, {364, "Sentry"}, {365, "Raider"}, {366, "Healer"},
        {368, "Poisoned"}, {369, "Loses hit points over time."}, {370, "Diseased"}, {371, "Weakened by disease."},
        {372, "Frozen"}, {373, "Cannot move or attack."}, {374, "Burning"}, {375, "Takes fire damage."},
        {376, "Inspired"}, {377, "A hero stands near."}, {378, "Enchanted"}, {379, "Under a spell."},
        {407, "Train berserkers"}, {408, "A war lodge is needed."}, {409, "Teleport"}, {410, "Not enough mana."},
        {411, "Moves the unit to another place."}, {412, "Resurrect"}, {413, "No fallen unit nearby."},
        {414, "Brings a fallen unit back."}, {415, "Entangle"}, {416, "Roots hold the target."},
        {417, "Raise dead"}, {418, "No bodies nearby."}, {419, "Raises %d skeletons."},
        {420, "Wall of fire"}, {421, "No room for the wall."}, {422, "Burns what passes."},
        {423, "Storm"}, {424, "The sky is clear."}, {425, "Lightning strikes the area."},
        {426, "Meteor"}, {427, "Too close to your units."}, {428, "A rock falls from the sky."},
        {429, "Mass heal"}, {430, "No wounded units."}, {431, "Heals every unit around."},
        {524, "Food stock."}, {525, "Farms grow it."}, {526, "Unload"}, {527, "Leaves the building."},
        {528, "Your race cannot use it yet."}, {560, "Raises fallen soldiers as skeletons."},
        {561, "No room left in the army."},
        {689, "Swarm"}, {690, "Insects bite the target."}, {691, "Dragon breath"}, {692, "Fire in a cone."},
        {732, "Shadow step"}, {733, "Appears behind the target."}, {734, "Level %d %s"},
        {738, "War stomp"}, {739, "Stuns nearby enemies."},
        {906, "Bloodlust"}, {907, "Heals with each blow."}, {911, "Chain lightning"}, {912, "Jumps between targets."},
        {913, "Curse"}, {914, "Lowers the target's armour."}, {915, "Portal"}, {916, "Opens a gate home."},
        {917, "A portal stone is needed."}, {918, "Thorns"}, {919, "Hurts attackers."},
        {920, "Call reinforcements"}, {921, "Troops arrive from home."}, {922, "A keep is needed."},
        {923, "Slow"}, {924, "The target moves slowly."}, {925, "Haste"}, {926, "The target moves fast."},
        {927, "Blind"}, {928, "The target misses often."}, {929, "Drain life"}, {930, "Steals hit points."},
        {931, "Armageddon"}, {932, "Fire everywhere."}, {933, "Forge"}, {934, "The forge is cold."},
        {935, "The forge burns."}, {936, "The forge roars."}, {937, "The forge is at its hottest."},
        {938, "Forge upgrades raise its power."}, {941, "Petrify"}, {942, "Turns the target to stone."},
        {943, "Frost nova"}, {944, "Freezes nearby enemies."}, {945, "Spirit wolves"}, {946, "Calls wolves."},
        {1164, "Mirror image"}, {1165, "Makes a copy of the hero."}, {1166, "Awaken"},
        {1167, "Wakes an ancient guardian."}, {1168, "A sacred grove is needed."},
        {1212, "Tidal wave"}, {1213, "Washes enemies away."},
        {1215, "Tame spider"}, {1216, "A spider den is needed."}, {1218, "Tame wolf"}, {1219, "A kennel is needed."},
        {1221, "Tame bear"}, {1222, "A bear cave is needed."}, {1224, "Breed giant spider"},
        {1225, "A spider queen is needed."}, {1227, "Breed dire wolf"}, {1228, "A pack leader is needed."},
        {1230, "Breed cave bear"}, {1231, "An old bear is needed."},
        {1233, "Ascend"}, {1234, "The ritual is not ready."}, {1235, "Lifts the hero to a higher form."},
    };
}

// Texts of the commands that only the current revision has.
TextList laterCommandTexts() {
    // These numbers fall into gaps of the shared list, for example 73 and 74 after 71, or 1236
    // after 1235. A number added here must stay out of that list, or the merge in
    // objectInfoGameTexts would replace the shared text. Entry 1257 carries a %d placeholder that
    // must survive a rewording.
    return {
        {73, "Spell page"}, {74, "Right-click casts at the pointer."},
        {76, "First spell ring"}, {77, "Spells of the first ring."}, {80, "Spells of the second ring."},
        {82, "Third spell ring"}, {83, "Spells of the third ring."}, {85, "Fourth spell ring"},
        {86, "Spells of the fourth ring."},
        {1236, "Storm call"}, {1237, "Lightning on every enemy in sight."}, {1240, "Soul harvest"},
        {1241, "Mana from the fallen."}, {1243, "Iron will"}, {1244, "No fear for a while."},
        {1246, "Last stand"}, {1247, "Cannot fall for a while."}, {1249, "Wild growth"},
        {1250, "Trees block the way."}, {1256, "Offer"}, {1257, "Gives %d gold."}, {1258, "A market is needed."},
        {1259, "Eclipse"}, {1260, "Night falls at once."},
        {736, "Right-click the hero to open the hero sheet."}, {749, "Tooltips are off in this game."},
        {771, "Click to open the hero sheet."},
    };
}

// The hero sheet and tooltip hints under the earlier revision's numbers. Two of them have the same
// words in the later list twelve numbers higher: 737 is 749 there, and 759 is 771. The right-click
// hint is split over 722 and 724 here, while the later list holds it whole as 736, so a change of
// wording has to be made in both lists.
TextList earlierOnlyTexts() {
    return {
        {722, "Right-click the hero"}, {724, "to open the hero sheet."}, {737, "Tooltips are off in this game."},
        {759, "Click to open the hero sheet."},
    };
}

// Replaces the whole group: strings it held before are dropped, not appended to. The texts are
// taken by value so that they can be moved into place without a second copy.
void setGroup(InterfaceSource& source, size_t group, std::vector<std::string> texts) {
    // Grows the list only when it is too short and never shrinks it, so groups with higher
    // numbers, such as the menu's 285 and 286, are kept. On an empty source, group 8 makes nine
    // groups, of which 0 to 7 are empty; group 172 then lengthens the list to 173.
    if (source.groups.size() <= group) source.groups.resize(group + 1);
    source.groups[group] = std::move(texts);
}

}  // namespace

// With earlier set the map holds 737 and lacks 749; without it, the reverse. The numbers also stay
// clear of those in gameMenuGameTexts and messageGameTexts, so the three maps can be joined in any
// order without one replacing another's text. A new entry should keep to that.
std::map<int, std::string> objectInfoGameTexts(bool earlier) {
    TextList texts = sharedTexts();
    // Only the chosen list is built, and the temporary map lives until the loop ends, so the
    // references into it stay valid while each text is copied. Assigning through the index would
    // overwrite an equal number; the lists have none in common, so every pass adds an entry.
    for (const auto& [number, text] : earlier ? earlierOnlyTexts() : laterCommandTexts()) texts[number] = text;
    return texts;
}

// The group numbers used here are all different, so the order of the calls does not change the
// result. Setting group 196 or 197 on a short list also creates the groups below it as empty ones;
// the loading screen's captions in 194 and 195 can be set before or after, since existing groups
// are left alone.
void addObjectInfoStrings(InterfaceSource& source) {
    // Groups 8 to 11 are four ladders of eight titles each, in rising order, so the position in
    // the list is the rank: entry 0 of group 8 is "Squire" and entry 7 is "Paladin". Inserting a
    // title would shift the ones behind it.
    setGroup(source, 8, {"Squire", "Footman", "Swordsman", "Veteran", "Knight", "Warden", "Champion", "Paladin"});
    setGroup(source, 9, {"Apprentice", "Adept", "Conjurer", "Magician", "Enchanter", "Sorcerer", "Warlock", "Archmage"});
    setGroup(source, 10, {"Scout", "Tracker", "Hunter", "Pathfinder", "Ranger", "Stalker", "Beastmaster", "Wildlord"});
    setGroup(source, 11, {"Thane", "Baron", "Count", "Duke", "Prince", "King", "Emperor", "Legend"});
    // Names whose descriptions stand in group 196 at the same positions: entry 2, "King of the
    // hill", goes with "Hold the hill for ten minutes." Adding, removing or reordering an entry in
    // one group calls for the same change in the other.
    setGroup(source, 172, {"Free for all", "Teams", "King of the hill", "Capture the flag", "Hero duel",
                           "Treasure hunt", "Survival", "Economy race"});
    setGroup(source, 173, {"Regicide", "Relic hunt", "Domination", "Siege", "Assassins"});
    setGroup(source, 196, {"Every side fights every other side.", "Allied teams fight until one is left.",
                           "Hold the hill for ten minutes.", "Bring the enemy flag to your keep.",
                           "The heroes fight alone.", "Find the hidden treasure first.",
                           "Last as long as you can.", "Gather the most gold."});
    // Entries 0 to 4 describe the five names of group 173 in the same order, so "Siege", entry 3,
    // goes with "One side defends the castle." The list then continues with three more lines,
    // entries 5 to 7, which makes the two groups differ in length.
    setGroup(source, 197, {"Slay the enemy kings.", "Carry the relics to your altar.", "Hold most of the shrines.",
                           "One side defends the castle.", "Hunt the marked hero.",
                           "The defenders win when the time runs out.", "Every hero is a marked target.",
                           "The last hero standing wins."});
}

}  // namespace datakit
