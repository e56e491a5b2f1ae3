/*
 * Carries missiles from launch to impact as a path worked out in advance. An init function takes
 * the settings of the missile code, aims, shifts the aim for a moving target, a miss or a fixed
 * range, and builds the path; startFlight then puts the missile on the map. Each due tick advances
 * one step along the path and calls the strike functions, and drawing reads the same steps.
 * Lightning and breath share the set-up but stay in place: their steps only time a single strike.
 * A missile whose init returned false has no path and must not be started.
 */
#include "world/figures/missile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/game_clock.h"
#include "core/revision.h"
#include "world/building.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/view_clip.h"
#include "world/figures/figure_services.h"
#include "world/game_object.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"

namespace world {

// Direction numbers run clockwise from north, with y growing downwards: 0 is north, 2 east, 4
// south and 6 west. The lead and miss shifts index this table, so its order must match the
// directions of figures.
const int8_t kDirectionOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
// The tiles two away from a centre, clockwise from the upper left, without the four corners of
// that square.
const int8_t kSecondRingOffsets[12][2] = {{-1, -2}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},
                                          {1, 2},   {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}};

namespace {

struct SettingsRow {
    const char* codes;  // space-separated four-letter codes
    MissileCodeSettings settings;
};

// flags, linger, headFrames, frameCount, cycling, breath, critKind, critValue, lightning steps
const SettingsRow kSettingsRows[] = {
    {"EMA0 EMA1 EMAP", {0x82, 5, 1, 16, 0, 0, 0, 0, 0}},
    {"EMA2 EMFP", {0x82, 5, 3, 16, 0, 0, 0, 0, 0}},
    {"EMA3", {0x224, 0, 1, 16, 0, 0, 0, 0, 0}},
    {"EMA4 EMA6", {0x222, 0, 1, 16, 0, 0, 0, 0, 0}},
    {"EMA5", {0x42, 5, 1, 16, 0, 0, 0, 0, 0}},
    {"EMS0", {0x222, 0, 1, 16, 0, 0, 0, 0, 0}},
    {"EMC0 EMI0", {0x44, 5, 1, 4, 1, 0, 0, 0, 0}},
    {"EMC1", {0x510, 5, 1, 4, 1, 0, 0, 0, 0}},
    {"EMF0 EMM0 EMM5", {0x24, 5, 1, 16, 0, 0, 0, 0, 0}},
    {"EMM3", {0x22, 0, 1, 16, 0, 0, 0, 0, 0}},
    {"EMF8", {0x90, 5, 1, 16, 0, 0, 0, 0, 0}},
    {"EMIF", {0x224, 0, 8, 1, 0, 0, 0, 0, 0}},
    {"EMIS", {0x22, 0, 8, 1, 0, 0, 0, 0, 0}},
    {"EMTF EMTM", {0x110, 5, 1, 16, 0, 0, 0, 0, 0}},
    {"EMM1 EMM2 EMM4", {0x2021, 0, 1, 16, 0, 0, 0, 0, kLightningSteps}},
    {"EMF1", {0x21, 0, 1, 16, 0, 1, 1, 0, 0}},
    {"EMF2", {0x21, 0, 1, 16, 0, 1, 6, 5, 0}},
    {"EMF3", {0x21, 0, 1, 16, 0, 1, 14, 2, 0}},
    {"EMF4", {0x21, 0, 1, 16, 0, 1, 12, 10, 0}},
    {"EMF5", {0x21, 0, 1, 16, 0, 1, 5, 10, 0}},
    {"EMF6", {0x21, 0, 1, 16, 0, 1, 9, 40, 0}},
    {"EMF7", {0x21, 0, 1, 16, 0, 1, 8, 10, 0}},
    {"ACSH", {0x4484, 0, 8, 8, 0, 0, 0, 0, 0}},
    {"ACCO", {0x4510, 0, 8, 8, 0, 0, 0, 0, 0}},
    {"AOSX", {0x4508, 0, 8, 8, 0, 0, 0, 0, 0}},
};

// Steps from word to word and compares the code at each. makeTypeCode gets the rest of the list,
// not a cut-out word, so the codes must stay four letters long with spaces between them.
bool listHolds(const char* list, rules::TypeCode code) {
    for (const char* p = list; *p;) {
        if (rules::makeTypeCode(p) == code) return true;
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    return false;
}

bool is(rules::TypeCode code, const char* text) { return code == rules::makeTypeCode(text); }

// The remainder of a negative number is negative in C++, so 8 is added back: -1 gives 7 and 9
// gives 1.
int mod8(int v) { return ((v % 8) + 8) % 8; }

const Unit* unitOf(const Figure* figure) {
    if (!figure || !figure->owner || figure->owner->kind != kUnit) return nullptr;
    return static_cast<const Unit*>(figure->owner);
}

bool isFlyingUnit(const Figure* figure) {
    const Unit* unit = unitOf(figure);
    return unit && (unit->kindFlags & (1u << 21)) != 0;
}

bool isBuildingFigure(const Figure* figure) {
    return figure && figure->owner && figure->owner->kind == kBuilding;
}

// The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when its upper
// bound lies below its lower one.
int clampTo(int v, int limit) { return std::clamp(v, 0, std::max(limit - 1, 0)); }

// The hit chance of a unit shooter against a target figure, or against a tile without one.
int unitHitChance(const Unit& shooter, const Figure& from, const Figure* target, int tx, int ty) {
    const FigureServices& services = figureServices();
    const Unit* targetUnit = unitOf(target);
    const bool adjacent = std::abs(tx - from.tileX) <= 1 && std::abs(ty - from.tileY) <= 1;
    // Positive when the shooter stands higher than the target tile. Without a target unit the
    // chance is worked out with a speed of 0.
    const int height = services.groundHeight(from.tileX, from.tileY) - services.groundHeight(tx, ty);
    return missileHitChanceFor(shooter.combatValue(1), adjacent, targetUnit != nullptr,
                               targetUnit ? targetUnit->moveSpeed(1) : 0, height, shooter.stats.condition);
}

}  // namespace

// Codes in no row get default settings, and so do EMF7 and EMF8 in the earlier revision, even
// though the table lists them. That check has to come before the search.
MissileCodeSettings missileCodeSettings(rules::TypeCode missileCode) {
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    if (earlier && (is(missileCode, "EMF7") || is(missileCode, "EMF8"))) return {};
    for (const SettingsRow& row : kSettingsRows)
        if (listHolds(row.codes, missileCode)) return row.settings;
    return {};
}

// The first density bit found wins, and without one the density is 4.
int missileStepDensity(uint32_t flags) {
    if (flags & kMissileDensity6) return 6;
    if (flags & kMissileDensity12) return 12;
    if (flags & kMissileDensity15) return 15;
    return 4;
}

// Turns a distance in tiles into path steps, density times distance over 4: density 4 over 5 tiles
// gives 20 / 4 = 5 steps, density 12 gives 15. Long flights are capped at the size of the path
// array, and very short ones get 2 steps, because buildMissilePath reads both path[0] and path[1].
int missileStepCountFor(uint32_t flags, int flightDistance) {
    const int n = missileStepDensity(flags) * flightDistance;
    if (n >= 324) return kMissilePathSteps;
    if (n > 7) return n / 4;
    return 2;
}

// Gives 0-7 for the eight main directions and 8-15 for those halfway between. From (0, 0) to (1,
// 0) the sector is 4.5, so s is 4 and the result 2, east. To (1, -2) it is about 1.7, so s is 1
// and the result 8, between north and north-east. A result taken modulo 8 falls back to the main
// direction just anticlockwise. Two equal points give 2.
int directionOfVector(int x0, int y0, int x1, int y1) {
    const double angle = std::atan2(static_cast<double>(y1 - y0), static_cast<double>(x1 - x0));
    // Sector s of pi/8 counted clockwise from [-9pi/16, -7pi/16) (north).
    const double sector = (angle + 9.0 * std::numbers::pi / 16.0) / (std::numbers::pi / 8.0);
    const int s = ((static_cast<int>(std::floor(sector)) % 16) + 16) % 16;
    // Sectors clockwise from north: 0, 8, 1, 9, 2, 10, ... 7, 15.
    return (s % 2 == 0) ? s / 2 : 8 + s / 2;
}

// The difference is launch height minus target ground, held to -7 to 7 and moved up by 7 to index
// the table: -7 gives 20 percent, 0 gives 100, 1 gives 120 and 7 gives 300.
int heightDamagePercentFor(int heightDifference) {
    static constexpr int16_t kPercent[15] = {20, 30, 40, 50, 60, 70, 80, 100, 120, 130, 140, 150, 200, 250, 300};
    return kPercent[std::clamp(heightDifference, -7, 7) + 7];
}

// Uses the height stored at launch, so a shooter that has since moved or gone makes no difference.
// An object without a figure counts as standing at ground height 0.
int heightDamagePercent(const Missile& missile, const GameObject& object) {
    const Figure* figure = object.figure;
    const int ground = figure ? figureServices().groundHeight(figure->tileX, figure->tileY) : 0;
    return heightDamagePercentFor(missile.launchHeight - ground);
}

// A wider failure and a longer flight both raise the class. Roll 90 against chance 40 over 6 tiles
// gives 50 / 32 + 6 / 4 = 1 + 1 = 2, or 3 when the shot was aimed at a tile.
int missClassFor(int roll, int chance, int flightDistance, bool atTile) {
    return (roll - chance) / 32 + flightDistance / 4 + (atTile ? 1 : 0);
}

// Class 0 leaves the target tile alone and moves only the pixel aim, by 8 and 4. Class 2 moves one
// tile and 24 by 18 pixels, class 5 one tile and 48 by 36, and classes above 6 stay at two tiles
// and 64 by 48.
MissDeviation missDeviationForClass(int k) {
    if (k <= 0) return {0, 8, 4};
    if (k <= 5) return {1, 8 + 8 * k, 6 + 6 * k};
    if (k == 6) return {2, 56, 42};
    return {2, 64, 48};
}

// ---- breath sounds

const char* BreathSounds::nextSound(uint32_t now) {
    // Returns null while the last sound is 3000 ms old or less, so callers must expect no name. A
    // last time of 0 means that none has played yet. The two files take turns.
    if (lastTime_ != 0 && now <= lastTime_ + 3000) return nullptr;
    lastTime_ = now;
    const char* file = toggle_ ? "DragonBreath1.wav" : "DragonBreath0.wav";
    toggle_ ^= 1;
    return file;
}

namespace {
BreathSounds programBreathSounds;
BreathSounds* installedBreathSounds = nullptr;
}  // namespace

BreathSounds& breathSounds() { return installedBreathSounds ? *installedBreathSounds : programBreathSounds; }
// Keeps the pointer without taking ownership, so the object must outlive its use here. Null brings
// back the program's own instance.
void setBreathSounds(BreathSounds* sounds) { installedBreathSounds = sounds; }

// ---- set-up

void Missile::initCommon(rules::TypeCode spriteCode, Figure* sourceFigure, int range, rules::TypeCode ownCode,
                         int32_t newSerial, bool launchedAtTile) {
    // Resets the whole missile before anything is aimed, so an object used before carries nothing
    // over from its last flight. It also runs when the init function then returns false.
    Figure::init(spriteCode, 0, 0, 0, newSerial);
    isDummy = is(spriteCode, "EDUM") ? 1 : 0;
    // Starts high so that a trail need not wait out its gap: the first counted step already
    // reaches any gap up to 1001.
    trailCounter = 1000;
    hasTrail = 0;
    trail = {};
    missileCode = ownCode ? ownCode : spriteCode;
    atTile = launchedAtTile ? 1 : 0;
    FigureServices& services = figureServices();
    if (launchedAtTile || !sourceFigure) {
        launchHeight = kMissileLaunchHeightAtTile;
    } else {
        // One level is added for a building and one for a flying unit, so a flyer over ground
        // height 2 launches at 3. heightDamagePercent reads this value later.
        launchHeight = static_cast<int16_t>(services.groundHeight(sourceFigure->tileX, sourceFigure->tileY) +
                                            (isBuildingFigure(sourceFigure) ? 1 : 0) +
                                            (isFlyingUnit(sourceFigure) ? 1 : 0));
    }
    everSeen = launchedAtTile ? 1 : 0;
    if (sourceFigure && sourceFigure->owner && sourceFigure->owner->side == services.localSide()) everSeen = 1;
    animation = static_cast<int16_t>(services.findAnimation(spriteCode));

    // The settings are copied into the missile because its flags change afterwards, when the init
    // functions add the air or ground target bit.
    const MissileCodeSettings settings = missileCodeSettings(missileCode);
    flags = settings.flags;
    lingerSteps = settings.lingerSteps;
    headFrames = settings.headFrames;
    frameCount = settings.frameCount;
    frameCycling = settings.frameCycling;
    breath = settings.breath;
    critKind = settings.critKind;
    critValue = settings.critValue;
    lightningSteps = settings.lightningSteps;
    source = sourceFigure;
    maxRange = static_cast<int16_t>(range);
    // A missile without a shooter has no side and so no allies.
    sourceSide = sourceFigure && sourceFigure->owner ? sourceFigure->owner->side : int16_t{-1};
    lastHit = nullptr;
    strength = damageKind = 0;
    stepCount = currentStep = 0;
    struckOnce = 0;
    breathDirection = breathMirrored = 0;
    breathEffect = 0;
    for (LightningBolt& bolt : bolts) bolt = {};
}

// The order of the steps matters. The launch point and the distance come first because the lead
// needs the flight time; the miss then shifts the led target, and the range is stretched along the
// final line. Only after that can the path be built. Returns false without a target, or without a
// shooter unless launched at a tile.
bool Missile::initAtFigure(rules::TypeCode spriteCode, Figure* sourceFigure, Figure* target, int range,
                           rules::TypeCode ownCode, int32_t newSerial, bool launchedAtTile, int tileX0, int tileY0) {
    initCommon(spriteCode, sourceFigure, range, ownCode, newSerial, launchedAtTile);
    if (!target || (!sourceFigure && !launchedAtTile)) return false;
    FigureServices& services = figureServices();
    if (target->owner && target->owner->side == services.localSide()) everSeen = 1;
    targetTileX = target->tileX;
    targetTileY = target->tileY;
    targetPixelX = target->pixelX - target->hotSpotX;
    targetPixelY = target->pixelY - target->hotSpotY;
    setLaunchPoint(sourceFigure, tileX0, tileY0);
    flags |= isFlyingUnit(target) ? kMissileAirTarget : kMissileGroundTarget;
    const int dx = targetTileX - sourceTileX, dy = targetTileY - sourceTileY;
    // Straight-line distance in tiles, rounded: 3 across and 4 down gives 5. The minimum of 1
    // keeps applyMaxRange from dividing by zero. Lead and miss move the target later, but the
    // distance stays that of the first aim.
    flightDistance = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)))));
    applyLead(*target);
    applyMiss(target, false);
    applyMaxRange();
    finishSetup();
    return true;
}

