// The scenario list, scenario titles and descriptions.
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_list.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "frontend/front_end.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace frontend {

namespace {

// Titles and entries are parallel arrays joined by index, so a reorder or insertion has to touch
// both.
ScenarioList theList;
// The scan callback receives just a path, so the flags reach scenarioFileFilter through this
// variable. The reference from scenarioFilterFlags() writes here too, without changing the flags
// stored in the list.
uint16_t activeFilterFlags = 0;
CampaignLocationName campaignLocationName = nullptr;

constexpr const char* kProtectedTag = "ZQ2A";
// The inverted scenario header starts right after this many bytes; in an unprotected file it
// starts at 0.
constexpr int kProtectedHeaderOffset = 8;

// Cuts to outSize - 1 characters and terminates the result; a null text gives an empty string.
void copyCut(char* out, int outSize, const char* text) {
    if (!out || outSize <= 0) return;
    std::snprintf(out, static_cast<size_t>(outSize), "%s", text ? text : "");
}

// The language folder's titles file, open for reading in text mode; null when it is missing.
std::unique_ptr<platform::Stream> openTitlesFile() {
    const std::string path = std::string(core::languageSelection().folder) + "Scenario.cfg";
    return platform::Stream::open(path, "r");
}

// The key's frame takes 7 characters, so names of up to 56 fit into the 64-byte buffer. A longer
// name counts as not found, rather than being searched under a cut key, and the caller falls back
// to another title.
bool titleFromFile(platform::Stream* file, const char* name, char* out, uint16_t outSize) {
    char key[64];
    const int n = std::snprintf(key, sizeof key, "[SCEN_%s]", name);
    if (n < 0 || n >= static_cast<int>(sizeof key)) return false;
    return core::readKeyedLine(file, key, out, outSize, true);
}

bool inRandomMapGame() { return platform::equalsNoCase(game::currentScenarioHeader().secondName, "Random"); }

}  // namespace

// ---- the list ---------------------------------------------------------------------------------

ScenarioList& scenarioList() { return theList; }
uint16_t& scenarioFilterFlags() { return activeFilterFlags; }

// Zeroes the titles along with the base entries, so that no title of an earlier scan remains at an
// index the next one fills.
void ScenarioList::clearFileList() {
    FileList::clearFileList();
    std::memset(titles_, 0, sizeof titles_);
}

// The bound is the current entry count, not the array's capacity, so unused slots give null.
const char* ScenarioList::titleAt(int index) const {
    return index >= 0 && index < fileListCount() ? titles_[index] : nullptr;
}

// Opens the titles file once for the whole list. If it is missing, or has no line for a name, the
// title is the file's base name, cut to 39 characters.
void ScenarioList::takeTitles() {
    std::unique_ptr<platform::Stream> file = openTitlesFile();
    for (int i = 0; i < fileListCount(); ++i) {
        char name[kNameSize];
        copyCut(name, sizeof name, core::stripFolderAndExtension(fileName(i)));
        char title[kScenarioTitleSize];
        if (file && titleFromFile(file.get(), name, title, sizeof title)) {
            copyCut(titles_[i], kScenarioTitleSize, title);
        } else {
            copyCut(titles_[i], kScenarioTitleSize, name);
        }
    }
}

// Insertion sort by title without regard to case; equal titles keep their order.
void ScenarioList::sortByTitle() {
    for (int i = 1; i < fileListCount(); ++i) {
        // The strict comparison keeps equal titles in order. Example: "Delta", "alpha", "Bravo"
        // becomes "alpha", "Delta", "Bravo" at i = 1; at i = 2 "Bravo" passes "Delta" and stops
        // behind "alpha".
        for (int j = i; j > 0 && platform::compareNoCase(titles_[j - 1], titles_[j]) > 0; --j) {
            swapFileListEntries(j - 1, j);
            char title[kScenarioTitleSize];
            std::memcpy(title, titles_[j], kScenarioTitleSize);
            std::memcpy(titles_[j], titles_[j - 1], kScenarioTitleSize);
            std::memcpy(titles_[j - 1], title, kScenarioTitleSize);
        }
    }
}

