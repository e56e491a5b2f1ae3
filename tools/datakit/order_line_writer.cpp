// The order lines' marker sprite and order icons, drawn procedurally.
#include "datakit/order_line_writer.h"

#include "datakit/health_marker_writer.h"
#include "datakit/hero_info_writer.h"
#include "datakit/image_writers.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace datakit {

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr int kMarkerSize = 32;
constexpr int kIcon = 32;
constexpr int kIconColumns[3] = {392, 424, 456};
constexpr int kIconRows[3] = {491, 523, 555};

// The marker: a pole with a flag in the team colours (palette indexes 224-238, light at the
// top) standing on a dark ring; its hot spot at the foot of the pole.
std::vector<uint8_t> markerPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kMarkerSize * kMarkerSize), gfx::kRunMarker);
    const auto at = [&](int x, int y) -> uint8_t& { return pixels[static_cast<size_t>(y * kMarkerSize + x)]; };
    for (int y = 0; y < kMarkerSize; ++y) {
        for (int x = 0; x < kMarkerSize; ++x) {
            // The ring: an ellipse around the foot (16, 26).
            const double dx = (x - 15.5) / 10.0, dy = (y - 25.5) / 4.0;
            const double d = dx * dx + dy * dy;
            if (d <= 1.0 && d >= 0.55) at(x, y) = 16;  // a dark grey of the colour cube
        }
    }
    for (int y = 2; y <= 26; ++y) at(15, y) = at(16, y) = 43;  // the pole, light grey
    for (int y = 3; y < 14; ++y)
        for (int x = 17; x < 17 + (14 - y) + 4 && x < kMarkerSize; ++x)
            at(x, y) = static_cast<uint8_t>(224 + std::min(14, (y - 3) + (x - 17) / 3));
    return pixels;
}

void fillCircle(std::vector<uint32_t>& rgb, int cx, int cy, double inner, double outer, uint32_t colour) {
    for (int y = cy - kIcon / 2; y < cy + kIcon / 2; ++y)
        for (int x = cx - kIcon / 2; x < cx + kIcon / 2; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= inner && d <= outer) rgb[static_cast<size_t>(y * kOrderIconsWidth + x)] = colour;
        }
}

void fillRect(std::vector<uint32_t>& rgb, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) rgb[static_cast<size_t>(y * kOrderIconsWidth + x)] = colour;
}

// One icon, centred in its 32 x 32 cell, at pulse step 0-2 (larger and brighter each step).
void drawIcon(std::vector<uint32_t>& rgb, int column, int step) {
    const int left = kIconColumns[column], top = kIconRows[step];
    const int cx = left + kIcon / 2, cy = top + kIcon / 2;
    const int reach = 8 + 3 * step;  // 8, 11, 14 pixels from the centre
    const uint32_t bright[3] = {0xA02020, 0xD03030, 0xFF4040};
    const uint32_t cyan[3] = {0x209090, 0x30C0C0, 0x50F0F0};
    switch (column) {
    case 0:  // a target: a ring and a cross
        fillCircle(rgb, cx, cy, reach - 2.0, reach, bright[step]);
        fillRect(rgb, cx - reach, cy - 1, 2 * reach, 2, bright[step]);
        fillRect(rgb, cx - 1, cy - reach, 2, 2 * reach, bright[step]);
        break;
    case 1:  // a conversion star: a diamond with a light core
        for (int y = -reach; y < reach; ++y)
            for (int x = -reach; x < reach; ++x)
                if (std::abs(2 * x + 1) + std::abs(2 * y + 1) <= 2 * reach)
                    rgb[static_cast<size_t>((cy + y) * kOrderIconsWidth + cx + x)] =
                        std::abs(2 * x + 1) + std::abs(2 * y + 1) <= reach ? 0xF0F0F0 : cyan[step];
        break;
    default:  // unloading: an arrow pointing down onto a bar
        fillRect(rgb, cx - 2, cy - reach, 4, reach, cyan[step]);
        for (int y = 0; y < reach / 2 + 2; ++y) fillRect(rgb, cx - (reach / 2 + 2 - y), cy + y - 2, 2 * (reach / 2 + 2 - y), 1, cyan[step]);
        fillRect(rgb, cx - reach, cy + reach - 2, 2 * reach, 2, 0xF0F0F0);
        break;
    }
}

// The health gauge: step s (0 full, 15 empty) a 44 x 7 bar at (97, 7 s), green over the part
// still standing and dark red over the rest.
void drawHealthGauge(std::vector<uint32_t>& rgb) {
    for (int step = 0; step < 16; ++step) {
        const int full = 42 - 42 * step / 15;
        fillRect(rgb, 97, 7 * step, 44, 7, 0x101010);
        fillRect(rgb, 98, 7 * step + 1, 42, 5, 0x601818);
        fillRect(rgb, 98, 7 * step + 1, full, 5, 0x30C040);
    }
}

