// Sprite animation files and the procedural sprites of the demo units.
#include "datakit/sprite_writer.h"
#include "datakit/unit_picture_sheet.h"

#include "core/archive_format.h"
#include "datakit/image_writers.h"
#include "platform/byte_io.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datakit {

// Each action takes 26 bytes, four single bytes and then eleven 16-bit words, in the order of the
// header's action array, with no count or signature before them. The list in the loop is the
// file's field order, so reordering it changes the format. Counted in words from 0, figureValueD
// is word 12.
std::vector<uint8_t> aniHeaderBytes(const gfx::AniHeader& header) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    for (const gfx::AniActionRecord& r : header.actions) {
        out.u8(r.present);
        out.u8(r.frameCount);
        out.u8(r.defaultMode1);
        out.u8(r.defaultMode2);
        for (int16_t v : {r.hotSpotX, r.hotSpotY, r.frameWidth, r.frameHeight, r.figureValueA, r.figureValueB, r.markerX,
                          r.markerY, r.sizeClass, r.figureValueC, r.figureValueD}) {
            out.i16(v);
        }
    }
    return bytes;
}

// Encodes a picture row by row but cuts it into vertical strips, so that each row can be entered
// at any strip. The result is a table of 32-bit offsets, all rows of the first strip first, then
// the runs. Ordinary pixels are stored as they are; transparent and, if asked for, shadow
// stretches become a marker and a count. Within one strip, three transparent pixels, a 9 and a
// transparent rest give marker, 3, 9, marker, marker. Empty sizes or too few pixels give an empty
// result.
std::vector<uint8_t> rleRunData(int width, int height, const std::vector<uint8_t>& pixels, bool shadows) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
    const int strips = (width + gfx::kRleStripWidth - 1) / gfx::kRleStripWidth;
    std::vector<uint32_t> offsets(static_cast<size_t>(strips) * static_cast<size_t>(height));
    std::vector<uint8_t> runs;
    // Offsets count from the start of the returned data, so the table's own size is added to each
    // position in the runs.
    const size_t tableBytes = offsets.size() * 4;
    // Without shadows, the shadow marker's value is an ordinary colour index and is stored as a
    // single pixel.
    const auto kindOf = [shadows](uint8_t b) { return b == gfx::kRunMarker ? 1 : shadows && b == gfx::kShadowMarker ? 2 : 0; };
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        int last = width;  // past the last pixel that is not transparent
        while (last > 0 && row[last - 1] == gfx::kRunMarker) --last;
        int x = 0;
        while (x < width) {
            // No run crosses a strip edge, so x lands on a strip's first column exactly and the
            // offset is taken before that column is encoded. In a row with nothing to draw, the
            // first strip's offset is still set here before the loop stops.
            if (x % gfx::kRleStripWidth == 0) {
                offsets[static_cast<size_t>(x / gfx::kRleStripWidth) * static_cast<size_t>(height) + static_cast<size_t>(y)] =
                    static_cast<uint32_t>(tableBytes + runs.size());
            }
            if (x >= last) {
                // The rest of the row is transparent: every later strip starts at the end marker.
                for (int s = x / gfx::kRleStripWidth + 1; s < strips; ++s) {
                    offsets[static_cast<size_t>(s) * static_cast<size_t>(height) + static_cast<size_t>(y)] =
                        static_cast<uint32_t>(tableBytes + runs.size());
                }
                break;
            }
            const int kind = kindOf(row[x]);
            const int stripEnd = std::min(width, (x / gfx::kRleStripWidth + 1) * gfx::kRleStripWidth);
            if (kind == 0) {
                runs.push_back(row[x]);
                ++x;
                continue;
            }
            int n = 0;
            // A transparent count stops one lower, so that it cannot be taken for the second
            // marker of the end-of-row pair.
            const int limit = kind == 1 ? 254 : 255;
            while (x + n < stripEnd && n < limit && kindOf(row[x + n]) == kind) ++n;
            runs.push_back(kind == 1 ? gfx::kRunMarker : gfx::kShadowMarker);
            runs.push_back(static_cast<uint8_t>(n));
            x += n;
        }
        runs.push_back(gfx::kRunMarker);
        runs.push_back(gfx::kRunMarker);
    }
    std::vector<uint8_t> data;
    platform::ByteWriter out(data);
    for (uint32_t offset : offsets) out.u32(offset);
    data.insert(data.end(), runs.begin(), runs.end());
    return data;
}

