/*
 * Runs the map figure of a building: its looped animation, ambient particle bursts, flames, smoke,
 * collapse, drawing and saved state. init resolves the type and animation from the code, and
 * placeAt then ties the figure to its Building and lays foundation decals. From then on tick
 * handles time and marks redraws, while draw paints and also moves a running wobble or collapse
 * forward one step. startDeath switches to the ruin state and, for a destructible building, puts
 * the figure on the active list, where tick drops the rubble once the collapse has run out.
 * Animation, frame, state and the collapse values are the shared state that links these paths.
 */
#include "world/figures/figure_sounds.h"
#include "world/figures/building_figure.h"

#include <algorithm>

#include "core/dice.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "rules/effect_params.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_records.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/health_marker.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr int kSoundFire = 7;
constexpr int kSoundFireStop = 8;
constexpr int kSoundExplosion = 9;
constexpr int kShadeDark = 6;
constexpr int kSpriteEffectFade = 11;

rules::TypeCode codeOf(const char* text) { return rules::makeTypeCode(text); }

// Word 12 of an action record is the building's frame interval; 0 means 100 ms.
int frameInterval(int animation, int action) {
    // The interval is looked up per animation and action on each call, so a change of either takes
    // effect at the next frame without any cached value to refresh.
    const int interval = figureServices().actionInfo(animation, action).eventFrame;
    return interval == 0 ? 100 : interval;
}

bool noFlamesOrSmoke(rules::TypeCode c) { return c == codeOf("BAGR"); }

}  // namespace

// Null when init or changeBuildingCode found no record for the code (typeIndex -1). Callers must
// test for it; the footprint helpers fall back to a single tile and the offset methods to 0.
const rules::BuildingType* BuildingFigure::buildingType() const {
    const rules::TypeTables& tables = rules::typeTables();
    if (typeIndex < 0 || typeIndex >= tables.buildingCount) return nullptr;
    return &tables.buildings[typeIndex];
}

int BuildingFigure::footprintWidth() const {
    const rules::BuildingType* t = buildingType();
    return t ? t->footprint.width : 1;
}

int BuildingFigure::footprintHeight() const {
    const rules::BuildingType* t = buildingType();
    return t ? t->footprint.height : 1;
}

// The kind is tested before the cast because the owner may be another sort of object or null. Null
// is a normal answer here: a figure can be placed, drawn and saved without a building behind it.
Building* BuildingFigure::building() const {
    return owner && owner->kind == kBuilding ? static_cast<Building*>(owner) : nullptr;
}

void BuildingFigure::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    Figure::init(newCode, newState, newDirection, newFrame, newSerial);
    typeIndex = -1;
    const rules::TypeTables& tables = rules::typeTables();
    for (int i = 0; i < tables.buildingCount; ++i) {
        if (tables.buildings[i].code == newCode) {
            typeIndex = static_cast<int16_t>(i);
            break;
        }
    }
    animationVariant = 1;
    animation = static_cast<int16_t>(figureServices().findAnimation(newCode));
    sightRadius = 10;
    sightValues[0] = 10;
    sightValues[1] = 0;
    sightShape = 4;
    const FigureServices& services = figureServices();
    // Outside play mode, or with neither fog nor a hidden map, the figure counts as seen from the
    // start. Otherwise it starts unseen, and draw skips it under fog until it has been seen once.
    everSeen = !services.playMode() || !(services.fogOfWar() || services.hiddenMap()) ? 1 : 0;
    // The slots are only forgotten here, not released, so a figure that still has flames must go
    // through release or removeBuildingFlames before it is initialised again.
    for (Figure*& f : flames_) f = nullptr;
    collapsing = 0;
    collapse = {};
    centreTileX = centreTileY = 0;
    stage = 0;
    rubbleCode = 0;
    if (const rules::BuildingType* t = buildingType()) {
        static constexpr const char* kRubble[3] = {"EDB0", "EDB1", "EDB2"};
        // Values 1 to 3 select EDB0 to EDB2, so 2 gives EDB1. Any other value leaves the code 0,
        // and tick then ends the collapse without spawning rubble.
        if (t->figureValue150 >= 1 && t->figureValue150 <= 3) rubbleCode = codeOf(kRubble[t->figureValue150 - 1]);
    }
    // These two come last because they read the state, animation, code and type index set above.
    setUpLoop(core::gameTime());
    setUpAmbientEffect();
}

