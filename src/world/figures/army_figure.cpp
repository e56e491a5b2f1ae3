/*
 * Drives the figures of army units: it lays out a movement or action as a list of up to 45 timed
 * steps, plays that list on the tick, and draws, saves and restores the figure. The start methods
 * fill steps, set state and lastStep and end in runSequence, which puts the figure on the active
 * list. The tick adds up the due steps, fires the action's event, and at the last entry asks the
 * unit for its next order, which may begin a new sequence. A world unit is reached through the
 * UnitLink that its figure owns.
 */
#include "world/figures/army_figure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dice.h"
#include "core/game_clock.h"
#include "core/program_heap.h"
#include "core/settings.h"
#include "rules/resources.h"
#include "rules/type_records.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"
#include "world/figures/floating_text.h"
#include "world/figures/health_marker.h"
#include "world/game_object.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/save_chunk.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kArmyFigureTag = chunkTag("SDSA");
constexpr uint32_t kArmyScenarioTag = chunkTag("ARMH");

// First frames for walks that do not continue a walk. startMove takes them in turn with a cursor
// shared by all figures, so units setting off together are not in step.
constexpr int kStartFrames[16] = {0, 3, 1, 4, 2, 7, 4, 5, 2, 0, 1, 3, 6, 0, 2, 1};
// Vertical shifts of 0 or 1 pixel, indexed by the walk entry's number modulo 42. startMove adds
// them to the running offset and not to the stored differences, so they do not pile up.
constexpr int kWalkJitter[42] = {0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1,
                                 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0};
constexpr int kFootprintClasses[20] = {1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr const char* kDeathEffects[3] = {"EDTH", "EDT1", "EDT2"};

constexpr int kLevelShiftX[9] = {0, 0, 66, 132, 198, 264, 264, 264, 330};
constexpr int kLevelShiftY[9] = {0, 408, 408, 408, 408, 408, 408, 408, 408};

int startFrameCursor = 0;
int deathEffectCursor = 0;

bool codeIn(rules::TypeCode code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == rules::makeTypeCode(c)) return true;
    return false;
}

bool slowIdleCode(rules::TypeCode code) { return codeIn(code, {"AADB", "AADC", "AADG", "AADR", "AADU", "AADW"}); }

// Default type data for a figure without a unit, so that figureType can return a reference in that
// state too.
const ArmyFigureType& noType() {
    static const ArmyFigureType type;
    return type;
}

// The remainder of a negative number is negative in C++, so 8 is added before the second division:
// -1 becomes 7 and 9 becomes 1.
int mod8(int d) { return ((d % 8) + 8) % 8; }

}  // namespace

void resetFigureCountersForTest() {
    figureCreationCounter() = 0;
    resetFigureDustCursors();
    startFrameCursor = 0;
    deathEffectCursor = 0;
    resetFloatingTextStacking();
    resetSmokeStagger();
}

void ArmyFigureUnit::writeStats(platform::ByteWriter& out) const { out.zeros(kUnitStatsSize); }

// The owner's hit points give a first answer, which the unit of an army figure then replaces. With
// neither owner nor unit the defaults of FigureOwnerFacts stay.
FigureOwnerFacts ownerFacts(const Figure& figure) {
    FigureOwnerFacts facts;
    if (figure.owner) facts.alive = figure.owner->hitPoints() > 0;
    if (figure.type != kArmyFigure) return facts;
    if (const ArmyFigureUnit* unit = static_cast<const ArmyFigure&>(figure).unit()) {
        facts.inside = unit->isInside();
        facts.alive = unit->hitPoints() > 0;
        facts.flying = unit->flies();
        facts.hidden = unit->invisible();
    }
    return facts;
}

// ---- the link to a world unit

UnitLink::UnitLink(Unit& unit) : unit_(unit) {
    if (const rules::ArmyType* type = unit.armyType()) {
        for (int d = 0; d < 8; ++d) {
            type_.attachOffsets[d] = {type->dirOffsets[d].x, type->dirOffsets[d].y};
            type_.launchOffsets[d] = {type->launchOffsets[d].x, type->launchOffsets[d].y};
        }
        type_.sizeBytes[0] = type->footprint.width;
        type_.sizeBytes[1] = type->footprint.height;
    }
}

int32_t UnitLink::unitId() const { return unit_.id; }
int UnitLink::unitSide() const { return unit_.side; }
int UnitLink::hitPoints() const { return unit_.hitPoints(); }
int UnitLink::maxHitPoints() const { return unit_.maxHitPoints(1); }
bool UnitLink::dead() const { return unit_.isDead(); }
bool UnitLink::isInside() const { return unit_.inside != 0; }
bool UnitLink::isHero() const { return unit_.isHero(); }
// Heroes are numbered after the army types by their side: with 100 army types the hero of side 2
// has sound type 102. -1 means neither a hero nor a known type.
int UnitLink::soundType() const {
    if (unit_.isHero()) return rules::typeTables().armyCount + unit_.side;
    return unit_.armyType() ? unit_.typeIndex : -1;
}
int UnitLink::responseLevel() const {
    const rules::ArmyType* type = unit_.armyType();
    return type ? std::clamp<int>(type->voiceSet, 1, 4) : 1;
}
int UnitLink::movementSoundKind() const {
    const rules::ArmyType* type = unit_.armyType();
    return type ? type->soundKind : -1;
}
bool UnitLink::flies() const { return (unit_.kindFlags & 0x300000u) != 0; }
bool UnitLink::climbsEasily() const { return (unit_.kindFlags & 0x2u) != 0; }
int UnitLink::statusIconFrame() const {
    if (unit_.diseased) return 5;
    if (unit_.poisoned) return 6;
    return -1;
}
int UnitLink::level() const { return unit_.stats.level; }
int UnitLink::manaLevel() const { return unit_.manaBar(); }
int UnitLink::selectionGroup() const { return figureServices().selectionGroupOf(unit_.id); }
// A running conversion is reported ahead of a cast cooldown. A cooldown end of 0 means there is
// none, and start and end are then left untouched.
bool UnitLink::timedAction(int32_t& start, int32_t& end) const {
    if (unit_.conversionActive) {
        start = unit_.conversionStart;
        end = unit_.conversionEnd;
        return true;
    }
    if (unit_.castCooldownEnd == 0) return false;
    start = unit_.castCooldownStart;
    end = unit_.castCooldownEnd;
    return true;
}
int UnitLink::moveSpeed() const { return clampStepSpeed(unit_.stepSpeed()); }
bool UnitLink::stepOrders(int state) { return unit_.stepOrders(state); }
void UnitLink::shoot(int state) { unit_.shoot(state); }
void UnitLink::clearFootprint() { unit_.clearUnitFootprint(); }
void UnitLink::attackStarting() { unit_.requestTimedStateOnAttack(); }
void UnitLink::writeStats(platform::ByteWriter& out) const { writeUnitStats(out, unit_.stats); }

// ---- set-up

ArmyFigure::~ArmyFigure() {
    for (FloatingText*& text : texts_) {
        core::deleteObject(text);
        text = nullptr;
    }
    // The unit is let go before the link is deleted, because unit_ may point at that link. This
    // also takes the figure's share out of foreignViews_.
    setUnit(nullptr, false);
    core::deleteObject(link_);
}

// foreignView_ is what this figure adds to foreignViews_, so the old share is taken off with each
// change: setting a foreign unit twice changes the count by 1 and then by 0, and setting null
// afterwards by -1.
void ArmyFigure::setUnit(ArmyFigureUnit* newUnit, bool foreign) {
    foreignViews_ += (foreign && newUnit ? 1 : 0) - foreignView_;
    foreignView_ = foreign && newUnit ? 1 : 0;
    unit_ = newUnit;
}

