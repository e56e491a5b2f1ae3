/*
 * Turns the records of a definition file into open screens on a display and keeps track of the
 * controls that input concerns. openInterface comes first: it loads the tables, sets the timer and
 * makes this manager the one that draws. openScreen then takes a record from the tables, resets
 * its controls, gives them layers and puts the record on the stack, where hit tests look for it.
 * The stack, the links between controls and the pressed, highlighted, slider and focus pointers
 * all refer into the tables, so closeInterface empties the stack before it clears them.
 */
#pragma once
// The interface system: the tables of the interface definition file, the stack of open screens
// and the one backdrop, a display layer per control of an open screen, the control operations
// and the input handlers that turn window messages into events for the screens' callbacks.
#include "platform/messages.h"
#include "ui/interface_event.h"
#include "ui/xci_file.h"

#include <cstdint>

namespace gfx {
// A declaration is enough, since this header uses the display only through pointers.
class Display;
}

namespace ui {

// Must not be 0, because closeInterface takes a timerId_ of 0 to mean that no timer is set.
constexpr uintptr_t kInterfaceTimerId = 1;
// A period of 50 ms gives at most about twenty ticks a second.
constexpr uint32_t kInterfaceTimerPeriodMs = 50;
// Sets the size of both stack_ and modal_; openScreen refuses a further screen once this many are
// open.
constexpr int kMaxOpenScreens = 32;
// openScreen ignores the position passed for this screen and puts it at 0, 0.
constexpr int kPopupMenuScreen = 304;
constexpr int kPopupMenuList = 9021;
constexpr int kPopupMenuArea = 274;
// The number under which openInterface registers the routine that ends in drawPopupHighlight.
constexpr int kPopupHighlightDraw = 21014;

// Event flags.
constexpr int32_t kFlagLeft = 1, kFlagRight = 2, kFlagCtrl = 4, kFlagShift = 8, kFlagAlt = 16;

using InterfaceTimerCallback = void (*)();
using PopupMenuHandler = void (*)(int line, int a, int b, int c);

// Message key flags (Ctrl 8, Shift 4, Alt 32) as event flags (Ctrl 4, Shift 8, Alt 16); the
// mouse-button bits 1 and 2 stay.
int32_t eventFlagsFromMessageFlags(uint32_t messageFlags);

// The interface key code of a key-down message's virtual key with the message key flags, or 0
// when the key has no code (printable keys are left to the character message).
int32_t interfaceKeyCode(uint32_t virtualKey, uint32_t messageFlags);

// Managers share one drawing pointer, so with two of them open only the one opened last draws its
// controls.
class InterfaceManager {
public:
    InterfaceManager();
    ~InterfaceManager();
    // Not copyable: the destructor kills the timer and removes layers, which a second copy would
    // do again, and the stack of a copy would point into the first one's tables.
    InterfaceManager(const InterfaceManager&) = delete;
    InterfaceManager& operator=(const InterfaceManager&) = delete;

    // Worth reading after openInterface, readInterfaceFile or openBackdrop has returned false. A
    // backdrop that opens well does not reset it, and the screen calls do not set it.
    int32_t lastError = 0;
    // Holds the reader's detail after a read, or the number asked for after a bad backdrop. The
    // errors for a missing display or file name leave the old value here.
    int32_t errorDetail = 0;

