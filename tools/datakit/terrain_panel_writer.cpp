/*
 * Builds the terrain panel's controls, strings, screen, graphic and pictures, and gives the screen
 * points where its list lines and buttons can be clicked. One set of layout constants feeds both
 * the placements and those points, so moving a control moves its click point too. Placements are
 * relative to the panel, while the points add kPanelX and kPanelY. The picture files are filled
 * pixel by pixel from terrainPictureColour, which callers can also ask for a single expected
 * colour.
 */
#include "datakit/terrain_panel_writer.h"

#include "datakit/demo_terrain.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "editor/editor_session.h"
#include "editor/terrain_palette_panel.h"

namespace datakit {
namespace {

using namespace editor;

// The panel ends left of the tool panel's mode buttons.
constexpr int kPanelWidth = 446, kPanelHeight = 148;
constexpr int32_t kPanelControl = 28301, kMarkControl = 28302, kPictureControl = 28303;
// The list is 8 * 16 = 128 pixels high and starts at 8, which leaves 12 of the panel's 148 pixels
// below it. From left to right the list ends at 198, the slider covers 200 to 215, the picture 230
// to 293 and the buttons 310 to 429.
constexpr int kListX = 8, kListY = 8, kListWidth = 190, kListLineHeight = 16, kListLines = 8;
constexpr int kSliderX = kListX + kListWidth + 2, kSliderWidth = 16;
constexpr int kPictureX = 230, kPictureY = 10, kSizeTextY = kPictureY + kTerrainPictureHeight + 8;
constexpr int kButtonX = 310, kFillY = 10, kSmoothY = 50, kButtonWidth = 120, kButtonHeight = 30;
// Positions in the kTerrainSizeGroup strings, so they must follow the order of the texts set in
// addTerrainPanelInterface.
constexpr int kFillCaption = 5, kSmoothCaption = 6;
constexpr XciColour kPanelColour{58, 46, 34};
// "xxxx.bmp": grey with a dark cross.
constexpr uint32_t kNoTerrainGrey = 0x808080, kNoTerrainCross = 0x303030;

std::vector<uint8_t> pictureBytes(const std::string& code) {
    std::vector<uint32_t> rgb;
    rgb.reserve(static_cast<size_t>(kTerrainPictureWidth * kTerrainPictureHeight));
    // Rows are appended from y = 0 downwards, the order in which terrainPictureColour counts y.
    for (int y = 0; y < kTerrainPictureHeight; ++y)
        for (int x = 0; x < kTerrainPictureWidth; ++x) rgb.push_back(terrainPictureColour(code, x, y));
    return bitmap24Bytes(kTerrainPictureWidth, kTerrainPictureHeight, rgb);
}

}  // namespace

uint32_t terrainPictureColour(const std::string& code, int x, int y) {
    // A demo type's swatch samples its first quadrant, 320 x 240 pixels, every fifth pixel.
    if (demoTerrainType(code)) return demoTilesetColour(code, x * 5, y * 5);
    // Both diagonals are scaled to the 64 x 48 picture: x = 4 gives 4 * 48 / 64 = 3, so (4, 3)
    // lies on the falling one and its mirror (59, 3) on the rising one. The division rounds down,
    // so some rows get two neighbouring pixels.
    const bool cross = x * kTerrainPictureHeight / kTerrainPictureWidth == y ||
                       (kTerrainPictureWidth - 1 - x) * kTerrainPictureHeight / kTerrainPictureWidth == y;
    return cross ? kNoTerrainCross : kNoTerrainGrey;
}

void addTerrainPanelInterface(InterfaceSource& s, bool screenMarks) {
    // The empty text holds place 4, so that Fill and Smooth land on places 5 and 6.
    setStringEntries(s, kTerrainSizeGroup, 0, {"10 x 10", "20 x 20", "20 x 10", "10 x 20", "", "Fill", "Smooth"});
    addControlOnce(s, colourPanelControl(kPanelControl, "Terrain panel", kPanelWidth, kPanelHeight, kPanelColour));
    XciControl list = xciControl(kTerrainList, "Terrain list", 3, 10, kListWidth, kListLines * kListLineHeight);
    list.fonts = {2, 2, 0};
    list.lineHeight = kListLineHeight;
    list.colours = {XciColour{20, 16, 12}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    list.hasScrollBar = true;
    // Names the slider added below as the list's scroll bar; the slider gets the list's height and
    // pages by its eight visible lines.
    list.linkedId = kTerrainListSlider;
    addControlOnce(s, list);
    XciControl slider = xciControl(kTerrainListSlider, "Terrain list scroll bar", 2, 8, kSliderWidth, kListLines * kListLineHeight);
    slider.pageStep = kListLines;
    addControlOnce(s, slider);
    addControlOnce(s, pictureControl(kPictureControl, "Terrain picture", kTerrainPictureGraphic, kTerrainPictureWidth, kTerrainPictureHeight));
    addControlOnce(s, labelControl(kTerrainSizeText, "Terrain block size", 120, 1));
    addControlOnce(s, captionButtonControl(kTerrainFillButton, "Terrain fill", kButtonWidth, kButtonHeight, kTerrainSizeGroup, kFillCaption));
    addControlOnce(s, captionButtonControl(kTerrainSmoothButton, "Terrain smooth", kButtonWidth, kButtonHeight, kTerrainSizeGroup,
                                           kSmoothCaption));
    XciScreen panel = xciScreen(kTerrainPanelScreen, "Terrain panel",
                                {{kPanelControl, 0, 0, 0, 0, 0, 0},
                                 {kTerrainList, 0, kListX, kListY, 1, 0, 0},
                                 {kTerrainListSlider, 0, kSliderX, kListY, 1, 0, 0},
                                 {kPictureControl, 0, kPictureX, kPictureY, 1, 0, 0},
                                 {kTerrainSizeText, 0, kPictureX, kSizeTextY, 1, 0, 0},
                                 {kTerrainFillButton, 0, kButtonX, kFillY, 1, 0, 0},
                                 {kTerrainSmoothButton, 0, kButtonX, kSmoothY, 1, 0, 0}});
    // The mark has to be added before the push, because s.screens receives a copy of the panel.
    addScreenMark(s, panel, screenMarks, kMarkControl, "Terrain panel mark", kTerrainPanelMark, 2);
    s.screens.push_back(panel);
}

std::vector<CatalogueGraphic> terrainPanelGraphics(const std::string& archive) {
    CatalogueGraphic picture = keyedPictureGraphic(kTerrainPictureGraphic, "Terrain picture", archive, kNoTerrainPicture,
                                                   kTerrainPictureWidth, kTerrainPictureHeight);
    // The swatch fills its whole rectangle and has no background colour to leave out, so keying is
    // switched off.
    picture.keyed = false;
    return {picture};
}

std::vector<ArchiveEntrySource> terrainPanelPictures() { return {{kNoTerrainPicture, pictureBytes("xxxx")}}; }

std::vector<ArchiveEntrySource> terrainPackPictures() {
    std::vector<ArchiveEntrySource> entries{{kNoTerrainPicture, pictureBytes("xxxx")}};
    for (const DemoTerrainType& type : demoTerrainTypes()) entries.push_back({std::string(type.code) + "i.bmp", pictureBytes(type.code)});
    return entries;
}

std::map<int, std::string> terrainPanelGameTexts() { return {}; }

ScreenPoint terrainListLinePoint(int line) {
    return {kPanelX + kListX + kListWidth / 2, kPanelY + kListY + line * kListLineHeight + kListLineHeight / 2};
}
ScreenPoint terrainFillButtonPoint() { return {kPanelX + kButtonX + kButtonWidth / 2, kPanelY + kFillY + kButtonHeight / 2}; }
ScreenPoint terrainSmoothButtonPoint() { return {kPanelX + kButtonX + kButtonWidth / 2, kPanelY + kSmoothY + kButtonHeight / 2}; }

}  // namespace datakit
