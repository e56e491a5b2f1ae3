#pragma once
// The game menu (popup kind 7): load the hero's saved game, save, pause or resume, options,
// objectives, leave the battle, quit the program. And the network status window (popup kind 14),
// one row per player of the session.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kGameMenuWidth = 400, kGameMenuHeight = 431;
constexpr int kGameMenuCloseX = 179, kGameMenuCloseY = 369;
constexpr int kGameMenuItems = 7;
constexpr int kGameMenuHitLeft = 62, kGameMenuHitRight = 325;  // both excluded
constexpr int kGameMenuLabelX = 193;

enum GameMenuItem : int16_t {
    kMenuLoadGame = 0,
    kMenuSaveGame = 1,
    kMenuPause = 2,
    kMenuOptions = 3,
    kMenuObjectives = 4,
    kMenuLeaveBattle = 5,
    kMenuQuitProgram = 6,
};

class GameMenuWindow : public PopupWindow {
public:
    GameMenuWindow();

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // Whether an item can be chosen now (the save-exists flag as it was when the menu was made).
    bool itemEnabled(int item) const;
    // The enabled item under a point relative to the window, -1 none.
    int gameMenuItemAt(int px, int py) const;
    bool overCloseButton(int px, int py) const;
    // The game text of an item's label (the pause item: 317 running, 318 paused).
    int itemText(int item) const;

    int16_t backgroundAnimation = -1;   // "EMDG"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    CloseButton closeButton;
    int16_t hoveredItem = -1;
    uint8_t saveExists = 0;
    uint32_t timerWord = 0;

private:
    void runItem(int item);
};

class NetworkStatusWindow : public PopupWindow {
public:
    NetworkStatusWindow();

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // Takes the session's player count when it changed: height count x 25 + 45, same place.
    void followPlayerCount();

    uint8_t pressed = 0;
    int16_t playerCount = -1;
};

int networkStatusHeight(int players);

// The openers: each refuses while another popup is open, the game menu also once the game has
// ended. They answer the window opened, null when none.
PopupWindow* constructGameMenuWindow();
PopupWindow* constructNetworkStatusWindow();

}  // namespace ui
