/*
 * Supplies what two small screens need: the help page shown over a screen and the tip of the day
 * window. Their controls and placements are added to an interface under construction, their two
 * pictures are drawn pixel by pixel, and their texts are written as loose files. Control numbers,
 * graphic numbers and picture sizes are shared constants, so the interface, the catalogue entry
 * and the drawn bitmap must change together. The interface and picture functions only build data;
 * the last function alone writes files.
 */
#include "datakit/screen_help_writer.h"

#include "datakit/image_writers.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace datakit {
namespace {

constexpr int32_t kHelpScreen = 16, kHelpDraw = 21019, kHelpArea = 246;
constexpr int32_t kTipScreen = 359, kTipPanel = 35901, kTipLine = 12085, kTipTitle = 12012, kTipClose = 374,
                  kTipCheck = 396;
constexpr int32_t kTipGroup = 312;
constexpr uint32_t kKey = 0xFF00FF;
constexpr int kShadow = 8;  // the shadow band's width

}  // namespace

// Appends to the controls and screens already in `s`, so calling it twice would add everything
// twice. The text groups are only ever grown here, which keeps existing groups, but the tip
// group's content is replaced.
void addScreenHelpInterface(InterfaceSource& s) {
    // Screen 16: a closing area over the whole screen and the help's drawing above it.
    s.controls.push_back(xciControl(kHelpArea, "Screen help area", 0, 5, 800, 600));
    s.controls.push_back(xciControl(kHelpDraw, "Screen help page", 7, 25, 800, 600));
    XciScreen help;
    help.number = kHelpScreen;
    help.name = "Screen help";
    help.moves = help.ticks = help.keys = true;
    help.placements = {XciPlacement{kHelpArea, 0, 0, 0, 0, 0, 0}, XciPlacement{kHelpDraw, 0, 0, 0, 1, 0, 0}};
    s.screens.push_back(help);

    // Screen 359: the tip window, centred on an 800 x 600 screen.
    if (s.groups.size() < static_cast<size_t>(kTipGroup + 1)) s.groups.resize(kTipGroup + 1);
    // The order matters: the check box takes caption 0, the title text 1 and the close button
    // caption 2.
    s.groups[kTipGroup] = {"Show tips at start", "Tip of the Day", "Close"};
    XciControl panel = xciControl(kTipPanel, "Tip panel", 6, 21, 400, 240);
    panel.colours = {XciColour{30, 24, 18}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    s.controls.push_back(panel);
    XciControl line = xciControl(kTipLine, "Tip line", 4, 0, 360, 20);
    line.fonts = {23, 0, 0};
    s.controls.push_back(line);
    XciControl title = xciControl(kTipTitle, "Tip title", 4, 0, 360, 24);
    title.fonts = {4, 0, 0};
    title.textGroup = kTipGroup;
    title.textIndex = 1;
    s.controls.push_back(title);
    XciControl close = xciControl(kTipClose, "Tip close", 0, 4, 100, 30);
    close.fonts = {2, 8, 7};
    close.captionGroup = kTipGroup;
    close.captionIndex = 2;
    s.controls.push_back(close);
    XciControl check = xciControl(kTipCheck, "Tip check box", 0, 1, 200, 16);
    check.fonts = {1, 1, 7};
    check.graphic = kTipCheckGraphic;
    check.captionGroup = kTipGroup;
    check.captionIndex = 0;
    s.controls.push_back(check);
    XciScreen tip;
    tip.number = kTipScreen;
    tip.name = "Tip of the day";
    tip.moves = true;
    // The panel's corner centres it: (800 - 400) / 2 = 200 and (600 - 240) / 2 = 180. Placements
    // are in screen coordinates, not relative to the panel, so moving the panel means moving
    // everything on it too.
    tip.placements = {XciPlacement{kTipPanel, 0, 200, 180, 0, 0, 0}, XciPlacement{kTipTitle, 0, 220, 192, 1, 0, 0}};
    for (int32_t i = 0; i < 5; ++i) tip.placements.push_back(XciPlacement{kTipLine, i, 220, 230 + 22 * i, 1, 0, 0});
    tip.placements.push_back(XciPlacement{kTipCheck, 0, 220, 380, 1, 0, 0});
    // The button spans 480 to 580, leaving 20 to the panel's right edge at 600, the same margin as
    // on the left. Its middle at 374 + 15 = 389 lines up with the check box's at 388.
    tip.placements.push_back(XciPlacement{kTipClose, 0, 480, 374, 1, 0, 0});
    s.screens.push_back(tip);
}

// The bitmap name and the size must match what helpPicture produces, since the catalogue entry
// refers to the picture by them.
CatalogueGraphic helpPictureGraphic(const std::string& archive) {
    return keyedPictureGraphic(kHelpPictureGraphic, "Screen help picture", archive, "ScreenHelp.bmp",
                               kHelpPictureWidth, kHelpPictureHeight);
}

ArchiveEntrySource helpPicture() {
    const int w = kHelpPictureWidth, h = kHelpPictureHeight;
    // Every pixel starts in the key colour, so whatever the loop leaves alone keeps it.
    std::vector<uint32_t> rgb(static_cast<size_t>(w * h), kKey);
    // The panel gives up the shadow's width on the right and at the bottom, so panel and shadow
    // together fill the picture exactly.
    const int panelW = w - kShadow, panelH = h - kShadow;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t& p = rgb[static_cast<size_t>(y * w + x)];
            const bool inPanel = x < panelW && y < panelH;
            // Only the strips to the right of and below the panel get here. Pixels with x or y
            // under 8 keep the key colour, which leaves the top right and bottom left corners
            // empty and makes the shadow look shifted.
            if (!inPanel) {
                // The shadow band, offset by its width down and to the right.
                if (x >= kShadow && y >= kShadow) p = 0x000000;
                continue;
            }
            // Distance to the nearest side of the panel, 0 on its outermost pixels. Distances 0 to
            // 2 are frame, 3 and 4 gilt, and 5 onwards parchment, so the bands follow all four
            // sides and meet at the corners.
            const int edge = std::min(std::min(x, y), std::min(panelW - 1 - x, panelH - 1 - y));
            if (edge < 3) {
                p = 0x5A3A1E;  // dark wooden frame
            } else if (edge < 5) {
                p = 0xC89A5A;  // gilt inner edge
            } else {
                // Parchment with faint horizontal fibres.
                const int shade = ((x * 7 + y * 13) % 23 == 0) ? 12 : (y % 9 == 0 ? 6 : 0);
                // The fleck test comes before the row test, so a pixel meeting both gets 12. At
                // (5, 9), 35 + 117 = 152 leaves 14 when divided by 23, but row 9 gives shade 6 and
                // the colour 230, 216, 180. The shade is at most 12, so no channel drops below
                // zero and the shifted parts do not overlap.
                const uint32_t r = 236 - shade, g = 222 - shade, b = 186 - shade;
                p = r << 16 | g << 8 | b;
            }
        }
    }
    ArchiveEntrySource entry{"ScreenHelp.bmp", bitmap24Bytes(w, h, rgb)};
    entry.verify = false;
    return entry;
}

