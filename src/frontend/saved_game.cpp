// Saved games: the writer, the loader and the envelope.
#include "frontend/saved_game.h"

namespace frontend {

namespace {
std::string& keySetting() {
    static std::string key = kDefaultSaveKey;
    return key;
}
}  // namespace

const std::string& saveFileKey() { return keySetting(); }
void setSaveFileKey(const std::string& key) { keySetting() = key; }

std::string savedGamePath() { return {}; }
std::string saveWorkFilePath() { return {}; }
bool encryptSaveFile(const char*, const char*) { return false; }
bool decryptSaveFile(const char*, const char*) { return false; }
bool decryptSaveHeader(const char*, const char*, size_t) { return false; }
void writeSaveHeader(uint8_t*, const ui::SaveHeader&) {}
bool readSaveHeaderBytes(const uint8_t*, size_t, ui::SaveHeader&) { return false; }
void buildSaveHeader(ui::SaveHeader&) {}
bool saveGame() { return false; }
bool loadGame(int) { return false; }
bool readSaveHeader(ui::SaveHeader&) { return false; }

}  // namespace frontend
