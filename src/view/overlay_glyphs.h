#pragma once
// What the overlays draw with: frames of the interface sprites of the main sprite set ("ERIX"
// boxes and icons, "ERNX" digit glyphs, "EMDH" the information box), the value icons of graphic
// slot 393 (24 x 20 pixels each, side by side), rows of digits, and texts.
// Positions are view pixels; everything is clipped to the view rectangle being drawn. A test may
// record each sprite and text drawn (view pixels) instead of looking for pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "view/redraw_list.h"

namespace view {

class GameView;

// "ERIX", "ERNX", "EMDH", and graphic 393 (its frame n the icon at source x 24 n).
enum class OverlaySprite : uint8_t { Boxes, Glyphs, InfoBox, ValueIcon };

constexpr int kValueIconGraphic = 393;
constexpr int kValueIconWidth = 24;
constexpr int kValueIconHeight = 20;

// "ERNX": frames 0-9 the digits, then these two.
constexpr int kGlyphSeparator = 10;
constexpr int kGlyphColon = 11;
constexpr int kOverlayGlyphs = 12;

struct OverlayDraw {
    OverlaySprite sprite = OverlaySprite::Boxes;
    int frame = 0;
    int x = 0, y = 0;
    bool operator==(const OverlayDraw&) const = default;
};

struct OverlayText {
    int font = 0;
    int x = 0, y = 0;
    int alignment = 0;  // 0 left, 2 right (x is the end)
    std::string text;
    bool operator==(const OverlayText&) const = default;
};

// Starts (or, with null, stops) recording what the overlays draw.
void recordOverlayDraws(std::vector<OverlayDraw>* sprites, std::vector<OverlayText>* texts = nullptr);

// Whether two rectangles share a pixel.
bool rectsMeet(const ViewRect& a, const ViewRect& b);

// Draws a frame by its top-left corner.
void drawOverlayFrame(GameView& view, OverlaySprite sprite, int frame, int x, int y, const ViewRect& clip);
// The number of digits of a value (at least one).
int digitCount(uint32_t value);
// Draws the value's digits (leading zeros left out, at least one) left to right from x, `pitch`
// pixels apart.
void drawOverlayDigits(GameView& view, uint32_t value, int x, int y, int pitch, const ViewRect& clip);
// Draws a text of a font into the back buffer, limited to the clip rectangle.
void drawOverlayText(GameView& view, int font, int x, int y, const char* text, int alignment, const ViewRect& clip);

}  // namespace view
