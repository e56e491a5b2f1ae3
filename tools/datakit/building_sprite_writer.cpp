// Procedural sprites of the demo buildings and of the effects buildings show.
#include "datakit/building_sprite_writer.h"

#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datakit {

namespace {

// Picture fills its whole sheet with this value first, so a pixel that no shape touches keeps it.
constexpr uint8_t kClear = gfx::kRunMarker;
constexpr uint8_t kShadow = gfx::kShadowMarker;
// Palette indices are split into bands: cube() covers 0 to 215, the greys start at 216 and the
// team ramp at 224. The largest grey offset used here is 6, giving 222, so greys stay below the
// team colours.
constexpr int kTeamFirst = 224;
constexpr int kGreyFirst = 216;
constexpr int kFrameIntervalMs = 400;
constexpr int kRoofHeight = 72;  // pixels above the footprint's first row
constexpr int kMarkerWidths[5] = {44, 65, 97, 141, 197}, kMarkerHeights[5] = {33, 49, 73, 105, 147};

// Index of a 6 x 6 x 6 colour cube, each component from 0 to 5: (5, 2, 0) gives 180 + 12 = 192,
// and (5, 5, 5) gives 215, the last index before kGreyFirst.
uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// One picture of `frames` cells side by side, eight direction rows of the same drawing (the
// buildings and effects face one way).
struct Picture {
    int cellWidth, cellHeight, frames;
    std::vector<uint8_t> pixels;

    // The sheet is n cells wide and eight cells high: four frames of 24 x 32 need 96 x 256 = 24576
    // bytes.
    Picture(int w, int h, int n)
        : cellWidth(w), cellHeight(h), frames(n),
          pixels(static_cast<size_t>(w) * static_cast<size_t>(n) * static_cast<size_t>(h) * 8, kClear) {}

    int width() const { return cellWidth * frames; }
    // Draws every frame with draw(put, frame) and copies it into the eight direction rows.
    void paint(const std::function<void(const std::function<void(int, int, uint8_t)>&, int)>& draw) {
        // The drawing runs once per frame, and put repeats each pixel in all eight rows. put
        // refers to this loop's locals, so a drawing may use it only during the call.
        for (int frame = 0; frame < frames; ++frame) {
            const auto put = [&](int x, int y, uint8_t value) {
                // Clipping lets shapes reach over the cell's edge. Without it x = cellWidth would
                // land in the next frame's first column, and a coordinate outside the sheet would
                // write outside the vector.
                if (x < 0 || y < 0 || x >= cellWidth || y >= cellHeight) return;
                for (int row = 0; row < 8; ++row) {
                    const size_t py = static_cast<size_t>(row * cellHeight + y);
                    // Row-major offset into the whole sheet: with cells of 24 x 32 and four
                    // frames, pixel (5, 3) of frame 2 in row 1 lies at (32 + 3) * 96 + 2 * 24 + 5
                    // = 3413.
                    pixels[py * static_cast<size_t>(width()) + static_cast<size_t>(frame * cellWidth + x)] = value;
                }
            };
            draw(put, frame);
        }
    }
    std::vector<uint8_t> fileBytes() const {
        return rleFrameFileBytes(width(), cellHeight * 8, pixels, true, demoLightingPalettes());
    }
};

using Put = std::function<void(int, int, uint8_t)>;

// The right and bottom edges are exclusive, so x1 - x0 is the width in pixels and an empty or
// reversed range draws nothing.
void fillRect(const Put& put, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) put(x, y, value);
}

// Scans the bounding box and keeps the pixels whose centre lies inside the ellipse. Both radii
// must be above zero because they are divisors.
void fillEllipse(const Put& put, double cx, double cy, double rx, double ry, uint8_t value) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
            // The half moves the test to the pixel's centre: for cx 12 and rx 5 the scan covers 7
            // to 17, where 7 gives -0.9 and is kept, while 17 gives 1.1 and is dropped.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) put(x, y, value);
        }
}


