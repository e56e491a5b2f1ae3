/*
 * Keeps the editor's tool state and sprite code list as function-local statics returned by
 * reference, so reading and changing them goes through one shared copy.
 */
#include "world/editor_tool_state.h"

#include <algorithm>

namespace world {

int16_t& editorToolMode() {
    static int16_t mode = 0;
    return mode;
}

std::vector<uint32_t>& editorSpriteCodes() {
    static std::vector<uint32_t> codes;
    return codes;
}

int editorSpriteIndex(uint32_t code) {
    const std::vector<uint32_t>& codes = editorSpriteCodes();
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

}  // namespace world
