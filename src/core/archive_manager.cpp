/*
 * Keeps a fixed table of archive slots and an equal table of entry handles, and serves reads from
 * archives and rewrites of them. Opening an archive loads its directory into a slot; opening an
 * entry copies that entry's range and flags into a handle, which then reads through its own file.
 * The writers parse the whole archive into an image in memory, change that image and replace the
 * file in one step, holding a slot meanwhile. initArchiveManager must run before an archive can be
 * opened. Failures mostly leave a code in a shared last-error field, which later successes do not
 * clear.
 */
#include "core/archive_manager.h"

#include "core/program_heap.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace core {

namespace {

using platform::Access;
using platform::Disposition;
using platform::File;
using platform::Share;

bool openForReading(File& file, const char* path) {
    return file.open(path, Access::Read, Share::Read, Disposition::OpenExisting);
}

// Copies text into a fixed field, cut and terminated.
void copyField(char (&field)[kArchiveNameSize], const char* text) {
    // The zero fill supplies the terminator, because strncpy adds none when it cuts the text at
    // sizeof field - 1 characters. Null text leaves the field empty.
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, sizeof field - 1);
}

// Reads a whole open file; false when it reads short.
bool readAll(File& file, std::vector<uint8_t>& out) {
    const int64_t size = file.size();
    // The seek back matters for a file that was just written, whose position stands at its end.
    if (size < 0 || file.seek(0, platform::SeekBegin) != 0) return false;
    out.resize(static_cast<size_t>(size));
    return file.read(out.data(), out.size()) == size;
}

// An empty result means there is no private folder to work in.
std::string privateTempPath(const char* name) {
    const std::string folder = platform::privateTempFolder();
    return folder.empty() ? std::string() : folder + "/" + name;  // no work files in the current folder
}

}  // namespace

// The tables get their size here and keep it, so references and indexes into them stay valid for
// the manager's life. A count below 1 becomes 1; with that single slot, openArchive succeeds only
// when allowLastSlot is set.
ArchiveManager::ArchiveManager(int slotCount)
    : slots_(static_cast<size_t>(std::max(slotCount, 1))), handles_(static_cast<size_t>(std::max(slotCount, 1))) {}

ArchiveManager::~ArchiveManager() {
    // Handles go before slots because their sourcePath points into a slot's directory.
    for (ArchiveEntryHandle& handle : handles_) clearHandle(handle);
    for (ArchiveSlot& slot : slots_) clearSlot(slot);
}

// The result is -1 so that integer methods can return it directly. Methods returning bool write
// "fail(code), false" instead, since -1 converted to bool would be true.
int32_t ArchiveManager::fail(int32_t code) {
    lastError_ = code;
    return -1;
}

// Calling this again drops whatever is open and starts afresh, with the search limit of findSlot
// back at 0.
bool ArchiveManager::initArchiveManager() {
    for (ArchiveEntryHandle& handle : handles_) clearHandle(handle);
    for (ArchiveSlot& slot : slots_) clearSlot(slot);
    ready_ = true;
    lastError_ = 0;
    errorDetail_ = 0;
    highestSlotCount_ = 0;
    return true;
}

// Afterwards openArchive refuses with kArchiveErrorNotReady until initArchiveManager runs again.
bool ArchiveManager::closeAllArchives() {
    for (int32_t i = 0; i < slotCount(); ++i) {
        if (slots_[static_cast<size_t>(i)].open) closeArchive(i);
    }
    for (ArchiveEntryHandle& handle : handles_) clearHandle(handle);
    ready_ = false;
    lastError_ = 0;
    errorDetail_ = 0;
    return true;
}

const ArchiveSlot* ArchiveManager::slot(int32_t index) const {
    return index >= 0 && index < slotCount() ? &slots_[static_cast<size_t>(index)] : nullptr;
}

// The open test comes first, so names are compared only for slots in use. The base name counts
// only when the archive was opened with baseNameFlag.
bool ArchiveManager::slotMatches(const ArchiveSlot& slot, const char* name) const {
    return slot.open && (platform::equalsNoCase(slot.fullPath, name) ||
                         (slot.baseNameFlag && platform::equalsNoCase(slot.baseName, name)));
}

