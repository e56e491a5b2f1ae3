#pragma once
// The user's documents folder and the program's private temporary folder.
#include <string>

namespace platform {

constexpr int kFolderPersonal = 5;   // the documents folder
constexpr int kFolderTemporary = 32; // the program's private temporary folder

// The path of a special folder, created when asked and missing; false for other numbers or
// when the folder cannot be found or created.
bool getSpecialFolderPath(int folder, bool create, std::string& out);

// $XDG_DOCUMENTS_DIR, else ~/Documents; an override set here wins (tests use it).
std::string documentsFolder();
void setDocumentsFolderOverride(const std::string& path);  // empty clears

// A folder only this process uses (mode 0700), made on first use in the temporary base folder and
// removed at exit; empty when it cannot be made.
std::string privateTempFolder();
// Where the private temporary folder is made: $TMPDIR, else /tmp.
std::string temporaryBaseFolder();
void setTempFolderOverride(const std::string& path);  // empty clears

// $XDG_CONFIG_HOME, else ~/.config; with an override as above.
std::string configFolder();
void setConfigFolderOverride(const std::string& path);

}  // namespace platform
