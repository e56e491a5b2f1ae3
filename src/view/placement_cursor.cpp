/*
 * Draws the thing about to be placed at the tile under the pointer and shows by its effect mode
 * whether it may stand there. setPlacementCursor looks up the animation, margins and footprint
 * once, and drawPlacementCursor uses them at each draw together with the current pointer position.
 * An optional range, set after the cursor is shown, refuses tiles too far from its centre before
 * the world's own placement test is asked. Sprite positions stay in view pixels until
 * drawCursorSprite adds the view's origin, while the footprint outline adds it for itself.
 */
#include "view/placement_cursor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "rules/type_code.h"
#include "view/game_view.h"
#include "view/render_hooks.h"
#include "view/view_services.h"
#include "world/placement.h"
#include "world/world_state.h"

namespace view {
namespace {

constexpr int kOutlineRed = 100, kOutlineGreen = 125, kOutlineBlue = 150;
// Fading strokes at the ends of the edges inside a footprint: kinds of drawFadeLine (8 pixels
// down a column, 12 along a row).
constexpr int kInnerStrokeColumn = 0, kInnerStrokeColumnLength = 8;
constexpr int kInnerStrokeRow = 1, kInnerStrokeRowLength = 12;

CursorSpriteDrawer& spriteDrawer() {
    // The drawer starts empty, which sends the sprites to gfx::drawSprite until
    // setCursorSpriteDrawer installs one.
    static CursorSpriteDrawer drawer;
    return drawer;
}

void drawCursorSprite(const GameView& view, const CursorSprite& sprite) {
    if (const CursorSpriteDrawer& drawer = spriteDrawer()) {
        drawer(sprite);
        return;
    }
    gfx::drawSprite(gfx::mainSpriteSet(), static_cast<int16_t>(sprite.index), 0, static_cast<int16_t>(sprite.rampIndex),
                    static_cast<int16_t>(sprite.frameRow), static_cast<int16_t>(sprite.frameColumn),
                    view.viewRect().x + sprite.x, view.viewRect().y + sprite.y, 0, -1, 0, 0, 0, sprite.mode1,
                    sprite.mode2, -1);
}

// The low byte of a type code tells the family: A for units, B for buildings, F for features.
char codeLetter(uint32_t code) { return static_cast<char>(code & 0xFF); }

// Units whose picture does not change row with the direction they face.
bool keepsFrameRowZero(uint32_t code) {
    for (const char* unit : {"AAEA", "AAEF", "AAEW", "ACSO"})
        if (rules::makeTypeCode(unit) == code) return true;
    return false;
}

// The footprint of the type the code names, null for codes of no type.
const rules::Footprint* typeFootprint(uint32_t code) {
    switch (codeLetter(code)) {
    case 'A':
        if (const rules::ArmyType* type = rules::findUnitType(code)) return &type->footprint;
        return nullptr;
    case 'B':
        if (const rules::BuildingType* type = rules::findBuildingType(code)) return &type->footprint;
        return nullptr;
    case 'F':
        if (const rules::FeatureType* type = rules::findFeatureType(code)) return &type->footprint;
        return nullptr;
    default: return nullptr;
    }
}

// The team colour ramp of units and buildings: the local side's colour in play, the neutral one
// in the editor.
int cursorRamp(uint32_t code) {
    const char letter = codeLetter(code);
    // Features and other codes have no team colour and get -1, no ramp.
    if (letter != 'A' && letter != 'B') return -1;
    if (!game::isPlayMode()) return game::kNeutralColour;
    return game::playerHeader(game::localPlayer()).colour;
}

}  // namespace

void setCursorSpriteDrawer(CursorSpriteDrawer drawer) { spriteDrawer() = std::move(drawer); }

bool PlacementCursor::setPlacementCursor(bool show, uint32_t code, int frameColumn, int frameRow,
                                         const world::GameObject* object) {
    shown_ = show ? 1 : 0;
    // Showing the cursor also drops the old range, so setPlacementRange has to be called after
    // this and not before.
    rangeSet_ = 0;
    if (!show) {
        object_ = nullptr;
        return false;
    }
    object_ = object;
    code_ = code;
    frameColumn_ = frameColumn;
    frameRow_ = keepsFrameRowZero(code) ? 0 : frameRow;

    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    animation_ = sprites.findAnimation(code);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    sprites.animationBounds(animation_, 0, left, top, right, bottom);
    // The redraw rectangle is the animation's bounds padded by 48 pixels above and below and 64 on
    // either side. The right and bottom margins are measured from the hot spot, so drawing can
    // work back from them to the top-left corner.
    marginHeight_ = static_cast<int16_t>(bottom - top + 96);
    marginWidth_ = static_cast<int16_t>(right - left + 128);
    bottomMargin_ = bottom + 48;
    rightMargin_ = right + 64;

    // The old footprint goes first, so a code of no known type leaves an empty one marked invalid
    // and no outline is drawn.
    footprint_ = rules::Footprint{};
    footprintValid_ = 0;
    if (const rules::Footprint* source = typeFootprint(code)) {
        footprint_ = *source;
        // Type overrides can carry any size; the masks hold 16 columns and 15 rows.
        footprint_.width = std::min<uint8_t>(footprint_.width, rules::kFootprintMaxWidth);
        footprint_.height = std::min<uint8_t>(footprint_.height, rules::kFootprintRows);
        footprintValid_ = 1;
    }
    return true;
}

bool PlacementCursor::setPlacementRange(int radius, int x, int y) {
    rangeSet_ = 1;
    // Centre and radius are in tiles, as isInPlacementRange compares them with tile coordinates.
    rangeRadius_ = radius;
    rangeX_ = x;
    rangeY_ = y;
    return true;
}

bool PlacementCursor::isInPlacementRange(int px, int py) const {
    if (!rangeSet_) return true;
    int tx = 0, ty = 0;
    view_.screenToTile(px, py, tx, ty);
    // Comparing squares avoids a root, and 64 bits keep them from overflowing. With radius 5, a
    // tile 3 across and 4 down gives 25 and is in range; 4 and 4 give 32 and are out.
    const int64_t dx = tx - rangeX_, dy = ty - rangeY_, r = rangeRadius_;
    return dx * dx + dy * dy <= r * r;
}

void PlacementCursor::drawPlacementCursor() {
    if (!shown_) return;
    const gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    int x = 0, y = 0;
    display->getMousePosition(x, y);
    x -= view_.viewRect().x;
    y -= view_.viewRect().y;
    // Snaps the pointer to the centre of its tile by dropping the remainder and adding half a
    // tile; the range test, placement test and drawing below all use this point.
    x = x - x % kTileWidth + kTileWidth / 2;
    y = y - y % kTileHeight + kTileHeight / 2;
    const int ramp = cursorRamp(code_);
    // A tile centre below the view draws nothing and leaves the last rectangle unchanged.
    if (y >= view_.viewHeightPixels()) return;

    // The outline is drawn before the sprite, so the sprite lies over it.
    if (footprintValid_) drawFootprintOutline(view_, footprint_, x, y, codeLetter(code_) == 'A');

    // Placing stays refused when the tile is out of range or there is no movement grid; the world
    // is only asked when both are there.
    bool allowed = false;
    if (isInPlacementRange(x, y)) {
        const world::MovementGrid* grid = world::movementGrid();
        const GameViewPlacement placement(view_);
        allowed = grid && world::canPlaceAnimationCode(*grid, placement, animation_, x, y, object_, true);
    }
    CursorSprite sprite;
    sprite.index = animation_;
    sprite.rampIndex = ramp;
    sprite.frameRow = frameRow_;
    sprite.frameColumn = frameColumn_;
    sprite.x = x;
    sprite.y = y;
    sprite.mode1 = kCursorModeRange;
    sprite.mode2 = allowed ? kCursorModeAllowed : kCursorModeRefused;
    drawCursorSprite(view_, sprite);

    // This comes to x plus the left bound minus 64. With bounds -20 to 30 the width is 178 and the
    // right margin 94, so x 336 gives 336 + 94 - 178 = 252.
    lastX_ = x + rightMargin_ - marginWidth_;
    lastY_ = y + bottomMargin_ - marginHeight_;
    view_.addDirtyRect(lastX_, lastY_, marginWidth_, marginHeight_, true);

    RenderHooks& hooks = renderHooks();
    if (!hooks.isPlacingWalls()) return;
    std::vector<PlannedWall> walls;
    hooks.plannedWalls(walls);
    for (const PlannedWall& wall : walls) {
        CursorSprite piece;
        piece.index = gfx::mainSpriteSet().findAnimation(wall.code);
        piece.rampIndex = ramp;
        view_.tileToScreen(wall.tileX, wall.tileY, piece.x, piece.y);
        // Half a tile moves the position to the tile's centre, where the cursor's own sprite has
        // its hot spot too.
        piece.x += kTileWidth / 2;
        piece.y += kTileHeight / 2;
        piece.mode1 = kCursorModeRange;
        piece.mode2 = kCursorModeWall;
        drawCursorSprite(view_, piece);
    }
    // The wall pieces can lie far outside the cursor's rectangle, so the whole view is redrawn
    // instead.
    if (!walls.empty()) view_.requestRedraw();
}

ViewRect PlacementCursor::lastRect() const { return {lastX_, lastY_, marginWidth_, marginHeight_}; }

void drawFootprintOutline(GameView& view, const rules::Footprint& footprint, int x, int y, bool isUnit) {
    gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    // The size is limited again because a caller may pass a footprint that did not go through
    // setPlacementCursor; a larger one would read past the row masks.
    const int width = std::min<int>(footprint.width, rules::kFootprintMaxWidth);
    const int height = std::min<int>(footprint.height, rules::kFootprintRows);
    // A set mask bit means a free cell: with width 3 and mask 2, columns 0 and 2 are occupied.
    // Cells outside the footprint count as free, so its outer sides get full lines without special
    // cases.
    const auto occupied = [&](int row, int column) {
        return row >= 0 && row < height && column >= 0 && column < width && !(footprint.rowMask[row] >> column & 1u);
    };
    const ViewRect& area = view.viewRect();
    // Top-left pixel of the footprint's first cell on the back buffer.
    const int left = area.x + x - kTileWidth / 2 - (width - 1) / 2 * kTileWidth;
    // The cursor's tile lies in column (width - 1) / 2, so a width of 4 has one column to its left
    // and two to its right. It lies in row 0, except for units 2 or 3 wide, which start one row
    // higher.
    const int top = area.y + y - kTileHeight / 2 - (isUnit && (width == 2 || width == 3) ? kTileHeight : 0);
    // The fading strokes take one packed colour in the display's pixel format, while the full
    // lines take the three parts.
    const uint16_t colour = gfx::buildColour(kOutlineRed, kOutlineGreen, kOutlineBlue, display->isRgb555());

    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    display->getClipBox(clipX, clipY, clipW, clipH);
    display->setClipBox(area.x, area.y, area.width, area.height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            if (!occupied(row, column)) continue;
            const int cx = left + column * kTileWidth, cy = top + row * kTileHeight;
            // Right and bottom are the cell's own last pixels, hence the minus one.
            const int right = cx + kTileWidth - 1, bottom = cy + kTileHeight - 1;
            // A side facing a free cell gets a full line. An edge between two occupied cells is
            // left to the upper or left cell, which draws it as its bottom or right side, so it is
            // stroked only once.
            if (!occupied(row - 1, column)) display->drawColouredLine(0, cx, cy, right, cy, kOutlineRed, kOutlineGreen, kOutlineBlue);
            if (!occupied(row, column - 1)) display->drawColouredLine(0, cx, cy, cx, bottom, kOutlineRed, kOutlineGreen, kOutlineBlue);
            if (!occupied(row + 1, column)) {
                display->drawColouredLine(0, cx, bottom, right, bottom, kOutlineRed, kOutlineGreen, kOutlineBlue);
            } else {
                display->drawFadeLine(0, cx, bottom, false, true, kInnerStrokeRow, colour);
                // The second stroke starts 11 pixels before the right end so that its 12 pixels
                // finish on it: with right at 31 it covers 20 to 31.
                display->drawFadeLine(0, right - kInnerStrokeRowLength + 1, bottom, true, true, kInnerStrokeRow, colour);
            }
            if (!occupied(row, column + 1)) {
                display->drawColouredLine(0, right, cy, right, bottom, kOutlineRed, kOutlineGreen, kOutlineBlue);
            } else {
                display->drawFadeLine(0, right, cy, false, false, kInnerStrokeColumn, colour);
                display->drawFadeLine(0, right, bottom - kInnerStrokeColumnLength + 1, true, false, kInnerStrokeColumn,
                                      colour);
            }
        }
    display->setClipBox(clipX, clipY, clipW, clipH);
}

}  // namespace view
