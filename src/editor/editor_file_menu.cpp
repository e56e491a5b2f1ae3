// Placeholder bodies: the file menu is being built.
#include "editor/editor_file_menu.h"

namespace editor {

int fileMenuCallback(ui::InterfaceEvent&) { return 0; }
void fillFileMenuPanel() {}
void openNewScenarioDialog() {}
void openSaveAsDialog() {}
int newScenarioCallback(ui::InterfaceEvent&) { return 0; }
void saveCurrentScenario() {}
void settleMapSize(bool) {}
void afterOverwriteQuestion() {}
void createScenario() {}
void applyNewScenarioDefaults() {}

}  // namespace editor
