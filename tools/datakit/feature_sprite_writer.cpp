// Procedural sprites of the demo features and map items.
#include "datakit/feature_sprite_writer.h"

#include "datakit/building_sprite_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <cmath>
#include <functional>

namespace datakit {

namespace {

constexpr uint8_t kClear = gfx::kRunMarker;
constexpr uint8_t kShadow = gfx::kShadowMarker;

// Index into a 6 x 6 x 6 colour cube, each component 0-5: cube(5, 5, 1) is 180 + 30 + 1 = 211.
uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

using Plot = std::function<void(int, int, uint8_t)>;

// An action's sheet: frames side by side, `rows` direction rows that all look alike.
struct Sheet {
    int cell, height, frames, rows;
    std::vector<uint8_t> pixels;

    Sheet(int w, int h, int n, int r)
        : cell(w), height(h), frames(n), rows(r),
          pixels(static_cast<size_t>(w * n) * static_cast<size_t>(h * r), kClear) {}

    // Calls paint once per frame with a plot function that takes coordinates inside that frame's
    // cell. Later points overwrite earlier ones, so painters put shadows down first.
    void draw(const std::function<void(const Plot&, int)>& paint) {
        for (int frame = 0; frame < frames; ++frame) {
            const Plot plot = [&](int x, int y, uint8_t value) {
                // Without this check a shape that crosses the cell's edge would spill into the
                // next frame or row.
                if (x < 0 || y < 0 || x >= cell || y >= height) return;
                // The same point goes into each direction row. In a sheet of four 24 x 24 frames,
                // point (5, 3) of frame 2 in row 1 lands at (24 + 3) * 96 + 48 + 5 = 2645.
                for (int row = 0; row < rows; ++row)
                    pixels[static_cast<size_t>(row * height + y) * static_cast<size_t>(cell * frames) +
                           static_cast<size_t>(frame * cell + x)] = value;
            };
            paint(plot, frame);
        }
    }

    ArchiveEntrySource entry(const std::string& code, int action) const {
        ArchiveEntrySource e;
        e.name = code + gfx::actionSuffix(action) + ".RLE";
        e.data = rleFrameFileBytes(cell * frames, height * rows, pixels, true, demoLightingPalettes());
        e.verify = false;
        return e;
    }

    // Describes a single cell, not the whole sheet; the hot spot is counted from the cell's
    // top-left corner.
    gfx::AniActionRecord record(int hotX, int hotY) const {
        return demoActionRecord(frames, cell, height, hotX, hotY);
    }
};

// Fills an ellipse by testing pixel centres, so both radii must be above zero. With cx 12 and rx 8
// the widest row runs from x 4 to 19; x 20 is tried, but its centre lies outside.
void disc(const Plot& plot, double cx, double cy, double rx, double ry, uint8_t value) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) plot(x, y, value);
        }
}

// The right and bottom edges are exclusive: 10, 4, 14, 7 fills four by three pixels, and equal
// edges fill nothing.
void box(const Plot& plot, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) plot(x, y, value);
}

ArchiveEntrySource headerEntry(const std::string& code, const gfx::AniHeader& header) {
    ArchiveEntrySource e;
    e.name = code + ".ANI";
    e.data = aniHeaderBytes(header);
    e.verify = false;
    return e;
}

}  // namespace

// The waymark: stones on an ellipse that just fits the three-by-three tiles around the centre
// tile (32 x 24 pixels each), every other one bright, and a pennant on a pole in the middle.
std::vector<ArchiveEntrySource> waymarkSpriteEntries(const std::string& code) {
    constexpr double kPi = 3.14159265358979323846;
    // An even count keeps bright and pale stones alternating where the ring closes.
    constexpr int kStones = 16;
    Sheet sheet(96, 72, 1, 1);
    sheet.draw([&](const Plot& plot, int) {
        const double cx = 48, cy = 40;
        for (int i = 0; i < kStones; ++i) {
            const double angle = 2 * kPi * i / kStones;
            const double x = cx + 40 * std::cos(angle), y = cy + 26 * std::sin(angle);
            disc(plot, x + 1, y + 2, 4, 2, kShadow);
            disc(plot, x, y, 4, 3, i % 2 == 0 ? cube(5, 5, 1) : cube(5, 5, 4));
        }
        disc(plot, cx + 1, cy + 1, 5, 2, kShadow);
        box(plot, 47, 14, 49, 41, cube(2, 1, 0));
        for (int y = 14; y < 26; ++y) {
            // The pennant widens from 2 pixels at y 14 to 12 at y 19 and 20, then narrows to 2
            // again at y 25.
            const int length = (y < 20 ? y - 14 : 25 - y) * 2 + 2;
            box(plot, 49, y, 49 + length, y + 1, cube(5, 4, 0));
        }
    });
    gfx::AniHeader header;
    header.actions[0] = sheet.record(48, 40);
    return {headerEntry(code, header), sheet.entry(code, 0)};
}

