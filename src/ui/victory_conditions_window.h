#pragma once
// The victory conditions window (popup kind 16): the scenario's briefing under the map's title,
// then the victory conditions switched on in the game options. It sizes itself to its texts, is
// centred on the game view and pauses a single-player game while it is open. The first click,
// Escape or Enter turns the briefing page to the conditions; on the conditions page (or without
// conditions) they close the window.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kVictoryBriefingLines = 20;
constexpr int kVictoryBriefingLineSize = 128;  // 127 characters
constexpr int kVictoryConditionLines = 10;
constexpr int kVictoryConditionLineSize = 64;  // 63 characters

class VictoryWindow : public PopupWindow {
public:
    VictoryWindow();
    ~VictoryWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // Adds a line (cut to its field) when there is room.
    void addBriefingLine(const char* text);
    void addConditionLine(const char* text);
    // Width, height and place from the texts.
    void fitToTexts();

    uint8_t page = 0;  // 0 briefing, 1 conditions
    uint8_t closing = 0;
    uint8_t hasBriefing = 0;
    uint8_t hasConditions = 0;
    uint8_t pausedByWindow = 0;
    char title[kVictoryBriefingLineSize] = {};
    char briefing[kVictoryBriefingLines][kVictoryBriefingLineSize] = {};
    int16_t briefingCount = 0;
    char conditions[kVictoryConditionLines][kVictoryConditionLineSize] = {};
    int16_t conditionCount = 0;
};

// The frame colour of a player colour number: eight colours, colour 0 for any other number.
struct FrameColour {
    int red, green, blue;
};
FrameColour victoryFrameColour(int colour);

// The briefing of victory condition c from the language's "Victory.cfg": its title and up to ten
// lines; false when the file is missing or c is not 1-8 or 12.
bool readVictoryBriefing(int condition, VictoryWindow& window);

// Opens the victory conditions window as the popup (an open popup is kept). Without `always` it
// opens only when it has briefing lines or conditions and the game is not the tutorial. Answers
// the window, or null when nothing opened.
PopupWindow* openVictoryConditionsWindow(bool always);

}  // namespace ui
