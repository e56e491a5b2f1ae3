// Feeds arbitrary chunk streams to the scenario chunk reader, as a loader hands them over: the
// first byte chooses play (even) or the editor (odd), the rest is read head by head from a file.
// The reader must leave the file at each body's end and never act on bytes it did not read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "fuzz_files.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/movement_grid.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

// Commands go nowhere: only the reader is under test.
class QuietServices : public world::UnitServices {
public:
    void sendCommand(uint16_t, const uint8_t*, uint32_t, bool) override {}
    void sendCommandToHost(uint16_t, const uint8_t*, uint32_t) override {}
};

// A 64 x 64 map with a view, so that the editor places its piles.
class MapPlacement : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
    int mapWidth() const override { return 64; }
    int mapHeight() const override { return 64; }
};

void setUp() {
    static platform::ManualClock clock;
    platform::setClock(&clock);
    static QuietServices services;
    world::setUnitServices(&services);
    static view::GameView view;
    view.setMapSize(64, 64);
    view::gameView() = &view;
    static MapPlacement placement;
    world::setFigureServices(&placement);
    static world::FigureMap figures;
    figures.initFigureMap(64);
    world::setFigureMap(&figures);
    rules::TypeTables& tables = rules::typeTables();
    for (const char* code : {"BHK0", "BRG1", "BQST"}) tables.buildings[tables.buildingCount++].code = rules::makeTypeCode(code);
    tables.armies[0].code = rules::makeTypeCode("AHFM");
    tables.armyCount = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    game::resetGameSetup();
    for (int side : {0, 1}) game::playerHeader(side).active = 1;
    game::gameMode() = (data[0] & 1) ? game::kEditor : game::kSinglePlayer;
    game::setPlayMode((data[0] & 1) ? 0 : 1);
    game::ownControlState().host = true;
    // One world for every input (a fresh pool each time would only churn the allocator): a new
    // game for each.
    static world::WorldState* world = [] {
        auto* made = new world::WorldState();
        made->grid().createMovementGrid(view::gameView(), 64, 64);
        return made;
    }();
    if (world::FigureMap* figures = world::figureMap()) figures->releaseAllFigures();
    world->startNewGame();
    world->grid().clearGridObjects();
    world::setCurrentWorld(world);

    static platform::MemoryFile memory;
    const std::string& path = fuzzfiles::asMemoryFile(memory, data + 1, size - 1);
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting)) std::abort();
    for (int chunk = 0; chunk < 4096; ++chunk) {
        uint8_t head[8];
        const int64_t start = file.seek(0, platform::SeekCurrent);
        if (file.read(head, 8) != 8) break;
        platform::ByteReader in(head, 8);
        const uint32_t tag = in.u32();
        const uint32_t chunkSize = in.u32();
        const int result = view::readScenarioChunks(tag, chunkSize, file);
        if (result < 0) break;
        // A chunk that was read leaves the file at the body's end.
        if (file.seek(0, platform::SeekCurrent) != start + static_cast<int64_t>(chunkSize)) __builtin_trap();
        if (tag == rules::makeTypeCode("ENDX")) break;
    }
    file.close();
    world::setCurrentWorld(nullptr);
    return 0;
}
