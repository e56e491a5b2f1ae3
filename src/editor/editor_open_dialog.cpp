// Placeholder bodies: the open dialog is being built.
#include "editor/editor_open_dialog.h"

namespace editor {

void openScenarioDialog() {}
int openScenarioCallback(ui::InterfaceEvent&) { return 0; }
bool openScenarioInEditor(const std::string&, bool) { return false; }

}  // namespace editor
