// Placeholder bodies: the file menu is being built.
#include "editor/editor_file_menu.h"

namespace editor {

int mapSizeTiles(int) { return 0; }
int mapSizeIndexOfWidth(int) { return -1; }
int fileMenuCallback(ui::InterfaceEvent&) { return 0; }
void fillFileMenuPanel() {}
void openNewScenarioDialog() {}
void openScenarioDialog() {}
void openSaveAsDialog() {}
int newScenarioCallback(ui::InterfaceEvent&) { return 0; }
int openScenarioCallback(ui::InterfaceEvent&) { return 0; }
void saveCurrentScenario() {}
void settleMapSize(bool) {}
void afterOverwriteQuestion() {}
void createScenario() {}
void applyNewScenarioDefaults() {}

}  // namespace editor
