/*
 * Holds at most one open popup and passes events and drawing to it through dispatch(), which
 * counts the handlers that are running. closePopup() empties the slot at once, but while that
 * count is above zero it parks the popup in closing_, so the handler can finish on a live object.
 * The outermost dispatch() then frees what was parked.
 */
#include "view/popup_slot.h"

#include "view/game_view.h"

namespace view {

PopupSlot::~PopupSlot() = default;

Popup* PopupSlot::openPopup(std::unique_ptr<Popup> popup) {
    // A refused popup goes when `popup` does, at the end of this call.
    if (open_ || !popup) return open_.get();
    open_ = std::move(popup);
    view_.requestRedraw();
    return open_.get();
}

void PopupSlot::closePopup() {
    if (!open_) return;
    // Changes are applied while the popup is still in the slot; after the move, open_ is null and
    // a running handler may already open another popup.
    if (open_->isInventoryPopup()) open_->applyInventoryChanges();
    std::unique_ptr<Popup> closed = std::move(open_);
    // Inside a handler the popup's own code is still running: it lives until that returns.
    if (handlerDepth_ > 0) closing_.push_back(std::move(closed));
    closed.reset();
    view_.requestRedraw();
}

int PopupSlot::openPopupKind() const { return open_ ? open_->slotPopupKind() : -1; }

template <typename Call>
bool PopupSlot::dispatch(Call call) {
    if (!open_) return false;
    Popup& popup = *open_;
    ++handlerDepth_;
    const bool taken = call(popup);
    // Handlers can nest, so a popup closed at depth 2 survives the return to depth 1 and is freed
    // at 0.
    if (--handlerDepth_ == 0) closing_.clear();
    return taken;
}

bool PopupSlot::pointerMove(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onMouseMove(event); });
}
bool PopupSlot::buttonDown(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onButtonDown(event); });
}
bool PopupSlot::buttonUp(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onButtonUp(event); });
}
bool PopupSlot::tick(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onTick(event); });
}
bool PopupSlot::key(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onKey(event); });
}
bool PopupSlot::setCursor(const ui::InterfaceEvent& event) {
    return dispatch([&](Popup& p) { return p.onSetCursor(event); });
}
void PopupSlot::checkSubject() {
    dispatch([](Popup& p) {
        p.checkSubject();
        return true;
    });
}

void PopupSlot::draw(int x, int y, int width, int height) {
    dispatch([&](Popup& p) {
        p.draw(x, y, width, height);
        return true;
    });
}

}  // namespace view