// Replaces the link and makes it the figure's unit; as the figure's own link it does not count as
// foreign. If no link can be made, unit_ and linkedUnit_ both become null.
void ArmyFigure::attachWorldUnit(Unit& worldUnit) {
    core::deleteObject(link_);
    link_ = core::newObject<UnitLink>(worldUnit);
    linkedUnit_ = link_ ? &worldUnit : nullptr;
    attachUnit(link_);
    worldUnit.attachFigure(this);
}

// Brings a pooled figure to a blank state without a unit. attachUnit or attachWorldUnit has to
// follow before it can move or act, since the start methods return at once when there is no unit.
void ArmyFigure::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    setUnit(nullptr, false);
    type = kArmyFigure;
    reserved[0] = reserved[1] = 0;
    flagByte = 1;
    // 255 means that the step names no action of its own, and the action given by state is drawn.
    stepAction = 255;
    deathEffectCode = 0;
    for (ArmyStep& step : steps) step = ArmyStep{};
    lastStep = 0;
    currentStep = -1;
    targetTileX = targetTileY = 0;
    // -1 marks the size and the walk ratios as not yet fetched; the first startMove copies them
    // from the unit's type.
    largestSize = -1;
    percentage = 100;
    walkRatioStraight[0] = walkRatioStraight[1] = walkRatioDiagonal[0] = walkRatioDiagonal[1] = -1;
    idleLoop = 0;
    idleFrameCount = 0;
    nextIdleFrame = 0;
    statusIconOffsetX = 30;
    statusIconOffsetY = 20;
    value16 = 0;
    soundChoices[0] = soundChoices[1] = -1;
    singleFacing = codeIn(code, {"AAEA", "AAEF", "AAEW", "ACSO"}) ? 1 : 0;
    jitterOnMove = codeIn(code, {"ASBA", "ASCA", "ADNX"}) ? 1 : 0;
    dusty = codeIn(code, {"ASWC", "ASFC", "ASCC", "ASFM", "ASWP", "ASFP", "ASWM", "ASOC", "ASPC", "ASLC", "ASUC",
                          "ALGX"})
                ? 1
                : 0;
    FigureServices& services = figureServices();
    animationVariant = 0;
    animation = static_cast<int16_t>(code ? services.findAnimation(code) : -1);
    statusIconAnimation = static_cast<int16_t>(services.findAnimation(rules::makeTypeCode("ECM0")));
    const int standFrames = services.actionInfo(animation, 0).frames;
    idleLoop = standFrames > 1 ? 1 : 0;
    idleFrameCount = standFrames;
    nextIdleFrame = core::gameTime() + idleInterval();
    // Outside play mode, or with neither fog nor a hidden map, nothing has to be discovered, so
    // the figure counts as seen from the start.
    if (!services.playMode() || (!services.fogOfWar() && !services.hiddenMap())) everSeen = 1;
    for (FloatingText*& text : texts_) {
        if (!text) text = core::newObject<FloatingText>(this);
        if (text) text->active = 0;
    }
}

// Besides setting the unit this picks the effect of its death: kind 1 or a negative kind takes
// EDTH, EDT1 and EDT2 in turn, kinds 2 to 5 take EDTH, and the others have none.
void ArmyFigure::attachUnit(ArmyFigureUnit* newUnit) {
    setUnit(newUnit, newUnit != link_);
    const int deathKind = figureType().deathKind;
    if (deathKind == 1 || deathKind < 0) {
        deathEffectCode = rules::makeTypeCode(kDeathEffects[deathEffectCursor]);
        deathEffectCursor = (deathEffectCursor + 1) % 3;
    } else if (deathKind >= 2 && deathKind <= 5) {
        deathEffectCode = rules::makeTypeCode("EDTH");
    } else {
        deathEffectCode = 0;
    }
}

void ArmyFigure::release() {
    for (FloatingText*& text : texts_) {
        core::deleteObject(text);
        text = nullptr;
    }
    releaseFigureSound();
    setUnit(nullptr, false);
    core::deleteObject(link_);
    link_ = nullptr;
    linkedUnit_ = nullptr;
}

const ArmyFigureType& ArmyFigure::figureType() const { return unit_ ? unit_->figureType() : noType(); }

// False without a unit, so a method that has tested this first may use unit_ without a further
// check.
bool ArmyFigure::alive() const { return unit_ && unit_->hitPoints() > 0; }

bool ArmyFigure::ownedLocally() const { return unit_ && unit_->unitSide() == figureServices().localSide(); }

int ArmyFigure::sightRecheckRadius(int extra) const {
    return figureServices().sideSightBonus(unit_ ? unit_->unitSide() : 0) + sightRadius + extra;
}

int ArmyFigure::idleInterval() const { return slowIdleCode(code) ? 160 : 100; }

void ArmyFigure::placeAt(int x, int y, GameObject* newOwner) {
    Figure::placeAt(x, y, newOwner);
    if (inRow && ownedLocally()) figureServices().markSightRecheck(tileX, tileY, sightRecheckRadius(3));
}

// ---- sequences

void ArmyFigure::runSequence() {
    // The figure is off the active list while the sequence is reset and goes back on it
    // afterwards. The raised sequence_ lets a tick that is inside stepOrders notice that a new
    // list was laid out meanwhile.
    FigureMap* map = figureMap();
    if (map) map->removeFromActiveList(this);
    ++sequence_;
    eventFired = 0;
    animating = 1;
    if (map) map->addToActiveList(this);
    // A sequence of a single entry (an action without frames) would end inside this call, and the
    // order step it ends may start the same sequence again at once, without end: it plays on the
    // next update instead.
    if (lastStep > 0) tick(core::gameTime());
}

// Compares the order of the coordinates and not the distance. 0 is up and the numbers run
// clockwise: 2 right, 4 down, 6 left, the odd ones diagonal. Equal tiles give 4.
int ArmyFigure::directionOfStep(int fromX, int fromY, int toX, int toY) {
    if (toX < fromX) return toY > fromY ? 5 : toY == fromY ? 6 : 7;
    if (toX > fromX) return toY > fromY ? 3 : toY == fromY ? 2 : 1;
    return toY >= fromY ? 4 : 0;
}

