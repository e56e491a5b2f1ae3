/*
 * Holds the program's folder paths, builds paths beneath them and searches them for files.
 * setupUserFolders has to run first, since the paths are empty until it fills them. folderVariant
 * turns a search position into a variant, and folderPath turns a kind and variant into a folder;
 * FileList stores those two numbers with a bare name and rebuilds the full path on request. The
 * folder routines share one buffer, so code here copies a folder before making further calls.
 * FileHandle keeps its path and mode after closing, which lets the same file be reopened.
 */
#include "core/user_folders.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/revision.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace core {
namespace {

FolderPaths paths;
char pathBuffer[kMaxPath];   // shared result of the folder routines
char stripBuffer[kMaxPath];  // shared result of the strip routines
// Separate from pathBuffer because fileListPath gets its folder through folderPath. A returned
// list path survives later folder calls, but not the next fileListPath call on this or another
// list.
char listPathBuffer[kMaxPath];

// Copies the whole text or nothing: 259 characters fit with their terminator, 260 leave out empty.
// The target must have kMaxPath bytes.
bool copyBounded(char* out, const char* text) {
    const size_t n = std::strlen(text);
    if (n >= static_cast<size_t>(kMaxPath)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text, n + 1);
    return true;
}

// The result of joinPath needs no check: a path that is too long leaves the buffer empty. Neither
// argument may point into pathBuffer, because snprintf does not allow its source and target to
// overlap.
const char* joined(const char* folder, const char* name) {
    joinPath(pathBuffer, folder, name);
    return pathBuffer;
}

// Copying lets locateFile return a path it built in a local array, and keeps callers from holding
// a pointer into paths.
const char* stored(const char* path) {
    copyBounded(pathBuffer, path);
    return pathBuffer;
}

}  // namespace

FolderPaths& folderPaths() { return paths; }

