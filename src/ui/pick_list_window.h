#pragma once
// The behaviour profile pick list (popup kind 15): opened at the pointer by a command card
// button, it lists the unit behaviour profiles by name, sorted, each with a 16x16 icon; the
// selection's current profile is marked, hovering an entry shows a tooltip with its name and
// description, and a click gives the selected units that profile. The list closes at the
// release after any press.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kPickListEntries = 24;
constexpr int kPickListNameSize = 32;
constexpr int kProfileTooltipLines = 6;
constexpr int kProfileTooltipLineSize = 64;
constexpr int kPickListIconGraphic = 321;

struct PickListEntry {
    char name[kPickListNameSize] = {};
    int16_t profileIndex = 0;
    int16_t iconValue = 0;
};

struct ProfileTooltip {
    int16_t profileIndex = -1;
    char name[kPickListNameSize] = {};
    char lines[kProfileTooltipLines][kProfileTooltipLineSize] = {};
    int32_t width = 0, height = 0, x = 0, y = 0;
    uint8_t shown = 0;
};

class PickListWindow : public PopupWindow {
public:
    // Placed by the pointer (a negative coordinate centres the list on that axis of the view).
    PickListWindow(int pointerX, int pointerY);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void invalidate() override;

    // The list position under a screen point, -1 when it names no entry.
    int rowAt(int px, int py) const;
    // The tooltip of a profile for the pointer at (mouseX, mouseY).
    void buildProfileTooltip(int profile, int mouseX, int mouseY);

    int16_t backgroundAnimation = -1;
    uint8_t pressedInside = 0;
    int16_t entryCount = 0;
    int16_t rowCount = 0;
    int16_t currentEntry = -1;
    int16_t hoverEntry = -1;
    ProfileTooltip tooltip;
    PickListEntry entries[kPickListEntries];
};

// The behaviour profile the selected units share (a building's: the one it gives its new units);
// -1 without a selection or when they differ.
int selectionProfile();

// Closes an open building or tutorial window, opens the list at the pointer and plays the click.
PopupWindow* openPickListWindow(int pointerX, int pointerY);

}  // namespace ui