// Lays out the walk from the present pixel to the centre of tile (x, y): turn entries first if the
// type has them, then walk entries. The figure belongs to the new tile at once, while its pixels
// catch up during the ticks.
void ArmyFigure::startMove(int x, int y, int speed) {
    if (!alive()) return;
    FigureServices& services = figureServices();
    FigureMap* map = figureMap();
    if (map) map->removeFromActiveList(this);
    const ArmyFigureType& t = figureType();
    if (largestSize < 0) {
        largestSize = std::max(t.sizeBytes[0], t.sizeBytes[1]);
        std::copy(std::begin(t.walkRatioStraight), std::end(t.walkRatioStraight), walkRatioStraight);
        std::copy(std::begin(t.walkRatioDiagonal), std::end(t.walkRatioDiagonal), walkRatioDiagonal);
    }
    const int fromX = tileX, fromY = tileY;
    const int oldDirection = direction;
    const int newDirection = directionOfStep(fromX, fromY, x, y);
    // The zone entered is the tile one step ahead in the new direction, which is the target itself
    // when that is a neighbouring tile.
    if (MovementGrid* grid = movementGrid(); grid && grid->created) {
        static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        grid->enterTriggerZone(unit_->unitSide(), fromX + kDx[newDirection], fromY + kDy[newDirection], this, fromX,
                               fromY);
    }
    direction = newDirection;
    if (newDirection != oldDirection) services.markSightRecheck(fromX, fromY, sightRecheckRadius(3));

    const int previousState = state;
    state = 1;
    currentStep = -1;
    int frames = services.actionInfo(animation, 1).frames;
    if (frames < 1 && singleAction()) frames = 16;
    targetTileX = static_cast<int16_t>(x);
    targetTileY = static_cast<int16_t>(y);
    const int targetPixelX = x * kTileWidth + kTileWidth / 2;
    const int targetPixelY = y * kTileHeight + kTileHeight / 2;

    // Odd directions are diagonal. The ratio scales the number of entries: 16 frames at 3 to 2
    // give 24.
    const int16_t* ratio = newDirection % 2 ? walkRatioDiagonal : walkRatioStraight;
    // A ratio of 0 (or less) from data walks one entry per frame.
    int count = ratio[0] > 0 && ratio[1] > 0 ? frames * ratio[0] / ratio[1] : frames;

    // A unit controlled here walks at its own speed; for the others the speed handed in with the
    // move counts.
    if (unit_->controlledHere()) speed = unit_->moveSpeed();
    leaveFootprints(fromX, fromY, newDirection);
    splash(fromX, fromY);
    bool climbs = false, descends = false;
    // Uphill costs 8 speed, or 2 for a unit that climbs easily, and downhill gains 8. A speed of 5
    // going uphill becomes -3 and is clamped to 0 below.
    if (!unit_->flies()) {
        const int here = services.groundHeight(fromX, fromY);
        const int there = services.groundHeight(x, y);
        if (there > here) {
            speed -= unit_->climbsEasily() ? 2 : 8;
            climbs = true;
        } else if (there < here) {
            speed += 8;
            descends = true;
        }
    }
    speed = std::clamp(speed, 0, 30);

    // Turn entries first when the type turns.
    int turns = 0;
    const uint32_t turnFlag = previousState == 1 ? kTurnWhileWalking : kTurnBeforeWalk;
    // The turn in eighths, counted clockwise: 1 to 3 are made clockwise, 4 to 7 the other way by 8
    // - turn, so a half turn goes counter-clockwise.
    const int turn = mod8(newDirection - oldDirection);
    int turnDirections[kArmyStepCount];
    int turnFrames[kArmyStepCount];
    if (turn != 0 && (t.flags & turnFlag)) {
        // A turn of k eighths takes 2k - 1 entries, 7 at most. From 0 to 2 they are facing 0 frame
        // 1, facing 1 frame 0, facing 1 frame 1; from 0 to 6 they are 7 frame 1, 7 frame 0, 6
        // frame 1. Frame 1 of a facing leads to the next one clockwise, so the other branch begins
        // with the neighbour's.
        const bool clockwise = turn >= 1 && turn <= 3;
        const int k = clockwise ? turn : 8 - turn;
        if (clockwise) {
            turnDirections[turns] = oldDirection;
            turnFrames[turns++] = 1;
            for (int j = 1; j < k; ++j) {
                turnDirections[turns] = mod8(oldDirection + j);
                turnFrames[turns++] = 0;
                turnDirections[turns] = mod8(oldDirection + j);
                turnFrames[turns++] = 1;
            }
        } else {
            turnDirections[turns] = mod8(oldDirection - 1);
            turnFrames[turns++] = 1;
            for (int j = 1; j < k; ++j) {
                turnDirections[turns] = mod8(oldDirection - j);
                turnFrames[turns++] = 0;
                turnDirections[turns] = mod8(oldDirection - j - 1);
                turnFrames[turns++] = 1;
            }
        }
    }
    // The list holds 45 entries: the walk gets what the turn leaves.
    count = std::clamp(count, 0, kArmyStepCount - 1 - turns);
    // The step's duration is divided among the walk entries, and turn entries use the same
    // interval, so a turn makes the whole step longer. With no walk entries 40 ms avoids a
    // division by 0.
    const int frameTime = count > 0 ? stepDurationForSpeed(speed) / count : 40;
    // A walk that follows a walk goes on with the next frame, so the animation does not jump
    // between tiles.
    const int startFrame =
        previousState == 1 && frames > 0 ? (frame + 1) % frames : kStartFrames[startFrameCursor++ % 16];
    startFrameCursor %= 16;

    const int32_t now = core::gameTime();
    for (int i = 0; i < turns; ++i)
        steps[i] = {now + frameTime * i, 0, 0, static_cast<int16_t>(turnDirections[i]),
                    static_cast<int16_t>(turnFrames[i]), 0};

    // Walk entries: offsets by the cumulative frame weights.
    const auto weight = [&](int j) {
        if (unit_->isHero()) return 2;
        const int f = frames > 0 ? (startFrame + j) % frames : 0;
        return static_cast<int>(t.frameWeights[std::min(f, 31)]);
    };
    long total = 0;
    for (int j = 0; j < count; ++j) total += weight(j);
    const bool evenWeights = total <= 0;  // weights of 0 from data: even steps
    if (evenWeights) total = count;
    // Measured from the present pixel and not from the old tile's centre, so a figure standing off
    // centre still ends on the target's centre.
    const int spanX = targetPixelX - pixelX, spanY = targetPixelY - pixelY;
    int previousX = 0, previousY = 0;
    long cumulative = 0;
    // Offsets are running totals and each entry stores the difference from the one before, so
    // rounding does not add up. A span of 48 with weights 1, 2, 1 gives offsets 12, 36, 48 and a
    // closing entry of 0. With a count of 0 the closing entry covers the whole span.
    for (int i = 0; i <= count; ++i) {
        int offsetX = spanX, offsetY = spanY;
        if (i < count) {
            cumulative += evenWeights ? 1 : weight(i);
            offsetX = static_cast<int>(spanX * cumulative / total);
            offsetY = static_cast<int>(spanY * cumulative / total);
            if ((jitterOnMove || climbs) && !descends && i < count - 1) offsetY += kWalkJitter[i % 42];
        }
        ArmyStep& step = steps[turns + i];
        step.time = now + frameTime * (turns + i);
        step.dx = static_cast<int16_t>(offsetX - previousX);
        step.dy = static_cast<int16_t>(offsetY - previousY);
        step.direction = static_cast<int16_t>(newDirection);
        if (singleAction()) {
            step.frame = 0;
            step.action = 0;
        } else {
            step.frame = static_cast<int16_t>(frames > 0 ? (startFrame + i) % frames : 0);
            step.action = 255;
        }
        previousX = offsetX;
        previousY = offsetY;
    }
    // The index of the closing entry, not a number of entries: 3 turn entries and 24 walk entries
    // put it at 27.
    lastStep = turns + count;

    // The row and the footprint are given up while tileX and tileY still hold the old tile, and
    // the figure is inserted again after they change. Keep the calls on their sides of the
    // assignment.
    if (map) map->removeFigureFromRow(this);
    unit_->clearFootprint();
    tileX = static_cast<int16_t>(x);
    tileY = static_cast<int16_t>(y);
    unit_->tileChanged(x, y);
    services.markSightRecheck(x, y, sightRecheckRadius(4));
    if (map) map->insertFigureInRow(this);
    // Children change tile now, together with the figure; their pixels follow in the tick with the
    // entries played.
    moveChildFigures(tileX - fromX, tileY - fromY, 0, 0);
    runSequence();
}

bool ArmyFigure::pickUpNearbyItem() {
    const MovementGrid* grid = movementGrid();
    if (!grid || !grid->created) return false;
    // Searches the nine tiles row by row from the upper left. The first usable item settles the
    // result, even if takeItem then answers false.
    for (int y = tileY - 1; y <= tileY + 1; ++y) {
        for (int x = tileX - 1; x <= tileX + 1; ++x) {
            const GridCell* cell = grid->cellAt(x, y, 0);
            Item* item = cell ? cell->groundItem : nullptr;
            if (!item) continue;
            if (item->taken() || item->reserved() || item->count() == 0) break;  // the rest of the row is left
            return takeItem(*item);
        }
    }
    return false;
}