// Needs animation and state to be final, since both select the action record. A single-frame
// action gets animated 0 and frameCount 1, which stops tick from turning frames; nextFrame then
// keeps its old value, as nothing compares against it.
void BuildingFigure::setUpLoop(int32_t now) {
    const int frames = figureServices().actionInfo(animation, state).frames;
    animated = frames > 1 ? 1 : 0;
    frameCount = static_cast<int16_t>(animated ? frames : 1);
    if (animated) nextFrame = now + frameInterval(animation, state);
}

void BuildingFigure::setUpAmbientEffect() {
    const rules::BuildingType* t = buildingType();
    // The first emit point alone decides whether the type has an effect; an x of 0 there means
    // none, whatever the later points hold.
    hasAmbientEffect = t && t->emitPoints[0].x != 0 ? 1 : 0;
    rules::AmbientParams params;
    rules::buildingEffectParams(code, params);
    ambientInterval = params.p[10];
    // The start is spread over the interval so that neighbouring buildings do not puff together;
    // this is the view's business, so it draws from this machine's own dice.
    ambientCounter = static_cast<int16_t>(ambientInterval > 0 ? core::rollMachineDice(1, ambientInterval, -1) : 0);
}

void BuildingFigure::release() {
    // The building is detached only if it still points at this figure, so that releasing an old
    // figure doesn't clear a newer look that has taken its place.
    if (Building* b = building(); b && b->look() == this) b->attachLook(nullptr);
    releaseFigureSound();
    removeBuildingFlames();
    figureServices().removeDecalsOfOwner(this);
}

void BuildingFigure::placeAt(int x, int y, GameObject* newOwner) {
    // Without a map or a view nothing happens at all: the figure gets no tile or owner, and the
    // building isn't given this look.
    if (!figureMap() || !figureServices().viewExists()) return;
    // The base placement must come first, because the owner that building() checks and the tile
    // used for sight, centre and foundation are read after it.
    Figure::placeAt(x, y, newOwner);
    if (Building* b = building()) b->attachLook(this);
    FigureServices& services = figureServices();
    if (owner && owner->side == services.localSide())
        services.markSightRecheck(tileX, tileY, services.sideSightBonus(owner->side) + sightRadius + 3);
    centreTileX = tileX;
    // tileY is the top row of the footprint, so the centre lies half the height below it, rounded
    // down: a height of 3 adds 1, a height of 2 adds 0. tileX is already the middle column.
    centreTileY = static_cast<int16_t>(tileY + (footprintHeight() - 1) / 2);
    layFoundation();
}

void BuildingFigure::layFoundation() {
    const rules::BuildingType* t = buildingType();
    if (!t) return;
    FigureServices& services = figureServices();
    // tileX is the middle column, or the left one of the middle pair. Width 3 starts at tileX - 1
    // and ends at tileX + 1; width 4 also starts at tileX - 1 but ends at tileX + 2.
    const int left = tileX - (t->footprint.width - 1) / 2;
    for (int row = 0; row < t->footprint.height && row < rules::kFootprintRows; ++row) {
        for (int column = 0; column < t->footprint.width; ++column) {
            // A set bit marks a free cell; the marks go where the building stands.
            if (t->footprint.rowMask[row] >> column & 1) continue;
            const int x = left + column, y = tileY + row;
            if (x < 0 || y < 0 || x >= services.mapWidth() || y >= services.mapHeight()) continue;
            const int terrain = services.terrainKind(x, y);
            // Terrain kind 8 selects foundation 2, kind 1 selects foundation 1 and the rest 0. The
            // decal is registered with this figure as owner, which is how release can take them
            // all away again.
            services.addDecal(services.foundationDecalKind(terrain == 8 ? 2 : terrain == 1 ? 1 : 0), x, y, this);
        }
    }
}

