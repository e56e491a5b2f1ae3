/*
 * Keeps the figures of the map in one doubly linked list per tile row, sorted by column, beside a
 * list of active figures and one of floating texts. updateFigures is the step of one frame: it
 * renews sight, runs waits and auras, then ticks the active list and the rows near the view. A
 * tick that returns false ends the figure, which is then deleted along with the pointers held to
 * it. Drawing, queries and saving walk the same rows. Because ticks and removals change the lists,
 * loops save the next link, use a snapshot or start the row again.
 */
#include "world/figures/figure_map.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/game_clock.h"
#include "core/program_heap.h"
#include "core/revision.h"
#include "core/settings.h"
#include "world/aura_pass.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_sounds.h"
#include "world/figures/floating_text.h"
#include "world/game_object.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

// Set from outside through setFigureMap. The destructor clears it when the map that goes is the
// current one, so figureMap() does not hand out a destroyed map.
FigureMap* currentMap = nullptr;
// Belongs to the file and not to a map, so initFigureMap on one map resets the frame counts for
// all users.
FigurePassCounters passCounters;

// Both ends count as inside: right and bottom are the last tile of the window, not one past it.
bool inWindow(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The far edges count too: a rectangle at x 10 with width 5 contains 10 to 15.
bool rectContains(const FigureRect& r, int x, int y) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

bool isLocalOrAllied(int side) {
    const int local = figureServices().localSide();
    return side == local || sidesAllied(local, side);
}

}  // namespace

FigureMap* figureMap() { return currentMap; }
void setFigureMap(FigureMap* map) { currentMap = map; }
FigurePassCounters& figurePassCounters() { return passCounters; }

// The constructor sizes the array by this and drawFigures takes its limit from it, so the revision
// must not change during the life of a map.
int FigureMap::drawListCapacity() { return core::revision().id == core::RevisionId::Earlier ? 720 : 640; }

FigureMap::FigureMap() {
    drawList_ = static_cast<Figure**>(core::heapAllocZeroed(sizeof(Figure*) * static_cast<size_t>(drawListCapacity())));
    // Forty rows is the count of a fresh map; another initFigureMap call replaces it.
    initFigureMap(40);
}

FigureMap::~FigureMap() {
    // The texts are only unlinked, not freed, because the map does not own them. The next link is
    // read before it is cleared.
    for (FloatingText* text = floatingTextHead_; text;) {
        FloatingText* next = text->next;
        text->next = nullptr;
        text = next;
    }
    floatingTextHead_ = nullptr;
    if (currentMap == this) currentMap = nullptr;
    core::freeObject(drawList_);
}

// Forgets the list heads without visiting the figures, so those still linked would keep their row
// and active marks. releaseAllFigures has to empty the rows first.
void FigureMap::initFigureMap(int rowCount) {
    std::fill(std::begin(rowHead_), std::end(rowHead_), nullptr);
    std::fill(std::begin(rowTail_), std::end(rowTail_), nullptr);
    // At least one row remains even for a count of 0, so that rowCount_ - 1 is a valid row for the
    // clamps elsewhere.
    rowCount_ = std::clamp(rowCount, 1, kFigureMapRows);
    activeHead_ = nullptr;
    drawCount_ = 0;
    itemWindowFrames = 1000;
    passCounters = {};
    sounds.buildDistanceVolumes(core::preferences().overallVolume);
    sounds.buildPanTable();
    sounds.movementChannels = {};
    sounds.fireChannels = {};
}

// Empties the rows and then the active list. The head is fetched anew on each turn instead of
// following a saved link, so nothing hangs on a neighbour that a removal might have unlinked.
// Without a pool the figures are only taken out of the lists.
int FigureMap::releaseAllFigures() {
    ObjectPool* pool = objectPool();
    for (int row = 0; row < rowCount_; ++row) {
        while (Figure* figure = rowHead_[row]) {
            figure->removeFigure();
            if (rowHead_[row] == figure) removeFigureFromRow(figure);  // never loop on a stuck figure
            if (pool) pool->releaseByType(figure);
        }
        rowHead_[row] = rowTail_[row] = nullptr;
    }
    while (activeHead_) removeFromActiveList(activeHead_);
    return rowCount_;
}

void FigureMap::forgetFigure(Figure* figure) {
    // Nothing keeps a missile: it is nobody's shooter, target or child.
    if (!figure || figure->type == kMissile) return;
    // Animated effects and tile markers are the types looked for among the children of other
    // figures; for the rest that search is spared.
    const bool childKind = figure->type == kAnimatedEffect || figure->type == kTileMarker;
    // A missile's lastHit names an object and not a figure, so it is compared with the owner of
    // the figure that leaves.
    const GameObject* owner = figure->owner;
    for (int row = 0; row < rowCount_; ++row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            if (f->type == kMissile) {
                Missile* missile = static_cast<Missile*>(f);
                // A shooter's or a struck object's slot is reused after it leaves; its missiles
                // must not keep it.
                if (missile->source == figure) missile->source = nullptr;
                if (owner && missile->lastHit == owner) missile->lastHit = nullptr;
            }
            if (childKind) f->removeChildFigure(figure);
        }
    }
}

// forgetFigure comes first because it reads the figure's type and owner. After this call the
// pointer must not be used, which is why the row loops go on from the row head.
void FigureMap::deleteFigure(Figure* figure) {
    if (!figure) return;
    forgetFigure(figure);
    figure->removeFigure();  // out of the map even when no pool takes it back
    if (ObjectRegistry* registry = objectRegistry()) registry->deleteObjectByFigure(*figure);
    else figure->release();
}