// True means the matter is settled: the request was sent, the window was opened, or none is opened
// yet because itemWindowFrames is 200 or less. False means that a popup other than kind 13 is in
// the way.
bool ArmyFigure::takeItem(Item& item) {
    FigureServices& services = figureServices();
    if (item.instantPowerUp()) {
        // The host decides who takes a chest; its 500 and the sound come with the confirmation.
        std::vector<uint8_t> payload;
        platform::ByteWriter out(payload);
        out.u8(1);
        out.u32(static_cast<uint32_t>(item.id));
        out.u16(0xFFFF);
        services.sendCommand(kPowerUpTakenCommand, payload.data(), static_cast<uint32_t>(payload.size()), true);
        return true;
    }
    const FigureMap* map = figureMap();
    if (!map || map->itemWindowFrames <= 200) return true;
    const int open = services.openPopupKind();
    if (open == 13) services.closePopup();
    else if (open >= 0) return false;
    services.openItemWindow(item);
    services.rebuildCommandCard();
    return true;
}

// Uses unit_ without testing it, so a unit must be set; startMove has checked alive before it gets
// here.
bool ArmyFigure::leavesTraces() const {
    const int footprintClass = figureType().footprintClass;
    if (unit_->traceFree()) return false;
    return footprintClass >= 0 && footprintClass < 20 && kFootprintClasses[footprintClass];
}

void ArmyFigure::leaveFootprints(int fromX, int fromY, int stepDirection) {
    if (!leavesTraces()) return;
    FigureServices& services = figureServices();
    const ArmyFigureType& t = figureType();
    const int terrain = services.terrainKind(fromX, fromY);
    if (terrain != 2 && terrain != 8) return;
    // Opposite directions share a decal: 0 and 4 use 1, 2 and 6 use 0. The twoFooted ones lie four
    // further on, so direction 2 asks for 4 there.
    static constexpr int kKindByDirection[8] = {1, 2, 0, 3, 1, 2, 0, 3};
    const bool twoFooted = t.sizeClassByte == 2;
    const int kind = services.footprintDecalKind((twoFooted ? 4 : 0) + kKindByDirection[stepDirection]);
    if (kind < 0) return;
    if (!twoFooted) {
        services.addDecal(kind, fromX, fromY, this);
        return;
    }
    const int X = fromX, Y = fromY;
    int pairs[8][4] = {{X, Y, X + 1, Y},         {X, Y - 1, X + 1, Y}, {X, Y, X, Y - 1},
                       {X, Y, X + 1, Y - 1},     {X, Y - 1, X + 1, Y - 1}, {X, Y - 1, X + 1, Y},
                       {X + 1, Y, X + 1, Y - 1}, {X, Y, X + 1, Y - 1}};
    const int* p = pairs[stepDirection];
    services.addDecal(kind, p[0], p[1], this);
    services.addDecal(kind, p[2], p[3], this);
}

void ArmyFigure::splash(int fromX, int fromY) {
    if (!leavesTraces()) return;
    FigureServices& services = figureServices();
    const ArmyFigureType& t = figureType();
    const int terrain = services.terrainKind(fromX, fromY);
    if (terrain != 6 && terrain != 7) return;
    if (!services.viewExists()) return;
    const FigureRect view = services.viewTiles();
    if (fromX < view.x - 1 || fromX > view.x + view.width || fromY < view.y - 1 || fromY > view.y + view.height) return;
    ObjectPool* pool = objectPool();
    if (!pool) return;
    const bool twoFooted = t.sizeClassByte == 2;
    BurstArgs args;
    args.count = twoFooted ? 3 : 4;
    args.colourFlags = terrain == 6 ? 8 : 16;
    args.motion = 1;
    args.spread = 4;
    args.spriteDirection = 3;
    args.frameMode = 10;
    args.fadeMode = 1;
    // A twoFooted unit makes two bursts of 3 particles 32 pixels apart, the others one of 4. A
    // burst that the pool cannot supply is passed over.
    for (int i = 0; i < (twoFooted ? 2 : 1); ++i) {
        ParticleBurst* burst = pool->createEffectObject(args.count, args.repeats);
        if (!burst) continue;
        args.x = pixelX + 32 * i;
        args.y = pixelY;
        burst->initTyped(args);
        burst->moveFigureTo(fromX + i, fromY + 1);
    }
}

// Lays out one entry per frame and a closing entry that goes back to frame 0: 3 frames at 100 ms
// play at 0, 100 and 200 ms and close at 300. Returns the index of the closing entry, which is 0
// for an action without frames.
int ArmyFigure::layOutFrames(int action, int intervalMs, int stepDirection) {
    const int frames = std::clamp(figureServices().actionInfo(animation, action).frames, 0, kArmyStepCount - 1);
    const int32_t now = core::gameTime();
    for (int i = 0; i <= frames; ++i)
        steps[i] = {now + intervalMs * i, 0, 0, static_cast<int16_t>(stepDirection),
                    static_cast<int16_t>(i == frames ? 0 : i), 255};
    lastStep = frames;
    currentStep = -1;
    return frames;
}

// A speed of -1 asks for the unit's own attack speed, and a negative attackDirection keeps the
// present facing. Invisibility ends even if the action has no frames and nothing is played.
void ArmyFigure::startAttackAction(int attackDirection, int speed) {
    if (!alive()) return;
    unit_->endInvisibility();
    unit_->attackStarting();
    const int frames = std::clamp(figureServices().actionInfo(animation, 2).frames, 0, kArmyStepCount - 1);
    if (frames == 0 && !singleAction()) return;
    // A singleAction figure is given 16 entries whatever its frames, so that the tick can fire its
    // event at entry 8.
    const int last = singleAction() ? 16 : frames;
    if (speed == -1) speed = unit_->attackSpeed();
    const int base = std::max(unit_->attackBaseTime(), unit_->isHero() ? 0 : 500);
    // Speed 10 spreads the attack over the base time and a higher speed shortens it: base 1000 at
    // speed 20 with 10 frames gives 50 ms an entry. The lower limit of 1 keeps the divisor above
    // 0.
    const int entryTime = base * 10 / std::max(speed, 1) / last;
    int firstFrames = 0, delay = 0;
    unit_->attackDelay(firstFrames, delay);
    const int stepDirection = attackDirection >= 0 ? mod8(attackDirection) : direction;
    int32_t time = core::gameTime();
    for (int i = 0; i <= last; ++i) {
        // Entries 1 to firstFrames - 1 are held back by delay, and since time runs on, all later
        // entries shift with them.
        if (i > 0) time += entryTime + (i < firstFrames ? delay : 0);
        ArmyStep& step = steps[i];
        step = {time, 0, 0, static_cast<int16_t>(stepDirection), static_cast<int16_t>(i == last ? 0 : i), 255};
        if (singleAction()) {
            step.frame = 0;
            step.action = 0;
        }
    }
    state = 2;
    lastStep = last;
    currentStep = -1;
    runSequence();
}

void ArmyFigure::startCastAction() {
    if (!alive()) return;
    unit_->endInvisibility();
    state = 6;
    const int last = layOutFrames(6, 100, 0);
    // The last two entries stand still in action 0 facing 4, which is down, so the cast ends at
    // rest. The max keeps the index at 0 when the action has no frames.
    for (int i = std::max(last - 1, 0); i <= last; ++i) {
        steps[i].direction = 4;
        steps[i].frame = 0;
        steps[i].action = 0;
    }
    figureServices().spawnEffectOnObject(owner, rules::makeTypeCode("EZ56"), true);
    runSequence();
}

void ArmyFigure::startSpecialAction(int specialDirection) {
    if (!alive()) return;
    unit_->endInvisibility();
    state = 7;
    layOutFrames(7, 50, specialDirection >= 0 ? mod8(specialDirection) : direction);
    runSequence();
}

