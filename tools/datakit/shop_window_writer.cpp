/*
 * Draws two window backgrounds from filled rectangles and hands them out as archive entries by
 * code, and supplies the windows' texts by id. A lookup by code builds the matching one-frame
 * sheet afresh: the panel fills the frame first, then wells and flasks are painted over it, so the
 * drawing order matters. The texts stand apart from the drawing and share no state with it.
 */
#include "datakit/shop_window_writer.h"

#include "datakit/frame_strip.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/popup_sprite_writer.h"

namespace datakit {
namespace {

constexpr uint8_t kPanel = kPopupPanelIndex, kRim = kPopupRimIndex, kWell = kShopWellIndex;
constexpr uint8_t kRimDark = 218;
constexpr int kWidth = 450, kHeight = 431;

// The dark edges are filled last, so they own the top-right and bottom-left corners. Light above
// and left with dark below and right makes the panel look raised.
void panel(const Plot& plot) {
    fillRect(plot, 0, 0, kWidth, kHeight, kPanel);
    fillRect(plot, 0, 0, kWidth, 2, kRim);
    fillRect(plot, 0, 0, 2, kHeight, kRim);
    fillRect(plot, 0, kHeight - 2, kWidth, kHeight, kRimDark);
    fillRect(plot, kWidth - 2, 0, kWidth, kHeight, kRimDark);
}

// The ends x1 and y1 are exclusive. The rim runs along the bottom and right, the reverse of the
// panel's, which makes the area look sunken.
void well(const Plot& plot, int x0, int y0, int x1, int y1) {
    fillRect(plot, x0, y0, x1, y1, kWell);
    fillRect(plot, x0, y1 - 1, x1, y1, kRim);
    fillRect(plot, x1 - 1, y0, x1, y1, kRim);
}

FrameStrip shopBackground() {
    FrameStrip sheet(kWidth, kHeight, 1);
    sheet.draw(0, [](const Plot& plot) {
        panel(plot);
        well(plot, 20, 12, 430, 40);  // the title
        // A step of 92 leaves 2 pixels between wells 90 wide: they start at x 47, 139, 231 and
        // 323.
        for (int good = 0; good < 4; ++good) well(plot, 47 + 92 * good, 68, 47 + 92 * good + 90, 159);
        // The first two goods are always the potions: their flasks stand in the wells.
        drawFlask(plot, 47 + 10, 78, kHealingFlaskIndex);
        drawFlask(plot, 47 + 92 + 10, 78, kManaFlaskIndex);
        well(plot, 40, 190, 410, 292);  // the description
        well(plot, 90, 296, 370, 316);  // the prices
        well(plot, 200, 365, 240, 403);  // under the close button
    });
    return sheet;
}

FrameStrip exchangeBackground() {
    FrameStrip sheet(kWidth, kHeight, 1);
    sheet.draw(0, [](const Plot& plot) {
        panel(plot);
        well(plot, 20, 14, 430, 42);  // the title
        well(plot, 40, 62, 410, 88);  // the trade line
        for (int i = 0; i < 6; ++i) well(plot, 82, 130 + 27 * i, 138, 156 + 27 * i);
        for (int i = 0; i < 4; ++i) {
            well(plot, 171, 121 + 46 * i, 231, 165 + 46 * i);
            well(plot, 279, 121 + 46 * i, 339, 165 + 46 * i);
        }
        well(plot, 108, 333, 333, 358);  // the exchange button
        well(plot, 199, 365, 239, 403);  // under the close button
    });
    return sheet;
}

}  // namespace

// The fourteen shop ids keep their order and shift together by 60 between the revisions; 119-122
// stay put.
std::map<int, std::string> shopWindowGameTexts(bool earlier) {
    const int shop = earlier ? 1124 : 1184;
    return {
        {119, "%d gold"},
        {120, "%d metal"},
        {121, "%d crystal"},
        {122, "%d stone"},
        {shop, "Sold"},
        {shop + 1, "Shop"},
        {shop + 2, "Click a good to buy it"},
        {shop + 3, "Healing potion"},
        {shop + 4, "Potion"},
        {shop + 5, "Heals the hero when drunk."},
        {shop + 6, "Mana potion"},
        {shop + 7, "Potion"},
        {shop + 8, "Restores the hero's mana when drunk."},
        {shop + 9, "Too"},
        {shop + 10, "dear"},
        {shop + 11, "Carrying"},
        {shop + 12, "nine"},
        {shop + 13, "Carried: %d"},
    };
}

const std::vector<std::string>& shopWindowSpriteCodes() {
    static const std::vector<std::string> codes = {"EMDK", "EMDX"};
    return codes;
}

// A code added to the list above needs its own branch here, or it yields no entries.
std::vector<ArchiveEntrySource> shopWindowSpriteEntries(const std::string& code) {
    if (code == "EMDK") return shopBackground().entries(code);
    if (code == "EMDX") return exchangeBackground().entries(code);
    return {};
}

}  // namespace datakit