bool joinPath(char* out, const char* folder, const char* name) {
    const int n = std::snprintf(out, kMaxPath, "%s\\%s", folder, name);
    // snprintf returns the length the full text would have had, so a value of kMaxPath or more
    // means it was cut. A folder of 250 characters and a name of 9 need 260 and are refused; a
    // name of 8 makes 259 and fits.
    if (n < 0 || n >= kMaxPath) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void setupUserFolders(bool create) {
    paths.userFoldersCreated = create;
    const std::string current = platform::currentFolder();
    std::string documents;
    if (create && platform::getSpecialFolderPath(platform::kFolderPersonal, true, documents)) {
        char user[kMaxPath];
        if (joinPath(user, documents.c_str(), kProductFolderName)) {
            platform::createFolder(user);
            copyBounded(paths.user, user);
        } else {
            paths.user[0] = '\0';
        }
        // Without the private temporary folder the path stays empty and start-up stops: work
        // files never land in the installation.
        std::string temp;
        if (!platform::getSpecialFolderPath(platform::kFolderTemporary, true, temp) || !copyBounded(paths.temp, temp.c_str())) {
            paths.temp[0] = '\0';
        }
    } else {
        // Without user folders, the user and temporary paths both equal the install path set
        // below.
        copyBounded(paths.user, current.c_str());
        copyBounded(paths.temp, current.c_str());
    }
    // An empty user path, left when the join above failed, must be skipped: joining it with
    // "Music" would give "\Music", a folder at the root of the drive.
    if (create && paths.user[0]) {
        for (const char* sub : {"Saved Games", "HeroData", "Scenario", "Music", "CustomAI", "CustomUnitAI"}) {
            char folder[kMaxPath];
            if (joinPath(folder, paths.user, sub)) platform::createFolder(folder);
        }
    }
    // The install folder is whatever folder is current during this call, so a later change of the
    // current folder does not move it.
    copyBounded(paths.install, current.c_str());
}

const char* installFolder() { return paths.install; }
const char* userFolder() { return paths.user; }
const char* tempFolder() { return paths.temp; }
const char* savedGamesFolder() { return joined(paths.user, "Saved Games"); }

// Variants 2 and 3 name the same folders as kinds 7 and 6 in folderPath. folderVariant offers only
// 1 and 0 for scenarios, so a scan does not reach them.
const char* scenarioFolder(int variant) {
    switch (variant) {
        case 0: return joined(paths.install, "Scenario");
        case 1: return joined(paths.user, "Scenario");
        case 2: return joined(paths.install, "CampaignScenario");
        case 3: return joined(paths.install, "Tutorial");
        default: return stored("");
    }
}

namespace {
const char* installOrUser(int variant, const char* name) {
    if (variant == 0) return joined(paths.install, name);
    if (variant == 1) return joined(paths.user, name);
    return stored("");
}
}  // namespace

const char* musicFolder(int variant) { return installOrUser(variant, "Music"); }
const char* customAiFolder(int variant) { return installOrUser(variant, "CustomAI"); }
const char* customUnitAiFolder(int variant) { return installOrUser(variant, "CustomUnitAI"); }

const char* videoFolder(int variant) {
    if (variant == 0) return joined(paths.install, "Video");
    // Gives "E:\Video". folderVariant and locateFile use the same number 4 for this folder, so the
    // three must change together.
    if (variant == 4) {
        std::snprintf(pathBuffer, sizeof pathBuffer, "%c:\\%s", 'E', "Video");
        return pathBuffer;
    }
    return stored("");
}

// Only kinds 1 to 5 look at the variant; the others have a single folder. The result is in
// pathBuffer in every case.
const char* folderPath(int kind, int variant) {
    switch (kind) {
        case 0: return stored(paths.install);
        case 1: return scenarioFolder(variant);
        case 2: return musicFolder(variant);
        case 3: return customAiFolder(variant);
        case 4: return customUnitAiFolder(variant);
        case 5: return videoFolder(variant);
        case 6: return joined(paths.install, "Tutorial");
        case 7: return joined(paths.install, "CampaignScenario");
        case 8: return stored(paths.user);
        case 9: return savedGamesFolder();
        default: return stored("");
    }
}

// Lists a kind's folders in search order: callers count index up from 0 until -1 comes back.
// Scenarios give variant 1 and then 0, so the user's folder comes before the installation; for
// music and the two AI kinds the installation comes first.
int folderVariant(int kind, int index) {
    if (index < 0) return -1;
    switch (kind) {
        case 1: return index == 0 ? 1 : index == 1 ? 0 : -1;
        case 2: case 3: case 4:
            if (index == 0) return 0;
            // When setup ran without user folders, the user path equals the install path, and a
            // second visit would list the same files twice.
            return index == 1 && paths.userFoldersCreated ? 1 : -1;
        case 5: return index == 0 ? 0 : index == 1 ? 4 : -1;
        case 0: case 6: case 7: case 8: case 9: return index == 0 ? 0 : -1;
        default: return -1;
    }
}

const char* locateFile(const char* name, int kind, bool fallback) {
    // Cleared before any test, so that a failed search does not leave the previous file's path
    // behind.
    paths.lastLocated[0] = '\0';
    if (!name || !platform::isSafeFileName(name)) return stored("");
    // The order in which locateFile tries a kind's folders.
    int order[2] = {-1, -1};
    switch (kind) {
        case 1: order[0] = 1; order[1] = 0; break;
        case 2: case 3: case 4: order[0] = 0; order[1] = 1; break;
        case 5: order[0] = 0; order[1] = 4; break;
        case 0: case 6: case 7: case 8: case 9: order[0] = 0; break;
        default: return stored("");
    }
    char first[kMaxPath] = {};
    for (int i = 0; i < 2 && order[i] >= 0; ++i) {
        char candidate[kMaxPath];
        if (!joinPath(candidate, folderPath(kind, order[i]), name)) continue;
        // Only the preferred folder supplies the fallback path. If that path is too long to join,
        // first stays empty and the fallback has nothing to return.
        if (i == 0) copyBounded(first, candidate);
        if (platform::fileExists(candidate)) {
            copyBounded(paths.lastLocated, candidate);
            return stored(candidate);
        }
    }
    if (fallback && first[0]) {
        copyBounded(paths.lastLocated, first);
        return stored(first);
    }
    return stored("");
}

bool extractSystemFile(const char* entryName, const char* targetPath) {
    ArchiveManager* archives = appGlobals().archives;
    if (!archives || !entryName || !targetPath) return false;
    return extractArchiveEntry(*archives, "Assets\\Data\\System35.xcr", entryName, targetPath);
}

// Only a backslash counts as a separator: "C:\Maps\a.txt" gives "a.txt", and a text without one
// comes back whole. The buffer is cleared before path is read, so an earlier result of this
// function cannot be passed in again.
const char* stripFolder(const char* path) {
    stripBuffer[0] = '\0';
    if (!path || std::strlen(path) <= 1) return stripBuffer;
    const char* slash = std::strrchr(path, '\\');
    copyBounded(stripBuffer, slash ? slash + 1 : path);
    return stripBuffer;
}

const char* stripFolderAndExtension(const char* path) {
    stripFolder(path);
    // The folder is already gone, so a dot in a folder name does no harm: "C:\v1.2\readme" gives
    // "readme". Only the last extension goes: "a.b.txt" gives "a.b".
    if (char* dot = std::strrchr(stripBuffer, '.')) *dot = '\0';
    return stripBuffer;
}

// ---- FileList ----------------------------------------------------------------------------

int FileList::capacity() const { return revision().fileListCapacity < kMaxEntries ? revision().fileListCapacity : kMaxEntries; }

// The filter and the unique flag are kept. As the function is virtual, a derived list's override
// also runs at the start of each scan.
void FileList::clearFileList() {
    count_ = 0;
    std::memset(kinds_, 0, sizeof kinds_);
    std::memset(variants_, 0, sizeof variants_);
    std::memset(names_, 0, sizeof names_);
}

// Replaces the list with the matching files of the kind's folders. With unique set, the first
// folder wins: a scenario in the user's folder hides one of the same name in the installation.
void FileList::scanFilesIntoList(int kind, const char* pattern, Filter filter, bool unique) {
    clearFileList();
    filter_ = filter;
    unique_ = unique;
    if (!pattern) return;
    const int limit = capacity();
    for (int i = 0;; ++i) {
        const int variant = folderVariant(kind, i);
        if (variant == -1 || count_ >= limit) break;
        char folder[kMaxPath];
        // Copied because the filter called below may use the folder routines, which would replace
        // pathBuffer during the search.
        copyBounded(folder, folderPath(kind, variant));
        if (!folder[0]) continue;
        char search[kMaxPath];
        if (!joinPath(search, folder, pattern)) continue;
        platform::FolderSearch finder;
        platform::FindData found;
        // The limit is tested again before each file, which keeps the writes below inside the
        // arrays.
        for (bool more = finder.first(search, found); more && count_ < limit; more = finder.next(found)) {
            if (found.attributes & platform::kAttrDirectory) continue;
            if (std::strlen(found.name) >= static_cast<size_t>(kNameSize)) continue;  // would not fit an entry
            char full[kMaxPath];
            if (!joinPath(full, folder, found.name)) continue;
            // A file refused here is not listed, so one of the same name in a later folder can
            // still be taken.
            if (filter_ && !filter_(full)) continue;
            if (unique_ && findFileInList(found.name) >= 0) continue;
            kinds_[count_] = kind;
            variants_[count_] = variant;
            std::memcpy(names_[count_], found.name, std::strlen(found.name) + 1);
            ++count_;
        }
    }
}

const char* FileList::fileListPath(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    char folder[kMaxPath];
    copyBounded(folder, folderPath(kinds_[index], variants_[index]));
    // A joined path that is too long also gives null, so null does not only mean a bad index.
    if (!joinPath(listPathBuffer, folder, names_[index])) return nullptr;
    return listPathBuffer;
}

int FileList::findFileInList(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < count_; ++i) {
        if (platform::equalsNoCase(names_[i], name)) return i;
    }
    return -1;
}

