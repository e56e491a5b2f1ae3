#pragma once
// The archive manager: opens ".xcr" archives into slots with their directories in memory, opens
// entries by archive and entry name into handles and reads them, and adds, replaces and removes
// entries of an archive file on disk (the user's hero archive).
#include "core/archive_format.h"
#include "platform/files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

constexpr int kArchiveSlots = 128;     // archive slots and entry handles of the current program
constexpr int kArchiveSlotsEarlier = 256;

// Error codes (archiveLastError).
constexpr int32_t kArchiveErrorOpen = 3001;          // file, archive, slot or source not open
constexpr int32_t kArchiveErrorMemory = 3002;        // no memory for a directory
constexpr int32_t kArchiveErrorNoSlot = 3007;        // no free slot or entry handle
constexpr int32_t kArchiveErrorRead = 3008;          // header or directory record bad or short
constexpr int32_t kArchiveErrorMagic = 3009;         // not an archive
constexpr int32_t kArchiveErrorSeekMode = 3012;
constexpr int32_t kArchiveErrorEntry = 3013;         // handle not open, entry not found
constexpr int32_t kArchiveErrorNotReady = 3014;
constexpr int32_t kArchiveErrorChecksum = 3015;
constexpr int32_t kArchiveErrorLength = 3016;        // file length differs from total size
constexpr int32_t kArchiveErrorAlreadyOpen = 3017;
constexpr int32_t kArchiveErrorCloseSlot = 3018;
constexpr int32_t kArchiveErrorPastEnd = -2;         // a read would pass the entry's end

// The file into which a writer codes an entry before storing it.
constexpr const char* kArchiveCodingTempFile = "tempfile.xcr";

struct ArchiveSlot {
    bool open = false;
    bool baseNameFlag = false;          // the archive may also be named by its base name
    char baseName[kArchiveNameSize] = {};
    char fullPath[kArchiveNameSize] = {};
    int32_t index = 0;
    ArchiveEntry* directory = nullptr;  // entryCount records on the program heap
    uint32_t entryCount = 0;
    uint32_t totalSize = 0;
};

struct ArchiveEntryHandle {
    bool open = false;
    const char* sourcePath = nullptr;   // inside the slot's directory
    int32_t slot = 0;
    uint32_t dataOffset = 0;
    uint32_t userValue = 0;
    uint32_t size = 0;
    uint32_t checksum = 0;
    uint8_t verifyFlag = 0;
    uint8_t codedFlag = 0;
    platform::File file;                // the handle's own read-only handle on the archive
};

class ArchiveManager {
public:
    // slotCount archive slots and as many entry handles (the earlier program has 256).
    explicit ArchiveManager(int slotCount = kArchiveSlots);
    ~ArchiveManager();
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    bool initArchiveManager();
    bool closeAllArchives();

    // The slot, or -1. The last slot is kept for the writers unless allowLastSlot is set.
    int32_t openArchive(const char* path, bool allowLastSlot, bool baseNameFlag);
    bool closeArchive(int32_t slot);
    bool closeArchiveByName(const char* name);
    bool archiveContains(const char* archiveName, const char* entryName);

    int32_t openArchiveEntry(const char* archiveName, const char* entryName);
    int32_t openArchiveEntryInSlot(int32_t slot, const char* entryName);
    // The new position from the start of the archive file: mode 0 from the entry's start, 1 from
    // the current position, 2 back from the entry's end.
    int64_t seekArchiveEntry(int32_t handle, int64_t distance, int mode);
    // The bytes read; -1 for a handle that is not open, -2 for a read that would start before
    // the entry or pass its end (the buffer is zeroed and nothing is read).
    int32_t readArchiveEntry(int32_t handle, void* buffer, uint32_t count);
    int32_t archiveEntrySize(int32_t handle);
    int32_t archiveEntrySizeByName(const char* archiveName, const char* entryName);
    bool closeArchiveEntry(int32_t handle);
    bool verifyArchiveEntry(int32_t handle);
    int16_t archiveEntryCount(int32_t slot);
    const char* archiveEntryName(int32_t slot, int16_t index) const;

    int32_t archiveLastError() const { return lastError_; }
    int32_t archiveErrorDetail() const { return errorDetail_; }

    bool addToArchive(const char* archivePath, const char* sourcePath, uint32_t userValue, bool verifyFlag,
                      bool codedFlag);
    bool removeFromArchive(const char* archivePath, const char* entryName);
    // Removes the entry of that name (when there is one) and adds the source file, as
    // removeFromArchive and addToArchive would, but in one rewrite: when anything fails the
    // archive stays as it was.
    bool replaceInArchive(const char* archivePath, const char* entryName, const char* sourcePath, uint32_t userValue,
                          bool verifyFlag, bool codedFlag);

    bool ready() const { return ready_; }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    int highestSlotCount() const { return highestSlotCount_; }
    const ArchiveSlot* slot(int32_t index) const;
    const ArchiveCodeTable& codeTable() const { return codeTable_; }

private:
    int32_t fail(int32_t code);
    bool slotMatches(const ArchiveSlot& slot, const char* name) const;
    int32_t findSlot(const char* name, bool allSlots) const;
    const ArchiveEntry* findEntry(const ArchiveSlot& slot, const char* name) const;
    ArchiveEntryHandle* openHandle(int32_t handle);
    void clearHandle(ArchiveEntryHandle& handle);
    void clearSlot(ArchiveSlot& slot);
    bool beginRewrite(const char* archivePath, int32_t& slot, ArchiveImage& image);
    bool readStoredData(const char* sourcePath, bool coded, std::vector<uint8_t>& stored);
    int32_t storeRewrite(const char* archivePath, int32_t slot, const ArchiveImage& image);
    bool storeEntry(const char* archivePath, const char* replacedName, const char* sourcePath, uint32_t userValue,
                    bool verifyFlag, bool codedFlag);

    bool ready_ = false;
    int32_t lastError_ = 0;
    int32_t errorDetail_ = 0;
    int highestSlotCount_ = 0;
    std::vector<ArchiveSlot> slots_;
    std::vector<ArchiveEntryHandle> handles_;
    const ArchiveCodeTable codeTable_;
};

// Copies an entry into a plain file in pieces of at most 1024 bytes, opening the archive (by
// path, when it is not open yet) and closing it again around the copy. False when the archive
// or entry cannot be opened, the file cannot be created or the entry reads short.
bool extractArchiveEntry(ArchiveManager& manager, const char* archivePath, const char* entryName,
                         const std::string& targetPath);

// The plain file through which loaders read a data file held in an archive ("Tempfile.dat" in
// the program's private temporary folder).
std::string tempDataFilePath();

}  // namespace core