void ArmyFigure::startIdleAction() {
    if (!alive() || !core::preferences().ambientAnimation) return;
    // The voice comes on one roll in ten, and then only if the figure is seen or the tile in the
    // middle of the view is visible.
    if (figureType().hasIdleVoice && core::rollDice(1, 10, 0) == 1) {
        const FigureRect view = figureServices().viewTiles();
        if (seen || figureServices().isTileVisible(view.x + view.width / 2, view.y + view.height / 2))
            requestSound(kSoundIdleVoice, 1);
    }
    state = 4;
    layOutFrames(4, 100, direction);
    runSequence();
}

// Plays n entries 100 ms apart; n must be at least 1. The tick does not take facing or frame from
// the closing entry, so the callers give the final pose twice and the first of the two sets it.
void ArmyFigure::playTurn(const TurnEntry* list, int n) {
    state = 0;
    const int32_t start = core::gameTime();
    for (int i = 0; i < n; ++i)
        steps[i] = {start + 100 * i, 0, 0, static_cast<int16_t>(list[i].direction),
                    static_cast<int16_t>(list[i].frame), static_cast<uint8_t>(list[i].action)};
    lastStep = n - 1;
    currentStep = -1;
    runSequence();
}

// The half-turned pose is frame 1 of whichever facing comes first clockwise. From 0 a clockwise
// turn plays 0 frame 1 and then 1 frame 0 twice; the other way plays 7 frame 1 and then 7 frame 0
// twice.
void ArmyFigure::turnInPlace(int sign) {
    if (!alive()) return;
    sign = sign > 0 ? 1 : -1;
    const int old = direction, now = mod8(old + sign);
    const bool walkFrames = (figureType().flags & kIdleTurnsWalkFrames) != 0;
    TurnEntry list[5];
    int n = 0;
    if (!walkFrames) {
        list[n++] = {sign > 0 ? old : now, 1, 255};
        list[n++] = {now, 0, 255};
        list[n++] = {now, 0, 255};
    } else {
        list[n++] = {old, 1, 1};
        list[n++] = {sign > 0 ? old : now, 1, 255};
        list[n++] = {now, 1, 1};
        list[n++] = {now, 0, 255};
        list[n++] = {now, 0, 255};
    }
    playTurn(list, n);
}

void ArmyFigure::turnInPlaceTwice(int sign) {
    if (!alive()) return;
    sign = sign > 0 ? 1 : -1;
    const int old = direction, one = mod8(old + sign), two = mod8(old + 2 * sign);
    const bool walkFrames = (figureType().flags & kIdleTurnsWalkFrames) != 0;
    TurnEntry list[7];
    int n = 0;
    if (!walkFrames) {
        list[n++] = {sign > 0 ? old : one, 1, 255};
        list[n++] = {sign > 0 ? one : two, 1, 255};
        list[n++] = {two, 0, 255};
        list[n++] = {two, 0, 255};
    } else {
        list[n++] = {old, 1, 1};
        list[n++] = {sign > 0 ? old : one, 1, 255};
        list[n++] = {one, 1, 1};
        list[n++] = {sign > 0 ? one : two, 1, 255};
        list[n++] = {two, 1, 1};
        list[n++] = {two, 0, 255};
        list[n++] = {two, 0, 255};
    }
    playTurn(list, n);
}

void ArmyFigure::startDying(int dyingDirection) {
    if (!unit_) return;
    requestSound(-1, 0);  // pending sounds are dropped
    if (figureType().deathKind >= 0) playDeathSound(figureType().deathKind, tileX, tileY);
    unit_->endInvisibility();
    FigureServices& services = figureServices();
    state = 3;
    // The corpse holds entry N; N + 1 must still fit the 45 entries.
    const int frames = std::clamp(services.actionInfo(animation, 3).frames, 0, kArmyStepCount - 2);
    direction = dyingDirection >= 0 ? mod8(dyingDirection) : direction;
    if (figureType().flags & kDiesFacingNorth) direction = 0;
    const int32_t now = core::gameTime();
    const int16_t lastFrame = static_cast<int16_t>(std::max(frames - 1, 0));
    for (int i = 0; i < kArmyStepCount; ++i) {
        ArmyStep& step = steps[i];
        step.dx = step.dy = 0;
        step.direction = static_cast<int16_t>(direction);
        step.action = 255;
        if (i <= frames) {
            step.time = now + 100 * i;
            step.frame = static_cast<int16_t>(std::max(std::min(i, frames - 1), 0));
        } else {
            step.time = now + 50 * i;
            step.frame = lastFrame;
        }
    }
    // With 10 frames, entries 0 to 9 play within 900 ms and entry 10 waits until 31000. Entry 11,
    // the last, has an earlier time, but the tick stops at the first entry that is not due, so
    // both come due together and the corpse lies for about 30 seconds.
    lastStep = frames + 1;
    steps[frames].time += 30000;
    currentStep = -1;

    const int bloodKind = hotSpotThird;
    // Values 1 and 3 leave no blood, 2 asks for one sort and the rest for the other. One decal
    // goes on the figure's tile, the others are shifted by -1 to 1 tile across and down.
    if (bloodKind != 1 && bloodKind != 3) {
        const int kind = services.bloodDecalKind(bloodKind == 2 ? 1 : 0);
        if (kind >= 0) {
            const int r1 = core::rollDice(1, 3, 0) - 2;
            const int r2 = core::rollDice(1, 3, 0) - 2;
            services.addDecal(kind, tileX, tileY, this);
            services.addDecal(kind, tileX + r1, tileY, this);
            services.addDecal(kind, tileX, tileY + r2, this);
        }
    }
    runSequence();
}

// Gives entry i the time now + 50 * i, whatever was laid out before, so entry 10 is due in 500 ms.
// currentStep is untouched, and the tick resumes with the entry after it.
void ArmyFigure::restartStepClock() {
    const int32_t now = core::gameTime();
    for (int i = 0; i < kArmyStepCount; ++i) steps[i].time = now + 50 * i;
}

// ---- the tick