    // --- the definition file -----------------------------------------------------------------
    bool openInterface(const char* definitionFile, gfx::Display* display, CustomDrawCallback drawCallback);
    // Loads the tables without touching the timer or the stack. Call it with no screen open, since
    // stack_ points to records in those tables.
    bool readInterfaceFile(const char* definitionFile);
    void closeInterface();
    // The folder is used while the definition file is read, so it has to be set before
    // openInterface. Null empties it.
    void setLanguageFolder(const char* folder);
    const char* languageFolder() const { return languageFolder_; }
    bool isOpen() const { return open_; }
    ControlDef* findControlDef(int32_t id) { return tables_.findControlDef(id); }
    // Gives the record whether or not the screen is open, and null for a number outside the table.
    ScreenRecord* screenRecord(int32_t n);
    BackdropRecord* backdropRecord(int32_t n);
    StringGroup* stringGroup(int32_t n) { return tables_.stringGroup(n); }
    const char* interfaceString(int32_t group, int32_t index) const { return tables_.interfaceString(group, index); }
    const char* firstGroupString(int32_t group) const { return tables_.interfaceString(group, 0); }
    const InterfaceTables& tables() const { return tables_; }
    void addFontSubstitution(int font, int partner);
    // Gives the font itself when it has no partner, where the free function fontSubstitute gives
    // -1.
    int substituteFont(int font) const;
    CustomDrawCallback customDraw() const { return customDraw_; }
    gfx::Display* display() const { return display_; }

    // --- screens -------------------------------------------------------------------------------
    bool openScreen(int screen, int x, int y, int depth, EventCallback callback);
    // Removes the layers at once and returns false if the screen is not open. The record stays in
    // the tables for the next opening.
    bool closeScreen(int screen);
    bool isScreenOpen(int screen) const;
    bool moveScreen(int screen, int x, int y);
    // -1 for x, y or depth keeps the present value. The new place is written to the record and so
    // lasts beyond closing.
    bool placeControl(int screen, int id, int index, int x, int y, int depth);
    bool setScreenDepth(int screen, int depth);
    // With closeAtEnd the screen leaves the stack as soon as the call is made, not when the slide
    // ends, so it can no longer be found as open during the movement.
    bool slideScreen(int screen, int x, int y, int durationMs, bool closeAtEnd, void (*done)());
    // Without close the screen stays on the stack and showScreen can bring it back. With close it
    // leaves the stack at once, even if its layers take durationMs to go.
    bool hideScreen(int screen, int transition, int durationMs, bool close);
    bool showScreen(int screen, int transition, int durationMs);
    bool redrawScreen(int screen);
    bool redrawControl(int screen, int id, int index);
    // Applies to the screen on top at the time of the call, so it belongs right after openScreen.
    // With no open screen it does nothing.
    void makeTopScreenModal();
    // screenOut may be null; otherwise it receives the screen's number, or -1 when nothing is hit.
    // Pictures, hidden controls and those in state -1 are passed over.
    ControlInstance* controlAtPoint(int x, int y, int* screenOut);
    // A control is known by its id and index together. The screen need not be open.
    ControlInstance* findControl(int screen, int id, int index);
    bool openBackdrop(int number, EventCallback callback);
    void closeBackdrop();
    bool backdropOpen() const { return backdropOpen_; }
    EventCallback backdropCallback() const { return backdropCallback_; }
    int openScreenCount() const { return stackCount_; }
    // 0 gives the picture layer and any other number the input layer; the result is -1 while there
    // is none.
    int backdropLayer(int which) const { return which == 0 ? backdropPicture_ : backdropInput_; }
    void quitApplication();

