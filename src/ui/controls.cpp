// Controls: states and values, the setters screens use, the drawing of each kind into its
// display layer, and the popup menu.
#include "gfx/display.h"
#include "platform/clock.h"
#include "ui/interface_manager.h"
#include "ui/ui_revision.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ui {
namespace {

// Both kind tests answer false for a null instance or one without a definition, so the setters
// below can pass on what findControl returned and then use `def` without a further check.
bool isButton(const ControlInstance* c) { return c && c->def && c->def->kind == kButton; }
bool isKind(const ControlInstance* c, int kind) { return c && c->def && c->def->kind == kind; }

}  // namespace

// --- states ----------------------------------------------------------------------------------

void InterfaceManager::applyState(ControlInstance& c, int state) {
    // The state is stored first, since the redraw at the end works from the instance. Depending on
    // the kind, a state can enable the control, disable it or leave the flag alone; state -1, for
    // instance, changes nothing in `enabled` for any kind.
    c.state = state;
    const bool slider = c.def && c.def->kind == kSlider;
    const bool list = c.def && c.def->kind == kList;
    // Sliders have more working states than the other kinds: 4 to 8, and 10 and 11, which
    // correctSliderState sets at the ends of the range. A list is enabled by state 0 alone, other
    // kinds by 0, 1 and 2.
    const bool enables = slider ? (state == 0 || (state >= 4 && state <= 8) || state == 10 || state == 11)
                         : list ? state == 0
                                : (state >= 0 && state <= 2);
    if (enables) c.enabled = true;
    if (state == 3) c.enabled = false;
    // A control that goes to state 3 or -1 must not stay the pressed or highlighted one, or later
    // input would still be matched against it.
    if (state == 3 || state == -1) {
        if (pressed_ == &c) pressed_ = nullptr;
        if (highlighted_ == &c) highlighted_ = nullptr;
    }
    if (!c.def) return;
    // A picture button holds its looks one below the other in one picture, so the state picks the
    // vertical offset: with a height of 40, state 2 shows the part that starts at 80.
    if (c.def->kind == kButton && c.def->style == kPictureButton && state >= 0 && state <= 3 && display_ && c.layer >= 0) {
        gfx::LayerContent content;
        if (display_->getLayerContent(c.layer, content)) {
            content.value3 = state * c.def->height;
            display_->setLayerContent(c.layer, content);
        }
    }
    // A hold area changes its state without being redrawn.
    if (c.def->kind == kButton && c.def->style == kHoldArea) return;
    redraw(c);
}

bool InterfaceManager::setControlState(int screen, int id, int index, int state) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c) return false;
    // An unchanged state is skipped but still answers true; false means only that the control was
    // not found. Callers that need the state's side effects repeated must go through a setter that
    // calls applyState directly, such as setListState.
    if (c->state != state) applyState(*c, state);
    return true;
}

// Works on buttons only; labels, bars, edit fields and lists have their own setters with other
// length limits. The text is cut to a limit of 80.
bool InterfaceManager::setControlText(int screen, int id, int index, const char* text) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isButton(c)) return false;
    copyCut(c->text, 80, text);
    redraw(*c);
    return true;
}

bool InterfaceManager::setButtonAlignment(int screen, int id, int index, int value) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isButton(c)) return false;
    c->alignment = static_cast<int16_t>(value);
    redraw(*c);
    return true;
}

// Stores the value as given for any kind of control: there is no range check, and a linked control
// is not told. For a slider with a link use setSliderValue, which also runs updateSliderLink.
bool InterfaceManager::setControlValue(int screen, int id, int index, int value) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c) return false;
    c->value = value;
    redraw(*c);
    return true;
}

// A control that is not found reads as 0, the same as one whose value is 0.
int InterfaceManager::controlValue(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    return c ? c->value : 0;
}