// Lays out a 4118-byte header and then the run data: two letters, the run data's size, width and
// height, eight palettes of 256 colours and 12 zero bytes. Missing palette entries become 0 and
// surplus ones are dropped, so the header keeps its length. Width and height must fit in 16 signed
// bits.
std::vector<uint8_t> rleFrameFileBytes(int width, int height, const std::vector<uint8_t>& pixels, bool shadows,
                                       const std::vector<uint16_t>& palettes) {
    const std::vector<uint8_t> runData = rleRunData(width, height, pixels, shadows);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.u8('R');
    out.u8(shadows ? 'S' : 'L');
    out.u32(static_cast<uint32_t>(runData.size()));
    out.i16(static_cast<int16_t>(width));
    out.i16(static_cast<int16_t>(height));
    for (size_t i = 0; i < 8 * 256; ++i) out.u16(i < palettes.size() ? palettes[i] : 0);
    for (int i = 0; i < 12; ++i) out.u8(0);
    bytes.insert(bytes.end(), runData.begin(), runData.end());
    return bytes;
}

// The archive must already exist, since the new entries join its image. A failure before the last
// line returns with the file untouched, as the changes are made in memory.
bool addArchiveEntries(const std::string& path, const std::vector<ArchiveEntrySource>& entries) {
    std::vector<uint8_t> bytes;
    core::ArchiveImage image;
    if (!platform::readWholeFile(path, bytes) || !core::parseArchiveImage(std::move(bytes), image)) return false;
    const std::vector<uint8_t> fresh = archiveFileBytes(entries);  // stores the entries as a new archive would
    core::ArchiveImage added;
    if (!core::parseArchiveImage(fresh, added)) return false;
    for (const core::ArchiveEntry& record : added.directory) {
        const std::span<const uint8_t> stored(added.bytes.data() + record.dataOffset, record.dataSize);
        core::archiveAddEntry(image, record, stored);
    }
    return platform::writeFileAtomically(path, image.bytes.data(), image.bytes.size());
}

// --- procedural demo sprites ------------------------------------------------------------------