// The launch tile and pixel: the shooter's launch point facing its way (or the target for a
// figure that does not turn), else the middle of the given start tile.
void Missile::setLaunchPoint(const Figure* sourceFigure, int tileX0, int tileY0) {
    const FigureServices& services = figureServices();
    if (sourceFigure) {
        sourceTileX = sourceFigure->tileX;
        sourceTileY = sourceFigure->tileY;
        // An army figure fires the way it already faces. Other figures need a direction worked out
        // from the target tile, so the init functions set that tile before they call this.
        const int d = sourceFigure->type == kArmyFigure
                          ? sourceFigure->direction
                          : directionOfVector(sourceTileX, sourceTileY, targetTileX, targetTileY) % 8;
        int x = 0, y = 0;
        sourceFigure->launchPoint(d, x, y);
        launchPixelX = x;
        launchPixelY = y;
    } else {
        sourceTileX = static_cast<int16_t>(clampTo(tileX0, services.mapWidth()));
        sourceTileY = static_cast<int16_t>(clampTo(tileY0, services.mapHeight()));
        launchPixelX = sourceTileX * kTileWidth + kTileWidth / 2;
        launchPixelY = sourceTileY * kTileHeight + kTileHeight / 2;
    }
}

bool Missile::initAtTile(rules::TypeCode spriteCode, Figure* sourceFigure, int targetX, int targetY, int range,
                         rules::TypeCode ownCode, int32_t newSerial, bool launchedAtTile, int tileX0, int tileY0,
                         int side) {
    initCommon(spriteCode, sourceFigure, range, ownCode, newSerial, launchedAtTile);
    // A launch at a tile takes the given side even when it is -1. With a shooter and no such
    // launch, -1 keeps the shooter's own side.
    if (launchedAtTile || side != -1) sourceSide = static_cast<int16_t>(side);
    if (!sourceFigure && !launchedAtTile) return false;
    FigureServices& services = figureServices();
    // Unlike a target figure's tile, the requested tile may lie off the map, so it is brought to
    // the nearest edge before its middle is taken as the pixel aim.
    targetTileX = static_cast<int16_t>(clampTo(targetX, services.mapWidth()));
    targetTileY = static_cast<int16_t>(clampTo(targetY, services.mapHeight()));
    targetPixelX = targetTileX * kTileWidth + kTileWidth / 2;
    targetPixelY = targetTileY * kTileHeight + kTileHeight / 2;
    setLaunchPoint(sourceFigure, tileX0, tileY0);
    flags |= kMissileGroundTarget;
    const int dx = targetTileX - sourceTileX, dy = targetTileY - sourceTileY;
    flightDistance = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)))));
    applyMiss(nullptr, true);
    applyMaxRange();
    finishSetup();
    return true;
}