// Sets the value of the chosen button to 1 and of the others in the group to 0, which keeps at
// most one index selected. An index that no button has clears the whole group and still answers
// true.
bool InterfaceManager::selectRadioButton(int screen, int group, int index) {
    ScreenRecord* s = screenRecord(screen);
    if (!s) return false;
    for (ControlInstance& c : s->instances) {
        if (!isButton(&c) || c.def->style != kRadioButton || c.radioGroup != group) continue;
        const int value = c.index == index ? 1 : 0;
        // Only buttons whose value changes are redrawn, usually the old and the new choice.
        if (c.value != value) {
            c.value = value;
            redraw(c);
        }
    }
    return true;
}

// Answers the index of the first button in the group with value 1, or -1 when the screen is not
// found or nothing is selected.
int InterfaceManager::selectedRadioButton(int screen, int group) {
    ScreenRecord* s = screenRecord(screen);
    if (!s) return -1;
    for (ControlInstance& c : s->instances) {
        if (isButton(&c) && c.def->style == kRadioButton && c.radioGroup == group && c.value == 1) return c.index;
    }
    return -1;
}

bool InterfaceManager::setControlGraphic(int screen, int id, int index, int graphic) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c || !c->def) return false;
    // The graphic is kept in the definition, not in the instance, so every instance that points to
    // the same definition is affected.
    c->def->graphic = graphic;
    if (display_ && c->layer >= 0) {
        gfx::LayerContent content;
        // Only contents of kinds 1 and 2 take the graphic in `value1`; for other kinds the layer
        // is left alone and the redraw alone has to show the change.
        if (display_->getLayerContent(c->layer, content) && (content.kind == 1 || content.kind == 2)) {
            content.value1 = graphic;
            display_->setLayerContent(c->layer, content);
        }
    }
    redraw(*c);
    return true;
}

// Moves the part of the picture the layer shows, without a redraw. On a picture button applyState
// writes `value3` again for states 0 to 3, so a vertical offset set here lasts only until the next
// such state. Answers true even when the control has no layer.
bool InterfaceManager::setControlPictureOffset(int screen, int id, int index, int x, int y) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c) return false;
    if (display_ && c->layer >= 0) {
        gfx::LayerContent content;
        if (display_->getLayerContent(c->layer, content)) {
            content.value2 = x;
            content.value3 = y;
            display_->setLayerContent(c->layer, content);
        }
    }
    return true;
}

// Changes the size in the definition, makes the layer again and redraws the whole screen, as a
// control that shrinks may uncover what lies around it. Unlike setControlSize it also works on a
// closed screen.
bool InterfaceManager::resizeControl(int screen, int id, int index, int width, int height) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c || !c->def) return false;
    c->def->width = width;
    c->def->height = height;
    // A picture also keeps the size of the part it shows, which has to follow the new size.
    if (c->def->kind == kPicture) {
        c->def->partWidth = width;
        c->def->partHeight = height;
    }
    remakeLayer(*c, width, height);
    redrawScreen(screen);
    return true;
}

bool InterfaceManager::setControlSize(int screen, int id, int index, int width, int height) {
    ControlInstance* c = isScreenOpen(screen) ? findControl(screen, id, index) : nullptr;
    if (!c || !c->def) return false;
    // Without a layer the definition keeps its old size, yet the call counts as done.
    if (c->layer < 0) return true;
    c->def->width = width;
    c->def->height = height;
    remakeLayer(*c, width, height);
    redraw(*c);
    return true;
}

