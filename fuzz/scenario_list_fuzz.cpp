// The scenario list's file filter over arbitrary input: the input is a scenario file, read in the
// game and in the editor under a few filter settings.
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_list.h"
#include "fuzz_files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::MemoryFile file;
    const std::string& path = fuzzfiles::asMemoryFile(file, data, size);
    for (int16_t mode : {game::kSinglePlayer, game::kEditor}) {
        game::gameMode() = mode;
        game::setPlayMode(mode == game::kEditor ? 0 : 1);
        for (uint16_t flags : {0x0000, 0x0601, 0x0819, 0x01FF, 0x0FFF}) {
            frontend::scenarioFilterFlags() = flags;
            frontend::scenarioFileFilter(path.c_str());
        }
    }
    return 0;
}