// Aims ahead of an army figure in state 1, along its direction. n is the flight time and d the
// time of one of the unit's steps: with n 900 and d 400 the tile moves 900 / 400 = 2 tiles, while
// the pixel aim moves 2.25 tile sizes because it multiplies before dividing. The result is held
// inside the map.
void Missile::applyLead(const Figure& target) {
    if ((flags & kMissileNoLead) || target.type != kArmyFigure || target.state != 1) return;
    const Unit* unit = unitOf(&target);
    if (!unit) return;
    const int n = missileStepCountFor(flags, flightDistance) * missileStepInterval(flags);
    const int d = std::max(1, stepDurationForSpeed(unit->stepSpeed()));
    const int8_t* offset = kDirectionOffsets[mod8(target.direction)];
    const FigureServices& services = figureServices();
    targetTileX = static_cast<int16_t>(clampTo(targetTileX + offset[0] * (n / d), services.mapWidth()));
    targetTileY = static_cast<int16_t>(clampTo(targetTileY + offset[1] * (n / d), services.mapHeight()));
    targetPixelX = clampTo(targetPixelX + offset[0] * (n * kTileWidth / d), services.mapWidth() * kTileWidth);
    targetPixelY = clampTo(targetPixelY + offset[1] * (n * kTileHeight / d), services.mapHeight() * kTileHeight);
}

