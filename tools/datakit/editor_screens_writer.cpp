/*
 * Builds the frame of the editor for the demo set: captions, a backdrop, the tool panel, a veil
 * and two message boxes, plus the small marker sprites. Each step registers its controls first and
 * then pushes a screen whose placements name those controls by number. Positions inside a screen
 * are relative to its panel; the point functions at the end add the panel's or box's screen
 * position to the same constants, so layout and click points stay in step. The sprites are
 * separate from the interface and are drawn on request, one code at a time.
 */
#include "datakit/editor_screens_writer.h"

#include "datakit/frame_strip.h"
#include "datakit/main_menu_writer.h"
#include "editor/editor_session.h"
#include "datakit/options_screen_writer.h"

namespace datakit {
namespace {

using namespace editor;

// The veil uses this size too, so a change here resizes both.
constexpr int kPanelWidth = 800, kPanelHeight = 152;
// The mode buttons: two columns of five at the panel's right end, beside the mode panels.
constexpr int kModeButtonWidth = 96, kModeButtonX = 604, kModeColumnStep = 98, kModeRowTop = 6, kModeRowStep = 28;
constexpr int kBoxWidth = 260, kBoxHeight = 150;
// The last three are positions within string group 285, not group numbers.
constexpr int32_t kAnswerCaptions = 285, kOkCaption = 0, kNoCaption = 2, kYesCaption = 3;
constexpr int kBoxLabelWidth = 240, kBoxLabelX = 10, kBoxLabelTop = 14, kBoxLabelStep = 24;
constexpr int kBoxButtonWidth = 80, kBoxButtonHeight = 30, kBoxButtonY = 106;
// OK is centred at x 90. Yes spans 30 to 110 and No 150 to 230, which leaves the same margin of 30
// at both sides.
constexpr int kOkX = (kBoxWidth - kBoxButtonWidth) / 2, kYesX = 30, kNoX = kBoxWidth - 30 - kBoxButtonWidth;
constexpr XciColour kPanelColour{44, 40, 34}, kVeilColour{20, 18, 16}, kBoxColour{58, 50, 40};
constexpr int kMarkerSize = 24;
constexpr int kMarkerSides = 6, kEventMarkers = 10;
constexpr uint8_t kMarkerRim = 221, kEventMarkerColour = 232, kActionMarkerColour = 230;

// The frame's own control numbers (panels and marks), clear of the numbers the game uses.
constexpr int32_t editorControlId(int screen, int n) { return 30000 + screen * 10 + n; }

// Fills the first column from the top before the second. Mode 7 is column 1, row 2, so it sits at
// (702, 62) within the panel; the second column ends at x 798, just inside the panel's 800.
ScreenPoint modeButtonPlace(int mode) {
    return {kModeButtonX + kModeColumnStep * (mode / 5), kModeRowTop + kModeRowStep * (mode % 5)};
}

// Ten captions on the even entries: four in group 45, four in group 46 and two in group 47. The
// odd entries are not set here.
void addStrings(InterfaceSource& s) {
    setStringEntries(s, 45, 0, {"Terrain"});
    setStringEntries(s, 45, 2, {"Effects"});
    setStringEntries(s, 45, 4, {"Units"});
    setStringEntries(s, 45, 6, {"Buildings"});
    setStringEntries(s, 46, 0, {"Events"});
    setStringEntries(s, 46, 2, {"Features"});
    setStringEntries(s, 46, 4, {"Settings"});
    setStringEntries(s, 46, 6, {"Sides"});
    setStringEntries(s, 47, 0, {"Starts"});
    setStringEntries(s, 47, 2, {"File"});
}

void addBackdrop(InterfaceSource& s) {
    // Draws nothing: the map view shows through it and it takes what no screen takes.
    XciBackdrop map;
    map.number = kEditorBackdrop;
    map.name = "Editor map";
    map.kind = 3;
    map.moves = map.ticks = map.keys = true;
    s.backdrops.push_back(map);
}

// The tool panel's ground in four parts around the minimap, which the editor draws there itself.
void addToolPanelGround(InterfaceSource& s, XciScreen& w) {
    // The minimap's corner in panel coordinates, and the first row under it. Two strips of full
    // width go above and below, and two of the minimap's height go left and right, so the parts
    // meet without overlap. The minimap must lie within the panel, or a width or height turns
    // negative.
    const int mx = kMinimapX - kToolPanelX, my = kMinimapY - kToolPanelY, below = my + kMinimapSize;
    const struct {
        int x, y, width, height;
    } parts[] = {{0, 0, kPanelWidth, my},
                 {0, below, kPanelWidth, kPanelHeight - below},
                 {0, my, mx, kMinimapSize},
                 {mx + kMinimapSize, my, kPanelWidth - mx - kMinimapSize, kMinimapSize}};
    // Number 2 of this screen belongs to its mark, so the ground parts take 3 to 6. A screen has
    // ten numbers before the next screen's range begins.
    int n = 3;
    for (const auto& part : parts) {
        const int32_t id = editorControlId(kToolPanelScreen, n++);
        addControlOnce(s, colourPanelControl(id, "Editor tool panel", part.width, part.height, kPanelColour));
        w.placements.push_back({id, 0, part.x, part.y, 0, 0, 0});
    }
}

void addToolPanel(InterfaceSource& s, bool screenMarks) {
    // One control serves all the mode buttons; the placements below tell them apart by their
    // index.
    XciControl mode = xciControl(kModeButton, "Editor mode", 0, 0, kModeButtonWidth, kOptionsPageHeight);
    mode.fonts = {2, 8, 7};
    mode.graphic = kOptionsPageGraphic;
    mode.radioGroup = kModeRadioGroup;
    addControlOnce(s, mode);
    addControlOnce(s, xciControl(kMinimapControl, "Editor minimap", 0, 5, kMinimapSize, kMinimapSize));
    XciScreen w = xciScreen(kToolPanelScreen, "Editor tool panel", {}, kScreenMoves);
    // The ground leaves a hole exactly where the minimap control is placed next, since both
    // positions come from the same constants.
    addToolPanelGround(s, w);
    w.placements.push_back({kMinimapControl, 0, kMinimapX - kToolPanelX, kMinimapY - kToolPanelY, 1, 0, 0});
    for (int m = 0; m < kModeButtons; ++m) {
        const ScreenPoint p = modeButtonPlace(m);
        // The second value is the button's index, which here is the mode itself.
        w.placements.push_back({kModeButton, m, p.x, p.y, 1, 0, 0});
    }
    addScreenMark(s, w, screenMarks, editorControlId(kToolPanelScreen, 2), "Editor tool panel mark", kToolPanelMark, 2);
    s.screens.push_back(w);
}

void addVeil(InterfaceSource& s) {
    const int32_t panel = editorControlId(kVeilScreen, 1);
    addControlOnce(s, colourPanelControl(panel, "Editor veil", kPanelWidth, kPanelHeight, kVeilColour));
    // A hold area over the whole strip: presses on the veil reach no panel below it.
    addControlOnce(s, xciControl(kVeilControl, "Editor veil area", 0, 5, kPanelWidth, kPanelHeight));
    s.screens.push_back(xciScreen(kVeilScreen, "Editor veil", {{panel, 0, 0, 0, 0, 0, 0}, {kVeilControl, 0, 0, 0, 1, 0, 0}}));
}

// Makes the part both boxes share, the panel and three text lines, and returns the screen without
// adding it to the interface. The caller must add its buttons and mark and then push it. The
// panel's control number and its placement index are separate arguments because the two boxes use
// them differently.
XciScreen box(InterfaceSource& s, int screen, const char* name, int32_t panel, int panelIndex) {
    addControlOnce(s, colourPanelControl(panel, name, kBoxWidth, kBoxHeight, kBoxColour));
    addControlOnce(s, labelControl(kBoxLabel, "Editor box line", kBoxLabelWidth, 5));
    XciScreen w = xciScreen(screen, name, {{panel, panelIndex, 0, 0, 0, 0, 0}}, kScreenKeys);
    // The lines start at y 14, 38 and 62, clear of the buttons at 106. They share one label
    // control and differ by index.
    for (int line = 0; line < 3; ++line) w.placements.push_back({kBoxLabel, line, kBoxLabelX, kBoxLabelTop + kBoxLabelStep * line, 1, 0, 0});
    return w;
}

void addBoxes(InterfaceSource& s, bool screenMarks) {
    // The front end's answer captions: OK, and No and Yes.
    addControlOnce(s, captionButtonControl(kOkButton, "Editor OK", kBoxButtonWidth, kBoxButtonHeight, kAnswerCaptions, kOkCaption));
    // Both box calls and these buttons rely on number and index pairs, so the caption constant
    // picks the text and the placement picks the side.
    addControlOnce(s, captionButtonControl(kYesButton, "Editor yes", kBoxButtonWidth, kBoxButtonHeight, kAnswerCaptions, kYesCaption));
    addControlOnce(s, captionButtonControl(kNoButton, "Editor no", kBoxButtonWidth, kBoxButtonHeight, kAnswerCaptions, kNoCaption));
    // The OK box's panel is control 425; the yes/no box's is control 0 placed as index 425.
    XciScreen ok = box(s, kMessageBoxScreen, "Editor message", kBoxPanelIndex, 0);
    ok.placements.push_back({kOkButton, 0, kOkX, kBoxButtonY, 1, 0, 0});
    addScreenMark(s, ok, screenMarks, editorControlId(kMessageBoxScreen, 2), "Editor message mark", kMessageBoxMark, 2);
    s.screens.push_back(ok);
    XciScreen yesNo = box(s, kYesNoBoxScreen, "Editor question", 0, kBoxPanelIndex);
    yesNo.placements.push_back({kYesButton, 0, kYesX, kBoxButtonY, 1, 0, 0});
    yesNo.placements.push_back({kNoButton, 0, kNoX, kBoxButtonY, 1, 0, 0});
    addScreenMark(s, yesNo, screenMarks, editorControlId(kYesNoBoxScreen, 2), "Editor question mark", kYesNoBoxMark, 2);
    s.screens.push_back(yesNo);
}

// A start marker: a pennant in the side's colour on a pole; an event marker: a frame with one
// bar per area size; the action point marker: a cross.
FrameStrip markerSprite(const std::string& code) {
    // A single frame of 24 by 24 pixels.
    FrameStrip sheet(kMarkerSize, kMarkerSize, 1);
    sheet.draw(0, [&code](const Plot& plot) {
        // Starting the backward search at 0 makes this a test for the prefix alone.
        if (code.rfind("EOS", 0) == 0) {
            static const std::string sides = "RBGPKY";
            // The letter's position in the string is the side's colour offset: EOSG gives 2. A
            // letter that is not in the string falls back to the first colour.
            const size_t side = sides.find(code[3]);
            fillRect(plot, 4, 2, 6, 22, kMarkerRim);
            fillRect(plot, 6, 2, 20, 12, static_cast<uint8_t>(kSideMarkFirstIndex + static_cast<int>(side == std::string::npos ? 0 : side)));
        } else if (code == "EEBX") {
            fillRect(plot, 10, 2, 14, 22, kActionMarkerColour);
            fillRect(plot, 2, 10, 22, 14, kActionMarkerColour);
        } else {
            // Reached by every code that is neither a start marker nor EEBX, so the fourth
            // character must be a digit. The codes listed below keep to that.
            const int size = code[3] - '0';
            fillRect(plot, 0, 0, kMarkerSize, 2, kEventMarkerColour);
            fillRect(plot, 0, kMarkerSize - 2, kMarkerSize, kMarkerSize, kEventMarkerColour);
            fillRect(plot, 0, 0, 2, kMarkerSize, kEventMarkerColour);
            fillRect(plot, kMarkerSize - 2, 0, kMarkerSize, kMarkerSize, kEventMarkerColour);
            // The count is one more than the digit, so size 0 still shows a bar. Size 2 draws
            // three, starting at x 4, 6 and 8.
            for (int bar = 0; bar <= size; ++bar) fillRect(plot, 4 + 2 * bar, 8, 5 + 2 * bar, 16, kMarkerRim);
        }
    });
    return sheet;
}

}  // namespace

void addEditorScreensInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addBackdrop(s);
    addToolPanel(s, screenMarks);
    addVeil(s);
    addBoxes(s, screenMarks);
}