void InterfaceManager::remakeLayer(ControlInstance& c, int width, int height) {
    if (!display_ || c.layer < 0) return;
    // The layer takes the new size by being made again at the same place and depth.
    const gfx::DisplayLayer* l = display_->layer(c.layer);
    gfx::LayerContent content;
    if (!l || !display_->getLayerContent(c.layer, content)) return;
    // Place, depth and flags are copied out before removeLayer, because `l` points to the layer
    // that is about to go and must not be read afterwards.
    const int x = l->x, y = l->y, depth = l->depth;
    const bool transparent = l->transparent, visible = l->visible;
    display_->removeLayer(c.layer);
    // The new layer may get another number, so `c.layer` is replaced; callers must not keep the
    // old one. If the creation fails, the negative number makes the later layer steps skip this
    // control.
    c.layer = display_->createLayer(x, y, width, height, transparent, depth, visible, content, 0, 0, transparent ? 0 : width,
                                    transparent ? 0 : height);
    // Content of kind 3 carries the number of its own layer in `value2`, which is stale after the
    // layer was made again.
    if (c.layer >= 0 && content.kind == 3) {
        content.value2 = c.layer;
        display_->setLayerContent(c.layer, content);
    }
}

// --- edit fields --------------------------------------------------------------------------------

bool InterfaceManager::focusEditField(int screen, int id, int index, bool on) {
    ControlInstance* c = isScreenOpen(screen) ? findControl(screen, id, index) : nullptr;
    if (!isKind(c, kEditField)) return false;
    if (on) {
        // The field that had the focus goes back to state 0 first. Focusing the same field again
        // skips this but takes a fresh copy of its text.
        if (focus_ && focus_ != c) applyState(*focus_, 0);
        focus_ = c;
        applyState(*c, 1);
        // Keeps the text as it was when the field got the focus, cut to the size of the buffer.
        copyCut(savedText_, sizeof savedText_, c->text);
    } else {
        if (focus_ == c) focus_ = nullptr;
        applyState(*c, 0);
        savedText_[0] = '\0';
    }
    return true;
}

bool InterfaceManager::setEditFieldState(int screen, int id, int index, int state) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kEditField)) return false;
    // The state is set here and not through applyState, which would enable a read-only field in
    // state 0 or 1. A read-only field keeps the flag it has.
    c->state = state;
    if (state == 0 || state == 1) {
        if (!c->def->readOnly) c->enabled = true;
        // The linked control follows the field: it is enabled with states 0 and 1, and disabled
        // with state 3 unless the field is read-only.
        if (c->linked) {
            applyState(*c->linked, 0);
        }
    } else if (state == 3) {
        c->enabled = false;
        if (c->linked && !c->def->readOnly) applyState(*c->linked, 3);
        // A disabled field gives up the focus, so that typing no longer goes to it.
        if (focus_ == c) focus_ = nullptr;
    }
    redraw(*c);
    return true;
}

// Accepts a text only if all of it is one decimal number: "-12" passes, while "12a" and the empty
// text fail. On failure `value` is left as it was.
bool InterfaceManager::numericValue(const char* text, int& value) const {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

void InterfaceManager::linkedSliderFollowsField(ControlInstance& field, int value) {
    ControlInstance* slider = field.linked;
    if (!slider || !slider->def) return;
    // The limits are put in order because std::clamp needs the lower one first. Field limits of 10
    // and 0 give the slider the range 0 to 10, and a value of 25 then ends at 10.
    slider->def->minimum = std::min(field.def->minimum, field.def->maximum);
    slider->def->maximum = std::max(field.def->minimum, field.def->maximum);
    slider->def->pageStep = 1;
    slider->value = std::clamp(value, slider->def->minimum, slider->def->maximum);
    // State 0 also enables the slider if it was disabled.
    applyState(*slider, 0);
}

// Replaces the field's text, or refuses it as a whole and changes nothing; it never cuts the text
// as the label and button setters do. The screen must be open.
bool InterfaceManager::setEditFieldText(int screen, int id, int index, const char* text) {
    ControlInstance* c = isScreenOpen(screen) ? findControl(screen, id, index) : nullptr;
    if (!isKind(c, kEditField) || !text) return false;
    const size_t length = std::strlen(text);
    // 255 characters and the terminator make 256 bytes, the most the copies below write. A
    // negative `maxLength` sets no further limit.
    if (length > 255 || (c->def->maxLength >= 0 && length > static_cast<size_t>(c->def->maxLength))) return false;
    if (c->def->numeric) {
        int value = 0;
        // A numeric field refuses text that is no number, the empty text included, and numbers
        // outside its limits. The checks come before the first write, so text, value and linked
        // slider stay in step.
        if (!numericValue(text, value) || value < c->def->minimum || value > c->def->maximum) return false;
        c->value = value;
        std::memcpy(c->text, text, length + 1);
        linkedSliderFollowsField(*c, value);
    } else {
        std::memcpy(c->text, text, length + 1);
    }
    redraw(*c);
    return true;
}

// Answers a pointer into the control's own buffer, so the text behind it changes with the field;
// copy it to keep it. Null for a closed screen or another kind of control.
const char* InterfaceManager::editFieldText(int screen, int id, int index) {
    ControlInstance* c = isScreenOpen(screen) ? findControl(screen, id, index) : nullptr;
    return isKind(c, kEditField) ? c->text : nullptr;
}

// --- labels and bars --------------------------------------------------------------------------

bool InterfaceManager::setLabelText(int screen, int id, int index, const char* text) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kLabel)) return false;
    copyCut(c->text, sizeof c->text, text);
    redraw(*c);
    return true;
}

