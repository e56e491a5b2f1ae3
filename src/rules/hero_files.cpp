/*
 * Keeps heroes in the user's hero archive and removes them again, together with the files named
 * after them. Storing writes the record to a work file, adds a new hero to the name index and then
 * packs the work file into the archive; loading reads the record back if the remembered hero is
 * not the current one. The functions act on the one current hero record, the remembered hero and
 * the application's archive manager. The archive is opened only for looking and reading, and must
 * be closed again before a writer touches it.
 */
#include "rules/hero_files.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_password.h"
#include "rules/text_field.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rules {

namespace {

constexpr const char* kIndexEntry = "data.dat";

bool lastStoreSucceeded = false;

// May be null; the functions that use the archive check for that before touching it.
core::ArchiveManager* archives() { return core::appGlobals().archives; }

std::string joined(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// The archive writer takes its input from a file on disk, so records and the index are staged in
// this folder and deleted afterwards.
std::string heroWorkFolder() { return joined(core::userFolder(), "HERODATA"); }
std::string heroWorkFile(const std::string& entry) { return joined(heroWorkFolder(), entry); }
std::string indexWorkFile() { return heroWorkFile(kIndexEntry); }

bool writeBytes(const std::string& path, std::span<const uint8_t> bytes) {
    platform::File file;
    if (!file.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways)) return false;
    const bool ok = file.write(bytes.data(), static_cast<uint32_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
    file.close();
    // A short write leaves no partial file behind that could later be packed as a whole record.
    if (!ok) platform::deleteFile(path);
    return ok;
}

// Reads the first size bytes of an entry of an open archive slot (a shorter entry is read whole
// and zero-padded unless wholeRecord is set); false when it is missing or reads short.
bool readEntry(core::ArchiveManager& manager, int32_t slot, const char* entry, size_t size, bool wholeRecord,
               std::vector<uint8_t>& out) {
    const int32_t handle = manager.openArchiveEntryInSlot(slot, entry);
    if (handle < 0) return false;
    out.assign(size, 0);
    const int64_t entrySize = manager.archiveEntrySize(handle);
    // An index entry of 1000 bytes gives want = 1000 and leaves the other 64540 bytes of the
    // buffer zero. A negative size turns into a huge count here, but the entrySize test below
    // stops before anything is read.
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(entrySize, static_cast<int64_t>(size)));
    const bool ok = entrySize >= 0 && (!wholeRecord || want == size) &&
                    manager.readArchiveEntry(handle, out.data(), want) == static_cast<int32_t>(want);
    manager.closeArchiveEntry(handle);
    return ok;
}

// Reads the name index out of the archive (opened and closed here); false when it has none.
bool readNameIndex(core::ArchiveManager& manager, const std::string& archive, HeroNameIndex& index) {
    // Closes a copy left open under this name first, so the slot opened below belongs to this
    // function and can be closed by it.
    manager.closeArchiveByName(archive.c_str());
    const int32_t slot = manager.openArchive(archive.c_str(), false, false);
    if (slot < 0) return false;
    std::vector<uint8_t> bytes;
    const bool ok = readEntry(manager, slot, kIndexEntry, HeroNameIndex::kSize, false, bytes);
    manager.closeArchive(slot);
    // The caller's index is changed only after a good read.
    if (ok) index = HeroNameIndex::decode(bytes);
    return ok;
}

// Replaces (or adds) the archive's "data.dat" with the index, through its work file, in one
// rewrite of the archive.
bool storeNameIndex(core::ArchiveManager& manager, const std::string& archive, const HeroNameIndex& index) {
    // The work file is deleted whether or not the archive took it, so no stale index stays in the
    // work folder.
    const std::string work = indexWorkFile();
    const bool ok = writeBytes(work, index.encode()) && manager.replaceInArchive(archive.c_str(), kIndexEntry, work.c_str(), 0, true, true);
    platform::deleteFile(work);
    return ok;
}

// Shared by deleteHero and eraseHeroFiles; the flag picks which loose file goes along with the
// archive entry. The name comes from the current record, so that record must still be the hero to
// remove.
void removeHeroFiles(bool erase) {
    core::ArchiveManager* manager = archives();
    const HeroRecord& hero = currentHero();
    const std::string safe = safeHeroName(hero.name());
    // With an empty name the paths below would be bare prefixes and extensions, so nothing is
    // touched.
    if (!manager || safe.empty()) return;
    if (erase) {
        platform::deleteFile("Quorvin." + safe);
    } else {
        platform::deleteFile(joined("HeroData", safe + ".ktr3camp"));
    }
    const std::string archive = heroArchivePath();
    const std::string entry = safe + ".hro";
    manager->closeArchiveByName(archive.c_str());
    // The result is not looked at: the index line is dealt with even if the archive had no such
    // entry.
    manager->removeFromArchive(archive.c_str(), entry.c_str());
    HeroNameIndex index;
    if (!readNameIndex(*manager, archive, index)) return;
    const int at = index.find(entry.c_str());
    if (at < 0) return;
    index.names.erase(index.names.begin() + at);
    // The saved games and journals go last, and only once the index has been rewritten without the
    // hero.
    if (!storeNameIndex(*manager, archive, index)) return;
    const std::string saves = core::savedGamesFolder();
    for (const std::string& name : {safe + ".ZQ3", "Quorvin." + safe, safe + ".journal", safe + ".campaign"}) {
        platform::deleteFile(joined(saves, name));
    }
}

}  // namespace