// The entry's name joins the code, the suffix of the action and the extension, so the picture's
// action must match the header record that describes it.
ArchiveEntrySource pictureEntry(const std::string& code, int action, const Picture& picture) {
    ArchiveEntrySource entry;
    entry.name = code + gfx::actionSuffix(action) + ".RLE";
    entry.data = picture.fileBytes();
    entry.verify = false;
    return entry;
}

ArchiveEntrySource headerEntry(const std::string& code, const gfx::AniHeader& header) {
    ArchiveEntrySource entry;
    entry.name = code + ".ANI";
    entry.data = aniHeaderBytes(header);
    entry.verify = false;
    return entry;
}

// The building: a shadow, walls, a team-coloured roof and a door; the ruin is a heap of stones;
// the working picture lights the windows.
void drawBuilding(const Put& put, int w, int h, int action, int frame, bool chimney) {
    const int groundTop = kRoofHeight, groundBottom = kRoofHeight + h;
    // The ruin returns early, so it gets no shadow, walls, roof or chimney, even when `chimney` is
    // set.
    if (action == 3) {
        for (int i = 0; i < 9; ++i) {
            // Nine overlapping stones run from 0.2 to 0.76 of the width; i % 4 staggers their
            // height and shifts their grey.
            const double cx = w * (0.2 + 0.07 * i), cy = groundTop + h * (0.3 + 0.05 * (i % 4));
            fillEllipse(put, cx, cy, w * 0.08, h * 0.12, static_cast<uint8_t>(kGreyFirst + 1 + i % 4));
        }
        return;
    }
    // Later shapes overwrite earlier ones, so the shadow comes first and the walls cover most of
    // it. Its centre at 0.55 of the width leaves it showing on the right.
    fillEllipse(put, w * 0.55, groundBottom - h * 0.35, w * 0.48, h * 0.4, kShadow);
    const int left = w / 8, right = w - w / 8, wallTop = groundTop - 24;
    for (int x = left; x < right; ++x) {
        // The left half is one grey index higher than the right, which matches the roof's higher
        // indices on the left.
        const uint8_t shade = static_cast<uint8_t>(kGreyFirst + 3 + (x < w / 2 ? 1 : 0));
        fillRect(put, x, wallTop, x + 1, groundBottom - h / 4, shade);
    }
    // The roof: a triangle in the team ramp, lighter to the left.
    for (int y = 8; y < wallTop + 4; ++y) {
        // t grows from 0 at the top to almost 1 at the eaves. For w = 96 the walls are 72 wide and
        // wallTop is 48, so the roof's half width goes from 7 at y = 8 to 38 at y = 51, two pixels
        // beyond the walls on each side.
        const double t = static_cast<double>(y - 8) / (wallTop - 4);
        const int half = static_cast<int>((right - left) / 2 * (0.2 + 0.9 * t));
        // The ramp offset falls from 12 at the left edge towards 1 at the right; adding 1 to the
        // divisor keeps it above zero even for a row of no width.
        for (int x = w / 2 - half; x < w / 2 + half; ++x)
            put(x, y, static_cast<uint8_t>(kTeamFirst + std::clamp(12 - (x - (w / 2 - half)) * 12 / (2 * half + 1), 0, 14)));
    }
    fillRect(put, w / 2 - 6, groundBottom - h / 4 - 20, w / 2 + 6, groundBottom - h / 4, cube(2, 1, 0));
    // Only even frames of the working action light the windows, so its two frames blink.
    const uint8_t window = action == 5 && frame % 2 == 0 ? cube(5, 5, 1) : cube(1, 1, 2);
    fillRect(put, left + 8, wallTop + 10, left + 16, wallTop + 18, window);
    fillRect(put, right - 16, wallTop + 10, right - 8, wallTop + 18, window);
    if (chimney) {
        // Drawn last so that the chimney stands in front of the roof.
        fillRect(put, right - 24, 4, right - 16, 20, static_cast<uint8_t>(kGreyFirst + 2));
        // The puff moves 3 pixels right per frame. Its scan starts at y = -1, and put drops that
        // row.
        fillEllipse(put, right - 20 + 3 * frame, 2, 4, 3, static_cast<uint8_t>(kGreyFirst + 6));
    }
}

