/*
 * Keeps the editor's one state record and its music mark as function-local statics, made on first
 * use, and converts between map widths and size indexes.
 */
#include "editor/editor_state.h"

#include "core/revision.h"

namespace editor {

namespace {
constexpr int kMapSizes[kMapSizeIndexes] = {64, 128, 192, 256, 384, 320, 448, 512};
}  // namespace

int mapSizeTiles(int index) {
    if (index < 0 || index >= kMapSizeIndexes) return 0;
    // The earlier revision lists 320 before 384.
    if (core::revision().id == core::RevisionId::Earlier && (index == 4 || index == 5)) index = 9 - index;
    return kMapSizes[index];
}

// Searches through mapSizeTiles, so the earlier revision's swap holds here too: there 320 gives 4
// instead of 5.
int mapSizeIndexOfWidth(int width) {
    for (int index = 0; index < kMapSizeIndexes; ++index)
        if (mapSizeTiles(index) == width) return index;
    return -1;
}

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
