#pragma once
// Interim: the scenario message window (popup kind 13) and the game-over window (popup kind 12)
// as plain popups. They draw nothing of their own; each keeps what it was opened with so that
// the game and its tests can follow it, and closes on Escape or a click inside it.
//
// The message window, when opened with its confirm flag, answers its trigger when it closes
// while the game screen is open (command 460 with its trigger index and action slot). The
// game-over window's closing leaves the game: as a victory for the victory picture "EZDV", as a
// defeat for any other.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/popup_window.h"

namespace ui {

class TutorialWindow : public PopupWindow {
public:
    TutorialWindow(const std::string& name, int confirm, int32_t triggerIndex, int32_t actionSlot);
    ~TutorialWindow() override;

    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;

    std::string messageName;
    uint8_t sendOnClose = 0;
    int32_t firstValue = 0;   // the trigger index
    int32_t secondValue = 0;  // the action slot
    uint8_t pressedInside = 0;
};

class GameOverWindow : public PopupWindow {
public:
    explicit GameOverWindow(const char* picture);

    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;

    // Closes the window and leaves the game by its picture.
    void leave();

    char picture[5] = {};  // "EZDV" victory, "EZDD" defeat
    uint8_t armed = 0;
};

// Opens the message window of a scenario message as the popup (the caller has closed any other);
// answers it, or null when it is refused (no game view, or another popup stays open).
PopupWindow* openTriggerMessageWindow(const std::string& name, int confirm, int32_t actionSlot,
                                      int32_t triggerIndex);
// Opens the game-over window with its picture ("EZDV" or "EZDD") as the popup.
PopupWindow* openGameOverWindow(const char* picture);

// The message names of the message windows opened so far, oldest first (tests clear it).
std::vector<std::string>& openedTriggerMessages();

}  // namespace ui
