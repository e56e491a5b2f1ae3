#pragma once
// The editor's file menu: new, open (with its preview, template lists and deletion), save, save
// as and quit; the new-scenario defaults and the checks and messages around saving.
#include <cstdint>

#include "ui/interface_event.h"

namespace game {
struct ScenarioHeader;
}

namespace editor {

constexpr int kFileMenuScreen = 83;
constexpr int kNewScenarioScreen = 117;
constexpr int kOpenScenarioScreen = 118;
constexpr int kPreviewScreen = 258;
constexpr int kPreviewGraphicSlot = 430;
constexpr int kMapSizeIndexes = 8;
constexpr int kNewScenarioSizes = 4;

// Tiles a side of the map of a size index (0-7; the two revisions swap 4 and 5); 0 outside.
int mapSizeTiles(int index);
// The size index of a map width; -1 when the table does not hold it.
int mapSizeIndexOfWidth(int width);

int fileMenuCallback(ui::InterfaceEvent& event);
// Fills the file menu's panel as it opens.
void fillFileMenuPanel();
void openNewScenarioDialog();
void openScenarioDialog();
void openSaveAsDialog();
int newScenarioCallback(ui::InterfaceEvent& event);
int openScenarioCallback(ui::InterfaceEvent& event);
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
