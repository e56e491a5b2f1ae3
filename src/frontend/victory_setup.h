#pragma once
// The victory condition of a game turned into game state when the game starts: the standard
// victory trigger appended to the trigger table, the countdown armed, the victory counters
// shown, and the objects some conditions put on the map (a race unit per side, or a flag building
// per side whose holders win).
//
// Victory conditions (the game options' `victoryCondition`):
//   0  last side standing: trigger 0 becomes the standard trigger
//   1  no buildings left, after a 300 s countdown     2  no units left, after 300 s
//   3  heroes dead                                    4  most buildings destroyed in 1800 s
//   5  most units killed in 1800 s                    6  keeps lost, after 300 s
//   7  first keep upgraded four times                 8  first to 2500 of every resource
//   9, 11  no trigger                                 10 one race unit per side, no trigger
//   12 objectives: a flag building per side, held by a side and its allies
#include <cstdint>

#include "rules/type_code.h"

namespace frontend {

// The flag building of condition 12, and the game text of its name (formatted with its number).
inline constexpr const char* kFlagBuildingCode = "BMFL";
constexpr int kFlagNameText = 185;

// Appends the trigger of the chosen victory condition and places its objects. Called once by the
// post-load set-up, after the heroes and retinues are placed. A trigger is appended only below
// the table's 128 entries; conditions without a trigger leave the count as it is, and condition 0
// never lowers it.
void setUpVictoryCondition();

// The victory unit of a race (0-19; 0-15 in the earlier revision), 0 for any other race.
rules::TypeCode victoryUnitCode(int race);

// The values the set-up leaves (in the game setup store, game_setup.h).
int16_t victoryCounter(int index);          // 0-2; 0 outside
int16_t& flagBuildingCount();
bool victoryUnitPlaced(int side);
void clearVictoryUnitPlaced(int side);

}  // namespace frontend
