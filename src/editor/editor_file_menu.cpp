// The file menu's panel and dialogs: new scenario and save as on one dialog, saving with its
// start-position warning, overwrite question and result message, and the quit question.
#include "editor/editor_file_menu.h"

#include <string>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/campaign.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "editor/editor_file_menu_parts.h"
#include "editor/editor_open_dialog.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "frontend/scenario_file.h"
#include "frontend/scenario_list.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "ui/interface_manager.h"

namespace editor {
namespace {

constexpr int kEnabled = 0, kDisabled = 3, kHidden = -1;

ui::InterfaceManager* manager() { return core::appGlobals().interface; }

// One record for the whole program, handed out by reference, so a change made through
// lastFileMenuBox is seen here too.
FileMenuBox& box() {
    static FileMenuBox last;
    return last;
}

void setButton(int control, int state) {
    if (ui::InterfaceManager* m = manager()) m->setControlState(kNewScenarioScreen, control, 0, state);
}

// Create (or save) is offered only with a name in the name field.
void updateCreateButton() {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    const char* name = m->editFieldText(kNewScenarioScreen, kNameField, 0);
    // Both a null and an empty name disable the button.
    setButton(kCreateButton, name && name[0] ? kEnabled : kDisabled);
}

// Opens the dialog screen with its veil and shows its common controls.
void openFileDialog(ui::EventCallback callback) {
    openEditorDialog(kNewScenarioScreen, callback, kDialogVeilDepth);
    ui::InterfaceManager* m = manager();
    if (!m) return;
    setButton(kCancelButton, kEnabled);
    for (int field : {kDescriptionField, kNameField}) m->setEditFieldState(kNewScenarioScreen, field, 0, kEnabled);
}

// The file the writer will store the header's title under exists already.
bool scenarioFileExists() {
    // Works on the title in the header, not on the name field, so settleMapSize(true) must have
    // copied the field first. An empty path counts as no file.
    const std::string path = frontend::scenarioWritePath(editorState().header.title, false);
    return !path.empty() && platform::fileExists(path);
}

bool startMissing() {
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& p = game::playerHeader(side);
        // A side lacks its start when either coordinate is -1; inactive sides are not checked.
        if (p.active && (p.startX == -1 || p.startY == -1)) return true;
    }
    return false;
}

// Writes the header under its title and tells how it went; only a whole file with its checksum
// counts as saved.
void writeAndReport() {
    EditorState& s = editorState();
    // Refreshes the size and player count from the current state; false because the title and
    // description are already in the header.
    settleMapSize(false);
    // The options are edited outside the header, so they are copied in just before writing.
    s.header.options = s.gameOptions;
    const int8_t result = frontend::writeScenario(s.header, false);
    // Nothing is to follow the result message, so its OK button must not find an old continuation.
    s.pendingAction = nullptr;
    showFileMenuBox(kMessageGroup, 0, 1, savedMessageEntry(result), false);
    // Reread after the write, so a newly saved file can appear in the list.
    frontend::refreshScenarioList(frontend::scenarioList());
}

void saveAsNow() {
    editorState().scenarioLoaded = 1;
    // The dialog has to close before the result box opens. Both use the same veil screen, and
    // closing the dialog later would take the veil from under the box.
    closeFileDialogs();
    writeAndReport();
}

// Saves the dialog's scenario, after the warning when a side has no start.
void saveAsWithStartCheck() {
    if (startMissing()) {
        // The warning has only an OK button, so it delays the save but does not cancel it;
        // saveAsNow runs once the box is closed.
        editorState().pendingAction = saveAsNow;
        showFileMenuBox(kMissingStartGroup, 0, 1, 2, false);
        return;
    }
    saveAsNow();
}

void askOverwrite(bool fromNew) {
    EditorState& s = editorState();
    // The continuation takes no arguments, so this flag tells it which of the two forms asked.
    s.overwriteFromNew = fromNew ? 1 : 0;
    s.pendingAction = afterOverwriteQuestion;
    showFileMenuBox(kOverwriteGroup, 0, 1, 2, true);
}

// The random map already made stays as the new scenario, at the size it was made.
void keepRandomMap() {
    EditorState& s = editorState();
    closeFileDialogs();
    // The size button may have been pressed since the map was made. A map made at index 1 with the
    // button now at 2 goes back to index 1, and settleMapSize then writes the matching width and
    // height over those set from the button.
    s.mapSizeIndex = randomMapSizeIndex();
    settleMapSize(false);
    s.namedObjects = 0;
    s.randomMapMade = 0;
}

// The dialog's events both forms share; true when taken.
bool commonDialogEvent(const ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventEditKey) {
        // Each key typed in a field can empty or fill the name, so the button is checked again.
        updateCreateButton();
        return true;
    }
    if (event.kind == ui::kEventClick && event.control == kCancelButton) {
        playFileMenuVoice(audio::kClickVoice);
        closeFileDialogs();
        return true;
    }
    return false;
}

}  // namespace

