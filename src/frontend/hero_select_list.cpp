#include "frontend/hero_select_list.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "platform/paths.h"
#include "rules/hero_files.h"

#include <algorithm>
#include <cstring>

namespace frontend {

namespace {

constexpr const char* kIndexEntry = "data.dat";

bool readWholeEntry(core::ArchiveManager& manager, int32_t slot, const char* entry, std::vector<uint8_t>& bytes) {
    const int32_t handle = manager.openArchiveEntryInSlot(slot, entry);
    if (handle < 0) return false;
    const int32_t size = manager.archiveEntrySize(handle);
    bool ok = size >= 0 && manager.verifyArchiveEntry(handle);
    if (ok) {
        bytes.assign(static_cast<size_t>(size), 0);
        ok = manager.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(size)) == size;
    }
    manager.closeArchiveEntry(handle);
    return ok;
}

}  // namespace

int HeroList::find(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < heroes.size(); ++i) {
        if (platform::equalsNoCase(heroes[i].name(), name)) return static_cast<int>(i);
    }
    return -1;
}

HeroList buildHeroList(std::span<const uint8_t> indexBytes, const HeroEntryReader& readEntry) {
    HeroList list;
    const rules::HeroNameIndex index = rules::HeroNameIndex::decode(indexBytes);
    const size_t names = std::min(index.names.size(), static_cast<size_t>(kHeroListNames));
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < names; ++i) {
        const std::string& name = index.names[i];
        if (name.empty() || !readEntry(name, bytes)) continue;
        rules::HeroRecord record;
        if (!record.assign(bytes) || record.u32(0) != kHeroRecordVersion) continue;
        list.heroes.push_back(record);
    }
    return list;
}

HeroList readHeroArchiveList() {
    core::ArchiveManager* manager = core::appGlobals().archives;
    if (!manager) return {};
    const std::string archive = rules::heroArchivePath();
    manager->closeArchiveByName(archive.c_str());
    const int32_t slot = manager->openArchive(archive.c_str(), false, false);
    if (slot < 0) return {};
    HeroList list;
    std::vector<uint8_t> index;
    if (readWholeEntry(*manager, slot, kIndexEntry, index)) {
        list = buildHeroList(index, [&](const std::string& entry, std::vector<uint8_t>& bytes) {
            return readWholeEntry(*manager, slot, entry.c_str(), bytes);
        });
    }
    manager->closeArchive(slot);
    return list;
}

HeroList& heroList() {
    static HeroList list;
    return list;
}

void readHeroList() { heroList() = readHeroArchiveList(); }
void freeHeroList() { heroList() = HeroList{}; }
int heroListCount() { return heroList().count(); }

void loadPreselectedHero(rules::HeroRecord& hero) {
    char name[256] = {};
    core::readPreselectedHero(name, sizeof name);
    size_t length = std::strlen(name);
    while (length > 0 && std::strchr(" \t\r\n", name[length - 1])) name[--length] = '\0';
    hero = rules::HeroRecord{};
    const HeroList list = readHeroArchiveList();
    if (list.heroes.empty()) return;
    hero = list.heroes.front();
    const int at = name[0] ? list.find(name) : -1;
    if (at >= 0) hero = list.heroes[static_cast<size_t>(at)];
}

}  // namespace frontend
