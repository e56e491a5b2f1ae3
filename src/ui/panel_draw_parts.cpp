/*
 * Wraps the display's drawing calls for the parts of the control panel. Each function fetches the
 * display anew and draws nothing when there is none, so callers need no check of their own.
 * Sprites all pass through drawAnimationFrame, which supplies the clip box, and text goes through
 * four small helpers that also accept null.
 */
#include "ui/panel_draw_parts.h"

#include <algorithm>
#include <cstdio>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "ui/control_panel.h"
#include "world/figures/figure_base.h"
#include "world/game_object.h"

namespace ui {

namespace {
gfx::Display* display() { return core::appGlobals().display; }

constexpr int kDamageKinds = 8;
constexpr int kSharedIconKind = 11, kSharedIconSource = 3;
}  // namespace

void drawPanelPiece(int sx, int sy, int w, int h, int x, int y) {
    if (gfx::Display* d = display()) d->blitGraphicKeyed(kPiecesSlot, sx, sy, w, h, 0, x, y);
}

void restorePanelBackground(const ControlPanel& panel, int x, int y, int w, int h, bool keyed) {
    gfx::Display* d = display();
    if (!d || w <= 0 || h <= 0) return;
    // The bitmap spans the screen's columns, so x serves for both; only the row is converted. With
    // yBase 400 and an offset of 45, screen row 410 reads bitmap row 55.
    const int sy = y - panel.yBase + panel.backgroundOffset;
    if (keyed) d->blitGraphicKeyed(panel.backgroundSlot, x, sy, w, h, 0, x, y);
    else d->blitGraphic(panel.backgroundSlot, x, sy, w, h, 0, x, y);
}

bool drawDamageKindIcon(int kind, int x, int y) {
    if (kind == kSharedIconKind) kind = kSharedIconSource;
    if (kind < 0 || kind >= kDamageKinds) return false;
    // Kind 5 is cut from column 120. The answer is true for a valid kind even without a display.
    if (gfx::Display* d = display())
        d->blitGraphicKeyed(kDamageIconsSlot, kDamageIconWidth * kind, 0, kDamageIconWidth, kDamageIconHeight, 0, x, y);
    return true;
}

void drawProgressFrame(int x, int y, int percent) {
    gfx::Display* d = display();
    if (!d) return;
    d->blitGraphicKeyed(kProgressFrameSlot, 0, 0, kProgressFrameSize, kProgressFrameSize, 0, x, y);
    constexpr int kInside = kProgressFrameSize - 4;
    const int shown = std::clamp(percent, 0, 100);
    // At 25 percent, 8 of the 32 inner rows stay visible and 24 are blacked out. The clamp holds
    // for the picture alone; the text prints the percentage as given.
    const int black = kInside - kInside * shown / 100;
    if (black > 0) d->fillColouredRect(0, x + 2, y + 2, kInside, black, 0, 0, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    d->drawText(kPanelSmallFont, 0, x + 18, y + 14, text, 1, 0);
}

void drawAnimationFrame(int animation, int x, int y, int mode, int side) {
    gfx::Display* d = display();
    if (!d || animation < 0) return;
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    d->getClipBox(clipX, clipY, clipWidth, clipHeight);
    // An empty clip box would hide the sprite, so it is taken to mean the whole screen.
    if (clipWidth <= 0 || clipHeight <= 0) {
        clipX = clipY = 0;
        clipWidth = d->screenWidth();
        clipHeight = d->screenHeight();
    }
    gfx::drawSprite(gfx::mainSpriteSet(), static_cast<int16_t>(animation), 0, static_cast<int16_t>(side), 0, 0, x, y, 0,
                    clipX, clipY, clipWidth, clipHeight, mode, -1, 0);
}

void drawObjectSprite(const world::GameObject& object, int x, int y, int mode) {
    if (!object.figure) return;
    // The team colours are the side's; the neutral side draws in ramp 7, as on the map.
    constexpr int kNeutralRamp = 7;
    drawAnimationFrame(object.figure->animation, x, y, mode, object.side == world::kNeutralSide ? kNeutralRamp : object.side);
}

// The last but one argument of drawText is the alignment: 0 left, 1 centred, 2 right.
void panelTextLeft(int font, int x, int y, const char* text) {
    if (gfx::Display* d = display(); d && text && text[0]) d->drawText(font, 0, x, y, text, 0, 0);
}
void panelTextRight(int font, int x, int y, const char* text) {
    if (gfx::Display* d = display(); d && text && text[0]) d->drawText(font, 0, x, y, text, 2, 0);
}
void panelTextCentred(int font, int x, int y, const char* text) {
    if (gfx::Display* d = display(); d && text && text[0]) d->drawText(font, 0, x, y, text, 1, 0);
}
int panelTextWidth(int font, const char* text) {
    gfx::Display* d = display();
    return d && text ? d->textWidth(font, text) : 0;
}

}  // namespace ui
