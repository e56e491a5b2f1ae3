#include "ui/message_window.h"

#include <cstdio>

namespace ui {

MessageWindow::MessageWindow(int32_t action, const char*, const char*, const char*, const char*, const char*,
                             const char*)
    : PopupWindow(600, 300, 100, 90), messageAction(action) {
    popupKind = kPopupMessage;
}

bool MessageWindow::onMouseMove(const InterfaceEvent&) { return false; }
bool MessageWindow::onButtonDown(const InterfaceEvent&) { return false; }
bool MessageWindow::onButtonUp(const InterfaceEvent&) { return false; }
bool MessageWindow::onTick(const InterfaceEvent&) { return false; }
bool MessageWindow::onKey(const InterfaceEvent&) { return false; }
bool MessageWindow::onSetCursor(const InterfaceEvent&) { return false; }
void MessageWindow::draw(int, int, int, int) {}
int MessageWindow::buttonAt(int, int) const { return -1; }

NoticeWindow::NoticeWindow(const char* heading, const char* line1, const char* line2, const char* line3)
    : PopupWindow(600, 348, 0, 0) {
    popupKind = kPopupMessage;
    auto copy = [](char (&field)[kTextFieldSize], const char* text) {
        std::snprintf(field, sizeof field, "%s", text ? text : "");
    };
    copy(title, heading);
    copy(lines[0], line1);
    copy(lines[1], line2);
    copy(lines[2], line3);
}

bool NoticeWindow::onMouseMove(const InterfaceEvent&) { return false; }
bool NoticeWindow::onButtonDown(const InterfaceEvent&) { return false; }
bool NoticeWindow::onButtonUp(const InterfaceEvent&) { return false; }
bool NoticeWindow::onTick(const InterfaceEvent&) { return false; }
bool NoticeWindow::onKey(const InterfaceEvent&) { return false; }
bool NoticeWindow::onSetCursor(const InterfaceEvent&) { return false; }
void NoticeWindow::draw(int, int, int, int) {}

void openMessageWindow(int32_t, const int16_t (&)[6]) {}
bool showObjectives() { return false; }

}  // namespace ui
