// The interface manager: the definition file's tables, the open-screen stack, the backdrop, hit
// tests and the display layers of the controls.
#include "ui/interface_manager.h"

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/layers.h"
#include "platform/threads.h"
#include "ui/custom_draw.h"

#include <cstring>
#include <string>

namespace ui {
namespace {

// Starts at 2. helpTextLevel hands out a reference to it, so callers both read and change this one
// value.
int16_t helpLevel = 2;

// The manager whose controls the layer routine draws (there is one display).
InterfaceManager* drawingManager = nullptr;

// A layer routine is a plain function, so the call reaches the manager through drawingManager. The
// layer number moves from last place to first on the way, because drawControl takes its arguments
// in that order.
void drawControlLayer(int target, int layerX, int layerY, int partX, int partY, int partWidth, int partHeight, int layer,
                      gfx::Display& display) {
    // Layers of another display are left alone, since their numbers could coincide with those of
    // this manager's controls.
    if (!drawingManager || drawingManager->display() != &display) return;
    drawingManager->drawControl(layer, target, layerX, layerY, partX, partY, partWidth, partHeight);
}

// openInterface registers this under kPopupHighlightDraw. The request is not passed on, and with
// no manager set nothing is drawn.
void drawPopupHighlightRoutine(const CustomDrawRequest&) {
    if (drawingManager) drawingManager->drawPopupHighlight();
}

// Kind 3 names a drawing routine. createControlLayer still has to put the layer's number into
// value2 once the layer exists.
gfx::LayerContent routineContent() {
    gfx::LayerContent c;
    c.kind = 3;
    c.routine = drawControlLayer;
    return c;
}

gfx::LayerContent solidContent(const Colour& colour) {
    gfx::LayerContent c;
    c.kind = 0;
    c.value1 = colour.red;
    c.value2 = colour.green;
    c.value3 = colour.blue;
    return c;
}

// Spreads the nine components of three colours over the slots after value1: red and green of the
// first colour go to value2 and value3, and its blue leads the seven that go to values. The
// pointer must lead to at least three colours.
gfx::LayerContent framedBoxContent(const Colour* colours) {
    gfx::LayerContent c;
    c.kind = 4;
    c.value1 = 0;
    c.value2 = colours[0].red;
    c.value3 = colours[0].green;
    const int32_t rest[7] = {colours[0].blue, colours[1].red, colours[1].green, colours[1].blue,
                             colours[2].red,  colours[2].green, colours[2].blue};
    // Copies seven 32-bit integers, 28 bytes, so values must never be made smaller than that.
    std::memcpy(c.values, rest, sizeof rest);
    return c;
}

}  // namespace

InterfaceManager::InterfaceManager() {
    // -1 in the first place marks a pair as free, which is what addFontSubstitution looks for.
    for (auto& pair : fontPairs_) pair[0] = pair[1] = -1;
}

InterfaceManager::~InterfaceManager() {
    closeInterface();
    // The pointer is cleared only if it still leads here, because a manager opened later may have
    // taken it over.
    if (drawingManager == this) drawingManager = nullptr;
}

// The file is read before the timer is set and the drawing routine registered, so a failed read
// starts neither. display_ and fileName_ have already taken their new values by then.
bool InterfaceManager::openInterface(const char* definitionFile, gfx::Display* display, CustomDrawCallback drawCallback) {
    if (!display) {
        lastError = kErrorNoDisplay;
        return false;
    }
    if (!definitionFile || !definitionFile[0]) {
        lastError = kErrorNoFileName;
        return false;
    }
    display_ = display;
    // strncpy writes no terminator when the source fills the count, so the last byte is set by
    // hand. A path longer than 259 characters is cut, and the cut name is the one that gets read.
    std::strncpy(fileName_, definitionFile, sizeof fileName_ - 1);
    fileName_[sizeof fileName_ - 1] = '\0';
    if (!readInterfaceFile(fileName_)) return false;
    customDraw_ = drawCallback;
    timerId_ = kInterfaceTimerId;
    platform::messageQueue().setTimer(display->mainWindowHandle(), timerId_, kInterfaceTimerPeriodMs);
    stackCount_ = 0;
    pressed_ = highlighted_ = slider_ = focus_ = nullptr;
    pressedOnNothing_ = false;
    sliderMode_ = -1;
    savedText_[0] = '\0';
    // From here on both drawing routines lead to this manager instead of one opened before it.
    drawingManager = this;
    ui::registerCustomDrawRoutine(kPopupHighlightDraw, drawPopupHighlightRoutine);
    open_ = true;
    return true;
}

bool InterfaceManager::readInterfaceFile(const char* definitionFile) {
    const ReadResult result = ui::readInterfaceFile(definitionFile ? definitionFile : "", languageFolder_, tables_);
    // Copied even when it is 0, so a good read also wipes out the error of an earlier attempt.
    lastError = result.error;
    errorDetail = result.detail;
    return result.error == 0;
}

// Screens are closed before the tables are cleared, because stack_ and the input pointers refer to
// records inside the tables. A second call finds no timer, no open screen and no backdrop, and
// just clears the tables again.
void InterfaceManager::closeInterface() {
    if (display_ && timerId_) platform::messageQueue().killTimer(display_->mainWindowHandle(), timerId_);
    timerId_ = 0;
    while (stackCount_ > 0) closeScreen(stack_[stackCount_ - 1]->number);
    closeBackdrop();
    tables_.clear();
    open_ = false;
}

void InterfaceManager::setLanguageFolder(const char* folder) {
    std::strncpy(languageFolder_, folder ? folder : "", sizeof languageFolder_ - 1);
    languageFolder_[sizeof languageFolder_ - 1] = '\0';
}

// The number is an index into the table, and one outside it gives null. The pointer holds only
// until the tables are cleared or read again.
ScreenRecord* InterfaceManager::screenRecord(int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= tables_.screens.size()) return nullptr;
    return &tables_.screens[static_cast<size_t>(n)];
}