int32_t ArchiveManager::findSlot(const char* name, bool allSlots) const {
    if (!name) return -1;
    // highestSlotCount_ is one past the highest index chosen since the last init, so the short
    // search still covers the open slots. With slots 0 and 4 used, it is 5 and slots 0 to 4 are
    // looked at.
    const int32_t limit = allSlots ? slotCount() : highestSlotCount_;
    for (int32_t i = 0; i < limit; ++i) {
        if (slotMatches(slots_[static_cast<size_t>(i)], name)) return i;
    }
    return -1;
}

// Returns the first entry of that name, ignoring case, while the writers pick the last one through
// lastEntryNamed. With the same name at positions 2 and 5, a reader gets 2 and a removal takes 5.
// The pointer is valid only until the slot is cleared.
const ArchiveEntry* ArchiveManager::findEntry(const ArchiveSlot& slot, const char* name) const {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < slot.entryCount; ++i) {
        if (platform::equalsNoCase(slot.directory[i].name, name)) return &slot.directory[i];
    }
    return nullptr;
}

// Turns a caller's handle number into a record, or null when it is out of range or closed. The
// handle methods go through it, so a stale or negative number ends in their error path, not in an
// index outside the table.
ArchiveEntryHandle* ArchiveManager::openHandle(int32_t handle) {
    if (handle < 0 || handle >= static_cast<int32_t>(handles_.size())) return nullptr;
    ArchiveEntryHandle& h = handles_[static_cast<size_t>(handle)];
    return h.open ? &h : nullptr;
}

void ArchiveManager::clearHandle(ArchiveEntryHandle& handle) {
    handle.file.close();
    handle.open = false;
    handle.sourcePath = nullptr;
    handle.slot = 0;
    handle.dataOffset = handle.userValue = handle.size = handle.checksum = 0;
    handle.verifyFlag = handle.codedFlag = 0;
}

void ArchiveManager::clearSlot(ArchiveSlot& slot) {
    // The directory is owned by the slot and freed here. Assigning a fresh ArchiveSlot then drops
    // the freed pointer and marks the slot closed, so a second clear does not see the old block.
    freeObject(slot.directory);
    slot = ArchiveSlot{};
}