// Tests the figure's own tile, not its whole footprint, against the view widened by the margin on
// each side; the far edge is excluded. For a view at x 10 that is 20 wide, a margin of 4 accepts
// columns 6 to 33.
bool BuildingFigure::tileNearView(int margin) const {
    const FigureServices& services = figureServices();
    if (!services.viewExists()) return false;
    const FigureRect view = services.viewTiles();
    return tileX >= view.x - margin && tileX < view.x + view.width + margin && tileY >= view.y - margin &&
           tileY < view.y + view.height + margin;
}

bool BuildingFigure::tick(int32_t now) {
    FigureServices& services = figureServices();
    if (collapsing) {
        // draw clears the running flag through advanceCollapse, or startDeath never set it because
        // the wobble was skipped. Either way the rubble effect follows on the next tick, and the
        // false return tells the caller that this figure has finished.
        if (!collapse.running) {
            if (rubbleCode) services.spawnEffectAtTile((pixelX - hotSpotX) / kTileWidth, (pixelY - hotSpotY) / kTileHeight,
                                                       rubbleCode, 0, false, "Falling0.wav");
            return false;
        }
        // Each tick of a running collapse asks for a redraw, since the level moves on in draw and
        // not here.
        invalidate();
    }
    if (services.fogOfWar()) {
        // The flag remembers the last visibility, so a redraw is requested only when the tile goes
        // into or out of the fog, where draw changes the shade.
        const uint8_t hidden = services.isCellVisible(tileX, tileY) ? 0 : 1;
        if (hidden != fogged) {
            fogged = hidden;
            invalidate();
        }
    }
    if (core::preferences().ambientAnimation == 1 && !collapsing && !fogged) {
        if (animated && now >= nextFrame) {
            // The divisor is held at 1 or more so that a zero frameCount can't cause a division by
            // zero. The next time is counted from now rather than from the missed one, so a late
            // tick turns one frame and doesn't run through a backlog.
            frame = (frame + 1) % std::max<int>(frameCount, 1);
            nextFrame = now + frameInterval(animation, kBuildingStand);
            invalidate();
            return true;
        }
        // A wobble without a collapse also needs steady redraws, because each draw advances it by
        // one step.
        if (collapse.running) {
            invalidate();
            return true;
        }
    }
    // The counter counts ticks that get this far, not milliseconds. A tick that has just turned a
    // frame or redrawn a wobble has already returned, so the puffs come somewhat later than the
    // bare tick count suggests.
    if (state == kBuildingStand && hasAmbientEffect && !fogged && tileNearView(8)) {
        if (++ambientCounter >= ambientInterval) {
            ambientCounter = 0;
            emitAmbientEffect();
        }
    }
    return true;
}

void BuildingFigure::emitAmbientEffect() {
    const rules::BuildingType* t = buildingType();
    ObjectPool* pool = objectPool();
    if (!t || !pool) return;
    rules::AmbientParams params;
    rules::buildingEffectParams(code, params);
    const int16_t* p = params.p;
    // A point with x 0 is an unused slot. The others are offsets from the top left of hitRect, so
    // updateScreenBounds must have run for the present animation and position. If no burst object
    // is to be had, that point is skipped and the next one is still tried.
    for (const rules::Point16& point : t->emitPoints) {
        if (point.x == 0) continue;
        BurstArgs args;
        args.x = hitRect.x + point.x;
        args.y = hitRect.y + point.y;
        args.count = p[0];
        args.colourFlags = p[1];
        args.motion = p[2];
        args.spread = p[3];
        args.spriteDirection = p[4];
        args.pathSet = p[5];
        args.frameMode = p[6];
        args.fadeMode = p[7];
        args.repeats = p[8];
        args.sizeIndex = p[9];
        ParticleBurst* burst = pool->createEffectObject(args.count, args.repeats);
        if (!burst) continue;
        burst->initTyped(args);
        // Parameters 11 and 12 are a tile offset from the building; when both are 0 the burst
        // stays on the tile that its own set-up gave it.
        if (p[11] != 0 || p[12] != 0) burst->moveFigureTo(tileX + p[11], tileY + p[12]);
    }
}