BackdropRecord* InterfaceManager::backdropRecord(int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= tables_.backdrops.size()) return nullptr;
    return &tables_.backdrops[static_cast<size_t>(n)];
}

// Takes the first free pair. When all 16 are in use the new pair is dropped without notice, and
// for a font added twice the earlier partner counts, as substituteFont stops at the first match.
void InterfaceManager::addFontSubstitution(int font, int partner) {
    for (auto& pair : fontPairs_) {
        if (pair[0] == -1) {
            pair[0] = font;
            pair[1] = partner;
            return;
        }
    }
}

// Looks up one step only: with the pairs (3, 5) and (5, 7), font 3 gives 5 and not 7. A font
// without a pair comes back unchanged.
int InterfaceManager::substituteFont(int font) const {
    for (const auto& pair : fontPairs_) {
        if (pair[0] != -1 && pair[0] == font) return pair[1];
    }
    return font;
}

// --- screens ---------------------------------------------------------------------------------

int InterfaceManager::stackIndex(int screen) const {
    for (int i = 0; i < stackCount_; ++i) {
        if (stack_[i]->number == screen) return i;
    }
    return -1;
}

bool InterfaceManager::isScreenOpen(int screen) const { return stackIndex(screen) >= 0; }

// Unlike screenRecord, this gives null for a screen that is in the tables but not open.
ScreenRecord* InterfaceManager::openRecord(int screen) {
    const int i = stackIndex(screen);
    return i < 0 ? nullptr : stack_[i];
}

// The modal flags move down together with the records, so that each flag stays with its screen.
// Removing position 0 of three moves 1 to 0 and 2 to 1; the stale slot 2 then lies beyond the new
// count of 2.
void InterfaceManager::removeFromStack(int position) {
    for (int i = position; i + 1 < stackCount_; ++i) {
        stack_[i] = stack_[i + 1];
        modal_[i] = modal_[i + 1];
    }
    --stackCount_;
}