// Leaves the target alone when the chance is at least the roll. A unit brings the roll already
// stored in its pending step, while a building draws one here. Missiles without such a shooter
// never go astray through this.
void Missile::applyMiss(const Figure* target, bool atTileForm) {
    const Figure* from = source;
    if (!from || (from->type != kArmyFigure && from->type != kBuildingFigure) || !from->owner) return;
    int chance = 100, roll = 0;
    if (from->owner->kind == kUnit) {
        const Unit& shooter = *static_cast<const Unit*>(from->owner);
        chance = unitHitChance(shooter, *from, target, targetTileX, targetTileY);
        roll = shooter.pendingStep.roll;
    } else if (from->owner->kind == kBuilding) {
        const Building& tower = *static_cast<const Building*>(from->owner);
        chance = target && target->owner ? tower.hitChance(*target->owner) : hitChanceOfArmour(tower.buildingArmour(1));
        roll = unitServices().roll(1, 100);
    } else {
        return;
    }
    if (chance >= roll) return;
    const int w = ArmyFigure::directionOfStep(sourceTileX, sourceTileY, targetTileX, targetTileY);
    // Two directions on is a right angle, so a miss lands to the side of the line of fire. With w
    // 0, north, an odd roll goes to 2, east, and an even one to 6, west.
    const int deviation = mod8((roll & 1) ? w + 2 : w - 2);
    const MissDeviation move = missDeviationForClass(missClassFor(roll, chance, flightDistance, atTileForm));
    const int8_t* offset = kDirectionOffsets[deviation];
    const FigureServices& services = figureServices();
    targetTileX = static_cast<int16_t>(clampTo(targetTileX + offset[0] * move.tiles, services.mapWidth()));
    targetTileY = static_cast<int16_t>(clampTo(targetTileY + offset[1] * move.tiles, services.mapHeight()));
    targetPixelX = clampTo(targetPixelX + offset[0] * move.pixelsX, services.mapWidth() * kTileWidth);
    targetPixelY = clampTo(targetPixelY + offset[1] * move.pixelsY, services.mapHeight() * kTileHeight);
}

