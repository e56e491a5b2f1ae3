#include "mapview/map_game.h"

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/file_helpers.h"
#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/game_command.h"
#include "net/net_session.h"
#include "net/world_command_handlers.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/item_table.h"
#include "rules/type_records.h"
#include "view/map_chunks.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/save_chunk.h"
#include "world/unit_services.h"
#include "world/world_state.h"

#include <cstdio>
#include <vector>

namespace mapview {

namespace {

constexpr int32_t kSpriteBudget = 64 << 20;
constexpr uint32_t kMapTag = world::chunkTag("MAPH");
constexpr uint32_t kEndTag = world::chunkTag("ENDX");

// The tag as its four letters, unprintable bytes as '?'.
std::string tagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

// Empties the rule tables and the sprite set that a load of the game data fills.
void clearGameData() {
    rules::freeArmyTables();
    rules::freeBuildingTables();
    rules::freeDisplayNames();
    rules::freeHelpTexts();
    gfx::releaseMainSpriteSet();
    rules::itemTable().clearItemTable();
    game::resetGameRulesState();
    rules::TypeTables& tables = rules::typeTables();
    tables.armyCount = tables.buildingCount = tables.featureCount = 0;
}

}  // namespace

bool openPackArchives(core::ArchiveManager& archives, const char* folder, std::string& error) {
    std::vector<std::string> names;
    const std::string pattern = std::string(folder) + "\\*.xcr";
    for (const char* name = core::findFirstFile(pattern.c_str()); name; name = core::findNextFile()) names.push_back(name);
    core::findClose();
    for (const std::string& name : names) {
        const std::string path = std::string(folder) + "\\" + name;
        if (archives.openArchive(path.c_str(), false, true) < 0) {
            error = "cannot open the archive " + path;
            return false;
        }
    }
    if (names.empty()) error = std::string("no archive in ") + folder + " (is this the demo data folder?)";
    return !names.empty();
}

MapGame::MapGame() = default;
MapGame::~MapGame() { close(); }

bool MapGame::open(core::ArchiveManager& archives, int width, int height, bool fog, std::string& error) {
    close();
    open_ = true;
    return setUpGameData(archives, error) && setUpWorld(width, height, fog, error);
}

bool MapGame::setUpGameData(core::ArchiveManager& archives, std::string& error) {
    for (const char* folder : {"Assets\\Features", "Assets\\Sides", "Assets\\Effects"})
        if (!openPackArchives(archives, folder, error)) return false;

    // A single-player game: side 0 for this machine, side 1 for the computer, both active (the
    // rule tables go first: emptying them also resets the game set-up).
    clearGameData();
    game::gameMode() = game::kSinglePlayer;
    game::localPlayer() = kLocalSide;
    game::playerSideTable().sideOfPlayer[0] = kLocalSide;
    game::playerSideTable().localPlayerNumber = 0;
    const int16_t races[] = {kLocalRace, kComputerRace};
    for (int side : {kLocalSide, kComputerSide}) {
        game::PlayerHeader& header = game::playerHeader(side);
        header.active = 1;
        header.race = races[side];
        header.colour = static_cast<int16_t>(side);
        game::playerRace(side) = races[side];
        game::playerActive(side) = 1;
    }

    if (!rules::loadItems()) {
        error = "the item table did not load";
        return false;
    }
    return true;
}

bool MapGame::setUpWorld(int width, int height, bool fog, std::string& error) {
    // The session of a local game: one player, this machine the host; every command runs here.
    session_ = std::make_unique<net::NetSession>();
    session_->initNetSession(nullptr, true);
    core::appGlobals().session = session_.get();
    net::setActiveSession(session_.get());
    game::ControlState& control = game::controlState();
    control.localSide = kLocalSide;
    control.computerSideFlags.fill(0);
    control.computerSideFlags[kComputerSide] = 1;
    net::clearCommandHandlers();
    net::registerWorldCommandHandlers();

    game::GameOptions& options = game::gameOptions();
    options.fogOfWar = fog ? 1 : 0;
    options.hiddenMap = fog ? 1 : 0;
    options.buildLevel = 5;  // every level may be built and recruited
    if (!frontend::createWorld(width, height, 1)) {
        error = "the world could not be made (terrain packs, game data or movement grid)";
        return false;
    }
    // The viewer's own frame budget for the sprites, whatever the machine's memory.
    gfx::mainSpriteSet().setMemoryBudget(kSpriteBudget);
    figures_ = world::figureMap();
    // The path tables units plan with, over the ground the view holds now.
    if (world::PathContext* paths = frontend::worldPathContext()) paths->rebuildPathGrid();
    core::setGameClock(0);
    game::worldRunning() = 1;
    return true;
}

bool MapGame::loadMap(const char* path, std::string& error) {
    if (!open_ || !world::currentWorld()) {
        error = "no game to load the map into";
        return false;
    }
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting)) {
        error = std::string("cannot open the map ") + path;
        return false;
    }
    for (;;) {
        const int64_t at = file.seek(0, platform::SeekCurrent);
        uint8_t head[world::kChunkHeadSize];
        const int64_t got = file.read(head, sizeof head);
        if (got != static_cast<int64_t>(sizeof head)) {
            error = std::string("the map ") + path + " ends before its end mark";
            return false;
        }
        platform::ByteReader in(head, sizeof head);
        world::SaveChunk chunk;
        world::readChunkHead(in, chunk);
        if (view::readScenarioChunks(chunk.tag, chunk.size, file) != 0) {
            error = "the chunk " + tagText(chunk.tag) + " at byte " + std::to_string(at) + " of the map could not be read";
            return false;
        }
        // The ground is known now: the grid and the path tables take it from the new blocks.
        if (world::PathContext* paths = frontend::worldPathContext(); paths && chunk.tag == kMapTag) {
            paths->sectors.freeSectorGraph();
            paths->invalidatePathGrid();
        }
        if (chunk.tag == kEndTag) break;
    }
    // The units and buildings the chunks asked for wait in the world's lists until now.
    net::runPendingCreations();
    return true;
}

bool MapGame::loadScenario(const char* name, std::string& error) {
    if (!open_ || !world::currentWorld()) {
        error = "no game to load the scenario into";
        return false;
    }
    triggers_ = true;  // the reader fills the trigger table
    const int8_t result = frontend::loadScenario(name, false, false);
    if (result != 0) {
        error = std::string("the scenario ") + name + " could not be read (" + std::to_string(result) + ")";
        return false;
    }
    if (world::PathContext* paths = frontend::worldPathContext()) {
        paths->sectors.freeSectorGraph();
        paths->invalidatePathGrid();
    }
    net::runPendingCreations();
    // As the post-load set-up ends: the runtime made for a map start, switched on, its clock
    // anchored.
    if (!campaign::createTriggerRuntime()) {
        error = "the triggers could not be started";
        return false;
    }
    campaign::startTriggers();
    return true;
}

void MapGame::close() {
    if (!open_) return;
    open_ = false;
    if (triggers_) {
        campaign::freeTriggerRuntime();
        campaign::clearTriggerTable(campaign::triggerTable());
        triggers_ = false;
    }
    frontend::freeWorld();
    figures_ = nullptr;
    net::clearCommandHandlers();
    net::currentExecutor() = nullptr;
    if (net::activeSession() == session_.get()) net::setActiveSession(nullptr);
    if (core::appGlobals().session == session_.get()) core::appGlobals().session = nullptr;
    session_.reset();
    clearGameData();
    game::worldRunning() = 0;
    core::resetGameClock();
}

}  // namespace mapview