// ---- lists

void FigureMap::insertFigureInRow(Figure* figure) {
    if (!figure) return;
    // A figure that is already linked is moved: linking it a second time would break the links of
    // its old neighbours. The removal goes by rowIndex, so tileY may already hold the new row.
    if (figure->inRow) removeFigureFromRow(figure);
    // The clamped value is written back so that the figure's tile and its row agree: with 40 rows,
    // a tileY of 45 becomes 39.
    figure->tileY = static_cast<int16_t>(std::clamp<int>(figure->tileY, 0, rowCount_ - 1));
    const int row = figure->tileY;
    // After every figure of a smaller column and before the others; the walk starts from the
    // nearer end of the row (figures that move along it, as missiles do, insert often). While a
    // saved game is read the figures come in their saved order: each goes after the figures of
    // its own column too, so the rows read back as they were saved.
    const int x = figure->tileX;
    const bool savedOrder = isLoadingSave();
    // In a row with columns 3, 5 and 5, a new figure at 5 normally goes in front of both fives,
    // and behind both while a save is read.
    const auto goesBefore = [x, savedOrder](const Figure* f) { return savedOrder ? f->tileX > x : f->tileX >= x; };
    Figure* at = nullptr;
    const Figure* head = rowHead_[row];
    const Figure* tail = rowTail_[row];
    // With the head at column 2 and the tail at 50, column 40 is 10 from the tail and 38 from the
    // head, so the walk starts at the tail. Column 10 starts at the head.
    if (head && tail && tail->tileX - x < x - head->tileX) {
        Figure* before = rowTail_[row];
        while (before && goesBefore(before)) before = before->rowPrev;
        // The walk stopped at the last figure that stays in front, so the new one goes right
        // behind it. If it ran off the front, the new figure becomes the head.
        at = before ? before->rowNext : rowHead_[row];
    } else {
        at = rowHead_[row];
        while (at && !goesBefore(at)) at = at->rowNext;
    }
    figure->rowNext = at;
    // With no successor the figure goes to the end of the row, and the old tail is its
    // predecessor.
    figure->rowPrev = at ? at->rowPrev : rowTail_[row];
    if (figure->rowPrev) figure->rowPrev->rowNext = figure;
    else rowHead_[row] = figure;
    if (at) at->rowPrev = figure;
    else rowTail_[row] = figure;
    figure->inRow = 1;
    // Remembers which list holds the figure, because tileX and tileY can be changed before it is
    // taken out again.
    figure->rowIndex = static_cast<int16_t>(row);
    // The owner follows its figure into the world. Without a registry it joins no side list here,
    // and a dead owner marks no footprint.
    if (GameObject* owner = figure->owner) {
        if (objectRegistry()) owner->joinSideList();
        if (owner->lifeState != kLifeDead) owner->markFootprint(1);
    }
}

void FigureMap::removeFigureFromRow(Figure* figure) {
    if (!figure || !figure->inRow) return;
    const int row = figure->rowIndex;
    if (row < 0 || row >= kFigureMapRows) return;
    // Head and tail are moved on only when they really point at this figure. A figure left over
    // from before initFigureMap cleared the rows therefore does not disturb the new lists.
    if (figure->rowPrev) figure->rowPrev->rowNext = figure->rowNext;
    else if (rowHead_[row] == figure) rowHead_[row] = figure->rowNext;
    if (figure->rowNext) figure->rowNext->rowPrev = figure->rowPrev;
    else if (rowTail_[row] == figure) rowTail_[row] = figure->rowPrev;
    figure->rowNext = figure->rowPrev = nullptr;
    figure->inRow = 0;
    figure->rowIndex = -1;
}

// New figures go to the front, so the last one added is ticked first. One added while
// updateFigures ticks is not in its snapshot and waits for the next frame.
void FigureMap::addToActiveList(Figure* figure) {
    if (!figure || figure->inActiveList) return;
    figure->activePrev = nullptr;
    figure->activeNext = activeHead_;
    if (activeHead_) activeHead_->activePrev = figure;
    activeHead_ = figure;
    figure->inActiveList = 1;
}

void FigureMap::removeFromActiveList(Figure* figure) {
    if (!figure || !figure->inActiveList) return;
    if (figure->activePrev) figure->activePrev->activeNext = figure->activeNext;
    else if (activeHead_ == figure) activeHead_ = figure->activeNext;
    if (figure->activeNext) figure->activeNext->activePrev = figure->activePrev;
    figure->activeNext = figure->activePrev = nullptr;
    figure->inActiveList = 0;
}

Figure* FigureMap::firstFigureInRow(int row) const {
    return row >= 0 && row < rowCount_ ? rowHead_[row] : nullptr;
}

Figure* FigureMap::lastFigureInRow(int row) const {
    return row >= 0 && row < rowCount_ ? rowTail_[row] : nullptr;
}

// Gives the first figure of the tile in row order; others may stand behind it. A y off the map
// needs no test here, since firstFigureInRow returns null for it.
Figure* FigureMap::figureAtTile(int x, int y) const {
    if (x < 0 || x >= figureServices().mapWidth()) return nullptr;
    for (Figure* f = firstFigureInRow(y); f; f = f->rowNext)
        if (f->tileX == x) return f;
    return nullptr;
}

// ---- per frame