// Extends a shot that is aimed short along its own line until it covers the full range: over 3
// tiles with range 5, a pixel distance of 192 becomes 192 * 5 / 3 = 320. The distance is set to
// the range as well, since the step count comes from it. A target at or beyond the range is left
// as it is.
void Missile::applyMaxRange() {
    if (!(flags & kMissileToMaxRange) || flightDistance >= maxRange) return;
    const FigureServices& services = figureServices();
    // Multiplied before dividing, so the target lies at the full range, not a whole multiple.
    const int64_t dx = static_cast<int64_t>(targetPixelX - launchPixelX) * maxRange / flightDistance;
    const int64_t dy = static_cast<int64_t>(targetPixelY - launchPixelY) * maxRange / flightDistance;
    targetPixelX = clampTo(static_cast<int>(launchPixelX + dx), services.mapWidth() * kTileWidth);
    targetPixelY = clampTo(static_cast<int>(launchPixelY + dy), services.mapHeight() * kTileHeight);
    targetTileX = static_cast<int16_t>(clampTo(targetPixelX / kTileWidth, services.mapWidth()));
    targetTileY = static_cast<int16_t>(clampTo(targetPixelY / kTileHeight, services.mapHeight()));
    flightDistance = maxRange;
}

void Missile::clampTargetTile() {
    const FigureServices& services = figureServices();
    targetTileX = static_cast<int16_t>(clampTo(targetTileX, services.mapWidth()));
    targetTileY = static_cast<int16_t>(clampTo(targetTileY, services.mapHeight()));
}

// The path must exist before jitterBolts, which scatters the bolts around its points, and the
// target must be final before the path is built.
void Missile::finishSetup() {
    clampTargetTile();
    currentStep = 0;
    nextStepTime = core::gameTime() + missileStepInterval(flags);
    buildMissilePath();
    if (isLightning()) {
        setLightningColours();
        jitterBolts();
    }
    if (breath) breathSetup(*this);
}

// Each colour fades or shifts with the bolt number: bolt 2 of EMM1 gets 250, 170, 150. Draw uses
// bolts 2 and 3 as the edge colours of bolts 0 and 1, so the order matters. Lightning with another
// code is black. New steps must stay within 0-255 for the last bolt.
void Missile::setLightningColours() {
    for (int i = 0; i < kLightningBolts; ++i) {
        LightningBolt& bolt = bolts[i];
        int r = 0, g = 0, b = 0;
        if (is(missileCode, "EMM1")) {
            r = 250, g = 250 - 40 * i, b = 250 - 50 * i;
        } else if (is(missileCode, "EMM2")) {
            r = 250 - 50 * i, g = 250 - 10 * i, b = 250 - 5 * i;
        } else if (is(missileCode, "EMM4")) {
            r = g = b = 10 * i;
        }
        bolt.red = static_cast<uint8_t>(r);
        bolt.green = static_cast<uint8_t>(g);
        bolt.blue = static_cast<uint8_t>(b);
    }
}

// ---- path

