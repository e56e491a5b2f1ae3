#pragma once
// The base of every window that opens over the map during a game. At most one is open: the game
// view's popup slot (view/popup_slot.h) holds it, hands it the pointer, button, tick, key and
// cursor events before the map and the panel see them, draws it over the view and destroys it
// when it closes. A popup is a plain rectangle in screen pixels that draws itself with sprites,
// text and rectangles.
//
// A popup that closes itself (`closeAndRestorePanel`) is taken out of the slot at once: from then
// on it gets no event and no draw, and it is freed after the handler that closed it has returned.
// Code after the close in the same handler may still read the popup's own fields, but nothing
// else of the game reaches it.
#include <cstdint>
#include <memory>

#include "ui/interface_event.h"
#include "view/popup_slot.h"

namespace ui {

// The popup kinds (`popupKind`). 18 names no popup.
enum PopupKind : uint8_t {
    kPopupNone = 0,
    kPopupBuilding = 1,
    kPopupSpellBook = 2,
    kPopupRepair = 3,
    kPopupInventory = 4,
    kPopupQuest = 5,
    kPopupChoice = 6,
    kPopupGameMenu = 7,
    kPopupTribute = 8,  // also the options window
    kPopupLoadGame = 9,
    kPopupMessage = 10,  // the message and the notice window
    kPopupExchange = 11,
    kPopupGameOver = 12,
    kPopupTutorial = 13,
    kPopupNetworkStatus = 14,
    kPopupPickList = 15,
    kPopupVictory = 16,
    kPopupLevelUp = 17,
    kPopupConversation = 19,
    kPopupShop = 20,
};

constexpr int kBalloonTextSize = 256;
constexpr int kBalloonMaxLines = 13;

class PopupWindow : public view::Popup {
public:
    // x = -1 places the popup by the game view's screen width (y is then ignored): 1600 at
    // (1084, 420), 1280 at (924, 332), 1024 at (684, 120), any other width at (460, 40).
    PopupWindow(int width, int height, int x, int y);
    virtual ~PopupWindow();
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // Each event handler answers true when it consumed the event.
    // Base: `hideInfoOverPopup`.
    virtual bool onMouseMove(const InterfaceEvent& event);
    virtual bool onButtonDown(const InterfaceEvent& event);
    virtual bool onButtonUp(const InterfaceEvent& event);
    // Base: `hideInfoOverPopup`.
    virtual bool onTick(const InterfaceEvent& event);
    virtual bool onKey(const InterfaceEvent& event);
    // Base: inside the popup cursor shape 1, consumed.
    virtual bool onSetCursor(const InterfaceEvent& event);
    // Draws under a clip rectangle in screen pixels; a negative value stands for the popup's own
    // x, y, width or height. The base draws nothing.
    virtual void draw(int x, int y, int width, int height);
    // After every notice to the control panel: a popup whose object has gone may close itself.
    virtual void checkSubject();
    // Adds the popup's rectangle to the game view's redraw list.
    virtual void invalidate();
    // An inventory window applies its pending changes; the slot calls it before closing one.
    virtual void applyInventoryChanges() {}
    // The slot's view of the kind: `popupKind`, and whether it is kPopupInventory.
    int slotPopupKind() const override { return popupKind; }
    bool isInventoryPopup() const override { return popupKind == kPopupInventory; }

    // Whether a screen point lies inside the popup.
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }

    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    uint8_t popupKind = kPopupNone;
    uint8_t balloonShown = 0;
    char balloonText[kBalloonTextSize] = {};
    int16_t balloonX = 0, balloonY = 0;
    int16_t balloonWidth = 0, balloonHeight = 0;
    int16_t anchorX = 0, anchorY = 0;
    int16_t tipX = 0, tipY = 0;
};

// The clip step of every derived `draw`: intersects the popup with the clip rectangle (negative
// values are the popup's own), answers false when they do not overlap, else sets the display's
// clip box to the intersection. `endPopupDraw` clears the clip box.
bool beginPopupDraw(const PopupWindow& popup, int x, int y, int width, int height);
void endPopupDraw();
// Draws frame (column) `frame` of a main sprite set animation by its top-left corner under the
// clip box `beginPopupDraw` set; nothing for animation -1.
void drawPopupFrame(const PopupWindow& popup, int16_t animation, int frame, int x, int y);

// The 30x30 close button several popups draw with "EMDC" (frame = `look`: 0 normal, 1 hover,
// 2 pressed).
struct CloseButton {
    uint8_t look = 0;
    uint8_t pressedOnButton = 0;
    uint8_t pressedInside = 0;

    // A button-down on it: both flags, look 2, the popup invalidated; consumed.
    bool press(PopupWindow& popup);
    // The pointer moves over it (`over`) or off it.
    void hover(bool over);
    // A button-up: true when it is over the button with the pressed-on-button flag set (the
    // popup then performs its close action); any other release clears both flags.
    bool release(bool over);
};

// The button-up of a popup whose close button closes it with `closeAndRestorePanel`: the release
// of a press on the button closes it, consumed; any other release clears the button's flags and
// is consumed inside the popup, else the popup is invalidated and it is not consumed.
bool releaseClosingOnButton(PopupWindow& popup, CloseButton& button, bool overButton, const InterfaceEvent& event);

// Shared handler bodies.
// With HelpLevel 2 or more and the pointer inside the popup, hides the object information popup.
bool hideInfoOverPopup(const PopupWindow& popup, const InterfaceEvent& event);
// The same wherever the pointer is.
bool hideInfoWhileOpen(const InterfaceEvent& event);
// Escape (27) runs `closeAndRestorePanel` and is consumed; other keys are not.
bool closePopupOnEscape(const InterfaceEvent& event);
// Escape runs `closeAndRestorePanel`; every key is consumed.
bool closeOnEscapeConsumeKeys(const InterfaceEvent& event);
// Cursor shape 2, consumed.
bool showCursorShape2(const InterfaceEvent& event);
// Sets the pointer's cursor shape.
void setPopupCursor(int shape);
// The drag-box guard: whether a selection box is being dragged on the map.
bool dragBoxGuard();

// The closing step of every popup that closes itself: `closePopup` on the game view, the panel
// mode follows the selection and the command card is rebuilt with reset.
void closeAndRestorePanel();

// The game view's slot: the open popup (null when none or no game view), opening (the popup is
// taken only into an empty slot; a refused one is freed; answers the open one) and closing.
PopupWindow* openPopupWindow();
int openPopupKind();
PopupWindow* openPopup(std::unique_ptr<PopupWindow> popup);
void closePopup();
// The main sprite set's animation of a four-letter code (-1 when it has none).
int16_t popupAnimation(uint32_t code);
int16_t popupAnimation(const char* code);
// The game view's screen width (800 without a game view).
int popupScreenWidth();

// Help balloons, attached by a scenario trigger to the open popup.
// Reads `At(x,y) Corner(c) To(x,y) "text"`; a missing number is 0; at most 255 characters.
void attachHelpBalloon(PopupWindow& popup, const char* text);
void hideHelpBalloon(PopupWindow& popup);
// Sets `balloonWidth` and `balloonHeight` from the text and the language.
void measureHelpBalloon(PopupWindow& popup);
// The balloon's text laid out into lines as measuring and drawing take them: each the longest
// run of words that fits the language's line width, at most 13; answers the count.
using BalloonLines = char[kBalloonMaxLines][kBalloonTextSize];
int helpBalloonLines(const PopupWindow& popup, BalloonLines& lines);
void drawHelpBalloon(PopupWindow& popup, int x, int y, int width, int height);

}  // namespace ui
