/*
 * Places popups by screen width, hit-tests their parts and draws sprites and text at offsets from
 * the popup's corner. Text beside a picture takes two steps: layoutPictureText breaks it into
 * lines and stores their font and offsets in a PictureText, then drawPictureText adds the popup's
 * position and draws them. The stored layout thus stays valid when the popup moves.
 */
#include "ui/ingame_window_parts.h"

#include "core/app_globals.h"
#include "core/text_fitting.h"
#include "core/text_metrics.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"

namespace ui {
namespace {

gfx::Display* display() { return core::appGlobals().display; }

struct LayoutRows {
    int font;
    int lines;
    int narrowLines;   // lines beside the picture
    const int* wideY;  // y of each line across the window
    int narrowStep;
};
constexpr int kNarrowX = 217, kNarrowWidth = 142, kWideX = 70, kWideWidth = 290, kTopY = 72;
constexpr int kWideY13[] = {252, 272, 292, 312};
constexpr int kWideY16[] = {248, 262, 278, 294, 310};
// lines minus narrowLines must equal the entries of wideY: 13 - 9 = 4 here, 16 - 11 = 5 below; a
// larger difference would read past the array.
constexpr LayoutRows kThirteen = {19, 13, 9, kWideY13, 20};
constexpr LayoutRows kSixteen = {20, 16, 11, kWideY16, 16};

}  // namespace

void placeByScreenWidth(PopupWindow& popup, const WidthPlaces& places) {
    const int screenWidth = popupScreenWidth();
    // Any width other than 1600, 1280 or 1024 takes the last row.
    const int row = screenWidth == 1600 ? 0 : screenWidth == 1280 ? 1 : screenWidth == 1024 ? 2 : 3;
    popup.x = places[row][0];
    popup.y = places[row][1];
}

bool overPart(const PopupWindow& popup, int px, int py, int left, int top, int width, int height) {
    const int rx = px - popup.x, ry = py - popup.y;
    // The right and bottom edges are outside: left 10 with width 5 covers 10 to 14.
    return rx >= left && rx < left + width && ry >= top && ry < top + height;
}

void drawPopupSprite(const PopupWindow& popup, int16_t animation, int row, int frame, int rx, int ry) {
    if (animation < 0) return;
    int cx = popup.x, cy = popup.y, cw = popup.width, ch = popup.height;
    if (gfx::Display* d = display()) d->getClipBox(cx, cy, cw, ch);
    gfx::drawSprite(gfx::mainSpriteSet(), animation, 0, -1, static_cast<int16_t>(row), static_cast<int16_t>(frame),
                    popup.x + rx, popup.y + ry, 0, cx, cy, cw, ch, -1, -1, 0);
}

void drawPopupText(const PopupWindow& popup, int font, int rx, int ry, const char* text, int alignment) {
    gfx::Display* d = display();
    if (d && text && text[0]) d->drawText(font, 0, popup.x + rx, popup.y + ry, text, alignment, 0);
}

void layoutPictureText(const char* text, bool sixteenLines, PictureText& out) {
    const LayoutRows& rows = sixteenLines ? kSixteen : kThirteen;
    out.font = rows.font;
    out.count = 0;
    const char* rest = text;
    for (int i = 0; rest && i < rows.lines; ++i) {
        PictureTextLine& line = out.lines[i];
        const bool narrow = i < rows.narrowLines;
        rest = core::fitWordsToWidth(rows.font, rest, narrow ? kNarrowWidth : kWideWidth, line.text, sizeof line.text);
        // Stops before the count is raised, so this line is not drawn.
        if (!rest) break;
        line.x = narrow ? kNarrowX : kWideX;
        line.y = narrow ? kTopY + rows.narrowStep * i : rows.wideY[i - rows.narrowLines];
        // The first line below the picture keeps the column's x if its text fits 142 pixels; later
        // lines start at 70 regardless.
        if (i == rows.narrowLines && core::textWidth(rows.font, line.text) <= kNarrowWidth) line.x = kNarrowX;
        out.count = i + 1;
    }
}

void drawPictureText(const PopupWindow& popup, const PictureText& text) {
    for (int i = 0; i < text.count; ++i)
        drawPopupText(popup, text.font, text.lines[i].x, text.lines[i].y, text.lines[i].text, 0);
}

}  // namespace ui
