#include "datakit/inventory_window_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datakit/frame_strip.h"
#include "datakit/popup_sprite_writer.h"
#include "gfx/sprite_frames.h"

namespace datakit {
namespace {

// A colour of the demo palette's 6 x 6 x 6 cube (red, green and blue 0-5 each).
constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

constexpr uint8_t kPanel = kPopupPanelIndex, kRim = kPopupRimIndex, kWell = kInventoryWellIndex;
constexpr uint8_t kRimDark = 218, kWellEdge = 219;
constexpr uint8_t kOutline = cube(0, 0, 0), kWood = cube(3, 2, 1), kLeather = cube(2, 1, 0), kGlass = cube(4, 5, 5);
constexpr int kWidth = 708, kHeight = 345;

// ---- shapes ------------------------------------------------------------------------------------

void ellipse(const Plot& plot, double cx, double cy, double rx, double ry, uint8_t value) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) plot(x, y, value);
        }
}

// A triangle with a flat base: apex (ax, ay), the base from (bx0, by) to (bx1, by).
void triangle(const Plot& plot, int ax, int ay, int bx0, int bx1, int by, uint8_t value) {
    const int step = by > ay ? 1 : -1;
    const int rows = std::abs(by - ay);
    for (int i = 0; i <= rows; ++i) {
        const double t = rows ? static_cast<double>(i) / rows : 1.0;
        const int x0 = static_cast<int>(std::lround(ax + (bx0 - ax) * t)), x1 = static_cast<int>(std::lround(ax + (bx1 - ax) * t));
        fillRect(plot, x0, ay + step * i, x1 + 1, ay + step * i + 1, value);
    }
}

// Every shape twice: a one-pixel black edge first, the fill over it.
struct Outlined {
    const Plot& plot;
    void rect(int x0, int y0, int x1, int y1, uint8_t value) const {
        fillRect(plot, x0 - 1, y0 - 1, x1 + 1, y1 + 1, kOutline);
        fillRect(plot, x0, y0, x1, y1, value);
    }
    void oval(double cx, double cy, double rx, double ry, uint8_t value) const {
        ellipse(plot, cx, cy, rx + 1, ry + 1, kOutline);
        ellipse(plot, cx, cy, rx, ry, value);
    }
};

// The nine colours of an item class's pictures: a body colour and its light.
struct Tint {
    uint8_t body, light;
};
constexpr Tint kTints[kItemPictureColumns] = {
    {cube(3, 3, 4), cube(4, 4, 5)},  // steel
    {cube(4, 2, 1), cube(5, 3, 2)},  // bronze
    {cube(5, 4, 0), cube(5, 5, 2)},  // gold
    {cube(4, 0, 0), cube(5, 2, 2)},  // red
    {cube(1, 3, 1), cube(2, 5, 2)},  // green
    {cube(1, 2, 4), cube(2, 4, 5)},  // blue
    {cube(3, 1, 4), cube(4, 2, 5)},  // purple
    {cube(1, 1, 1), cube(2, 2, 3)},  // dark iron
    {cube(4, 4, 4), cube(5, 5, 5)},  // silver
};

