/*
 * Keeps a figure's position, its screen and hit rectangles, its place in the map's lists, its
 * child figures, its ring marker and its dust trail. init resets the fields, placeAt sets the
 * position and links the figure into a map row, and later moves unlink it, change the tile and
 * link it again. Pixel moves are passed on to the children as differences, so they keep their
 * distance from the parent. Animation bounds, view and screen access come from the figure
 * services. The creation counter and the two dust cursors are shared by all figures.
 */
#include "world/figures/figure_base.h"

#include <algorithm>

#include "world/figures/figure_map.h"
#include "world/figures/figure_sounds.h"
#include "world/game_object.h"

namespace world {

namespace {

// Indexed by speed, so it needs one entry for each speed from 0 to 30.
constexpr int kStepDurations[31] = {1200, 900, 800, 700, 600, 550, 525, 500, 475, 450, 430, 410, 390, 370, 350, 340,
                                    330,  320, 310, 300, 290, 280, 275, 270, 265, 260, 255, 250, 245, 240, 235};

// emitDust walks both tables with its own steps. The x table also sets a particle's lifetime, so
// its values must stay above -40, or the lifetime would reach 0, which marks a free slot.
constexpr int kDustJitterX[19] = {0, 6, -4, 9, -2, 5, -8, -9, 3, 8, -4, -2, 3, -8, 0, -1, -7, 6, 5};
constexpr int kDustJitterY[19] = {2, -1, -9, 6, 4, 5, -8, -9, 3, 9, 0, -3, 6, -4, 9, 7, -2, -4, -8};

int32_t creationCounter = 0;
int dustCursorX = 0;
int dustCursorY = 0;

bool placementPossible() { return figureMap() && figureServices().viewExists(); }

}  // namespace

// Returned by reference, so a caller can set the next creation number as well as read it.
int32_t& figureCreationCounter() { return creationCounter; }

void resetFigureDustCursors() {
    dustCursorX = 0;
    dustCursorY = 0;
}

// Speed -5 gives 1200 ms as speed 0 does, and speed 40 gives 235 ms as speed 30 does.
int stepDurationForSpeed(int speed) { return kStepDurations[std::clamp(speed, 0, 30)]; }

void Figure::init(rules::TypeCode newCode, int newState, int newDirection, int newFrame, int32_t newSerial) {
    code = newCode;
    state = newState;
    frame = newFrame;
    direction = newDirection;
    tileX = tileY = pixelX = pixelY = 0;
    screenRect = hitRect = {};
    // The links are cleared without telling the map or the neighbours in the lists, so a figure
    // still in a row or in the active list has to be taken out before init.
    rowNext = rowPrev = activeNext = activePrev = nullptr;
    owner = nullptr;
    animating = inActiveList = inRow = eventFired = fogged = restartRequested = 0;
    depthOffset = 0;
    typeIndex = -1;
    animation = -1;
    animationVariant = 0;
    sightRadiusCopy = 0;
    sightRadius = 10;
    sightByte = 0;
    sightValues[0] = sightValues[1] = 0;
    sightShape = 4;
    hotSpotX = hotSpotY = 0;
    hotSpotThird = 0;
    firstChild = nextSibling = nullptr;
    ringCode = 0;
    ringAnimation = 0;
    ringKind = 0;
    ringFrame = 0;
    ringFrameCount = 1;
    ringPerDirection = 0;
    clearDust();
    dusty = 0;
    hiddenWithParent = 0;
    everSeen = 0;
    flashPalette = -1;
    flashEnd = 0;
    counter = 0;
    sound = FigureSoundState{};
    // Taken before the serial is chosen: with the counter at 7 and a given serial of 3, the figure
    // gets 3 and the counter still moves to 8.
    const int32_t next = creationCounter++;
    serial = newSerial == -1 ? next : newSerial;
    const FigureServices& services = figureServices();
    seen = services.fogOfWar() || services.hiddenMap() ? 0 : 1;
}

void Figure::releaseFigureSound() {
    releaseFigureSounds(*this);
    if (inRow) removeFigure();
}

// Unlike removeFigure, this also marks the figure's area for repainting and lets its children go.
void Figure::removeFromMap() {
    FigureMap* map = figureMap();
    if (map) map->removeFromActiveList(this);
    invalidate();
    if (map) map->removeFigureFromRow(this);
    for (Figure* child = firstChild; child;) {
        // Read before the child is let go, because its link is cleared here and orphan() may
        // change the child further.
        Figure* next = child->nextSibling;
        child->nextSibling = nullptr;
        child->orphan();
        child = next;
    }
    firstChild = nullptr;
}

void Figure::placeAtPacked(uint32_t packed, GameObject* newOwner) {
    // The low half is x and the high half y, both signed: 0x00300050 is x 80, y 48, which lies in
    // tile 2, 2.
    placeAt(static_cast<int16_t>(packed & 0xffff), static_cast<int16_t>(packed >> 16), newOwner);
}

void Figure::placeAt(int x, int y, GameObject* newOwner) {
    // Without a map or a view nothing changes, not even the owner.
    if (!placementPossible()) return;
    owner = newOwner;
    FigureServices& services = figureServices();
    if ((type == kArmyFigure || type == kBuildingFigure) && owner && owner->side == services.localSide())
        services.markSightRecheck(x / kTileWidth, y / kTileHeight, sightRadius + 3);
    pixelX = static_cast<int16_t>(x);
    pixelY = static_cast<int16_t>(y);
    // Pixel 100, 60 lies in tile 3, 2, as tiles are 32 by 24 pixels.
    tileX = static_cast<int16_t>(x / kTileWidth);
    tileY = static_cast<int16_t>(y / kTileHeight);
    // Needs the new pixel position, so it follows the assignments above. The row insertion comes
    // last, when the tile is final.
    updateScreenBounds();
    const FigureHotSpot spot = services.hotSpot(animation);
    hotSpotX = static_cast<int16_t>(spot.x);
    hotSpotY = static_cast<int16_t>(spot.y);
    hotSpotThird = spot.third;
    setHitRectFromAction(state);
    figureMap()->insertFigureInRow(this);
}

void Figure::placeFigureAtTile(int x, int y, GameObject* newOwner) {
    if (!placementPossible()) return;
    // Aims at the middle of the tile: tile 3, 2 becomes pixel 112, 60, which placeAt divides back
    // to tile 3, 2.
    placeAt(x * kTileWidth + kTileWidth / 2, y * kTileHeight + kTileHeight / 2, newOwner);
}

void Figure::removeFigure() {
    if (FigureMap* map = figureMap()) {
        map->removeFromActiveList(this);
        map->removeFigureFromRow(this);
    }
}

// Changes only the tile and the row. The pixel position, both rectangles and the children stay
// where they are.
void Figure::moveFigureTo(int x, int y) {
    const FigureServices& services = figureServices();
    const int width = services.mapWidth();
    const int height = services.mapHeight();
    // The inner max keeps the upper limit from falling below 0 on an empty map, which std::clamp
    // does not allow.
    x = std::clamp(x, 0, std::max(width - 1, 0));
    y = std::clamp(y, 0, std::max(height - 1, 0));
    FigureMap* map = figureMap();
    // Taken out while the old tile is still set, since the rows are ordered by tile.
    if (map) map->removeFigureFromRow(this);
    tileX = static_cast<int16_t>(x);
    tileY = static_cast<int16_t>(y);
    if (map) map->insertFigureInRow(this);
}

void Figure::setFigurePixelPosition(int x, int y) {
    if (x == pixelX && y == pixelY) return;
    // Kept to work out how far the children have to move.
    const int oldTileX = tileX, oldTileY = tileY, oldX = pixelX, oldY = pixelY;
    FigureMap* map = figureMap();
    if (map) map->removeFigureFromRow(this);
    pixelX = static_cast<int16_t>(x);
    pixelY = static_cast<int16_t>(y);
    tileX = static_cast<int16_t>(x / kTileWidth);
    tileY = static_cast<int16_t>(y / kTileHeight);
    updateScreenBounds();
    if (map) map->insertFigureInRow(this);
    setHitRectFromAction(state);
    // A move from x 30 to x 34 passes on 4 pixels and 1 tile, because it crosses the border at 32.
    moveChildFigures(tileX - oldTileX, tileY - oldTileY, pixelX - oldX, pixelY - oldY);
}

void Figure::moveFigureToTileCentre(int x, int y) {
    // A figure already in that tile is not moved, even if it stands off centre.
    if (x == tileX && y == tileY) return;
    setFigurePixelPosition(x * kTileWidth + kTileWidth / 2, y * kTileHeight + kTileHeight / 2);
}

void Figure::addChildFigure(Figure* child) {
    if (!child) return;
    // Goes to the front of the list. The child's own link is overwritten, so it must not be in a
    // child list already.
    child->nextSibling = firstChild;
    firstChild = child;
}

bool Figure::removeChildFigure(Figure* child) {
    // Walks the links and not the figures, so the first child needs no special case.
    for (Figure** link = &firstChild; *link; link = &(*link)->nextSibling) {
        if (*link != child) continue;
        *link = child->nextSibling;
        child->nextSibling = nullptr;
        return true;
    }
    return false;
}

void Figure::showChildFigures(bool visible) {
    // Reaches direct children only and just sets their flag; their place in the map is unchanged.
    for (Figure* child = firstChild; child; child = child->nextSibling) child->hiddenWithParent = visible ? 0 : 1;
}

void Figure::moveChildFigures(int dTileX, int dTileY, int dPixelX, int dPixelY) {
    FigureMap* map = figureMap();
    for (Figure* child = firstChild; child; child = child->nextSibling) {
        if (dPixelX != 0 || dPixelY != 0) {
            // Marked dirty before and after the shift, so both the old and the new area are
            // repainted.
            child->invalidate();
            child->screenRect.x += dPixelX;
            child->screenRect.y += dPixelY;
            child->hitRect.x += dPixelX;
            child->hitRect.y += dPixelY;
            child->pixelX = static_cast<int16_t>(child->pixelX + dPixelX);
            child->pixelY = static_cast<int16_t>(child->pixelY + dPixelY);
            child->invalidate();
        }
        // The tile moves by the parent's difference and is not worked out from the child's pixels,
        // so the tile distance to the parent stays fixed. The child changes rows only in this
        // case.
        if (dTileX != 0 || dTileY != 0) {
            if (map) map->removeFigureFromRow(child);
            child->tileX = static_cast<int16_t>(child->tileX + dTileX);
            child->tileY = static_cast<int16_t>(child->tileY + dTileY);
            if (map) map->insertFigureInRow(child);
        }
    }
}

bool Figure::isOwnerSelected() const { return owner && owner->isSelected(); }

void Figure::invalidate() {
    FigureServices& services = figureServices();
    if (!services.viewExists()) return;
    const FigureRect view = services.viewPixels();
    // The screen rectangle is in map pixels, while dirty rectangles are relative to the view.
    services.addDirtyRect(screenRect.x - view.x, screenRect.y - view.y, screenRect.width, screenRect.height);
}

void Figure::updateScreenBounds() {
    // Bounds are relative to the pixel position: at 112, 60, bounds starting at -16, -40 put the
    // rectangle's corner at 96, 20.
    const FigureRect bounds = figureServices().actionInfo(animation, state).bounds;
    screenRect = {pixelX + bounds.x, pixelY + bounds.y, bounds.width, bounds.height};
}

void Figure::setHitRectFromAction(int action) {
    // The action may differ from the current state, so the clickable area can differ from the
    // drawn one.
    const FigureRect bounds = figureServices().actionInfo(animation, action).bounds;
    hitRect = {pixelX + bounds.x, pixelY + bounds.y, bounds.width, bounds.height};
}

void Figure::resetAnimation() {
    // A dead or dying owner keeps its current action and frame. A figure without an owner is
    // reset.
    if (owner && (owner->lifeState == kLifeDead || owner->hitPoints() <= 0)) return;
    state = 0;
    frame = 0;
    if (animating) {
        animating = 0;
        if (FigureMap* map = figureMap()) map->removeFromActiveList(this);
    }
}

bool Figure::hitTest(int x, int y) const {
    return figureServices().spriteHitTest(animation, state, direction, frame, x - pixelX, y - pixelY, true);
}

void Figure::setRingMarker(int kind) {
    // Entry 0 is a filler so that kinds 1 to 6 index the table directly; other kinds clear the
    // ring.
    static constexpr const char* kRingCodes[7] = {nullptr, "EMS0", "EMS5", "EMS2", "EMS3", "EMS4", "EMS1"};
    if (kind >= 1 && kind <= 6) {
        ringCode = rules::makeTypeCode(kRingCodes[kind]);
        ringAnimation = static_cast<int16_t>(figureServices().findAnimation(ringCode));
    } else {
        ringCode = 0;
        ringAnimation = 0;
    }
    ringFrame = 0;
    ringFrameCount = kind == 2 ? 4 : 1;
    ringPerDirection = kind == 5 ? 1 : 0;
    ringKind = static_cast<int16_t>(kind);
    updateScreenBounds();
}

void Figure::emitDust() {
    if (dustCount >= kDustParticles) return;
    // Finds the first slot with lifetime 0, which marks it as free.
    int slot = 0;
    while (slot < kDustParticles && dustLife[slot] != 0) ++slot;
    if (slot == kDustParticles) return;
    int x = 0, y = 0;
    launchPoint(direction, x, y);
    dustX[slot] = static_cast<int16_t>(x + kDustJitterX[dustCursorX]);
    dustY[slot] = static_cast<int16_t>(y + kDustJitterY[dustCursorY]);
    // 19 is prime, so steps of 5 and 4 each visit every entry before repeating. The different
    // steps pair the x and y offsets unevenly, and the pairs recur after 19 particles.
    dustCursorX = (dustCursorX + 5) % 19;
    dustCursorY = (dustCursorY + 4) % 19;
    ++dustCount;
    // Uses the cursor already moved on: after a reset it stands at 5, whose entry is 5, giving 45.
    // The table's range of -9 to 9 keeps lifetimes between 31 and 49.
    dustLife[slot] = static_cast<uint8_t>(kDustJitterX[dustCursorX] + 40);
}

void Figure::ageDust() {
    for (int i = 0; i < kDustParticles; ++i) {
        if (dustLife[i] == 0) continue;
        // The count drops as a lifetime reaches 0, so it keeps matching the slots in use and
        // drawDust can stop early at 0.
        if (--dustLife[i] == 0 && dustCount > 0) --dustCount;
    }
}

void Figure::clearDust() {
    dustCount = 0;
    for (uint8_t& life : dustLife) life = 0;
}

uint16_t blendDustPixel(uint16_t pixel, int lifetime, bool rgb555) {
    const int greenBits = rgb555 ? 5 : 6;
    const int redShift = rgb555 ? 10 : 11;
    const int greenMask = (1 << greenBits) - 1;
    const int targetRed = rgb555 ? 25 : 28;
    const int red = pixel >> redShift & 31, green = pixel >> 5 & greenMask, blue = pixel & 31;
    // New particles start above 27, so they are drawn in a solid colour and begin to blend only as
    // they age.
    if (lifetime > 27) return static_cast<uint16_t>(25 << redShift | greenMask << 5 | 31);
    // Seven steps from the background toward the dust colour.
    static constexpr int kWeights[7][2] = {{7, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}};
    // Lifetime 10 picks entry 2, weights 5 and 3: over black in the 6-bit green format that gives
    // red 10, green 23 and blue 11.
    const int* w = kWeights[std::clamp(lifetime / 4, 0, 6)];
    const auto mix = [&](int c, int t) { return (w[0] * c + w[1] * t) / 8; };
    return static_cast<uint16_t>(mix(red, targetRed) << redShift | mix(green, greenMask) << 5 | mix(blue, 31));
}

void Figure::drawDust(const FigureRect* clip) {
    if (dustCount == 0) return;
    FigureServices& services = figureServices();
    const FigureRect view = services.viewPixels();
    const FigureRect box = clip ? *clip : FigureRect{0, 0, view.width, view.height};
    int pitch = 0, width = 0, height = 0;
    uint16_t* pixels = services.lockBackBuffer(pitch, width, height);
    // A failed lock returns without unlocking; from here on the loop must not return early, or the
    // buffer stays locked.
    if (!pixels) return;
    const bool rgb555 = services.isRgb555();
    for (int i = 0; i < kDustParticles; ++i) {
        if (dustLife[i] == 0) continue;
        const int x = dustX[i] - view.x, y = dustY[i] - view.y;
        if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) continue;
        // The clip may reach past the back buffer, so the position is also held against the
        // buffer's own size before the write.
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        // The pitch is in bytes and a pixel takes two, so a pitch of 1280 means 640 pixels per
        // line.
        uint16_t& pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch / 2) + static_cast<size_t>(x)];
        pixel = blendDustPixel(pixel, dustLife[i], rgb555);
    }
    services.unlockBackBuffer();
}

}  // namespace world
