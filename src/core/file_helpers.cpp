/*
 * Puts null checks in front of the platform's file calls and extracts names from
 * backslash-separated paths. The folder search, its find record and the name buffer exist once per
 * process, so two searches cannot be interleaved and each name extraction overwrites the previous
 * one.
 */
#include "core/file_helpers.h"

#include <cstring>

namespace core {
namespace {

platform::FolderSearch search;
platform::FindData findRecord;
char nameBuffer[260];

const char* nameOf(const char* path, bool dropExtension) {
    nameBuffer[0] = '\0';
    if (!path) return nameBuffer;
    const size_t length = std::strlen(path);
    if (length <= 1) return nameBuffer;
    const char* start = path;
    if (const char* slash = std::strrchr(path, '\\')) start = slash + 1;
    size_t end = length;
    if (dropExtension) {
        // The extension's dot must come after the first character and after the last backslash.
        const char* dot = std::strrchr(path + 1, '.');
        // In "maps\town.map" the name ends at the dot, giving "town"; in "v1.2\town" the last dot
        // lies before the name, so nothing is dropped.
        if (dot && dot >= start) end = static_cast<size_t>(dot - path);
    }
    size_t n = end - static_cast<size_t>(start - path);
    // Longer names are cut to 259 characters to leave room for the terminator.
    if (n >= sizeof nameBuffer) n = sizeof nameBuffer - 1;
    std::memcpy(nameBuffer, start, n);
    nameBuffer[n] = '\0';
    return nameBuffer;
}

}  // namespace

bool fileExists(const char* path) { return path && platform::fileExists(path); }
bool deleteFile(const char* path) { return path && platform::deleteFile(path); }
bool copyFile(const char* from, const char* to) { return from && to && platform::copyFile(from, to, false); }

const char* findFirstFile(const char* pattern) {
    if (!pattern || !search.first(pattern, findRecord)) {
        // A null pattern also ends the search that was running.
        search.close();
        return nullptr;
    }
    return findRecord.name;
}

const char* findNextFile() { return search.next(findRecord) ? findRecord.name : nullptr; }

void findClose() { search.close(); }

const platform::FindData& lastFindData() { return findRecord; }

const char* baseNameNoExt(const char* path) { return nameOf(path, true); }
const char* fileNameOfPath(const char* path) { return nameOf(path, false); }

}  // namespace core