void FileList::swapFileListEntries(int a, int b) {
    // Equal indexes must stop here, because memcpy does not allow source and target to be the same
    // memory.
    if (a < 0 || b < 0 || a >= count_ || b >= count_ || a == b) return;
    std::swap(kinds_[a], kinds_[b]);
    std::swap(variants_[a], variants_[b]);
    char name[kNameSize];
    std::memcpy(name, names_[a], kNameSize);
    std::memcpy(names_[a], names_[b], kNameSize);
    std::memcpy(names_[b], name, kNameSize);
}

bool FileList::insertFileListEntry(int index, const char* name, int kind, int variant) {
    if (index < 0 || index > count_ || !name) return false;
    const int limit = capacity();
    if (index >= limit) return false;
    // With a limit of 5 and 5 entries, kept is 4: inserting at 1 moves entries 1 to 3 to places 2
    // to 4, overwrites the old last entry and leaves the count at 5. With 3 entries, kept is 3 and
    // the count becomes 4.
    const int kept = count_ < limit ? count_ : limit - 1;  // entries that stay in the list
    // Runs from the end downwards so that each entry is copied before its place is overwritten.
    for (int i = kept; i > index; --i) {
        kinds_[i] = kinds_[i - 1];
        variants_[i] = variants_[i - 1];
        std::memcpy(names_[i], names_[i - 1], kNameSize);
    }
    kinds_[index] = kind;
    variants_[index] = variant;
    std::memset(names_[index], 0, kNameSize);
    // Together with the clearing above, this leaves the name terminated and cuts it after 39
    // characters. The name must not point into this list, whose entries have already moved.
    std::strncpy(names_[index], name, kNameSize - 1);
    count_ = static_cast<int16_t>(kept + 1);
    return true;
}

