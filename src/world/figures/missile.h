#pragma once
// The missile: the figure of everything that is shot or thrown (arrows, bolts, fire balls,
// lightning, breath). Its set-up computes the whole flight once, as up to 80 steps from the launch
// point to the impact point: aiming ahead of a moving target, the deviation of a miss, the flight
// on to the maximum range and the arc. Its tick then walks one step every 25 or 50 ms of game
// time, re-sorts itself in the figure map and asks the impact rules what it strikes.
//
// The impact rules (what a step strikes and what a strike does) live in missile_impact.cpp.
#include <cstdint>

#include "rules/effect_params.h"
#include "rules/type_code.h"
#include "world/figures/figure_base.h"

namespace world {

class GameObject;

// Flags of a missile, set per missile code (and 0x800 / 0x1000 at launch).
enum MissileFlags : uint32_t {
    kMissileNoLead = 0x1,          // never aims ahead of a moving target
    kMissileFast = 0x2,            // a step every 25 ms instead of 50 ms
    kMissileDensity6 = 0x4,        // steps per tile: 6, 12 or 15 (first set bit wins), 4 when none
    kMissileDensity12 = 0x8,
    kMissileDensity15 = 0x10,
    kMissileOneDirection = 0x20,   // one drawing direction for the whole flight
    kMissileLowArc = 0x40,
    kMissileHighArc = 0x80,
    kMissileVeryHighArc = 0x100,
    kMissileToMaxRange = 0x200,    // flies on through its target to its maximum range
    kMissileSplash = 0x400,
    kMissileGroundTarget = 0x800,  // the target stands on the ground
    kMissileAirTarget = 0x1000,    // the target flies
    kMissileLightning = 0x2000,    // a fixed number of steps and five jagged bolts
    kMissileHeadAction5 = 0x4000,  // the head is drawn with action 5 instead of 0
};

constexpr int kMissilePathSteps = 80;
constexpr int kLightningBolts = 5;
constexpr int kLightningPoints = 20;
constexpr int kLightningSteps = 20;
constexpr int kBreathSteps = 8;
constexpr int kMissileLaunchHeightAtTile = 3;

// One step of a flight.
struct MissileStep {
    int16_t tileX = 0;
    int16_t tileY = 0;
    int32_t pixelX = 0;  // world pixels
    int32_t pixelY = 0;
    uint8_t tileChanged = 0;  // the tile differs from the previous step's
    uint8_t elevation = 0;    // 0 low to 6 high
    int16_t frame = 0;        // the direction frame drawn at this step
};

// One jagged bolt of a lightning missile: its points (world pixels) and its colour.
struct LightningBolt {
    int16_t x[kLightningPoints] = {};
    int16_t y[kLightningPoints] = {};
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The settings of a missile code; a code without a row has the defaults below.
struct MissileCodeSettings {
    uint32_t flags = 0;
    int16_t lingerSteps = 0;
    int16_t headFrames = 1;
    int16_t frameCount = 16;
    uint8_t frameCycling = 0;
    uint8_t breath = 0;
    uint8_t critKind = 0;
    uint8_t critValue = 0;
    int16_t lightningSteps = 0;  // lightning codes: the fixed step count
};

// The settings of a missile code in the running revision (the earlier revision knows no settings
// for "EMF7" and "EMF8").
MissileCodeSettings missileCodeSettings(rules::TypeCode missileCode);

// The steps per tile of a missile with these flags (6, 12, 15, or 4).
int missileStepDensity(uint32_t flags);
// The step count of a flight (not lightning, not breath): density x distance, then 80 from 324
// on, a quarter above 7, else 2.
int missileStepCountFor(uint32_t flags, int flightDistance);
// The time between two steps: 25 ms for fast missiles, else 50 ms.
inline int missileStepInterval(uint32_t flags) { return (flags & kMissileFast) ? 25 : 50; }

// The direction 0-15 of the vector (x0, y0) -> (x1, y1) in screen axes: 0-7 the compass points
// clockwise from north, 8 + k between main directions k and k + 1 (15 between 7 and 0).
int directionOfVector(int x0, int y0, int x1, int y1);

// (dx, dy) of the eight main directions 0-7, north first.
extern const int8_t kDirectionOffsets[8][2];
// The second ring around a tile: 12 offsets, the corners left out.
extern const int8_t kSecondRingOffsets[12][2];

// The share in percent of a strike's damage that arrives, by the launch height less the struck
// object's ground height (clamped to -7..7).
int heightDamagePercentFor(int heightDifference);

// The miss class of a shot: (roll - chance) / 32 + flightDistance / 4 (+ 1 at a tile).
int missClassFor(int roll, int chance, int flightDistance, bool atTile);
// The target moves by class k in the deviation direction: tiles and pixels per unit offset.
struct MissDeviation {
    int tiles = 0;
    int pixelsX = 0;
    int pixelsY = 0;
};
MissDeviation missDeviationForClass(int missClass);

// The breath sound's pacing, one per machine for the whole program: a breath sound plays at most
// once per 3000 ms, alternating between the two files.
class BreathSounds {
public:
    // The file to play now (real milliseconds), or null while the last one is not 3000 ms old.
    const char* nextSound(uint32_t now);
    void reset() {
        lastTime_ = 0;
        toggle_ = 0;
    }
    uint32_t lastTime() const { return lastTime_; }

private:
    uint32_t lastTime_ = 0;
    uint8_t toggle_ = 0;
};
// The breath sounds in use (the program's until one is installed); null restores the program's.
BreathSounds& breathSounds();
void setBreathSounds(BreathSounds* sounds);

class Missile : public Figure {
public:
    Missile() : Figure(kMissile) {}

