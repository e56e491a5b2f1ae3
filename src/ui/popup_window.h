#pragma once
// The one popup window that the game view shows over the map (the start window, game over,
// inventory, hero sheet, save window, message window, game menu, options, tribute, network status,
// object information). The game view's popup slot owns the open one (view/popup_slot.h): it hands
// it the pointer, button, tick, key and cursor events first, draws it over the view, and destroys
// it through its virtual destructor when it closes.
#include <cstdint>

#include "ui/interface_event.h"

namespace ui {

// The kinds the game looks at.
enum PopupKind : uint8_t {
    kPopupInventory = 4,
};

class PopupWindow {
public:
    explicit PopupWindow(uint8_t kind) : kind_(kind) {}
    virtual ~PopupWindow() = default;
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    uint8_t kind() const { return kind_; }

    // Each answers true when the popup took the event.
    virtual bool pointerMove(const InterfaceEvent& /*event*/) { return false; }
    virtual bool buttonDown(const InterfaceEvent& /*event*/) { return false; }
    virtual bool buttonUp(const InterfaceEvent& /*event*/) { return false; }
    virtual bool tick(const InterfaceEvent& /*event*/) { return false; }
    virtual bool key(const InterfaceEvent& /*event*/) { return false; }
    virtual bool setCursor(const InterfaceEvent& /*event*/) { return false; }
    // Draws the popup clipped to the view rectangle being redrawn (view pixels).
    virtual void draw(int x, int y, int width, int height) = 0;
    // An inventory popup applies the changes made in it; called before it is closed.
    virtual void applyInventoryChanges() {}
    // After every notice to the control panel: a popup whose object has gone may close itself.
    virtual void checkSubject() {}

private:
    uint8_t kind_;
};

}  // namespace ui
