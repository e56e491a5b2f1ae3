// Feeds arbitrary terrain pieces to the random map generator: the first byte chooses the
// terrain set, the second seeds the map generator, the rest is a list of entries (a 16-bit
// length, then the entry's bytes) that become pieces 0, 1, 2 ... of the set in "RandomData.xcr".
// A map is then generated over a 64-tile world on the demo terrain and features: whatever the
// pieces hold, generation ends and nothing faults.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "datakit/demo_set.h"
#include "frontend/random_map.h"
#include "fuzz_files.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/sprite_set.h"
#include "platform/byte_io.h"
#include "rules/game_data.h"
#include "view/game_view.h"
#include "view/view_services.h"
#include "world/figures/figure_map.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

constexpr int kMapSize = 64;
std::string folder;

// Once: the demo set as the installation, its terrain, sides and features open, the game data
// loaded and a view of a 64-tile map.
bool setUp() {
    folder = fuzzfiles::scratchFolder("random_piece").string();
    if (!datakit::writeDemoSet(folder)) return false;
    std::filesystem::current_path(folder);
    static core::ArchiveManager archives;
    archives.initArchiveManager();
    core::appGlobals().archives = &archives;
    gfx::createMainSpriteSet(gfx::kWorldSpriteSlots, 64 << 20);
    for (const char* archive : {"Assets\\Terrain\\Grassland.xcr", "Assets\\Sides\\Humans.xcr", "Assets\\Sides\\Dwarves.xcr",
                                "Assets\\Sides\\Neutral.xcr", "Assets\\Features\\Nature.xcr", "Assets\\Effects\\Effects1.xcr"})
        if (archives.openArchive(archive, false, true) < 0) return false;
    game::playerRace(0) = 0;
    game::playerRace(1) = 1;
    if (!rules::loadGameData()) return false;
    view::GameView* view = view::createGameView(800, false, kMapSize, kMapSize);
    return view && view->terrain().reloadTerrainTypes();
}

bool ready = false;

}  // namespace

// The demo set is written before the first input, outside the inputs' time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ready = setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!ready) __builtin_trap();
    if (size < 2) return 0;
    const int set = data[0] % frontend::kTerrainSetCount;
    frontend::setMapRandomSeed(data[1]);
    std::vector<datakit::ArchiveEntrySource> entries;
    platform::ByteReader in(data + 2, size - 2);
    for (int n = 0; n < frontend::terrainSetPieceCount(set) && in.remaining() >= 2; ++n) {
        const size_t length = std::min<size_t>(in.u16(), in.remaining());
        datakit::ArchiveEntrySource entry;
        entry.name = std::string(frontend::terrainSetName(set)) + std::to_string(n) + ".GOM";
        entry.data.resize(length);
        in.bytes(entry.data.data(), length);
        entries.push_back(std::move(entry));
    }
    if (!datakit::writeArchive(folder + "/RandomData.xcr", entries)) return 0;

    world::WorldState world;
    world::setCurrentWorld(&world);
    world.startNewGame();
    view::GameView* view = view::gameView();
    if (world.objectPool() && world.grid().createMovementGrid(view, kMapSize, kMapSize)) {
        world::PathContext paths(world.grid());
        world::setUnitPathContext(&paths);
        world::FigureMap figures;
        figures.initFigureMap(kMapSize);
        world::setFigureMap(&figures);
        frontend::generateRandomMap(set, kMapSize, 0, 0, 0, true, true);
        figures.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setUnitPathContext(nullptr);
    }
    world::setCurrentWorld(nullptr);
    return 0;
}
