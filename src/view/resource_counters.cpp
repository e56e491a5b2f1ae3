/*
 * Draws the stock boxes and the army box over the view and queues their rectangles for redrawing.
 * The layout and the screen width pick a row of the corner table through counterPosition, which
 * both the queueing and the drawing of the stock boxes use, so a box is queued where it is
 * painted. Queueing paints nothing; the drawing methods read the numbers on each call and paint
 * the boxes that meet the given rectangle.
 */
#include "view/resource_counters.h"

#include <algorithm>

#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "view/game_view.h"
#include "view/overlay_glyphs.h"
#include "world/world_state.h"

namespace view {
namespace {

struct Corner {
    int16_t x, y;
};

// Per screen width (800 and any other, 1024, 1280, 1600) and layout 1-5 the four corners.
constexpr Corner kLayouts[4][kResourceCounterLayouts][4] = {
    {
        {{5, 30}, {5, 53}, {5, 76}, {5, 99}},
        {{75, 5}, {130, 5}, {185, 5}, {240, 5}},
        {{292, 5}, {347, 5}, {402, 5}, {457, 5}},
        {{575, 5}, {630, 5}, {685, 5}, {740, 5}},
        {{740, 5}, {740, 28}, {740, 51}, {740, 74}},
    },
    {
        {{5, 30}, {5, 53}, {5, 76}, {5, 99}},
        {{75, 5}, {130, 5}, {185, 5}, {240, 5}},
        {{404, 5}, {459, 5}, {514, 5}, {569, 5}},
        {{799, 5}, {854, 5}, {909, 5}, {964, 5}},
        {{964, 5}, {964, 28}, {964, 51}, {964, 74}},
    },
    {
        {{5, 30}, {5, 53}, {5, 76}, {5, 99}},
        {{75, 5}, {130, 5}, {185, 5}, {240, 5}},
        {{292, 5}, {347, 5}, {402, 5}, {457, 5}},
        {{1055, 5}, {1110, 5}, {1165, 5}, {1220, 5}},
        {{1220, 5}, {1220, 28}, {1220, 51}, {1220, 74}},
    },
    {
        {{5, 30}, {5, 53}, {5, 76}, {5, 99}},
        {{75, 5}, {130, 5}, {185, 5}, {240, 5}},
        {{292, 5}, {347, 5}, {402, 5}, {457, 5}},
        {{1375, 5}, {1430, 5}, {1485, 5}, {1540, 5}},
        {{1540, 5}, {1540, 28}, {1540, 51}, {1540, 74}},
    },
};

constexpr int kIconFrame[4] = {0, 2, 1, 3};
constexpr int kResourceShown[4] = {0, 1, 3, 2};
constexpr int kUnitBoxFrame = 8;
constexpr int kDigitPitch = 7;
// Enough for the largest unsigned 16-bit stock, 65535.
constexpr int kMostCounterDigits = 5;
constexpr uint32_t kLargestUnitNumber = 999;  // three digits

// Only these exact widths have their own table: a width of 1920 takes the 800 one, where the last
// box of layout 4 starts at x 740.
int widthColumn(int screenWidth) {
    switch (screenWidth) {
    case 1024: return 1;
    case 1280: return 2;
    case 1600: return 3;
    default: return 0;
    }
}

// The side's army size and limit as the side tick last computed them.
bool armyNumbers(int side, int32_t& size, int32_t& limit) {
    world::WorldState* world = world::currentWorld();
    if (!world || side < 0 || side >= world::kSideCount) return false;
    size = world->registry().armySize[side];
    limit = world->registry().armyLimit[side];
    return true;
}

// Up to three digits centred on x.
void drawCentredNumber(GameView& view, int32_t number, int centreX, int y, const ViewRect& clip) {
    // Negative numbers show as 0 and anything above 999 as 999, so the text is at most 21 pixels
    // wide and starts 10 left of the centre.
    const uint32_t value = static_cast<uint32_t>(std::clamp<int32_t>(number, 0, kLargestUnitNumber));
    const int width = digitCount(value) * kDigitPitch;
    drawOverlayDigits(view, value, centreX - width / 2, y, kDigitPitch, clip);
}

}  // namespace

int ResourceCounters::counterOfResource(int resource) {
    for (int i = 0; i < 4; ++i)
        if (kResourceShown[i] == resource) return i;
    return -1;
}

int ResourceCounters::resourceOfCounter(int i) { return i >= 0 && i < 4 ? kResourceShown[i] : -1; }

void ResourceCounters::constructCounters(int screenWidth) {
    screenWidth_ = screenWidth;
    layout_ = 4;
}

void ResourceCounters::setResourceCounterLayout(int layout) {
    if (layout < 0 || layout > kResourceCounterLayouts) return;
    // Queued once under the old layout, so that the places the boxes leave are drawn again, and
    // once more under the new one. Where either layout is 0, its call queues nothing.
    invalidateResourceCounters(-1);
    layout_ = layout;
    invalidateResourceCounters(-1);
}

// Leaves x and y alone when it returns false. Layouts count from 1 and table rows from 0, hence
// layout_ - 1.
bool ResourceCounters::counterPosition(int i, int& x, int& y) const {
    if (layout_ < 1 || layout_ > kResourceCounterLayouts || i < 0 || i >= 4) return false;
    const Corner& corner = kLayouts[widthColumn(screenWidth_)][layout_ - 1][i];
    x = corner.x;
    y = corner.y;
    return true;
}

void ResourceCounters::invalidateResourceCounters(int i) {
    if (layout_ == 0) return;
    for (int k = 0; k < 4; ++k) {
        int x = 0, y = 0;
        if ((i == -1 || i == k) && counterPosition(k, x, y))
            view_.addDirtyRect(x, y, kResourceCounterWidth, kResourceCounterHeight, false);
    }
}

void ResourceCounters::drawResourceCounters(const ViewRect& rect) {
    if (!view_.isWorldLoaded() || layout_ == 0) return;
    const int16_t* stocks = game::playerResources(game::rulesLocalPlayer());
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        if (!counterPosition(i, x, y) || !rectsMeet(rect, {x, y, kResourceCounterWidth, kResourceCounterHeight})) continue;
        drawOverlayFrame(view_, OverlaySprite::Boxes, kIconFrame[i], x, y, rect);
        // The stock is a signed word read as unsigned: a stored -25536 shows as 40000. Without the
        // inner cast the sign would spread into the upper 16 bits.
        const uint32_t value = static_cast<uint16_t>(stocks[kResourceShown[i]]);
        const int digits = std::min(digitCount(value), kMostCounterDigits);
        // Right to left from the last digit, which moves right by half a pixel a digit.
        const int first = x + 33 + digits / 2 - (digits - 1) * kDigitPitch;
        // The start is the leftmost digit's place: for 1234 it is x + 33 + 2 - 21 = x + 14, which
        // puts the last digit at x + 35; a single digit stands at x + 33.
        drawOverlayDigits(view_, value, first, y + 5, kDigitPitch, rect);
    }
}

void ResourceCounters::drawUnitCountBox(const ViewRect& rect) {
    if (!game::isPlayMode() || !view_.isWorldLoaded() || !rectsMeet(rect, kUnitCountBox)) return;
    int32_t size = 0, limit = 0;
    // The result is not needed: without a world, or with a side out of range, both numbers keep
    // their 0 and the box shows zeros.
    armyNumbers(game::rulesLocalPlayer(), size, limit);
    const int x = kUnitCountBox.x, y = kUnitCountBox.y;
    drawOverlayFrame(view_, OverlaySprite::Boxes, kUnitBoxFrame, x, y, rect);
    drawOverlayFrame(view_, OverlaySprite::Glyphs, kGlyphSeparator, x + 31, y + 5, rect);
    drawCentredNumber(view_, size, x + 14, y + 5, rect);
    drawCentredNumber(view_, limit, x + 42, y + 5, rect);
}

void ResourceCounters::invalidateUnitCountBox() {
    view_.addDirtyRect(kUnitCountBox.x, kUnitCountBox.y, kUnitCountBox.width, kUnitCountBox.height, false);
}

}  // namespace view
