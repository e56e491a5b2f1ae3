#pragma once
// The saved game window (popup kind 9): the current hero's saved game, its thumbnail (graphic
// 126), title and time, with a button that loads it in the middle of a battle. It pauses a
// running game while it is open. A header that cannot be read shows no thumbnail and no texts,
// and its load button does nothing.
//
// The load frees the world, the view and this window: the window closes and the main loop loads,
// once.
#include <cstdint>

#include "ui/popup_window.h"
#include "ui/save_header.h"

namespace ui {

class LoadGameWindow : public PopupWindow {
public:
    LoadGameWindow();
    ~LoadGameWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    bool overCloseButton(int px, int py) const;
    // The load button: 131 < x <= 260 and 317 < y < 352 relative to the window.
    bool overLoadButton(int px, int py) const;

    int16_t backgroundAnimation = -1;   // "EMDL"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    CloseButton closeButton;
    int16_t hoveredPart = -1;  // 12 over the load button
    uint8_t pausedByWindow = 0;
    uint8_t headerRead = 0;
    SaveHeader header;
    uint32_t timer = 0;
};

// Copies a thumbnail into a locked graphic of pitch bytes a row and the given size, as much as
// both hold; on a 5-5-5 back buffer each pixel p becomes ((p >> 1) & 0x7FE0) | (p & 0x1F).
void copyThumbnail(const SaveHeader& header, uint16_t* pixels, int pitch, int width, int height, bool rgb555);

// Closes the window and leaves the load of the current hero's saved game to the main loop.
void loadSavedGameNow();

// Opens the saved game window as the popup (an open popup is kept); answers the window, or null
// when it was refused.
PopupWindow* openSavedGameWindow();

}  // namespace ui