int32_t ArchiveManager::openArchive(const char* path, bool allowLastSlot, bool baseNameFlag) {
    // Sets the detail along with the code, so a refusal made through it never shows the detail of
    // an earlier one. For kArchiveErrorRead, detail 0 means the header and detail 3 means the
    // third directory record.
    const auto refuse = [this](int32_t code, uint64_t detail = 0) {
        errorDetail_ = static_cast<int32_t>(detail);
        return fail(code);
    };
    if (!ready_) return refuse(kArchiveErrorNotReady);
    // A null or empty path is refused without touching the error code or the detail.
    if (!path || !*path) return -1;
    if (findSlot(path, false) >= 0) return refuse(kArchiveErrorAlreadyOpen);
    // Without allowLastSlot the search stops one short, so with 128 slots ordinary callers get 0
    // to 126 and a writer can still use 127.
    const int32_t limit = allowLastSlot ? slotCount() : slotCount() - 1;
    int32_t index = -1;
    for (int32_t i = 0; i < limit && index < 0; ++i) {
        if (!slots_[static_cast<size_t>(i)].open) index = i;
    }
    if (index < 0) return refuse(kArchiveErrorNoSlot);
    // Raised before the file is known to be good. A failed open can leave the limit covering a
    // closed slot, which does no harm because slotMatches skips closed slots.
    highestSlotCount_ = std::max(highestSlotCount_, index + 1);

    // A path that does not fit the slot's field could not be opened again by its entries.
    File file;
    if (std::strlen(path) >= kArchiveNameSize || !openForReading(file, path)) return refuse(kArchiveErrorOpen);
    uint8_t headerBytes[kArchiveHeaderSize];
    const int64_t headerRead = file.read(headerBytes, sizeof headerBytes);
    // A failed read gives a negative count, which would turn into a huge size_t; clamped to 0 it
    // makes the decoding fail as a short header.
    platform::ByteReader headerReader(headerBytes, static_cast<size_t>(std::max<int64_t>(headerRead, 0)));
    ArchiveHeader header;
    if (!decodeArchiveHeader(headerReader, header)) return refuse(kArchiveErrorRead);
    if (!isArchiveMagic(header.magic)) return refuse(kArchiveErrorMagic);

    // The count comes from the file: a directory that cannot fit in the file is refused before
    // anything is allocated, as the first record that cannot be read in full.
    const uint64_t length = static_cast<uint64_t>(std::max<int64_t>(file.size(), 0));
    const uint64_t fitting = maxArchiveEntries(length);
    // The detail counts records from 1: if 10 entries fit and the header claims 5000, the detail
    // is 11.
    if (header.entryCount > fitting) return refuse(kArchiveErrorRead, fitting + 1);
    ArchiveSlot& slot = slots_[static_cast<size_t>(index)];
    // An archive without entries is valid and keeps a null directory; an entryCount of 0 stops the
    // lookups from touching it.
    if (header.entryCount > 0) {
        slot.directory = static_cast<ArchiveEntry*>(heapAllocZeroed(sizeof(ArchiveEntry) * header.entryCount));
        if (!slot.directory) return refuse(kArchiveErrorMemory);
    }
    // From here on the slot counts as open, so a later failure has to go through clearSlot. The
    // refusals above return while the slot is still closed and owns nothing.
    slot.open = true;
    slot.baseNameFlag = baseNameFlag;
    copyField(slot.fullPath, path);
    copyField(slot.baseName, archiveFileName(path));
    slot.index = index;
    slot.entryCount = header.entryCount;
    slot.totalSize = header.totalSize;

    // The records are read in one go, and a short read shows up below as the first record that
    // cannot be decoded.
    std::vector<uint8_t> records(static_cast<size_t>(kArchiveEntrySize) * header.entryCount);
    const int64_t got = file.read(records.data(), records.size());
    platform::ByteReader in(records.data(), static_cast<size_t>(std::max<int64_t>(got, 0)));
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        // A record that reads short, or whose data lies outside the data region, refuses the
        // whole archive.
        if (!decodeArchiveEntry(in, slot.directory[i]) ||
            !archiveEntryInBounds(slot.directory[i], header.entryCount, length)) {
            clearSlot(slot);
            return refuse(kArchiveErrorRead, i + 1);
        }
    }
    return index;
}

bool ArchiveManager::closeArchive(int32_t index) {
    if (index < 0 || index >= slotCount()) return true;
    // Handles on this archive close first, since their sourcePath points into the directory that
    // clearSlot frees. An index out of range, or a slot already closed, also answers true.
    for (ArchiveEntryHandle& handle : handles_) {
        if (handle.open && handle.slot == index) clearHandle(handle);
    }
    clearSlot(slots_[static_cast<size_t>(index)]);
    return true;
}

bool ArchiveManager::closeArchiveByName(const char* name) {
    const int32_t index = findSlot(name, true);
    if (index < 0) return fail(kArchiveErrorOpen), false;
    return closeArchive(index);
}

// Matches the entry's name or its source path, whereas openArchiveEntry looks at names only. A
// true answer for a source path therefore does not mean that the same text opens the entry. A
// missing entry sets no error code; an archive that is not open does.
bool ArchiveManager::archiveContains(const char* archiveName, const char* entryName) {
    const int32_t index = findSlot(archiveName, false);
    if (index < 0) return fail(kArchiveErrorOpen), false;
    if (!entryName) return false;
    const ArchiveSlot& slot = slots_[static_cast<size_t>(index)];
    for (uint32_t i = 0; i < slot.entryCount; ++i) {
        if (platform::equalsNoCase(slot.directory[i].name, entryName) ||
            platform::equalsNoCase(slot.directory[i].sourcePath, entryName)) {
            return true;
        }
    }
    return false;
}

int32_t ArchiveManager::openArchiveEntry(const char* archiveName, const char* entryName) {
    const int32_t index = findSlot(archiveName, false);
    if (index < 0) return fail(kArchiveErrorOpen);
    return openArchiveEntryInSlot(index, entryName);
}