// Everything moves one place down; on a full list the last entry drops out.
void ScenarioList::putRandomMapEntryInFront() {
    char random[kScenarioTitleSize];
    core::gameText(kRandomMapTitleText, random, kScenarioTitleSize - 1);
    // When the insertion is refused, the titles must stay unshifted to keep matching the entries.
    if (!insertFileListEntry(0, random, 0, 0)) return;
    // The count already includes the new entry. Copying from the end down moves each title before
    // its slot is overwritten: with a count of 4, title 2 goes to 3, 1 to 2 and 0 to 1.
    for (int i = fileListCount() - 1; i > 0; --i) std::memcpy(titles_[i], titles_[i - 1], kScenarioTitleSize);
    copyCut(titles_[0], kScenarioTitleSize, random);
}

int refreshScenarioList(ScenarioList& list) { return buildScenarioList(list, list.filterFlags()); }

int buildScenarioList(ScenarioList& list, uint16_t flags) {
    list.clearFileList();
    list.flags_ = flags;
    // Must be set before the scan, because scenarioFileFilter reads these flags for the files it
    // is asked about.
    activeFilterFlags = flags;
    list.scanFilesIntoList(1, "*.SCN", scenarioFileFilter, true);
    list.takeTitles();
    if (flags & kListSortByTitle) list.sortByTitle();
    // Comes after the sort, so the random-map entry stays first whatever its title is.
    if (flags & kListRandomMapEntry) list.putRandomMapEntryInFront();
    return 1;
}

const char* scenarioTitle(const ScenarioList& list, int index) { return list.titleAt(index); }

// The random-map entry takes part in the search too, and with duplicate titles the lowest index
// wins.
int findScenarioByTitle(const ScenarioList& list, const char* title) {
    if (!title) return -1;
    for (int i = 0; i < list.fileListCount(); ++i) {
        if (platform::equalsNoCase(list.titleAt(i), title)) return i;
    }
    return -1;
}

int scenarioListCount(const ScenarioList& list) { return list.fileListCount(); }

// ---- the filter -------------------------------------------------------------------------------

bool scenarioPassesFilter(uint16_t flags, int32_t width, int32_t playerCount) {
    // No bit within the mask means no width limit at all.
    const uint16_t widths = flags & kListWidthMask;
    if (widths != 0) {
        bool pass = false;
        switch (width) {
            case 64: pass = (widths & kListWidth64) != 0; break;
            case 128: pass = (widths & kListWidth128) != 0; break;
            case 192: pass = (widths & kListWidth192) != 0; break;
            case 256: pass = (widths & kListWidth256) != 0; break;
            // This bit lies outside kListWidthMask, so it is tested in flags and has no effect
            // alone. Example: 0x0809 lets widths 64, 256 and 384 pass, while 0x0800 alone lets any
            // width pass.
            case 384: pass = (flags & kListWidth384) != 0; break;
            default: break;  // 320, 512 and every other width
        }
        if (!pass) return false;
    }
    const uint16_t players = flags & kListPlayersMask;
    if (players != 0) {
        // The range check also keeps the shift below from being negative or leaving the mask.
        // Example: 4 sides give 0x0010 << 2 = 0x0040, and 6 sides give 0x0100.
        if (playerCount < 2 || playerCount > 6) return false;
        if ((players & (kListPlayers2 << (playerCount - 2))) == 0) return false;
    }
    return true;
}

bool scenarioFileFilter(const char* path) {
    if (!path) return false;
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting)) return false;
    uint8_t bytes[game::kScenarioHeaderBytes];
    // The first four bytes decide where the header starts and whether it needs inverting; the full
    // read below then reuses the buffer.
    if (file.read(bytes, 4) != 4) return false;
    int64_t offset = 0;
    const bool isProtected = std::memcmp(bytes, kProtectedTag, 4) == 0;
    if (isProtected) {
        if (!game::isPlayMode()) return false;
        offset = kProtectedHeaderOffset;
    }
    if (file.seek(offset, platform::SeekBegin) != offset) return false;
    if (file.read(bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) return false;
    if (isProtected) {
        // Inverting the bits restores the header in memory, so listing a protected scenario needs
        // no restored file on disk.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
    }
    platform::ByteReader in(bytes, sizeof bytes);
    game::ScenarioHeader read;
    if (!game::readScenarioHeaderBytes(in, read)) return false;
    game::ScenarioHeader header;
    game::copyScenarioHeaderFields(read, header);
    return scenarioPassesFilter(activeFilterFlags, header.width, header.playerCount);
}

// ---- titles -----------------------------------------------------------------------------------

void setCampaignLocationNameSource(CampaignLocationName source) { campaignLocationName = source; }

