/*
 * Merges the heroes of one archive into a user's archive, wholly in memory. The entries are first
 * sorted into new, replaceable, already present and clashing, and a single clash ends the merge
 * before anything is changed. Otherwise replacements come first, then additions, and last the name
 * index, which has to list what was added. The caller's buffers stay as they were, since the work
 * is done on parsed images, and the merged bytes are handed out only on success.
 */
#include "datakit/hero_archive_merge.h"

#include "core/archive_format.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "rules/hero_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace datakit {

namespace {

constexpr const char* kIndexEntry = "data.dat";

// Compares names without regard to case and returns the first match, or -1 when there is none.
int findEntry(const core::ArchiveImage& image, const std::string& name) {
    for (size_t i = 0; i < image.directory.size(); ++i)
        if (platform::equalsNoCase(image.directory[i].name, name)) return static_cast<int>(i);
    return -1;
}

// A view into the image's own bytes, not a copy, so it must not be used after that image is
// rewritten. The entry has to belong to the same image, as its offset counts from there.
std::span<const uint8_t> storedBytes(const core::ArchiveImage& image, const core::ArchiveEntry& entry) {
    return std::span<const uint8_t>(image.bytes).subspan(entry.dataOffset, entry.dataSize);
}

// Whether two entries store the same: the same bytes, coded alike, under the same checksum.
bool sameEntry(const core::ArchiveImage& a, const core::ArchiveEntry& entryA, const core::ArchiveImage& b,
               const core::ArchiveEntry& entryB) {
    const std::span<const uint8_t> x = storedBytes(a, entryA), y = storedBytes(b, entryB);
    return entryA.codedFlag == entryB.codedFlag && entryA.checksum == entryB.checksum && std::equal(x.begin(), x.end(), y.begin(), y.end());
}

// The name index of an archive; empty when it has none.
rules::HeroNameIndex readIndex(const core::ArchiveImage& image) {
    const int at = findEntry(image, kIndexEntry);
    if (at < 0) return {};
    const core::ArchiveEntry& entry = image.directory[static_cast<size_t>(at)];
    const std::span<const uint8_t> stored = storedBytes(image, entry);
    // Decoding works in place, so it runs on a copy and the image keeps its stored form.
    std::vector<uint8_t> plain(stored.begin(), stored.end());
    if (entry.codedFlag) core::archiveCodeTable().decodeBytes(plain.data(), plain.size());
    return rules::HeroNameIndex::decode(plain);
}

// Writes the directory record `index` of the image again from its directory (after a change of
// a field the rewrites set themselves).
void storeRecord(core::ArchiveImage& image, size_t index) {
    std::vector<uint8_t> record;
    platform::ByteWriter out(record);
    core::encodeArchiveEntry(out, image.directory[index]);
    // Overwrites the record where it stands: the data of an archive with `index` entries would
    // start just where record `index` lies.
    std::memcpy(image.bytes.data() + core::archiveDataStart(index), record.data(), record.size());
}

}  // namespace

