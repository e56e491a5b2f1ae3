#pragma once
// The game view's one open popup window (a `Popup`; the interface's popup windows,
// ui/popup_window.h, are popups). The slot owns it: opening installs a
// popup when none is open, closing applies an inventory's changes, destroys the popup and asks for
// a full redraw. A popup that closes itself from inside one of its own handlers is taken out of
// the slot at once and destroyed only after the handler has returned.
#include <memory>
#include <vector>

namespace ui {
struct InterfaceEvent;
}

namespace view {

class GameView;

// What the slot asks of the popup it holds.
class Popup {
public:
    virtual ~Popup() = default;
    // Each event handler answers true when it consumed the event.
    virtual bool onMouseMove(const ui::InterfaceEvent& event) = 0;
    virtual bool onButtonDown(const ui::InterfaceEvent& event) = 0;
    virtual bool onButtonUp(const ui::InterfaceEvent& event) = 0;
    virtual bool onTick(const ui::InterfaceEvent& event) = 0;
    virtual bool onKey(const ui::InterfaceEvent& event) = 0;
    virtual bool onSetCursor(const ui::InterfaceEvent& event) = 0;
    // Draws under a clip rectangle in screen pixels (a negative value: the popup's own).
    virtual void draw(int x, int y, int width, int height) = 0;
    // After a notice from the game: the popup may close itself when its object has gone.
    virtual void checkSubject() = 0;
    // The popup's kind, and whether it is an inventory window, whose pending changes the slot
    // applies before closing it.
    virtual int slotPopupKind() const = 0;
    virtual bool isInventoryPopup() const = 0;
    virtual void applyInventoryChanges() = 0;
};

class PopupSlot {
public:
    explicit PopupSlot(GameView& view) : view_(view) {}
    ~PopupSlot();
    PopupSlot(const PopupSlot&) = delete;
    PopupSlot& operator=(const PopupSlot&) = delete;

    // Installs the popup unless one is open, and answers the open one. A refused popup is
    // destroyed here. Installing asks for a full redraw.
    Popup* openPopup(std::unique_ptr<Popup> popup);
    // Applies an inventory's changes, takes the popup out of the slot, destroys it (after the
    // running handler, when called from one) and asks for a full redraw.
    void closePopup();
    Popup* openPopupWindow() const { return open_.get(); }
    bool isOpen() const { return open_ != nullptr; }
    // The open popup's kind, -1 when none is open.
    int openPopupKind() const;

    // Hand an event to the open popup (false when none is open or it did not take it); a popup
    // closed by its own handler is destroyed when the handler has returned.
    bool pointerMove(const ui::InterfaceEvent& event);
    bool buttonDown(const ui::InterfaceEvent& event);
    bool buttonUp(const ui::InterfaceEvent& event);
    bool tick(const ui::InterfaceEvent& event);
    bool key(const ui::InterfaceEvent& event);
    bool setCursor(const ui::InterfaceEvent& event);
    // After a notice from the game: the open popup may close itself when its object has gone.
    void checkSubject();
    // Draws the open popup under a screen rectangle (a negative value: the popup's own).
    void draw(int x, int y, int width, int height);

private:
    // Runs one of the open popup's handlers with closing deferred; false when none is open.
    template <typename Call>
    bool dispatch(Call call);

    GameView& view_;
    std::unique_ptr<Popup> open_;
    // Popups closed while one of their handlers runs, freed when the outermost handler returns.
    std::vector<std::unique_ptr<Popup>> closing_;
    int handlerDepth_ = 0;
};

}  // namespace view
