/*
 * Builds the battle results part of the demo set: strings, controls and screens, the catalogue
 * entries of its graphics, and the bitmaps behind them. The interface function adds a main screen
 * with title, tabs and row names, then one screen per tab with the bars, on the same row
 * positions. Graphics and pictures come from two separate functions that must agree on file names
 * and sizes. Shared constants keep the drawn pixels and the placed controls aligned.
 */
#include "datakit/battle_results_writer.h"

#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "frontend/battle_results.h"

namespace datakit {
namespace {

using namespace frontend;

constexpr int32_t kResultsPanel = 32401, kResultsMark = 32402;
constexpr XciColour kPanelColour{28, 36, 44};
constexpr uint32_t kKey = 0xFF00FF;
constexpr int kRowTop = 200, kRowPitch = 50;
// The strip's width is four tabs of 150; a change to one needs the other, as `stripPixels` lights
// `kTabWidth` columns per tab.
constexpr int kStripX = 100, kStripY = 40, kStripWidth = 600, kTabWidth = 150;
// The markers are 24 pixels square in a larger 128-pixel sheet, the rest of which stays in the key
// colour.
constexpr int kMarkerSide = 24, kMarkerGraphicSide = 128;
constexpr int kFrameGraphicWidth = 32, kFrameGraphicHeight = 300;
// The colours of the bar graphics 579-584 (player colours 4, 1, 2, 3, 0, 5).
constexpr uint32_t kBarColours[6] = {0x30A0F0, 0x30C040, 0xF0D030, 0xA040D0, 0xD03030, 0xF08020};
// Graphic 579 + k, file `barImage(k)` and `kBarColours[k]` belong together, so the three must keep
// the same order.
constexpr int32_t kFirstBarGraphic = 579;

// `index` picks the caption in the results text group. Entries there start at 1, so the tabs take
// 3 to 6 ("Heroes" to "Buildings") and the back button 7.
XciControl button(int32_t id, const char* name, int width, int height, int32_t index) {
    XciControl c = captionButtonControl(id, name, width, height, kResultsTextGroup, index);
    c.fonts = {2, 8, 7};
    return c;
}

XciControl barControl(int32_t id) {
    XciControl c = xciControl(id, "Result bar row", 5, 31, kResultBarWidth, kResultBarHeight);
    c.graphic = kEmptyBarGraphic;
    c.fonts[0] = 1;
    c.barStyle = 31;
    return c;
}

void addStrings(InterfaceSource& s) {
    setStringEntries(s, kResultsTextGroup, 1, {"Battle results", "No hero", "Heroes", "Resources", "Units", "Buildings", "Back"});
    // The hints start at 0 and do not follow the tab order: after the two back hints come heroes,
    // buildings, units, resources, while the tabs run heroes, resources, units, buildings.
    setStringEntries(s, kResultsHintGroup, 0,
                     {"Back to the victory", "Back to the defeat", "Kills, effects, battles and experience of the heroes",
                      "Buildings built, lost, destroyed and captured", "Units created, lost and killed",
                      "Resources gathered and spent"});
}

void addResultsScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kResultsPanel, "Battle results", 800, 600, kPanelColour));
    addControlOnce(s, labelControl(kResultsTitleLabel, "Results title", 400, 2));
    addControlOnce(s, labelControl(kResultsHintLabel, "Results hint", 600, 1));
    addControlOnce(s, labelControl(kResultNamesLabel, "Result names", 150, 1));
    addControlOnce(s, pictureControl(kTabStripPicture, "Results tabs", kResultsTabStripGraphic, kStripWidth, kTabStripFrame));
    for (int t = 0; t < kResultsTabs; ++t) addControlOnce(s, button(kFirstTabButton + t, "Results tab", 140, 26, 3 + t));
    addControlOnce(s, button(kResultsBackButton, "Results back", 120, 26, 7));
    // 224 is the options screen's page frame where that screen's writer came first: out of sight.
    addControlOnce(s, xciControl(kResultsNothingButton, "Results background", 0, 5, 800, 600));
    XciScreen screen = xciScreen(kBattleResultsScreen, "Battle results");
    screen.ticks = true;
    screen.keys = true;
    screen.moves = true;
    screen.placements = {{kResultsPanel, 0, 0, 0, 0, 0, 0},
                         {kResultsNothingButton, 0, 800, 600, 1, 0, 0},
                         {kResultsTitleLabel, 0, 200, 12, 2, 0, 0},
                         {kTabStripPicture, 0, kStripX, kStripY, 2, 0, 0},
                         {kResultsHintLabel, 0, 100, 530, 2, 0, 0},
                         {kResultsBackButton, 0, 640, 560, 3, 0, 0}};
    // The screen is copied into `s` at the end of the function, so the mark and the placements
    // below must be added before that.
    addScreenMark(s, screen, screenMarks, kResultsMark, "Results mark", kBattleResultsMark);
    // Buttons of 140 sit centred in tabs of 150, hence the 5: they start at x 105, 255, 405 and
    // 555. Their y of 62 falls in the lit part of the strip, which begins at 40 + 16.
    for (int t = 0; t < kResultsTabs; ++t)
        screen.placements.push_back({kFirstTabButton + t, 0, kStripX + 5 + kTabWidth * t, kStripY + 22, 3, 0, 0});
    // One label placed once per row, told apart by the number `c`. The y must match the rows of
    // the tab screens, which hold the bars beside these names.
    for (int c = 0; c < kMaxResultColumns; ++c) screen.placements.push_back({kResultNamesLabel, c, 10, kRowTop + kRowPitch * c, 2, 0, 0});
    s.screens.push_back(screen);
}

