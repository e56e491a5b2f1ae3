#pragma once
// Interim: the control panel's message window, a popup with a heading, a caption and two lines
// placed at the centre of the game view. Until the control panel's popups exist it only holds its
// four texts and draws them in a plain box.
#include <string>

#include "ui/popup_window.h"

namespace ui {

constexpr uint8_t kPopupMessage = 9;
constexpr int kMessageWindowWidth = 400;
constexpr int kMessageWindowHeight = 120;
constexpr int kMessageWindowFont = 14;

class MessageWindow : public PopupWindow {
public:
    MessageWindow(std::string heading, std::string caption, std::string line1, std::string line2);

    const std::string& heading() const { return heading_; }
    const std::string& caption() const { return caption_; }
    const std::string& line1() const { return line1_; }
    const std::string& line2() const { return line2_; }

    // A click anywhere closes it; it keeps the pointer while open.
    bool buttonDown(const InterfaceEvent& event) override;
    bool pointerMove(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

private:
    std::string heading_, caption_, line1_, line2_;
};

}  // namespace ui
