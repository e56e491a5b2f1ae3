#include "editor/editor_state.h"

namespace editor {

uint8_t& editorMusicStopped() {
    static uint8_t stopped = 0;
    return stopped;
}

}  // namespace editor