FigureMap::TileWindow FigureMap::visibleWindow() const {
    const FigureServices& services = figureServices();
    const FigureRect view = services.viewTiles();
    const int width = services.mapWidth();
    // A figure can reach into the picture from a tile outside it, so the view is widened and cut
    // to the map. A view at 10, 10 of 20 by 15 tiles gives columns 4 to 36 and rows 8 to 31. Both
    // ends are inclusive.
    return {std::max(view.x - 6, 0), std::max(view.y - 2, 0), std::min(view.x + view.width + 6, width - 1),
            std::min(view.y + view.height + 6, rowCount_ - 1)};
}

// Does what must happen while the figure and its owner can still be read, and deletes the figure
// last.
void FigureMap::finishFigure(Figure* figure) {
    FigureServices& services = figureServices();
    GameObject* owner = figure->owner;
    // The area where sight has to be checked again reaches 3 tiles beyond what the figure could
    // see: a side bonus of 1 and a sight radius of 5 make 9.
    if ((figure->type == kArmyFigure || figure->type == kBuildingFigure) && owner)
        services.markSightRecheck(figure->tileX, figure->tileY,
                                  services.sideSightBonus(owner->side) + figure->sightRadius + 3);
    if (figure->type == kArmyFigure) {
        const rules::TypeCode effectCode = static_cast<ArmyFigure*>(figure)->deathEffectCode;
        ObjectPool* pool = objectPool();
        if (effectCode && pool) {
            if (AnimatedEffect* effect = pool->spawnAnimatedEffect()) {
                effect->initTyped(effectCode, 0, 0, 0, 1, -1);
                effect->placeAt(figure->pixelX, figure->pixelY, nullptr);
                // The effect moves to two rows above the figure, from row 10 to row 8 for example,
                // and stops at row 0. It is moved only if placeAt has put it in a row.
                if (effect->inRow) effect->moveFigureTo(effect->tileX, std::max(figure->tileY - 2, 0));
            }
        }
    }
    deleteFigure(figure);
}

void FigureMap::checkHeroPickUps() {
    const int local = figureServices().localSide();
    // Each hero counts its own calls in sound.frameCounter, and the search for an item runs when
    // the count reaches kPickUpCheckFrames.
    const auto check = [](ArmyFigure& army) {
        if (++army.sound.frameCounter < kPickUpCheckFrames) return;
        army.sound.frameCounter = 0;
        army.pickUpNearbyItem();
    };
    WorldState* world = currentWorld();
    // Without a world, or while foreign unit views exist, the side list does not serve, so the
    // figures themselves are walked and judged through their unit().
    if (!world || ArmyFigure::foreignUnitViews() > 0) {
        forEachFigure([local, &check](Figure& figure) {
            if (figure.type != kArmyFigure) return;
            ArmyFigure& army = static_cast<ArmyFigure&>(figure);
            const ArmyFigureUnit* unit = army.unit();
            if (!unit || unit->unitSide() != local || !unit->isHero() || unit->dead()) return;
            check(army);
        });
        return;
    }
    // The local side's heroes come from its object list (the rows hold every figure of the map,
    // trees and buildings included), and are checked in the rows' order all the same.
    std::vector<ArmyFigure*>& heroes = pickUpScratch_;
    // The heroes are collected before the first check, so a pick-up that changes the lists cannot
    // disturb this walk. The vector is a member and keeps its memory from frame to frame.
    heroes.clear();
    for (GameObject* object = world->registry().sideList(local); object; object = object->sideNext) {
        if (object->kind != kUnit) continue;
        Unit& unit = static_cast<Unit&>(*object);
        if (unit.side != local || !unit.isHero() || unit.isDead()) continue;
        Figure* figure = unit.figure;
        // The figure must be in a row because the sort below uses rowIndex as an index, and it is
        // -1 outside the rows. The link back to this very unit is tested as well.
        if (!figure || figure->type != kArmyFigure || !figure->inRow) continue;
        ArmyFigure& army = static_cast<ArmyFigure&>(*figure);
        if (army.linkedUnit() == &unit) heroes.push_back(&army);
    }
    if (heroes.size() > 1) {
        // Counts the figures in front of this one. The walk is needed only when two heroes share a
        // row.
        const auto placeInRow = [this](const Figure* figure) {
            int place = 0;
            for (const Figure* f = rowHead_[figure->rowIndex]; f && f != figure; f = f->rowNext) ++place;
            return place;
        };
        std::sort(heroes.begin(), heroes.end(), [&placeInRow](const ArmyFigure* a, const ArmyFigure* b) {
            if (a->rowIndex != b->rowIndex) return a->rowIndex < b->rowIndex;
            return placeInRow(a) < placeInRow(b);
        });
    }
    for (ArmyFigure* army : heroes) check(*army);
}

