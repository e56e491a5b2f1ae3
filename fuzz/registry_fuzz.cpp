// Fuzzes the reader of the registry file and the settings loads over whatever it accepted.
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Two scratch config folders used in turn, so that every input is read afresh.
std::filesystem::path scratch[2];

void makeScratchFolders() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path() / ("vk-fuzz-registry-" + std::to_string(random()));
    for (int i = 0; i < 2; ++i) {
        scratch[i] = base / std::to_string(i);
        std::filesystem::create_directories(scratch[i] / "morvanth-valdrekon-iii");
    }
    static const std::filesystem::path removeAtExit = base;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int turn = 0;
    if (scratch[0].empty()) makeScratchFolders();
    turn ^= 1;
    {
        std::ofstream file(scratch[turn] / "morvanth-valdrekon-iii" / "registry.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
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
