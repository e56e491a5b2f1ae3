// The editor's message box, the frame of its dialogs (the veil under the tool panel and the slide
// in from below), its interface strings and the map's marker sprites.
#include <array>
#include <cstdint>

#include "core/app_globals.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "gfx/sprite_set.h"
#include "ui/interface_manager.h"
#include "world/editor_tool_state.h"

namespace editor {
namespace {

constexpr int kCentred = 1;
constexpr int kBoxLines = 3;
// Added to the veil's depth when a dialog opens; the file menu's veil at 300 puts its dialog at
// 400.
constexpr int kDialogDepthAboveVeil = 100;
constexpr int kMarkerCategory = 6;
constexpr const char* kMarkerArchive = "Effects1.xcr";
// Start markers by side colour 0-5, the ten event markers by area size, the action point marker.
constexpr std::array<const char*, 17> kMarkerCodes = {"EOSR", "EOSB", "EOSG", "EOSP", "EOSK", "EOSY",
                                                      "EEE0", "EEE1", "EEE2", "EEE3", "EEE4", "EEE5",
                                                      "EEE6", "EEE7", "EEE8", "EEE9", "EEBX"};

// May be null, so each caller checks it before use.
ui::InterfaceManager* manager() { return core::appGlobals().interface; }

void openVeil(int depth) {
    if (ui::InterfaceManager* m = manager()) {
        m->openScreen(kVeilScreen, kToolPanelX, kToolPanelY, depth, nullptr);
        m->setControlState(kVeilScreen, kVeilControl, 0, 0);
    }
}

// The box is gone: the continuation runs, and is forgotten unless it stored another.
void closeBox(int screen) {
    EditorState& s = editorState();
    if (ui::InterfaceManager* m = manager()) {
        m->closeScreen(screen);
        m->closeScreen(kVeilScreen);
    }
    // Cleared before the continuation runs, because the continuation may open another box that
    // sets it to 1 again; clearing it afterwards would wipe out that box's mark.
    s.dialogOpen = 0;
    // Taken out and reset before the call, so a continuation can store its successor. The
    // overwrite question does this when it leads on to the missing-start warning.
    void (*action)() = s.pendingAction;
    s.pendingAction = nullptr;
    if (action) action();
}

int yesNoCallback(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && (event.control == kYesButton || event.control == kNoButton)) {
        // Stored before closeBox, whose continuation reads it. The continuation runs after No as
        // well as Yes, so it has to look at the answer itself.
        editorState().lastAnswer = event.control == kYesButton ? 1 : 0;
        closeBox(kYesNoBoxScreen);
    }
    return 1;
}

int messageBoxCallback(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && event.control == kOkButton) closeBox(kMessageBoxScreen);
    return 1;
}

}  // namespace

// Shows the box and returns without waiting for the click. What should follow the answer goes into
// pendingAction, which closeBox runs once a button is clicked.
void confirmEditorDialog(const char* line1, const char* line2, const char* line3, bool yesNo) {
    ui::InterfaceManager* m = manager();
    const int screen = yesNo ? kYesNoBoxScreen : kMessageBoxScreen;
    if (m) {
        m->openScreen(screen, kBoxX, kBoxY, kBoxDepth, yesNo ? yesNoCallback : messageBoxCallback);
        // The panel sits in different places on the two screens: under control 0 at index
        // kBoxPanelIndex on the yes/no box, and as control kBoxPanelIndex at index 0 on the
        // message box.
        if (yesNo) m->setControlState(screen, 0, kBoxPanelIndex, 0);
        else m->setControlState(screen, kBoxPanelIndex, 0, 0);
    }
    openVeil(kVeilDepth);
    if (m) {
        if (yesNo) {
            m->setControlState(screen, kYesButton, 0, 0);
            m->setControlState(screen, kNoButton, 0, 0);
        } else {
            m->setControlState(screen, kOkButton, 0, 0);
        }
        const char* lines[kBoxLines] = {line1, line2, line3};
        for (int i = 0; i < kBoxLines; ++i) {
            m->setLabelText(screen, kBoxLabel, i, lines[i] ? lines[i] : "");
            m->setLabelAlignment(screen, kBoxLabel, i, kCentred);
        }
    }
    // While this is set the file menu and its dialogs ignore their events, so nothing behind the
    // box reacts until closeBox clears it.
    editorState().dialogOpen = 1;
}

// Never returns null: without a manager or a string the result is "", so callers can pass it
// straight on as a label.
const char* editorString(int group, int entry) {
    const ui::InterfaceManager* m = manager();
    const char* text = m ? m->interfaceString(group, entry) : nullptr;
    return text ? text : "";
}

// The dialog opens at kDialogStartY and slides to kPanelY. If there is no manager or the screen
// does not open, the result is false and neither sound nor veil follows.
bool openEditorDialog(int screen, ui::EventCallback callback, int veilDepth) {
    ui::InterfaceManager* m = manager();
    if (!m || !m->openScreen(screen, kDialogX, kDialogStartY, veilDepth + kDialogDepthAboveVeil, callback)) return false;
    m->slideScreen(screen, kDialogX, kPanelY, kPanelSlideMs, false, nullptr);
    playEditorSlider();
    openVeil(veilDepth);
    return true;
}

// Leaves dialogOpen alone, since that flag belongs to the message box and not to the dialogs.
void closeEditorDialog(int screen) {
    if (ui::InterfaceManager* m = manager()) {
        m->closeScreen(screen);
        m->closeScreen(kVeilScreen);
    }
}

void registerEditorMarkers() {
    EditorState& s = editorState();
    // Emptied first, so a repeated call rebuilds the list instead of doubling it.
    s.markerCodes.clear();
    for (const char* code : kMarkerCodes) s.markerCodes.push_back(gfx::spriteCode(code));
    world::editorSpriteCodes() = s.markerCodes;
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    sprites.addAnimationCount(kMarkerCategory, static_cast<int>(kMarkerCodes.size()));
    // A marker's animation number is its place in kMarkerCodes: 0-5 for the starts, 6-15 for the
    // event markers, 16 for the action point. Reordering the table would renumber them.
    for (size_t n = 0; n < s.markerCodes.size(); ++n)
        sprites.registerAnimation(kMarkerCategory, static_cast<int>(n), s.markerCodes[n], kMarkerArchive);
}

}  // namespace editor