// One frame in a fixed order: texts, sight, waits and auras, hero pick-ups, effects, the active
// list and last the rows near the view. All but that last pass run without a view.
void FigureMap::updateFigures() {
    const int32_t now = core::gameTime();
    FigureServices& services = figureServices();
    ++itemWindowFrames;
    tickFloatingTexts(now);

    // The count runs from 0 to 3, so sight is renewed on every fourth frame. The reveal functions
    // in turn walk the rows on one of five calls, which makes one full walk in 20 frames of play.
    passCounters.lineOfSightFrame = static_cast<uint8_t>((passCounters.lineOfSightFrame + 1) % 4);
    if (passCounters.lineOfSightFrame == 0 && services.playMode()) {
        if (services.fogOfWar()) revealFogOfWar();
        else if (services.hiddenMap()) revealFog();
        services.removeExpiredDecals();
    }

    // Waits, the aura pass and the waits that it ended.
    if (WorldState* world = currentWorld()) {
        runPendingWaits(*world);
        updateAuraPass(*world);
        runPendingWaits(*world);
    }

    if (services.playMode()) checkHeroPickUps();

    passCounters.hundredFrames = (passCounters.hundredFrames + 1) % 100;
    // Once in a hundred frames the effects of the whole map are ticked, which also reaches those
    // far from the view that the visible pass does not come to.
    if (passCounters.hundredFrames == 0) tickEffectsInRows(now);

    // The active list as it stands: a figure deleted or restarted by another's tick is skipped
    // (its serial or its membership changed), none is ticked twice.
    struct Entry {
        Figure* figure;
        int32_t serial;
    };
    std::vector<Entry> active;
    for (Figure* f = activeHead_; f; f = f->activeNext) active.push_back({f, f->serial});
    for (const Entry& entry : active) {
        Figure* f = entry.figure;
        // The pointer may name a slot that was released or filled anew by an earlier tick in this
        // loop. The active mark shows the first case and the serial the second.
        if (!f->inActiveList || f->serial != entry.serial) continue;
        if (!f->tick(now)) finishFigure(f);
    }

    if (!services.viewExists()) return;
    const FigureRect view = services.viewTiles();
    const TileWindow window = visibleWindow();
    for (int row = window.top; row <= window.bottom; ++row) {
        for (Figure* f = rowHead_[row]; f;) {
            Figure* next = f->rowNext;
            if (tickVisible(f, now, view)) {
                f = next;
                continue;
            }
            finishFigure(f);
            // The figures in front of the deleted one are offered to tickVisible again with the
            // same time, so a tick has to bear a second call within one frame.
            f = rowHead_[row];  // the row changed: start it again
        }
    }
}

// Ticks one figure of the visible pass when it is due; false when it finished.
bool FigureMap::tickVisible(Figure* f, int32_t now, const FigureRect& view) {
    const TileWindow window = visibleWindow();
    const bool inColumns = f->tileX >= window.left && f->tileX <= window.right;
    const uint8_t t = f->type;
    // Army figures have their own rule below. The unused type, particle bursts and missiles get no
    // tick from this pass.
    if (inColumns && t != kArmyFigure && t != kUnusedFigureType && t != kParticleBurst && t != kMissile)
        return f->tick(now);
    // True here means "nothing to do": false would make the caller delete the figure.
    if (t != kArmyFigure || f->state != 0) return true;
    const ArmyFigure* army = static_cast<const ArmyFigure*>(f);
    // Measured from the view itself and not from the widened window: a view at column 10 with 20
    // columns and a margin of 8 gives columns 2 to 37.
    const auto near = [&](int margin) {
        return inWindow(f->tileX, f->tileY, view.x - margin, view.y - margin, view.x + view.width - 1 + margin,
                        view.y + view.height - 1 + margin);
    };
    // A standing army figure is ticked here for its idle loop within 8 tiles of the view, or for
    // its dust within 4.
    if ((army->idleLoop && near(8)) || (f->dustCount > 0 && near(4))) return f->tick(now);
    return true;
}

void FigureMap::tickEffectsInRows(int32_t now) {
    for (int row = 0; row < rowCount_; ++row) {
        for (Figure* f = rowHead_[row]; f;) {
            Figure* next = f->rowNext;
            if ((f->type != kAnimatedEffect && f->type != kTileMarker) || f->tick(now)) {
                f = next;
                continue;
            }
            // Deleted without finishFigure, whose extra work concerns army and building figures
            // alone. The row is then started again, as in updateFigures.
            deleteFigure(f);
            f = rowHead_[row];
        }
    }
}

void FigureMap::revealFogOfWar() {
    // A call that comes in while the services are still working for the first one returns at once,
    // so the walk is not nested and the count does not step twice.
    if (revealRunning_) return;
    revealRunning_ = true;
    FigureServices& services = figureServices();
    if (passCounters.lineOfSightCall % 5 == 0) {
        for (int row = 0; row < rowCount_; ++row) {
            for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
                if ((f->type != kArmyFigure && f->type != kBuildingFigure) || !f->owner) continue;
                if (!isLocalOrAllied(f->owner->side)) continue;
                f->seen = 1;
                int y = f->tileY;
                bool flying = false;
                if (f->type == kArmyFigure) {
                    const ArmyFigure* army = static_cast<const ArmyFigure*>(f);
                    if (const ArmyFigureUnit* unit = army->unit()) {
                        // A tall unit looks out from the middle of its height: 3 tiles high moves
                        // the point up one row, 1 or 2 tiles leave it where it is.
                        y -= (unit->figureType().heightTiles - 1) / 2;
                        flying = unit->flies();
                    }
                }
                // Buildings and flying units see with a height bonus of 6, walking units with
                // none.
                const int heightBonus = f->type == kBuildingFigure || flying ? 6 : 0;
                services.refreshSight(f->tileX, y, services.sideSightBonus(f->owner->side) + f->sightRadius,
                                      f->direction, f->sightShape, heightBonus);
            }
        }
    }
    // Call 35 is a multiple of 5, so the rows have just been walked and sight is fresh when the
    // rechecks expire. The count runs from 0 to 39, which makes one expiry in 40 calls.
    if (passCounters.lineOfSightCall == 35) services.expireSightRechecks(0, 0, services.mapWidth(), services.mapHeight());
    passCounters.lineOfSightCall = (passCounters.lineOfSightCall + 1) % 40;
    revealRunning_ = false;
}