// One item picture: class `kind` (the row) in the colours of `t`; the cell is 70 x 110.
void drawItem(const Plot& plot, int kind, Tint t) {
    const Outlined o{plot};
    switch (kind) {
    case 0:  // a sword: blade, cross guard, grip and pommel
        triangle(plot, 35, 6, 29, 41, 14, kOutline);
        o.rect(30, 14, 41, 72, t.body);
        triangle(plot, 35, 7, 30, 40, 14, t.body);
        fillRect(plot, 34, 12, 37, 70, t.light);
        o.rect(17, 72, 54, 79, t.light);
        o.rect(31, 79, 40, 96, kLeather);
        o.oval(35.5, 100, 6, 5, t.light);
        break;
    case 1:  // a mace: a wooden haft under a studded head
        o.rect(31, 36, 40, 102, kWood);
        o.oval(35.5, 24, 17, 17, t.body);
        ellipse(plot, 30, 19, 5, 5, t.light);
        for (const auto& [sx, sy] : {std::pair{18, 24}, {53, 24}, {35, 7}, {35, 41}}) o.rect(sx - 3, sy - 3, sx + 3, sy + 3, t.light);
        o.rect(27, 88, 44, 93, t.body);
        break;
    case 2:  // a cap: a round crown with a brim
        o.oval(35, 58, 24, 22, t.body);
        fillRect(plot, 8, 60, 63, 82, kOutline);
        o.rect(8, 60, 62, 70, t.light);
        ellipse(plot, 27, 48, 7, 6, t.light);
        break;
    case 3:  // a helm: a dome, cheek guards and a nose bar
        o.oval(35, 46, 26, 26, t.body);
        fillRect(plot, 8, 47, 63, 76, kOutline);
        o.rect(10, 46, 21, 80, t.body);
        o.rect(49, 46, 60, 80, t.body);
        o.rect(32, 46, 39, 74, t.light);
        o.rect(10, 42, 61, 48, t.light);
        break;
    case 4:  // a vest: a body with shoulders and a neck opening
        o.rect(12, 24, 58, 32, t.body);
        o.rect(16, 30, 54, 96, t.body);
        o.rect(4, 26, 16, 58, t.body);
        o.rect(54, 26, 66, 58, t.body);
        triangle(plot, 35, 46, 25, 45, 24, kOutline);
        for (int y = 38; y < 94; y += 12) fillRect(plot, 18, y, 52, y + 2, t.light);
        break;
    case 5:  // a ring with a stone
        ellipse(plot, 35, 42, 22, 20, kOutline);
        ellipse(plot, 35, 42, 21, 19, t.body);
        ellipse(plot, 35, 42, 14, 12, kOutline);
        ellipse(plot, 35, 42, 13, 11, gfx::kRunMarker);  // the hole shows what lies behind
        o.oval(35, 21, 9, 8, kGlass);
        ellipse(plot, 32, 19, 3, 3, cube(5, 5, 5));
        break;
    case 6:  // a shield: a rounded top, a point below, a boss
        o.rect(12, 8, 58, 40, t.body);
        triangle(plot, 35, 66, 11, 59, 40, kOutline);
        triangle(plot, 35, 64, 12, 58, 40, t.body);
        fillRect(plot, 33, 10, 38, 60, t.light);
        fillRect(plot, 14, 26, 57, 31, t.light);
        o.oval(35.5, 28.5, 7, 7, cube(4, 4, 4));
        break;
    case 7:  // a rune stone: a faceted gem
        triangle(plot, 35, 6, 13, 57, 30, kOutline);
        triangle(plot, 35, 64, 13, 57, 30, kOutline);
        triangle(plot, 35, 8, 15, 55, 30, t.body);
        triangle(plot, 35, 62, 15, 55, 30, t.body);
        triangle(plot, 35, 12, 27, 43, 30, t.light);
        break;
    case 8:  // boots: two shafts with feet
        for (int side = 0; side < 2; ++side) {
            const int x = 8 + 30 * side;
            o.rect(x, 26, x + 18, 84, t.body);
            o.rect(x, 80, x + 26, 96, t.body);
            fillRect(plot, x, 30, x + 18, 34, t.light);
            fillRect(plot, x, 92, x + 26, 96, kLeather);
        }
        break;
    case 9:  // an amulet: a chain and a pendant
        for (int i = 0; i <= 24; ++i) {
            const double a = 3.14159265358979 * i / 24;
            const int x = 35 + static_cast<int>(std::lround(24 * std::cos(a))), y = 8 + static_cast<int>(std::lround(26 * std::sin(a)));
            fillRect(plot, x - 1, y - 1, x + 2, y + 2, t.light);
        }
        o.oval(35, 46, 13, 15, t.body);
        o.oval(35, 46, 6, 7, kGlass);
        break;
    case 10:  // a charm: a bone with knobbed ends on a cord
        fillRect(plot, 34, 4, 37, 22, kLeather);
        o.rect(24, 22, 47, 60, cube(5, 5, 4));
        o.oval(24, 22, 7, 7, cube(5, 5, 4));
        o.oval(47, 22, 7, 7, cube(5, 5, 4));
        o.oval(24, 60, 7, 7, cube(5, 5, 4));
        o.oval(47, 60, 7, 7, cube(5, 5, 4));
        fillRect(plot, 28, 30, 44, 34, t.body);
        fillRect(plot, 28, 46, 44, 50, t.body);
        break;
    default:  // a coin stack
        for (int i = 0; i < 4; ++i) o.oval(35, 88 - 10 * i, 22, 8, i % 2 ? t.light : t.body);
        o.oval(35, 42, 20, 20, t.body);
        ellipse(plot, 35, 42, 12, 12, t.light);
        break;
    }
}

// ---- the window --------------------------------------------------------------------------------