bool InterfaceManager::setLabelAlignment(int screen, int id, int index, int value) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kLabel)) return false;
    // A label keeps its alignment in `value`, while buttons use the separate `alignment` field, so
    // setControlValue on a label changes its alignment.
    c->value = value;
    redraw(*c);
    return true;
}

bool InterfaceManager::setBarCaption(int screen, int id, int index, const char* text) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kBar)) return false;
    copyCut(c->text, 20, text);
    redraw(*c);
    return true;
}

bool InterfaceManager::adjustListEntryValue(int screen, int id, int index, int delta, int maximum) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c) return false;
    // The result stays between 0 and the maximum: 3 with a delta of 5 and a maximum of 6 becomes
    // 6. A negative maximum counts as 0, which keeps the bounds in the order std::clamp needs.
    c->value = std::clamp(c->value + delta, 0, std::max(0, maximum));
    redraw(*c);
    return true;
}

// --- sliders ------------------------------------------------------------------------------------

void InterfaceManager::correctSliderState(ControlInstance& c) {
    const ControlDef& d = *c.def;
    // State 10 means the value is at or below the minimum, 11 at or above the maximum, 0 between
    // them. The minimum is tested first, so a range of a single value gives 10.
    applyState(c, c.value <= d.minimum ? 10 : c.value >= d.maximum ? 11 : 0);
}

bool InterfaceManager::setSliderState(int screen, int id, int index, int state) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kSlider)) return false;
    // These three states depend on the value, so the caller's choice among them is not taken
    // literally: asking for 0 with the value at the maximum gives 11.
    if (state == 0 || state == 10 || state == 11) {
        correctSliderState(*c);
    } else {
        applyState(*c, state);
    }
    return true;
}

// Stores the value without clamping it and then passes it on to the linked list or field. The
// state is not touched; correctSliderState does that.
void InterfaceManager::setSlider(ControlInstance& c, int value) {
    c.value = value;
    redraw(c);
    updateSliderLink(c);
}

bool InterfaceManager::setSliderValue(int screen, int id, int index, int value) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kSlider)) return false;
    setSlider(*c, value);
    return true;
}

bool InterfaceManager::setSliderRange(int screen, int id, int index, int minimum, int maximum, int step) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kSlider)) return false;
    if (minimum > maximum) std::swap(minimum, maximum);
    c->def->minimum = minimum;
    c->def->maximum = maximum;
    // A step of -1 asks for a tenth of the range: 0 to 200 gives 20.
    c->def->pageStep = step == -1 ? (maximum - minimum) / 10 : step;
    // The old value is pulled into the new range, but updateSliderLink is not run; a linked
    // control follows only with the next setSlider.
    c->value = std::clamp(c->value, minimum, maximum);
    redraw(*c);
    return true;
}