    // --- controls -------------------------------------------------------------------------------
    bool setControlState(int screen, int id, int index, int state);
    bool setControlText(int screen, int id, int index, const char* text);
    bool setButtonAlignment(int screen, int id, int index, int value);
    bool setControlValue(int screen, int id, int index, int value);
    int controlValue(int screen, int id, int index);
    bool selectRadioButton(int screen, int group, int index);
    int selectedRadioButton(int screen, int group);
    bool setControlGraphic(int screen, int id, int index, int graphic);
    bool setControlPictureOffset(int screen, int id, int index, int x, int y);
    bool resizeControl(int screen, int id, int index, int width, int height);
    // Sets the size of the control's rectangle in the screen definition (so later openings keep
    // it) and of its open instance; true without change when the control has no display layer.
    bool setControlSize(int screen, int id, int index, int width, int height);
    bool focusEditField(int screen, int id, int index, bool on);
    bool setEditFieldState(int screen, int id, int index, int state);
    bool setEditFieldText(int screen, int id, int index, const char* text);
    const char* editFieldText(int screen, int id, int index);
    bool setLabelText(int screen, int id, int index, const char* text);
    bool setLabelAlignment(int screen, int id, int index, int value);
    bool setBarCaption(int screen, int id, int index, const char* text);
    bool adjustListEntryValue(int screen, int id, int index, int delta, int maximum);
    bool setSliderState(int screen, int id, int index, int state);
    bool setSliderValue(int screen, int id, int index, int value);
    bool setSliderRange(int screen, int id, int index, int minimum, int maximum, int step);
    bool setListState(int screen, int id, int index, int state);
    bool clearList(int screen, int id, int index);
    bool addListLine(int screen, int id, int index, const char* text);
    bool setListLineText(int screen, int id, int index, int line, const char* text);
    bool selectListLine(int screen, int id, int index, int line);
    int listSelection(int screen, int id, int index);
    const char* selectedLineText(int screen, int id, int index);
    int listLineOffset(int screen, int id, int index, int line);
    int listScrollOffset(int screen, int id, int index);
    bool setListScrollOffset(int screen, int id, int index, int offset);
    bool openPopupMenu(const char* text, int x, int y, PopupMenuHandler handler, int a, int b, int c);
    int popupHighlight() const { return popupHighlight_; }

    // --- input ----------------------------------------------------------------------------------
    void setInterfaceTimerCallback(InterfaceTimerCallback routine) { timerRoutine_ = routine; }
    intptr_t translateWindowMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void interfaceLeftDown(int x, int y, int32_t flags);
    void interfaceLeftUp(int x, int y, int32_t flags);
    void interfaceLeftDoubleClick(int x, int y, int32_t flags);
    void interfaceRightDown(int x, int y, int32_t flags);
    void interfaceRightUp(int x, int y, int32_t flags);
    void interfaceRightDoubleClick(int x, int y, int32_t flags);
    void interfaceMouseMove(int x, int y, int32_t flags);
    void interfaceWheel(int x, int y, int delta, int32_t flags);
    void interfaceKey(int32_t code, int32_t flags);
    void interfaceTimerTick(int32_t flags);
    int sliderPartAt(const ControlInstance& slider, int x, int y) const;
    // The message key flags last read (Ctrl 8, Shift 4, Alt 32).
    uint32_t keyFlags() const { return keyFlags_; }
    ControlInstance* pressedControl() const { return pressed_; }
    ControlInstance* highlightedControl() const { return highlighted_; }
    ControlInstance* focusedField() const { return focus_; }

    // Draws one control layer (the layer routine of every drawn control).
    void drawControl(int layer, int target, int layerX, int layerY, int partX, int partY, int partWidth, int partHeight);
    void onPopupMenuEvent(InterfaceEvent& event);
    // Draws the popup menu's highlighted line (the custom-draw routine of its highlight picture).
    void drawPopupHighlight();

private:
    struct Place {
        ControlInstance* control = nullptr;
        ScreenRecord* screen = nullptr;
    };
    // Position in stack_ counted from the bottom, or -1 for a screen that is not open.
    int stackIndex(int screen) const;
    ScreenRecord* openRecord(int screen);
    // The position must be a valid one, as it is not checked. Callers get it from stackIndex and
    // test it first.
    void removeFromStack(int position);
    void resetInstance(ControlInstance& c);
    bool createControlLayer(ScreenRecord& s, ControlInstance& c);
    void freeInstance(ControlInstance& c);
    void remakeLayer(ControlInstance& c, int width, int height);
    void forgetControl(const ControlInstance* c);
    void redraw(ControlInstance& c);
    void linkControls(ScreenRecord& s);
    void applyState(ControlInstance& c, int state);
    void setSlider(ControlInstance& c, int value);
    void updateSliderLink(ControlInstance& slider);
    int thumbOffset(const ControlInstance& slider) const;
    void correctSliderState(ControlInstance& c);
    bool appendLine(ControlInstance& list, const char* text);