// The titles file comes first, then the campaign's location name, then the random-map text, and
// last the name itself. Language number 0 skips all of these and shows the name.
void lookUpScenarioTitle(const char* name, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    if (!name) name = "";
    if (core::languageSelection().number == 0) {
        copyCut(out, outSize, name);
        return;
    }
    std::unique_ptr<platform::Stream> file = openTitlesFile();
    if (!file) {
        copyCut(out, outSize, name);
        return;
    }
    char title[kScenarioTitleSize];
    if (titleFromFile(file.get(), name, title, sizeof title)) {
        copyCut(out, outSize, title);
    } else if (game::gameMode() == game::kCampaign && campaignLocationName) {
        copyCut(out, outSize, campaignLocationName());
    } else if (inRandomMapGame()) {
        copyCut(out, outSize, core::gameText(kRandomMapTitleText));
    } else {
        copyCut(out, outSize, name);
    }
}

// ---- descriptions -----------------------------------------------------------------------------

namespace {

// Reads up to the line limit from a text file; a line's end is cut, never a character of text.
void readDescriptionLines(platform::Stream& file, ScenarioDescription& out) {
    char line[kScenarioDescriptionFileLine + 1];
    while (out.count < kScenarioDescriptionLines && file.gets(line, sizeof line)) {
        const size_t length = std::strlen(line);
        // The newline is cut just when present: a line that fills the buffer, or a last line
        // without a line end, keeps its final character.
        if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
        copyCut(out.lines[out.count], kScenarioDescriptionLineSize, line);
        ++out.count;
    }
}

}  // namespace

bool readScenarioDescription(const char* path, ScenarioDescription& out) {
    // Resetting first means that an early return leaves no lines of a previous scenario.
    out = ScenarioDescription{};
    if (!path) return false;
    // The text's name: the scenario's file name with ".txt" for its extension.
    char textName[core::kMaxPath];
    copyCut(textName, sizeof textName, core::stripFolder(path));
    const size_t length = std::strlen(textName);
    // The four characters before the terminator are overwritten, so a shorter name would put the
    // write in front of the buffer.
    if (length < 4 || length + 1 > sizeof textName) return false;
    // The fifth byte is the terminator. Example: "Arena.SCN" becomes "Arena.txt"; the extension is
    // taken to be a dot and three characters.
    std::memcpy(textName + length - 4, ".txt", 5);

    char tempPath[core::kMaxPath] = {};
    bool tempUsed = false;  // a copy of an archive entry may have been written there
    bool extracted = false;
    core::ArchiveManager* archives = core::appGlobals().archives;
    const char* folder = core::tempFolder();
    if (archives && folder && folder[0] && core::joinPath(tempPath, folder, "TempScenarioText.txt")) {
        const char* archiveName = core::revision().id == core::RevisionId::Earlier ? "Campaign.xcr" : "Campaign35.xcr";
        const std::string archive = std::string(core::languageSelection().folder) + archiveName;
        tempUsed = true;
        platform::deleteFile(tempPath);
        extracted = core::extractArchiveEntry(*archives, archive.c_str(), textName, tempPath);
    }
    // Without an extracted copy, the loose file is opened by its bare name, without the scenario's
    // folder.
    std::unique_ptr<platform::Stream> file = platform::Stream::open(extracted ? tempPath : textName, "r");
    if (file) {
        readDescriptionLines(*file, out);
        // Closes the text before the deletion below, which some systems refuse for an open file.
        file.reset();
    } else {
        std::unique_ptr<platform::Stream> titles = openTitlesFile();
        char name[core::kMaxPath];
        copyCut(name, sizeof name, core::stripFolderAndExtension(path));
        // Keys are numbered from 00 without gaps, as in "[SCENTEXT00_Arena]" and
        // "[SCENTEXT01_Arena]"; the first missing number ends the description. A text file that
        // opened but was empty does not lead here.
        while (titles && out.count < kScenarioDescriptionLines) {
            char key[core::kMaxPath + 32];  // the key's frame and any line number around the name
            std::snprintf(key, sizeof key, "[SCENTEXT%02d_%s]", out.count, name);
            if (!core::readKeyedLine(titles.get(), key, out.lines[out.count], kScenarioDescriptionLineSize, true)) break;
            ++out.count;
        }
    }
    // Runs even when the extraction failed, since a partial copy may remain.
    if (tempUsed) platform::deleteFile(tempPath);
    return out.count > 0;
}

}  // namespace frontend
