#pragma once
// The scenario editor as a whole: starting and leaving it, the thirteen modes and their panels,
// the tool panel with the minimap, the map view's input by mode, the pointer shape, and the
// editor's message box.
#include <array>
#include <cstdint>

#include "ui/interface_event.h"

namespace editor {

// Screens of the editor's frame.
constexpr int kToolPanelScreen = 82;
constexpr int kToolPanelX = 0, kToolPanelY = 448, kToolPanelDepth = 150;
constexpr int kEditorBackdrop = 6;
constexpr int kVeilScreen = 112;
constexpr int kMessageBoxScreen = 255;
constexpr int kYesNoBoxScreen = 292;
constexpr int kBoxX = 290, kBoxY = 448, kBoxDepth = 5000;
// The map view over the tool panel; the minimap on the panel.
constexpr int kMapViewHeight = 448;
constexpr int kMinimapControl = 98;
constexpr int kMinimapX = 11, kMinimapY = 459, kMinimapSize = 128;
// Where a mode's panel stands, and where it slides in from and out to.
constexpr int kPanelX = 150, kPanelY = 452, kPanelHiddenY = 601, kPanelDepth = 200;
constexpr int kPanelSlideMs = 400;

// A mode's panel: its screen (0: none), callback, and what fills it as it opens (after the
// slide has started). Editor panels not built yet leave their entry empty: the mode then opens
// nothing.
struct EditorModePanel {
    int screen = 0;
    ui::EventCallback callback = nullptr;
    void (*fill)() = nullptr;
};
std::array<EditorModePanel, 13>& editorModePanels();
// A mode's handler of presses (and, where the mode takes them, drag moves and held events) on
// the map view; null: nothing.
using EditorMapHandler = void (*)(const ui::InterfaceEvent& event);
std::array<EditorMapHandler, 13>& editorMapHandlers();

// Called by the main menu's editor choice with the loading screen up.
void startEditor();
// The quit question's continuation: leaves only when the last answer was yes.
void leaveEditor();
void setEditorMode(int mode, bool force);
int editorMode();
// Frees the world records as leaving does (sector graph, grid objects, control panel, view,
// computer players, trigger runtime, world effects, registry, figure map, sprite set, fog map,
// movement grid), each only when it exists.
void freeEditorWorld();

int toolPanelCallback(ui::InterfaceEvent& event);
int editorMapViewCallback(ui::InterfaceEvent& event);
void updateEditorCursor(const ui::InterfaceEvent& event);
void refreshEditorPanel();
void setModeButtonsShown();

// The message box: three centred lines, with Yes and No when yesNo, else OK. The caller stores
// the continuation in `EditorState::pendingAction` first.
void confirmEditorDialog(const char* line1, const char* line2, const char* line3, bool yesNo);
// An interface string of the editor's texts ("" when missing).
const char* editorString(int group, int entry);

// A dialog of the editor: the veil at (0, 448) with the depth given, and the dialog's screen
// opened at (150, 600) and slid to (150, 452) with the slider sound.
bool openEditorDialog(int screen, ui::EventCallback callback, int veilDepth);
void closeEditorDialog(int screen);

// The map's marker sprites: the 17 codes from "Effects1.xcr" registered in category 6.
void registerEditorMarkers();
// The minimap reopened for the map in the editor at (11, 459), its terrain and feature icons
// drawn whole and the view box at the view's centre.
void reopenEditorMinimap();

// Every trigger out of use, its fired count, time, area and done mark 0; the count 0.
void clearEditorTriggers();

// Puts the editor's installs in place (the main menu's editor choice); called at start-up.
void installEditor();

// The slider sound of the editor's panels and dialogs, and how many times it has played (tests).
void playEditorSlider();
int editorSliderSounds();
// The editor's tool panel: its mode buttons (control 49, radio group 0) and the interface
// strings of their labels.
constexpr int kModeButton = 49;
constexpr int kModeButtons = 10;
constexpr int kModeRadioGroup = 0;
// The message boxes' and the veil's controls.
constexpr int kBoxLabel = 12015;
constexpr int kBoxPanelIndex = 425;
constexpr int kVeilControl = 426;
constexpr int kVeilDepth = 4900;
constexpr int kYesButton = 250, kNoButton = 251, kOkButton = 73;
// The dialogs of the file menu slide in from here, the veil under them at (0, 448).
constexpr int kDialogX = 150, kDialogStartY = 600;
// Where the start-up ends when the editor's world cannot be made: the message the player sees
// over the main menu.
constexpr const char* kEditorFailedTitle = "Scenario editor";
constexpr const char* kEditorFailedText = "The scenario editor could not be started.";
constexpr const char* kEditorFailedReason = "Its map could not be made: the terrain or the game data is missing.";

}  // namespace editor