void FigureMap::revealFog() {
    FigureServices& services = figureServices();
    if (passCounters.lineOfSightCall % 5 == 0) {
        bool changed = false;
        for (int row = 0; row < rowCount_; ++row) {
            for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
                // Figures of all sides and types are marked as seen here, before the tests. In
                // revealFogOfWar only those of the local side and its allies are.
                f->seen = 1;
                if ((f->type != kArmyFigure && f->type != kBuildingFigure) || !f->owner) continue;
                if (!isLocalOrAllied(f->owner->side)) continue;
                const int heightBonus = f->type == kBuildingFigure ? 6 : 0;
                // The call stands to the right of |=, so it runs for each figure even after a
                // change was found; a short-circuit "or" would leave later figures without sight.
                changed |= services.revealSight(f->tileX, f->tileY,
                                                services.sideSightBonus(f->owner->side) + f->sightRadius,
                                                f->direction, f->sightShape, heightBonus);
            }
        }
        // The blocks of the whole map are refreshed once after the walk, and not at all when
        // nothing new was uncovered.
        if (changed) services.refreshFogBlocks(0, 0, services.mapWidth(), services.mapHeight(), true);
    }
    passCounters.lineOfSightCall = (passCounters.lineOfSightCall + 1) % 40;
}

void FigureMap::updateFigureVisibility(int fromX, int fromY, int toX, int toY) {
    passCounters.visibility = static_cast<uint8_t>((passCounters.visibility + 1) % 4);
    // One call in four does the work; the others only step the counter.
    if (passCounters.visibility != 1) return;
    const FigureServices& services = figureServices();
    fromY = std::clamp(fromY, 0, rowCount_ - 1);
    toY = std::clamp(toY, 0, rowCount_ - 1);
    // Columns are merely compared with tileX, so a loose limit is enough. Rows are used as an
    // index and have to be clamped to the map.
    fromX = std::clamp(fromX, 0, 640);
    toX = std::clamp(toX, 0, 640);
    for (int row = fromY; row <= toY; ++row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            if (f->tileX < fromX || f->tileX > toX) continue;
            // Features stay seen at all times and need neither the cell test nor a redraw.
            if (f->type == kFeatureFigure) {
                f->seen = 1;
                continue;
            }
            const uint8_t visible = services.isCellVisible(f->tileX, f->tileY) ? 1 : 0;
            // A redraw is asked for only when the state changes.
            if (visible != f->seen) {
                f->seen = visible;
                f->invalidate();
            }
            // Never taken back here: drawFigures goes on showing a figure that was seen once.
            if (visible) f->everSeen = 1;
        }
    }
}

// Gathers the figures whose screen rectangle overlaps the area, sorts them by depth and draws the
// smallest depth first. The clip is given relative to the view's corner; null stands for the whole
// view.
void FigureMap::drawFigures(const FigureRect* clip) {
    FigureServices& services = figureServices();
    drawCount_ = 0;
    if (!services.viewExists()) return;
    const FigureRect view = services.viewTiles();
    const FigureRect pixels = services.viewPixels();
    FigureRect box = clip ? FigureRect{clip->x + pixels.x, clip->y + pixels.y, clip->width, clip->height}
                          : FigureRect{pixels.x, pixels.y, pixels.width, pixels.height};
    int left = view.x, top = view.y, right = view.x + view.width, bottom = view.y + view.height;
    if (clip) {
        left = view.x + clip->x / kTileWidth;
        top = view.y + clip->y / kTileHeight;
        right = view.x + (clip->x + clip->width) / kTileWidth;
        bottom = view.y + (clip->y + clip->height) / kTileHeight;
    }
    // Pictures can reach far from their tile, so the window is widened by 10 columns and 14 rows
    // on each side. The rectangle test below makes the exact choice.
    left = std::max(left - 10, 0);
    right = std::min(right + 10, services.mapWidth() - 1);
    top = std::max(top - 14, 0);
    bottom = std::min(bottom + 14, rowCount_ - 1);
    // Without an array the capacity is 0, and nothing is gathered or drawn.
    const int capacity = drawList_ ? drawListCapacity() : 0;
    std::vector<int> depths;
    depths.reserve(static_cast<size_t>(capacity));
    // Rows are taken from the top and each from its tail. Once the list is full, the figures that
    // remain, those of the lower rows, are not drawn in this call.
    for (int row = top; row <= bottom && drawCount_ < capacity; ++row) {
        for (Figure* f = rowTail_[row]; f && drawCount_ < capacity; f = f->rowPrev) {
            if (f->tileX < left || f->tileX > right) continue;
            const FigureRect& r = f->screenRect;
            // The comparisons are strict, so a rectangle that merely touches the edge of the area
            // is passed over.
            if (!(r.x < box.x + box.width && r.y < box.y + box.height && r.x + r.width > box.x &&
                  r.y + r.height > box.y))
                continue;
            if (!f->seen && !f->everSeen) continue;
            drawList_[drawCount_++] = f;
            depths.push_back(f->depth());
        }
    }
    // An insertion sort on depths fetched once per figure; both arrays are shifted in step. Only
    // strictly greater depths move back, so figures of equal depth keep the order in which they
    // were gathered.
    for (int i = 1; i < drawCount_; ++i) {
        Figure* figure = drawList_[i];
        const int d = depths[static_cast<size_t>(i)];
        int j = i;
        while (j > 0 && d < depths[static_cast<size_t>(j - 1)]) {
            drawList_[j] = drawList_[j - 1];
            depths[static_cast<size_t>(j)] = depths[static_cast<size_t>(j - 1)];
            --j;
        }
        drawList_[j] = figure;
        depths[static_cast<size_t>(j)] = d;
    }
    for (int i = 0; i < drawCount_; ++i) drawList_[i]->draw(clip);
}

