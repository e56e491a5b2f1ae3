#pragma once
// The editor's file menu: new, save, save as and quit (the open dialog has a file of its own); the new-scenario defaults and the checks and messages around saving.
#include <cstdint>

#include "ui/interface_event.h"

namespace game {
struct ScenarioHeader;
}

namespace editor {

constexpr int kFileMenuScreen = 83;
constexpr int kNewScenarioScreen = 117;
constexpr int kNewScenarioSizes = 4;

// The file menu's buttons, the dialog's buttons and fields.
constexpr int kNewButton = 50, kOpenButton = 51, kSaveButton = 52, kSaveAsButton = 53, kQuitButton = 54;
constexpr int kCancelButton = 74, kCreateButton = 80, kSizeButton = 86;
constexpr int kDescriptionField = 3008, kNameField = 3021;
constexpr int kCtrlRKey = 18;
constexpr int kDialogVeilDepth = 300;

// The texts: buttons and labels (48: New, Open, Save, Save as, Quit, Create, Cancel), map sizes
// and the dialog's labels (77), the missing-start warning (184), the file menu's messages (185),
// the overwrite question (223).
constexpr int kFileTextGroup = 48, kSaveTextEntry = 2;
constexpr int kSizeTextGroup = 77, kNameLabelEntry = 4, kDescriptionLabelEntry = 5;
constexpr int kMissingStartGroup = 184;
constexpr int kMessageGroup = 185;
constexpr int kSavedEntry = 2, kQuitFirstEntry = 3, kQuitSecondEntry = 4, kQuitHeadingEntry = 5, kNotSavedEntry = 6;
constexpr int kMapFailedEntry = 7;
constexpr int kOverwriteGroup = 223;

// The longest title and description a scenario header holds.
constexpr int kTitleCharacters = 31, kDescriptionCharacters = 199;

int fileMenuCallback(ui::InterfaceEvent& event);
// Fills the file menu's panel as it opens.
void fillFileMenuPanel();
void openNewScenarioDialog();
void openSaveAsDialog();
int newScenarioCallback(ui::InterfaceEvent& event);
// The save-as dialog's events (the same screen, its button 80 saves).
int saveAsCallback(ui::InterfaceEvent& event);
// Save under the current name (the file menu's Save button).
void saveCurrentScenario();
void settleMapSize(bool fromDialog);
void afterOverwriteQuestion();
// A new empty scenario of the header's size (the new-scenario dialog's create).
void createScenario();
// The new-scenario defaults: game options, player headers, side settings' files, markers and
// triggers.
void applyNewScenarioDefaults();
// The random map of the new-scenario dialog (Ctrl+R): made at once, the dialog stays.
void makeRandomScenario();

// What the file menu last asked the editor's message box to show: the string group and entry of
// each line (-1: an empty line) and whether it asked yes or no; cleared by assigning {}.
struct FileMenuBox {
    int group = -1;
    int entries[3] = {-1, -1, -1};
    bool yesNo = false;
};
FileMenuBox& lastFileMenuBox();

}  // namespace editor