namespace {

constexpr uint8_t kClear = gfx::kRunMarker;
constexpr uint8_t kShadow = gfx::kShadowMarker;
constexpr int kTeamFirst = 224;  // 15 team colour shades, dark to light
constexpr int kGreyFirst = 216;  // 8 greys, dark to light

// Colour-cube index of 0-5 levels of red, green and blue.
uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// Indexes into the cube: skin, for instance, is 5 * 36 + 4 * 6 + 3 = 207. Levels above 5 would run
// into the range of other colours.
const uint8_t kSkin = cube(5, 4, 3);
const uint8_t kFurDark = cube(2, 1, 0);
const uint8_t kFurLight = cube(3, 2, 1);
const uint8_t kBlood = cube(4, 0, 0);
const uint8_t kEye = cube(0, 0, 0);

// The colours (0xRRGGBB) of the 256 indexes: a 6x6x6 cube, greys, a default blue team ramp and
// greys for the effect indexes.
std::vector<uint32_t> baseColours() {
    // Index 207 splits into levels 5, 4 and 3, and at 51 per level becomes 0xFFCC99. The ranges
    // meet without gaps: cube 0-215, greys 216-223, team ramp 224-238, effect greys 239-254, and
    // 255 on its own.
    std::vector<uint32_t> colours(256, 0);
    for (int i = 0; i < 216; ++i) {
        const uint32_t r = static_cast<uint32_t>(i / 36) * 51, g = static_cast<uint32_t>(i / 6 % 6) * 51, b = static_cast<uint32_t>(i % 6) * 51;
        colours[static_cast<size_t>(i)] = r << 16 | g << 8 | b;
    }
    for (int i = 0; i < 8; ++i) colours[static_cast<size_t>(kGreyFirst + i)] = 0x010101u * static_cast<uint32_t>(40 + i * 30);
    for (int i = 0; i < 15; ++i) {
        const uint32_t v = static_cast<uint32_t>(30 + i * 15);
        colours[static_cast<size_t>(kTeamFirst + i)] = (v / 3) << 16 | (v / 2) << 8 | v;
    }
    for (int i = 239; i < 255; ++i) colours[static_cast<size_t>(i)] = 0x010101u * static_cast<uint32_t>((i - 238) * 15);
    colours[255] = 0xFF00FF;
    return colours;
}

// Eight lighting variants in 5-6-5: day, dusk, the lightning flash, then darker night steps.
std::vector<uint16_t> lightingPalettes(const std::vector<uint32_t>& colours) {
    static const double kLight[8] = {1.0, 0.8, 1.4, 0.7, 0.6, 0.5, 0.45, 0.4};
    std::vector<uint16_t> palettes;
    for (double light : kLight) {
        for (uint32_t c : colours) {
            // Levels are capped at 255, which the 1.4 flash needs: there 204 would become 285 and
            // spill into the neighbouring channel.
            const auto scale = [light](uint32_t v) { return static_cast<uint32_t>(std::min(255.0, v * light)); };
            const uint32_t r = scale(c >> 16 & 0xFF), g = scale(c >> 8 & 0xFF), b = scale(c & 0xFF);
            // 0xFFCC99 at half light is 127, 102, 76, which packs as 15, 25, 9 into 0x7B29.
            palettes.push_back(static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
        }
    }
    return palettes;
}

// A canvas for one frame cell of a picture.
struct Cell {
    std::vector<uint8_t>& pixels;
    int pictureWidth;
    int left, top, size;

    // Coordinates are relative to the cell. Points outside are dropped, so a long weapon or shadow
    // cannot spill into the next frame or the next direction's row.
    void put(int x, int y, uint8_t value) const {
        if (x < 0 || y < 0 || x >= size || y >= size) return;
        pixels[static_cast<size_t>(top + y) * static_cast<size_t>(pictureWidth) + static_cast<size_t>(left + x)] = value;
    }
    uint8_t at(int x, int y) const {
        return pixels[static_cast<size_t>(top + y) * static_cast<size_t>(pictureWidth) + static_cast<size_t>(left + x)];
    }
    // A filled ellipse; shade picks each pixel's colour from its position (-1..1 across).
    template <typename Shade>
    void ellipse(double cx, double cy, double rx, double ry, Shade shade) const {
        // The box is one pixel wider on each side because the casts drop fractions; the test at
        // pixel centres decides. With centre 12 and radius 4, columns 7 to 17 are tried and 8 to
        // 15 are filled on the middle rows. The radii must not be zero.
        for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
            for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) put(x, y, shade(dx, dy));
            }
        }
    }
    void line(double x0, double y0, double x1, double y1, uint8_t value) const {
        // One step more than the longer side keeps neighbouring points less than a pixel apart, so
        // the line has no gaps, and keeps the divisor at 1 or more for a line of no length.
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            put(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t), value);
        }
    }
};

}  // namespace

std::vector<uint16_t> demoLightingPalettes() {
    static const std::vector<uint16_t> palettes = lightingPalettes(baseColours());
    return palettes;
}