void InterfaceManager::updateSliderLink(ControlInstance& slider) {
    ControlInstance* other = slider.linked;
    if (!other || !other->def) return;
    if (other->def->kind == kList) {
        // Redraws the list only if its offset really changes, which spares the work when the same
        // value is set again.
        if (other->scrollOffset != slider.value) {
            other->scrollOffset = slider.value;
            redraw(*other);
        }
    } else if (other->def->kind == kEditField) {
        // A value outside the field's limits leaves the field as it is.
        if (slider.value >= other->def->minimum && slider.value <= other->def->maximum) {
            std::snprintf(other->def->editText, sizeof other->def->editText, "%d", slider.value);
            redraw(*other);
        }
    }
}

// The thumb's distance from the end of the first arrow.
int InterfaceManager::thumbOffset(const ControlInstance& slider) const {
    const ControlDef& d = *slider.def;
    const bool vertical = d.style == kVerticalSlider;
    const int thickness = vertical ? d.width : d.height;
    const int length = vertical ? d.height : d.width;
    // Both arrows and the thumb are as long as the slider is thick, so three thicknesses are taken
    // off the length to get the thumb's way.
    const int room = length - 3 * thickness;
    if (room <= 0 || slider.value <= d.minimum) return 0;
    if (slider.value >= d.maximum) return room;
    const int64_t span = static_cast<int64_t>(d.maximum) - d.minimum + 1;
    // The product is formed in 64 bits so that wide ranges do not overflow. A slider 200 wide and
    // 20 high has a room of 140; with a range of 0 to 100, value 50 gives 140 * 50 / 101 = 69.
    // Both ends were answered above, so the span is never zero here.
    return static_cast<int>(static_cast<int64_t>(room) * (static_cast<int64_t>(slider.value) - d.minimum) / span);
}

// --- lists ---------------------------------------------------------------------------------------

bool InterfaceManager::setListState(int screen, int id, int index, int state) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList)) return false;
    applyState(*c, state);
    return true;
}

bool InterfaceManager::clearList(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList)) return false;
    const bool hadLines = c->lineCount > 0;
    // The line texts stay in the buffer; the count alone decides which are valid. A value of -1
    // means no selection.
    c->lineCount = 0;
    c->value = -1;
    c->scrollOffset = 0;
    if (hadLines) redraw(*c);
    // An empty list has nothing to scroll, so its slider is disabled until appendLine finds more
    // lines than fit.
    if (c->linked) applyState(*c->linked, 3);
    return true;
}

bool InterfaceManager::appendLine(ControlInstance& list, const char* text) {
    // The line buffer holds 1024 lines; further lines are ignored.
    if (!list.lines || list.lineCount >= kListLines) return false;
    copyCut(list.lines.get() + static_cast<size_t>(list.lineCount) * kListLineSize, kListLineSize, text);
    ++list.lineCount;
    const ControlDef& d = *list.def;
    // The slider is needed once the lines are higher than the list less 2 pixels. With a height of
    // 100 and lines of 16, six lines (96) fit in 98; the seventh makes 112, and the slider gets
    // the range 0 to 14 and a page step of 84. Scroll offsets are therefore pixels, not lines.
    if (list.linked && list.linked->def && static_cast<int64_t>(list.lineCount) * d.lineHeight > d.height - 2) {
        ControlDef& bar = *list.linked->def;
        bar.minimum = 0;
        bar.maximum = list.lineCount * d.lineHeight - d.height + 2;
        bar.pageStep = d.height - d.lineHeight;
        applyState(*list.linked, 0);
    }
    redraw(list);
    return true;
}

bool InterfaceManager::addListLine(int screen, int id, int index, const char* text) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList)) return false;
    // The answer of appendLine is not passed on: true means the list was found, even if the line
    // was ignored because the buffer is full.
    appendLine(*c, text);
    return true;
}

