// The health markers and the building and mana bars of graphic slot 102, drawn procedurally.
#include "datakit/health_marker_writer.h"

#include <cmath>
#include <cstddef>

namespace datakit {

namespace {

constexpr int kMarkerW[5] = {44, 65, 97, 141, 197};
constexpr int kMarkerH[5] = {33, 49, 73, 105, 147};
constexpr int kMarkerTop[5] = {0, 33, 82, 155, 260};
constexpr int kOwnColumn = 0, kOtherColumn = 218;
// The level looks of own small units: columns for levels 1, 2, 3, 4, 5 up and heroes, 408 lower.
constexpr int kLevelColumns[6] = {0, 66, 132, 198, 264, 330};
constexpr int kLevelRowShift = 408;
constexpr uint32_t kBarEdge = 0x101010;

struct Sheet {
    std::vector<uint32_t>& rgb;
    int width;
    void set(int x, int y, uint32_t colour) const {
        if (x < 0 || y < 0 || x >= width) return;
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (at < rgb.size()) rgb[at] = colour;
    }
    void fill(int x, int y, int w, int h, uint32_t colour) const {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) set(column, row, colour);
    }
};

// Whether the pixel centre (dx, dy) from the ellipse's centre lies inside semi-axes (a, b).
bool inside(double dx, double dy, double a, double b) {
    return a > 0 && b > 0 && (dx * dx) / (a * a) + (dy * dy) / (b * b) <= 1.0;
}

// A ring in the w x h box at (x, y), `pips` gold pips on its top.
void drawMarker(const Sheet& s, int x, int y, int w, int h, uint32_t colour, int pips) {
    const double cx = w / 2.0, cy = h / 2.0;
    const double a = cx - 2, b = cy - 2;
    const int t = w > 65 ? kMarkerRingWidth + 1 : kMarkerRingWidth;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
            if (!inside(dx, dy, a + 1, b + 1)) continue;
            if (!inside(dx, dy, a, b)) s.set(x + i, y + j, kMarkerOutline);
            else if (!inside(dx, dy, a - t, b - t)) s.set(x + i, y + j, colour);
            else if (!inside(dx, dy, a - t - 1, b - t - 1)) s.set(x + i, y + j, kMarkerOutline);
        }
    }
    // Pips: 3 x 3 gold in a black edge on the ring's upper arc, first either side of the middle
    // (where the figure's head stands in front), then further out, the fifth in the middle.
    constexpr double kPipPlaces[5] = {-0.4, 0.4, -0.7, 0.7, 0.0};
    const double ra = a - t / 2.0, rb = b - t / 2.0;
    for (int p = 0; p < pips && p < 5; ++p) {
        const double dx = kPipPlaces[p] * ra;
        const double dy = rb * std::sqrt(1.0 - (dx * dx) / (ra * ra));
        const int px = x + static_cast<int>(cx + dx), py = y + static_cast<int>(cy - dy);
        s.fill(px - 2, py - 2, 5, 5, kMarkerOutline);
        s.fill(px - 1, py - 1, 3, 3, kHeroMarkerColour);
    }
}

}  // namespace

void drawHealthMarkerPieces(std::vector<uint32_t>& rgb, int width) {
    const Sheet s{rgb, width};
    for (int c = 0; c < 5; ++c) {
        drawMarker(s, kOwnColumn, kMarkerTop[c], kMarkerW[c], kMarkerH[c], kOwnMarkerColour, 0);
        drawMarker(s, kOtherColumn, kMarkerTop[c], kMarkerW[c], kMarkerH[c], kOtherMarkerColour, 0);
    }
    for (int c = 0; c < 2; ++c) {
        for (int look = 0; look < 6; ++look) {
            const bool hero = look == 5;
            drawMarker(s, kLevelColumns[look], kMarkerTop[c] + kLevelRowShift, kMarkerW[c], kMarkerH[c],
                       hero ? kHeroMarkerColour : kOwnMarkerColour, hero ? 0 : look + 1);
        }
    }
    // A building's health bar, step 0 (full) to 15 (empty).
    for (int step = 0; step < 16; ++step) {
        const int y = 7 * step;
        s.fill(142, y, 76, 7, kBarEdge);
        s.fill(143, y + 1, 74, 5, kBarLostColour);
        s.fill(143, y + 1, 74 - 74 * step / 15, 5, kBarFullColour);
    }
    // The mana bar of mana level m in row 16 + 7 - m.
    for (int m = 0; m <= 7; ++m) {
        const int y = 7 * (16 + 7 - m);
        s.fill(143, y + 3, 30, 1, kBarEdge);
        s.fill(143, y + 4, 30, 2, kManaEmptyColour);
        s.fill(143, y + 4, m * 30 / 7, 2, kManaFullColour);
    }
}

}  // namespace datakit
