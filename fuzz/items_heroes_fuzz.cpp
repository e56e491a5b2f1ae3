// Reads arbitrary bytes as an "Items.xml" file, a mercenaries file, a naming set and a hero
// archive (hero entry and name index), read also as the hero selection's list.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "frontend/hero_select_list.h"
#include "fuzz_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/item_table.h"
#include "rules/mercenary_table.h"
#include "rules/naming_sets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Setup {
    std::string folder;
    core::ArchiveManager archives;
    Setup() {
        folder = fuzzfiles::scratchFolder("items-heroes").string();
        platform::setDocumentsFolderOverride(folder);
        platform::setTempFolderOverride(folder);
        core::setupUserFolders(true);
        archives.initArchiveManager();
        core::appGlobals().archives = &archives;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    static auto items = std::make_unique<rules::ItemTable>();
    static auto bands = std::make_unique<rules::MercenaryTable>();
    static platform::MemoryFile memory;
    const std::string& file = fuzzfiles::asMemoryFile(memory, data, size);
    items->readItemsFile(file.c_str());
    for (int i = 0; i < items->itemCount() + 1; ++i) items->itemPowerLevel(i, 99, 10);
    for (int s = 0; s < items->setCount(); ++s) items->itemSetOfItem(items->itemSet(s)->members[0]);
    bands->readMercenariesFile(file.c_str());
    char name[64];
    rules::randomName(file.c_str(), name, sizeof name);

    // The same bytes as a hero entry and as the name index of the user's hero archive.
    std::vector<uint8_t> bytes(data, data + size);
    const std::string archive = platform::resolvePath(rules::heroArchivePath());
    datakit::writeArchive(archive, {{"Fuzz.hro", bytes, "", true, true, 0}, {"data.dat", bytes, "", true, true, 0}});
    rules::HeroNameIndex::decode(bytes).encode();
    frontend::readHeroArchiveList();
    // The bytes as an index whose every entry is the bytes from a point the name picks.
    frontend::buildHeroList(bytes, [&](const std::string& entry, std::vector<uint8_t>& out) {
        const size_t from = entry.size() % (size + 1);
        out.assign(data + from, data + size);
        return entry.size() % 3 != 0;
    });
    std::strcpy(rules::rememberedHero().name, "Fuzz");
    rules::rememberedHero().heroKey = static_cast<uint32_t>(size);
    rules::currentHero().clear();
    rules::loadHero();
    rules::currentHero().setName(size % 2 ? "Fuzz" : "Other");
    rules::storeCurrentHero();
    rules::deleteHero();
    return 0;
}
