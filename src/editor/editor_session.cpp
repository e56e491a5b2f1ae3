// Placeholder bodies: the editor session is being built.
#include "editor/editor_session.h"

#include "editor/editor_state.h"

namespace editor {

std::array<EditorModePanel, 13>& editorModePanels() {
    static std::array<EditorModePanel, 13> panels;
    return panels;
}

std::array<EditorMapHandler, 13>& editorMapHandlers() {
    static std::array<EditorMapHandler, 13> handlers = {};
    return handlers;
}

void startEditor() {}
void leaveEditor() {}
void setEditorMode(int mode, bool) { editorState().mode = static_cast<int16_t>(mode); }
int editorMode() { return editorState().mode; }
void freeEditorWorld() {}
int toolPanelCallback(ui::InterfaceEvent&) { return 0; }
int editorMapViewCallback(ui::InterfaceEvent&) { return 0; }
void updateEditorCursor(const ui::InterfaceEvent&) {}
void refreshEditorPanel() {}
void setModeButtonsShown() {}
void confirmEditorDialog(const char*, const char*, const char*, bool) { editorState().dialogOpen = 1; }
const char* editorString(int, int) { return ""; }
bool openEditorDialog(int, ui::EventCallback, int) { return false; }
void closeEditorDialog(int) {}
void registerEditorMarkers() {}
void reopenEditorMinimap(bool) {}
void installEditor() {}

}  // namespace editor
