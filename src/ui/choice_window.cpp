#include "ui/choice_window.h"

namespace ui {

ChoiceWindow::ChoiceWindow(const char*, const ChoiceOptionSet& optionSet, ChoiceCallback callback, int16_t offsetX,
                           int16_t offsetY)
    : PopupWindow(370, 431, 0, 0), options(optionSet), resultCallback(callback), iconOffsetX(offsetX),
      iconOffsetY(offsetY) {
    popupKind = kPopupChoice;
}

bool ChoiceWindow::onMouseMove(const InterfaceEvent&) { return false; }
bool ChoiceWindow::onButtonDown(const InterfaceEvent&) { return false; }
bool ChoiceWindow::onButtonUp(const InterfaceEvent&) { return false; }
bool ChoiceWindow::onTick(const InterfaceEvent&) { return false; }
bool ChoiceWindow::onKey(const InterfaceEvent&) { return false; }
bool ChoiceWindow::onSetCursor(const InterfaceEvent&) { return false; }
void ChoiceWindow::draw(int, int, int, int) {}
int ChoiceWindow::optionAt(int, int) const { return -1; }
bool ChoiceWindow::onCloseButton(int, int) const { return false; }

bool constructChoiceWindow(const char*, const ChoiceOptionSet&, ChoiceCallback, int16_t, int16_t) { return false; }

}  // namespace ui