int32_t ArchiveManager::openArchiveEntryInSlot(int32_t index, const char* entryName) {
    if (index < 0 || index >= slotCount()) return fail(kArchiveErrorOpen);
    // The handle number is the position of the first closed record, so numbers are reused after
    // closeArchiveEntry.
    auto free = std::find_if(handles_.begin(), handles_.end(), [](const ArchiveEntryHandle& h) { return !h.open; });
    if (free == handles_.end()) return fail(kArchiveErrorNoSlot);
    const ArchiveSlot& slot = slots_[static_cast<size_t>(index)];
    // A closed slot has an entryCount of 0, so it ends here as kArchiveErrorEntry.
    const ArchiveEntry* entry = findEntry(slot, entryName);
    if (!entry) return fail(kArchiveErrorEntry);
    ArchiveEntryHandle& handle = *free;
    // Each handle opens the archive file for itself, so several entries of one archive can be read
    // in turn without moving each other's position.
    if (!openForReading(handle.file, slot.fullPath)) return fail(kArchiveErrorOpen);
    handle.open = true;
    handle.slot = index;
    handle.dataOffset = entry->dataOffset;
    handle.size = entry->dataSize;
    handle.checksum = entry->checksum;
    const int32_t result = static_cast<int32_t>(free - handles_.begin());
    // verifyArchiveEntry works through the handle number, so open, dataOffset, size and checksum
    // must be set before this call. On a mismatch clearHandle closes the file and frees the record
    // for reuse.
    if (entry->verifyFlag && !verifyArchiveEntry(result)) {
        clearHandle(handle);
        return fail(kArchiveErrorChecksum);
    }
    handle.userValue = entry->userValue;
    handle.verifyFlag = entry->verifyFlag;
    handle.codedFlag = entry->codedFlag;
    handle.sourcePath = entry->sourcePath;
    // A newly opened file stands at the archive's start, and verification puts the position back
    // there, so the move to the entry's data comes last.
    handle.file.seek(entry->dataOffset, platform::SeekBegin);
    return result;
}

// Positions are offsets in the archive file, not in the entry. For data at 1000 with size 500,
// mode 0 with distance 100 goes to 1100 and mode 2 with distance 100 goes to 1400. Nothing here
// keeps the position inside the entry; readArchiveEntry checks that.
int64_t ArchiveManager::seekArchiveEntry(int32_t index, int64_t distance, int mode) {
    ArchiveEntryHandle* handle = openHandle(index);
    if (!handle) return fail(kArchiveErrorEntry);
    switch (mode) {
    case 0: return handle->file.seek(int64_t{handle->dataOffset} + distance, platform::SeekBegin);
    case 1: return handle->file.seek(distance, platform::SeekCurrent);
    case 2: return handle->file.seek(int64_t{handle->dataOffset} + handle->size - distance, platform::SeekBegin);
    default: return fail(kArchiveErrorSeekMode);
    }
}

int32_t ArchiveManager::readArchiveEntry(int32_t index, void* buffer, uint32_t count) {
    ArchiveEntryHandle* handle = openHandle(index);
    if (!handle) return fail(kArchiveErrorEntry);
    if (count == 0) return 0;
    if (!buffer) return fail(kArchiveErrorEntry);
    std::memset(buffer, 0, count);
    // Reads that start before the entry's data or would pass its end read nothing.
    const int64_t position = handle->file.seek(0, platform::SeekCurrent);
    // The sums are made in 64 bits so that offset plus size cannot wrap. For data at 1000 with
    // size 500, end is 1500: at position 1400 a read of 100 passes and a read of 101 is refused
    // whole, not shortened. The position stays where it was.
    const int64_t end = int64_t{handle->dataOffset} + handle->size;
    if (position < handle->dataOffset || position + int64_t{count} > end ||
        count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        lastError_ = kArchiveErrorPastEnd;
        return kArchiveErrorPastEnd;
    }
    const int64_t got = std::max<int64_t>(handle->file.read(buffer, count), 0);
    // Only the bytes really read are decoded, so the zeroed rest of the buffer stays zero.
    // decodeBytes is given no position, so a read may start anywhere in the entry.
    if (handle->codedFlag) codeTable_.decodeBytes(static_cast<uint8_t*>(buffer), static_cast<size_t>(got));
    return static_cast<int32_t>(got);
}

int32_t ArchiveManager::archiveEntrySize(int32_t index) {
    ArchiveEntryHandle* handle = openHandle(index);
    if (!handle) return fail(kArchiveErrorEntry);
    return static_cast<int32_t>(handle->size);
}

