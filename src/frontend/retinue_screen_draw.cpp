/*
 * Paints the sixteen places of the retinue screen straight onto the display each time the
 * interface calls the draws registered at the end. A place's routine reads the retinue state for
 * the unit and the screen state for dragging and frames, then builds the place from the shared
 * helpers for picture, stars, cost and badge. Nothing here changes either state. The picture and
 * star routines are also open to other code, and a missing display turns text and blits into
 * no-ops.
 */
#include <algorithm>
#include <string>

#include "core/app_globals.h"
#include "frontend/hall_of_fallen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"
#include "frontend/room_screen_parts.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "rules/type_records.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

constexpr int kPictureAction = 8;  // the animation's sheet of portraits
constexpr int kCostFont = 5, kBadgeFont = 2;
constexpr int kFrameWidth = 132, kFrameHeight = 109;
constexpr int kClosedPlaceX = -21, kClosedPlaceY = -10;
constexpr int kFrameX = -11, kFrameY = -2;
// The sprite is anchored 50 pixels inside the corner, so a dragged picture's anchor lands 7 pixels
// right of and below the pointer (-43 + 50).
constexpr int kDraggedPictureOffset = -43;
constexpr int kBadgeSide = 12;
constexpr int kMaxShownLevel = 19;

gfx::Display* display() { return core::appGlobals().display; }

// Guards every index into the army table here; a place whose type fails it stays blank.
bool knownType(int typeIndex) { return typeIndex >= 0 && typeIndex < rules::typeTables().armyCount; }

std::string costText(int cost) {
    const char* format = ui::interfaceStringOrEmpty(kRetinueCostGroup, cost == 1 ? 6 : 7);
    return fillRoomText(format, std::to_string(cost));
}

void drawText(int font, int x, int y, const std::string& value) {
    if (gfx::Display* d = display()) d->drawTextLeft(font, x, y, value.c_str());
}

void blit(int graphic, int sx, int sy, int w, int h, int x, int y) {
    if (gfx::Display* d = display()) d->blitGraphicKeyed(graphic, sx, sy, w, h, 0, x, y);
}

// The inset d is 4 at rest and 2 while dragged; at 4 the badge sits at x + 4, y + 79, the position
// drawLeftPlace writes out for recruits.
void drawBadge(int value, int x, int y, int d) {
    blit(kBadgeGraphic, 0, 0, kBadgeSide, kBadgeSide, x + d, y + d + 75);
    drawText(kBadgeFont, x + d + 18, y + d + 76, std::to_string(value));
}

// The pointer while a place is dragged, else the place's own corner.
PlacePosition unitCorner(PlacePosition place, bool dragged) {
    if (!dragged) return place;
    int x = place.x, y = place.y;
    if (gfx::Display* d = display()) d->getMousePosition(x, y);
    return {x + kDraggedPictureOffset, y + kDraggedPictureOffset};
}

// A member or veteran: picture, stars and badge.
void drawUnit(const RetinueUnit& unit, PlacePosition at, bool dragged) {
    // The type indexes the table unchecked, so callers must pass it through knownType first.
    drawRetinueUnitPicture(rules::typeTables().armies[unit.stats.typeIndex].code, at.x, at.y);
    drawLevelStars(unit.stats.level, at.x, at.y);
    drawBadge(unit.stats.combat, at.x, at.y, dragged ? 2 : 4);
}

void drawFromRequest(void (*routine)(int), const ui::CustomDrawRequest& request) { routine(request.index); }

}  // namespace

void drawRetinueUnitPicture(uint32_t code, int x, int y) {
    gfx::SpriteSet& set = gfx::mainSpriteSet();
    const int index = set.findAnimation(code);
    if (index < 0) return;
    gfx::drawSprite(set, static_cast<int16_t>(index), kPictureAction, -1, 0, 0, x + 50, y + 50, 0, -1, 0, 0, 0, -1, -1, -1);
}

// Each full five levels give a big star down the right side, and the remainder plus one gives
// small stars along the bottom, so level 0 still shows one. Level 13 draws two big and four small;
// the cap of 19 draws three and five.
void drawLevelStars(int level, int x, int y) {
    const int shown = std::clamp(level, 0, kMaxShownLevel);
    for (int i = 0; i < shown / 5; ++i) blit(kStarsGraphic, 10, 0, 16, 15, x + 84, y + 22 + 16 * i);
    for (int i = 0; i < shown % 5 + 1; ++i) blit(kStarsGraphic, 0, 0, 11, 14, x + 4 + 12 * i, y + 60);
}

