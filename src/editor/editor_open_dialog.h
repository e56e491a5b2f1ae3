#pragma once
// The file menu's open dialog: the scenario list and the random-map template lists, the preview
// picture of the picked scenario, deleting a scenario, and opening one into the editor.
#include <cstdint>
#include <string>

#include "ui/interface_event.h"

namespace editor {

constexpr int kOpenScenarioScreen = 118;
constexpr int kPreviewScreen = 258;
constexpr int kPreviewGraphicSlot = 430;
constexpr int kScenarioListControl = 9007;

void openScenarioDialog();
int openScenarioCallback(ui::InterfaceEvent& event);
// Opens a scenario file into the editor (the open button): false, with the editor at its start
// state, when the file cannot be opened.
bool openScenarioInEditor(const std::string& path, bool isTemplate);

}  // namespace editor