void FigureMap::drawFloatingTexts(const FigureRect* clip) {
    FigureServices& services = figureServices();
    const FigureRect saved = services.clipBox();
    for (FloatingText* text = floatingTextHead_; text; text = text->next)
        if (text->active) text->drawFloatingText(clip);
    // Drawing a text may change the clip box, so the one found at the start is put back for
    // whatever is drawn next.
    services.setClipBox(saved);
}

// Stops at the first figure whose idleStep reports something done, so at most one figure turns per
// call.
bool FigureMap::idleTurnVisibleFigures() {
    if (!figureServices().viewExists()) return false;
    const TileWindow window = visibleWindow();
    for (int row = window.top; row <= window.bottom; ++row)
        for (Figure* f = rowHead_[row]; f; f = f->rowNext)
            if (f->tileX >= window.left && f->tileX <= window.right && f->idleStep()) return true;
    return false;
}

// ---- queries

Figure* FigureMap::figureAtPoint(int x, int y) const {
    const FigureServices& services = figureServices();
    if (!services.viewExists()) return nullptr;
    const FigureRect pixels = services.viewPixels();
    x += pixels.x;
    y += pixels.y;
    const TileWindow window = visibleWindow();
    // The lowest row is searched first, so where hit rectangles overlap, the figure of the lower
    // row is returned.
    for (int row = window.bottom; row >= window.top; --row)
        for (Figure* f = rowHead_[row]; f; f = f->rowNext)
            if (rectContains(f->hitRect, x, y)) return f;
    return nullptr;
}

// Flags fall into two groups: some admit a type, others narrow it. Asking for flying and ground
// together leaves no army figure at all.
bool FigureMap::qualifiesByType(const Figure* f, uint32_t flags, bool pointQuery) const {
    // All bits of the mask must be set. The tests for alive, flying and hidden are then skipped as
    // well.
    if ((flags & kQueryAllTypes) == kQueryAllTypes) return true;
    switch (f->type) {
    case kArmyFigure: {
        if (!(flags & kQueryArmy)) return false;
        const FigureOwnerFacts facts = ownerFacts(*f);
        if ((flags & kQueryAlive) && !facts.alive) return false;
        if ((flags & kQueryFlying) && !facts.flying) return false;
        if ((flags & kQueryGround) && facts.flying) return false;
        // This flag leaves hidden figures out rather than asking for them. It counts for point
        // queries only, and not while the local hero sees hidden ones.
        if (pointQuery && (flags & kQueryHidden) && facts.hidden && !figureServices().localHeroSeesHidden())
            return false;
        return true;
    }
    case kBuildingFigure:
        if (!(flags & kQueryBuilding)) return false;
        // A building without an owner passes unless living ones are asked for.
        return !(flags & kQueryAlive) || (f->owner && f->owner->hitPoints() > 0);
    case kFeatureFigure: return (flags & kQueryFeature) != 0;
    case kItemFigure: return (flags & kQueryItem) != 0;
    case kEditorSprite: return (flags & kQueryEditorSprite) != 0;
    case kAnimatedEffect: return (flags & kQueryAnimatedEffect) != 0;
    case kUnusedFigureType:
    case kMissile: return (flags & kQueryMissile) != 0;
    default: return false;
    }
}

// Only army and building figures are sorted out by side. One without an owner counts as neutral
// and is then judged like any other side: own, allied, or else enemy.
bool FigureMap::qualifiesBySide(const Figure* f, uint32_t flags) const {
    if (f->type != kArmyFigure && f->type != kBuildingFigure) return true;
    if ((flags & kQueryAllSides) == kQueryAllSides) return true;
    const int side = f->owner ? f->owner->side : kNeutralSide;
    const int local = figureServices().localSide();
    if (side == local) return (flags & kQueryOwn) != 0;
    if (sidesAllied(local, side)) return (flags & kQueryAllied) != 0;
    return (flags & kQueryEnemy) != 0;
}

namespace {

// The candidate whose hit-rectangle centre lies nearest to the point (by the larger axis
// distance; the first found wins ties) into out[0]; the number of figures returned.
int bestCandidate(Figure* const* list, int count, int x, int y, Figure** out) {
    Figure* best = nullptr;
    int bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const FigureRect& r = list[i]->hitRect;
        // A rectangle at 10, 10 of 20 by 40 has its centre at 20, 30; the point 25, 45 is 5 and 15
        // away, so its distance is 15.
        const int d = std::max(std::abs(r.x + r.width / 2 - x), std::abs(r.y + r.height / 2 - y));
        if (!best || d < bestDistance) {
            best = list[i];
            bestDistance = d;
        }
    }
    if (best && out) out[0] = best;
    return best ? 1 : 0;
}

// Narrow figures count as hit anywhere in their hit rectangle, while wider ones must pass hitTest
// too. An army figure 110 wide is not tested, one of 111 is. Editor sprites, effects and missiles
// are tested at any width.
bool pixelTestNeeded(const Figure* f) {
    switch (f->type) {
    case kArmyFigure: return f->hitRect.width > 110;
    case kBuildingFigure:
    case kFeatureFigure: return f->hitRect.width > 100;
    case kItemFigure: return f->hitRect.width > 50;
    case kEditorSprite:
    case kAnimatedEffect:
    case kUnusedFigureType:
    case kMissile: return true;
    default: return false;
    }
}

}  // namespace