    // Typed initialisation 22: a missile from the source figure at the target figure. With atTile
    // and no source the missile starts at (tileX, tileY). A missile code of 0 takes the sprite
    // code. False when the missile cannot fly (no source and no start tile, or no target).
    bool initAtFigure(rules::TypeCode spriteCode, Figure* sourceFigure, Figure* target, int range,
                      rules::TypeCode ownCode, int32_t newSerial, bool launchedAtTile, int tileX0, int tileY0);
    // Typed initialisation 21: a missile at a tile; a side other than -1, or atTile, sets the
    // missile's side.
    bool initAtTile(rules::TypeCode spriteCode, Figure* sourceFigure, int targetX, int targetY, int range,
                    rules::TypeCode ownCode, int32_t newSerial, bool launchedAtTile, int tileX0, int tileY0,
                    int side);
    void setMissileStrength(int kind, int value) {
        damageKind = static_cast<int16_t>(kind);
        strength = static_cast<int16_t>(value);
    }
    // Places the figure at the launch pixel, moves it to its first step's tile and enters the
    // active list; a breath also spawns its effect.
    void startFlight();

    // Figure operations.
    bool tick(int32_t now) override;
    void draw(const FigureRect* clip) override;
    void updateScreenBounds() override;
    int depth() override;
    void updateSound() override {}

    // Builds the path from the set-up values (flags, tiles, pixels, distance).
    void buildMissilePath();
    // Moves every bolt point by a few pixels around its step.
    void jitterBolts();
    // The step the missile shows: the current one, or the last that exists.
    const MissileStep& shownStep() const;
    bool isLightning() const { return (flags & kMissileLightning) != 0; }

    rules::TypeCode missileCode = 0;
    int16_t sourceTileX = 0;
    int16_t sourceTileY = 0;
    int16_t targetTileX = 0;
    int16_t targetTileY = 0;
    int16_t launchHeight = 0;
    int32_t flightDistance = 1;
    int32_t launchPixelX = 0;
    int32_t launchPixelY = 0;
    int32_t targetPixelX = 0;
    int32_t targetPixelY = 0;
    uint32_t flags = 0;
    int16_t sourceSide = -1;
    int16_t stepCount = 0;
    MissileStep path[kMissilePathSteps];
    int32_t nextStepTime = 0;
    int16_t currentStep = 0;
    Figure* source = nullptr;      // the shooter's figure; not owned
    GameObject* lastHit = nullptr;  // the object struck last
    int16_t strength = 0;
    int16_t damageKind = 0;
    uint8_t critKind = 0;
    uint8_t critValue = 0;
    uint8_t frameCycling = 0;
    int16_t lingerSteps = 0;
    int16_t headFrames = 1;
    int16_t frameCount = 16;
    int16_t maxRange = 0;
    // Lightning.
    LightningBolt bolts[kLightningBolts];
    int16_t lightningSteps = 0;
    uint8_t struckOnce = 0;  // the lightning strike or the breath impact has run
    // Breath.
    uint8_t breath = 0;
    uint8_t breathDirection = 0;
    uint8_t breathMirrored = 0;
    rules::TypeCode breathEffect = 0;
    uint8_t isDummy = 0;
    uint8_t hasTrail = 0;
    rules::ParticleParams trail;
    int16_t trailCounter = 1000;
    uint8_t atTile = 0;

private:
    // Set-up steps shared by both typed initialisations.
    void initCommon(rules::TypeCode spriteCode, Figure* sourceFigure, int range, rules::TypeCode ownCode,
                    int32_t newSerial, bool launchedAtTile);
    void applyLead(const Figure& target);
    void setLaunchPoint(const Figure* sourceFigure, int tileX0, int tileY0);
    void applyMiss(const Figure* target, bool atTileForm);
    void applyMaxRange();
    void clampTargetTile();
    void finishSetup();
    void setLightningColours();
    bool lastStepReached() const;
};

// --- impact rules (missile_impact.cpp) ---
// The strike test of the current step; may end the flight by setting stepCount to currentStep.
void missileStrikes(Missile& missile);
// One strike on one object; direct asks for the impact sound, the bonuses are the breath's.
void missileHit(Missile& missile, GameObject& object, bool direct, bool bonusA, bool bonusB);
// A splash around the current step's tile, struck being the object hit directly (or null).
void splashImpact(Missile& missile, GameObject* struck);
// A breath missile's direction, effect code and ground light, at set-up.
void breathSetup(Missile& missile);
// The breath's effect at (x, y), once.
void breathImpact(Missile& missile, int x, int y);
// The strike of a lightning missile, once.
void lightningStrike(Missile& missile);
// The landing of the scatter missiles "EMTF" and "EMTM" at their target tile.
void scatterArrival(Missile& missile);
// The percentage of the damage that reaches an object (by the missile's launch height).
int heightDamagePercent(const Missile& missile, const GameObject& object);

}  // namespace world
