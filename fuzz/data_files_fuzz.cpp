// The small loaders of outside input from arbitrary bytes. Byte 0 picks one; the rest is its input:
//   0  the command line (switches and language choice)
//   1  dotted IPv4 text, as typed for a host address
//   2  "Item.cfg" (treasure and item set rows) in the system archive
//   3  the whole system archive, from which "Item.cfg" is taken
//   4  the unit behaviour profiles (names and descriptions split at zero bytes), as the attitude
//      profile list copies them
// The system archive is held in memory; the working folder is a scratch folder.
#include "ai/unit_profile_set.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/command_line.h"
#include "datakit/archive_writer.h"
#include "fuzz_files.h"
#include "platform/peer_wire.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/item_config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

struct Setup {
    core::ArchiveManager archives;
    platform::MemoryFile systemArchive;
    Setup() {
        const auto folder = fuzzfiles::scratchFolder("data-files");
        fuzzfiles::linkTo(systemArchive, folder / "Assets" / "Data" / "System35.xcr");
        std::filesystem::current_path(folder);
        platform::setTempFolderOverride(folder.string());
        archives.initArchiveManager();
        core::appGlobals().archives = &archives;
    }
};

bool terminatedWithin(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

void commandLine(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    core::parseCommandLine(text.data());
    const core::LanguageSelection& language = core::languageSelection();
    require(terminatedWithin(language.folder, sizeof language.folder) && terminatedWithin(language.code, sizeof language.code));
    core::resetCommandLineState();
}

void ipv4(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto address = platform::parseIpv4(text)) {
        // What was accepted reads back the same from its own printed form.
        std::string printed = platform::PeerAddress{*address, 0}.text();
        printed.resize(printed.size() - 2);  // ":0"
        const auto again = platform::parseIpv4(printed);
        require(again && *again == *address);
    }
}

void itemConfig(Setup& setup, const uint8_t* data, size_t size, bool wholeArchive) {
    const std::vector<uint8_t> input(data, data + size);
    const std::vector<uint8_t> archive =
        wholeArchive ? input : datakit::archiveFileBytes({{"Item.cfg", input, "", true, (size & 1) != 0, 0}});
    fuzzfiles::asMemoryFile(setup.systemArchive, archive.data(), archive.size());
    if (rules::loadItemConfigTables()) {
        for (const std::string& row : rules::treasureRows()) require(row.find('\0') == std::string::npos);
        for (const std::string& row : rules::itemSetRows()) require(row.find('\0') == std::string::npos);
    }
    rules::freeItemConfigTables();
    setup.archives.closeAllArchives();
    setup.archives.initArchiveManager();
}

void attitudeProfiles(const uint8_t* data, size_t size) {
    std::vector<ai::UnitProfileInfo>* set = ai::getUnitProfileSet();
    if (!set) return;
    set->clear();
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    while (text < end && set->size() < 64) {
        const char* split = static_cast<const char*>(std::memchr(text, '\0', static_cast<size_t>(end - text)));
        const char* nameEnd = split ? split : end;
        ai::UnitProfileInfo info;
        info.name.assign(text, nameEnd);
        info.description.assign(nameEnd, std::min(end, nameEnd + info.name.size() * 3));
        info.value = static_cast<int16_t>(info.name.size() * 257);
        set->push_back(info);
        text = nameEnd + 1;
    }
    rules::loadAttitudeProfiles();
    require(rules::profileListCount() == static_cast<int>(set->size()));
    for (int i = -1; i <= rules::profileListCount(); ++i) {
        if (const rules::ProfileListEntry* entry = rules::profileListEntry(i)) {
            require(terminatedWithin(entry->name, sizeof entry->name) &&
                    terminatedWithin(entry->description, sizeof entry->description));
        }
    }
    rules::freeProfileList();
    set->clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    switch (data[0] % 5) {
        case 0: commandLine(data + 1, size - 1); break;
        case 1: ipv4(data + 1, size - 1); break;
        case 2: itemConfig(setup, data + 1, size - 1, false); break;
        case 3: itemConfig(setup, data + 1, size - 1, true); break;
        default: attitudeProfiles(data + 1, size - 1); break;
    }
    return 0;
}
