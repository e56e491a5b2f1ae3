// The overlays' frames, digits and texts, drawn into the back buffer at the view's place.
#include "view/overlay_glyphs.h"

#include <algorithm>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "view/game_view.h"

namespace view {
namespace {

// Both pointers are borrowed from the caller of recordOverlayDraws, so the vectors must outlive
// the recording; null means nothing is recorded.
std::vector<OverlayDraw>* recordedSprites = nullptr;
std::vector<OverlayText>* recordedTexts = nullptr;

// ValueIcon has no code here, since drawOverlayFrame draws it from its graphic slot and returns
// before asking for one.
const char* codeOf(OverlaySprite sprite) {
    switch (sprite) {
    case OverlaySprite::Boxes: return "ERIX";
    case OverlaySprite::Glyphs: return "ERNX";
    case OverlaySprite::InfoBox: return "EMDH";
    case OverlaySprite::ValueIcon: break;
    }
    return "ERIX";
}

// The clip rectangle in back-buffer pixels: the part of the view the rectangle covers.
ViewRect backBufferClip(const GameView& view, const ViewRect& clip) {
    const ViewRect& area = view.viewRect();
    // The clip is relative to the view, so it is cut to the view's size first and moved to the
    // view's place after. With a view at x 100 and a clip from -10, 50 wide, left is 0 and right
    // 40, giving 40 pixels from 100.
    const int left = std::max(clip.x, 0), top = std::max(clip.y, 0);
    const int right = std::min(clip.x + clip.width, area.width), bottom = std::min(clip.y + clip.height, area.height);
    return {area.x + left, area.y + top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace

void recordOverlayDraws(std::vector<OverlayDraw>* sprites, std::vector<OverlayText>* texts) {
    recordedSprites = sprites;
    recordedTexts = texts;
}

bool rectsMeet(const ViewRect& a, const ViewRect& b) {
    // The strict tests leave out rectangles that only touch: one from 0, 10 wide, does not meet
    // one starting at 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void drawOverlayFrame(GameView& view, OverlaySprite sprite, int frame, int x, int y, const ViewRect& clip) {
    // Recording comes before the clip and display tests, so a frame is noted even when no pixel of
    // it is drawn.
    if (recordedSprites) recordedSprites->push_back({sprite, frame, x, y});
    const ViewRect box = backBufferClip(view, clip);
    if (box.width <= 0 || box.height <= 0) return;
    if (sprite == OverlaySprite::ValueIcon) {
        gfx::Display* display = core::appGlobals().display;
        if (!display || frame < 0) return;
        int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
        display->getClipBox(savedX, savedY, savedW, savedH);
        // The blit takes no clip of its own, so the display's clip box is set for it and put back
        // afterwards for later drawing.
        display->setClipBox(box.x, box.y, box.width, box.height);
        display->blitGraphicKeyed(kValueIconGraphic, kValueIconWidth * frame, 0, kValueIconWidth, kValueIconHeight, 0,
                                  view.viewRect().x + x, view.viewRect().y + y);
        display->setClipBox(savedX, savedY, savedW, savedH);
        return;
    }
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    const int index = sprites.findAnimation(gfx::spriteCode(codeOf(sprite)));
    if (index < 0) return;
    // Interface graphics keep their colours by day and by night: lighting palette 0.
    gfx::drawSprite(sprites, static_cast<int16_t>(index), 0, -1, 0, static_cast<int16_t>(frame), view.viewRect().x + x,
                    view.viewRect().y + y, 0, box.x, box.y, box.width, box.height, -1, -1, 0);
}

int digitCount(uint32_t value) {
    // Zero never enters the loop and counts as one digit; 250 goes to 25 and then 2, which makes
    // three.
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

void drawOverlayDigits(GameView& view, uint32_t value, int x, int y, int pitch, const ViewRect& clip) {
    const int digits = digitCount(value);
    // The lowest digit comes off first, so the row is filled from its right end: 407 at x 10 with
    // pitch 6 puts 7 at 22, 0 at 16 and 4 at 10.
    for (int i = digits - 1; i >= 0; --i) {
        drawOverlayFrame(view, OverlaySprite::Glyphs, static_cast<int>(value % 10), x + i * pitch, y, clip);
        value /= 10;
    }
}

void drawOverlayText(GameView& view, int font, int x, int y, const char* text, int alignment, const ViewRect& clip) {
    // A null or empty text is neither recorded nor drawn.
    if (!text || !text[0]) return;
    if (recordedTexts) recordedTexts->push_back({font, x, y, alignment, text});
    gfx::Display* display = core::appGlobals().display;
    const ViewRect box = backBufferClip(view, clip);
    if (!display || box.width <= 0 || box.height <= 0) return;
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;
    display->getClipBox(savedX, savedY, savedW, savedH);
    display->setClipBox(box.x, box.y, box.width, box.height);
    display->drawText(font, 0, view.viewRect().x + x, view.viewRect().y + y, text, alignment, 0);
    display->setClipBox(savedX, savedY, savedW, savedH);
}

}  // namespace view