void Missile::buildMissilePath() {
    // Breath does not travel: its steps all hold the launch place and serve as a clock for tick.
    if (breath) {
        stepCount = kBreathSteps;
        for (int i = 0; i < kBreathSteps; ++i)
            path[i] = {sourceTileX, sourceTileY, launchPixelX, launchPixelY, 1, 0, static_cast<int16_t>(breathDirection)};
        return;
    }
    const int n = isLightning() ? std::clamp<int>(lightningSteps, 2, kLightningPoints)
                                : missileStepCountFor(flags, flightDistance);
    stepCount = static_cast<int16_t>(n);
    const bool sourceHigh = isBuildingFigure(source) || isFlyingUnit(source);
    const bool targetFlies = (flags & kMissileAirTarget) != 0;
    for (int i = 1; i <= n; ++i) {
        MissileStep& step = path[i - 1];
        // i starts at 1, so the first step already lies one share away from the launch and the
        // last lies exactly on the target: from tile 10 to 20 in 5 steps the tiles are 12, 14, 16,
        // 18 and 20.
        step.tileX = static_cast<int16_t>(sourceTileX + i * (targetTileX - sourceTileX) / n);
        step.tileY = static_cast<int16_t>(sourceTileY + i * (targetTileY - sourceTileY) / n);
        step.pixelX = launchPixelX + (targetPixelX - launchPixelX) * i / n;
        step.pixelY = launchPixelY + (targetPixelY - launchPixelY) * i / n;
        // The first step never counts as a change, because startFlight puts the figure on that
        // tile itself.
        step.tileChanged = i > 1 && (step.tileX != path[i - 2].tileX || step.tileY != path[i - 2].tileY) ? 1 : 0;
        step.elevation = (sourceHigh && i - 1 < n / 2) || targetFlies ? 2 : 0;
        step.frame = 0;
    }

    // Arcs: a running offset added to each step's pixel y.
    if (n > 4 && (flags & (kMissileLowArc | kMissileHighArc | kMissileVeryHighArc))) {
        // f is the base slope of an arc, taken from the flight's length per step: 320 pixels
        // across and 80 down in 10 steps gives (40 + 320) / 10 = 36. Arcs need more than 4 steps
        // so that the fifths below are not empty.
        const int f = std::abs(((targetPixelY - launchPixelY) / 2 + targetPixelX - launchPixelX) / n);
        const int sh = sourceHigh ? 1 : 0, tf = targetFlies ? 1 : 0;
        int s = 0;
        for (int j = 0; j < n; ++j) {
            int change = 0, elevation = 0;
            if (flags & (kMissileLowArc | kMissileHighArc)) {
                const bool low = (flags & kMissileLowArc) != 0;
                const int phase = j < n / 5 ? 0 : j < 2 * n / 5 ? 1 : j < 3 * n / 5 ? 2 : j < 4 * n / 5 ? 3 : 4;
                if (low) {
                    static constexpr int kShift[5] = {2, 3, -1, 3, 2};
                    static constexpr int kSign[5] = {-1, -1, 0, 1, 1};
                    // The middle fifth must skip the shift, since its table entry is -1 and
                    // shifting by a negative count is undefined. With f 36 the climb is 9 and then
                    // 4 pixels a step.
                    change = phase == 2 ? 0 : kSign[phase] * (f >> kShift[phase]);
                    const int elevations[5] = {2 * sh, sh + 1, sh || tf ? 2 : 1, tf + 1, 2 * tf};
                    elevation = elevations[phase];
                } else {
                    // With f 36 and 10 steps the changes are -18, -18, -9, -9, 0, 0, 9, 9, 18, 18.
                    // The running sum rises to 54 pixels above the straight line and is back at 0
                    // on the last step.
                    const int amounts[5] = {-(f / 2), -(f >> 2), 0, f >> 2, f / 2};
                    change = amounts[phase];
                    const int elevations[5] = {sh + 1, 2, 3, 2, tf + 1};
                    elevation = elevations[phase];
                }
            } else {
                // Splits the flight into sevenths, and steps past the last bound tried keep phase
                // 6. With f 10 and 14 steps the arc peaks 20 + 20 + 10 + 10 + 5 + 5 = 70 pixels
                // above the line.
                int phase = 6;
                for (int p = 1; p <= 6; ++p) {
                    if (j < p * n / 7) {
                        phase = p - 1;
                        break;
                    }
                }
                const int amounts[7] = {-2 * f, -f, -(f / 2), 0, f / 2, f, 2 * f};
                static constexpr int kElevations[7] = {2, 4, 5, 6, 5, 4, 2};
                change = amounts[phase];
                elevation = kElevations[phase];
            }
            s += change;
            path[j].pixelY += s;
            // Replaces the elevation from the straight path, so for an arc the launch and target
            // heights count only through sh and tf.
            path[j].elevation = static_cast<uint8_t>(elevation);
        }
        if (flags & kMissileVeryHighArc) path[n - 1].elevation = 1;
    }

    // Frames.
    if (flags & kMissileOneDirection) {
        // The whole flight shows the direction from launch to target, whatever the arc does. With
        // a single frame the steps keep frame 0.
        if (frameCount > 1) {
            const int d = directionOfVector(launchPixelX, launchPixelY, targetPixelX, targetPixelY);
            for (int i = 0; i <= n && i < kMissilePathSteps; ++i) path[i].frame = static_cast<int16_t>(d);
        }
    } else if (frameCycling) {
        const int count = std::max<int>(frameCount, 1);
        // Four frames give 1, 2, 3, 0 and so on, and the max keeps the remainder from dividing by
        // zero.
        for (int i = 1; i <= n; ++i) path[i - 1].frame = static_cast<int16_t>(i % count);
    } else {
        for (int i = 1; i < n; ++i) {
            // Runs after the arc offsets are in, so the sprite tilts along the curve. The
            // direction is that from the previous step to this one, folded when there are fewer
            // than 16 frames: with 8, direction 9 shows frame 1. The first step has no previous
            // one and copies the second.
            int d = directionOfVector(path[i - 1].pixelX, path[i - 1].pixelY, path[i].pixelX, path[i].pixelY);
            if (frameCount > 1 && frameCount < 16) d %= frameCount;
            path[i].frame = static_cast<int16_t>(d);
        }
        path[0].frame = path[1].frame;
    }
}

// Scatters the points of each bolt anew around the fixed path, up to 3 pixels at the two ends and
// 5 between them, so the lightning flickers while staying attached. The draws use localRoll, not
// the roll that decides a building's hits.
void Missile::jitterBolts() {
    const int n = std::clamp<int>(stepCount, 0, kLightningPoints);
    if (n < 2) return;
    UnitServices& dice = unitServices();
    for (LightningBolt& bolt : bolts) {
        for (int i = 0; i < n; ++i) {
            const bool end = i == 0 || i == n - 1;
            const int spread = end ? dice.localRoll(1, 7) - 4 : 0;
            const int jx = end ? spread : dice.localRoll(1, 11) - 6;
            const int jy = end ? dice.localRoll(1, 7) - 4 : dice.localRoll(1, 11) - 6;
            bolt.x[i] = static_cast<int16_t>(path[i].pixelX + jx);
            bolt.y[i] = static_cast<int16_t>(path[i].pixelY + jy);
        }
    }
    const FigureServices& services = figureServices();
    if ((services.fogOfWar() || services.hiddenMap()) &&
        (services.isTileVisible(targetTileX, targetTileY) || services.isTileVisible(sourceTileX, sourceTileY)))
        everSeen = 1;
}

