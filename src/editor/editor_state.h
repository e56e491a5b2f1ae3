#pragma once
// Editor state that other subsystems read.

#include <cstdint>

namespace editor {

// Set while the scenario editor is open; reactivating the window then leaves the music stopped.
uint8_t& editorMusicStopped();

}  // namespace editor