// Only 1 counts as saved; every other result, negative ones included, gives the failure message.
int savedMessageEntry(int result) { return result == 1 ? kSavedEntry : kNotSavedEntry; }

void playFileMenuVoice(int voice) {
    const int32_t v = audio::interfaceVoices()[voice];
    // A negative number means there is no voice to play, so it is skipped, as is the case without
    // a sound engine.
    if (audio::SoundEngine* engine = audio::soundEngine(); engine && v >= 0) engine->playVoice(v, 0, 0);
}

void showFileMenuBox(int group, int first, int second, int third, bool yesNo) {
    FileMenuBox& b = box();
    b.group = group;
    b.entries[0] = first;
    b.entries[1] = second;
    b.entries[2] = third;
    b.yesNo = yesNo;
    // A negative entry becomes an empty line without looking up a string.
    const auto line = [group](int entry) { return entry < 0 ? "" : editorString(group, entry); };
    confirmEditorDialog(line(first), line(second), line(third), yesNo);
}

void closeFileDialogs() {
    // The new-scenario and save-as forms share this screen, so one close serves both.
    closeEditorDialog(kNewScenarioScreen);
    if (ui::InterfaceManager* m = manager(); m && m->isScreenOpen(kPreviewScreen)) m->closeScreen(kPreviewScreen);
}

FileMenuBox& lastFileMenuBox() { return box(); }

int fileMenuCallback(ui::InterfaceEvent& event) {
    EditorState& s = editorState();
    // Clicks are dropped while a message box is open, which keeps a second action from replacing
    // the pending one.
    if (event.kind != ui::kEventClick || s.dialogOpen) return 1;
    switch (event.control) {
        case kNewButton:
            playFileMenuVoice(audio::kClickVoice);
            openNewScenarioDialog();
            break;
        case kOpenButton:
            playFileMenuVoice(audio::kClickVoice);
            openScenarioDialog();
            break;
        case kSaveButton:
        case kSaveAsButton:
            // Nothing to save before a scenario exists.
            if (!s.scenarioLoaded) {
                playFileMenuVoice(audio::kErrorVoice);
                break;
            }
            playFileMenuVoice(audio::kClickVoice);
            if (event.control == kSaveButton)
                saveCurrentScenario();
            else
                openSaveAsDialog();
            break;
        case kQuitButton:
            playFileMenuVoice(audio::kClickVoice);
            // Stored before the question is shown; closeBox calls it for either answer, which it
            // finds in lastAnswer.
            s.pendingAction = leaveEditor;
            showFileMenuBox(kMessageGroup, kQuitHeadingEntry, kQuitFirstEntry, kQuitSecondEntry, true);
            break;
        default: break;
    }
    return 1;
}

void fillFileMenuPanel() {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    // Relies on the button numbers being consecutive, 50 to 54.
    for (int button = kNewButton; button <= kQuitButton; ++button) m->setControlState(kFileMenuScreen, button, 0, kEnabled);
}

void openNewScenarioDialog() {
    EditorState& s = editorState();
    // Forgets a random map from an earlier use of the dialog; otherwise Create would keep that map
    // instead of making an empty scenario.
    s.randomMapMade = 0;
    s.mapSizeIndex = 0;
    openFileDialog(newScenarioCallback);
    ui::InterfaceManager* m = manager();
    if (!m) return;
    // The name field is emptied below, so Create stays disabled until a key event brings a name.
    setButton(kCreateButton, kDisabled);
    m->setControlText(kNewScenarioScreen, kCreateButton, 0, editorString(kFileTextGroup, 5));
    setButton(kSizeButton, kEnabled);
    m->setControlText(kNewScenarioScreen, kSizeButton, 0, editorString(kSizeTextGroup, 0));
    for (int field : {kDescriptionField, kNameField}) m->setEditFieldText(kNewScenarioScreen, field, 0, "");
}