// ---- FileHandle --------------------------------------------------------------------------

namespace {
bool openWithMode(platform::File& file, const char* path, int mode) {
    using platform::Access;
    using platform::Disposition;
    using platform::Share;
    switch (mode) {
        case 0: return file.open(path, Access::ReadWrite, Share::None, Disposition::OpenAlways);
        case 1: return file.open(path, Access::Read, Share::Read, Disposition::OpenExisting);
        case 2: return file.open(path, Access::Write, Share::None, Disposition::CreateAlways);
        case 3:
            if (!file.open(path, Access::ReadWrite, Share::None, Disposition::OpenAlways)) return false;
            file.seek(0, platform::SeekEnd);
            return true;
        default: return false;
    }
}
}  // namespace

bool FileHandle::openFileHandle(const char* path, int mode) {
    if (open_ || !path || !path[0]) return false;
    if (std::strlen(path) >= static_cast<size_t>(kPathSize)) return false;
    // Path and mode are stored before the attempt, so reopenFileHandle can try again after a
    // failed open.
    std::memcpy(path_, path, std::strlen(path) + 1);
    mode_ = static_cast<int16_t>(mode);
    open_ = openWithMode(file_, path_, mode_);
    return open_;
}

// Repeats the stored mode with its effects: mode 2 empties the file again, and mode 3 goes back to
// the end instead of the earlier position.
bool FileHandle::reopenFileHandle() {
    if (open_ || !path_[0]) return false;
    open_ = openWithMode(file_, path_, mode_);
    return open_;
}

void FileHandle::closeFileHandle() {
    if (open_) file_.close();
    open_ = false;
}

int64_t FileHandle::seekFileHandle(int64_t distance, int method) {
    if (!open_) return 0;
    return file_.seek(distance, method);
}

uint32_t FileHandle::readFileHandle(void* buffer, uint32_t count) {
    if (!open_ || !buffer) return 0;
    const int64_t got = file_.read(buffer, count);
    // Zero and negative results both become 0, so the caller cannot tell a failure from a read
    // that got no bytes.
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

uint32_t FileHandle::writeFileHandle(const void* buffer, uint32_t count) {
    if (!open_ || !buffer) return 0;
    const int64_t put = file_.write(buffer, count);
    return put > 0 ? static_cast<uint32_t>(put) : 0;
}

int64_t FileHandle::fileHandleSize() {
    if (open_) {
        const int64_t size = file_.size();
        return size > 0 ? size : 0;
    }
    if (!path_[0]) return 0;
    // Measured without the stored mode, which could create or empty the file.
    const int64_t size = platform::fileSize(path_);
    return size > 0 ? size : 0;
}

}  // namespace core