// Gives a placement its starting values at each opening. It leaves x, y and depth alone, so what
// placeControl changed survives closing and reopening. The definition must not be null.
void InterfaceManager::resetInstance(ControlInstance& c) {
    const ControlDef& d = *c.def;
    c.linked = nullptr;
    c.manager = this;
    c.text[0] = '\0';
    c.scrollOffset = 0;
    c.lineCount = 0;
    c.alignment = 0;
    switch (d.kind) {
        case kButton:
            // State -1 keeps the button out of controlAtPoint until another state is set.
            c.state = -1;
            c.value = 0;
            c.enabled = false;
            c.radioGroup = d.style == kRadioButton ? d.radioGroup : 0;
            if (d.caption) copyCut(c.text, 80, d.caption);
            break;
        case kEditField:
            // A read-only field can be hit from the start, in state 3; an editable one starts at
            // -1, which hit tests skip.
            c.state = d.readOnly ? 3 : -1;
            c.enabled = false;
            c.value = 0;
            // The field's text is held in the definition, not in the instance, so without this the
            // text of the last opening would still be there.
            std::memset(c.def->editText, 0, sizeof c.def->editText);
            break;
        case kSlider:
            c.state = 0;
            c.enabled = false;
            c.value = d.minimum;
            break;
        case kList:
            c.state = 0;
            c.enabled = true;
            c.value = -1;
            // Counts whole lines only: a height of 100 with lines of 12 gives 8. The test avoids a
            // division by zero.
            c.visibleLines = d.lineHeight > 0 ? d.height / d.lineHeight : 0;
            // The closing () zeroes the buffer, so each line slot starts as an empty string.
            c.lines.reset(new char[static_cast<size_t>(kListLines) * kListLineSize]());
            break;
        case kLabel:
            c.value = 0;
            c.alignment = -1;
            copyCut(c.text, sizeof c.text, d.labelText);
            break;
        case kBar:
            c.state = 0;
            c.value = 0;
            break;
        default:
            break;
    }
}

// Picks the layer's content from the control's kind and style, then creates the layer at the
// screen's position and depth plus the control's own. A style that picks no content still gets a
// layer, with the default content. With no display it reports success and makes no layer.
bool InterfaceManager::createControlLayer(ScreenRecord& s, ControlInstance& c) {
    const ControlDef& d = *c.def;
    gfx::LayerContent content;  // kind 5 draws nothing
    bool transparent = true;
    switch (d.kind) {
        case kButton:
            if (d.style == kPictureButton) {
                content.kind = 1;
                content.value1 = d.graphic;
                // value2 is the x offset into the graphic, as for picture parts below, so
                // radioGroup serves as a column number here: column 2 at a width of 40 starts at
                // 80.
                content.value2 = d.radioGroup * d.width;
                content.value3 = 0;
            } else if (d.style != kHoldArea) {
                content = routineContent();
            }
            break;
        case kEditField:
            content = routineContent();
            // Just the single-line field whose first colour is present counts as opaque; other
            // fields let what lies below show through.
            transparent = !(d.style == kSingleLineField && d.colours[0].present());
            break;
        case kSlider:
        case kList:
        case kLabel:
            content = routineContent();
            break;
        case kBar:
            if (d.barStyle == kVerticalBar || d.barStyle == kHorizontalBar) content = routineContent();
            break;
        case kShape:
            if (d.style == kShapeDot) {
                if (d.width <= 1 && d.height <= 1) content = solidContent(d.colours[0]);
                transparent = false;
            } else if (d.style == kShapeSolid) {
                content = solidContent(d.colours[0]);
                transparent = false;
            } else if (d.style == kShapeFrame || d.style == kShapeBevel) {
                content = routineContent();
            } else if (d.style == kShapeBox) {
                content = framedBoxContent(d.colours);
                transparent = false;
            }
            break;
        case kPicture:
            if (d.style == kPicturePart) {
                content.kind = 1;
                content.value1 = d.graphic;
                content.value2 = d.partX;
                content.value3 = d.partY;
            } else if (d.style == kPictureAnimation) {
                content.kind = 2;
                content.value1 = d.graphic;
            } else if (d.style == kPictureCustom) {
                content = routineContent();
            }
            break;
        default:
            break;
    }
    if (!display_) return true;
    // The last four arguments span the whole control for an opaque layer and form an empty area
    // for a transparent one.
    c.layer = display_->createLayer(s.x + c.x, s.y + c.y, d.width, d.height, transparent, s.depth + c.depth, false, content, 0,
                                    0, transparent ? 0 : d.width, transparent ? 0 : d.height);
    if (c.layer < 0) return false;
    // The layer's number is known only after createLayer, so the content has to be set a second
    // time.
    if (content.kind == 3) {
        content.value2 = c.layer;  // the routine finds its control by its layer
        display_->setLayerContent(c.layer, content);
    }
    return true;
}

