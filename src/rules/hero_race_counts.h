#pragma once
// What the hero has done with each race it played, for this run of the program: the battles won
// (counted by the victory screen) and the battles started (counted by the game launch). The
// campaign reads both to set how strong the hero's opponents are.
#include <array>
#include <cstdint>

namespace rules {

std::array<int32_t, 20>& heroRaceWins();
std::array<int32_t, 20>& heroRaceBattles();

}  // namespace rules
