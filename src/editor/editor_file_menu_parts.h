#pragma once
// What the file menu's two files share: the sounds, the message box and closing the dialog.
#include <cstdint>

namespace editor {

void playFileMenuVoice(int voice);
// The message box with three lines of one string group (entry -1: an empty line); the caller
// stores the continuation first.
void showFileMenuBox(int group, int first, int second, int third, bool yesNo);
// Closes the new-scenario or save-as dialog and the open dialog's preview beside it.
void closeFileDialogs();
// After a map of the new-scenario dialog could not be made: no scenario, the file menu, a message.
void reportMapNotMade();
// The message line (group 185) of a writer's result: saved only for a whole file with its
// checksum (1), else not saved.
int savedMessageEntry(int result);
// The size index the dialog's last random map was made at.
int16_t& randomMapSizeIndex();

}  // namespace editor