// Pairs a list with a scroll bar, or a numeric field with a slider, with the first slider on the
// screen that has the wanted id and the same index. Two copies of a list, index 0 and 1, thus each
// get their own slider. Both sides keep plain pointers, so the instances must not move in memory
// while the screen is open.
void InterfaceManager::linkControls(ScreenRecord& s) {
    for (ControlInstance& c : s.instances) {
        if (!c.def) continue;
        const bool list = c.def->kind == kList && c.def->hasScrollBar;
        const bool field = c.def->kind == kEditField && c.def->numeric && c.def->hasSlider;
        if (!list && !field) continue;
        for (ControlInstance& other : s.instances) {
            if (other.def && other.def->kind == kSlider && other.id == c.def->linkedId && other.index == c.index) {
                c.linked = &other;
                other.linked = &c;
                other.state = 3;
                other.enabled = false;
                break;
            }
        }
    }
}

// Refuses an unknown screen, one that is already open, and a 33rd open screen. The record goes on
// the stack only after all its layers exist, so a failure halfway needs no change to the stack.
bool InterfaceManager::openScreen(int screen, int x, int y, int depth, EventCallback callback) {
    ScreenRecord* s = screenRecord(screen);
    if (!s || stackCount_ >= kMaxOpenScreens || isScreenOpen(screen)) return false;
    // Every placement needs its definition; a screen that cannot be built is not opened at all.
    for (const ControlInstance& c : s->instances) {
        if (!c.def) return false;
    }
    // With its origin at 0, 0 this screen's control positions are display positions.
    if (screen == kPopupMenuScreen) x = y = 0;
    s->x = x;
    s->y = y;
    s->depth = depth;
    for (ControlInstance& c : s->instances) {
        resetInstance(c);
        if (!createControlLayer(*s, c)) {
            // The whole list can be passed, because freeInstance leaves out the display calls for
            // a control whose layer is below 0.
            for (ControlInstance& made : s->instances) freeInstance(made);
            return false;
        }
    }
    stack_[stackCount_] = s;
    // Slots are used again, so the flag of an earlier screen must be cleared here.
    modal_[stackCount_] = 0;
    ++stackCount_;
    s->callback = callback;
    s->shown = s->open = true;
    // Linking waits until all controls are reset, because resetInstance clears the links and would
    // undo the slider's state 3.
    linkControls(*s);
    for (ControlInstance& c : s->instances) {
        if (display_ && c.layer >= 0) display_->showLayer(c.layer, 0, 0);
        c.visible = true;
    }
    return true;
}

void InterfaceManager::freeInstance(ControlInstance& c) {
    c.lines.reset();
    c.text[0] = '\0';
    if (display_ && c.layer >= 0) {
        display_->hideLayer(c.layer, 0, 0, false);
        display_->removeLayer(c.layer);
    }
    // The other methods test for a layer of 0 or more, so -1 keeps them from touching a layer that
    // has been removed.
    c.layer = -1;
    c.visible = false;
}