bool InterfaceManager::setListLineText(int screen, int id, int index, int line, const char* text) {
    ControlInstance* c = findControl(screen, id, index);
    // Only lines that were already added can be changed; the count and the slider's range stay the
    // same.
    if (!isKind(c, kList) || !c->lines || line < 0 || line >= c->lineCount) return false;
    copyCut(c->lines.get() + static_cast<size_t>(line) * kListLineSize, kListLineSize, text);
    redraw(*c);
    return true;
}

bool InterfaceManager::selectListLine(int screen, int id, int index, int line) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList)) return false;
    // The line is not checked against the count, so -1 can be used to select nothing;
    // selectedLineText does the check when the text is read.
    c->value = line;
    redraw(*c);
    return true;
}

// Answers 0 if the control is not found, which is also the number of the first line.
int InterfaceManager::listSelection(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    return c ? c->value : 0;
}

const char* InterfaceManager::selectedLineText(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList) || c->value < 0 || c->value >= c->lineCount) return nullptr;
    return c->line(c->value);
}

int InterfaceManager::listLineOffset(int screen, int id, int index, int line) {
    ControlInstance* c = findControl(screen, id, index);
    return isKind(c, kList) ? line * c->def->lineHeight : 0;
}

int InterfaceManager::listScrollOffset(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    return c ? c->scrollOffset : 0;
}

bool InterfaceManager::setListScrollOffset(int screen, int id, int index, int offset) {
    ControlInstance* c = findControl(screen, id, index);
    if (!isKind(c, kList)) return false;
    c->scrollOffset = offset;
    // The slider's value is written directly and not through setSlider, which would pass the
    // offset back to this list. A disabled slider is left alone.
    if (c->linked && c->linked->enabled) {
        c->linked->value = offset;
        redraw(*c->linked);
    }
    redraw(*c);
    return true;
}

// --- popup menu ----------------------------------------------------------------------------------

namespace {

int onPopupMenuEventRoutine(InterfaceEvent& event);
// The event routine is a plain function without an object, so the manager that opened the menu
// last is kept here for it.
InterfaceManager* popupOwner = nullptr;

int onPopupMenuEventRoutine(InterfaceEvent& event) {
    if (popupOwner) popupOwner->onPopupMenuEvent(event);
    return 0;
}

constexpr int kPopupFont = 5;

}  // namespace

// Splits the text into lines, sizes the list to them, keeps it on the 800 by 600 screen and opens
// the menu. The handler later gets the number of the picked line, counted from 0, and the three
// values. There is one set of these, so a new menu replaces the handler and values of the one
// before.
bool InterfaceManager::openPopupMenu(const char* text, int x, int y, PopupMenuHandler handler, int a, int b, int c) {
    popupHandler_ = handler;
    popupValues_[0] = a;
    popupValues_[1] = b;
    popupValues_[2] = c;
    ControlDef* list = findControlDef(kPopupMenuList);
    if (!list) return false;
    char lines[kMaxPopupMenuLines][kListLineSize] = {};
    int count = 0;
    // "Yes\nNo\n" gives two lines, "A\n\nB" three with an empty one between, and a null or empty
    // text one empty line. popupMenuLines() bounds the writes into `lines`, so it must not exceed
    // kMaxPopupMenuLines.
    for (const char* p = text ? text : ""; count < popupMenuLines();) {
        const char* end = std::strchr(p, '\n');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // The buffer starts zeroed and the last byte of each line is never written, so a line that
        // was cut is still terminated.
        std::memcpy(lines[count], p, std::min<size_t>(length, kListLineSize - 1));
        ++count;
        if (!end) break;
        p = end + 1;
        if (!*p) break;  // the line feed ends the last line; it starts no empty one
    }
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, display_ ? display_->textWidth(kPopupFont, lines[i]) : 0);
    list->height = count * popupLineHeight();
    list->width = widest + 18;
    list->lineHeight = popupLineHeight();
    list->lineCount = count;
    list->colours[1] = Colour{199, 145, 100};
    // A menu that would cross the right or lower edge is moved to end 5 pixels before it: at x 750
    // with a width of 100 it goes to 695.
    if (x + list->width >= 800) x = 795 - list->width;
    if (y + list->height >= 600) y = 595 - list->height;
    // The list and the closing area take the menu's place on a screen opened at 0, 0.
    if (ScreenRecord* s = screenRecord(kPopupMenuScreen)) {
        for (ControlInstance& i : s->instances) {
            if (i.id == kPopupMenuList) {
                i.x = x;
                i.y = y;
            }
        }
    }
    // The owner and the cleared highlight have to be in place before the screen opens, as its
    // events arrive through the routine above.
    popupOwner = this;
    popupHighlight_ = -1;
    if (!openScreen(kPopupMenuScreen, x, y, 60000, onPopupMenuEventRoutine)) return false;
    // The instance may still hold the lines of an earlier menu, so it is emptied before the new
    // ones are added.
    clearList(kPopupMenuScreen, kPopupMenuList, 0);
    setListState(kPopupMenuScreen, kPopupMenuList, 0, 0);
    for (int i = 0; i < count; ++i) addListLine(kPopupMenuScreen, kPopupMenuList, 0, lines[i]);
    setControlState(kPopupMenuScreen, kPopupMenuArea, 0, 0);
    return true;
}

