#pragma once
// The game over window (popup kind 12): a picture that stands between the play and the next
// screen. The plain form, locked, with the waiting picture "EZDW", stands while a multiplayer
// battle waits for its start (the game screen stands still meanwhile). The end-picture form shows
// the victory ("EZDV") or defeat ("EZDD") picture with three texts while the game runs on; a
// click, Escape or, under victory conditions 4 and 5, the passing of time leaves the battle as a
// victory or a defeat.
//
// Leaving tears down the world, the view and this window: the window closes itself and the main
// loop leaves (after a second for a click), once.
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

class GameOverWindow : public PopupWindow {
public:
    // The picture is the animation of the code ("EZDW" when null or empty); placed at the middle
    // of the game view for a 330 x 160 window whatever the size. The game screen stands still
    // until the window is destroyed.
    GameOverWindow(const char* pictureCode, bool locked, int width, int height);
    ~GameOverWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    bool victoryPicture() const;
    bool defeatPicture() const;

    int16_t picture = -1;
    char pictureCode[5] = {};
    uint8_t armed = 0;
    uint8_t locked = 0;
    uint8_t endPicture = 0;  // the end-picture form, with its texts
};

// The end-picture form: the picture of the code ("EZDV" when null or empty), sized to its frames
// and centred on the game view; the game runs on while it shows.
class EndPictureWindow : public GameOverWindow {
public:
    EndPictureWindow(const char* pictureCode, bool locked);
};

// The end sequences' window: the end picture, unlocked, as the popup (the caller closed any
// other). Answers it, or null when refused.
PopupWindow* openEndPictureWindow(const char* pictureCode);
// The multiplayer start's waiting window: "EZDW", locked, 330 x 160, as the popup.
PopupWindow* openStartWaitWindow();
// Closes the open popup and leaves the battle by the picture of the open game over window (a
// victory for "EZDV", a defeat for "EZDD"); nothing without one.
void endGameFromPicture();

}  // namespace ui