// Has to run for each control of a screen that leaves the stack; otherwise the input state would
// go on pointing to a control that is no longer open. The saved text goes with the focus and the
// slider mode with the slider, so they are reset together.
void InterfaceManager::forgetControl(const ControlInstance* c) {
    if (!c) return;
    if (focus_ == c) {
        focus_ = nullptr;
        savedText_[0] = '\0';
    }
    if (slider_ == c) {
        slider_ = nullptr;
        sliderMode_ = -1;
    }
    if (pressed_ == c) pressed_ = nullptr;
    if (highlighted_ == c) highlighted_ = nullptr;
}

bool InterfaceManager::closeScreen(int screen) {
    const int position = stackIndex(screen);
    if (position < 0) return false;
    ScreenRecord* s = stack_[position];
    gfx::Display* display = display_;
    // Held over the whole teardown, so that a thread taking the same lock finds the screen either
    // complete or gone from the stack.
    if (display) display->displayLock().lock();
    for (ControlInstance& c : s->instances) {
        forgetControl(&c);
        freeInstance(c);
    }
    s->shown = s->open = false;
    removeFromStack(position);
    if (display) display->displayLock().unlock();
    return true;
}

bool InterfaceManager::moveScreen(int screen, int x, int y) {
    ScreenRecord* s = openRecord(screen);
    if (!s) return false;
    s->x = x;
    s->y = y;
    // Layers have display positions and controls have positions within the screen: moving the
    // screen to x 100 puts a control with x 20 at 120.
    for (ControlInstance& c : s->instances) {
        if (display_ && c.layer >= 0) display_->setLayerPosition(c.layer, x + c.x, y + c.y);
    }
    return true;
}

// -1 leaves a value as it is, so -1 itself cannot be set. openRecord is asked first because
// findControl would also find the controls of a closed screen.
bool InterfaceManager::placeControl(int screen, int id, int index, int x, int y, int depth) {
    ScreenRecord* s = openRecord(screen);
    ControlInstance* c = s ? findControl(screen, id, index) : nullptr;
    if (!c) return false;
    if (x != -1) c->x = x;
    if (y != -1) c->y = y;
    if (depth != -1) c->depth = depth;
    if (display_ && c->layer >= 0) {
        display_->setLayerPosition(c->layer, s->x + c->x, s->y + c->y);
        display_->setLayerDepth(c->layer, s->depth + c->depth);
    }
    return true;
}

bool InterfaceManager::setScreenDepth(int screen, int depth) {
    ScreenRecord* s = openRecord(screen);
    if (!s) return false;
    s->depth = depth;
    for (ControlInstance& c : s->instances) {
        if (display_ && c.layer >= 0) display_->setLayerDepth(c.layer, depth + c.depth);
    }
    return true;
}

bool InterfaceManager::slideScreen(int screen, int x, int y, int durationMs, bool closeAtEnd, void (*done)()) {
    const int position = stackIndex(screen);
    if (position < 0) return false;
    ScreenRecord* s = stack_[position];
    // The record takes the target position at once, so hit tests already use the end of the slide
    // while the layers are still moving.
    s->x = x;
    s->y = y;
    const size_t n = s->instances.size();
    for (size_t i = 0; i < n; ++i) {
        ControlInstance& c = s->instances[i];
        if (display_ && c.layer >= 0) {
            // The callback goes with the last control's layer alone; given to all of them it would
            // be handed over once per control.
            display_->moveLayer(c.layer, x + c.x, y + c.y, durationMs, closeAtEnd, i + 1 == n ? done : nullptr);
        }
    }
    if (closeAtEnd) {
        // The layers free themselves when the move ends; the screen takes no more input.
        for (ControlInstance& c : s->instances) {
            forgetControl(&c);
            c.lines.reset();
            c.layer = -1;
            c.visible = false;
        }
        s->open = false;
        removeFromStack(position);
    }
    return true;
}