void openSaveAsDialog() {
    EditorState& s = editorState();
    openFileDialog(saveAsCallback);
    ui::InterfaceManager* m = manager();
    if (!m) return;
    // The scenario's size is fixed by now. The screen is shared with the new-scenario form, which
    // shows this button, so it is hidden here.
    setButton(kSizeButton, kHidden);
    m->setControlText(kNewScenarioScreen, kCreateButton, 0, editorString(kFileTextGroup, kSaveTextEntry));
    m->setEditFieldText(kNewScenarioScreen, kNameField, 0, s.header.title);
    // The header's description is offered only under language number 0; other languages start with
    // an empty field.
    m->setEditFieldText(kNewScenarioScreen, kDescriptionField, 0,
                        core::languageSelection().number == 0 ? s.header.description : "");
    // Must come after the name is filled in, because it reads the field: a scenario with a title
    // can be saved at once.
    updateCreateButton();
}

int newScenarioCallback(ui::InterfaceEvent& event) {
    EditorState& s = editorState();
    if (s.dialogOpen || commonDialogEvent(event)) return 1;
    if (event.kind == ui::kEventKey) {
        // Ctrl+R arrives as the control code 18, R being the 18th letter.
        if (event.control == kCtrlRKey) makeRandomScenario();
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kSizeButton) {
        playFileMenuVoice(audio::kClickVoice);
        // Steps through the four sizes and wraps round: 0, 1, 2, 3, then 0 again.
        s.mapSizeIndex = static_cast<int16_t>((s.mapSizeIndex + 1) % kNewScenarioSizes);
        if (ui::InterfaceManager* m = manager())
            m->setControlText(kNewScenarioScreen, kSizeButton, 0, editorString(kSizeTextGroup, s.mapSizeIndex));
    } else if (event.control == kCreateButton) {
        playFileMenuVoice(audio::kClickVoice);
        // Copies the typed name into the header first, since the file check below builds its path
        // from that title.
        settleMapSize(true);
        if (scenarioFileExists())
            askOverwrite(true);
        else if (s.randomMapMade)
            keepRandomMap();
        else
            createScenario();
    }
    return 1;
}

int saveAsCallback(ui::InterfaceEvent& event) {
    if (editorState().dialogOpen || commonDialogEvent(event)) return 1;
    if (event.kind != ui::kEventClick || event.control != kCreateButton) return 1;
    playFileMenuVoice(audio::kClickVoice);
    // As in the new-scenario form, the title must be in the header before the file check.
    settleMapSize(true);
    if (scenarioFileExists())
        askOverwrite(false);
    else
        saveAsWithStartCheck();
    return 1;
}

void saveCurrentScenario() {
    EditorState& s = editorState();
    // Checked here as well as in the menu, so a call from elsewhere cannot write before a scenario
    // exists.
    if (!s.scenarioLoaded) {
        playFileMenuVoice(audio::kErrorVoice);
        return;
    }
    if (startMissing()) {
        // Continues with writeAndReport and not saveAsNow, because no dialog is open to be closed.
        // Saving under the current name asks no overwrite question either.
        s.pendingAction = writeAndReport;
        showFileMenuBox(kMissingStartGroup, 0, 1, 2, false);
        return;
    }
    writeAndReport();
}

// Brings the header in line with the editor's state before a check, a write or a new scenario.
// With fromDialog the title and description are taken from the open dialog's fields; without it
// they stay as they are.
void settleMapSize(bool fromDialog) {
    EditorState& s = editorState();
    ui::InterfaceManager* m = manager();
    if (fromDialog && m) {
        for (int field : {kDescriptionField, kNameField}) m->setEditFieldState(kNewScenarioScreen, field, 0, kEnabled);
        const char* description = m->editFieldText(kNewScenarioScreen, kDescriptionField, 0);
        const char* name = m->editFieldText(kNewScenarioScreen, kNameField, 0);
        // The sizes passed include the terminating NUL: 200 for a description of 199 characters,
        // 32 for a title of 31.
        campaign::copyField(s.header.description, kDescriptionCharacters + 1, description ? description : "");
        campaign::copyField(s.header.title, kTitleCharacters + 1, name ? name : "");
    }
    // Maps are square, so one tile count serves as both width and height.
    const int tiles = mapSizeTiles(s.mapSizeIndex);
    s.header.width = tiles;
    s.header.height = tiles;
    int active = 0;
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (game::playerHeader(side).active) ++active;
    // Counted anew each time from the player headers: with sides 0, 2 and 3 active the count is 3.
    s.header.playerCount = active;
}

void afterOverwriteQuestion() {
    EditorState& s = editorState();
    // After No nothing is written and the dialog stays open, so another name can be typed.
    if (!s.lastAnswer) return;
    if (s.overwriteFromNew) {
        if (s.randomMapMade)
            keepRandomMap();
        else
            createScenario();
        return;
    }
    // May store a new continuation for the missing-start warning; closeBox has already cleared the
    // old one, so the new one survives.
    saveAsWithStartCheck();
}

}  // namespace editor