void BuildingFigure::startDeath() {
    FigureServices& services = figureServices();
    // Flames go first, which also requests the fire sound's stop, so that none stay behind over
    // the ruin.
    removeBuildingFlames();
    const FigureRect view = services.viewTiles();
    if (seen || services.isCellVisible(view.x + view.width / 2, view.y + view.height / 2))
        services.requestObjectSound(this, 1, kSoundExplosion);
    if (ObjectPool* pool = objectPool()) {
        if (AnimatedEffect* blast = pool->spawnAnimatedEffect()) {
            blast->initTyped(codeOf("EX01"), 0, 0, 0, 1, -1);
            blast->placeAt(pixelX - hotSpotX, pixelY - hotSpotY, nullptr);
            if (blast->inRow) blast->moveFigureTo(blast->tileX, tileY + 1);
        }
    }
    // The smoke starts at the same three points as the flames. These effects aren't kept in
    // flames_, so this figure does not remove them later.
    for (int i = 0; i < 3; ++i) startBuildingSmoke(i);
    state = kBuildingRuin;
    animating = 0;
    animated = 0;
    frame = 0;
    direction = 0;
    invalidate();
    const Building* b = building();
    // A building that can't be destroyed, or a figure without one, stays as a standing ruin.
    // Otherwise collapsing is set and the figure must be on the active list, as it is tick that
    // ends the collapse. If the wobble is skipped for the setting or the distance, the rubble
    // appears at the first tick.
    if (b && b->isDestructible()) {
        if (core::preferences().ambientAnimation && tileNearView(10))
            startBuildingWobble(-1, 0, 0, 0, -40, 2);
        collapsing = 1;
        if (FigureMap* map = figureMap()) map->addToActiveList(this);
    }
}

bool BuildingFigure::save(platform::ByteWriter& out) const {
    const Building* b = building();
    BuildingFigureRecord record;
    record.code = code;
    record.ownerSide = owner ? owner->side : kNeutralSide;
    record.pixelX = pixelX;
    record.pixelY = pixelY;
    record.frame = frame;
    record.direction = direction;
    record.state = state;
    record.sightRadius = sightRadius;
    record.sightByte = sightByte;
    record.sightValues[0] = sightValues[0];
    record.sightValues[1] = sightValues[1];
    record.sightShape = sightShape;
    if (b) record.stats = b->stats;
    record.animated = animated;
    record.frameCount = frameCount;
    record.nextFrame = nextFrame;
    record.collapsing = collapsing;
    record.centreTileX = centreTileX;
    record.centreTileY = centreTileY;
    record.collapseLevel = collapse.level;
    record.collapseRunning = collapse.running;
    record.collapseStep = collapse.step;
    record.overlayFrame = collapse.overlayFrame;
    record.buildingFrame = collapse.buildingFrame;
    record.overlayAnimation = collapse.overlayAnimation;
    record.buildingAction = collapse.buildingAction;
    record.collapseByte = collapse.extra;
    record.serial = serial;
    record.hiddenWithParent = hiddenWithParent;
    record.everSeen = everSeen;
    record.flashPalette = flashPalette;
    record.flashEnd = flashEnd;
    record.counter = counter;
    writeBuildingFigureRecord(out, record);
    // The order of the chunks is the file layout: figure record, child effects, flames, then the
    // building's own data. If the child effects can't be written, saving stops with false before
    // the later chunks.
    if (!writeChildEffectChunks(*this, out)) return false;
    for (int i = 0; i < 3 && flames_[i]; ++i) writeFlameRecord(out, {i, flames_[i]->code, flames_[i]->serial});
    return b ? b->save(out) : true;
}

