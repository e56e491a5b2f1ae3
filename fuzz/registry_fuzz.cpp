// Fuzzes the reader of the registry file and the settings loads over whatever it accepted.
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Two scratch config folders used in turn, so that every input is read afresh; the registry file
// of both is the input in memory.
platform::MemoryFile input;
std::filesystem::path scratch[2];

void makeScratchFolders() {
    const auto base = fuzzfiles::scratchFolder("registry");
    for (int i = 0; i < 2; ++i) {
        scratch[i] = base / std::to_string(i);
        fuzzfiles::linkTo(input, scratch[i] / "morvanth-valdrekon-iii" / "registry.txt");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int turn = 0;
    if (scratch[0].empty()) makeScratchFolders();
    turn ^= 1;
    fuzzfiles::asMemoryFile(input, data, size);
    // A load that writes the registry replaces the link with a file of its own.
    const auto file = scratch[turn] / "morvanth-valdrekon-iii" / "registry.txt";
    if (!std::filesystem::is_symlink(file)) fuzzfiles::linkTo(input, file);
    platform::setConfigFolderOverride(scratch[turn].string());

    core::MultiplayerOptions multiplayer;
    core::loadMultiplayerOptions(multiplayer);
    core::RandomMapSettings randomMap;
    core::loadRandomMapSettings(randomMap);
    core::loadHelpScreenFlags();
    core::loadCampaignDifficultyHelpSeen();
    char hero[32];
    core::readPreselectedHero(hero, sizeof hero);
    // The options load only where their key exists: a first run would measure the processor.
    if (platform::openRegistryKey(platform::HKEY_CURRENT_USER, core::kOptionsKey, platform::RegistryAccess::Read) ==
        platform::kRegistrySuccess) {
        core::loadOptions();
    }
    return 0;
}