// The x of bar b of a tab: the resources tab keeps its gathered bars left of the frame at 575
// and its spent bars right of it.
int barX(int tab, int b) {
    // Gathered bars start at 372 to 532 and the last ends at 570, short of the frame's 575; spent
    // bars start at 590 to 750 and end at 788, inside the 800-pixel screen. Bars elsewhere are 135
    // apart, so a fifth one also starts at 750.
    if (tab == 1) return b < 5 ? 372 + 40 * b : 590 + 40 * (b - 5);
    return 210 + 135 * b;
}

void addTabScreens(InterfaceSource& s) {
    // One control per row serves all four tabs; the bars in a row are numbered placements of it.
    for (int c = 0; c < kMaxResultColumns; ++c) addControlOnce(s, barControl(kFirstResultRow + c));
    addControlOnce(s, labelControl(kHeroLevelLabel, "Hero level", 40, 1));
    addControlOnce(s, pictureControl(kHeroDiedPicture, "Hero died", kResultsMarkerGraphic, kMarkerSide, kMarkerSide));
    addControlOnce(s, pictureControl(kLevelUpPicture, "Level up", kResultsMarkerGraphic, kMarkerSide, kMarkerSide));
    addControlOnce(s, pictureControl(kResultsFrameControl, "Results frame", kResultsFrameGraphic, 32, 49));
    XciControl frameDraw = xciControl(kResultsFrameDraw, "Results frame drawing", 7, 25, 800, 600);
    addControlOnce(s, frameDraw);
    // In tab order, like the names below and the tab numbers `barX` tests. The resources tab's 10
    // are five gathered and five spent bars.
    const int barCounts[kResultsTabs] = {4, 10, 4, 5};
    const char* names[kResultsTabs] = {"Results heroes", "Results resources", "Results units", "Results buildings"};
    for (int t = 0; t < kResultsTabs; ++t) {
        XciScreen tab = xciScreen(kHeroesTabScreen + t, names[t]);
        for (int c = 0; c < kMaxResultColumns; ++c) {
            const int y = kRowTop + kRowPitch * c;
            for (int b = 0; b < barCounts[t]; ++b) tab.placements.push_back({kFirstResultRow + c, b, barX(t, b), y, 1, 0, 0});
            // The rest of the row is for the heroes tab alone. Its four bars end at 653, which
            // leaves x 750 free for the level label.
            if (t != 0) continue;
            tab.placements.push_back({kHeroLevelLabel, c, 750, y, 1, 0, 0});
            // The markers end at x 200, before the first bar at 210. Stacked, they take 48 pixels
            // and so fit the row pitch of 50.
            tab.placements.push_back({kHeroDiedPicture, c, 176, y, 1, 0, 0});
            tab.placements.push_back({kLevelUpPicture, c, 176, y + kMarkerSide, 1, 0, 0});
        }
        // The frame belongs to the resources tab alone; its drawing control covers the whole
        // screen and is placed with 2 where the bars have 1.
        if (t == 1) {
            tab.placements.push_back({kResultsFrameControl, 0, 340, kRowTop - 3, 1, 0, 0});
            tab.placements.push_back({kResultsFrameDraw, 0, 0, 0, 2, 0, 0});
        }
        s.screens.push_back(tab);
    }
}

std::vector<uint32_t> filled(int w, int h, uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(w * h), colour); }

// A bar: a dark frame above (empty), the colour below (full).
std::vector<uint32_t> barPixels(uint32_t colour) {
    // Two bars of 38 by 20 stacked in a 38 by 40 image: rows 0 to 19 keep the dark fill, rows 20
    // to 39 take the colour.
    std::vector<uint32_t> rgb = filled(kResultBarWidth, 2 * kResultBarHeight, 0x202020);
    for (int y = kResultBarHeight; y < 2 * kResultBarHeight; ++y)
        for (int x = 0; x < kResultBarWidth; ++x) rgb[static_cast<size_t>(y * kResultBarWidth + x)] = colour;
    return rgb;
}

