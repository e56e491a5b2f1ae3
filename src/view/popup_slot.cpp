#include "view/popup_slot.h"

#include "view/game_view.h"

namespace view {

PopupSlot::~PopupSlot() = default;

ui::PopupWindow* PopupSlot::openPopup(std::unique_ptr<ui::PopupWindow> popup) {
    if (!open_) open_ = std::move(popup);
    return open_.get();
}

void PopupSlot::closePopup() { open_.reset(); }

int PopupSlot::openPopupKind() const { return open_ ? open_->kind() : -1; }

bool PopupSlot::pointerMove(const ui::InterfaceEvent&) { return false; }
bool PopupSlot::buttonDown(const ui::InterfaceEvent&) { return false; }
bool PopupSlot::buttonUp(const ui::InterfaceEvent&) { return false; }
bool PopupSlot::tick(const ui::InterfaceEvent&) { return false; }
bool PopupSlot::key(const ui::InterfaceEvent&) { return false; }
bool PopupSlot::setCursor(const ui::InterfaceEvent&) { return false; }
void PopupSlot::draw(int, int, int, int) {}

}  // namespace view
