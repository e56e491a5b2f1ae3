#pragma once
// Pieces shared by the in-game windows built on `PopupWindow`: the place by the display width,
// sprite frames and texts drawn relative to the window under the clip box its `draw` set, hit
// rectangles relative to the window, and the picture-and-text layout of the quest and message
// windows (a picture at the left, text beside it and then across the window).
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

// Top-left corners for display widths 1600, 1280, 1024 and any other width.
using WidthPlaces = int[4][2];
void placeByScreenWidth(PopupWindow& popup, const WidthPlaces& places);

// A point given in screen pixels, tested against a rectangle relative to the window.
bool overPart(const PopupWindow& popup, int px, int py, int left, int top, int width, int height);

// A frame of an animation of the main sprite set at a point relative to the window, under the
// display's clip box; nothing for animation -1.
void drawPopupSprite(const PopupWindow& popup, int16_t animation, int row, int frame, int rx, int ry);
// Text at a point relative to the window: alignment 0 left, 1 centred.
void drawPopupText(const PopupWindow& popup, int font, int rx, int ry, const char* text, int alignment);

// The picture-and-text layout: 13 lines in font 19 (lines 0-8 beside the picture, 9-12 across),
// or 16 lines in font 20 (0-10 beside, 11-15 across). Each line takes the longest run of whole
// words that fits its width; the first wide line stays beside the picture when its text does.
// Laying out stops at the first line that takes no word.
constexpr int kPictureTextLines = 16;
constexpr int kPictureTextLineSize = 400;
struct PictureTextLine {
    char text[kPictureTextLineSize] = {};
    int x = 0, y = 0;  // relative to the window
};
struct PictureText {
    int font = 19;
    int count = 0;
    PictureTextLine lines[kPictureTextLines];
};
void layoutPictureText(const char* text, bool sixteenLines, PictureText& out);
void drawPictureText(const PopupWindow& popup, const PictureText& text);

}  // namespace ui