// With a max of 1 up to 128 figures are gathered and the one nearest to the point is chosen. With
// more, the first ones found from the bottom row upwards are returned and the point plays no part.
// A null out only counts, up to max.
template <typename Accept>
int FigureMap::gatherVisible(Accept accept, int x, int y, Figure** out, int max) const {
    Figure* candidates[128];
    const bool single = max == 1;
    const int limit = single ? 128 : max;
    int found = 0;
    const TileWindow window = visibleWindow();
    for (int row = window.bottom; row >= window.top && found < limit; --row) {
        for (Figure* f = rowHead_[row]; f && found < limit; f = f->rowNext) {
            if (f->tileX < window.left || f->tileX > window.right || !accept(f)) continue;
            if (single) candidates[found] = f;
            else if (out) out[found] = f;
            ++found;
        }
    }
    return single ? bestCandidate(candidates, found, x, y, out) : found;
}

int FigureMap::figuresAtScreenPoint(int x, int y, uint32_t flags, Figure** out, int max) const {
    const FigureServices& services = figureServices();
    if (!services.viewExists() || max < 1) return 0;
    const FigureRect pixels = services.viewPixels();
    x += pixels.x;
    y += pixels.y;
    const auto accept = [&](Figure* f) {
        // A figure without an owner, or whose owner is inside something, cannot be picked by a
        // point. figuresInRect does let figures without an owner through.
        if (!rectContains(f->hitRect, x, y) || !f->owner || f->owner->inside) return false;
        if ((flags & kQueryPointEverSeen) && !f->everSeen) return false;
        if (!qualifiesByType(f, flags, true)) return false;
        if (pixelTestNeeded(f) && !f->hitTest(x, y)) return false;
        return qualifiesBySide(f, flags);
    };
    return gatherVisible(accept, x, y, out, max);
}

int FigureMap::figuresInRect(int x, int y, int width, int height, uint32_t flags, Figure** out, int max) const {
    const FigureServices& services = figureServices();
    if (!services.viewExists() || max < 1) return 0;
    const FigureRect pixels = services.viewPixels();
    const FigureRect query{x + pixels.x, y + pixels.y, width, height};
    const auto accept = [&](Figure* f) {
        const FigureRect& r = f->hitRect;
        // Rectangles that only touch the query's edge count as inside it, unlike in drawFigures.
        if (r.x > query.x + query.width || r.x + r.width < query.x || r.y > query.y + query.height ||
            r.y + r.height < query.y)
            return false;
        if (f->owner && f->owner->inside) return false;
        if (!qualifiesByType(f, flags, false) || !qualifiesBySide(f, flags)) return false;
        return !(flags & kQueryRectEverSeen) || f->everSeen;
    };
    // The centre of the rectangle decides which figure is taken when only one is wanted.
    return gatherVisible(accept, query.x + width / 2, query.y + height / 2, out, max);
}

Figure* FigureMap::nearestFigureWithCode(rules::TypeCode code, int x, int y, int radius) const {
    // A negative radius stands for 1000 tiles.
    if (radius < 0) radius = 1000;
    Figure* best = nullptr;
    long bestDistance = 0;
    for (int row = rowCount_ - 1; row >= 0; --row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            if (f->code != code) continue;
            const long dx = f->tileX - x, dy = f->tileY - y;
            const long d = dx * dx + dy * dy;
            // Squares are compared, so no root is needed: with radius 5 an offset of 3 and 4 makes
            // 25 and is just within reach, while 4 and 4 makes 32 and is not. On equal distance
            // the figure found first stays, which is the one in the lower row.
            if (d > static_cast<long>(radius) * radius) continue;
            if (!best || d < bestDistance) {
                best = f;
                bestDistance = d;
            }
        }
    }
    return best;
}

int FigureMap::findConvertibleBuildings(int x, int y, int radius, int side, int32_t* ids, int max,
                                        bool onlyProducers) const {
    if (!ids || max <= 0 || radius < 0) return 0;
    const int width = figureServices().mapWidth();
    // The window is wider than the radius above and to the sides, because the distance is measured
    // to the footprint's edge, which may be nearer than the building's own tile.
    const int top = std::max(y - radius - 16, 0), bottom = std::min(y + radius, rowCount_ - 1);
    const int left = std::max(x - radius - 8, 0), right = std::min(x + radius + 8, width - 1);
    const long reach = static_cast<long>(radius) * radius;
    int found = 0;
    // The search ends when max ids are found, lowest rows first, so a short list does not hold the
    // nearest buildings but the first ones met.
    for (int row = bottom; row >= top && found < max; --row) {
        for (Figure* f = rowHead_[row]; f && found < max; f = f->rowNext) {
            if (f->type != kBuildingFigure || !f->owner || f->owner->kind != kBuilding) continue;
            if (f->tileX < left || f->tileX > right) continue;
            const Building& building = *static_cast<const Building*>(f->owner);
            // Allies are never converted, whoever converts; the neutral side always may be.
            const int owner = building.side;
            if (owner == side || (owner != kNeutralSide && sidesAllied(side, owner))) continue;
            if (!building.canBeConverted() || (onlyProducers && !building.producesResources())) continue;
            const BuildingFigure& figure = *static_cast<const BuildingFigure*>(f);
            const int halfWidth = figure.footprintWidth() / 2, height = figure.footprintHeight();
            // The point is pulled to the footprint: for a building at column 10 with width 4, x =
            // 15 gives 12 and a distance of 3, while x = 11 gives 11 and a distance of 0. Rows
            // work alike, with the full height to either side.
            const int nx = x > f->tileX ? std::min(x, f->tileX + halfWidth) : std::max(x, f->tileX - halfWidth);
            const int ny = y > f->tileY ? std::min(y, f->tileY + height) : std::max(y, f->tileY - height);
            const long dx = nx - x, dy = ny - y;
            if (dx * dx + dy * dy > reach) continue;
            ids[found++] = building.id;
        }
    }
    return found;
}