bool InterfaceManager::hideScreen(int screen, int transition, int durationMs, bool close) {
    const int position = stackIndex(screen);
    if (position < 0) return false;
    // A transition without a duration counts as none, and closing without a transition is an
    // ordinary closeScreen.
    if (durationMs == 0) transition = 0;
    if (transition == 0 && close) return closeScreen(screen);
    ScreenRecord* s = stack_[position];
    for (ControlInstance& c : s->instances) {
        if (display_ && c.layer >= 0) display_->hideLayer(c.layer, transition, durationMs, close);
        c.visible = false;
    }
    s->shown = false;
    if (close) {
        for (ControlInstance& c : s->instances) {
            forgetControl(&c);
            c.lines.reset();
            // removeLayer is not called here: hideLayer was given the close flag, and the layers
            // must outlast this call for the transition to be seen.
            c.layer = -1;
        }
        s->open = false;
        removeFromStack(position);
    }
    return true;
}

// Brings back a screen that was hidden without closing. A closed one is no longer on the stack and
// needs openScreen.
bool InterfaceManager::showScreen(int screen, int transition, int durationMs) {
    ScreenRecord* s = openRecord(screen);
    if (!s) return false;
    for (ControlInstance& c : s->instances) {
        if (display_ && c.layer >= 0) display_->showLayer(c.layer, transition, durationMs);
        c.visible = true;
    }
    s->shown = true;
    return true;
}

bool InterfaceManager::redrawScreen(int screen) {
    ScreenRecord* s = openRecord(screen);
    if (!s) return false;
    for (ControlInstance& c : s->instances) redraw(c);
    return true;
}

bool InterfaceManager::redrawControl(int screen, int id, int index) {
    ControlInstance* c = findControl(screen, id, index);
    if (!c) return false;
    redraw(*c);
    return true;
}

void InterfaceManager::redraw(ControlInstance& c) {
    if (display_ && c.layer >= 0) display_->invalidateLayer(c.layer);
}

// Cuts the screens below off from controlAtPoint. Screens opened afterwards lie above and are
// still reached, and the flag disappears when its screen leaves the stack.
void InterfaceManager::makeTopScreenModal() {
    if (stackCount_ > 0) modal_[stackCount_ - 1] = 1;
}

ControlInstance* InterfaceManager::findControl(int screen, int id, int index) {
    ScreenRecord* s = screenRecord(screen);
    if (!s) return nullptr;
    for (ControlInstance& c : s->instances) {
        if (c.id == id && c.index == index) return &c;
    }
    return nullptr;
}

// Goes from the newest screen down and keeps the hit with the greatest screen depth plus control
// depth, so an older screen can win: 200 + 1 beats 100 + 50. At equal depth the first one found
// stays, which favours the newer screen and, within a screen, the earlier control. With no hit the
// screen number is -1.
ControlInstance* InterfaceManager::controlAtPoint(int x, int y, int* screenOut) {
    ControlInstance* best = nullptr;
    int bestDepth = 0;
    int bestScreen = -1;
    for (int i = stackCount_ - 1; i >= 0; --i) {
        ScreenRecord* s = stack_[i];
        if (s->shown) {
            for (ControlInstance& c : s->instances) {
                if (!c.def || !c.visible || c.state == -1 || c.def->kind == kPicture) continue;
                const int left = s->x + c.x, top = s->y + c.y;
                // The right and bottom edges lie outside: a control at x 10 with width 20 covers
                // 10 to 29.
                if (x < left || y < top || x >= left + c.def->width || y >= top + c.def->height) continue;
                const int depth = s->depth + c.depth;
                if (!best || depth > bestDepth) {
                    best = &c;
                    bestDepth = depth;
                    bestScreen = s->number;
                }
            }
        }
        // Tested after the search, so the modal screen's own controls still count. The test stands
        // outside the shown check, so a hidden modal screen blocks those below it too.
        if (modal_[i]) break;
    }
    if (screenOut) *screenOut = bestScreen;
    return best;
}