bool ArmyFigure::tick(int32_t now) {
    // Returns false when the figure is finished and true as long as it goes on.
    FigureServices& services = figureServices();
    FigureMap* map = figureMap();
    // Tested ahead of the early returns below, so a flash also runs out on a figure that stands
    // still or whose unit is inside.
    if (flashPalette != -1 && now >= flashEnd) {
        flashPalette = -1;
        invalidate();
    }
    // Through the link the unit's own fields answer (UnitLink's isInside and dead).
    if (const Unit* linked = linkedUnit()) {
        // A unit that is inside is neither moved nor animated; its figure lasts until the unit is
        // dead.
        if (linked->inside != 0) return !linked->isDead();
    } else if (unit_ && unit_->isInside()) {
        return !unit_->dead();
    }
    if (!animating) {
        if (state == 0 && idleLoop && now > nextIdleFrame) {
            frame = idleFrameCount > 0 ? (frame + 1) % idleFrameCount : 0;
            nextIdleFrame = now + idleInterval();
            invalidate();
        }
        if (dustCount > 0) {
            ageDust();
            invalidate();
        }
        return true;
    }

    // Adds up the movement of all due entries after currentStep, so a late tick covers the whole
    // distance, and k ends as the last one played. Stopping at the first entry not yet due keeps a
    // corpse's long wait from being passed over.
    int k = -1, sumX = 0, sumY = 0;
    const int last = std::min<int>(lastStep, kArmyStepCount - 1);
    for (int i = currentStep + 1; i <= last && steps[i].time <= now; ++i) {
        sumX += steps[i].dx;
        sumY += steps[i].dy;
        k = i;
    }
    if (k < 0) return true;

    const int eventFrame = singleAction() ? 8 : services.actionInfo(animation, state).eventFrame;
    // k counts entries and not animation frames. The >= still catches the event when a late tick
    // jumps over it, and eventFired keeps it from firing again. An event frame of 0 means the
    // action has none.
    if (eventFrame != 0 && k > 0 && !eventFired && k >= eventFrame) {
        eventFired = 1;
        if (unit_) unit_->shoot(state);
        // shoot can ask for a restart. The tick then ends before currentStep and the pixels
        // change, so the entries just added up do not count as played.
        if (restartRequested) {
            restartRequested = 0;
            return true;
        }
    }

    // Dust rises where a unit walks on the ground and either its type is dusty or the terrain is
    // of kind 7. Up to 3 tiles outside the view it is made and aged, farther away it is cleared.
    if (state == 1 && unit_ && !unit_->flies() && !unit_->traceFree() &&
        (dusty || services.terrainKind(tileX, tileY) == 7)) {
        const FigureRect view = services.viewTiles();
        if (tileX >= view.x - 3 && tileX < view.x + view.width + 3 && tileY >= view.y - 3 &&
            tileY < view.y + view.height + 3) {
            emitDust();
            ageDust();
        } else {
            clearDust();
        }
    } else if (dustCount > 0) {
        ageDust();
    }

    invalidate();
    // The pixel position follows the played entries before the order step may lay out the next
    // sequence from it.
    const auto movePixels = [&] {
        pixelX = static_cast<int16_t>(pixelX + sumX);
        pixelY = static_cast<int16_t>(pixelY + sumY);
        updateScreenBounds();
        setHitRectFromAction(singleAction() ? 0 : state);
        invalidate();
        moveChildFigures(0, 0, sumX, sumY);
        ageUnitTexts(now);
    };
    if (k >= lastStep) {
        currentStep = k;
        movePixels();
        // stepOrders may call a start method and so run a new sequence; comparing the number
        // afterwards keeps the reset to standing from overwriting it.
        const uint32_t sequence = sequence_;
        const bool done = unit_ ? unit_->stepOrders(state) : true;
        if (done) {
            if (!unit_ || unit_->dead()) return false;
            // The order step may have laid out the next sequence already.
            if (unit_->hitPoints() > 0 && sequence == sequence_) {
                // No new sequence was begun, so the figure goes back to standing and leaves the
                // active list.
                stepAction = 255;
                state = 0;
                frame = 0;
                animating = 0;
                if (map) map->removeFromActiveList(this);
                if (idleLoop) nextIdleFrame = now + idleInterval();
            }
        } else if (!unit_ || unit_->dead()) {
            return false;
        }
        return true;
    }

    currentStep = k;
    const int newDirection = steps[k].direction;
    if (newDirection != direction && ownedLocally())
        services.markSightRecheck(tileX, tileY, sightRecheckRadius(3));
    direction = newDirection;
    frame = steps[k].frame;
    stepAction = steps[k].action;
    if (state == 3 && currentStep >= lastStep / 2 && !eventFired) {
        eventFired = 1;
        moveFigureTo(tileX, tileY - 4);
    }
    movePixels();
    return true;
}

// ---- idle behaviour

bool ArmyFigure::idleStep() {
    if (state != 0 || animating || !core::preferences().ambientAnimation || !unit_) return false;
    const ArmyFigureType& t = figureType();
    const int r = core::rollDice(1, 100, 0);
    const int base = (t.flags & kIdleActions) ? t.idleChance : 0;
    const bool turns = (t.flags & kIdleTurns) != 0;
    // Running limits for a roll of 1 to 100. With base 5 and turns allowed, 1-5 plays the idle
    // action, 6-7 and 8-9 turn one eighth either way, 10 and 11 turn two eighths, and 12 upwards
    // does nothing. Without turns all limits equal base.
    const int b[5] = {base, base + (turns ? 2 : 0), base + (turns ? 4 : 0), base + (turns ? 5 : 0),
                      base + (turns ? 6 : 0)};
    bool started = true;
    if (r <= b[0]) startIdleAction();
    else if (r <= b[1]) turnInPlace(-1);
    else if (r <= b[2]) turnInPlace(1);
    else if (r <= b[3]) turnInPlaceTwice(-1);
    else if (r <= b[4]) turnInPlaceTwice(1);
    else started = false;
    invalidate();
    return started;
}

// ---- drawing and bounds

void ArmyFigure::draw(const FigureRect* clip) {
    FigureServices& services = figureServices();
    if (!unit_ || unit_->isInside()) return;
    if (unit_->invisible() && !ownedLocally() && !services.localHeroSeesHidden()) return;
    if (services.fogOfWar() && !seen) {
        showChildFigures(false);
        return;
    }
    showChildFigures(true);
    const FigureRect view = services.viewPixels();
    // screenRect is in map pixels while clip is relative to the view, so the clip is shifted by
    // the view's origin before the two are compared.
    const FigureRect box = clip ? FigureRect{clip->x + view.x, clip->y + view.y, clip->width, clip->height} : view;
    const FigureRect& r = screenRect;
    if (!(r.x < box.x + box.width && r.y < box.y + box.height && r.x + r.width > box.x && r.y + r.height > box.y))
        return;
    drawDust(clip);
    const FigureRect drawClip = clip ? *clip : FigureRect{0, 0, view.width, view.height};
    const int px = pixelX - view.x, py = pixelY - view.y;
    const int action = stepAction == 255 ? state : stepAction;
    // The marker, the bars and the progress bar are cut to the clip as the sprites are.
    const FigureRect savedClip = services.clipBox();
    services.setClipBox(drawClip);

    // Selection marker and bars.
    const int maxHp = unit_->maxHitPoints();
    if (isOwnerSelected() && maxHp > 0) {
        // Chooses the row of the hit point bar, from 0 for full to 15 for empty: 50 of 100 points
        // give 15 - 7 = 8. The test of maxHp above protects the division.
        const int level = std::max(15 - unit_->hitPoints() * 15 / maxHp, 0);
        if (level <= 15) {
            const FigureActionInfo info = services.actionInfo(animation, action);
            const int s = std::clamp(info.sizeClass, 0, 6);
            const bool own = ownedLocally();
            int sx = own ? kMarkerSxOwn[s] : kMarkerSxOther[s];
            int sy = own ? kMarkerSyOwn[s] : kMarkerSyOther[s];
            // Own units of the two smallest size classes have a marker that depends on the level,
            // found by shifting the source; heroes use index 8.
            if (own && s <= 1) {
                const int l = unit_->isHero() ? 8 : std::clamp(unit_->level(), 0, 8);
                sx += kLevelShiftX[l];
                sy += kLevelShiftY[l];
            }
            const int mx = px - info.markerX, my = py - info.markerY;
            const int group = unit_->selectionGroup();
            if (own && group >= 0 && group <= 9)
                services.blitGraphicKeyed(321, 160 + 5 * group, 33, 5, 7, mx + kMarkerW[s] - 5, my + kMarkerH[s] - 7);
            services.blitGraphicKeyed(102, sx, sy, kMarkerW[s], kMarkerH[s], mx, my);
            const int barX = mx + kMarkerW[s] / 2 - 22, barY = my + kMarkerH[s] + 1;
            services.blitGraphicKeyed(102, 97, 7 * level, 44, 7, barX, barY);
            // A mana level of 7 takes row 16 of the graphic and 0 takes row 23; any other value
            // draws no bar.
            const int mana = unit_->manaLevel();
            if (own && mana >= 0 && mana <= 7)
                services.blitGraphicKeyed(102, 142, 7 * (16 + 7 - mana), 32, 7, barX, barY);
        }
    }
    // Ring marker.
    if (ringCode && !(state == 3 && frame >= lastStep - 2)) {
        SpriteDrawCall ring;
        ring.animation = ringAnimation;
        ring.frame = ringPerDirection ? direction : ringFrame % std::max<int>(ringFrameCount, 1);
        ring.x = px;
        ring.y = py;
        ring.clip = drawClip;
        services.drawSprite(ring);
    }
    // The unit.
    SpriteDrawCall call;
    call.animation = animation;
    call.action = action;
    call.palette = flashPalette;
    call.direction = singleFacing ? 0 : direction;
    call.frame = frame;
    call.x = px;
    call.y = py;
    call.clip = drawClip;
    call.colourSide = unit_->unitSide() == kNeutralSide ? 7 : unit_->unitSide();
    if (unit_->invisible() || (ownedLocally() && unit_->traceFree())) call.mode = 9;
    services.drawSprite(call);

    // Progress bar of a timed action; one of no length is complete.
    int32_t start = 0, end = 0;
    if (unit_->timedAction(start, end)) {
        const int x = px - hotSpotX - 16, y = py - hotSpotY - 6;
        const int32_t now = core::gameTime();
        // Scaled to the 30 pixels inside the frame: 2000 of 5000 ms fill 12. The product is formed
        // in 64 bits because 30 times a long span may not fit in 32.
        const int elapsed = end > start ? static_cast<int>(std::clamp<int64_t>(
                                              static_cast<int64_t>(now - start) * 30 / (end - start), 0, 30))
                                        : 30;
        services.fillColouredRect(x, y, 32, 12, 0, 0, 0);
        services.fillColouredRect(x + 1, y + 1, 30, 10, 0, 32, 64);
        if (elapsed > 0) services.fillColouredRect(x + 1, y + 1, elapsed, 10, 0, 64, 128);
    }
    // Status icon.
    const int icon = unit_->dead() ? -1 : unit_->statusIconFrame();
    if (icon >= 0) {
        SpriteDrawCall status;
        status.animation = statusIconAnimation;
        status.frame = icon;
        status.x = px - 30 - hotSpotX;
        status.y = py - 20 - hotSpotY;
        status.clip = drawClip;
        services.drawSprite(status);
    }
    // No return lies between setting the clip box and this line, so the box in use before is put
    // back each time.
    services.setClipBox(savedClip);
}

