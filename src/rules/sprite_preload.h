#pragma once
// Loading ahead the sprites a game will certainly need: those of the local player at the end of
// the data load, and those of the map's figures, the other players and the local hero's spells
// once the world exists. Each stops at the first preload the memory budget refuses.
namespace rules {

constexpr int kPreloadFirstAction = 1;
constexpr int kPreloadUnit = 287;
constexpr int kPreloadBuilding = 289;
constexpr int kPreloadHero = 479;

bool preloadLocalSprites();
bool preloadGameSprites();

}  // namespace rules