void well(const Plot& plot, int x, int y, int w, int h) {
    fillRect(plot, x - 2, y - 2, x + w + 2, y + h + 2, kWellEdge);
    fillRect(plot, x, y, x + w, y + h, kWell);
    fillRect(plot, x - 2, y + h + 1, x + w + 2, y + h + 2, kRim);
    fillRect(plot, x + w + 1, y - 2, x + w + 2, y + h + 2, kRim);
}

FrameStrip windowBackground() {
    FrameStrip sheet(kWidth, kHeight, 1);
    sheet.draw(0, [](const Plot& plot) {
        fillRect(plot, 0, 0, kWidth, kHeight, kPanel);
        fillRect(plot, 0, 0, kWidth, 2, kRim);
        fillRect(plot, 0, 0, 2, kHeight, kRim);
        fillRect(plot, 0, kHeight - 2, kWidth, kHeight, kRimDark);
        fillRect(plot, kWidth - 2, 0, kWidth, kHeight, kRimDark);
        // The hero's half and the backpack's and ground's half, parted by a groove.
        fillRect(plot, 366, 8, 368, kHeight - 8, kRimDark);
        fillRect(plot, 368, 8, 369, kHeight - 8, kRim);
        // A faint figure behind the equipment: head, body and arms joining the slots.
        fillRect(plot, 168, 98, 182, 121, kRimDark);
        fillRect(plot, 116, 170, 140, 180, kRimDark);
        fillRect(plot, 210, 170, 234, 180, kRimDark);
        fillRect(plot, 168, 231, 182, 254, kRimDark);
        fillRect(plot, 79, 231, 89, 289, kRimDark);
        fillRect(plot, 261, 231, 271, 289, kRimDark);
        // The places: equipment 0-6, backpack 7-10, ground 11-14, then the potions.
        constexpr int kEquipment[7][4] = {{140, 28, 70, 70},  {140, 121, 70, 110}, {234, 121, 70, 110}, {46, 121, 70, 110},
                                          {271, 254, 70, 70}, {9, 254, 70, 70},    {140, 254, 70, 70}};
        for (const auto& a : kEquipment) well(plot, a[0], a[1], a[2], a[3]);
        for (int i = 0; i < 4; ++i) {
            well(plot, 393 + 75 * i, 37, 70, 110);
            well(plot, 393 + 75 * i, 192, 70, 110);
        }
        well(plot, 7, 11, 70, 70);
        well(plot, 270, 11, 70, 70);
        // The counts are written at the places' bottom right, so the flasks lean left.
        drawFlask(plot, 7, 11, kHealingFlaskIndex);
        drawFlask(plot, 270, 11, kManaFlaskIndex);
        // The two headings and the close button.
        fillRect(plot, 420, 4, 660, 27, kRimDark);
        fillRect(plot, 420, 159, 660, 182, kRimDark);
        well(plot, 522, 307, 38, 38 - 4);
    });
    return sheet;
}

FrameStrip itemPictures() {
    FrameStrip sheet(kItemPictureWidth, kItemPictureHeight, kItemPictureColumns, kItemPictureRows);
    for (int row = 0; row < kItemPictureRows; ++row)
        for (int column = 0; column < kItemPictureColumns; ++column)
            sheet.draw(column, [&](const Plot& plot) { drawItem(plot, row, kTints[column]); }, row);
    return sheet;
}

// ---- graphic 102's pieces ----------------------------------------------------------------------

struct Sheet {
    std::vector<uint32_t>& rgb;
    int width;
    void set(int x, int y, uint32_t c) const {
        if (x < 0 || y < 0 || x >= width || static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x) >= rgb.size()) return;
        rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
    }
    void rect(int x, int y, int w, int h, uint32_t c) const {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, c);
    }
    // A frame `thick` wide inside the w x h box; the inside stays clear.
    void frame(int x, int y, int w, int h, int thick, uint32_t c) const {
        rect(x, y, w, thick, c);
        rect(x, y + h - thick, w, thick, c);
        rect(x, y, thick, h, c);
        rect(x + w - thick, y, thick, h, c);
    }
};