namespace {

// The actions of a unit's figure: its sprite's action numbers (7 is the cast of a spell, whose
// event frame carries the spell out).
enum DemoAction { kStand = 0, kWalk = 1, kAttack = 2, kDie = 3, kIdle = 4, kCast = 7 };
constexpr int kDemoActions = 8;
// Indexed by action number. Actions 5 and 6 have no frames, and a count of 0 makes
// demoUnitSpriteEntries skip them. The poses in drawFigure and the frame number in actionRecord
// lean on these counts, so change them together.
constexpr int kFrameCounts[kDemoActions] = {2, 8, 6, 7, 4, 0, 0, 6};

// Facing of direction d (0 north, clockwise in steps of 45 degrees) on the screen.
void facing(int direction, double& fx, double& fy) {
    // Screen y grows downwards, so north comes out as (0, -0.6), east as (1, 0) and south as (0,
    // 0.6).
    const double angle = direction * 3.14159265358979 / 4.0;
    fx = std::sin(angle);
    fy = -std::cos(angle) * 0.6;  // the ground is seen at a slant
}

// One frame: a shadow under the feet, legs, body, head, arm and weapon for a soldier; a
// four-legged body for a creature.
void drawFigure(const Cell& cell, int action, int direction, int frame, int frames, bool creature) {
    // Lengths are fractions of the cell, so one drawing serves both sizes. Later shapes cover
    // earlier ones, which is why the shadow comes first and the weapon last.
    const int s = cell.size;
    double fx = 0, fy = 0;
    facing(direction, fx, fy);
    const double phase = 2.0 * 3.14159265358979 * frame / frames;
    const double cx = s / 2.0, feet = s * 0.78;
    double fall = 0;  // 0 standing .. 1 lying
    // With 7 frames the fall goes from 0 in steps of 0.2 to 1.0 at frame 5, so the last two frames
    // both show the corpse.
    if (action == kDie) fall = std::min(1.0, static_cast<double>(frame) / (frames - 2));
    cell.ellipse(cx, feet, s * 0.26, s * 0.09, [](double, double) { return kShadow; });

    const auto bodyShade = [creature](double dx, double dy) {
        // Lit from the upper left. The cap at 0.999 keeps the shade at 14 or less, inside the team
        // ramp of 15.
        const double light = std::clamp(0.55 - 0.35 * dx - 0.25 * dy, 0.0, 0.999);
        if (creature) return light > 0.5 ? kFurLight : kFurDark;
        return static_cast<uint8_t>(kTeamFirst + static_cast<int>(light * 15));
    };
    if (fall >= 1.0) {  // the corpse
        cell.ellipse(cx, feet - s * 0.05, s * 0.28, s * 0.1, bodyShade);
        cell.ellipse(cx + fx * s * 0.3, feet - s * 0.05, s * 0.08, s * 0.07, [creature](double, double) { return creature ? kFurDark : kSkin; });
        cell.ellipse(cx - s * 0.1, feet + s * 0.04, s * 0.1, s * 0.04, [](double, double) { return kBlood; });
        return;
    }
    const double stride = action == kWalk ? std::sin(phase) * s * 0.1 : 0.0;
    // The absolute value lifts a walker twice per cycle, once for each step.
    const double bob = action == kIdle ? std::sin(phase) * s * 0.03 : action == kWalk ? std::fabs(std::sin(phase)) * s * 0.03 : 0.0;
    const double height = 1.0 - 0.6 * fall;
    const double hip = feet - s * 0.28 * height - bob;
    if (creature) {
        const double bodyY = feet - s * 0.22 * height - bob;
        for (int leg = 0; leg < 4; ++leg) {
            // Legs 0 and 1 are the front pair, 2 and 3 the rear; odd and even legs lie on opposite
            // sides and swing against each other.
            const double along = (leg < 2 ? 0.18 : -0.18) * s;
            const double side = (leg % 2 ? 0.07 : -0.07) * s;
            const double swing = (leg % 2 ? stride : -stride) * 0.6;
            const double lx = cx + fx * (along + swing) - fy * side, ly = bodyY + fy * along * 0.5 + side * 0.3;
            cell.line(lx, ly, lx + fx * swing * 0.3, feet - side * 0.3, kFurDark);
        }
        cell.ellipse(cx, bodyY, s * (0.12 + 0.14 * std::fabs(fx)), s * 0.11 * height, bodyShade);
        // Half the phase gives one push forward and back; over 6 frames it is furthest at frame 3,
        // the number actionRecord stores in figureValueD.
        const double reach = action == kAttack || action == kCast ? std::sin(phase / 2) * s * 0.08 : 0.0;
        const double hx = cx + fx * (s * 0.24 + reach), hy = bodyY - s * 0.07 * height + fy * s * 0.2;
        cell.ellipse(hx, hy, s * 0.09, s * 0.075, bodyShade);
        cell.put(static_cast<int>(hx + fx * s * 0.05), static_cast<int>(hy - s * 0.02), kEye);
        return;
    }
    // Legs, body, head.
    for (int leg = -1; leg <= 1; leg += 2) {
        const double lx = cx + leg * s * 0.06 * std::fabs(fy / 0.6 + 0.01) + leg * s * 0.03;
        cell.line(lx, hip, lx + fx * stride * leg, feet - 1, static_cast<uint8_t>(kGreyFirst + 1));
    }
    const double shoulders = hip - s * 0.22 * height;
    cell.ellipse(cx, (hip + shoulders) / 2, s * 0.1, (hip - shoulders) / 2 + 1, bodyShade);
    const double headY = shoulders - s * 0.08 * height;
    cell.ellipse(cx + fx * s * 0.02, headY, s * 0.07, s * 0.07, [](double dx, double) { return dx > 0.4 ? cube(4, 3, 2) : kSkin; });
    if (fy < 0.3) cell.put(static_cast<int>(cx + fx * s * 0.05), static_cast<int>(headY), kEye);
    // The weapon arm: swings through the attack, sways when idle.
    double swing = 0.3;
    // Swing is an angle in radians that lifts the weapon's tip when positive. Dividing by frames -
    // 1 lets the last frame reach the end: over 6 frames it climbs from -0.8 to 1.2.
    if (action == kAttack) swing = -0.8 + 2.0 * frame / (frames - 1);
    if (action == kIdle) swing = 0.3 + 0.2 * std::sin(phase);
    if (action == kCast) swing = 0.3 + 1.2 * std::sin(3.14159265358979 * frame / (frames - 1));  // raised to the sky
    const double handX = cx + fx * s * 0.14, handY = shoulders + s * 0.08;
    const double tipX = handX + fx * s * 0.22 * std::cos(swing) , tipY = handY - s * 0.22 * std::sin(swing) + fy * s * 0.1;
    cell.line(cx, shoulders + 2, handX, handY, kSkin);
    cell.line(handX, handY, tipX, tipY, static_cast<uint8_t>(kGreyFirst + 6));
    // A glint on the blade through the first effect range (drawn lighter where lighting is on).
    if (action == kAttack && frame == frames / 2) cell.put(static_cast<int>(tipX), static_cast<int>(tipY), 247);
}

// One row per direction and one column per frame, each a square cell. The picture starts fully
// transparent, since drawFigure touches only the pixels of its shapes.
std::vector<uint8_t> actionPicture(int action, int size, bool creature) {
    const int frames = kFrameCounts[action];
    const int width = frames * size, height = 8 * size;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kClear);
    for (int direction = 0; direction < 8; ++direction) {
        for (int frame = 0; frame < frames; ++frame) {
            drawFigure(Cell{pixels, width, frame * size, direction * size, size}, action, direction, frame, frames, creature);
        }
    }
    return pixels;
}