// One badge frame: an edge in the veteran's gold or plain grey, reddening with the damage step
// (0-7), clear inside, so the unit's sprite shows through.
void drawBadgeFrame(std::vector<uint32_t>& rgb, int x, int y, int w, int h, bool veteran, int step) {
    const uint32_t edge = veteran ? 0xE0B040 : 0xA0A0A0;
    const uint32_t damage = static_cast<uint32_t>(0x20 + 0x1C * step) << 16 | 0x2020;
    fillRect(rgb, x, y, w, h, edge);
    fillRect(rgb, x + 2, y + 2, w - 4, h - 4, damage);
    fillRect(rgb, x + 3, y + 3, w - 6, h - 6, kKey);
}

void drawBadges(std::vector<uint32_t>& rgb) {
    constexpr int kTop = 491;
    for (int veteran = 0; veteran < 2; ++veteran) {
        for (int half = 0; half < 8; ++half) {  // the damage step halved, 0-7
            drawBadgeFrame(rgb, 28 * veteran, kTop + 28 * half, 28, 28, veteran, half);
            drawBadgeFrame(rgb, 28 * (half / 4 + 2 * veteran + 2), kTop + 56 * (half % 4), 28, 56, veteran, half);
            drawBadgeFrame(rgb, 56 * (half / 4) + 112 * veteran + 168, kTop + 56 * (half % 4), 56, 56, veteran, half);
        }
    }
}

// The waiting production picture: eight frames of an hourglass whose sand runs down.
void drawWaitingFrames(std::vector<uint32_t>& rgb) {
    for (int frame = 0; frame < 8; ++frame) {
        const int x = 392 + 32 * frame, y = 619;
        fillRect(rgb, x, y, 32, 50, 0x202838);
        fillRect(rgb, x + 6, y + 4, 20, 2, 0xC0A060);
        fillRect(rgb, x + 6, y + 44, 20, 2, 0xC0A060);
        fillRect(rgb, x + 8, y + 8, 16, 16 - 2 * frame, 0xE0C060);     // the sand above
        fillRect(rgb, x + 8, y + 42 - 2 * frame, 16, 2 * frame, 0xE0C060);  // and below
        fillRect(rgb, x + 15, y + 24, 2, 18 - 2 * frame, 0xE0C060);
    }
}

}  // namespace

std::vector<ArchiveEntrySource> demoOrderMarkerSpriteEntries(const std::string& code) {
    if (code != "EMRK") return {};
    gfx::AniHeader header;
    gfx::AniActionRecord& r = header.actions[0];
    r.present = 1;
    r.frameCount = 1;
    r.hotSpotX = 16;
    r.hotSpotY = 26;
    r.frameWidth = r.frameHeight = kMarkerSize;
    ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
    ArchiveEntrySource picture{code + ".RLE", rleFrameFileBytes(kMarkerSize, kMarkerSize, markerPixels(), false, demoLightingPalettes())};
    ani.verify = picture.verify = false;
    return {std::move(ani), std::move(picture)};
}

const std::vector<std::string>& demoOrderMarkerSpriteCodes() {
    static const std::vector<std::string> codes = {"EMRK"};
    return codes;
}

CatalogueGraphic orderIconsGraphic(const std::string& archive) {
    return keyedPictureGraphic(kOrderIconsGraphic, "Badges and order icons", archive, "OrderIcons.bmp", kOrderIconsWidth,
                               kOrderIconsHeight);
}

std::vector<uint32_t> orderIconsPixels() {
    std::vector<uint32_t> rgb(static_cast<size_t>(kOrderIconsWidth * kOrderIconsHeight), kKey);
    for (int column = 0; column < 3; ++column)
        for (int step = 0; step < 3; ++step) drawIcon(rgb, column, step);
    drawHealthGauge(rgb);
    drawHealthMarkerPieces(rgb, kOrderIconsWidth);
    drawBadges(rgb);
    drawWaitingFrames(rgb);
    drawRankMedals(rgb, kOrderIconsWidth);
    drawInventorySheetPieces(rgb, kOrderIconsWidth);
    return rgb;
}

ArchiveEntrySource orderIconsPicture() {
    ArchiveEntrySource entry{"OrderIcons.bmp", bitmap24Bytes(kOrderIconsWidth, kOrderIconsHeight, orderIconsPixels())};
    entry.verify = false;
    return entry;
}

}  // namespace datakit