// The height is eight times the width because the states are stacked in one column, in the order
// tipCheckPicture draws them.
CatalogueGraphic tipCheckGraphic(const std::string& archive) {
    return keyedPictureGraphic(kTipCheckGraphic, "Tip check box", archive, "TipCheck.bmp", kTipCheckSize,
                               kTipCheckSize * 8);
}

// Draws eight square boxes one below the other: rows 0 to 3 are unchecked and 4 to 7 checked, with
// the same four states in each half. Rows 3 and 7 therefore get the grey frame.
ArchiveEntrySource tipCheckPicture() {
    const int size = kTipCheckSize;
    std::vector<uint32_t> rgb(static_cast<size_t>(size * size * 8), kKey);
    for (int row = 0; row < 8; ++row) {
        const bool checked = row >= 4;
        const uint32_t frame = (row % 4) == 3 ? 0x707070 : 0xE0C080;  // state 3: disabled grey
        // Starting at 1 and stopping one short leaves a one-pixel border in the key colour round
        // each box, so neighbouring boxes do not touch.
        for (int y = 1; y < size - 1; ++y) {
            for (int x = 1; x < size - 1; ++x) {
                const bool edge = x == 1 || y == 1 || x == size - 2 || y == size - 2;
                // The check: a short stroke down to (6, 11), a long one up to (12, 4).
                const bool mark = checked && ((x >= 3 && x <= 6 && y == x + 5) || (x >= 6 && x <= 12 && y == 17 - x));
                // The frame wins over the mark, and the mark over the dark inside. The mark starts
                // at (3, 8) and turns at (6, 11), which belongs to both strokes. Its coordinates
                // are fixed pixels, so changing the box size does not scale it.
                rgb[static_cast<size_t>((row * size + y) * size + x)] = edge ? frame : mark ? 0x40FF40 : 0x281C10;
            }
        }
    }
    ArchiveEntrySource entry{"TipCheck.bmp", bitmap24Bytes(size, size * 8, rgb)};
    entry.verify = false;
    return entry;
}