// Unites the areas that draw may paint, because draw skips the figure when this rectangle misses
// the clip. Something drawn farther out has to be added here as well.
void ArmyFigure::updateScreenBounds() {
    FigureServices& services = figureServices();
    const int action = stepAction == 255 ? state : stepAction;
    const FigureActionInfo info = services.actionInfo(animation, action);
    int left = pixelX + info.bounds.x, top = pixelY + info.bounds.y;
    int right = left + info.bounds.width, bottom = top + info.bounds.height;
    const auto unite = [&](int x, int y, int w, int h) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    };
    if (ringCode) {
        const FigureRect ring = services.actionInfo(ringAnimation, 0).bounds;
        unite(pixelX + ring.x, pixelY + ring.y, ring.width, ring.height);
    }
    const int s = std::clamp(info.sizeClass, 0, 6);
    // The 8 extra pixels below the marker hold the hit point bar: 1 of gap and 7 of height.
    unite(pixelX - info.markerX, pixelY - info.markerY, kMarkerW[s], kMarkerH[s] + 8);
    top = std::min(top, pixelY - hotSpotY - 75);
    left = std::min(left, pixelX - 30 - hotSpotX - 1);
    if (dusty) {
        left -= 40;
        top -= 40;
        right += 40;
        bottom += 40;
    }
    screenRect = {left, top, right - left, bottom - top};
}

// The offset is worked out once, with 0 standing for not yet known, so a result of 0 is stored as
// 1. A flyer more than one tile high gets 192 - 24 = 168, a hero gets 1.
int ArmyFigure::depth() {
    if (depthOffset == 0) {
        int offset = 0;
        if (unit_ && !unit_->isHero()) {
            if (figureType().sizeBytes[1] > 1) offset -= 24;
            if (unit_->flies()) offset += 192;
        }
        depthOffset = offset == 0 ? 1 : offset;
    }
    // startDying sets lastStep to the frame count plus 1, so this holds from the last frame on:
    // with 10 frames, at frame 9. The corpse then has the depth of something 48 pixels higher up.
    if (state == 3 && frame >= lastStep - 2) return pixelY - 48;
    return pixelY + depthOffset;
}

void ArmyFigure::resetAnimation() {
    Figure::resetAnimation();
    nextIdleFrame = core::gameTime() + idleInterval();
}

int ArmyFigure::offsetXForDirection(int d) const {
    if (d < 0) d = direction;
    if (!unit_ || unit_->isHero()) return 0;
    return figureType().attachOffsets[mod8(d)].x;
}

int ArmyFigure::offsetYForDirection(int d) const {
    if (d < 0) d = direction;
    if (!unit_ || unit_->isHero()) return 0;
    return figureType().attachOffsets[mod8(d)].y;
}

// d is wrapped into 0 to 7, so -1 means 7 here and not the present facing as in the two offset
// methods.
void ArmyFigure::launchPoint(int d, int& x, int& y) const {
    const ArmyFigureType::Offset& offset = figureType().launchOffsets[mod8(d)];
    x = pixelX + offset.x;
    y = pixelY + offset.y;
}

bool ArmyFigure::hitTest(int x, int y) const {
    const bool single = singleAction();
    return figureServices().spriteHitTest(animation, single ? 0 : state, singleFacing ? 0 : direction,
                                          single ? 0 : frame, x - pixelX, y - pixelY, !slowIdleCode(code));
}

void ArmyFigure::invalidate() {
    Figure::invalidate();
    for (FloatingText* text : texts_)
        if (text && text->active) text->invalidateFloatingText();
}

// ---- commands

void ArmyFigure::sendMoveStep(int x, int y) {
    if (!unit_) return;
    const auto payload = packMoveStep(unit_->unitSide(), unit_->moveSpeed(), unit_->unitId(), x, y);
    figureServices().sendCommand(kMoveStepCommand, payload.data(), payload.size(), false);
}

void ArmyFigure::sendAttackStep(int attackDirection) {
    ArmyBlow blow;
    // When the unit has no blow to give, nothing is sent and neither the counter nor the dice are
    // used.
    if (!unit_ || !unit_->attackBlow(blow)) return;
    AttackStep step;
    step.attackerId = unit_->unitId();
    step.targetId = blow.targetId;
    step.attackerSide = unit_->unitSide();
    step.damage = blow.damage;
    step.counter = advanceCounter();
    step.roll = core::rollDice(1, 100, 0);
    step.attackSpeed = unit_->attackSpeed();
    step.attackerX = tileX;
    step.attackerY = tileY;
    step.targetX = blow.targetTileX;
    step.targetY = blow.targetTileY;
    // Only a blow at range 0 or 1 is decided here; longer ones carry no effect.
    if (blow.range <= 1) {
        step.effectKind = blow.effectKind;
        step.effectValue = blow.effectValue;
    }
    step.range = blow.range;
    step.direction = attackDirection;
    step.targetSide = blow.targetSide;
    step.damageKind = blow.damageKind;
    const auto payload = packAttackStep(step);
    figureServices().sendCommand(kAttackStepCommand, payload.data(), payload.size(), false);
}

void ArmyFigure::sendTileActionStep() {
    if (!unit_) return;
    const auto payload = packTileActionStep(unit_->unitId(), tileX, tileY);
    figureServices().sendCommand(kTileActionCommand, payload.data(), payload.size(), false);
}

// ---- texts