    // Events.
    InterfaceEvent makeEvent(int kind, int x, int y, int32_t flags) const;
    void sendToScreen(ScreenRecord* screen, InterfaceEvent event);
    void sendControlEvent(int kind, ControlInstance& c, int x, int y, int32_t flags, int value = 0);
    void sendToBackdrop(int kind, int x, int y, int32_t flags);
    void sendHighlightLeft(ControlInstance* c, int x, int y, int32_t flags);
    ScreenRecord* screenOf(const ControlInstance* c);
    void releasePressedButton(int x, int y, int32_t flags);
    bool editFieldKey(ControlInstance& field, int32_t code, int32_t flags);
    bool sliderKey(int32_t code);
    bool buttonHotkey(int32_t code, int32_t flags);
    void pointerPosition(int& x, int& y) const;
    void stepSlider(ControlInstance& slider, int delta, int x, int y, int32_t flags, bool sendValue);
    bool numericValue(const char* text, int& value) const;
    void linkedSliderFollowsField(ControlInstance& field, int value);

    CustomDrawCallback customDraw_ = nullptr;
    // Has no initial value here; the constructor fills it with -1, and until then no pair could be
    // told from a free one.
    int fontPairs_[16][2];
    // Not owned, and used by the destructor to stop the timer and remove layers, so the display
    // must outlive the manager. While it is null, screens open without layers.
    gfx::Display* display_ = nullptr;
    bool open_ = false;
    char fileName_[260] = {};
    uintptr_t timerId_ = 0;
    InterfaceTimerCallback timerRoutine_ = nullptr;
    char languageFolder_[260] = {};
    InterfaceTables tables_;

    bool backdropOpen_ = false;
    int backdropNumber_ = -1;
    // A copy of the table's record, whose def points to backdropDef_ while a backdrop is open.
    BackdropRecord backdrop_;
    ControlDef backdropDef_;
    int backdropPicture_ = -1, backdropInput_ = -1;
    EventCallback backdropCallback_ = nullptr;

    int stackCount_ = 0;
    // Oldest screen first. Only the entries below stackCount_ count; those above may be left over
    // from closed screens.
    ScreenRecord* stack_[kMaxOpenScreens] = {};
    // Runs parallel to stack_: the flag at a position belongs to the screen at that position, so
    // both must be changed together.
    uint8_t modal_[kMaxOpenScreens] = {};

    // Like highlighted_, slider_ and focus_, points to an instance inside tables_ and is not
    // owned; forgetControl clears it when that control's screen closes.
    ControlInstance* pressed_ = nullptr;
    ControlInstance* highlighted_ = nullptr;
    bool pressedOnNothing_ = false;
    ControlInstance* slider_ = nullptr;
    // Goes back to -1 whenever slider_ is dropped, so the two must be reset together.
    int sliderMode_ = -1;
    int sliderStartX_ = 0, sliderStartY_ = 0, sliderStartValue_ = 0;
    ControlInstance* focus_ = nullptr;
    // Belongs to the field in focus_ and is emptied when that field is forgotten.
    char savedText_[80] = {};
    uint32_t lastInputTime_ = 0, lastMoveTime_ = 0;
    uint32_t tickCount_ = 0;
    uint32_t keyFlags_ = 0;

    PopupMenuHandler popupHandler_ = nullptr;
    int popupValues_[3] = {};
    int popupHighlight_ = -1;
};

// The pairs the start-up adds go to the interface the application globals hold.
void addFontSubstitution(int font, int substitute);
int fontSubstitute(int font);  // -1 when none
// Returns a reference, so assigning to the result changes the level for all callers.
int16_t& helpTextLevel();
// Entry index of interface string group `group` of the application's interface; "" when there
// is no interface or no such entry.
const char* interfaceStringOrEmpty(int group, int index);

}  // namespace ui