HeroNameIndex HeroNameIndex::decode(std::span<const uint8_t> bytes) {
    platform::ByteReader in(bytes);
    HeroNameIndex index;
    int32_t count = in.i32();
    // The count comes from the file, so it is clamped before it drives the loop: -5 reads no
    // names, 1000 reads 256.
    if (count < 0) count = 0;
    if (count > kCapacity) count = kCapacity;
    for (int32_t i = 0; i < count; ++i) {
        std::string name = in.text(kNameSize);
        // On input that ends early, the names read up to that point are kept.
        if (in.failed()) break;
        index.names.push_back(std::move(name));
    }
    return index;
}

// The result has the same size however many names there are: unused places are written as empty
// names, and names past the capacity are dropped.
std::vector<uint8_t> HeroNameIndex::encode() const {
    std::vector<uint8_t> out;
    out.reserve(kSize);
    platform::ByteWriter w(out);
    const size_t count = names.size() < kCapacity ? names.size() : kCapacity;
    w.i32(static_cast<int32_t>(count));
    for (size_t i = 0; i < kCapacity; ++i) w.text(i < count ? std::string_view(names[i]) : std::string_view(), kNameSize);
    return out;
}

// A null name ends the loop at once and gives -1. With duplicates the first position is returned.
int HeroNameIndex::find(const char* entryName) const {
    for (size_t i = 0; entryName && i < names.size(); ++i) {
        if (platform::equalsNoCase(names[i], entryName)) return static_cast<int>(i);
    }
    return -1;
}

// Starts with an empty name, which loadHero takes as nothing to load.
RememberedHero& rememberedHero() {
    static RememberedHero remembered;
    return remembered;
}

// Turns "A/B: C" into "A_B_ C", and null into an empty string. Entry names and save paths must
// both come from here, or a hero's files would no longer be found under the same name.
std::string safeHeroName(const char* name) {
    std::string out(name ? name : "", name ? strnlen(name, HeroRecord::kNameSize - 1) : 0);
    for (char& c : out) {
        // Unsigned, so that accented letters above 127 do not compare as below 32 and get
        // replaced.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || std::strchr("\"%'*./:;<>?\\|", c)) c = '_';
    }
    return out;
}

std::string heroEntryName(const char* name) {
    const std::string safe = safeHeroName(name);
    // Without this test an empty name would become the entry ".hro".
    return safe.empty() ? safe : safe + ".hro";
}

std::string heroArchivePath() { return core::locateFile(core::revision().heroArchiveName, 8, true); }

bool lastHeroStoreSucceeded() { return lastStoreSucceeded; }

bool heroArchiveHolds(const char* name) {
    core::ArchiveManager* manager = archives();
    const std::string entry = heroEntryName(name);
    if (!manager || entry.empty()) return false;
    const std::string archive = heroArchivePath();
    manager->closeArchiveByName(archive.c_str());
    const int32_t slot = manager->openArchive(archive.c_str(), false, false);
    if (slot < 0) return false;
    bool held = manager->archiveContains(archive.c_str(), entry.c_str());
    std::vector<uint8_t> bytes;
    // The index is read only if the entry itself is missing, so a hero that is merely listed also
    // counts as held.
    if (!held && readEntry(*manager, slot, kIndexEntry, HeroNameIndex::kSize, false, bytes)) {
        held = HeroNameIndex::decode(bytes).find(entry.c_str()) >= 0;
    }
    manager->closeArchive(slot);
    return held;
}

