/*
 * Puts up the front end's modal dialogs and passes the player's answer to whoever asked. Opening a
 * message stores its callback and value in the slot of its screen, then fills in buttons and
 * texts; clicks and timer ticks come back through that screen's event function, which reads the
 * same slot. A callback has to close its message itself, while the information dialog closes
 * before its callback runs. Opening and closing messages also switches the shared shade flag that
 * the shade drawing reads.
 */
#include "frontend/message_screen.h"

#include "core/app_globals.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

// One slot per screen, so a question on the second screen leaves the one beneath it intact.
// Opening the same screen again overwrites its slot.
struct PendingQuestion {
    MessageScreenCallback callback = nullptr;
    int32_t value = 0;
};

PendingQuestion questions[2];  // screen 341, screen 342
InfoDialogCallback infoCallback = nullptr;
uint8_t shade = 1;

ui::InterfaceManager* manager() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }

bool given(const char* text) { return text && text[0]; }
const char* orEmpty(const char* text) { return text ? text : ""; }

int screenOf(bool second) { return second ? kSecondMessageScreen : kMessageScreen; }

int messageEvent(ui::InterfaceEvent& event, bool second) {
    const PendingQuestion& q = questions[second ? 1 : 0];
    if (event.kind == ui::kEventClick &&
        (event.control == kMessageLeftButton || event.control == kMessageRightButton || event.control == kMessageCentreButton)) {
        // With no callback there is no owner to take the message down, so the click closes it
        // here.
        if (!q.callback) {
            if (ui::InterfaceManager* m = manager()) m->closeScreen(screenOf(second));
            return 1;
        }
        // Left answers 0, right and centre both answer 1, so a message with a single button
        // reports 1. The information dialog counts the other way: its first button gives 1.
        q.callback(event.control == kMessageLeftButton ? 0 : 1, q.value, 0);
        return 1;
    }
    // A tick also passes answer 1, so a callback must look at isTick before it takes the 1 for a
    // click. Ticks let an owner close a message that shows no button.
    if (event.kind == ui::kEventTick && q.callback) q.callback(1, q.value, 1);
    return 1;
}

}  // namespace

bool showMessageScreen(const char* title, const char* line1, const char* line2, const char* button1Text,
                       const char* button2Text, MessageScreenCallback resultCallback, int32_t value,
                       bool useSecondScreen, bool keepShade, const char* line3) {
    questions[useSecondScreen ? 1 : 0] = PendingQuestion{resultCallback, value};
    ui::InterfaceManager* m = manager();
    // keepShade leaves the flag as it stands; it does not switch the shade on.
    if (!keepShade) shade = 0;
    if (!m) return true;
    const int screen = screenOf(useSecondScreen);
    m->openScreen(screen, 0, 0, useSecondScreen ? kSecondMessageScreenDepth : kMessageScreenDepth,
                  useSecondScreen ? onSecondMessageScreenEvent : onMessageScreenEvent);
    m->makeTopScreenModal();

    const char* hidden = m->interfaceString(kHiddenButtonTextGroup, 0);
    const auto button = [&](int id, const char* text, bool shown) {
        m->setControlText(screen, id, 0, shown ? text : orEmpty(hidden));
        m->setControlState(screen, id, 0, shown ? 0 : -1);
    };
    // A second text without a first one satisfies neither case, so all three buttons stay hidden.
    const bool both = given(button1Text) && given(button2Text);
    const bool one = given(button1Text) && !given(button2Text);
    button(kMessageLeftButton, button1Text, both);
    button(kMessageRightButton, button2Text, both);
    button(kMessageCentreButton, button1Text, one);

    m->setLabelAlignment(screen, kMessageTitleLabel, 0, 1);
    for (int i = 0; i < 3; ++i) m->setLabelAlignment(screen, kMessageLinesLabel, i, 1);
    m->setLabelText(screen, kMessageTitleLabel, 0, orEmpty(title));
    // One line stands in the middle; two take the first two lines.
    const char* top = "";
    const char* middle = "";
    if (given(line1) && given(line2)) {
        top = line1;
        middle = line2;
    } else if (given(line1)) {
        middle = line1;
    } else if (given(line2)) {
        middle = line2;
    }
    m->setLabelText(screen, kMessageLinesLabel, 0, top);
    m->setLabelText(screen, kMessageLinesLabel, 1, middle);
    // The third row does not depend on the other two: line1 and line3 alone fill rows 1 and 2 and
    // leave row 0 empty.
    m->setLabelText(screen, kMessageLinesLabel, 2, orEmpty(line3));
    return true;
}

// Switches the shade on even when the message was opened with keepShade and the flag was off
// before.
void closeMessageScreen(bool useSecondScreen) {
    if (ui::InterfaceManager* m = manager()) m->closeScreen(screenOf(useSecondScreen));
    shade = 1;
}

int onMessageScreenEvent(ui::InterfaceEvent& event) { return messageEvent(event, false); }
int onSecondMessageScreenEvent(ui::InterfaceEvent& event) { return messageEvent(event, true); }

uint8_t& shadeEnabled() { return shade; }

void drawScreenShade(const ui::CustomDrawRequest&) {
    gfx::Display* d = display();
    if (!d || !shade || !core::preferences().lightingEffects) return;
    d->blitGraphicShadowed(kScreenShadeGraphic, 0, 0, 800, 600, 0, 0, 0);
}

bool showInfoDialog(const char* title, const char* text, InfoDialogCallback resultCallback) {
    // There is one slot for this dialog, so a second opening replaces the callback of the first.
    infoCallback = resultCallback;
    ui::InterfaceManager* m = manager();
    if (!m) return true;
    gfx::Display* d = display();
    if (d) d->beginFullUpdate();
    m->openScreen(kInfoDialogScreen, 0, 0, kInfoDialogDepth, onInfoDialogEvent);
    m->makeTopScreenModal();
    m->setLabelAlignment(kInfoDialogScreen, kInfoTitleLabel, 0, 1);
    for (int i = 0; i < kInfoLineCount; ++i) m->setLabelAlignment(kInfoDialogScreen, kInfoLinesLabel, i, 1);
    m->setLabelText(kInfoDialogScreen, kInfoTitleLabel, 0, orEmpty(title));
    core::WrappedLines lines;
    core::wrapText(orEmpty(text), kInfoFont, kInfoLineWidth, kInfoLineCount, true, lines);
    for (int i = 0; i < kInfoLineCount; ++i) m->setLabelText(kInfoDialogScreen, kInfoLinesLabel, i, lines[i]);
    m->setControlState(kInfoDialogScreen, kInfoYesButton, 0, 0);
    m->setControlState(kInfoDialogScreen, kInfoNoButton, 0, 0);
    if (d) d->endFullUpdate();
    return true;
}

void closeInfoDialog() {
    if (ui::InterfaceManager* m = manager()) m->closeScreen(kInfoDialogScreen);
}

int onInfoDialogEvent(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick || (event.control != kInfoYesButton && event.control != kInfoNoButton)) return 1;
    // Copied before closing and calling, so the callback can open another information dialog,
    // which overwrites infoCallback, without disturbing this answer.
    const InfoDialogCallback callback = infoCallback;
    closeInfoDialog();
    if (callback) callback(event.control == kInfoYesButton ? 1 : 0);
    return 1;
}

}  // namespace frontend