void InterfaceManager::drawPopupHighlight() {
    ControlInstance* list = findControl(kPopupMenuScreen, kPopupMenuList, 0);
    ScreenRecord* s = screenRecord(kPopupMenuScreen);
    // A highlight of -1 means the pointer is on no line, and nothing is drawn.
    if (!display_ || !list || !s || !s->open || popupHighlight_ < 0) return;
    const int x = s->x + list->x, y = s->y + list->y + popupHighlight_ * popupLineHeight();
    display_->fillBlendedRect(0, x, y, list->def->width, popupLineHeight(), 200, 50, 0, 10);
    display_->drawColouredFrame(0, x, y, list->def->width, popupLineHeight(), 200, 50, 0);
}

void InterfaceManager::onPopupMenuEvent(InterfaceEvent& event) {
    ControlInstance* list = findControl(kPopupMenuScreen, kPopupMenuList, 0);
    ScreenRecord* s = screenRecord(kPopupMenuScreen);
    if (!list || !s) return;
    const int left = s->x + list->x, top = s->y + list->y;
    // The right and lower edges do not belong to the list, so a point inside never gives a line
    // beyond its height.
    const bool inside = event.x >= left && event.y >= top && event.x < left + list->def->width &&
                        event.y < top + list->def->height;
    const PopupMenuHandler handler = popupHandler_;
    if (event.kind == kEventClick && event.control == kPopupMenuArea) {
        const int line = inside ? (event.y - top) / popupLineHeight() : -1;
        // The menu is closed before the handler runs, so a handler that opens another menu does
        // not have it closed again here.
        closeScreen(kPopupMenuScreen);
        if (line >= 0 && line < list->def->lineCount && handler) handler(line, popupValues_[0], popupValues_[1], popupValues_[2]);
    } else if (event.kind == kEventListPick && event.control == kPopupMenuList) {
        // The picked line is read before the screen closes.
        const int line = list->value;
        closeScreen(kPopupMenuScreen);
        if (handler) handler(line, popupValues_[0], popupValues_[1], popupValues_[2]);
    } else if (event.kind == kEventMove) {
        const int line = inside ? (event.y - top) / popupLineHeight() : -1;
        // Redraws only when the pointer enters another line; leaving the list gives -1 and so
        // takes the highlight away.
        if (line != popupHighlight_) {
            popupHighlight_ = line;
            redrawScreen(kPopupMenuScreen);
        }
    }
}

}  // namespace ui