// Shapes of the effects: (cell width, height, frames) and how a frame looks.
struct EffectShape {
    const char* code;
    int width, height, frames;
    std::function<void(const Put&, int)> draw;
};

const std::vector<EffectShape>& effectShapes() {
    // Built once on the first call and kept, so the returned reference and the shapes' code
    // pointers stay valid for later callers.
    static const std::vector<EffectShape> shapes = [] {
        const auto flame = [](int tint) {
            // tint is captured by value because the drawing runs long after the factory lambda has
            // returned.
            return [tint](const Put& put, int frame) {
                // The factor cycles through 1.0, 1.15 and 1.3, and tint shifts the start, so the
                // three flames are out of step with one another.
                const double flicker = 1.0 + 0.15 * ((frame + tint) % 3);
                fillEllipse(put, 12, 22, 9, 10 * flicker, cube(5, 2 + tint % 2, 0));
                fillEllipse(put, 12, 24, 5, 6 * flicker, cube(5, 5, 1));
            };
        };
        const auto rubble = [](int size) {
            return [size](const Put& put, int) {
                // Sizes 1 to 3 give 6, 8 and 10 stones. The remainders scatter them without random
                // numbers, so each run draws the same heap: stone 4 sits at x = 10 + 52 % 44 = 18.
                for (int i = 0; i < 4 + size * 2; ++i)
                    fillEllipse(put, 10 + (i * 13) % 44, 14 + (i * 7) % 22, 5 + size, 4 + size / 2,
                                static_cast<uint8_t>(kGreyFirst + 1 + i % 3));
            };
        };
        const auto mark = [](uint8_t colour) {
            return [colour](const Put& put, int) { fillRect(put, 1, 1, 31, 23, colour); };
        };
        return std::vector<EffectShape>{
            {"EDB0", 64, 48, 1, rubble(1)},
            {"EDB1", 64, 48, 1, rubble(2)},
            {"EDB2", 64, 48, 1, rubble(3)},
            {"EF01", 24, 32, 4, flame(0)},
            {"EF02", 24, 32, 4, flame(1)},
            {"EF03", 24, 32, 4, flame(2)},
            {"EX01", 64, 64, 6,
             [](const Put& put, int frame) {
                 // The green part drops from 4 to 0 as the blast grows; min holds it at 0 for
                 // frame 5, where 4 - frame would be negative.
                 fillEllipse(put, 32, 32, 6 + 4 * frame, 5 + 4 * frame, cube(5, 4 - std::min(frame, 4), 0));
             }},
            {"EX02", 32, 48, 6,
             [](const Put& put, int frame) {
                 // The puff rises 5 pixels a frame, from y = 40 to 15, while its radius grows from
                 // 6 to 11.
                 fillEllipse(put, 16, 40 - 5 * frame, 6 + frame, 6 + frame, static_cast<uint8_t>(kGreyFirst + 2 + frame % 3));
             }},
            {"ESMR", 16, 12, 1, [](const Put& put, int) { fillEllipse(put, 8, 6, 6, 4, static_cast<uint8_t>(kGreyFirst + 2)); }},
            {"EZ01", 64, 64, 6,
             [](const Put& put, int frame) {
                 for (int a = 0; a < 12; ++a) {
                     // Twelve sparks stand 30 degrees apart on a ring that turns 0.3 radians a
                     // frame and widens from 10 to 25; the factor 0.6 below flattens it as seen
                     // from an angle.
                     const double angle = a * 3.14159265358979 / 6 + frame * 0.3, r = 10 + 3 * frame;
                     fillEllipse(put, 32 + r * std::cos(angle), 32 + r * std::sin(angle) * 0.6, 3, 2, cube(5, 5, 3));
                 }
             }},
            {"EDBA", 32, 24, 1, mark(cube(2, 2, 1))},
            {"EDBD", 32, 24, 1, mark(cube(3, 2, 1))},
            {"EDBI", 32, 24, 1, mark(cube(4, 4, 5))},
        };
    }();
    return shapes;
}

}  // namespace

