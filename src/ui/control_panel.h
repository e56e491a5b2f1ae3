#pragma once
// The control panel: the 150-pixel strip along the bottom of the game screen with the minimap,
// the hero's area, the information on the selection, the command card and, on displays wider
// than 800 pixels, the boxes of the object under the pointer and of the focus object. The panel
// never draws when told of a change: it keeps six dirty regions, and once a frame
// `updateControlPanel` hands each dirty one to the display's dirty list and marks it pending
// for the panel's drawing.
#include <array>
#include <cstdint>
#include <string>

namespace world {
class GameObject;
}

namespace ui {

constexpr int kPanelRegions = 6;
constexpr int kPanelHeight = 150;

// The minimap's input screen, opened by the panel over the minimap, and its picture control.
constexpr int kMinimapScreen = 126;
constexpr int kMinimapScreenDepth = 1000;
constexpr int kMinimapPictureControl = 103;

// Graphic slots besides the three of the record: the power-up pictures of the local player's race
// (large and small), the hero's portrait, and the pictures the panel only makes sure are loaded.
constexpr int kPowerupsSlot = 465;
constexpr int kPowerupsSmallSlot = 466;
constexpr int kHeroPortraitSlot = 14;
constexpr int kHeroPortraitOffset = 88;  // the portrait number in the hero record
constexpr int kPanelExtraSlots[] = {461, 321, 479, 392, 102};

// The minimap alert box: the alert strip (64-pixel frames; frame 17 clears the box) drawn into the
// minimap's overlay layer for 100 frames.
constexpr int kAlertStripSlot = 109;
constexpr int kAlertFrameWidth = 64;
constexpr int kAlertClearFrame = 17;
constexpr int kAlertFrames = 100;
// The minimap refreshes one layer a frame over a cycle of 19 frames.
constexpr int kMinimapCycle = 19;

// The race words of the power-up pictures ("Powerups<word>.bmp"): races 0-19, 0-15 in the
// earlier revision.
constexpr int kRaceWordCount = 20;
constexpr int kEarlierRaceWordCount = 16;

enum PanelRegion : int {
    kRegionCard = 0,
    kRegionMinimap = 1,
    kRegionHero = 2,
    kRegionInfo = 3,
    kRegionHover = 4,
    kRegionFocus = 5,
};

enum PanelValue : int {
    kPanelMode = 0,
    kMinimapStep = 1,
    kHeroPage = 2,
    kInfoMode = 3,
};

// Command card modes (panel value 0).
enum PanelModeValue : int16_t {
    kModeNothing = 0,
    kModeOneUnit = 3,
    kModeUnits = 4,
    kModeBuilding = 5,
    kModePick = 6,
    kModeFormation = 7,
};

struct PanelRect {
    int16_t x = 0, y = 0, width = 0, height = 0;
};

struct PanelPoint {
    int16_t x = 0, y = 0;
};

struct PanelNotice {
    int16_t kind = 0;  // 0 state, 1 activity, 2 the hero's values; others refresh the popup only
    int32_t side = 0;
    int32_t objectId = 0;
};

struct PanelTip {
    std::array<int32_t, 4> rect{};
    char title[80] = {};
    std::array<int16_t, 5> costs{};
    char line2[80] = {};
    char line3[80] = {};
};

struct ControlPanel {
    uint8_t ready = 0;
    int32_t yBase = 0;
    int32_t backgroundOffset = 45;
    int32_t backgroundSlot = 85, buttonsSlot = 188, iconsSlot = 189;
    PanelRect minimapRect, heroRect, infoRect, cardRect, videoRect;  // infoRect: y relative to yBase
    std::array<PanelPoint, 5> infoPositions{};                        // y relative to yBase
    PanelRect tributeButtonRect, menuButtonRect;
    uint8_t tributeButtonState = 0, menuButtonState = 0;
    PanelRect spellBookButtonRect, inventoryButtonRect;
    uint8_t spellBookButtonState = 0, inventoryButtonState = 0;
    PanelRect portraitRect;
    std::array<PanelRect, 3> barRects{};
    std::array<int16_t, kPanelRegions> panelValues{};
    std::array<int32_t, 4> panelRect{};
    int32_t alertCounter = 0, alertTop = 0, alertLeft = 0, alertClipTop = 0, alertClipLeft = 0, alertHeight = 0,
            alertWidth = 0;
    bool alertOn = false;
    std::array<uint8_t, kPanelRegions> drawPending{};
    std::array<uint8_t, kPanelRegions> dirty{};
    int16_t activeButton = -1;
    int16_t buttonPressed = 0;
    uint8_t mouseHeld = 0;
    int32_t heroPageTimer = 0, heroClickTime = 0, infoModeTimer = 0, infoClickTime = 0;
    uint8_t wideLayout = 0;
    PanelRect hoverRect;  // y relative to yBase
    int16_t hoverId = -1;
    int32_t hoverSerial = -1;
    uint8_t focusShown = 0;
    PanelRect focusRect;  // y relative to yBase
    int16_t focusSide = -1;
    int32_t focusId = -1;
    int32_t focusClickTime = 0;
    PanelTip tip;
    int16_t tipKind = 0, tipArg = 0, tipExtra = 0;
    uint8_t tipShown = 0;
    PanelRect tipRect, eraseRect;
    uint8_t tipDrawPending = 0, eraseDrawPending = 0, tipDirty = 0, eraseDirty = 0;
    PanelRect badgeRect1, badgeRect2;
    int16_t animFrame = 0;
    // The minimap step counter (0-18) and whether the minimap was opened by the first draw.
    int32_t minimapCounter = 0;
    uint8_t minimapOpened = 0;
};

// The game's panel (null while no game runs).
ControlPanel* controlPanel();
// Creates the game's panel (constructed, graphics loaded) and destroys it.
ControlPanel& createControlPanel();
void destroyControlPanel();

void constructControlPanel(ControlPanel& panel);
void loadPanelGraphics(ControlPanel& panel);
void closeControlPanel(ControlPanel& panel);
void openPanelMinimap(ControlPanel& panel);
void setPanelValue(ControlPanel& panel, int index, int16_t value);
void markPanelDirty(ControlPanel& panel, int region);
void markPanelAllDirty(ControlPanel& panel);
void updateControlPanel(ControlPanel& panel);
void onPanelNotification(ControlPanel& panel, const PanelNotice& notice);
void flashMinimapAt(ControlPanel& panel, int tileX, int tileY, bool remember);
void setHoverTarget(ControlPanel& panel, const world::GameObject* object);
void setFocusObject(ControlPanel& panel, const world::GameObject* object);
void markRegionsUnder(ControlPanel& panel, int x, int y, int width, int height);

// The race's word in the power-up picture names; null for a race outside the running revision's
// table.
const char* raceWord(int race);
// "Powerups<word>.bmp", or with `small` "Powerups<word>_Small.bmp"; empty without a word.
std::string powerupsPictureName(int race, bool small);
// The layout column of a display width: 0 for 800 (and every width not in the table), 1 for
// 1024, 2 for 1280, 3 for 1600.
int panelLayoutColumn(int displayWidth);
// The rectangles and points of the layout table for a display width.
void setPanelLayout(ControlPanel& panel, int displayWidth);
// A region's screen rectangle (regions 3-5 moved down by the panel's base).
PanelRect panelRegionRect(const ControlPanel& panel, int region);

}  // namespace ui
