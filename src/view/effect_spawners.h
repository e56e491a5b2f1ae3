#pragma once
// The four ways the game puts a visual effect on the map: an animated effect at a map object, at
// a tile or at a given pixel, and a ground light under a tile. The effect code's display
// parameters choose the sprite drawn and its particles; the figures come from the object pool.
//
// The shared parameters after the position:
// - once: 1 plays the animation once (the effect then ends); any other value repeats it;
// - rowOffset: when not 0, the effect is sorted into the row that many rows below its tile
//   (held to the map's rows), so that a positive offset draws it after the object's row;
// - nearViewOnly: nothing is made when the tile lies outside the view widened by 4 tiles;
// - sound (null: none): with `positional` played at the tile, otherwise once in the middle at
//   full volume;
// - paletteZero: the effect draws with palette 0 instead of its sprite set's own.
// Each answers the new figure, or null when the pool is exhausted, there is no view or figure
// map to place it in, the object has no figure, or the view test fails.
#include <cstdint>

#include "rules/type_code.h"

namespace world {
class AnimatedEffect;
class GameObject;
class TileMarker;
}  // namespace world

namespace view {

// Tiles by which the view is widened for the near-view tests.
constexpr int kEffectViewMargin = 4;

// At the object's figure: at its pixel position when atCentre, else at the top-left of its
// current frame (the pixel position minus the frame's hot spot); in the figure's tile. A
// positional sound plays only when that tile or the view's centre tile is visible.
world::AnimatedEffect* spawnEffectOnObject(world::GameObject* object, rules::TypeCode effectCode, bool atCentre,
                                           int32_t once, int16_t rowOffset, bool nearViewOnly, const char* sound,
                                           bool positional, bool paletteZero);
// At the centre of tile (x, y); a positional sound plays at the tile whatever is visible.
world::AnimatedEffect* spawnEffectAtTile(int x, int y, rules::TypeCode effectCode, int32_t once, int16_t rowOffset,
                                         bool nearViewOnly, const char* sound, bool positional, bool paletteZero);
// At a world pixel; the tile (x, y) serves the view test, the row offset and the sound.
world::AnimatedEffect* spawnEffectAtPoint(int x, int y, int pixelX, int pixelY, rules::TypeCode effectCode,
                                          int32_t once, int16_t rowOffset, bool nearViewOnly, const char* sound,
                                          bool positional, bool paletteZero);

// A ground light of a light type (the marker's colour kind), colour (its brightness kind) and
// size (0-2: small, middle, large) under tile (x, y), near the view only. The LightingEffects
// setting 0 makes none; 1 makes lights one colour and two sizes smaller (none when both are
// already 0); 2 one of each smaller. Placed at the tile's centre and sorted two rows further
// down (held to the map's rows), so that it lies under what stands on its tile.
world::TileMarker* spawnGroundLight(int x, int y, int lightType, int colour, int size);

}  // namespace view