std::vector<CatalogueGraphic> editorScreensGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> editorScreensPictures() { return {}; }
std::map<int, std::string> editorScreensGameTexts() { return {}; }

ScreenPoint editorModeButtonPoint(int mode) {
    const ScreenPoint p = modeButtonPlace(mode);
    // Mode 7 gives x 702 + 48 = 750 from the panel's left edge; half the button's height is added
    // in the same way.
    return {kToolPanelX + p.x + kModeButtonWidth / 2, kToolPanelY + p.y + kOptionsPageHeight / 2};
}
// Takes an offset from the minimap's corner and does not clamp it, so the caller must stay below
// kMinimapSize.
ScreenPoint editorMinimapPoint(int x, int y) { return {kMinimapX + x, kMinimapY + y}; }
// Within the box the button centres are x 70 for Yes, 190 for No and 130 for OK, all at y 121.
ScreenPoint editorYesPoint() { return {kBoxX + kYesX + kBoxButtonWidth / 2, kBoxY + kBoxButtonY + kBoxButtonHeight / 2}; }
ScreenPoint editorNoPoint() { return {kBoxX + kNoX + kBoxButtonWidth / 2, kBoxY + kBoxButtonY + kBoxButtonHeight / 2}; }
ScreenPoint editorOkPoint() { return {kBoxX + kOkX + kBoxButtonWidth / 2, kBoxY + kBoxButtonY + kBoxButtonHeight / 2}; }

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A code added here must match one of the shapes in markerSprite.
const std::vector<std::string>& editorMarkerSpriteCodes() {
    static const std::vector<std::string> codes = {"EOSR", "EOSB", "EOSG", "EOSP", "EOSK", "EOSY", "EEE0", "EEE1", "EEE2",
                                                   "EEE3", "EEE4", "EEE5", "EEE6", "EEE7", "EEE8", "EEE9", "EEBX"};
    return codes;
}

std::vector<ArchiveEntrySource> editorMarkerSpriteEntries(const std::string& code) { return markerSprite(code).entries(code); }

}  // namespace datakit