void BuildingFigure::writeScenarioRecord(platform::ByteWriter& out) const {
    ScenarioBuildingRecord record;
    record.code = code;
    record.state = state;
    record.direction = direction;
    record.frame = frame;
    record.pixelX = pixelX;
    record.pixelY = pixelY;
    if (const Building* b = building()) record.stats = b->stats;
    writeScenarioBuildingRecord(out, record);
}

// Puts back what init can't derive from the code. The code, position, serial, flash values and
// statistics are not set here, and frame must already hold its saved value, because the last step
// checks it against the restored frameCount.
void BuildingFigure::restoreBuildingFigure(const BuildingFigureRecord& saved) {
    direction = saved.direction & 7;
    state = saved.state;
    sightRadius = saved.sightRadius;
    sightByte = saved.sightByte;
    sightValues[0] = saved.sightValues[0];
    sightValues[1] = saved.sightValues[1];
    sightShape = saved.sightShape;
    animated = saved.animated ? 1 : 0;
    // At least 1, so the check below also holds for a saved count of 0: any frame is then reset to
    // 0.
    frameCount = std::max<int16_t>(saved.frameCount, 1);
    nextFrame = saved.nextFrame;
    collapsing = saved.collapsing ? 1 : 0;
    centreTileX = saved.centreTileX;
    centreTileY = saved.centreTileY;
    collapse.level = saved.collapseLevel;
    collapse.running = saved.collapseRunning ? 1 : 0;
    collapse.step = saved.collapseStep;
    collapse.overlayFrame = saved.overlayFrame;
    collapse.buildingFrame = saved.buildingFrame;
    collapse.overlayAnimation = saved.overlayAnimation;
    collapse.buildingAction = saved.buildingAction;
    collapse.extra = saved.collapseByte;
    hiddenWithParent = saved.hiddenWithParent;
    everSeen = saved.everSeen;
    // A frame past the loop's end starts it again.
    if (frame >= frameCount) frame = 0;
}

void BuildingFigure::startBuildingSmoke(int i) {
    const rules::BuildingType* t = buildingType();
    ObjectPool* pool = objectPool();
    // Smoke is made only within 4 tiles of the view, so a building that dies farther away leaves
    // none.
    if (!t || !pool || i < 0 || i > 2 || noFlamesOrSmoke(code) || !tileNearView(4)) return;
    AnimatedEffect* smoke = pool->spawnAnimatedEffect();
    if (!smoke) return;
    smoke->initTyped(codeOf("EX02"), 0, 0, 0, 1, -1);
    smoke->placeAt(pixelX + t->flamePoints[i].x, pixelY + t->flamePoints[i].y, nullptr);
    if (smoke->inRow) smoke->moveFigureTo(smoke->tileX, tileY + t->footprint.height + 2);
}

// Only stores the values and sets the flag; draw does the rest. A negative overlayAnimation means
// no overlay, and a negative buildingAction hides the building itself while the wobble runs.
void BuildingFigure::startBuildingWobble(int overlayAnimation, int overlayFrame, int buildingAction,
                                         int buildingFrame, int level, int step) {
    collapse.overlayAnimation = overlayAnimation;
    collapse.overlayFrame = overlayFrame;
    collapse.buildingAction = buildingAction;
    collapse.buildingFrame = buildingFrame;
    collapse.level = static_cast<int16_t>(level);
    collapse.step = static_cast<int16_t>(step);
    collapse.running = 1;
}

void BuildingFigure::advanceCollapse() {
    if (!collapse.running) return;
    collapse.level = static_cast<int16_t>(collapse.level + collapse.step);
    // A falling level ends below 1 and a rising one at 15 or more; a step of 0 runs until the
    // building is more than 10 tiles from the view. With a start of -40 and a step of 2, the 28th
    // call reaches 16 and stops.
    const bool faded = collapse.level < 1 && collapse.step < 0;
    const bool grown = collapse.level >= 15 && collapse.step >= 1;
    if (faded || grown || !tileNearView(10)) collapse.running = 0;
}