int FigureMap::nearestArmyFiguresOfSide(int side, Figure** out, int count, int fromX, int fromY, int toX, int toY,
                                        int x, int y, int32_t code) const {
    const FigureServices& services = figureServices();
    const FigureRect view = services.viewTiles();
    // A value with bit 0x8000 set, such as -1, counts as not given. The start then falls to the
    // middle of the view, the end to the map's far edge, and the point to 0.
    const auto unset = [](int v) { return (v & 0x8000) != 0; };
    if (unset(fromX)) fromX = view.x + view.width / 2;
    if (unset(fromY)) fromY = view.y + view.height / 2;
    if (unset(toX)) toX = services.mapWidth() - 1;
    if (unset(toY)) toY = rowCount_ - 1;
    if (unset(x)) x = 0;
    if (unset(y)) y = 0;
    count = std::clamp(count, 1, 256);
    fromY = std::max(fromY, 0);
    toY = std::min(toY, rowCount_ - 1);
    std::vector<std::pair<int, Figure*>> found;
    for (int row = fromY; row <= toY; ++row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            if (f->type != kArmyFigure || f->tileX < fromX || f->tileX > toX || !f->owner) continue;
            if (f->owner->side != side || (code != -1 && f->code != static_cast<rules::TypeCode>(code))) continue;
            const FigureOwnerFacts facts = ownerFacts(*f);
            if (!facts.alive || facts.inside || f->owner->inside) continue;
            // The distance is the sum of columns and rows: 3 across and 4 down makes 7.
            found.push_back({std::abs(f->tileX - x) + std::abs(f->tileY - y), f});
        }
    }
    // The stable sort keeps figures at equal distance in the order they were found, upper rows
    // first, so repeated calls on unchanged rows give the same answer.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = std::min(count, static_cast<int>(found.size()));
    // With a null out only the number is returned, and it never exceeds the clamped count.
    for (int i = 0; i < n && out; ++i) out[i] = found[static_cast<size_t>(i)].second;
    return n;
}

// Puts the owners of army figures back on their grid cells where a cell names another object or
// none. Dead owners, those inside something and figures in state 1 are passed over.
void FigureMap::refreshStandingUnits() {
    MovementGrid* grid = movementGrid();
    if (!grid || !grid->created) return;
    // Stops one row short of the grid's last row, and at the last row of figures if that comes
    // first.
    const int lastRow = std::min(grid->height - 2, rowCount_ - 1);
    for (int row = 0; row <= lastRow; ++row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            if (f->type != kArmyFigure || f->state == 1 || !f->owner) continue;
            const FigureOwnerFacts facts = ownerFacts(*f);
            if (facts.inside || f->owner->inside || !facts.alive) continue;
            // Flying units are looked up in layer 1 and the others in layer 0, so the two can
            // share a tile.
            GridCell* cell = grid->cellAt(f->tileX, f->tileY, facts.flying ? 1 : 0);
            if (!cell || cell->object == f->owner) continue;
            if (cell->object) cell->flags |= 0x80;
            // The grid is told while the cell still names the old object; after the next line that
            // object would be lost.
            grid->noteObjectReplaced(cell->object, f->owner);
            cell->object = f->owner;
        }
    }
}

void FigureMap::markAllFiguresForRedraw() {
    // Only the rows of the map: a map of 256 rows has no row 256.
    for (int row = 0; row < rowCount_; ++row) {
        for (Figure* f = rowHead_[row]; f; f = f->rowNext) {
            f->seen = 1;
            // Features are only marked seen; the two marks below are for the other types.
            if (f->type == kFeatureFigure) continue;
            f->everSeen = 1;
            f->fogged = 0;
        }
    }
}

// ---- saving

bool FigureMap::saveFigures(platform::ByteWriter& out) const {
    // Rows go out from top to bottom and each from head to tail. The insertion during loading
    // relies on this order to rebuild figures of the same column as they stood. A figure that
    // fails to save ends the walk, and what was written before it stays in the writer.
    for (int row = 0; row < rowCount_; ++row)
        for (const Figure* f = rowHead_[row]; f; f = f->rowNext)
            if (!f->save(out)) return false;
    return true;
}

void FigureMap::writeScenarioFigures(platform::ByteWriter& out) const {
    for (int row = 0; row < rowCount_; ++row)
        for (const Figure* f = rowHead_[row]; f; f = f->rowNext) f->writeScenarioRecord(out);
}

// ---- floating texts

void FigureMap::addFloatingText(FloatingText* text) {
    if (!text) return;
    // Linking a text that is already there would bend the list back into itself, and the walks
    // over it would not end.
    for (FloatingText* t = floatingTextHead_; t; t = t->next)
        if (t == text) return;
    text->next = floatingTextHead_;
    floatingTextHead_ = text;
}

void FigureMap::removeFloatingText(FloatingText* text) {
    // link is the address of the pointer that leads to the current text, be it the list head or a
    // next field, so taking out the first text needs no case of its own.
    for (FloatingText** link = &floatingTextHead_; *link; link = &(*link)->next) {
        if (*link != text) continue;
        *link = text->next;
        text->next = nullptr;
        return;
    }
}

void FigureMap::tickFloatingTexts(int32_t now) {
    for (FloatingText* text = floatingTextHead_; text;) {
        FloatingText* next = text->next;  // a finished text leaves the list
        text->tickFloatingText(now);
        text = next;
    }
}

}  // namespace world
