// Procedural pictures of the production and repair windows: grey panels with sunken cells, a
// tick and an hourglass bar over the entries, and coloured option pictures in two rows.
#include "datakit/production_window_writer.h"

#include <utility>

#include "datakit/frame_strip.h"
#include "datakit/image_writers.h"
#include "datakit/popup_sprite_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"

namespace datakit {
namespace {

constexpr uint8_t kPanel = kPopupPanelIndex, kRim = kPopupRimIndex;
constexpr uint8_t kRimDark = 218, kMark = 180, kBusy = 72;

// The bottom and right edges are drawn last, so they also own the top right and bottom left
// corners. The far coordinates are exclusive: a 610 wide panel has its dark right edge in columns
// 608 and 609.
void panel(const Plot& plot, int width, int height) {
    fillRect(plot, 0, 0, width, height, kPanel);
    fillRect(plot, 0, 0, width, 2, kRim);
    fillRect(plot, 0, 0, 2, height, kRim);
    fillRect(plot, 0, height - 2, width, height, kRimDark);
    fillRect(plot, width - 2, 0, width, height, kRimDark);
}

FrameStrip productionBackground() {
    FrameStrip sheet(610, 450, 1);
    sheet.draw(0, [](const Plot& plot) {
        panel(plot, 610, 450);
        // Cells advance by 107 pixels but fill only 105, so a two-pixel line of panel shows
        // between neighbours. Cell 8 starts the third row: x = 95 + 107 * 0 = 95, y = 58 + 107 * 2
        // = 272.
        for (int i = 0; i < 9; ++i) {
            const int x = 95 + 107 * (i % 4), y = 58 + 107 * (i / 4);
            fillRect(plot, x + 1, y + 1, x + 106, y + 106, static_cast<uint8_t>(kProductionCellIndex));
        }
    });
    return sheet;
}

// Frame 0 a tick in the top right corner, 1 empty, 2 a bar across the top.
FrameStrip entryOverlays() {
    FrameStrip sheet(107, 107, 3);
    sheet.draw(0, [](const Plot& plot) {
        // The short stroke runs down from (80, 12) to (87, 19), the long one climbs from (88, 19)
        // to (95, 5). The long stroke rises two pixels a step, which 2 x 2 blocks just cover
        // without gaps.
        for (int i = 0; i < 8; ++i) {
            fillRect(plot, 80 + i, 12 + i, 82 + i, 14 + i, kMark);
            fillRect(plot, 88 + i, 19 - i * 2, 90 + i, 21 - i * 2, kMark);
        }
    });
    sheet.draw(2, [](const Plot& plot) { fillRect(plot, 4, 4, 103, 12, kBusy); });
    return sheet;
}

FrameStrip repairBackground() {
    FrameStrip sheet(450, 431, 1);
    sheet.draw(0, [](const Plot& plot) {
        panel(plot, 450, 431);
        fillRect(plot, 20, 50, 430, 51, kRimDark);
        fillRect(plot, 200, 340, 400, 366, static_cast<uint8_t>(kProductionCellIndex));  // hit points and time
    });
    return sheet;
}

// Two rows of two columns in one picture: the frame height is a row's.
std::vector<ArchiveEntrySource> optionPictures(const std::string& code) {
    constexpr int kWidth = 275, kHeight = 121;
    // Each frame is one column and holds both rows stacked, so it is drawn at twice the row
    // height; row 1 starts at y 121.
    FrameStrip sheet(kWidth, 2 * kHeight, 2);
    for (int column = 0; column < 2; ++column) {
        sheet.draw(column, [&](const Plot& plot) {
            for (int row = 0; row < 2; ++row) {
                const int top = row * kHeight;
                fillRect(plot, 0, top, kWidth, top + kHeight, kRimDark);
                fillRect(plot, 3, top + 3, 130, top + kHeight - 3, static_cast<uint8_t>(kRepairOptionFill[row][column]));
            }
        });
    }
    std::vector<ArchiveEntrySource> out = sheet.entries(code);
    gfx::AniHeader header;
    gfx::AniActionRecord& r = header.actions[0];
    r.present = 1;
    r.frameCount = 2;
    r.frameWidth = kWidth;
    r.frameHeight = kHeight;
    // The sheet was built with frames 242 high, so its header is replaced by one that gives a
    // frame the height of a single row. This relies on the first entry being the .ANI and leaves
    // the picture entry as it is.
    out[0].data = aniHeaderBytes(header);
    return out;
}

}  // namespace

std::map<int, std::string> productionWindowGameTexts(bool) {
    return {{322, "Repair"}, {323, "Normal repair"}, {324, "Fast repair"}};
}

std::vector<CatalogueGraphic> productionWindowGraphics(const std::string& archive) {
    // The size given here has to match the w and h of productionWindowPictures, 1440 x 180 with 16
    // columns, and both use the same image name.
    return {keyedPictureGraphic(465, "Research pictures", archive, kResearchPictureImage, 90 * kResearchPictureColumns, 180)};
}

// Each picture a framed square whose shade steps with its column; the lower row darker.
std::vector<ArchiveEntrySource> productionWindowPictures() {
    constexpr int w = 90 * kResearchPictureColumns, h = 180;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h, 0x000000);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x % 90, cy = y % 90;
            if (cx < 6 || cx >= 84 || cy < 6 || cy >= 84) continue;  // the colour key around
            // The step is added to the top colour byte, which starts at 0x30: column 15 adds 120
            // and gives 0xA8. Beyond 26 columns the sum would no longer fit that byte. The lower
            // row ignores the step and has one shade throughout.
            const uint32_t step = static_cast<uint32_t>(x / 90) * 8;
            rgb[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = y < 90 ? 0x3070A0 + (step << 16) : 0x303848;
        }
    }
    return {ArchiveEntrySource{kResearchPictureImage, bitmap24Bytes(w, h, rgb)}};
}

const std::vector<std::string>& productionWindowSpriteCodes() {
    static const std::vector<std::string> codes = {"EMDP", "EMDT", "EMDR", "EMDF"};
    return codes;
}

// A code added to the list above needs a branch here too, or it yields no entries.
std::vector<ArchiveEntrySource> productionWindowSpriteEntries(const std::string& code) {
    if (code == "EMDP") return productionBackground().entries(code);
    if (code == "EMDT") return entryOverlays().entries(code);
    if (code == "EMDR") return repairBackground().entries(code);
    if (code == "EMDF") return optionPictures(code);
    return {};
}

}  // namespace datakit