std::vector<ArchiveEntrySource> demoFeatureSpriteEntries(const std::string& code) {
    if (code == kWaymarkFeatureCode) return waymarkSpriteEntries(code);
    // The length check keeps code[1] within the string; codes too short to have a second letter
    // become rocks.
    const bool tree = code.size() > 1 && code[1] == 'T';
    // Among the trees, a code ending in '2' is a pine: "FTR2" is one, "FTR1" gets the round crown.
    const bool pine = tree && code.back() == '2';
    Sheet sheet(48, tree ? 72 : 40, tree ? 4 : 1, 1);
    sheet.draw([&](const Plot& plot, int frame) {
        // The ground line lies 12 rows above the cell's bottom, at 60 for a tree and 28 for a
        // rock. The record's hot spot uses the same row, so the two must change together.
        const int foot = sheet.height - 12;
        disc(plot, 26, foot, 16, 6, kShadow);
        if (!tree) {
            disc(plot, 24, foot - 10, 16, 12, cube(2, 2, 2));
            disc(plot, 20, foot - 14, 8, 6, cube(3, 3, 3));
            return;
        }
        box(plot, 21, foot - 26, 27, foot, cube(2, 1, 0));
        // The crown leans with the wind: 0, 1, 2, 1 pixels.
        const int lean = frame == 2 ? 2 : frame % 2;
        if (pine) {
            // Three tiers, each 22 rows high but starting 14 below the last, so a lower tier
            // covers the bottom 8 rows of the one above. The lowest ends at y 56, leaving four
            // rows of trunk visible above the foot.
            for (int level = 0; level < 3; ++level) {
                const int top = 6 + level * 14, bottom = top + 22;
                for (int y = top; y < bottom; ++y) {
                    // Half the width grows with the row: the top tier goes from 0 to 21 * 8 / 22 =
                    // 7, the lowest to 13.
                    const int half = (y - top) * (8 + level * 3) / 22;
                    box(plot, 24 + lean - half, y, 24 + lean + half + 1, y + 1, cube(0, 2 + level % 2, 1));
                }
            }
        } else {
            disc(plot, 24 + lean, 26, 18, 20, cube(1, 3, 0));
            disc(plot, 18 + lean, 20, 8, 7, cube(2, 4, 1));
        }
    });
    gfx::AniHeader header;
    header.actions[0] = sheet.record(24, sheet.height - 12);
    return {headerEntry(code, header), sheet.entry(code, 0)};
}

std::vector<ArchiveEntrySource> demoItemSpriteEntries() {
    gfx::AniHeader items;
    Sheet lying(24, 24, 4, 8);
    lying.draw([](const Plot& plot, int frame) {
        disc(plot, 13, 19, 9, 3, kShadow);
        switch (frame) {
        case 0:  // a sack
            disc(plot, 12, 13, 8, 7, cube(3, 2, 1));
            box(plot, 10, 4, 14, 7, cube(2, 1, 0));
            break;
        case 1:  // a chest
        case 3:  // a glowing chest
            box(plot, 3, 8, 21, 19, cube(2, 1, 0));
            box(plot, 3, 12, 21, 13, cube(4, 4, 1));
            // The glow is the only difference between frames 3 and 1.
            if (frame == 3) disc(plot, 12, 6, 6, 4, cube(5, 5, 2));
            break;
        default:  // a bundle
            box(plot, 4, 10, 20, 18, cube(1, 2, 3));
            box(plot, 11, 10, 13, 18, cube(4, 3, 2));
            break;
        }
    });
    Sheet empty(24, 24, 1, 8);
    empty.draw([](const Plot& plot, int) { disc(plot, 12, 16, 9, 4, cube(2, 1, 1)); });
    // Both actions share one hot spot, so a pile stays in place when it changes to the empty sack.
    items.actions[0] = lying.record(12, 16);
    items.actions[1] = empty.record(12, 16);

    return {headerEntry("IMAP", items), lying.entry("IMAP", 0), empty.entry("IMAP", 1)};
}

}  // namespace datakit