int32_t ArchiveManager::archiveEntrySizeByName(const char* archiveName, const char* entryName) {
    const int32_t index = findSlot(archiveName, true);
    if (index < 0) return fail(kArchiveErrorOpen);
    const ArchiveEntry* entry = findEntry(slots_[static_cast<size_t>(index)], entryName);
    if (!entry) return fail(kArchiveErrorEntry);
    return static_cast<int32_t>(entry->dataSize);
}

bool ArchiveManager::closeArchiveEntry(int32_t index) {
    if (ArchiveEntryHandle* handle = openHandle(index)) clearHandle(*handle);
    return true;
}

// Sums the stored bytes straight from the file without decoding, so for a coded entry the checksum
// covers the coded form. The caller's position is put back afterwards, whatever the outcome.
bool ArchiveManager::verifyArchiveEntry(int32_t index) {
    ArchiveEntryHandle* handle = openHandle(index);
    if (!handle) return fail(kArchiveErrorEntry), false;
    File& file = handle->file;
    const int64_t position = file.seek(0, platform::SeekCurrent);
    bool intact = file.seek(handle->dataOffset, platform::SeekBegin) == handle->dataOffset;
    ArchiveChecksum sum;
    uint8_t piece[65536];
    // Takes pieces of up to 65536 bytes: a size of 150000 is read as 65536, 65536 and 18928. A
    // short read clears intact, which ends the loop and fails the check whatever the sum.
    for (uint32_t left = handle->size; intact && left > 0;) {
        const uint32_t want = std::min<uint32_t>(left, sizeof piece);
        intact = file.read(piece, want) == want;
        sum.add(piece, want);
        left -= want;
    }
    file.seek(position, platform::SeekBegin);
    return intact && (sum.value() ^ handle->checksum) == 0;
}

int16_t ArchiveManager::archiveEntryCount(int32_t index) {
    const ArchiveSlot* s = slot(index);
    if (!s || !s->open) return static_cast<int16_t>(fail(kArchiveErrorOpen));
    return static_cast<int16_t>(s->entryCount);
}

const char* ArchiveManager::archiveEntryName(int32_t index, int16_t entry) const {
    const ArchiveSlot* s = slot(index);
    // A closed slot has no entries, so the count test covers it too. The returned name lives in
    // the slot's directory and ends with it.
    if (!s || entry < 0 || static_cast<uint32_t>(entry) >= s->entryCount) return nullptr;
    return s->directory[entry].name;
}

// ---- Writers -------------------------------------------------------------------------------

// Steps shared by the writers: the archive exists, is not open, opens in a slot (the last slot
// allowed) and is writable; its whole content is read and checked.
bool ArchiveManager::beginRewrite(const char* archivePath, int32_t& index, ArchiveImage& image) {
    File file;
    if (!archivePath || !openForReading(file, archivePath)) return fail(kArchiveErrorOpen), false;
    file.close();
    // A slot's directory and the offsets in its handles describe the file as it was opened, so an
    // archive open under this name is not rewritten.
    if (findSlot(archivePath, false) >= 0) return fail(kArchiveErrorAlreadyOpen), false;
    index = openArchive(archivePath, true, false);
    if (index < 0) return false;
    std::vector<uint8_t> bytes;
    int32_t error = 0;
    // Opening for reading and writing finds an archive that cannot be written before any work is
    // done on it.
    if (!file.open(archivePath, Access::ReadWrite, Share::Read, Disposition::OpenExisting)) {
        error = kArchiveErrorOpen;
    } else if (!readAll(file, bytes) || !parseArchiveImage(std::move(bytes), image)) {
        error = kArchiveErrorRead;
    } else if (image.totalSize != image.bytes.size()) {
        // An archive whose header does not describe its file is left as it is.
        error = kArchiveErrorLength;
    }
    // On success the slot stays open and the caller must close it; on failure it is closed here.
    if (error == 0) return true;
    closeArchive(index);
    return fail(error), false;
}