// The health marker round a unit: size class 0 (44 x 33) for the small figures and 1 (65 x 49)
// for the large ones, its box centred on the figure, whose middle lies 0.3 of the cell above the
// hot spot at the feet.
constexpr int kMarkerWidths[2] = {44, 65}, kMarkerHeights[2] = {33, 49};

// A 40-pixel cell gets hot spot (20, 30) and marker (22, 28), the 28 being 33 / 2 = 16 plus 12. A
// 56-pixel cell gets (28, 42) and (32, 40). The divisions drop fractions.
gfx::AniActionRecord actionRecord(int action, int size) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = static_cast<uint8_t>(kFrameCounts[action]);
    r.defaultMode1 = 1;  // shadows
    r.hotSpotX = static_cast<int16_t>(size / 2);
    r.hotSpotY = static_cast<int16_t>(size * 3 / 4);
    r.frameWidth = r.frameHeight = static_cast<int16_t>(size);
    if (action == kAttack || action == kCast) r.figureValueD = 3;  // the blow lands, the spell goes (word 12)
    const int marker = size >= 56 ? 1 : 0;
    r.markerX = static_cast<int16_t>(kMarkerWidths[marker] / 2);
    r.markerY = static_cast<int16_t>(kMarkerHeights[marker] / 2 + size * 3 / 10);
    r.sizeClass = static_cast<int16_t>(marker);
    return r;
}

}  // namespace

