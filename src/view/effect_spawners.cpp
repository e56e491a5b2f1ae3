#include "view/effect_spawners.h"

#include <algorithm>

#include "core/settings.h"
#include "rules/effect_params.h"
#include "view/view_host_services.h"
#include "world/figures/animated_effect.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/figures/tile_marker.h"
#include "world/game_object.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace view {

namespace {

// The view's position and size come from the figures' services, which answer from the program's
// game view and fog map unless a test installs its own.
bool nearView(int x, int y) {
    const world::FigureServices& services = world::figureServices();
    if (!services.viewExists()) return false;
    const world::FigureRect view = services.viewTiles();
    return x >= view.x - kEffectViewMargin && x < view.x + view.width + kEffectViewMargin &&
           y >= view.y - kEffectViewMargin && y < view.y + view.height + kEffectViewMargin;
}

// A figure that cannot be placed would never be ticked, and so never leave its pool slot.
bool canPlaceFigures() { return world::figureServices().viewExists() && world::figureMap() && world::objectPool(); }

struct EffectPlace {
    int pixelX = 0;
    int pixelY = 0;
    int tileX = 0;
    int tileY = 0;
};

// The animated effect proper, placed and sorted; null when the pool refuses.
world::AnimatedEffect* makeEffect(rules::TypeCode effectCode, const EffectPlace& place, int32_t once,
                                  int16_t rowOffset, bool paletteZero) {
    rules::TypeCode sprite = effectCode;
    bool particles = false;
    rules::ParticleParams params;
    rules::effectDisplayParams(effectCode, sprite, particles, params);
    if (!canPlaceFigures()) return nullptr;
    world::AnimatedEffect* effect = world::objectPool()->spawnAnimatedEffect();
    if (!effect) return nullptr;
    effect->initTyped(sprite, 0, 0, 0, once == 1 ? 1 : 0, -1);
    effect->placeAt(place.pixelX, place.pixelY, nullptr);
    // The move keeps the row on the map, however far the offset reaches.
    if (rowOffset != 0) effect->moveFigureTo(place.tileX, place.tileY + rowOffset);
    if (paletteZero) effect->fullBright = 1;
    if (particles) effect->setEmitter(world::emitterParamsFrom(params));
    return effect;
}

// The plain sound of an effect: once, in the middle, at full volume, from the sound archive.
void playPlainSound(const char* sound) { viewHostServices().playSoundFile(sound, 0, false, 64.0f, 127, 0); }

// A positional sound of an object's effect is heard only when its tile is seen, or when the
// player looks at that part of the map at all (the view's centre tile is seen).
bool positionalSoundHeard(const EffectPlace& place) {
    const world::FigureServices& services = world::figureServices();
    const world::FigureRect view = services.viewTiles();
    return services.isTileVisible(place.tileX, place.tileY) ||
           services.isTileVisible(view.x + view.width / 2, view.y + view.height / 2);
}

world::AnimatedEffect* spawnAtPlace(const EffectPlace& place, rules::TypeCode effectCode, int32_t once,
                                    int16_t rowOffset, bool nearViewOnly, const char* sound, bool positional,
                                    bool paletteZero, bool soundNeedsSight) {
    if (nearViewOnly && !nearView(place.tileX, place.tileY)) return nullptr;
    world::AnimatedEffect* effect = makeEffect(effectCode, place, once, rowOffset, paletteZero);
    if (!effect) return nullptr;
    if (sound && !positional) {
        playPlainSound(sound);
    } else if (sound && (!soundNeedsSight || positionalSoundHeard(place))) {
        viewHostServices().playSoundAtPosition(sound, place.tileX, place.tileY);
    }
    return effect;
}

}  // namespace

world::AnimatedEffect* spawnEffectOnObject(world::GameObject* object, rules::TypeCode effectCode, bool atCentre,
                                           int32_t once, int16_t rowOffset, bool nearViewOnly, const char* sound,
                                           bool positional, bool paletteZero) {
    const world::Figure* figure = object ? object->figure : nullptr;
    if (!figure) return nullptr;
    const world::FigureServices& services = world::figureServices();
    EffectPlace place{figure->pixelX, figure->pixelY, figure->tileX, figure->tileY};
    if (!atCentre) {
        // The frame's bounds start at minus its hot spot.
        const world::FigureActionInfo frame = services.actionInfo(figure->animation, figure->state);
        place.pixelX += frame.bounds.x;
        place.pixelY += frame.bounds.y;
    }
    return spawnAtPlace(place, effectCode, once, rowOffset, nearViewOnly, sound, positional, paletteZero, true);
}

world::AnimatedEffect* spawnEffectAtTile(int x, int y, rules::TypeCode effectCode, int32_t once, int16_t rowOffset,
                                         bool nearViewOnly, const char* sound, bool positional, bool paletteZero) {
    // A tile off the map has no centre to place at.
    const world::FigureServices& services = world::figureServices();
    if (x < 0 || y < 0 || x >= services.mapWidth() || y >= services.mapHeight()) return nullptr;
    const EffectPlace place{x * world::kTileWidth + world::kTileWidth / 2, y * world::kTileHeight + world::kTileHeight / 2,
                            x, y};
    return spawnAtPlace(place, effectCode, once, rowOffset, nearViewOnly, sound, positional, paletteZero, false);
}

world::AnimatedEffect* spawnEffectAtPoint(int x, int y, int pixelX, int pixelY, rules::TypeCode effectCode,
                                          int32_t once, int16_t rowOffset, bool nearViewOnly, const char* sound,
                                          bool positional, bool paletteZero) {
    return spawnAtPlace({pixelX, pixelY, x, y}, effectCode, once, rowOffset, nearViewOnly, sound, positional,
                        paletteZero, false);
}

world::TileMarker* spawnGroundLight(int x, int y, int lightType, int colour, int size) {
    switch (core::preferences().lightingEffects) {
    case 0:
        return nullptr;
    case 1:
        if (colour == 0 && size == 0) return nullptr;
        colour = std::max(colour - 1, 0);
        size = std::max(size - 2, 0);
        break;
    case 2:
        colour = std::max(colour - 1, 0);
        size = std::max(size - 1, 0);
        break;
    default:
        break;
    }
    if (!nearView(x, y) || !canPlaceFigures()) return nullptr;
    world::TileMarker* marker = world::objectPool()->spawnTileMarker();
    if (!marker) return nullptr;
    marker->initTyped(lightType, colour, size, -1);
    marker->placeFigureAtTile(x, y, nullptr);
    // Two rows down, held to the map's rows by the move.
    marker->moveFigureTo(x, y + 2);
    return marker;
}

}  // namespace view