// On success stored holds the bytes exactly as they will lie in the archive: the source as it is,
// or its coded form.
bool ArchiveManager::readStoredData(const char* sourcePath, bool coded, std::vector<uint8_t>& stored) {
    File source;
    if (!openForReading(source, sourcePath)) return fail(kArchiveErrorOpen), false;
    if (!readAll(source, stored)) return fail(kArchiveErrorRead), false;
    if (!coded) return true;
    // The coded bytes go through the temporary file, as written and read back.
    std::vector<uint8_t> coded_bytes = stored;
    codeTable_.codeBytes(coded_bytes.data(), coded_bytes.size());
    const std::string tempPath = privateTempPath(kArchiveCodingTempFile);
    File temp;
    if (!temp.open(tempPath, Access::ReadWrite, Share::None, Disposition::CreateAlways)) {
        return fail(kArchiveErrorOpen), false;
    }
    const bool written = temp.write(coded_bytes.data(), coded_bytes.size()) == static_cast<int64_t>(coded_bytes.size());
    const bool readBack = written && readAll(temp, stored);
    temp.close();
    // The temporary file is deleted before the outcome is looked at, so a failed write or read
    // leaves none behind.
    platform::deleteFile(tempPath);
    if (!readBack) return fail(kArchiveErrorRead), false;
    return true;
}

// Writes the rewritten archive (through a temporary file renamed over the old one, so a failed
// write leaves the old archive whole) and puts the new directory into the slot. The answer is 0,
// kArchiveErrorOpen when the file could not be written, or kArchiveErrorLength when the file's
// length then differs from the new total size.
int32_t ArchiveManager::storeRewrite(const char* archivePath, int32_t index, const ArchiveImage& image) {
    // The file is replaced before the slot is touched, so when this fails the slot still matches
    // the old archive.
    if (!platform::writeFileAtomically(archivePath, image.bytes.data(), image.bytes.size())) return kArchiveErrorOpen;
    ArchiveSlot& slot = slots_[static_cast<size_t>(index)];
    freeObject(slot.directory);
    slot.directory = nullptr;
    slot.entryCount = 0;
    if (!image.directory.empty()) {
        slot.directory = static_cast<ArchiveEntry*>(heapAllocZeroed(sizeof(ArchiveEntry) * image.directory.size()));
        // entryCount is set only when the block was obtained, so a failed allocation leaves an
        // empty directory instead of a count over a null pointer.
        if (slot.directory) {
            std::copy(image.directory.begin(), image.directory.end(), slot.directory);
            slot.entryCount = static_cast<uint32_t>(image.directory.size());
        }
    }
    slot.totalSize = image.totalSize;
    return platform::fileSize(archivePath) == int64_t{image.totalSize} ? 0 : kArchiveErrorLength;
}

namespace {

// The last entry of that name in directory order, or the directory's size.
size_t lastEntryNamed(const ArchiveImage& image, const char* name) {
    // The directory's size stands for no match, which is also the answer for a null name.
    size_t found = image.directory.size();
    for (size_t i = 0; name && i < image.directory.size(); ++i) {
        if (platform::equalsNoCase(image.directory[i].name, name)) found = i;
    }
    return found;
}

}  // namespace

bool ArchiveManager::addToArchive(const char* archivePath, const char* sourcePath, uint32_t userValue, bool verifyFlag,
                                  bool codedFlag) {
    return storeEntry(archivePath, nullptr, sourcePath, userValue, verifyFlag, codedFlag);
}

bool ArchiveManager::replaceInArchive(const char* archivePath, const char* entryName, const char* sourcePath,
                                      uint32_t userValue, bool verifyFlag, bool codedFlag) {
    return storeEntry(archivePath, entryName ? entryName : "", sourcePath, userValue, verifyFlag, codedFlag);
}

