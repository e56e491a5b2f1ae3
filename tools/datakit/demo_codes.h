#pragma once
// Codes of the demo set that tests and tools name: the race towers and the walls the creation
// commands swap in by race, the walls laid with the mouse, a transport that carries other units,
// a building with a garrison, what the command card acts on, a unit with mana abilities, a
// building with a rally point and a garrison, and the units of the computer player's abilities.
namespace datakit {

// The tower of race 0 (humans) and of race 1 (dwarves); both shoot "EMA0" and hold a garrison of 2.
inline constexpr const char* kDemoTowerCodes[2] = {"BWTC", "BWTD"};
// The wall family members both demo races build (a wall, a corner and a gate).
inline constexpr const char* kDemoWallCodes[3] = {"BWG0", "BWG1", "BWG2"};
// A second wall family in the rule tables, with sprites: the codes the wall planner lays with the
// mouse (the creation command swaps in the family of the side's race when the wall is made).
inline constexpr const char* kDemoLaidWallCodes[3] = {"BWE0", "BWE1", "BWE2"};
// The humans' wagon: a unit of size 2 that carries up to 8 size units (innate kind 50, strength 8).
inline constexpr const char* kDemoTransportCode = "AHWG";
// The humans' guard house: no missile, a garrison of 4.
inline constexpr const char* kDemoGarrisonCode = "BHGH";

// What the command card acts on. A camp of both races whose button raises a group of militia,
// and the militia.
inline constexpr const char* kDemoSpawnBuildingCode = "BATC";
inline constexpr const char* kDemoSpawnUnitCode = "ABBX";
// A farm whose button turns it into a farmhand, and the farmhand's change into a yeoman, which
// has a price of its own (70 of resource 1).
inline constexpr const char* kDemoFarmCode = "BAGR";
inline constexpr const char* kDemoMorphSource = "AUIX";
inline constexpr const char* kDemoMorphTarget = "AUJX";
// The dwarves' units take the brew (their race letter sets unit flag 0x2); the dwarves' barracks
// researches it.
inline constexpr const char* kDemoBrewUpgrade = "PDRU";
// The humans' barracks researches the drill.
inline constexpr const char* kDemoDrillUpgrade = "PHDR";

// A unit of the humans with mana abilities on the card: a mana pool of 60 that starts at 40, so
// both of its abilities (30 and 40 mana) can be used at once.
inline constexpr const char* kDemoManaUnitCode = "AHGW";
// The side-0 unit that the map viewer's game makes the side's hero (the demo map places none).
inline constexpr const char* kDemoHeroStandInCode = "AHWK";
inline constexpr int kDemoManaUnitMaxMana = 60, kDemoManaUnitStartMana = 40;
// The humans' gatehouse: it takes a rally point and holds a garrison of 3.
inline constexpr const char* kDemoRallyGarrisonCode = "BHGT";
inline constexpr int kDemoRallyGarrisonCapacity = 3;
// The race units the race-unit victory condition gives each side (humans, dwarves), and the flag
// building of the objectives condition.
inline constexpr const char* kDemoVictoryUnitCodes[2] = {"ATHX", "ATDX"};
inline constexpr const char* kDemoFlagCode = "BMFL";

// Units whose abilities the computer player uses by their codes: a summoner (it calls two to four
// servants for 40 mana), a harvester of rubble and a healer (40 mana a heal), with the same
// mana pool.
inline constexpr const char* kDemoSummonerCode = "AUGX";
inline constexpr const char* kDemoSummonedCode = "AABA";
inline constexpr const char* kDemoHarvesterCode = "AAGX";
inline constexpr const char* kDemoHealerCode = "AEDX";
inline constexpr int kDemoAbilityUnitMaxMana = 80, kDemoAbilityUnitStartMana = 60;

// The class of the computer side's hero in the demo battle: a caster whose school of its first
// skill (skill 12 at level 3) teaches spells 20-22, which the hero's spell plan casts in a fight
// (22), when the hero is wounded (21) and with spare mana and army room (20).
inline constexpr int kDemoComputerHeroClass = 14;

}  // namespace datakit