// The return value does not tell whether the hero was written; lastHeroStoreSucceeded does. It is
// reset on entry, so each early return counts as not stored.
bool storeCurrentHero() {
    lastStoreSucceeded = false;
    HeroRecord& hero = currentHero();
    if (hero.notStored()) return true;
    core::ArchiveManager* manager = archives();
    const std::string entry = heroEntryName(hero.name());
    if (!manager || entry.empty()) return false;
    // Must come before the record's bytes are written, so that neither the work file nor the
    // archive gets a password in the clear. It changes the current record in memory as well.
    hashClearHeroPassword(hero, core::clockSeed());
    const std::string work = heroWorkFile(entry);
    if (!writeBytes(work, hero.bytes())) return false;
    const std::string archive = heroArchivePath();

    manager->closeArchiveByName(archive.c_str());
    const int32_t slot = manager->openArchive(archive.c_str(), false, false);
    if (slot < 0) {
        platform::deleteFile(work);
        return false;
    }
    const bool known = manager->archiveContains(archive.c_str(), entry.c_str());
    const bool hasIndex = manager->archiveContains(archive.c_str(), kIndexEntry);
    // The writers work only on archives that nobody has open.
    manager->closeArchive(slot);

    bool ok = true;
    // A hero already in the archive skips the index, so it can be stored again even when all 256
    // places are taken.
    if (!known) {
        HeroNameIndex index;
        if (hasIndex) {
            // The index is settled before the hero's entry is touched: if it cannot be read or is
            // full, ok turns false and the record is not packed.
            ok = readNameIndex(*manager, archive, index);
            if (ok && index.find(entry.c_str()) < 0) {
                // A full index takes no further hero.
                ok = index.names.size() < HeroNameIndex::kCapacity;
                if (ok) {
                    index.names.push_back(entry);
                    ok = storeNameIndex(*manager, archive, index);
                }
            }
        } else {
            // An archive without an index gets a fresh one that lists this hero alone.
            index.names.push_back(entry);
            ok = storeNameIndex(*manager, archive, index);
        }
    }
    // An old entry of that name is replaced in the same rewrite, so a failure keeps it.
    if (ok) ok = manager->replaceInArchive(archive.c_str(), entry.c_str(), work.c_str(), 0, true, true);
    manager->closeArchiveByName(archive.c_str());
    platform::deleteFile(work);
    lastStoreSucceeded = ok;
    return false;
}

// Call this while the wanted hero is current; loadHero later uses the name to find the entry and
// the key to tell two heroes of the same name apart.
void rememberCurrentHeroKey() {
    copyTextField(rememberedHero().name, sizeof rememberedHero().name, currentHero().name());
    rememberedHero().heroKey = currentHero().heroKey();
}

void loadHero() {
    RememberedHero& remembered = rememberedHero();
    HeroRecord& hero = currentHero();
    if (remembered.name[0] == '\0') return;
    if (platform::equalsNoCase(remembered.name, hero.name()) && remembered.heroKey == hero.heroKey()) return;
    core::ArchiveManager* manager = archives();
    const std::string entry = heroEntryName(remembered.name);
    if (!manager || entry.empty()) return;
    const std::string archive = heroArchivePath();
    manager->closeArchiveByName(archive.c_str());
    const int32_t slot = manager->openArchive(archive.c_str(), false, false);
    if (slot < 0) return;
    std::vector<uint8_t> bytes;
    // The full record size is demanded, so a shorter or missing entry leaves the current hero
    // unchanged instead of half overwritten.
    if (readEntry(*manager, slot, entry.c_str(), static_cast<size_t>(HeroRecord::size()), true, bytes)) hero.assign(bytes);
    manager->closeArchive(slot);
}

void deleteHero() {
    // While the lock is set the call does nothing; eraseHeroFiles does not ask for it.
    if (game::heroDeleteLock()) return;
    removeHeroFiles(false);
}

void eraseHeroFiles() { removeHeroFiles(true); }

namespace {
// Empty for a nameless hero, which both callers below take as no save.
std::string heroSavePath() {
    const std::string safe = safeHeroName(currentHero().name());
    return safe.empty() ? std::string() : joined(core::savedGamesFolder(), safe + ".ZQ3");
}
}  // namespace

bool heroSaveExists() {
    const std::string path = heroSavePath();
    return !path.empty() && platform::fileExists(path);
}

bool deleteHeroSave() {
    const std::string path = heroSavePath();
    return !path.empty() && platform::deleteFile(path);
}

}  // namespace rules