// Four frames, each lighting the tab it belongs to.
std::vector<uint32_t> stripPixels() {
    const int h = kResultsTabs * kTabStripFrame;
    std::vector<uint32_t> rgb = filled(kStripWidth, h, 0x1C242C);
    // Frame t starts at row 70 * t, and its top 16 rows stay dark. For t = 2 the lit block is
    // columns 300 to 449 in rows 156 to 209.
    for (int t = 0; t < kResultsTabs; ++t)
        for (int y = 16; y < kTabStripFrame; ++y)
            for (int x = kTabWidth * t; x < kTabWidth * (t + 1); ++x) rgb[static_cast<size_t>((t * kTabStripFrame + y) * kStripWidth + x)] = 0x507090;
    return rgb;
}

std::vector<uint32_t> markerPixels() {
    std::vector<uint32_t> rgb = filled(kMarkerGraphicSide, kMarkerGraphicSide, kKey);
    // One pass draws both markers with a 2-pixel border in the key colour: columns 2 to 21 are
    // red, 26 to 45 yellow, in rows 2 to 21. The remainder test keeps the border between them
    // open.
    for (int y = 2; y < kMarkerSide - 2; ++y)
        for (int x = 2; x < 2 * kMarkerSide - 2; ++x)
            if (x % kMarkerSide >= 2 && x % kMarkerSide < kMarkerSide - 2)
                rgb[static_cast<size_t>(y * kMarkerGraphicSide + x)] = x < kMarkerSide ? 0xC02020 : 0xF0C040;
    return rgb;
}

std::vector<uint32_t> framePixels() {
    std::vector<uint32_t> rgb = filled(kFrameGraphicWidth, kFrameGraphicHeight, 0x90A0B0);
    // Two dark columns, x 3 and 4, run down the whole height of the light frame.
    for (int y = 0; y < kFrameGraphicHeight; ++y)
        for (int x = 3; x < 5; ++x) rgb[static_cast<size_t>(y * kFrameGraphicWidth + x)] = 0x303840;
    return rgb;
}

// Used for the catalogue entries and the archive entries alike, so that the bar graphics find
// their bitmaps.
std::string barImage(int k) { return "ResultBar" + std::to_string(k) + ".bmp"; }

}  // namespace

void addBattleResultsInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addResultsScreen(s, screenMarks);
    addTabScreens(s);
}

// `archive` must name the archive that receives the entries of `battleResultsPictures`. The sizes
// given here are those of the bitmaps made there.
std::vector<CatalogueGraphic> battleResultsGraphics(const std::string& archive) {
    std::vector<CatalogueGraphic> graphics;
    for (int k = 0; k < 6; ++k)
        graphics.push_back(keyedPictureGraphic(kFirstBarGraphic + k, "Result bar", archive, barImage(k), kResultBarWidth, 2 * kResultBarHeight));
    graphics.push_back(keyedPictureGraphic(kEmptyBarGraphic, "Empty result bar", archive, "ResultBarEmpty.bmp", kResultBarWidth,
                                           2 * kResultBarHeight));
    graphics.push_back(
        keyedPictureGraphic(kResultsFrameGraphic, "Results frame", archive, "ResultsFrame.bmp", kFrameGraphicWidth, kFrameGraphicHeight));
    graphics.push_back(keyedPictureGraphic(kResultsTabStripGraphic, "Results tabs", archive, "ResultsTabs.bmp", kStripWidth,
                                           kResultsTabs * kTabStripFrame));
    graphics.push_back(keyedPictureGraphic(kResultsMarkerGraphic, "Results markers", archive, "ResultsMarkers.bmp",
                                           kMarkerGraphicSide, kMarkerGraphicSide));
    return graphics;
}

std::vector<ArchiveEntrySource> battleResultsPictures() {
    std::vector<ArchiveEntrySource> pictures;
    // Only name and data are given; the other fields keep their defaults, so the pictures are
    // stored uncoded and with the verify flag set.
    for (int k = 0; k < 6; ++k) pictures.push_back({barImage(k), bitmap24Bytes(kResultBarWidth, 2 * kResultBarHeight, barPixels(kBarColours[k]))});
    // The dark fill colour again, so both halves look empty.
    pictures.push_back({"ResultBarEmpty.bmp", bitmap24Bytes(kResultBarWidth, 2 * kResultBarHeight, barPixels(0x202020))});
    pictures.push_back({"ResultsFrame.bmp", bitmap24Bytes(kFrameGraphicWidth, kFrameGraphicHeight, framePixels())});
    pictures.push_back({"ResultsTabs.bmp", bitmap24Bytes(kStripWidth, kResultsTabs * kTabStripFrame, stripPixels())});
    pictures.push_back({"ResultsMarkers.bmp", bitmap24Bytes(kMarkerGraphicSide, kMarkerGraphicSide, markerPixels())});
    return pictures;
}

}  // namespace datakit
