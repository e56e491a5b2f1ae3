#pragma once
// The two revisions of the program share all code; each difference between them is a field
// of the Revision profile that the program picks at start.
#include <cstdint>

namespace core {

enum class RevisionId : uint8_t { Current, Earlier };

struct Revision {
    RevisionId id;
    const char* programName;         // "Valdrekon35" or "Valdrekon III"
    const char* fileVersion;         // "1.0.3.5" or "1.0.3.0"
    const char* gameTextFile;        // formatted with the language folder
    const char* englishCreditsFile;  // probed to find the language
    int fileListCapacity;            // names a FileList holds
    int errorTextFontSettings;       // start-up error 6
    int errorTextSettingsKey;        // start-up error 7
    const char* heroArchiveName;     // the user's hero archive
    const char* graphicsArchive;
    const char* languageTextArchive;
    int archiveSlots;                // archive slots and entry handles of the archive manager
    const char* keyMapFile;          // formatted with the language folder
    int actionKeyCount;              // lines of action keys in the key map file
    int abilityKeyCount;             // lines of ability keys that follow them
};

extern const Revision kCurrentRevision;
extern const Revision kEarlierRevision;

const Revision& revision();
void setRevision(RevisionId id);

}  // namespace core