// An entry the user lacks is added, and one stored identically is skipped. One that differs is
// replaced only while the user's copy still equals the installed one; if the user has changed it,
// it is a clash. On clashes or an error the function returns before `ok` and `bytes` are set,
// though `added` may already hold names when a later step fails.
HeroArchiveMerge mergeHeroArchives(const std::vector<uint8_t>& heroes, const std::vector<uint8_t>& user,
                                   const std::vector<uint8_t>& installed) {
    HeroArchiveMerge result;
    core::ArchiveImage from;
    if (!core::parseArchiveImage(heroes, from)) {
        result.error = "the heroes to add are no hero archive";
        return result;
    }
    // With no user archive the incoming one is taken whole, its index included; it has been parsed
    // by now, so unreadable bytes don't get this far.
    if (user.empty()) {
        result.ok = true;
        result.bytes = heroes;
        for (const core::ArchiveEntry& entry : from.directory)
            if (!platform::equalsNoCase(entry.name, kIndexEntry)) result.added.push_back(entry.name);
        return result;
    }
    core::ArchiveImage into;
    if (!core::parseArchiveImage(user, into)) {
        result.error = "the user's hero archive is not an archive the game reads";
        return result;
    }
    core::ArchiveImage program;
    // The installed archive is optional: if it is empty or unreadable, no entry counts as
    // replaceable and every differing one clashes.
    const bool haveInstalled = !installed.empty() && core::parseArchiveImage(installed, program);
    const rules::HeroNameIndex fromIndex = readIndex(from);
    rules::HeroNameIndex index = readIndex(into);
    const bool hadIndex = findEntry(into, kIndexEntry) >= 0;

    // What goes in (new, or in place of the program's copy), and what is the user's own already.
    std::vector<size_t> adding, replacing;
    for (size_t i = 0; i < from.directory.size(); ++i) {
        const core::ArchiveEntry& entry = from.directory[i];
        if (platform::equalsNoCase(entry.name, kIndexEntry)) continue;
        const int there = findEntry(into, entry.name);
        if (there < 0) {
            // A name can stand in the user's index without an entry of its own; it still counts as
            // taken.
            if (index.find(entry.name) >= 0) {
                result.clashes.push_back(entry.name);
            } else {
                adding.push_back(i);
            }
            continue;
        }
        const core::ArchiveEntry& theirs = into.directory[static_cast<size_t>(there)];
        if (sameEntry(from, entry, into, theirs)) continue;
        const int copied = haveInstalled ? findEntry(program, entry.name) : -1;
        if (copied >= 0 && sameEntry(program, program.directory[static_cast<size_t>(copied)], into, theirs)) {
            replacing.push_back(i);
        } else {
            result.clashes.push_back(entry.name);
        }
    }
    // Must stay ahead of the loops below, which start changing the image.
    if (!result.clashes.empty()) return result;

    for (size_t i : replacing) {
        const core::ArchiveEntry& entry = from.directory[i];
        const size_t at = static_cast<size_t>(findEntry(into, entry.name));
        if (!core::archiveReplaceEntry(into, at, entry, storedBytes(from, entry))) {
            result.error = "the user's hero archive would grow too large";
            return result;
        }
        // The rewrite sets a checksum of its own, so the incoming one is put back in the directory
        // and then in the bytes; both must agree.
        into.directory[at].checksum = entry.checksum;
        storeRecord(into, at);
        result.added.push_back(entry.name);
    }
    for (size_t i : adding) {
        const core::ArchiveEntry& entry = from.directory[i];
        if (!core::archiveAddEntry(into, entry, storedBytes(from, entry))) {
            result.error = "the user's hero archive would grow too large";
            return result;
        }
        // The entry's own checksum, which a spoilt entry's bytes no longer match.
        into.directory.back().checksum = entry.checksum;
        storeRecord(into, into.directory.size() - 1);
        result.added.push_back(entry.name);
        // Only names the incoming index lists are carried over, and none twice. Replaced entries
        // need no such step, as their names don't change.
        if (fromIndex.find(entry.name) >= 0 && index.find(entry.name) < 0) index.names.push_back(entry.name);
    }
    // Exactly the capacity still fits; one name more fails here, before the index is encoded.
    if (index.names.size() > static_cast<size_t>(rules::HeroNameIndex::kCapacity)) {
        result.error = "the user's hero list is full";
        return result;
    }
    // Replacements alone leave the list of names as it was, so the index is rewritten only after
    // additions.
    if (!adding.empty()) {
        std::vector<uint8_t> stored = index.encode();
        core::ArchiveEntry record;
        std::snprintf(record.name, sizeof record.name, "%s", kIndexEntry);
        record.verifyFlag = 1;
        record.codedFlag = 1;
        const int at = findEntry(into, kIndexEntry);
        // An index already there keeps its own record and flags; the flags set above serve only a
        // new one.
        if (hadIndex && at >= 0) record = into.directory[static_cast<size_t>(at)];
        // Comes after the record is chosen, because its flag decides whether the bytes are coded,
        // and `readIndex` goes by the same flag.
        if (record.codedFlag) core::archiveCodeTable().codeBytes(stored.data(), stored.size());
        const bool written = at >= 0 ? core::archiveReplaceEntry(into, static_cast<size_t>(at), record, stored)
                                     : core::archiveAddEntry(into, record, stored);
        if (!written) {
            result.error = "the user's hero archive would grow too large";
            return result;
        }
    }
    result.ok = true;
    result.bytes = std::move(into.bytes);
    return result;
}

}  // namespace datakit
