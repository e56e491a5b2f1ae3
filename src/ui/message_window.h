#pragma once
// The two popups of kind 10 that show short texts over the map: the `MessageWindow`, a
// confirmation with a title, up to three lines and one or two buttons that carries out its action
// when its right-hand button is chosen (leaving the game, quitting the program), and the
// `NoticeWindow`, a title and up to three lines closed by a click anywhere in it, its close button
// or Escape (the scenario's objectives).
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kTextFieldSize = 80;  // a title, line or label: at most 79 characters

enum MessageAction : int32_t {
    kMessageLeaveGame = 4,
    kMessageQuitProgram = 5,
};

class MessageWindow : public PopupWindow {
public:
    // Any text may be null (empty); each is cut to 79 characters.
    MessageWindow(int32_t action, const char* title, const char* line1, const char* line2, const char* line3,
                  const char* leftLabel, const char* rightLabel);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // The button under a screen point (-1 none).
    int buttonAt(int px, int py) const;

    int16_t lineCount = 1;
    int16_t buttonCount = 1;
    int16_t backgroundAnimation = -1;  // "EMDM"
    int16_t buttonAnimation = -1;      // "EMDE"
    char title[kTextFieldSize] = {};
    char lines[3][kTextFieldSize] = {};
    char labels[2][kTextFieldSize] = {};
    int16_t pressedButton = -1;
    int16_t hoverButton = -1;
    int32_t messageAction = 0;
};

class NoticeWindow : public PopupWindow {
public:
    NoticeWindow(const char* title, const char* line1, const char* line2, const char* line3);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    bool overCloseButton(int px, int py) const;
    // The first line's row relative to the window: the lines in use are centred as a block, each
    // keeping its own place (lines 1 and 3 leave line 2's row empty).
    int lineTop() const;

    CloseButton closeButton;
    int16_t backgroundAnimation = -1;   // "EMDV"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    char title[kTextFieldSize] = {};
    char lines[3][kTextFieldSize] = {};
    int16_t lineCount = 0;
};

// The quit (action 5) and leave (action 4) confirmations with their game texts (title, three
// lines, left and right labels; -1 none), opened as the popup (refused while another is open).
// Their right-hand button closes the window and leaves its work to the main loop's next frame
// (`runDeferredScreenActions`): leaving stops the world view and the game screen's input, sends
// the resignation (command 540) when ResignationKillsSide is on, resets the transport at its next
// pump, stops a host enumeration and asks to leave the game; quitting resets the transport and
// closes the program.
void openMessageWindow(int32_t action, const int16_t (&texts)[6]);
// Closes any open popup, restores the panel and opens the objectives notice: false when the
// scenario's game type has none.
bool showObjectives();

}  // namespace ui