// ---- flight

const MissileStep& Missile::shownStep() const {
    // While the tail lingers the current step is past the path, and the clamp then gives the last
    // step.
    const int last = std::clamp<int>(stepCount - 1, 0, kMissilePathSteps - 1);
    return path[std::clamp<int>(currentStep, 0, last)];
}

void Missile::startFlight() {
    Figure::placeAt(launchPixelX, launchPixelY, nullptr);
    const int last = std::clamp<int>(stepCount - 1, 0, kMissilePathSteps - 1);
    // Lightning spans many rows but sits in one, so it takes the lower end on the map, the larger
    // tile y. depth uses the same rule, and the two must agree.
    const int row = isLightning() ? std::max(path[0].tileY, path[last].tileY) : path[0].tileY;
    moveFigureTo(path[0].tileX, row);
    updateScreenBounds();
    if (FigureMap* map = figureMap()) map->addToActiveList(this);
    if (breath && breathEffect)
        figureServices().spawnEffectAtPoint(breathEffect, sourceTileX, sourceTileY, launchPixelX, launchPixelY,
                                            breathMirrored != 0);
}

// With 5 path steps and 5 linger steps the flight ends at step 9: the head is gone after step 4,
// and the rest lets the tail run out.
bool Missile::lastStepReached() const { return currentStep >= stepCount - 1 + lingerSteps; }

// Returns false when the missile is finished. The unsigned subtraction keeps the comparison right
// when the clock wraps. The next step is timed from now, not from the missed due time, so a late
// call advances one step and does not catch up.
bool Missile::tick(int32_t now) {
    if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(nextStepTime)) < 0) return true;
    nextStepTime = now + missileStepInterval(flags);
    ++currentStep;
    FigureServices& services = figureServices();

    if (hasTrail && seen) {
        ++trailCounter;
        if (trailCounter >= trail.values[10]) {
            trailCounter = 0;
            // A trail is left only within 4 tiles of the view. The counter is reset before this
            // check, so a missile outside waits a full gap again.
            const FigureRect view = services.viewTiles();
            if (tileX >= view.x - 4 && tileX < view.x + view.width + 4 && tileY >= view.y - 4 &&
                tileY < view.y + view.height + 4)
                services.missileTrail(trail, pixelX, pixelY, tileX, tileY);
        }
    }

    if (isLightning()) {
        // Step 2 may be reached once only, but struckOnce also guards the strike on all later
        // steps, which pass the same test.
        if (currentStep >= 2 && !struckOnce) {
            struckOnce = 1;
            lightningStrike(*this);
        }
        jitterBolts();
        // screenRect still holds the old bolts here although they have moved, so the first call
        // marks the old area and the second the new one. The flying branch below keeps the same
        // order.
        invalidate();
        updateScreenBounds();
        invalidate();
        return currentStep < stepCount;
    }
    if (breath) {
        if (currentStep >= 2 && !struckOnce) {
            struckOnce = 1;
            breathImpact(*this, targetTileX, targetTileY);
        }
        return currentStep < stepCount;
    }

    if (currentStep < stepCount && currentStep < kMissilePathSteps) {
        const MissileStep& step = path[currentStep];
        if (step.tileChanged) {
            FigureMap* map = figureMap();
            // The figure leaves its row before its tile changes and enters the new one afterwards,
            // so that the row list and the tile stay in step.
            if (map) map->removeFigureFromRow(this);
            tileX = step.tileX;
            tileY = step.tileY;
            if (map) map->insertFigureInRow(this);
        }
        // Strikes are checked on each flying step, with the tile already new and the pixel
        // position still that of the step before. Step 0 is not checked, because the counter goes
        // up first.
        missileStrikes(*this);
        if (currentStep == stepCount - 1) {
            if (flags & kMissileSplash) {
                splashImpact(*this, nullptr);
                services.spawnEffectAtPoint(rules::makeTypeCode("EMX1"), step.tileX, step.tileY, step.pixelX,
                                            step.pixelY, false);
            }
            if (is(missileCode, "EMTF") || is(missileCode, "EMTM")) scatterArrival(*this);
        }
        invalidate();
        pixelX = static_cast<int16_t>(step.pixelX);
        pixelY = static_cast<int16_t>(step.pixelY);
        updateScreenBounds();
        invalidate();
    } else {
        invalidate();
        // The head has arrived and only the tail is left, so the bounds shrink as old steps drop
        // out.
        updateScreenBounds();
    }
    return !lastStepReached();
}

// ---- drawing

int Missile::depth() {
    if (isLightning()) {
        const int last = std::clamp<int>(stepCount - 1, 0, kMissilePathSteps - 1);
        return std::max(path[0].tileY, path[last].tileY) * kTileHeight;
    }
    if (breath) return pixelY;
    // Uses the middle of the step's tile row and not its pixel y, so that climbing an arc does not
    // put the missile behind figures further up the map.
    return shownStep().tileY * kTileHeight + kTileHeight / 2;
}

