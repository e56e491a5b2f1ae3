#pragma once
// The tutorial window (popup kind 13): a named message of a scenario step with its picture
// (graphic 463, "<name>.bmp") and a text of up to 399 characters, from "Data\<name>.txt" or else
// the language's "Tutorial.cfg" line "[<name>_TEXT]". When the step asks for it, closing the
// window in play sends command 460 with its two values so that the scenario can go on; a window
// swept away with the game (its end, a load, leaving) sends nothing.
#include <cstdint>
#include <string>

#include "ui/ingame_window_parts.h"
#include "ui/popup_window.h"

namespace ui {

constexpr int kTutorialTextSize = 400;  // 399 characters and the terminator
constexpr int kTutorialPicture = 463;

class TutorialWindow : public PopupWindow {
public:
    // A name that is not a bare file name shows no picture and no text.
    TutorialWindow(const std::string& name, bool sendOnClose, int32_t firstValue, int32_t secondValue);
    ~TutorialWindow() override;

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    bool overCloseButton(int px, int py) const;

    std::string messageName;
    int16_t backgroundAnimation = -1;   // "EMDQ"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    CloseButton closeButton;
    char text[kTutorialTextSize] = {};
    PictureText layout;
    uint8_t sendOnClose = 0;
    int32_t firstValue = 0;   // sent first: the trigger index
    int32_t secondValue = 0;  // the action slot
    uint32_t timer = 0;
};

// The text of a message: "Data\<name>.txt" (at most 399 bytes) when it exists, else the line of
// the language's "Tutorial.cfg"; trailing blanks and control characters removed. Empty for a
// name that is not a bare file name.
void readTutorialText(const std::string& name, char (&text)[kTutorialTextSize]);

// Opens the window of a scenario message as the popup (the caller closed any other). A window
// refused because another popup stays open answers nothing. Answers the window or null.
PopupWindow* openTutorialWindow(const std::string& name, bool sendOnClose, int32_t firstValue, int32_t secondValue);

}  // namespace ui
