#include "editor/editor_state.h"

namespace editor {

EditorState& editorState() {
    static EditorState state;
    return state;
}

void resetEditorState() { editorState() = EditorState{}; }

uint8_t& editorMusicStopped() {
    static uint8_t stopped = 0;
    return stopped;
}

}  // namespace editor