void ArmyFigure::showUnitText(const char* message, int kind, int extraMs) {
    FigureServices& services = figureServices();
    if (!core::preferences().floatingText || !services.viewExists() || !seen || hiddenWithParent) return;
    const FigureRect view = services.viewTiles();
    if (tileX < view.x || tileX >= view.x + view.width || tileY < view.y || tileY >= view.y + view.height) return;
    const int side = unit_ ? unit_->unitSide() : kNeutralSide;
    const int local = services.localSide();
    // The side decides the kind: for own and allied units a 2 becomes 1 and other kinds stay,
    // while for the rest it is 2 whatever was asked.
    if (side == local || sidesAllied(local, side)) {
        if (kind == 2) kind = 1;
    } else {
        kind = 2;
    }
    const int32_t now = core::gameTime();
    // An active text begun less than 500 ms ago, or still waiting to begin, puts the new one off
    // to 500 ms from now.
    int32_t start = now;
    for (const FloatingText* text : texts_)
        if (text && text->active && now < text->start + 500) start = now + 500;
    // The first free text takes the message; when all are active it is dropped.
    for (FloatingText* text : texts_) {
        if (!text || text->active) continue;
        text->startFloatingText(message, kind, start, extraMs);
        break;
    }
    invalidate();
}

void ArmyFigure::ageUnitTexts(int32_t now) {
    for (FloatingText* text : texts_)
        if (text && text->active) text->tickFloatingText(now);
}

// ---- saving

void ArmyFigure::writeRecordBody(platform::ByteWriter& out, bool scenario) const {
    out.u32(code);
    // The unit's side comes first, then the owner's, then neutral. A scenario record is written as
    // neutral in any case.
    const int side = unit_ ? unit_->unitSide() : (owner ? owner->side : kNeutralSide);
    out.i32(scenario ? kNeutralSide : side);
    out.i32(pixelX);
    out.i32(pixelY);
    const size_t before = out.size();
    if (unit_) unit_->writeStats(out);
    // The statistics take exactly their 136 bytes whatever the unit wrote.
    const size_t written = out.size() - before;
    if (written < kUnitStatsSize) out.zeros(kUnitStatsSize - written);
}

// Writes the figure's chunk, then its child effects, then the state of the owning unit, and a load
// has to read them in that order. On false the bytes written so far stay in out.
bool ArmyFigure::save(platform::ByteWriter& out) const {
    writeChunkHead(out, kArmyFigureTag, kArmyFigureChunkSize);
    const size_t start = out.size();
    writeRecordBody(out, false);
    if (out.size() != start + 16 + kUnitStatsSize) return false;
    const bool neutral = (unit_ ? unit_->unitSide() : owner ? owner->side : kNeutralSide) == kNeutralSide;
    // A neutral figure is saved as standing unless it is dying, and a walking one is saved as
    // standing if its order allows a restart. The step list they would need to go on is not saved.
    int savedState = state;
    if (neutral && state != 3) savedState = 0;
    if (state == 1 && unit_ && unit_->orderAllowsRestart()) savedState = 0;
    out.i32(neutral ? 0 : frame);
    out.i32(direction);
    out.i32(savedState);
    out.i16(sightRadius);
    out.u8(sightByte);
    out.u8(0);
    out.i16(sightValues[0]);
    out.i16(sightValues[1]);
    out.i16(sightShape);
    out.zeros(2);
    out.i32(reserved[0]);
    out.i32(reserved[1]);
    out.u8(flagByte);
    out.u8(stepAction);
    out.zeros(2);
    out.i32(lastStep);
    out.i32(currentStep);
    out.i16(targetTileX);
    out.i16(targetTileY);
    out.i16(largestSize);
    out.i16(percentage);
    out.u8(idleLoop);
    out.zeros(3);
    out.i32(idleFrameCount);
    out.i32(nextIdleFrame);
    out.u8(singleFacing);
    out.zeros(3);
    out.i32(serial);
    out.u8(hiddenWithParent);
    out.u8(everSeen);
    out.i16(flashPalette);
    out.i32(flashEnd);
    out.i16(value16);
    out.zeros(2);
    // Catches a field added or removed without a matching change of kArmyFigureChunkSize;
    // readArmyFigureRecord has to follow the same order.
    if (out.size() != start + kArmyFigureChunkSize - kChunkHeadSize) return false;
    if (!writeChildEffectChunks(*this, out)) return false;
    // The unit's own state and its orders follow its figure.
    return owner && owner->kind == kUnit ? static_cast<const Unit*>(owner)->save(out) : true;
}

void ArmyFigure::writeScenarioRecord(platform::ByteWriter& out) const {
    writeChunkHead(out, kArmyScenarioTag, kArmyScenarioRecordSize);
    writeRecordBody(out, true);
}

// Reads the fields in the order in which save wrote them and skips its padding. Use out only after
// true, as it is filled while reading; restoreArmyFigure later brings direction, frame and step
// indices into range.
bool readArmyFigureRecord(platform::ByteReader& in, ArmyFigureRecord& out) {
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kArmyFigureTag || head.size != kArmyFigureChunkSize) return false;
    out.code = in.u32();
    out.side = in.i32();
    out.pixelX = in.i32();
    out.pixelY = in.i32();
    in.bytes(out.stats, sizeof out.stats);
    out.frame = in.i32();
    out.direction = in.i32();
    out.state = in.i32();
    out.sightRadius = in.i16();
    out.sightByte = in.u8();
    in.skip(1);
    out.sightValues[0] = in.i16();
    out.sightValues[1] = in.i16();
    out.sightShape = in.i16();
    in.skip(2);
    out.reserved[0] = in.i32();
    out.reserved[1] = in.i32();
    out.flagByte = in.u8();
    out.stepAction = in.u8();
    in.skip(2);
    out.lastStep = in.i32();
    out.currentStep = in.i32();
    out.targetTileX = in.i16();
    out.targetTileY = in.i16();
    out.largestSize = in.i16();
    out.percentage = in.i16();
    out.idleLoop = in.u8();
    in.skip(3);
    out.idleFrameCount = in.i32();
    out.nextIdleFrame = in.i32();
    out.singleFacing = in.u8();
    in.skip(3);
    out.serial = in.i32();
    out.hiddenWithParent = in.u8();
    out.everSeen = in.u8();
    out.flashPalette = in.i16();
    out.flashEnd = in.i32();
    out.value16 = in.i16();
    in.skip(2);
    return in.ok();
}

// Takes over the saved figure state; code, side and position are not set here. A direction of 9
// becomes 1 and a frame of -1 becomes 0.
void ArmyFigure::restoreArmyFigure(const ArmyFigureRecord& saved) {
    direction = mod8(saved.direction);
    frame = std::max(saved.frame, 0);
    state = saved.state;
    sightRadius = saved.sightRadius;
    sightByte = saved.sightByte;
    sightValues[0] = saved.sightValues[0];
    sightValues[1] = saved.sightValues[1];
    sightShape = saved.sightShape;
    reserved[0] = saved.reserved[0];
    reserved[1] = saved.reserved[1];
    flagByte = saved.flagByte;
    // The step list is not saved: the step indices are kept within it.
    currentStep = std::clamp(saved.currentStep, -1, kArmyStepCount - 1);
    lastStep = std::clamp(saved.lastStep, 0, kArmyStepCount - 1);
    hiddenWithParent = saved.hiddenWithParent;
    everSeen = saved.everSeen;
    flashPalette = saved.flashPalette;
    flashEnd = saved.flashEnd;
    value16 = saved.value16;
    // An idle action cannot go on without its step list, so the figure returns to standing at
    // frame 0.
    if (state == 4) {
        state = 0;
        frame = 0;
    }
}

}  // namespace world

namespace world {

void ArmyFigure::updateSound() { updateArmyFigureSound(*this); }

}  // namespace world
