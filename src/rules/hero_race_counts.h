#pragma once
// What the hero has done with each race it played: the games started, which the hero record keeps
// (counted by the game launch), and the battles won, which it has no place for and so are counted
// for this run of the program only (by the victory screen). The campaign reads both to set how
// strong the hero's opponents are.
#include <array>
#include <cstdint>

#include "rules/hero_record.h"

namespace rules {

// The record's count of games with a race: uint16 at 162 + 2 x race.
constexpr int kHeroRaceGamesOffset = 162;
constexpr int kHeroRaceCounts = 20;

std::array<int32_t, kHeroRaceCounts>& heroRaceWins();
// 0 for a race outside the running revision's races.
int heroRaceGames(const HeroRecord& hero, int race);
// Counts one game with the race (nothing outside the revision's races).
void countHeroRaceGame(HeroRecord& hero, int race);

}  // namespace rules
