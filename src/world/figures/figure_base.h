#pragma once
// The figure: the drawn, map-placed half of a world object. Units, buildings, features and items
// own one figure each; effects and the editor's sprites are figures without an owner. A figure
// holds position, animation and drawing; it sits in the figure map's row of its tile (sorted by
// tile x) and, while it runs an animation, in the active list as well.
#include <cstdint>

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/figures/figure_services.h"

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

constexpr int kTileWidth = 32;
constexpr int kTileHeight = 24;
constexpr int kDustParticles = 24;

// The sound fields of every figure: the movement loop it asked for and the channel it follows,
// the one-shot requests its sound operation plays, and the voices of its looping sounds.
struct FigureSoundState {
    uint8_t loopActive = 0;     // the figure follows a movement channel
    int16_t loopCode = -1;      // 1: moving, -1: none
    uint8_t loopRequested = 0;
    int32_t loopVoice = -1;     // the voice of its movement channel
    // One-shot requests.
    uint8_t select = 0;
    uint8_t order = 0;
    uint8_t ready = 0;
    uint8_t build = 0;
    uint8_t cantBuild = 0;
    uint8_t conversion = 0;
    uint8_t unitAmbient = 0;
    uint8_t deathblow = 0;
    uint8_t fire = 0;
    uint8_t fireOut = 0;
    uint8_t collapse = 0;
    int32_t ambientVoice = -1;  // buildings and features
    uint8_t ambientOn = 0;
    int32_t fireVoice = -1;     // a burning building
    int32_t frameCounter = 0;   // army figures: the pick-up check's counter
    uint32_t nextPlay = 0;      // features with an interval: ms
    int32_t interval = 0;
    int8_t selectVariant = 0;   // the response variants last chosen
    int8_t orderVariant = 0;
};

// A back-buffer pixel blended toward the dust colour for a particle's remaining lifetime.
uint16_t blendDustPixel(uint16_t pixel, int lifetime, bool rgb555);

// Duration in ms of one tile step at a speed; speeds outside 0-30 are clamped.
int stepDurationForSpeed(int speed);

class Figure {
public:
    explicit Figure(uint8_t figureType) : type(figureType) {}
    virtual ~Figure() = default;
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    // Operation 0. A serial of -1 takes the next creation number; the creation counter
    // advances on every call.
    virtual void init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial);
    // The pool's initialisation of a fresh figure.
    void init() { init(0, 0, 0, 0, -1); }
    // Operation 1: frees the looping voice and takes the figure out of the map.
    virtual void release() { releaseFigureSound(); }
    void removeFromMap();
    void placeAtPacked(uint32_t packed, GameObject* newOwner);
    virtual void placeAt(int x, int y, GameObject* newOwner);
    virtual void draw(const FigureRect* /*clip*/) {}
    // False when the figure is finished.
    virtual bool tick(int32_t /*now*/) { return true; }
    virtual bool idleStep() { return false; }
    virtual void writeScenarioRecord(platform::ByteWriter& /*out*/) const {}
    virtual void invalidate();
    virtual void startDeath() {}
    virtual void updateSound() {}
    virtual void updateScreenBounds();
    virtual int depth() { return pixelY; }
    virtual void resetAnimation();
    virtual int offsetXForDirection(int /*direction*/) const { return 0; }
    virtual int offsetYForDirection(int /*direction*/) const { return 0; }
    virtual bool hitTest(int x, int y) const;
    virtual bool save(platform::ByteWriter& /*out*/) const { return true; }
    // The figure's parent left the map and let it go (child effects end on their own).
    virtual void orphan() {}
    virtual void launchPoint(int /*direction*/, int& x, int& y) const {
        x = pixelX;
        y = pixelY;
    }
    uint8_t advanceCounter() {
        const uint8_t old = counter;
        counter = static_cast<uint8_t>(counter + 1);
        return old;
    }

    void releaseFigureSound();
    void placeFigureAtTile(int x, int y, GameObject* newOwner);
    void replaceAtOwnTile() { placeFigureAtTile(tileX, tileY, owner); }
    void removeFigure();
    void moveFigureTo(int x, int y);
    void setFigurePixelPosition(int x, int y);
    void setFigurePixelPositionPacked(uint32_t packed) {
        setFigurePixelPosition(static_cast<int16_t>(packed & 0xffff), static_cast<int16_t>(packed >> 16));
    }
    void moveFigureToTileCentre(int x, int y);
    void addChildFigure(Figure* child);
    bool removeChildFigure(Figure* child);
    void showChildFigures(bool visible);
    void moveChildFigures(int dTileX, int dTileY, int dPixelX, int dPixelY);
    bool isOwnerSelected() const;
    void setRingMarker(int kind);
    // The hit rectangle from the bounds of an action around the pixel position.
    void setHitRectFromAction(int action);

    // Dust trail.
    void emitDust();
    void ageDust();
    void clearDust();
    void drawDust(const FigureRect* clip);

    FigureSoundState sound;
    int32_t serial = 0;
    rules::TypeCode code = 0;
    int32_t state = 0;
    int32_t frame = 0;
    int32_t direction = 0;
    int16_t tileX = 0;
    int16_t tileY = 0;
    int16_t pixelX = 0;
    int16_t pixelY = 0;
    FigureRect screenRect;
    FigureRect hitRect;
    Figure* rowNext = nullptr;
    Figure* rowPrev = nullptr;
    Figure* activeNext = nullptr;
    Figure* activePrev = nullptr;
    GameObject* owner = nullptr;
    uint8_t animating = 0;
    uint8_t type;
    uint8_t seen = 1;
    uint8_t inActiveList = 0;
    uint8_t inRow = 0;
    int16_t rowIndex = -1;  // the row the figure is linked into
    uint8_t eventFired = 0;
    uint8_t fogged = 0;
    int32_t depthOffset = 0;
    uint8_t restartRequested = 0;
    int16_t typeIndex = -1;
    int16_t animation = -1;
    int16_t animationVariant = 0;
    // Sight.
    int32_t sightRadiusCopy = 0;
    int16_t sightRadius = 10;
    uint8_t sightByte = 0;
    int16_t sightValues[2] = {};
    int16_t sightShape = 4;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    int32_t hotSpotThird = 0;
    Figure* firstChild = nullptr;
    Figure* nextSibling = nullptr;
    // Ring marker.
    rules::TypeCode ringCode = 0;
    int16_t ringAnimation = 0;
    int16_t ringKind = 0;
    int16_t ringFrame = 0;
    int16_t ringFrameCount = 1;
    uint8_t ringPerDirection = 0;
    // Dust trail.
    uint8_t dusty = 0;
    uint8_t dustCount = 0;
    uint8_t dustLife[kDustParticles] = {};
    int16_t dustX[kDustParticles] = {};
    int16_t dustY[kDustParticles] = {};
    uint8_t hiddenWithParent = 0;
    uint8_t everSeen = 0;
    int16_t flashPalette = -1;
    int32_t flashEnd = 0;
    uint8_t counter = 0;
    int16_t poolSlot = -1;
};

// The shared cursors of the figures (creation counter, dust jitter, start frames, death effects
// and floating-text stacking) back to their start values.
void resetFigureCountersForTest();
int32_t& figureCreationCounter();
void resetFigureDustCursors();

// A figure class that adds nothing to the base yet.
template <uint8_t Type>
class FigureOfType : public Figure {
public:
    FigureOfType() : Figure(Type) {}
};

}  // namespace world
