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

int fileMenuCallback(ui::InterfaceEvent& event);
// Fills the file menu's panel as it opens.
void fillFileMenuPanel();
void openNewScenarioDialog();
void openSaveAsDialog();
int newScenarioCallback(ui::InterfaceEvent& event);
// Save under the current name (the file menu's Save button).
void saveCurrentScenario();
void settleMapSize(bool fromDialog);
void afterOverwriteQuestion();
// A new empty scenario of the header's size (the new-scenario dialog's create).
void createScenario();
// The new-scenario defaults: game options, player headers, side settings' files, markers and
// triggers.
void applyNewScenarioDefaults();

}  // namespace editor