void BuildingFigure::startBuildingFlame(int i) {
    // An occupied slot is left alone, so repeated calls for the same slot don't stack flames or
    // restart the fire sound.
    if (i < 0 || i > 2 || flames_[i] || noFlamesOrSmoke(code)) return;
    const rules::BuildingType* t = buildingType();
    ObjectPool* pool = objectPool();
    if (!t || !pool) return;
    static constexpr const char* kFlames[3] = {"EF01", "EF02", "EF03"};
    AnimatedEffect* flame = pool->spawnAnimatedEffect();
    if (!flame) return;
    // Code and slot together choose the sprite, so the three slots of one building get three
    // different flames. A code value with remainder 2 gives EF03, EF01 and EF02.
    // updateScreenBounds uses the same formula for the flame heights, so the two must change
    // together.
    flame->initTyped(codeOf(kFlames[(codeValue(code) + static_cast<uint32_t>(i)) % 3]), 0, 0, 0, 0, -1);
    if (i == 0) figureServices().requestObjectSound(this, 1, kSoundFire);
    flame->placeAt(pixelX + t->flamePoints[i].x, pixelY + t->flamePoints[i].y, nullptr);
    // The flame is moved to the last row of the footprint, whatever row its pixel position lies
    // in.
    if (flame->inRow) flame->moveFigureTo(flame->tileX, tileY + t->footprint.height - 1);
    flames_[i] = flame;
}

void BuildingFigure::removeBuildingFlame(int i) {
    if (i < 0 || i > 2 || !flames_[i]) return;
    // The sound belongs to slot 0 alone, as in startBuildingFlame, so removing slots 1 or 2 leaves
    // it running.
    if (i == 0) figureServices().requestObjectSound(this, 0, kSoundFireStop);
    Figure* flame = flames_[i];
    // The slot is cleared before the flame leaves the map and goes back to the pool, so the figure
    // holds no pointer to a released object.
    flames_[i] = nullptr;
    flame->removeFromMap();
    if (ObjectPool* pool = objectPool()) pool->releaseByType(flame);
    invalidate();
}

void BuildingFigure::removeBuildingFlames() {
    for (int i = 0; i < 3; ++i) removeBuildingFlame(i);
}

void BuildingFigure::changeBuildingCode(rules::TypeCode newCode) {
    code = newCode;
    typeIndex = -1;
    const rules::TypeTables& tables = rules::typeTables();
    for (int i = 0; i < tables.buildingCount; ++i) {
        if (tables.buildings[i].code == newCode) {
            typeIndex = static_cast<int16_t>(i);
            break;
        }
    }
    animation = static_cast<int16_t>(figureServices().findAnimation(newCode));
    setUpLoop(core::gameTime());
    if (const rules::BuildingType* t = buildingType()) {
        // The present radius is passed in as the starting value, while the other three start at 0;
        // the sight class of the new type then supplies the figure's sight values.
        int radius = sightRadius, second = 0, third = 0, fourth = 0;
        rules::sightRadiusOfClass(t->baseStats[4], radius, second, third, fourth);
        sightRadius = static_cast<int16_t>(radius);
        sightValues[0] = static_cast<int16_t>(second);
        sightValues[1] = static_cast<int16_t>(third);
        sightShape = static_cast<int16_t>(fourth);
    }
    setUpAmbientEffect();
    // The screen box depends on the new animation's bounds and the new type's flame points, so it
    // is rebuilt after both are set.
    updateScreenBounds();
    invalidate();
}

void BuildingFigure::setBuildingAction(int action) {
    state = action;
    frame = 0;
    setUpLoop(core::gameTime());
    invalidate();
}

// The stage number doubles as the frame shown: stage 2 of the given state is drawn as frame 2.
void BuildingFigure::showState(int newState, int newStage) {
    state = newState;
    stage = static_cast<int16_t>(newStage);
    frame = newStage;
    invalidate();
}