// Returns the ANI first, then a picture for each action that has frames, then the picture sheet.
// The header is filled while the pictures are made, so its bytes can only be written at the end,
// and the entry is then put in front.
std::vector<ArchiveEntrySource> demoUnitSpriteEntries(const std::string& code, int sizeClass, bool creature) {
    const int size = sizeClass >= 2 ? 56 : 40;
    static const std::vector<uint32_t> colours = baseColours();
    static const std::vector<uint16_t> palettes = lightingPalettes(colours);
    gfx::AniHeader header;
    std::vector<ArchiveEntrySource> entries;
    for (int action = 0; action < kDemoActions; ++action) {
        if (kFrameCounts[action] == 0) continue;
        header.actions[action] = actionRecord(action, size);
        std::vector<uint8_t> pixels = actionPicture(action, size, creature);
        const int frames = kFrameCounts[action];
        ArchiveEntrySource entry;
        // The standing creature is the one picture stored as a bitmap, under the bare code without
        // an action suffix; it carries the unlit base colours instead of the eight palettes.
        if (creature && action == kStand) {
            // Bitmaps have no shadow runs: the shadow becomes the darkest shadow level.
            std::replace(pixels.begin(), pixels.end(), kShadow, static_cast<uint8_t>(254));
            entry.name = code + ".BMP";
            entry.data = bitmap8Bytes(frames * size, 8 * size, colours, pixels);
        } else {
            entry.name = code + gfx::actionSuffix(action) + ".RLE";
            entry.data = rleFrameFileBytes(frames * size, 8 * size, pixels, true, palettes);
        }
        entry.verify = false;
        entries.push_back(std::move(entry));
    }
    // The picture sheet: the unit facing the viewer (row 4 of its standing picture).
    header.actions[kPictureSheetAction] = pictureSheetRecord();
    // The standing picture is drawn anew, because the loop's copy is gone and, for a creature, had
    // its shadows replaced. The offset 4 * size selects the row facing south, at frame 0.
    ArchiveEntrySource sheet{code + gfx::actionSuffix(kPictureSheetAction) + ".RLE",
                             rleFrameFileBytes(kPictureSheetWidth, kPictureSheetHeight,
                                               pictureSheetPixels(actionPicture(kStand, size, creature), kFrameCounts[kStand] * size,
                                                                  size, 0, 4 * size),
                                               false, palettes)};
    sheet.verify = false;
    entries.push_back(std::move(sheet));
    ArchiveEntrySource ani;
    ani.name = code + ".ANI";
    ani.data = aniHeaderBytes(header);
    ani.verify = false;
    entries.insert(entries.begin(), std::move(ani));
    return entries;
}

namespace {

constexpr int kMissileCell = 24;
constexpr int kMissileFrames = 6;  // the head and five tail images
constexpr int kMissileDirections = 16;

// The screen angle of missile direction d (0 north, clockwise; 8 + k halfway after k).
double missileAngle(int d) { return (d < 8 ? d * 45.0 : (d - 8) * 45.0 + 22.5) * 3.14159265358979 / 180.0; }

// Only action 0 is filled in; the other records keep their defaults. The picture is written
// without shadow runs.
std::vector<ArchiveEntrySource> spriteFiles(const std::string& code, const gfx::AniActionRecord& record,
                                            int width, int height, const std::vector<uint8_t>& pixels) {
    static const std::vector<uint16_t> palettes = lightingPalettes(baseColours());
    gfx::AniHeader header;
    header.actions[0] = record;
    ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
    ArchiveEntrySource picture{code + ".RLE", rleFrameFileBytes(width, height, pixels, false, palettes)};
    ani.verify = picture.verify = false;
    return {std::move(ani), std::move(picture)};
}

gfx::AniActionRecord effectRecord(int frames, int size) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = static_cast<uint8_t>(frames);
    r.hotSpotX = r.hotSpotY = static_cast<int16_t>(size / 2);
    r.frameWidth = r.frameHeight = static_cast<int16_t>(size);
    return r;
}

}  // namespace

// Draws 16 rows of 6 cells, 144 x 384 pixels: rows 0-7 are the main directions and rows 8-15 the
// ones between, so row 11 points to 157.5 degrees. "EMS0" gets a round stone, any other code an
// arrow; the tail images are the same for both.
std::vector<ArchiveEntrySource> demoMissileSpriteEntries(const std::string& code) {
    const bool stone = code == "EMS0";
    const int width = kMissileFrames * kMissileCell, height = kMissileDirections * kMissileCell;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kClear);
    const double c = kMissileCell / 2.0;
    for (int d = 0; d < kMissileDirections; ++d) {
        // Rounded, so that a straight flight draws along one pixel row or column.
        const double ax = std::round(std::sin(missileAngle(d)) * 1000) / 1000;
        // Without the rounding, a sine or cosine of nearly 0 could put a point just below 12, and
        // the cast would drop it to 11. The minus sign turns north upwards on the screen.
        const double ay = -std::round(std::cos(missileAngle(d)) * 1000) / 1000;
        for (int frame = 0; frame < kMissileFrames; ++frame) {
            const Cell cell{pixels, width, frame * kMissileCell, d * kMissileCell, kMissileCell};
            if (frame == 0 && stone) {
                cell.ellipse(c, c, 4, 4, [](double dx, double dy) { return dx + dy < 0 ? cube(3, 3, 3) : cube(2, 2, 2); });
            } else if (frame == 0) {
                cell.line(c - ax * 9, c - ay * 9, c + ax * 8, c + ay * 8, cube(3, 2, 1));  // the shaft
                cell.line(c + ax * 8, c + ay * 8, c + ax * 10, c + ay * 10, cube(4, 4, 4));  // the head
                // (-ay, ax) is the flight direction turned by a right angle; two pixels along it
                // and against it give the two feathers.
                cell.line(c - ax * 9 - ay * 2, c - ay * 9 + ax * 2, c - ax * 7, c - ay * 7, cube(5, 5, 5));
                cell.line(c - ax * 9 + ay * 2, c - ay * 9 - ax * 2, c - ax * 7, c - ay * 7, cube(5, 5, 5));
            } else {
                // Tail images: a streak that shortens and darkens with age.
                const double length = 7.0 - frame;
                // Frame 1 reaches 6 pixels to each side in grey 222, frame 5 only 2 in grey 218.
                const uint8_t grey = static_cast<uint8_t>(kGreyFirst + std::max(0, 7 - frame));
                cell.line(c - ax * length, c - ay * length, c + ax * length, c + ay * length, grey);
            }
        }
    }
    return spriteFiles(code, effectRecord(kMissileFrames, kMissileCell), width, height, pixels);
}

