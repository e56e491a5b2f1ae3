// Feeds arbitrary scenario files to the scenario reader, in play (first byte even) or in the
// editor (odd), and to the readers of the header, side records, side settings and preview at
// their fixed places. The file stands in the user's scenario folder as "Fuzz.SCN"; a protected
// one is restored into the scratch temporary folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "campaign/trigger_table.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "fuzz_files.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

// Commands go nowhere: only the readers are under test.
class QuietServices : public world::UnitServices {
public:
    void sendCommand(uint16_t, const uint8_t*, uint32_t, bool) override {}
    void sendCommandToHost(uint16_t, const uint8_t*, uint32_t) override {}
};

// Asks the current view for its size on each call and keeps no copy; without a view the map counts
// as 0 by 0.
class MapPlacement : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
    int mapWidth() const override { return view::gameView() ? view::gameView()->mapWidth() : 0; }
    int mapHeight() const override { return view::gameView() ? view::gameView()->mapHeight() : 0; }
};

// Built once and kept for all inputs, so the folders, services and tables are set up a single
// time. The objects registered by pointer are static locals because they must outlive the
// constructor.
struct Setup {
    platform::MemoryFile memory;
    std::string scenarioPath;
    Setup() {
        static platform::ManualClock clock;
        platform::setClock(&clock);
        const std::string folder = fuzzfiles::scratchFolder("scenario-file").string();
        platform::setDocumentsFolderOverride(folder);
        platform::setTempFolderOverride(folder);
        // Runs after both overrides, so that the folders it sets up, and the scenario path taken
        // from them below, belong to the scratch folder.
        core::setupUserFolders(true);
        // The file starts empty. Each input later replaces its bytes, while the path linked below
        // stays the same.
        if (!memory.assign("", 0)) std::abort();
        scenarioPath = platform::resolvePath(std::string(core::scenarioFolder(1)) + "\\Fuzz.SCN");
        fuzzfiles::linkTo(memory, scenarioPath);
        static QuietServices services;
        world::setUnitServices(&services);
        static view::GameView view;
        view.setMapSize(64, 64);
        view::gameView() = &view;
        static MapPlacement placement;
        world::setFigureServices(&placement);
        static world::FigureMap figures;
        // The same 64 as the view's map size above, so figure map and view start out agreeing.
        figures.initFigureMap(64);
        world::setFigureMap(&figures);
        world::createWorldState();
        rules::TypeTables& tables = rules::typeTables();
        // Each code goes into the next free slot and raises the count by one: from a count of 0,
        // the three take slots 0 to 2 and leave 3. This appends, so it must run only once.
        for (const char* code : {"BHK0", "BRG1", "BQST"}) tables.buildings[tables.buildingCount++].code = rules::makeTypeCode(code);
        tables.armies[0].code = rules::makeTypeCode("AHFM");
        tables.armyCount = 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    // State outlives an input in this process, so the reset comes first; the sides, mode and host
    // flag set below would otherwise be at its mercy.
    game::resetGameSetup();
    for (int side : {0, 1}) game::playerHeader(side).active = 1;
    // The first byte's bits are independent. A value of 3 means the editor with play mode 0, true
    // as the loader's second argument, and a preview format with rgb555 off; 4 means play, false
    // and rgb555 on.
    game::gameMode() = (data[0] & 1) ? game::kEditor : game::kSinglePlayer;
    game::setPlayMode((data[0] & 1) ? 0 : 1);
    game::ownControlState().host = true;
    // The first byte is not part of the file, so a one-byte input gives an empty scenario.
    if (!setup.memory.assign(data + 1, size - 1)) std::abort();

    // The world is made again at the header's size in the editor, kept as it is in play.
    const int8_t result = frontend::loadScenario("Fuzz", (data[0] & 2) != 0, false);
    // A refused file is a normal outcome: any result from kScenarioDamaged up to 0 passes.
    if (result < frontend::kScenarioDamaged || result > 0) __builtin_trap();
    const campaign::TriggerTable& table = campaign::triggerTable();
    if (table.count < 0 || table.count > campaign::kTriggerCount) __builtin_trap();
    // Checked after failed loads too: entries below the count must be in use, whatever the loader
    // returned.
    for (int i = 0; i < table.count; ++i)
        if (table.triggers[i].inUse != 1) __builtin_trap();

    platform::File file;
    // These readers run even when the load above was refused, so they meet damaged files on their
    // own.
    if (file.open(setup.scenarioPath, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting)) {
        game::ScenarioHeader header;
        frontend::readScenarioHeader(file, header);
        std::vector<uint8_t> records(game::kSideRecordBytes);
        frontend::readScenarioPlayers(file, records.data());
        std::vector<uint8_t> settings(frontend::kScenarioSideSettingsBytes);
        frontend::readScenarioSideSettings(file, settings.data());
        std::vector<uint16_t> pixels(frontend::kPreviewPixels);
        // Every mask pixel starts out equal to the key set below. The format holds only a pointer
        // to this buffer, which must live until the preview is read.
        std::vector<uint16_t> mask(frontend::kPreviewPixels, 0xF81F);
        frontend::PreviewFormat format;
        format.rgb555 = (data[0] & 4) != 0;
        format.mask = mask.data();
        format.key = 0xF81F;
        frontend::readScenarioPreview(file, pixels.data(), format);
    }
    // The figure map is shared by all inputs, so figures placed by this one are released before
    // the next.
    if (world::FigureMap* figures = world::figureMap()) figures->releaseAllFigures();
    return 0;
}
