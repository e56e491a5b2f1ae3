// Procedural popup graphics: grey panels with a light rim, darker wells where the choice window's
// options stand, and a red close button with a cross.
#include "datakit/popup_sprite_writer.h"

#include "datakit/frame_strip.h"

#include <algorithm>

namespace datakit {
namespace {

constexpr uint8_t kPanel = kPopupPanelIndex, kRim = kPopupRimIndex, kWell = kPopupWellIndex;
constexpr uint8_t kRimDark = 218, kInk = 223;

// A panel with a two-pixel rim, lighter on the top and left edges.
void panel(const Plot& plot, int width, int height) {
    fillRect(plot, 0, 0, width, height, kPanel);
    fillRect(plot, 0, 0, width, 2, kRim);
    fillRect(plot, 0, 0, 2, height, kRim);
    fillRect(plot, 0, height - 2, width, height, kRimDark);
    fillRect(plot, width - 2, 0, width, height, kRimDark);
}

// A sunken box: dark inside, the light edge at the bottom and right.
void well(const Plot& plot, int x, int y, int width, int height) {
    fillRect(plot, x, y, x + width, y + height, kWell);
    fillRect(plot, x, y + height - 1, x + width, y + height, kRim);
    fillRect(plot, x + width - 1, y, x + width, y + height, kRim);
}

FrameStrip choiceBackground() {
    FrameStrip sheet(370, 431, 1);
    sheet.draw(0, [](const Plot& plot) {
        panel(plot, 370, 431);
        well(plot, 20, 14, 330, 30);  // the title
        for (int i = 0; i < 4; ++i) well(plot, i % 2 ? 185 : 86, i < 2 ? 68 : 167, 91, 91);
        well(plot, 40, 288, 290, 26);   // the hovered option's name
        well(plot, 161, 367, 34, 34);   // under the close button
    });
    return sheet;
}

// Three looks of a button with a face colour each and, for the close button, a cross; the pressed
// look shifts the content one pixel down and right.
FrameStrip button(int width, int height, bool cross) {
    FrameStrip sheet(width, height, 3);
    for (int look = 0; look < 3; ++look) {
        sheet.draw(look, [&](const Plot& plot) {
            const int shift = look == 2 ? 1 : 0;
            fillRect(plot, 0, 0, width, height, look == 2 ? kRimDark : kRim);
            fillRect(plot, 2 + shift, 2 + shift, width - 2 + shift, height - 2 + shift, static_cast<uint8_t>(kCloseButtonFill[look]));
            if (!cross) {
                // A light line along the top: the label below it has the face to itself.
                fillRect(plot, 10 + shift, 5 + shift, width - 10 + shift, 6 + shift, kInk);
                return;
            }
            for (int i = 8; i < width - 8; ++i) {
                plot(i + shift, i + shift, kInk);
                plot(i + 1 + shift, i + shift, kInk);
                plot(width - 1 - i + shift, i + shift, kInk);
                plot(width - 2 - i + shift, i + shift, kInk);
            }
        });
    }
    return sheet;
}

FrameStrip plainPanel(int width, int height) {
    FrameStrip sheet(width, height, 1);
    sheet.draw(0, [&](const Plot& plot) {
        panel(plot, width, height);
        fillRect(plot, 20, 40, width - 20, 41, kRimDark);  // under the title
    });
    return sheet;
}

// The saved game, quest and tutorial windows: a panel with a well where the thumbnail or the
// picture stands.
FrameStrip pictureWindow(int width, int height, int wellX, int wellY, int wellWidth, int wellHeight) {
    FrameStrip sheet(width, height, 1);
    sheet.draw(0, [=](const Plot& plot) {
        panel(plot, width, height);
        well(plot, wellX - 2, wellY - 2, wellWidth + 4, wellHeight + 4);
    });
    return sheet;
}

// An end picture: a field of one colour in a rim.
FrameStrip endPicture(int width, int height, uint8_t field) {
    FrameStrip sheet(width, height, 1);
    sheet.draw(0, [=](const Plot& plot) {
        panel(plot, width, height);
        fillRect(plot, 6, 6, width - 6, height - 6, field);
    });
    return sheet;
}

// A triangle pointing left (direction -1) or right (1) inside a box, its base on the far edge.
void arrow(const Plot& plot, int left, int top, int width, int height, int direction, uint8_t value) {
    for (int y = 0; y < height; ++y) {
        const int length = std::min(y, height - 1 - y) * 2 * width / height;  // widest in the middle row
        const int from = direction < 0 ? left + width - length : left;
        for (int i = 0; i < length; ++i) plot(from + i, top + y, value);
    }
}

// The spell book: a leather cover, two parchment pages with a spine between them, wells under
// the spell rows (leather, so that the names read on them), the school arrows and the wells of the
// mana and the school level.
FrameStrip spellBook() {
    constexpr uint8_t kLeather = 78, kSpine = 42, kArrow = 121, kRowWell = kLeather;
    FrameStrip sheet(613, 445, 1);
    sheet.draw(0, [](const Plot& plot) {
        fillRect(plot, 0, 0, 613, 445, kLeather);
        fillRect(plot, 14, 10, 299, 435, kSpellBookPageIndex);
        fillRect(plot, 314, 10, 599, 435, kSpellBookPageIndex);
        fillRect(plot, 299, 6, 314, 439, kSpine);
        for (int r = 0; r < 10; ++r) fillRect(plot, 45, 101 + 23 * r, 269, 101 + 23 * r + 21, kRowWell);
        fillRect(plot, 51, 20, 121, 82, kRowWell);
        fillRect(plot, 479, 19, 549, 81, kRowWell);
        arrow(plot, 61, 26, 50, 50, -1, kArrow);
        arrow(plot, 489, 25, 50, 50, 1, kArrow);
        well(plot, 98, 358, 120, 52);
        well(plot, 372, 358, 120, 52);
        well(plot, 284, 378, 38, 38);  // under the close button
    });
    return sheet;
}

FrameStrip spellIcons() {
    constexpr int n = kSpellIconSize;
    FrameStrip sheet(n, n, kSpellIconFrames);
    for (int k = 0; k < kSpellIconFrames; ++k) {
        sheet.draw(k, [k](const Plot& plot) {
            const uint8_t colour = kSpellIconColours[k];
            if (k >= 16) {
                fillRect(plot, 0, 0, n, n, kRimDark);
                fillRect(plot, 1, 1, n - 1, n - 1, colour);
                return;
            }
            fillRect(plot, 0, 0, n, 2, colour);
            fillRect(plot, 0, n - 2, n, n, colour);
            fillRect(plot, 0, 0, 2, n, colour);
            fillRect(plot, n - 2, 0, n, n, colour);
            fillRect(plot, spellIconPipX(k), spellIconPipY(k), spellIconPipX(k) + 4, spellIconPipY(k) + 4, colour);
        });
    }
    return sheet;
}

}  // namespace

std::map<int, std::string> popupGameTexts(bool) { return {{904, "Mana"}, {905, "Level"}, {908, "Choose a unit type"}}; }

const std::vector<std::string>& demoPopupSpriteCodes() {
    static const std::vector<std::string> codes = {"EMD4", "EMDC", "EMDM", "EMDE", "EMDV", "EMDO",
                                                   "EMDL", "EMDQ", "EZDV", "EZDD", "EZDW", "EMDS", "EMDI"};
    return codes;
}

std::vector<ArchiveEntrySource> demoPopupSpriteEntries(const std::string& code) {
    if (code == "EMD4") return choiceBackground().entries(code);
    if (code == "EMDC") return button(30, 30, true).entries(code);
    if (code == "EMDM") return plainPanel(600, 300).entries(code);
    if (code == "EMDE") return button(180, 35, false).entries(code);
    if (code == "EMDV") return plainPanel(600, 348).entries(code);
    if (code == "EMDO") return plainPanel(450, 431).entries(code);
    if (code == "EMDL") return pictureWindow(400, 431, 75, 73, 242, 173).entries(code);
    if (code == "EMDQ") return pictureWindow(430, 417, 78, 75, 128, 160).entries(code);
    if (code == "EZDV") return endPicture(360, 450, kEndPictureFields[0]).entries(code);
    if (code == "EZDD") return endPicture(360, 450, kEndPictureFields[1]).entries(code);
    if (code == "EZDW") return endPicture(330, 160, kEndPictureFields[2]).entries(code);
    if (code == "EMDS") return spellBook().entries(code);
    if (code == "EMDI") return spellIcons().entries(code);
    return {};
}

}  // namespace datakit