// The adjacent literals join into one string, and only "\r\n" ends a line. A text split over two
// literals, such as text 1 of screen 00, is therefore still one line in the file; its first part
// must keep the trailing space.
std::string demoScreenHelpFile() {
    return "// Screen help texts: [SCREENnn_TEXTmm] per help screen, from text 0 on.\r\n"
           "[CLICKTOCONTINUE] Click anywhere to continue.\r\n"
           "[SCREEN00_TEXT00] Welcome to the realm. This menu leads to every part of the game.\r\n"
           "[SCREEN00_TEXT01] <>xStart a single player game here: choose a map and your side, set up the "
           "opponents, then march out with your hero.\r\n"
           "[SCREEN00_TEXT02] <050,120>xThe options set sound, graphics and game speed at any time.\r\n"
           "[SCREEN01_TEXT00] Choose the hero who leads your army, or create a new one.\r\n"
           "[SCREEN01_TEXT01] <>xA hero gains experience in every battle and keeps it.\r\n"
           "[SCREEN02_TEXT00] Make a new hero: type a name, then choose a race and a class.\r\n"
           "[SCREEN02_TEXT01] <>xClick the race or the class to pick another from a list. Together they set "
           "the hero's four attributes and first skills.\r\n"
           "[SCREEN02_TEXT02] <>xPress OK when the name is typed; the hero is kept for every later game.\r\n"
           "[SCREEN03_TEXT00] Choose how your hero looks and sounds.\r\n"
           "[SCREEN03_TEXT01] <>xA hero that dies for good earns double experience from every battle it "
           "survives.\r\n"
           "[SCREEN04_TEXT00] The journal keeps what your hero has learned on the way.\r\n"
           "[SCREEN05_TEXT00] A battle won before can be fought again for more experience.\r\n"
           "[SCREEN06_TEXT00] Items your hero does not carry wait here for later battles.\r\n"
           "[SCREEN07_TEXT00] The campaign tells one long story over many maps.\r\n"
           "[SCREEN08_TEXT00] Army points buy the troops that march with your hero.\r\n"
           "[SCREEN09_TEXT00] Choose the units that follow your hero into battle.\r\n"
           "[SCREEN10_TEXT00] Pick your side, its colour and its team.\r\n"
           "[SCREEN11_TEXT00] Host a game or join one on the local network.\r\n"
           "[SCREEN11_TEXT01] <400,080>xGames found on the network appear in this list.\r\n"
           "[SCREEN12_TEXT00] Heroes that died for good rest here.\r\n"
           "[SCREEN13_TEXT00] The results compare what every side did in the battle.\r\n"
           "[SCREEN14_TEXT00] The battle is over: see what your hero gained.\r\n";
}

// The number attribute is typed by hand and equals the count of Tip elements below, so adding or
// removing a tip means changing both.
std::string demoTipsFile() {
    return "<?xml version=\"1.0\"?>\r\n"
           "<Tips number=\"5\">\r\n"
           "  <Tip>Right-click the ground to send the selected units there.</Tip>\r\n"
           "  <Tip>Build farms early: every unit needs food.</Tip>\r\n"
           "  <Tip>Heroes grow stronger with every battle they survive.</Tip>\r\n"
           "  <Tip>Towers guard your base while your army is away.</Tip>\r\n"
           "  <Tip>Hold Ctrl and press a number to save a selection as a group.</Tip>\r\n"
           "</Tips>\r\n";
}

// The folder comes first because both files go into it. The chain stops at the first failure, so
// the help text can be in place while the tips are not, and the result is then false.
bool writeDemoScreenHelp(const std::string& installFolder) {
    const std::string help = demoScreenHelpFile(), tips = demoTipsFile();
    return platform::createFolder(installFolder + "/English") &&
           platform::writeFileAtomically(installFolder + "/English/ScreenHelp.txt", help.data(), help.size()) &&
           platform::writeFileAtomically(installFolder + "/English/TipOfTheDay.xml", tips.data(), tips.size());
}

}  // namespace datakit