// The old backdrop goes first, so a bad number leaves none open.
bool InterfaceManager::openBackdrop(int number, EventCallback callback) {
    closeBackdrop();
    const int width = display_ ? display_->screenWidth() : 0;
    // Picks the graphic by exact screen width: 800 gives 1, 1024 gives 2, 1280 and 1600 give 3.
    // Other widths, and having no display, give 0.
    const int widthClass = width == 800 ? 1 : width == 1024 ? 2 : (width == 1280 || width == 1600) ? 3 : 0;
    BackdropRecord* record = backdropRecord(number);
    if (!record) {
        errorDetail = number;
        lastError = kErrorBadBackdrop;
        return false;
    }
    backdrop_ = *record;
    // A backdrop without its control definition keeps an empty one.
    backdropDef_ = record->def ? *record->def : ControlDef{};
    // The copied record still points to the definition in the tables, so it is turned to the
    // manager's own copy.
    backdrop_.def = &backdropDef_;
    const int graphic = backdrop_.graphics[widthClass];
    gfx::LayerContent picture;
    switch (backdrop_.kind) {
        case 0:
            picture.kind = 1;
            picture.value1 = graphic;
            break;
        case 1:
            picture.kind = 2;
            picture.value1 = graphic;
            break;
        case 2: picture = solidContent(backdrop_.colours[0]); break;
        case 3:
            picture.kind = 3;  // a drawing routine that is not set
            break;
        case 4: picture = solidContent(Colour{0, 0, 0}); break;
        case 5: picture = framedBoxContent(backdrop_.colours); break;
        default: break;
    }
    if (display_) {
        const int height = display_->screenHeight();
        backdropPicture_ = display_->createLayer(0, 0, width, height, false, 0, true, picture, 0, 0, width, height);
        // A transparent layer over the same area, one depth above the picture, with content that
        // draws nothing.
        backdropInput_ = display_->createLayer(0, 0, width, height, true, 1, true, gfx::LayerContent{}, 0, 0, 0, 0);
    }
    backdropCallback_ = callback;
    backdropOpen_ = true;
    backdropNumber_ = number;
    return true;
}

// Does nothing when no backdrop is open, so openBackdrop and closeInterface call it without
// asking.
void InterfaceManager::closeBackdrop() {
    if (!backdropOpen_) return;
    if (display_) {
        if (backdropPicture_ >= 0) display_->removeLayer(backdropPicture_);
        if (backdropInput_ >= 0) display_->removeLayer(backdropInput_);
    }
    backdropPicture_ = backdropInput_ = -1;
    backdropOpen_ = false;
}

void InterfaceManager::quitApplication() { core::requestProgramClose(); }

// --- start-up helpers ---------------------------------------------------------------------------

void addFontSubstitution(int font, int substitute) {
    // Before there is an interface the pair is simply dropped, so the interface has to exist
    // first.
    if (InterfaceManager* manager = core::appGlobals().interface) manager->addFontSubstitution(font, substitute);
}

int fontSubstitute(int font) {
    InterfaceManager* manager = core::appGlobals().interface;
    if (!manager) return -1;
    const int partner = manager->substituteFont(font);
    // substituteFont answers with the font itself when it has no pair, which becomes -1 here. A
    // font paired with itself gives -1 as well.
    return partner == font ? -1 : partner;
}

int16_t& helpTextLevel() { return helpLevel; }

const char* interfaceStringOrEmpty(int group, int index) {
    const InterfaceManager* manager = core::appGlobals().interface;
    const char* text = manager ? manager->interfaceString(group, index) : nullptr;
    return text ? text : "";
}

}  // namespace ui
