#pragma once
// Saved games: one file per hero ("%s\%s.ZQ3" in the saved-games folder, by the hero's safe
// name), written plain into the work file "System.tmp" of the temporary folder as the 84,040-byte
// header and the chunks of the game in play, then enciphered block by block (2048 bytes, each
// behind the CRC-32 of its enciphered bytes) into a temporary file in the saves folder that is
// renamed over the saved game once complete, so a failed save keeps the old one.
//
// The loader deciphers and checks the whole file (every block, every chunk head, the chunk order,
// the fixed sizes, the revision) before it touches the game in play; a file refused then leaves
// the running game as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/save_header.h"

namespace frontend {

constexpr size_t kSaveBlockSize = 2048;
constexpr const char* kSaveWorkFileName = "System.tmp";
// The key text of the envelope, the default of its setting.
constexpr const char* kDefaultSaveKey = "Rm4#Tq8vLx2@Wn6pZk9!Hc3s";

// The envelope key in use (the "SaveFileKey" setting, else the default); tests may set another.
const std::string& saveFileKey();
void setSaveFileKey(const std::string& key);

// The current hero's saved game path and the work file's path (empty when the hero's name gives no
// file name).
std::string savedGamePath();
std::string saveWorkFilePath();

// The envelope over files: the plain file enciphered into the file (written to a temporary file in
// the target's folder and renamed over it), the file deciphered into the plain file, and only the
// first count bytes of it deciphered. False on any failure (a mismatching check value included).
bool encryptSaveFile(const char* plainPath, const char* filePath);
bool decryptSaveFile(const char* filePath, const char* plainPath);
bool decryptSaveHeader(const char* filePath, const char* plainPath, size_t count);

// The header's 84,040 bytes.
void writeSaveHeader(uint8_t* bytes, const ui::SaveHeader& header);
bool readSaveHeaderBytes(const uint8_t* bytes, size_t count, ui::SaveHeader& header);

// Fills the title, time text and thumbnail of a header whose leading fields are set.
void buildSaveHeader(ui::SaveHeader& header);
// Writes the game in play as the current hero's saved game; false when nothing was saved.
bool saveGame();
// Loads the current hero's saved game: fromGame 0 from the hero selection, 1 from inside a game.
bool loadGame(int fromGame);
// The header of the current hero's saved game; false when it cannot be read.
bool readSaveHeader(ui::SaveHeader& header);

}  // namespace frontend