void BuildingFigure::leaveConstruction() {
    stage = 0;
    state = kBuildingStand;
    frame = 0;
    // The animation is looked up again from the code, so whichever one was set during construction
    // is replaced. State and animation must be settled before the loop and the screen box are
    // worked out from them.
    animation = static_cast<int16_t>(figureServices().findAnimation(code));
    setUpLoop(core::gameTime());
    updateScreenBounds();
    invalidate();
}

void BuildingFigure::clearState(bool restartAnimation) {
    stage = 0;
    state = kBuildingStand;
    frame = 0;
    if (restartAnimation) resetAnimation();
    invalidate();
}

bool BuildingFigure::visibleToLocalPlayer() const {
    const FigureServices& services = figureServices();
    return !services.fogOfWar() || services.isCellVisible(tileX, tileY);
}

void BuildingFigure::resetAnimation() {
    state = kBuildingStand;
    frame = 0;
    animating = 0;
    const int frames = figureServices().actionInfo(animation, kBuildingStand).frames;
    if (frames > 1) {
        animated = 1;
        frameCount = static_cast<int16_t>(frames);
        nextFrame = core::gameTime() + frameInterval(animation, state);
    }
}

int BuildingFigure::offsetXForDirection(int d) const {
    const rules::BuildingType* t = buildingType();
    // A negative direction takes entry 4, and others wrap at 8, so 9 reads entry 1.
    return t ? t->dirOffsets[d < 0 ? 4 : d & 7].x : 0;
}

int BuildingFigure::offsetYForDirection(int d) const {
    const rules::BuildingType* t = buildingType();
    return t ? t->dirOffsets[d < 0 ? 4 : d & 7].y : 0;
}

bool BuildingFigure::hitTest(int x, int y) const {
    return figureServices().spriteHitTest(animation, state, direction, frame, x - pixelX, y - pixelY, false);
}

int BuildingFigure::depth() {
    // The offset is worked out once, and 0 means not yet done. A one-row building would give 0, so
    // 1 is stored instead; a height of 3 gives 24. The result puts the sort position 12 pixels
    // lower for each further row.
    if (depthOffset == 0) {
        const int offset = (footprintHeight() - 1) * 12;
        depthOffset = offset == 0 ? 1 : offset;
    }
    return pixelY + depthOffset;
}

void BuildingFigure::updateScreenBounds() {
    FigureServices& services = figureServices();
    const FigureActionInfo info = services.actionInfo(animation, state);
    int left = pixelX + info.bounds.x, top = pixelY + info.bounds.y;
    int right = left + info.bounds.width, bottom = top + info.bounds.height;
    // hitRect stays the bare sprite box, while the edges below go on growing into screenRect, the
    // box that draw tests against the view.
    hitRect = {left, top, info.bounds.width, info.bounds.height};
    const int s = std::clamp(info.sizeClass, 0, 6);
    const int mx = pixelX - info.markerX, my = pixelY - info.markerY;
    left = std::min(left, mx);
    top = std::min(top, my);
    right = std::max(right, mx + kMarkerW[s]);
    // The 8 extra pixels hold the health bar, which is 7 high and starts 1 below the marker.
    bottom = std::max(bottom, my + kMarkerH[s] + 8);
    if (const rules::BuildingType* t = buildingType()) {
        static constexpr int kFlameRise[3] = {120, 150, 146};
        // Makes room upwards for flames whether or not any burn, so the box needn't be rebuilt
        // when one starts.
        for (int i = 0; i < 3; ++i)
            top = std::min(top, pixelY + t->flamePoints[i].y -
                                    kFlameRise[(codeValue(code) + static_cast<uint32_t>(i)) % 3]);
    }
    if (code == rules::makeTypeCode("BMEG") || code == rules::makeTypeCode("BPTM") || code == rules::makeTypeCode("BAGR") ||
        code == rules::makeTypeCode("BPOW")) {
        left -= 24;
        right += 24;
    }
    screenRect = {left, top, right - left, bottom - top};
}