void Missile::updateScreenBounds() {
    if (isLightning()) {
        const int n = std::clamp<int>(stepCount, 0, kLightningPoints);
        int left = pixelX, top = pixelY, right = pixelX, bottom = pixelY;
        bool any = false;
        for (const LightningBolt& bolt : bolts) {
            for (int i = 0; i < n; ++i) {
                if (!any) {
                    left = right = bolt.x[i];
                    top = bottom = bolt.y[i];
                    any = true;
                }
                left = std::min<int>(left, bolt.x[i]);
                right = std::max<int>(right, bolt.x[i]);
                top = std::min<int>(top, bolt.y[i]);
                bottom = std::max<int>(bottom, bolt.y[i]);
            }
        }
        // The margin of 2 pixels holds the edge lines, which are drawn one pixel beside the bolts.
        screenRect = {left - 2, top - 2, right - left + 4, bottom - top + 4};
        hitRect = screenRect;
        return;
    }
    const FigureRect bounds = figureServices().actionInfo(animation, (flags & kMissileHeadAction5) ? 5 : 0).bounds;
    int left = pixelX + bounds.x, top = pixelY + bounds.y;
    int right = left + bounds.width, bottom = top + bounds.height;
    // Widens the rectangle over the tail, reaching one step further back than draw does. Steps
    // before the launch or past the end are skipped.
    for (int j = 0; j <= lingerSteps; ++j) {
        const int i = currentStep - 1 - j;
        if (i < 0 || i >= stepCount || i >= kMissilePathSteps) continue;
        left = std::min(left, path[i].pixelX + bounds.x);
        top = std::min(top, path[i].pixelY + bounds.y);
        right = std::max(right, path[i].pixelX + bounds.x + bounds.width);
        bottom = std::max(bottom, path[i].pixelY + bounds.y + bounds.height);
    }
    screenRect = {left, top, right - left, bottom - top};
    hitRect = screenRect;
}

void Missile::draw(const FigureRect* clip) {
    if (isDummy || breath) return;
    FigureServices& services = figureServices();
    const FigureRect view = services.viewPixels();
    const FigureRect box = clipWithinView(clip, view);
    // Set before the rectangle test, so a missile counts as seen even when it turns out to lie
    // outside the clip box.
    everSeen = 1;
    const int sx = screenRect.x - view.x, sy = screenRect.y - view.y;
    if (sx > box.x + box.width || sx + screenRect.width < box.x || sy > box.y + box.height ||
        sy + screenRect.height < box.y)
        return;

    if (isLightning()) {
        const int n = std::clamp<int>(stepCount, 0, kLightningPoints);
        services.setClipBox(box);
        for (int b = 0; b < kLightningBolts; ++b) {
            const LightningBolt& bolt = bolts[b];
            for (int i = 0; i + 1 < n; ++i) {
                const int x0 = bolt.x[i] - view.x, y0 = bolt.y[i] - view.y;
                const int x1 = bolt.x[i + 1] - view.x, y1 = bolt.y[i + 1] - view.y;
                // The first two bolts are solid lines with a blended line on both sides, coloured
                // by the bolt two places on. The offset goes across the segment: up and down for a
                // flat one, sideways for a steep one. The remaining bolts are single blended
                // lines.
                if (b < 2) {
                    services.setDrawColour(bolt.red, bolt.green, bolt.blue);
                    services.drawLine(x0, y0, x1, y1);
                    const LightningBolt& edge = bolts[b + 2];
                    services.setDrawColour(edge.red, edge.green, edge.blue);
                    const bool wide = std::abs(x1 - x0) >= std::abs(y1 - y0);
                    const int ox = wide ? 0 : 1, oy = wide ? 1 : 0;
                    services.drawBlendedLine(x0 - ox, y0 - oy, x1 - ox, y1 - oy);
                    services.drawBlendedLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy);
                } else {
                    services.setDrawColour(bolt.red, bolt.green, bolt.blue);
                    services.drawBlendedLine(x0, y0, x1, y1);
                }
            }
        }
        return;
    }

    SpriteDrawCall call;
    call.animation = animation;
    call.clip = box;
    // The head is drawn only while the path lasts. Its frames repeat with the step number: with 3
    // head frames, steps 0 to 3 show 0, 1, 2, 0.
    if (currentStep < stepCount && currentStep >= 0 && currentStep < kMissilePathSteps) {
        const MissileStep& step = path[currentStep];
        call.action = (flags & kMissileHeadAction5) ? 5 : 0;
        call.direction = step.frame;
        call.frame = headFrames < 2 ? 0 : currentStep % headFrames;
        call.x = step.pixelX - view.x;
        call.y = step.pixelY - view.y;
        services.drawSprite(call);
    }
    // Draws the tail from the newest past step backwards, with frames that follow the head's. With
    // 8 path steps at step 10, places 9 and 8 do not exist and are skipped, and place 7 shows
    // frame headFrames + 2, so each spot ages where it lies. Reaching a step before 0 ends the
    // loop, since the rest are earlier still.
    for (int j = 0; j < lingerSteps; ++j) {
        const int i = currentStep - 1 - j;
        if (i < 0) break;
        if (i >= stepCount || i >= kMissilePathSteps) continue;
        call.action = 0;
        call.direction = path[i].frame;
        call.frame = headFrames + j;
        call.x = path[i].pixelX - view.x;
        call.y = path[i].pixelY - view.y;
        services.drawSprite(call);
    }
}

}  // namespace world