// The casts narrow the values, so a frame count must fit 8 bits and sizes and hot spots 16 bits
// signed. Fields not set here keep the record's defaults.
gfx::AniActionRecord demoActionRecord(int frames, int width, int height, int hotX, int hotY) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = static_cast<uint8_t>(frames);
    r.defaultMode1 = 1;
    r.hotSpotX = static_cast<int16_t>(hotX);
    r.hotSpotY = static_cast<int16_t>(hotY);
    r.frameWidth = static_cast<int16_t>(width);
    r.frameHeight = static_cast<int16_t>(height);
    return r;
}

std::vector<ArchiveEntrySource> demoBuildingSpriteEntries(const std::string& code, int width, int height, bool chimney) {
    // The cell is one tile wider than the footprint, half a tile on each side: two tiles give 16 +
    // 64 + 16 = 96 pixels.
    const int w = width * 32 + 32, h = height * 24;
    const int cellHeight = kRoofHeight + h;
    gfx::AniHeader header;
    std::vector<ArchiveEntrySource> entries;
    for (int action : {0, 3, 5}) {
        // The ruin has one frame and the working picture two; the stand has a second frame only
        // when there is smoke to move.
        const int frames = action == 3 ? 1 : action == 5 || chimney ? 2 : 1;
        Picture picture(w, cellHeight, frames);
        picture.paint([&](const Put& put, int frame) { drawBuilding(put, w, h, action, frame, chimney); });
        // r refers into the header. The assignment below replaces the whole record, so the marker
        // fields and the interval have to be set after it.
        gfx::AniActionRecord& r = header.actions[action];
        // The hot spot is the centre of the footprint's first row at the figure's column.
        r = demoActionRecord(frames, w, cellHeight, 32 + (width - 1) / 2 * 32, kRoofHeight + 12);
        // The health marker: size class 2-4 by width (97 x 73, 141 x 105, 197 x 147), a ring on
        // the ground round the footprint, its box centred on the footprint's middle, which lies
        // width x 16 right of the footprint's left edge (16 + (width - 1) / 2 x 32 left of the
        // hot spot) and height x 12 below its top edge (12 above the hot spot).
        const int sizeClass = std::clamp(width, 2, 4);
        r.sizeClass = static_cast<int16_t>(sizeClass);
        // For a 2 x 2 building of class 2 this gives 97 / 2 - 16 = 32, and markerY gives 73 / 2 -
        // 12 = 24. The inner (width - 1) / 2 must stay an integer division, as in the hot spot, or
        // the two drift apart for even widths.
        r.markerX = static_cast<int16_t>(kMarkerWidths[sizeClass] / 2 - (width * 16 - 16 - (width - 1) / 2 * 32));
        r.markerY = static_cast<int16_t>(kMarkerHeights[sizeClass] / 2 - (height * 12 - 12));
        r.figureValueD = kFrameIntervalMs;
        entries.push_back(pictureEntry(code, action, picture));
    }
    // The header can be encoded only after the loop has filled its three records, but it is placed
    // in front of the pictures.
    entries.insert(entries.begin(), headerEntry(code, header));
    return entries;
}

std::vector<ArchiveEntrySource> demoBuildingEffectEntries(const std::string& code) {
    for (const EffectShape& shape : effectShapes()) {
        if (code != shape.code) continue;
        Picture picture(shape.width, shape.height, shape.frames);
        picture.paint(shape.draw);
        gfx::AniHeader header;
        // Effects fill action 0 alone and hang on the centre of their cell: 64 x 64 puts the hot
        // spot at (32, 32).
        header.actions[0] = demoActionRecord(shape.frames, shape.width, shape.height, shape.width / 2, shape.height / 2);
        return {headerEntry(code, header), pictureEntry(code, 0, picture)};
    }
    return {};
}

const std::vector<std::string>& demoBuildingEffectCodes() {
    // Taken from the same table that demoBuildingEffectEntries searches, so each listed code
    // yields entries and a new shape needs adding in one place only.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> list;
        for (const EffectShape& shape : effectShapes()) list.emplace_back(shape.code);
        return list;
    }();
    return codes;
}

}  // namespace datakit
