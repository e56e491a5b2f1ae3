#pragma once
// The `ChoiceWindow` (kind 6): four options shown as animated icons in a 2x2 grid under a title;
// the name of the option under the pointer shows below the grid. The result, 0-3 or -1 for none,
// goes to the opener's callback, which runs after the window has left the slot.
#include <array>
#include <cstdint>
#include <string>

#include "ui/popup_window.h"

namespace ui {

struct ChoiceOptionSet {
    std::array<uint32_t, 4> codes{};  // four-letter animation codes
    std::array<int16_t, 4> directions{};
    std::array<int16_t, 4> frames{};
    std::array<int16_t, 4> drawModes{};
    std::array<std::string, 4> names;  // copied: shown while the option is hovered
    std::array<uint8_t, 4> enabled{};
};

using ChoiceCallback = void (*)(int32_t result);

class ChoiceWindow : public PopupWindow {
public:
    ChoiceWindow(const char* title, const ChoiceOptionSet& options, ChoiceCallback callback, int16_t iconOffsetX,
                 int16_t iconOffsetY);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // The enabled option under a screen point (-1 none); whether the point is on the close button.
    int optionAt(int px, int py) const;
    bool onCloseButton(int px, int py) const;

    CloseButton closeButton;
    int16_t backgroundAnimation = -1;   // "EMD4"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    uint8_t releaseReports = 0;
    uint8_t optionPressed = 0;
    std::array<int16_t, 4> optionAnimations{-1, -1, -1, -1};
    char title[80] = {};
    ChoiceOptionSet options;
    ChoiceCallback resultCallback = nullptr;
    int16_t hoverOption = -1;
    int16_t iconOffsetX = 0, iconOffsetY = 0;
};

// Closes any open popup, opens the window and rebuilds the command card; false when it did not open.
bool constructChoiceWindow(const char* title, const ChoiceOptionSet& options, ChoiceCallback callback,
                           int16_t iconOffsetX, int16_t iconOffsetY);

}  // namespace ui