// The four looks over a w x h place: plain (gold), refusing (red with a cross), allowed (a
// green frame) and refused (a thin red frame and red hatching).
void overlay(const Sheet& s, int x, int y, int h, int look) {
    constexpr int w = 70;
    switch (look) {
    case 0:
        s.frame(x, y, w, h, 3, 0xF0D060);
        s.frame(x + 3, y + 3, w - 6, h - 6, 1, 0x806020);
        break;
    case 1:
        s.frame(x, y, w, h, 3, 0xE03020);
        for (int i = 0; i < 16; ++i) {
            s.rect(x + w / 2 - 8 + i, y + h / 2 - 8 + i, 2, 2, 0xE03020);
            s.rect(x + w / 2 + 7 - i, y + h / 2 - 8 + i, 2, 2, 0xE03020);
        }
        break;
    case 2: s.frame(x, y, w, h, 2, 0x40D050); break;
    default:
        s.frame(x, y, w, h, 1, 0xB02018);
        for (int d = 8; d < w + h; d += 12)
            for (int i = 0; i < w; ++i)
                if (d - i >= 0 && d - i < h) s.set(x + i, y + d - i, 0xB02018);
        break;
    }
}

// A four-pointed star of reach r at (cx, cy) in colour c with a white heart.
void star(const Sheet& s, int cx, int cy, int r, uint32_t c) {
    for (int i = -r; i <= r; ++i) {
        const int thick = std::max(0, (r - std::abs(i)) / 4);
        s.rect(cx + i, cy - thick, 1, 2 * thick + 1, c);
        s.rect(cx - thick, cy + i, 2 * thick + 1, 1, c);
    }
    s.rect(cx - 1, cy - 1, 3, 3, 0xFFFFFF);
}

// A sparkle frame: stars that grow and fade round the 40 x 46 box, phase 0-7.
void sparkle(const Sheet& s, int x, int y, int phase, uint32_t colour, uint32_t second) {
    constexpr int kSpots[4][2] = {{10, 10}, {30, 16}, {14, 32}, {28, 36}};
    for (int k = 0; k < 4; ++k) {
        const int p = (phase + 2 * k) % 8;
        const int reach = p < 4 ? 2 + 2 * p : 2 + 2 * (7 - p);
        if (reach <= 2) continue;
        star(s, x + kSpots[k][0], y + kSpots[k][1], reach, k % 2 ? second : colour);
    }
}

}  // namespace

std::map<int, std::string> inventoryWindowGameTexts() {
    return {
        {433, "Heals 50 hit points and more with each keep level"},
        {434, "Gives back 10 mana and more with each keep level"},
        {909, "On the ground"},
        {910, "Backpack"},
        {1161, "Set bonus"},
        {1162, "Part of a set"},
        {1163, "The set's items"},
        {1179, "+%d mana"},
    };
}

const std::vector<std::string>& inventoryWindowSpriteCodes() {
    static const std::vector<std::string> codes = {"EMDD"};
    return codes;
}

std::vector<ArchiveEntrySource> inventoryWindowSpriteEntries(const std::string& code) {
    if (code == "EMDD") return windowBackground().entries(code);
    return {};
}

void drawFlask(const Plot& plot, int x, int y, uint8_t liquid) {
    const Outlined o{plot};
    o.rect(x + 24, y + 8, x + 36, y + 26, kGlass);
    o.rect(x + 23, y + 4, x + 37, y + 10, kWood);
    o.oval(x + 30, y + 40, 19, 19, kGlass);
    ellipse(plot, x + 30, y + 43, 16, 15, liquid);
    ellipse(plot, x + 24, y + 36, 4, 5, cube(5, 5, 5));
}

void drawItemPicture(const Plot& plot, int itemClass, int column) {
    drawItem(plot, itemClass, kTints[std::clamp(column, 0, kItemPictureColumns - 1)]);
}

std::vector<ArchiveEntrySource> itemPictureEntries() { return itemPictures().entries("IDLG"); }

void drawInventorySheetPieces(std::vector<uint32_t>& rgb, int width) {
    const Sheet s{rgb, width};
    // Down the high column the looks lie plain, allowed, refusing, refused.
    constexpr int kHighTop[4] = {0, 220, 110, 330};
    for (int look = 0; look < 4; ++look) {
        overlay(s, 488 + 70 * (look / 2), 479 + 70 * (look % 2), 70, look);
        overlay(s, 722, kHighTop[look], 110, look);
    }
    for (int phase = 0; phase < 8; ++phase) {
        sparkle(s, 392 + 40 * phase, 669, phase, 0xFFD840, 0xFFF0A0);
        sparkle(s, 628 + 40 * (phase % 4), 480 + 46 * (phase / 4), phase, 0x60F070, 0xB0FFB0);
    }
}

}  // namespace datakit