void BuildingFigure::draw(const FigureRect* clip) {
    FigureServices& services = figureServices();
    // Runs before the visibility tests, so a wobble also advances on draws that paint nothing.
    advanceCollapse();
    const bool wobbling = collapse.running != 0;
    if (services.fogOfWar() && !seen && !everSeen) return;
    everSeen = 1;
    const FigureRect view = services.viewPixels();
    // clip is relative to the view, whereas screenRect is in map pixels, so the clip is shifted by
    // the view origin for the overlap test. drawClip below stays relative to the view.
    const FigureRect box = clip ? FigureRect{clip->x + view.x, clip->y + view.y, clip->width, clip->height} : view;
    const FigureRect& r = screenRect;
    if (!(r.x < box.x + box.width && r.y < box.y + box.height && r.x + r.width > box.x && r.y + r.height > box.y))
        return;
    const FigureRect drawClip = clip ? *clip : FigureRect{0, 0, view.width, view.height};
    const int px = pixelX - view.x, py = pixelY - view.y;
    const Building* b = building();

    // Selection marker and health bar; a building without a maximum draws no bar.
    const bool markerOnly = b && b->conversionMark;
    if (b && (b->isSelected() || markerOnly)) {
        const int maxHp = b->maxHitPoints(1);
        // Picks the bar's row in the graphic, 0 for full health: 100 percent gives 16 - 16 = 0, 50
        // percent gives 16 - 8 = 8. Below 6 percent the result is 16, which is held at 15 when the
        // bar is drawn. Without a maximum, -1 leaves out the marker too.
        const int level = maxHp > 0 ? 16 - std::min(b->hitPoints() * 100 / maxHp / 6, 16) : -1;
        if (level >= 0) {
            const FigureActionInfo info = services.actionInfo(animation, state);
            const int s = std::clamp(info.sizeClass, 0, 6);
            const bool own = b->side == services.localSide();
            const int mx = px - info.markerX, my = py - info.markerY;
            const FigureRect savedClip = services.clipBox();
            services.setClipBox(drawClip);
            services.blitGraphicKeyed(102, own ? kMarkerSxOwn[s] : kMarkerSxOther[s],
                                      own ? kMarkerSyOwn[s] : kMarkerSyOther[s], kMarkerW[s], kMarkerH[s], mx, my);
            if (!markerOnly)
                services.blitGraphicKeyed(102, 142, 7 * std::min(level, 15), 76, 7, mx + kMarkerW[s] / 2 - 38,
                                          my + kMarkerH[s] + 1);
            services.setClipBox(savedClip);
        }
    }
    const int shade = services.fogOfWar() && !services.isCellVisible(tileX, tileY) ? kShadeDark : -1;
    SpriteDrawCall call;
    call.x = px;
    call.y = py;
    call.clip = drawClip;
    call.palette = flashPalette;
    call.colourSide = owner ? (owner->side == kNeutralSide ? 7 : owner->side) : 7;
    call.mode2 = shade;
    if (wobbling) {
        if (collapse.overlayAnimation >= 0) {
            SpriteDrawCall overlay = call;
            overlay.animation = collapse.overlayAnimation;
            overlay.frame = collapse.overlayFrame;
            services.drawSprite(overlay);
        }
        if (collapse.buildingAction < 0) return;
        call.animation = animation;
        call.action = collapse.buildingAction;
        call.frame = collapse.buildingFrame;
        // Drawn as before up to level 0, then fading: from -40 by 2, 20 draws and 7 fading ones.
        if (collapse.level > 0) {
            call.mode = kSpriteEffectFade;
            call.mode2 = collapse.level + 16;
        }
        services.drawSprite(call);
        return;
    }
    // The wobble has ended but tick hasn't finished the collapse yet; drawing on would flash the
    // ruin at full strength after it had faded.
    if (collapsing) return;
    call.animation = animation;
    call.action = state;
    call.direction = direction;
    call.frame = frame;
    services.drawSprite(call);
}

}  // namespace world

namespace world {

void BuildingFigure::updateSound() { updateBuildingFigureSound(*this); }

}  // namespace world