// "EMX1" gets 8 frames of 48 pixels, any other code 6 of 24, in a single row because the picture
// does not depend on a direction.
std::vector<ArchiveEntrySource> demoImpactSpriteEntries(const std::string& code) {
    const bool blast = code == "EMX1";
    const int frames = blast ? 8 : 6, size = blast ? 48 : 24;
    const int width = frames * size;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(size), kClear);
    for (int frame = 0; frame < frames; ++frame) {
        const Cell cell{pixels, width, frame * size, 0, size};
        // Counting from frame + 1 gives the first frame a radius above zero, which the ellipse
        // divides by; the last reaches 0.45 of the cell.
        const double grow = static_cast<double>(frame + 1) / frames;
        const double r = size * 0.45 * grow;
        // Integer steps: over 6 frames the heat is 5, 5, 4, 3, 2, 1. At 5 the rim is cube(5, 4,
        // 0), at 1 it is pure red.
        const int heat = std::max(0, 5 - frame * 5 / frames);
        cell.ellipse(size / 2.0, size / 2.0, r, r * 0.8, [heat](double dx, double dy) {
            const double d = dx * dx + dy * dy;
            return d < 0.3 ? cube(5, 5, std::min(heat, 3)) : cube(5, std::max(heat - 1, 0), 0);
        });
    }
    return spriteFiles(code, effectRecord(frames, size), width, size, pixels);
}

// Each unit is its code, its size class and whether it is a creature; class 2 gives 56-pixel
// cells, class 1 gives 40. The table lives as long as the program, so the reference stays valid.
const std::vector<DemoSideSprites>& demoSideSprites() {
    // The demo's units by side archive (the codes of the demo game data's Army.cfg).
    static const std::vector<DemoSideSprites> sides = {
        {"Humans.xcr",
         {{"AHWK", 1, false}, {"AHFM", 1, false}, {"AHAR", 1, false}, {"AHHX", 2, false}, {"ABBX", 1, false},
          {"AUIX", 1, false}, {"AUJX", 1, false}, {"AHGW", 1, false}, {"ATHX", 1, false}}},
        {"Dwarves.xcr", {{"ADWK", 1, false}, {"ADFM", 1, false}, {"ADAR", 1, false}, {"ADHX", 2, false}, {"ATDX", 1, false}}},
        {"Neutral.xcr", {{"ANWF", 1, true}, {"ANBR", 2, true}, {"ANWR", 1, true}, {"ANSP", 1, true}, {"ATSX", 1, true}}},
    };
    return sides;
}

// The side archives must already be in Assets/Sides. After one fails, the later ones are left
// alone, while those before it keep their new entries.
bool writeDemoSprites(const std::string& installFolder) {
    const std::vector<DemoSideSprites>& sides = demoSideSprites();
    bool ok = true;
    for (const DemoSideSprites& side : sides) {
        std::vector<ArchiveEntrySource> entries;
        for (const DemoSideSprites::Unit& unit : side.units) {
            std::vector<ArchiveEntrySource> files = demoUnitSpriteEntries(unit.code, unit.sizeClass, unit.creature);
            std::move(files.begin(), files.end(), std::back_inserter(entries));
        }
        ok = ok && addArchiveEntries(installFolder + "/Assets/Sides/" + side.archive, entries);
    }
    return ok;
}

}  // namespace datakit
