// Input: window messages become interface key codes and pointer actions, which move the
// highlight and pressed look of buttons, edit fields, drag and step sliders, pick list lines and
// deliver events to the open screens and the backdrop.
#include "gfx/display.h"
#include "platform/clock.h"
#include "ui/interface_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ui {
namespace {

// Virtual keys: Page Up to Down (0x21-0x28) are Page Up, Page Down, End, Home, Left, Up, Right, Down.
constexpr uint32_t VK_TAB = 0x09, VK_RETURN = 0x0D, VK_PRIOR = 0x21, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                   VK_NUMPAD0 = 0x60, VK_F1 = 0x70;

// These start at 256, above the range 32 to 254 that editFieldKey takes as typed text, so a
// navigation key can share one code space with characters. The gap at 262 and 263 is filled by
// Insert and Delete in keyCodeOf.
constexpr int32_t kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259, kKeyPageUp = 260, kKeyPageDown = 261,
                  kKeyHome = 264, kKeyEnd = 265;

bool isButton(const ControlInstance* c) { return c && c->def && c->def->kind == kButton; }
bool isHoldArea(const ControlInstance* c) { return isButton(c) && c->def->style == kHoldArea; }
bool isKind(const ControlInstance* c, int kind) { return c && c->def && c->def->kind == kind; }

// Going through int16_t keeps the sign, so a pointer left of or above the client area gives a
// negative coordinate: a low word of 0xFFFF is read as -1, not 65535.
int16_t lowWord(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t highWord(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

}  // namespace

// The two mouse button bits carry over unchanged because event flags also use 1 and 2. Ctrl and
// Shift are mapped one by one: events use 4 for Ctrl and 8 for Shift, while Windows message flags
// have those two the other way round.
int32_t eventFlagsFromMessageFlags(uint32_t messageFlags) {
    int32_t flags = static_cast<int32_t>(messageFlags & (platform::MK_LBUTTON | platform::MK_RBUTTON));
    if (messageFlags & platform::MK_CONTROL) flags |= kFlagCtrl;
    if (messageFlags & platform::MK_SHIFT) flags |= kFlagShift;
    if (messageFlags & platform::MK_ALT) flags |= kFlagAlt;
    return flags;
}

namespace {

// The key code of a key-down message, false when the key has none.
bool keyCodeOf(uint32_t key, uint32_t messageFlags, int32_t& code) {
    const bool ctrl = messageFlags & platform::MK_CONTROL;
    const bool shift = messageFlags & platform::MK_SHIFT;
    const bool alt = messageFlags & platform::MK_ALT;
    // With Ctrl held, Alt lifts the code by 400: Ctrl+A is 1 and Ctrl+Alt+A is 401, Ctrl+5 is 305
    // and Ctrl+Alt+5 is 705. Alt without Ctrl gives 400 plus the virtual key, so Alt+0 is 448 and
    // Alt+A is 465.
    const int32_t altBonus = alt ? 400 : 0;
    if (key == VK_TAB) {
        code = ctrl ? (shift ? 311 : 310) : shift ? 11 : 9;
    } else if (key == VK_RETURN) {
        code = ctrl ? -2 : shift ? -1 : 13;
    } else if (key >= VK_PRIOR && key <= VK_DOWN) {
        // The table follows the order of the virtual keys, not of the codes, since it is indexed
        // by the distance from Page Up. End, for example, is 0x23, so index 2 gives 265.
        static constexpr int32_t codes[] = {kKeyPageUp, kKeyPageDown, kKeyEnd, kKeyHome, kKeyLeft, kKeyUp, kKeyRight, kKeyDown};
        code = codes[key - VK_PRIOR];
    } else if (key == VK_INSERT || key == VK_DELETE) {
        code = key == VK_INSERT ? 262 : 263;
    } else if (key >= VK_F1 && key < VK_F1 + 12) {
        code = 266 + static_cast<int32_t>(key - VK_F1);
    } else if (key >= '0' && key <= '9') {
        if (ctrl) {
            code = 300 + static_cast<int32_t>(key - '0') + altBonus;
        } else if (alt) {
            code = 448 + static_cast<int32_t>(key - '0');
        } else {
            // A plain or shifted digit is refused here because it arrives again as WM_CHAR with
            // the right character for the keyboard layout. Giving it a code as well would deliver
            // the key twice. Letters follow the same rule below.
            return false;
        }
    } else if (key >= 'A' && key <= 'Z') {
        if (ctrl) {
            code = 1 + static_cast<int32_t>(key - 'A') + altBonus;
        } else if (alt) {
            code = 465 + static_cast<int32_t>(key - 'A');
        } else {
            return false;
        }
    } else if (key >= VK_NUMPAD0 && key < VK_NUMPAD0 + 10) {
        code = 500 + static_cast<int32_t>(key - VK_NUMPAD0);
    } else if (key < 32) {
        // The remaining low keys keep their virtual key value. editFieldKey relies on this for
        // Backspace (8) and Escape (27).
        code = static_cast<int32_t>(key);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Gives the code that a key-down message would deliver, without delivering it; 0 stands for a key
// that has none.
int32_t interfaceKeyCode(uint32_t virtualKey, uint32_t messageFlags) {
    int32_t code = 0;
    return keyCodeOf(virtualKey, messageFlags, code) ? code : 0;
}

// --- messages ------------------------------------------------------------------------------------

intptr_t InterfaceManager::translateWindowMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                                  intptr_t lParam) {
    using namespace platform;
    auto passOn = [&] { return messageQueue().defaultWindowProc(window, message, wParam, lParam); };
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // Key messages do not carry the modifier state in wParam, so it is read from the
            // keyboard and kept. The timer branch below passes on this stored value instead of
            // reading it again.
            keyFlags_ = asyncKeyFlags();
            int32_t code = 0;
            // Codes 32 to 255 are left to WM_CHAR alone. A code in that range added to keyCodeOf
            // would be passed on here and never reach interfaceKey.
            if (!keyCodeOf(static_cast<uint32_t>(wParam), keyFlags_, code) || (code >= 32 && code <= 255)) return passOn();
            interfaceKey(code, eventFlagsFromMessageFlags(keyFlags_));
            return 1;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            keyFlags_ = asyncKeyFlags();
            return passOn();
        case WM_CHAR: {
            keyFlags_ = asyncKeyFlags();
            const int32_t ch = static_cast<int32_t>(wParam & 0xFFFF);
            const bool ctrl = keyFlags_ & MK_CONTROL, alt = keyFlags_ & MK_ALT, shift = keyFlags_ & MK_SHIFT;
            // Characters below 32 were already delivered by the key-down branch, so taking them
            // here would repeat them. Ctrl or Alt alone marks a shortcut rather than text, unless
            // Shift is held too. Both together are let through because Windows reports AltGr as
            // Ctrl+Alt, and layouts use it to type characters such as @. Space passes with any
            // modifiers.
            if (ch != 32 && (ch < 32 || (ctrl != alt && !shift))) return passOn();
            interfaceKey(ch, eventFlagsFromMessageFlags(keyFlags_));
            return 1;
        }
        case WM_TIMER:
            // While the display is minimised the timer message is swallowed, so neither the timer
            // routine nor the interface tick runs. Otherwise the routine runs for each timer, and
            // the tick only for the interface's own timer.
            if (display_ && display_->minimised.load()) return 1;
            if (timerRoutine_) timerRoutine_();
            if (wParam == kInterfaceTimerId) interfaceTimerTick(eventFlagsFromMessageFlags(keyFlags_));
            return 1;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEWHEEL: {
            const int x = lowWord(lParam), y = highWord(lParam);
            // The low word of wParam holds the buttons and modifiers; for the wheel, the high word
            // is the rotation and must be masked off. Windows does not report Alt in this word, so
            // its bit is cleared first and then set from the keyboard.
            uint32_t buttons = static_cast<uint32_t>(wParam & 0xFFFF) & ~MK_ALT;
            if (asyncKeyFlags() & MK_ALT) buttons |= MK_ALT;
            const int32_t flags = eventFlagsFromMessageFlags(buttons);
            switch (message) {
                case WM_MOUSEMOVE:
                    // The software cursor follows the pointer.
                    if (display_) display_->onMouseMoved(x, y);
                    interfaceMouseMove(x, y, flags);
                    break;
                case WM_LBUTTONDOWN: interfaceLeftDown(x, y, flags); break;
                case WM_LBUTTONUP: interfaceLeftUp(x, y, flags); break;
                // Windows sends the double-click message in place of the second button-down. The
                // press is therefore replayed first, or a fast second click on a button would be
                // lost.
                case WM_LBUTTONDBLCLK:
                    interfaceLeftDown(x, y, flags);
                    interfaceLeftDoubleClick(x, y, flags);
                    break;
                case WM_RBUTTONDOWN: interfaceRightDown(x, y, flags); break;
                case WM_RBUTTONUP: interfaceRightUp(x, y, flags); break;
                case WM_RBUTTONDBLCLK:
                    interfaceRightDown(x, y, flags);
                    interfaceRightDoubleClick(x, y, flags);
                    break;
                default: interfaceWheel(x, y, static_cast<uint16_t>((wParam >> 16) & 0xFFFF), flags); break;
            }
            return 1;
        }
        default:
            return passOn();
    }
}

// --- event delivery -------------------------------------------------------------------------

void InterfaceManager::pointerPosition(int& x, int& y) const {
    x = y = 0;
    if (display_) display_->getMousePosition(x, y);
}

// The relative position starts out equal to the absolute one, and control, index and value stay 0.
// Senders that aim at a control overwrite these, so events for the backdrop or a whole screen
// carry plain pointer coordinates.
InterfaceEvent InterfaceManager::makeEvent(int kind, int x, int y, int32_t flags) const {
    InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.flags = flags;
    e.time = static_cast<int32_t>(platform::timeGetTime());
    return e;
}

ScreenRecord* InterfaceManager::screenOf(const ControlInstance* c) { return c ? screenRecord(c->screen) : nullptr; }

// The event is taken by value because callbacks receive a reference they may write to. Each screen
// in a delivery loop thus gets its own copy. Screens that are not open, or have no callback, are
// skipped silently.
void InterfaceManager::sendToScreen(ScreenRecord* screen, InterfaceEvent event) {
    if (screen && screen->open && screen->callback) screen->callback(event);
}

// Control positions are relative to their screen, so both origins are subtracted: with the screen
// at x 100, the control at 20 and the pointer at 130, relativeX is 10.
void InterfaceManager::sendControlEvent(int kind, ControlInstance& c, int x, int y, int32_t flags, int value) {
    ScreenRecord* s = screenOf(&c);
    if (!s) return;
    InterfaceEvent e = makeEvent(kind, x, y, flags);
    e.control = c.id;
    e.index = c.index;
    e.relativeX = x - s->x - c.x;
    e.relativeY = y - s->y - c.y;
    e.value = value;
    sendToScreen(s, e);
}

void InterfaceManager::sendToBackdrop(int kind, int x, int y, int32_t flags) {
    if (!backdropCallback_) return;
    InterfaceEvent e = makeEvent(kind, x, y, flags);
    backdropCallback_(e);
}

// Uses the same kind as gaining the highlight; -1 in control and index tells the screen that no
// button is highlighted now.
void InterfaceManager::sendHighlightLeft(ControlInstance* c, int x, int y, int32_t flags) {
    InterfaceEvent e = makeEvent(kEventHighlightChanged, x, y, flags);
    e.control = e.index = -1;
    sendToScreen(screenOf(c), e);
}

// Drops a press without a click. Both pointers are cleared before the look is reset, so the button
// is no longer held by the time applyState runs. The right button uses this to cancel a press
// already under way.
void InterfaceManager::releasePressedButton(int x, int y, int32_t flags) {
    if (!pressed_) return;
    if (highlighted_) sendHighlightLeft(highlighted_, x, y, flags);
    ControlInstance* button = pressed_;
    pressed_ = highlighted_ = nullptr;
    applyState(*button, 0);
}

// --- pointer --------------------------------------------------------------------------------------

int InterfaceManager::sliderPartAt(const ControlInstance& slider, int x, int y) const {
    // Splits the slider along its axis into 0 the low end button, 1 the track before the thumb, 2
    // the thumb, 3 the track after it and 4 the high end button; -1 is outside. End buttons and
    // thumb are each as long as the slider is thick. For a horizontal 200 by 20 slider with thumb
    // offset 50: 0-19 is part 0, 20-69 part 1, 70-89 part 2, 90-179 part 3 and 180-199 part 4.
    const ControlDef& d = *slider.def;
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return -1;
    const bool vertical = d.style == kVerticalSlider;
    const int p = vertical ? y : x;
    const int t = vertical ? d.width : d.height;
    const int length = vertical ? d.height : d.width;
    if (p < t) return 0;
    if (p >= length - t) return 4;
    const int o = thumbOffset(slider);
    if (p < t + o) return 1;
    if (p >= 2 * t + o) return 3;
    return 2;
}

// The backdrop hears of the button going down whatever lies under the pointer, but gets
// kEventPress only when no control is there. pressedOnNothing_ remembers that press until a
// release turns it into a click, and the tick sends kEventHeld meanwhile.
void InterfaceManager::interfaceLeftDown(int x, int y, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    sendToBackdrop(kEventLeftDown, x, y, flags);
    if (!c) {
        sendToBackdrop(kEventPress, x, y, flags);
        pressedOnNothing_ = true;
        return;
    }
    ScreenRecord* s = screenOf(c);
    const int rx = x - s->x - c->x, ry = y - s->y - c->y;
    const ControlDef& d = *c->def;
    if (d.kind == kButton && c->enabled) {
        if (highlighted_ && highlighted_ != c) applyState(*highlighted_, 0);
        if (pressed_ && pressed_ != c) applyState(*pressed_, 0);
        // As used here, state 0 is the resting look, 1 highlighted or focused, and 2 held down.
        // State 3 is tested throughout as one that takes no input.
        applyState(*c, 2);
        pressed_ = highlighted_ = c;
        sendControlEvent(kEventPress, *c, x, y, flags | kFlagLeft);
    } else if (d.kind == kEditField && c->state != 3 && focus_ != c) {
        if (focus_) applyState(*focus_, 0);
        focus_ = c;
        applyState(*c, 1);
        // Keeps the text from the moment of focus. Escape restores it, and so does Return when a
        // numeric field is left empty or with only a minus.
        copyCut(savedText_, sizeof savedText_, c->text);
        copyCut(c->def->editText, sizeof c->def->editText, c->text);
    } else if (d.kind == kList && c->state != 3 && d.lineHeight > 0) {
        const int line = (c->scrollOffset + ry) / d.lineHeight;
        if (line >= 0 && line != c->value && line < c->lineCount) {
            c->value = line;
            redraw(*c);
            sendControlEvent(kEventListPick, *c, x, y, flags);
        }
    } else if (d.kind == kSlider && c->state != 3) {
        const int part = sliderPartAt(*c, rx, ry);
        // The end buttons and track respond only while the value can still move their way; the
        // thumb can be grabbed at any value. The mode equals the part number, and the state is the
        // matching pressed look.
        const bool aboveMin = c->value > d.minimum, belowMax = c->value < d.maximum;
        int state = -1, mode = -1;
        if (part == 0 && aboveMin) state = 8, mode = 0;
        if (part == 1 && aboveMin) state = 5, mode = 1;
        if (part == 2) state = 6, mode = 2;
        if (part == 3 && belowMax) state = 4, mode = 3;
        if (part == 4 && belowMax) state = 7, mode = 4;
        // Nothing moves yet. For modes 0, 1, 3 and 4 the timer tick makes the steps, and for mode
        // 2 interfaceMouseMove measures the drag from the start position and value stored here.
        if (mode >= 0) {
            applyState(*c, state);
            slider_ = c;
            sliderMode_ = mode;
            sliderStartX_ = x;
            sliderStartY_ = y;
            sliderStartValue_ = c->value;
        }
    }
}

void InterfaceManager::interfaceLeftUp(int x, int y, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    sendToBackdrop(kEventLeftUp, x, y, flags);
    if (c) sendToScreen(screenOf(c), makeEvent(kEventLeftUp, x, y, flags));
    // The highlight is dropped first and found again by the interfaceMouseMove call at the end, so
    // releasing over an enabled button sends its screen a loss and then a new gain.
    if (highlighted_) {
        sendHighlightLeft(highlighted_, x, y, flags);
        highlighted_ = nullptr;
    }
    if (slider_) {
        ControlInstance& s = *slider_;
        // A released slider rests in state 11 at its maximum, 10 at its minimum and 0 in between.
        if (s.state != 3) applyState(s, s.value >= s.def->maximum ? 11 : s.value > s.def->minimum ? 0 : 10);
        slider_ = nullptr;
        sliderMode_ = -1;
    }
    if (pressedOnNothing_) {
        pressedOnNothing_ = false;
        sendToBackdrop(kEventClick, x, y, flags);
    }
    // A hold area gets its click wherever the pointer is released, since it is held for dragging.
    // Other buttons need the release to happen on the same button, so sliding off cancels the
    // click.
    if (isHoldArea(pressed_)) {
        ControlInstance& area = *pressed_;
        pressed_ = highlighted_ = nullptr;
        sendControlEvent(kEventClick, area, x, y, flags);
        applyState(area, 0);
    } else if (pressed_) {
        ControlInstance& button = *pressed_;
        pressed_ = nullptr;
        if (c == &button) {
            ScreenRecord* s = screenOf(&button);
            if (button.def->style == kCheckBox) {
                // The value changes before applyState and before the event, so both the new look
                // and the screen callback see the result. Choosing a radio button clears the
                // others of its group, within its own screen only.
                button.value = button.value ? 0 : 1;
            } else if (button.def->style == kRadioButton && s) {
                for (ControlInstance& other : s->instances) {
                    if (&other != &button && isButton(&other) && other.def->style == kRadioButton &&
                        other.radioGroup == button.radioGroup && other.value) {
                        other.value = 0;
                        redraw(other);
                    }
                }
                button.value = 1;
            }
            applyState(button, 1);
            if (button.def->style == kCheckBox) {
                sendControlEvent(kEventCheckToggled, button, x, y, flags, button.value);
            } else if (button.def->style == kRadioButton && s) {
                // Built by hand because this event names the radio group in control and the chosen
                // button in index and value, while sendControlEvent would put the button's own id
                // in control.
                InterfaceEvent e = makeEvent(kEventRadioChosen, x, y, flags);
                e.control = button.radioGroup;
                e.index = e.value = button.index;
                e.relativeX = x - s->x - button.x;
                e.relativeY = y - s->y - button.y;
                sendToScreen(s, e);
            } else {
                sendControlEvent(kEventClick, button, x, y, flags);
            }
        } else {
            applyState(button, 0);
        }
    }
    if (c) {
        interfaceMouseMove(x, y, flags);
    } else if (pressed_) {
        ControlInstance& button = *pressed_;
        pressed_ = highlighted_ = nullptr;
        applyState(button, 0);
    }
}

void InterfaceManager::interfaceLeftDoubleClick(int x, int y, int32_t flags) {
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    if (!c) {
        sendToBackdrop(kEventDoubleClickOnNothing, x, y, flags);
        return;
    }
    if (!isKind(c, kList) || c->state == 3 || c->def->lineHeight <= 0) return;
    ScreenRecord* s = screenOf(c);
    // The double-click message has already run interfaceLeftDown, which normally picked this line.
    // If it has not, the pick is moved here without a kEventListPick, so the double pick never
    // refers to a stale line.
    const int line = (c->scrollOffset + y - s->y - c->y) / c->def->lineHeight;
    if (line < 0 || line >= c->lineCount) return;
    if (line != c->value) {
        c->value = line;
        redraw(*c);
    }
    if (c->state == 0) sendControlEvent(kEventListDoublePick, *c, x, y, flags);
}

void InterfaceManager::interfaceRightDown(int x, int y, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    sendToBackdrop(kEventRightDown, x, y, flags);
    if (isButton(c) && c->state != 3) {
        // A button held by the other mouse button is let go without a click before the new press
        // takes over pressed_, which both mouse buttons share.
        releasePressedButton(x, y, flags);
        sendControlEvent(kEventRightDown, *c, x, y, flags);
        sendControlEvent(kEventPress, *c, x, y, flags);
        pressed_ = highlighted_ = c;
    } else if (isKind(c, kList) && c->state != 3) {
        releasePressedButton(x, y, flags);
        if (pressedOnNothing_) sendToBackdrop(kEventClick, x, y, flags);
        // A right press on a list acts as a double pick at once, using the line already picked;
        // the line under the pointer is not selected.
        sendControlEvent(kEventListDoublePick, *c, x, y, flags);
    } else if (!c) {
        releasePressedButton(x, y, flags);
        sendToBackdrop(kEventPress, x, y, flags);
        pressedOnNothing_ = true;
    }
}

void InterfaceManager::interfaceRightUp(int x, int y, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    sendToBackdrop(kEventRightUp, x, y, flags);
    if (pressedOnNothing_) {
        pressedOnNothing_ = false;
        sendToBackdrop(kEventClick, x, y, flags);
    }
    if (pressed_) {
        ControlInstance& button = *pressed_;
        pressed_ = highlighted_ = nullptr;
        // The click goes to the pressed button even if the pointer has left it, and kFlagRight
        // sets it apart from a left click. The event comes straight from makeEvent, so its
        // relative position is still the absolute one.
        InterfaceEvent e = makeEvent(kEventClick, x, y, flags | kFlagRight);
        e.control = button.id;
        e.index = button.index;
        sendToScreen(screenOf(&button), e);
        applyState(button, 0);
    }
}

void InterfaceManager::interfaceRightDoubleClick(int, int, int32_t) { lastInputTime_ = platform::timeGetTime(); }

void InterfaceManager::interfaceMouseMove(int x, int y, int32_t flags) {
    lastInputTime_ = lastMoveTime_ = platform::timeGetTime();
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    // A held slider captures the pointer: until it is released no highlight changes and no move
    // events are sent, even when the pointer leaves it.
    if (slider_) {
        if (sliderMode_ != 2) return;
        ControlInstance& s = *slider_;
        const ControlDef& d = *s.def;
        const bool vertical = d.style == kVerticalSlider;
        const int thickness = vertical ? d.width : d.height;
        const int length = vertical ? d.height : d.width;
        // The thumb can travel the length minus two end buttons and the thumb itself. For a 200 by
        // 20 slider that is 140 pixels; with a range of 0 to 99 the span is 100, so dragging 14
        // pixels from value 30 adds 10 and gives 40. Measuring from the start of the drag keeps
        // rounding from building up, and 64-bit arithmetic keeps the product from overflowing.
        const int64_t room = static_cast<int64_t>(length) - 3 * static_cast<int64_t>(thickness);
        if (room <= 0) return;  // no room for the thumb to travel: no drag
        const int64_t movement = vertical ? y - sliderStartY_ : x - sliderStartX_;
        const int64_t span = static_cast<int64_t>(d.maximum) - d.minimum + 1;
        const int value = static_cast<int>(
            std::clamp<int64_t>(sliderStartValue_ + movement * span / room, d.minimum, std::max(d.minimum, d.maximum)));
        if (value != s.value) {
            s.value = value;
            redraw(s);
            sendControlEvent(kEventSliderChanged, s, x, y, flags, value);
            updateSliderLink(s);
        }
        return;
    }
    if (!c) {
        if (pressed_) {
            // Off the control, the button loses its pressed look but stays in pressed_. Moving
            // back onto it restores state 2, and releasing there still clicks.
            applyState(*pressed_, 1);
        } else if (highlighted_) {
            ControlInstance& h = *highlighted_;
            highlighted_ = nullptr;
            if (h.enabled) applyState(h, 0);
            sendHighlightLeft(&h, x, y, flags);
        }
        if (pressedOnNothing_) {
            sendToBackdrop(kEventDragMove, x, y, flags);
        } else if (backdrop_.moves) {
            sendToBackdrop(kEventMove, x, y, flags);
        }
        return;
    }
    // While a button is held, other controls under the pointer are ignored, so none of them lights
    // up or takes over the press.
    if (pressed_ && c != pressed_) return;
    if (isButton(c) && !c->enabled) {
        if (pressed_) {
            applyState(*pressed_, 1);
        } else if (highlighted_ != c) {
            // A disabled button still becomes highlighted_, so that kEventDisabledButton is sent
            // once on entry and not on each move. Its look is left alone, which is why the code
            // that drops a highlight checks enabled before applyState.
            if (ControlInstance* h = highlighted_) {
                if (h->enabled) applyState(*h, 0);
                sendHighlightLeft(h, x, y, flags);
            }
            highlighted_ = c;
            sendControlEvent(kEventDisabledButton, *c, x, y, flags);
        }
    } else if (isButton(c) && pressed_) {
        // If the button was switched to state 3 or -1 while held, the press is forgotten and no
        // click will follow.
        if (pressed_->state == 3 || pressed_->state == -1) {
            pressed_ = nullptr;
        } else if (!isHoldArea(c)) {
            applyState(*c, 2);
        }
    } else if (isButton(c)) {
        ControlInstance* h = highlighted_;
        if (h && (h->state == 3 || h->state == -1)) {
            highlighted_ = nullptr;
            sendHighlightLeft(h, x, y, flags);
        } else if (h == c) {
            if (c->state != 1) applyState(*c, 1);
        } else if (h || !pressedOnNothing_) {
            if (h && h->enabled) applyState(*h, 0);
            applyState(*c, 1);
            highlighted_ = c;
            sendControlEvent(kEventHighlightChanged, *c, x, y, flags);
        }
    } else if (pressed_) {
        applyState(*pressed_, 1);
    } else if (ControlInstance* h = highlighted_) {
        highlighted_ = nullptr;
        if (h->enabled) applyState(*h, 0);
        sendHighlightLeft(h, x, y, flags);
    }
    // Reached only with the pointer still on the held area, because the earlier branches return
    // when it is over nothing or over another control.
    if (isHoldArea(pressed_)) {
        sendControlEvent(kEventDragMove, *pressed_, x, y, flags);
    } else if (pressedOnNothing_) {
        sendToBackdrop(kEventDragMove, x, y, flags);
    }
    if (backdrop_.moves) sendToBackdrop(kEventMove, x, y, flags);
    for (int i = 0; i < stackCount_; ++i) {
        if (stack_[i]->moves) sendToScreen(stack_[i], makeEvent(kEventMove, x, y, flags));
    }
}

void InterfaceManager::stepSlider(ControlInstance& slider, int delta, int x, int y, int32_t flags, bool sendValue) {
    const ControlDef& d = *slider.def;
    // At a limit, or with a zero step, nothing is redrawn or sent. Otherwise a step past the end
    // is cut to it: 95 plus 15 with maximum 100 gives 100. The sum is made in 64 bits so that it
    // cannot overflow before the clamp.
    if ((delta < 0 && slider.value <= d.minimum) || (delta > 0 && slider.value >= d.maximum) || delta == 0) return;
    const int value = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(slider.value) + delta, d.minimum, d.maximum));
    slider.value = value;
    redraw(slider);
    sendControlEvent(kEventSliderChanged, slider, x, y, flags, sendValue ? value : 0);
    updateSliderLink(slider);
}

void InterfaceManager::interfaceWheel(int x, int y, int delta, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    ControlInstance* c = controlAtPoint(x, y, nullptr);
    const bool up = delta <= 120;
    int cx = x, cy = y;
    pointerPosition(cx, cy);
    if (isKind(c, kSlider) && c->state != 3) {
        // A slider linked to another control moves 15 per notch, the same step the list branch
        // below gives its scroll bar; a free-standing one moves 1.
        const int step = c->linked ? 15 : 1;
        const int before = c->value;
        stepSlider(*c, up ? -step : step, cx, cy, flags, false);
        if (c->value != before) {
            slider_ = c;
            sliderMode_ = -1;
        }
    } else if (isKind(c, kList) && c->state != 3) {
        ControlInstance* bar = c->linked;
        // Turning the wheel over a list moves its linked bar, and updateSliderLink carries the new
        // value over. Unlike stepSlider, this sends no kEventSliderChanged to the screen.
        if (bar && bar->enabled && bar->def) {
            const int value = std::clamp(bar->value + (up ? -15 : 15), bar->def->minimum, bar->def->maximum);
            if (value != bar->value) {
                bar->value = value;
                redraw(*bar);
                updateSliderLink(*bar);
            }
        }
    } else if (c) {
        sendControlEvent(up ? kEventWheelUp : kEventWheelDown, *c, cx, cy, flags);
    } else {
        sendToBackdrop(up ? kEventWheelUp : kEventWheelDown, cx, cy, flags);
    }
}

// --- keys -------------------------------------------------------------------------------------

bool InterfaceManager::sliderKey(int32_t code) {
    bool moved = false;
    for (int i = 0; i < stackCount_; ++i) {
        ControlInstance* slider = nullptr;
        for (ControlInstance& c : stack_[i]->instances) {
            // Only the first slider on each stacked screen is considered. If that one does not
            // take keys, later sliders on the same screen are not tried.
            if (isKind(&c, kSlider)) {
                slider = &c;
                break;
            }
        }
        if (!slider || !slider->def->keyboard) continue;
        const ControlDef& d = *slider->def;
        const bool vertical = d.style == kVerticalSlider;
        int64_t value = slider->value;
        // Arrows work only along the slider's own axis. Page Up lowers a vertical slider, moving
        // it towards the top, but raises a horizontal one.
        if (vertical && code == kKeyUp) value -= 1;
        else if (vertical && code == kKeyDown) value += 1;
        else if (!vertical && code == kKeyLeft) value -= 1;
        else if (!vertical && code == kKeyRight) value += 1;
        else if (code == kKeyPageUp) value += vertical ? -d.pageStep : d.pageStep;
        else if (code == kKeyPageDown) value += vertical ? d.pageStep : -d.pageStep;
        else if (code == kKeyHome) value = d.minimum;
        else if (code == kKeyEnd) value = d.maximum;
        value = std::clamp<int64_t>(value, d.minimum, std::max(d.minimum, d.maximum));
        // An unchanged value does not count as a move, so the same key at a limit goes on to
        // hotkeys and screens. A change is passed to the linked control but sends no slider event.
        if (value == slider->value) continue;
        slider->value = static_cast<int>(value);
        correctSliderState(*slider);
        updateSliderLink(*slider);
        moved = true;
    }
    return moved;
}

bool InterfaceManager::buttonHotkey(int32_t code, int32_t) {
    int x = 0, y = 0;
    pointerPosition(x, y);
    bool matched = false;
    for (int i = 0; i < stackCount_; ++i) {
        ScreenRecord* s = stack_[i];
        for (ControlInstance& c : s->instances) {
            // The hotkey is a character: compared as its byte, as character messages pass it.
            if (!isButton(&c) || c.def->hotkey == 0 || static_cast<uint8_t>(c.def->hotkey) != code) continue;
            matched = true;
            if (c.def->style == kCheckBox) {
                sendControlEvent(kEventCheckToggled, c, x, y, kFlagLeft, c.value);
            } else if (c.def->style == kRadioButton) {
                InterfaceEvent e = makeEvent(kEventRadioChosen, x, y, kFlagLeft);
                e.control = c.radioGroup;
                e.index = e.value = c.index;
                sendToScreen(s, e);
            } else {
                sendControlEvent(kEventClick, c, x, y, kFlagLeft);
            }
            // Ends the search on this screen only; a button with the same hotkey on another
            // stacked screen is also triggered.
            break;
        }
    }
    return matched;
}

bool InterfaceManager::editFieldKey(ControlInstance& field, int32_t code, int32_t flags) {
    const ControlDef& d = *field.def;
    if (d.readOnly) return false;
    int32_t eventFlags = 0;
    size_t length = std::strlen(field.text);
    if (code >= 32 && code <= 254) {
        // A negative maxLength sets no limit of its own, leaving the cap of 255 characters.
        // Refused text returns before the event, so the screen is not told about it.
        if (length >= 255 || (d.maxLength >= 0 && length >= static_cast<size_t>(d.maxLength))) return false;
        const char ch = static_cast<char>(code);
        if (d.numeric) {
            // A minus replaces the whole text instead of being appended. A digit is kept only if
            // the resulting number stays in range: with maximum 255, typing 6 after 25 would give
            // 256, so the text stays 25, though kEventEditKey is still sent.
            if (ch == '-') {
                std::strcpy(field.text, "-");
            } else if (ch >= '0' && ch <= '9') {
                char candidate[257];
                std::snprintf(candidate, sizeof candidate, "%s%c", field.text, ch);
                int value = 0;
                if (numericValue(candidate, value) && value >= d.minimum && value <= d.maximum) {
                    std::memcpy(field.text, candidate, std::strlen(candidate) + 1);
                }
            }
            int value = 0;
            if (numericValue(field.text, value)) linkedSliderFollowsField(field, value);
        } else {
            char candidate[260];
            // Measured with a trailing space, so a little room remains after the last character.
            std::snprintf(candidate, sizeof candidate, "%s%c ", field.text, ch);
            if (d.style == kSingleLineField && display_ && display_->textWidth(d.fonts[0], candidate) > d.width - 5) return false;
            field.text[length] = ch;
            field.text[length + 1] = '\0';
        }
    } else if (code == 8) {
        if (length > 0) field.text[length - 1] = '\0';
    } else if (code == kKeyHome) {
        field.text[0] = '\0';
    } else if (code == 27) {
        copyCut(field.text, sizeof field.text, savedText_);
        focus_ = nullptr;
        applyState(field, 0);
    } else if (code == 13) {
        int value = 0;
        if (d.numeric && (field.text[0] == '\0' || std::strcmp(field.text, "-") == 0)) {
            copyCut(field.text, sizeof field.text, savedText_);
        }
        // The linked slider is set only on a final, readable number, after an unfinished entry has
        // been replaced by the saved text.
        if (d.numeric && field.linked && numericValue(field.text, value)) setSlider(*field.linked, value);
        focus_ = nullptr;
        applyState(field, 0);
        // Return is the one key that sets a flag on the edit event, which lets the screen tell an
        // accepted entry from ordinary typing.
        eventFlags = kFlagLeft;
    }
    (void)flags;
    int x = 0, y = 0;
    pointerPosition(x, y);
    sendControlEvent(kEventEditKey, field, x, y, eventFlags, code);
    redraw(field);
    return true;
}

void InterfaceManager::interfaceKey(int32_t code, int32_t flags) {
    lastInputTime_ = platform::timeGetTime();
    // A focused field takes each key, including those it has no use for. Without one, a key that
    // moves a slider stops there, then a matching hotkey stops it, and only the rest reaches the
    // backdrop and the screens that want keys. Space skips the hotkeys.
    if (focus_) {
        editFieldKey(*focus_, code, flags);
        return;
    }
    if (sliderKey(code)) return;
    if (code != 32 && buttonHotkey(code, flags)) return;
    int x = 0, y = 0;
    pointerPosition(x, y);
    InterfaceEvent e = makeEvent(kEventKey, x, y, flags);
    e.control = code;
    if (backdrop_.keys && backdropCallback_) {
        // The backdrop gets a copy because its callback may change the event, and the screens
        // below must receive the original.
        InterfaceEvent copy = e;
        backdropCallback_(copy);
    }
    for (int i = 0; i < stackCount_; ++i) {
        if (stack_[i]->keys) sendToScreen(stack_[i], e);
    }
}

// --- the 50 ms tick -----------------------------------------------------------------------------

void InterfaceManager::interfaceTimerTick(int32_t flags) {
    int x = 0, y = 0;
    pointerPosition(x, y);
    ++tickCount_;
    // For a focused field, value is the blink phase: it flips each fifth tick, that is every 250
    // ms at the 50 ms rate.
    if (focus_ && tickCount_ % 5 == 0) {
        focus_->value = focus_->value ? 0 : 1;
        redraw(*focus_);
    }
    if (pressedOnNothing_) sendToBackdrop(kEventHeld, x, y, flags);
    if (isHoldArea(pressed_)) sendControlEvent(kEventHeld, *pressed_, x, y, flags);
    if (slider_ && sliderMode_ >= 0 && sliderMode_ != 2) {
        ControlInstance& s = *slider_;
        ScreenRecord* screen = screenOf(&s);
        // Holding the button repeats the step only while the pointer stays on the matching part.
        // Once paging brings the thumb under the pointer, the part becomes 2 and the step 0, so
        // the slider stops there instead of swinging back and forth.
        const int part = screen ? sliderPartAt(s, x - screen->x - s.x, y - screen->y - s.y) : -1;
        const int small = s.linked ? 5 : 1;
        int delta = 0;
        if (sliderMode_ == 0 && part == 0) delta = -small;
        if (sliderMode_ == 1 && (part == 0 || part == 1)) delta = -s.def->pageStep;
        if (sliderMode_ == 3 && (part == 3 || part == 4)) delta = s.def->pageStep;
        if (sliderMode_ == 4 && part == 4) delta = small;
        stepSlider(s, delta, x, y, flags, true);
        if (s.value <= s.def->minimum) applyState(s, 10);
        else if (s.value >= s.def->maximum) applyState(s, 11);
    }
    if (backdrop_.ticks) sendToBackdrop(kEventTick, x, y, flags);
    for (int i = 0; i < stackCount_; ++i) {
        if (stack_[i]->ticks) sendToScreen(stack_[i], makeEvent(kEventTick, x, y, flags));
    }
}

}  // namespace ui
