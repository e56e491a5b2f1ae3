#pragma once
// The figure family: the figure base and every figure class. The army figure has its own
// header; the classes of buildings, features, items, effects and the editor carry only what the
// object pool, the figure map and the logic objects use of them so far.
#include <cstdint>

#include "world/figures/army_figure.h"
#include "world/figures/figure_base.h"

namespace world {

template <uint8_t Type>
class FigureOfType : public Figure {
public:
    FigureOfType() : Figure(Type) {}
};

using FeatureFigure = FigureOfType<kFeatureFigure>;
using BuildingFigure = FigureOfType<kBuildingFigure>;
using ItemFigure = FigureOfType<kItemFigure>;
using EditorSprite = FigureOfType<kEditorSprite>;
using AnimatedEffect = FigureOfType<kAnimatedEffect>;
using TileMarker = FigureOfType<kTileMarker>;
using EffectEmitter = FigureOfType<kEffectEmitter>;

// A missile in flight: the figure that shot it and the figure it flies at.
class Missile : public Figure {
public:
    Missile() : Figure(kMissile) {}
    Figure* source = nullptr;
    Figure* target = nullptr;
};

// A burst of particles: the two values its pool throttles.
class ParticleBurst : public Figure {
public:
    ParticleBurst() : Figure(kParticleBurst) {}
    int32_t particleCount = 0;
    int32_t repeats = 0;  // how often finished particles are emitted again
};

}  // namespace world