// Serves both adding and replacing; a null replacedName means a plain add. Changes are made to the
// image in memory, so the file on disk stays untouched until storeRewrite.
bool ArchiveManager::storeEntry(const char* archivePath, const char* replacedName, const char* sourcePath,
                                uint32_t userValue, bool verifyFlag, bool codedFlag) {
    int32_t index = -1;
    ArchiveImage image;
    if (!sourcePath || !beginRewrite(archivePath, index, image)) return false;
    std::vector<uint8_t> stored;
    if (!readStoredData(sourcePath, codedFlag, stored)) {
        // closeArchive leaves the last error alone, so the code set by readStoredData reaches the
        // caller.
        closeArchive(index);
        return false;
    }
    ArchiveEntry record;
    copyField(record.name, archiveFileName(sourcePath));
    copyField(record.sourcePath, sourcePath);
    record.userValue = userValue;
    record.verifyFlag = verifyFlag ? 1 : 0;
    record.codedFlag = codedFlag ? 1 : 0;
    // A replaced entry goes first, as a removal would take it.
    bool fits = true;
    if (replacedName) {
        const size_t old = lastEntryNamed(image, replacedName);
        if (old < image.directory.size()) fits = archiveRemoveEntry(image, old);
    }
    // The same source path added again replaces the last entry that came from it.
    size_t found = image.directory.size();
    // This search must follow the removal above, because removing an entry shifts the later ones.
    // With entries A, B and C, taking out B moves C from index 2 to 1.
    for (size_t i = 0; i < image.directory.size(); ++i) {
        // Compares with the field in record, not with sourcePath itself, since a long path was cut
        // when stored and only the cut form can match.
        if (platform::equalsNoCase(image.directory[i].sourcePath, record.sourcePath)) found = i;
    }
    if (fits) {
        fits = found < image.directory.size() ? archiveReplaceEntry(image, found, record, stored)
                                              : archiveAddEntry(image, record, stored);
    }
    if (!fits) {
        closeArchive(index);
        return fail(kArchiveErrorLength), false;  // the total size would not fit its field
    }
    const int32_t result = storeRewrite(archivePath, index, image);
    closeArchive(index);
    if (result != 0) return fail(result), false;
    return true;
}

bool ArchiveManager::removeFromArchive(const char* archivePath, const char* entryName) {
    int32_t index = -1;
    ArchiveImage image;
    if (!beginRewrite(archivePath, index, image)) return false;
    const size_t found = lastEntryNamed(image, entryName);
    if (found == image.directory.size()) {
        closeArchive(index);
        return fail(kArchiveErrorEntry), false;
    }
    if (!archiveRemoveEntry(image, found)) {
        closeArchive(index);
        return fail(kArchiveErrorLength), false;  // shared data written out once per entry
    }
    const int32_t result = storeRewrite(archivePath, index, image);
    closeArchive(index);
    // With kArchiveErrorLength the new file is already in place, though the answer is false.
    if (result == kArchiveErrorOpen) fail(result);
    return result == 0;  // a length that disagrees sets no error code
}

// ---- Helpers for loaders -------------------------------------------------------------------

bool extractArchiveEntry(ArchiveManager& manager, const char* archivePath, const char* entryName,
                         const std::string& targetPath) {
    int32_t opened = -1;
    int32_t handle = manager.openArchiveEntry(archivePath, entryName);
    // Only kArchiveErrorOpen leads to opening the archive here. An entry missing from an archive
    // that is already open gives another code and fails at once.
    if (handle < 0 && manager.archiveLastError() == kArchiveErrorOpen) {
        opened = manager.openArchive(archivePath, false, false);
        if (opened < 0) return false;
        handle = manager.openArchiveEntryInSlot(opened, entryName);
    }
    bool ok = handle >= 0;
    File target;
    if (ok) ok = target.open(targetPath, Access::Write, Share::None, Disposition::CreateAlways);
    if (ok) {
        uint8_t piece[1024];
        for (uint32_t left = static_cast<uint32_t>(manager.archiveEntrySize(handle)); ok && left > 0;) {
            // The last piece is cut to what is left, because readArchiveEntry refuses a read past
            // the end. An entry of 2500 bytes goes as 1024, 1024 and 452.
            const uint32_t want = std::min<uint32_t>(left, sizeof piece);
            ok = manager.readArchiveEntry(handle, piece, want) == static_cast<int32_t>(want) &&
                 target.write(piece, want) == want;
            left -= want;
        }
        target.close();
        // A partly written target is deleted, but only once it was opened here; when creating it
        // failed, nothing is deleted.
        if (!ok) platform::deleteFile(targetPath);
    }
    manager.closeArchiveEntry(handle);
    // Only an archive opened by this call is closed; one that the caller had open stays open.
    if (opened >= 0) manager.closeArchive(opened);
    return ok;
}

// Empty when there is no private temporary folder, so callers must be ready for that.
std::string tempDataFilePath() { return privateTempPath("Tempfile.dat"); }

}  // namespace core
