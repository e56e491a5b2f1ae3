#pragma once
// The drawn, map-placed half of a world object, and the classes of the figure family.
//
// Interim: until the figure family is built a figure carries only what the object pool and the
// logic objects use of it: its class, its four-letter code, its owner and its pool slot.
#include <cstdint>

#include "rules/type_code.h"

namespace world {

class GameObject;

// The figure type byte of every figure.
enum FigureType : uint8_t {
    kArmyFigure = 1,
    kFeatureFigure = 2,
    kBuildingFigure = 3,
    kItemFigure = 4,
    kEditorSprite = 5,
    kAnimatedEffect = 6,
    kUnusedFigureType = 7,
    kParticleBurst = 8,
    kMissile = 9,
    kTileMarker = 10,
    kEffectEmitter = 11,
};

class Figure {
public:
    explicit Figure(uint8_t figureType) : type(figureType) {}
    virtual ~Figure() = default;
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    virtual void init() {}
    virtual void release() {}

    rules::TypeCode code = 0;
    int16_t tileX = 0;
    int16_t tileY = 0;
    GameObject* owner = nullptr;
    uint8_t type;
    int16_t poolSlot = -1;
};

template <uint8_t Type>
class FigureOfType : public Figure {
public:
    FigureOfType() : Figure(Type) {}
};

using ArmyFigure = FigureOfType<kArmyFigure>;
using FeatureFigure = FigureOfType<kFeatureFigure>;
using BuildingFigure = FigureOfType<kBuildingFigure>;
using ItemFigure = FigureOfType<kItemFigure>;
using EditorSprite = FigureOfType<kEditorSprite>;
using AnimatedEffect = FigureOfType<kAnimatedEffect>;
using Missile = FigureOfType<kMissile>;
using TileMarker = FigureOfType<kTileMarker>;
using EffectEmitter = FigureOfType<kEffectEmitter>;

// A burst of particles: the two values its pool throttles.
class ParticleBurst : public Figure {
public:
    ParticleBurst() : Figure(kParticleBurst) {}
    int32_t particleCount = 0;
    int32_t repeats = 0;  // how often finished particles are emitted again
};

}  // namespace world
