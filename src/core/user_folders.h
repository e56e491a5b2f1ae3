#pragma once
// The install and user folders, the folder kinds with their search order, file lists and the
// plain file handle. Folder routines return static buffers that the next call replaces.
#include "core/product.h"
#include "platform/files.h"

#include <cstdint>

namespace core {

constexpr int kMaxPath = 260;            // buffers hold at most 259 characters

struct FolderPaths {
    char lastLocated[kMaxPath] = {};
    char temp[kMaxPath] = {};
    char install[kMaxPath] = {};
    char user[kMaxPath] = {};
    bool userFoldersCreated = false;
};

FolderPaths& folderPaths();

// Joins folder and name with "\" into out (kMaxPath bytes); false, with out empty, when the
// result would not fit.
bool joinPath(char* out, const char* folder, const char* name);

void setupUserFolders(bool create);
const char* installFolder();
const char* userFolder();
const char* tempFolder();
const char* savedGamesFolder();
const char* scenarioFolder(int variant);
const char* musicFolder(int variant);
const char* customAiFolder(int variant);
const char* customUnitAiFolder(int variant);
const char* videoFolder(int variant);
const char* folderPath(int kind, int variant);
int folderVariant(int kind, int index);  // -1 when there is none

// The first existing file of that name in the kind's folders; the first candidate when fallback
// is true and none exists; else the empty path. Names holding "\", "/" or ".." are refused.
const char* locateFile(const char* name, int kind, bool fallback);

// Copies an entry of the system archive "Assets\Data\System35.xcr" to a file, through the
// program's archive manager; false when there is none or the entry cannot be copied.
bool extractSystemFile(const char* entryName, const char* targetPath);

const char* stripFolder(const char* path);
const char* stripFolderAndExtension(const char* path);

// The names of one folder kind's files.
class FileList {
public:
    static constexpr int kMaxEntries = 2048;  // the revision decides how many are used
    static constexpr int kNameSize = 40;
    using Filter = bool (*)(const char* fullPath);

    FileList() = default;
    virtual ~FileList() = default;
    virtual void clearFileList();

    void scanFilesIntoList(int kind, const char* pattern, Filter filter, bool unique);
    int16_t fileListCount() const { return count_; }
    const char* fileListPath(int index) const;  // null when out of range
    int findFileInList(const char* name) const;
    const char* fileName(int index) const { return index >= 0 && index < count_ ? names_[index] : nullptr; }
    int entryKind(int index) const { return index >= 0 && index < count_ ? kinds_[index] : -1; }
    int entryVariant(int index) const { return index >= 0 && index < count_ ? variants_[index] : -1; }
    int capacity() const;

protected:
    // For lists that order their entries or add entries of their own.
    void swapFileListEntries(int a, int b);
    // Moves the entries from index on one place down and puts the new one at index; on a full
    // list the last entry drops out. False (nothing changed) for an index outside 0..count.
    bool insertFileListEntry(int index, const char* name, int kind, int variant);

private:
    Filter filter_ = nullptr;
    bool unique_ = false;
    int16_t count_ = 0;
    int32_t kinds_[kMaxEntries] = {};
    int32_t variants_[kMaxEntries] = {};
    char names_[kMaxEntries][kNameSize] = {};
};

// A plain file with the game's four open modes: 0 read and write (open or create, not shared),
// 1 read only (must exist, shared for reading), 2 write only (created empty, not shared),
// 3 as 0 and positioned at the end.
class FileHandle {
public:
    static constexpr int kPathSize = 256;

    FileHandle() = default;
    ~FileHandle() { closeFileHandle(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool openFileHandle(const char* path, int mode);
    bool reopenFileHandle();
    void closeFileHandle();
    int64_t seekFileHandle(int64_t distance, int method);  // new position; 0 when closed
    uint32_t readFileHandle(void* buffer, uint32_t count);
    uint32_t writeFileHandle(const void* buffer, uint32_t count);
    int64_t fileHandleSize();
    bool isOpen() const { return open_; }
    const char* path() const { return path_; }
    int16_t mode() const { return mode_; }

private:
    char path_[kPathSize] = {};
    int16_t mode_ = 1;
    bool open_ = false;
    platform::File file_;
};

}  // namespace core