void drawRetinuePlace(int k) {
    if (k < 0 || k >= kRetinueSlots) return;
    const RetinueState& s = retinueState();
    const RetinueScreenState& screen = retinueScreenState();
    const size_t i = static_cast<size_t>(k);
    const PlacePosition place = kRetinuePlaces[i];
    const bool before = s.mode == 1;
    // A closed place gets its cover only outside mode 1; in mode 1 it is left empty.
    if (!s.open[i]) {
        if (!before) blit(kPlaceFrameGraphic, kFrameWidth, 0, kFrameWidth, kFrameHeight, place.x + kClosedPlaceX, place.y + kClosedPlaceY);
        return;
    }
    const RetinueUnit& unit = s.units[i];
    if (!unit.inUse || !knownType(unit.stats.typeIndex)) return;
    const bool dragged = screen.draggedRetinue == k;
    const PlacePosition at = unitCorner(place, dragged);
    drawRetinueUnitPicture(rules::typeTables().armies[unit.stats.typeIndex].code, at.x, at.y);
    drawLevelStars(unit.stats.level, at.x, at.y);
    if (before) {
        // Cost and frame use the place's own corner, not the dragged one, so they stay put while
        // the picture follows the pointer.
        drawText(kCostFont, place.x + 4, place.y + 5, costText(retinueCost(unit.stats.typeIndex, unit.stats.level)));
        // The sheet's left half marks a chosen member and the right half one that can still be
        // selected; chosen wins when both are set.
        if (screen.selectable[i] || s.chosen[i])
            blit(kPlaceFrameGraphic, s.chosen[i] ? 0 : kFrameWidth, 0, kFrameWidth, kFrameHeight, place.x + kFrameX, place.y + kFrameY);
    }
    drawBadge(unit.stats.combat, at.x, at.y, dragged ? 2 : 4);
}

void drawLeftPlace(int k) {
    if (k < 0 || k >= kRetinueSlots) return;
    const RetinueState& s = retinueState();
    const RetinueScreenState& screen = retinueScreenState();
    const size_t i = static_cast<size_t>(k);
    const PlacePosition place = kLeftPlaces[i];
    if (s.mode == 1) {
        const int type = s.offerType[i];
        if (!knownType(type)) return;
        const rules::ArmyType& row = rules::typeTables().armies[type];
        drawRetinueUnitPicture(row.code, place.x, place.y);
        drawText(kCostFont, place.x + 4, place.y + 5, costText(recruitCost(type)));
        if (!screen.affordable[i]) blit(kUnaffordableGraphic, 0, 0, 20, 22, place.x + 64, place.y + 4);
        blit(kBadgeGraphic, 0, 0, kBadgeSide, kBadgeSide, place.x + 4, place.y + 79);
        drawText(kBadgeFont, place.x + 22, place.y + 80, std::to_string(row.baseStats[0]));
        return;
    }
    const RetinueUnit& veteran = s.candidates[i];
    // This test must precede drawUnit, which reads the army table without checking.
    if (!knownType(veteran.stats.typeIndex)) return;
    const bool dragged = screen.draggedLeft == k;
    drawUnit(veteran, unitCorner(place, dragged), dragged);
}

void installRetinueScreenDraws() {
    ui::registerCustomDrawRoutine(kRetinuePlaceDraw, [](const ui::CustomDrawRequest& r) { drawFromRequest(drawRetinuePlace, r); });
    ui::registerCustomDrawRoutine(kLeftPlaceDraw, [](const ui::CustomDrawRequest& r) { drawFromRequest(drawLeftPlace, r); });
    ui::registerCustomDrawRoutine(kFallenEntryDraw, [](const ui::CustomDrawRequest& r) { drawFromRequest(drawFallenEntry, r); });
    ui::registerCustomDrawRoutine(kSelectedFallenDraw, [](const ui::CustomDrawRequest&) { drawSelectedFallen(); });
}

}  // namespace frontend
