/*
 * Scenario files are made by placing chunk streams in a temporary editor world and letting the
 * game's own writer save it. writeDemoScenarios enters the output folder and hands each map's
 * stream and header to buildScenario, which opens a DemoEditorWorld, places the chunks, fills the
 * triggers and writes the file. That world occupies the program's global slots, so opening it
 * records their contents and closing it puts them back. The sealed file is re-encoded from a
 * finished one and the old-form file is put together byte by byte, so both bypass the writer's
 * usual form.
 */
#include "datakit/demo_scenarios.h"

#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/file_helpers.h"
#include "core/game_clock.h"
#include "core/user_folders.h"
#include "datakit/building_record_writer.h"
#include "datakit/conversation_scenario.h"
#include "datakit/demo_game_data.h"
#include "datakit/demo_map_layout.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/ai_settings_writer.h"
#include "datakit/demo_triggers.h"
#include "datakit/feature_record_writer.h"
#include "datakit/scenario_chunk_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/scenario_file.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "game/scenario_header.h"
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
#include "view/game_view.h"
#include "view/map_chunks.h"
#include "game/scenario_side_settings.h"
#include "view/view_services.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/save_chunk.h"
#include "world/unit_services.h"
#include "world/world_state.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace datakit {

namespace {

constexpr int kNeutral = 6;
constexpr int kSideCount = 6;
constexpr int32_t kSpriteBudget = 64 << 20;

// ---- the world the maps are built in

void clearGameData() {
    // Runs before a world loads its data and again when it closes, so that neither the program's
    // earlier tables nor this world's are mixed with what is loaded next.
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

// Opens every .xcr archive of the folder and stops at the first that fails; those already open
// stay with the manager, which close() releases. A folder without archives counts as a failure
// too, since the world cannot load from nothing.
bool openPacks(core::ArchiveManager& archives, const char* folder, std::string& error) {
    std::vector<std::string> names;
    const std::string pattern = std::string(folder) + "\\*.xcr";
    // The search calls take no handle and so share one search. The names are copied and the search
    // closed before any archive is opened, so that opening cannot disturb it.
    for (const char* name = core::findFirstFile(pattern.c_str()); name; name = core::findNextFile()) names.push_back(name);
    core::findClose();
    for (const std::string& name : names) {
        const std::string path = std::string(folder) + "\\" + name;
        if (archives.openArchive(path.c_str(), false, true) < 0) {
            error = "cannot open the archive " + path;
            return false;
        }
    }
    if (names.empty()) error = std::string("no archive in ") + folder;
    return !names.empty();
}

// ---- what the maps hold

game::PlayerHeader sideHeader(int side, bool active, int startX, int startY) {
    // Race follows parity, even sides 0 and odd sides 1, in step with keepOf and footmanOf. An
    // inactive side gets the start -1, -1 whatever tiles are passed.
    game::PlayerHeader h;
    h.active = active ? 1 : 0;
    h.race = static_cast<int16_t>(side % 2);
    h.colour = static_cast<int16_t>(side);
    h.aiLevel = game::kDefaultAiLevel;
    h.startX = active ? startX : -1;
    h.startY = active ? startY : -1;
    return h;
}

// The base for every map here: all sides are off, and a map then overwrites the headers of the
// sides that take part. The neutral side stays inactive and differs only in its colour.
std::vector<game::PlayerHeader> inactiveSides() {
    std::vector<game::PlayerHeader> sides;
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) sides.push_back(sideHeader(side, false, -1, -1));
    sides[kNeutral].colour = game::kNeutralColour;
    return sides;
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); }

std::vector<uint8_t> blocksChunk(const std::vector<DemoMapBlock>& layout, int columns, int rows) {
    std::vector<view::MapBlock> blocks;
    // The blocks keep the order of the list, so the layout must already be in the order
    // mapBlocksChunk takes.
    for (const DemoMapBlock& b : layout) blocks.push_back(mapBlockOf(b.code, b.quadrant));
    return mapBlocksChunk(blocks, columns, rows);
}

// Sides share two races by turns: side 4 gets "BHK0" and side 5 "BDK0".
const char* keepOf(int side) { return side % 2 == 0 ? "BHK0" : "BDK0"; }
const char* footmanOf(int side) { return side % 2 == 0 ? "AHFM" : "ADFM"; }

std::vector<uint8_t> keepChunk(int side, int tileX, int tileY) {
    return scenarioBuildingBytes(keepOf(side), tileX, tileY, demoBuildingStats(demoBuildingRow(keepOf(side)), side, 1000));
}

std::vector<uint8_t> unitChunk(const char* code, int side, int tileX, int tileY, int level) {
    return scenarioUnitBytes(code, side, tileX, tileY, demoUnitStats(code, side, level));
}

// The tutorial: side 0 against two computer sides on the demo map's ground, with side 1's miners
// for the tutorial's last step and a boulder for the feature actions (its triggers:
// demo_triggers.h). A hero defends the ground within 12 tiles of him on his own: the computer
// sides keep and start far to the east and south-east, and the miners stand beyond the reach of
// the player's hero and footmen, so that the fight starts when the player sends the footmen.
std::vector<uint8_t> tutorialChunks() {
    std::vector<game::PlayerHeader> sides = inactiveSides();
    // Each keep below stands two tiles left of and above its side's start: the start 52, 10 goes
    // with the keep at 50, 8. Move both together.
    const DemoStart starts[3] = {{7, 7}, {52, 10}, {52, 52}};
    for (int side = 0; side < 3; ++side) {
        sides[static_cast<size_t>(side)] = sideHeader(side, true, starts[side].x, starts[side].y);
        // Set after sideHeader, which puts the default level into the header it returns.
        sides[static_cast<size_t>(side)].aiLevel = 0;
    }
    // Setting 1 marks the player's seat and setting 2 a computer seat, so side 0 is played and
    // sides 1 and 2 are the computer's.
    sides[0].editorSetting1 = 1;
    sides[1].editorSetting2 = sides[2].editorSetting2 = 1;
    std::vector<uint8_t> bytes = sideRecordsChunk(sides);
    append(bytes, sideSettingsChunk({}));
    const DemoMapLayout& layout = demoMapLayout();
    append(bytes, blocksChunk(layout.blocks, layout.blockColumns, layout.blockRows));
    append(bytes, keepChunk(0, 5, 5));
    append(bytes, keepChunk(1, 50, 8));
    append(bytes, keepChunk(2, 50, 50));
    append(bytes, unitChunk("AHFM", 0, 4, 9, 1));
    append(bytes, unitChunk("AHFM", 0, 5, 9, 1));
    append(bytes, unitChunk("ADFM", 1, 48, 12, 1));
    append(bytes, unitChunk("AHFM", 2, 48, 52, 1));
    // The miners stand side by side, one tile apart, running right from kTutorialMinerX.
    for (int i = 0; i < kTutorialMiners; ++i)
        append(bytes, unitChunk(kTutorialMinerCode, 1, kTutorialMinerX + i, kTutorialMinerY, 1));
    append(bytes, scenarioFeatureBytes("FTR1", 2, 2));
    append(bytes, scenarioFeatureBytes(kTutorialFeatureCode, kTutorialFeatureX, kTutorialFeatureY));
    append(bytes, scenarioItemBytes(demoMapItem(9, 3, {1}), 0));
    append(bytes, endChunk());
    return bytes;
}

// The old-form fixture's one trigger: a welcome message after two seconds.
void fillWelcomeTrigger(campaign::TriggerTable& table) {
    // Clearing and defaults come first, as they would wipe the fields set below.
    campaign::clearTriggerTable(table);
    campaign::Trigger& welcome = table.triggers[0];
    campaign::setDefaultTriggerHeader(welcome);
    welcome.player = 0;
    welcome.condition = 0;  // timed
    welcome.value = 2;
    welcome.maximum = 1;
    welcome.inUse = 1;
    std::snprintf(welcome.name, sizeof welcome.name, "%s", "Welcome");
    campaign::TriggerAction& message = welcome.actions[0];
    message.inUse = 1;
    message.type = 21;  // a message window
    // Passing the text through "%s" keeps a percent sign in it from being read as a format, and a
    // text too long for the field is cut with its terminator kept.
    std::snprintf(message.text, sizeof message.text, "%s",
                  "Welcome, commander. Train your footmen and take the keeps of the two computer sides.");
    // The count must match the slots filled from the front, here one.
    table.count = 1;
}

const std::vector<DemoStart>& sixCrownsStartTiles() {
    // One list serves both the map builder and sixCrownsStarts, so callers see the very tiles the
    // keeps are placed by.
    static const std::vector<DemoStart> starts = {{20, 20}, {96, 16}, {172, 20}, {20, 172}, {96, 176}, {172, 172}};
    return starts;
}

std::vector<uint8_t> sixCrownsChunks() {
    std::vector<game::PlayerHeader> sides = inactiveSides();
    const std::vector<DemoStart>& starts = sixCrownsStartTiles();
    for (int side = 0; side < kSideCount; ++side)
        sides[static_cast<size_t>(side)] = sideHeader(side, true, starts[static_cast<size_t>(side)].x, starts[static_cast<size_t>(side)].y);
    std::vector<uint8_t> bytes = sideRecordsChunk(sides);
    append(bytes, sideSettingsChunk({}));
    // Blocks are ten tiles wide, so the size is rounded up to whole blocks: 192 tiles give 201 /
    // 10 = 20 blocks, where plain division would leave the last two columns of tiles without
    // ground.
    const int blocks = (kSixCrownsSize + 9) / 10;
    // These coordinates count blocks, not tiles: block 9, 9 begins at tile 90, 90.
    const std::vector<DemoTerrainPlacement> placements = {
        {9, 9, "TGW9"}, {10, 9, "TGW9"}, {9, 10, "TGW9"}, {10, 10, "TGW9"},  // the lake in the middle
        {4, 4, "TGH2"}, {14, 4, "TGH2"}, {4, 14, "TGH2"}, {14, 14, "TGH2"},  // four hills
        {9, 3, "TGF5"}, {9, 16, "TGF5"}, {2, 9, "TGS3"}, {17, 9, "TGR4"},
    };
    append(bytes, blocksChunk(demoMapBlocks(blocks, blocks, placements), blocks, blocks));
    for (int side = 0; side < kSideCount; ++side) {
        // Keep and footman lie on either side of the start tile: for the start 20, 20 the keep is
        // placed at 18, 18 and the footman at 22, 22, clear of each other.
        const DemoStart& s = starts[static_cast<size_t>(side)];
        append(bytes, keepChunk(side, s.x - 2, s.y - 2));
        append(bytes, unitChunk(footmanOf(side), side, s.x + 2, s.y + 2, 1));
    }
    for (const DemoStart& tree : {DemoStart{60, 60}, DemoStart{130, 62}, DemoStart{62, 130}, DemoStart{132, 128}})
        append(bytes, scenarioFeatureBytes("FTR2", tree.x, tree.y));
    append(bytes, scenarioItemBytes(demoMapItem(96, 80, {2, -2, 3}), 0));
    append(bytes, endChunk());
    return bytes;
}

// Twin Marches: the two computer sides' camps face each other across the middle of the map.
std::vector<uint8_t> twinMarchesChunks() {
    std::vector<game::PlayerHeader> sides = inactiveSides();
    // Starts are indexed by side. Sides 1 and 2 share row 32, 36 tiles apart. A side outside
    // kTwinMarchesComputerSides gets a start tile here but no camp from the loop below.
    const DemoStart starts[4] = {{4, 4}, {14, 32}, {50, 32}, {59, 59}};
    for (int side = 0; side < 4; ++side)
        sides[static_cast<size_t>(side)] = sideHeader(side, true, starts[side].x, starts[side].y);
    // One entry for each of the four sides, indexed by side. Only sides 1 and 2 name an AI file; 0
    // and 3 keep the defaults.
    std::vector<game::ScenarioSideSettings> settings(4);
    std::snprintf(settings[1].aiFile, sizeof settings[1].aiFile, "%s", kDemoAggressiveAiFile);
    std::snprintf(settings[2].aiFile, sizeof settings[2].aiFile, "%s", kDemoAggressiveAiFile);
    std::vector<uint8_t> bytes = sideRecordsChunk(sides);
    append(bytes, sideSettingsChunk(settings));
    const int blocks = (kTwinMarchesSize + 9) / 10;
    append(bytes, blocksChunk(demoMapBlocks(blocks, blocks, {{3, 3, "TGH2"}}), blocks, blocks));
    for (int side : kTwinMarchesComputerSides) {
        const DemoStart& s = starts[side];
        // Westward for the west camp, eastward for the east one.
        const int out = s.x < kTwinMarchesSize / 2 ? -1 : 1;
        // The letter completes the type codes below: side 1 has "D", so "B" + race + "BA" gives
        // "BDBA" and "BR" + race + "G" gives "BRDG".
        const std::string race = side % 2 == 0 ? "H" : "D";
        // A mine and the gold site by it yield gold (kind 0) for a long game.
        // Works yield their kind of resource for a long game; -1: none.
        const auto building = [&](const std::string& code, int owner, int x, int y, int kind) {
            world::BuildingStats stats = demoBuildingStats(demoBuildingRow(code), owner, 1000);
            // The kind is an index into both arrays, so -1 has to be kept out here; such a
            // building keeps the stats of its table row.
            if (kind >= 0) {
                stats.resourceLeft[kind] = 30000;
                stats.resourceRate[kind] = 4;
            }
            append(bytes, scenarioBuildingBytes(code, x, y, stats));
        };
        append(bytes, keepChunk(side, s.x - 2, s.y - 2));
        building("B" + race + "BA", side, s.x - 2, s.y + 5, -1);
        // Multiplying by out mirrors the camp. The west camp at x 14 has out -1 and puts this
        // building at 14 - 6 = 8; the east camp at x 50 puts it at 50 + 6 = 56. Both lie on the
        // side away from the enemy.
        building("BR" + race + "G", side, s.x + 6 * out, s.y - 9, 0);
        // The side's own quarry and sulphur pool for the other costs of its units and keeps.
        building("BRM1", side, s.x + 6 * out, s.y + 9, 1);
        building("BRS1", side, s.x + 1 * out, s.y + 12, 2);
        // The sign is turned round here, so this pair faces the enemy: x 19 for the west camp and
        // 45 for the east one, four tiles above and below the start row.
        building("B" + race + "TW", side, s.x + 5 * -out, s.y - 4, -1);
        building("B" + race + "TW", side, s.x + 5 * -out, s.y + 4, -1);
        // Owned by the neutral side, unlike the camp's other buildings, and placed four tiles
        // nearer the camp than the side's own gold building.
        building("BRG1", kNeutral, s.x + 2 * out, s.y - 10, 0);
        // Six units in a row: for the west camp tiles 16 to 21 of row 35. This offset is not
        // mirrored, so both camps have the row to the right of their start. The joined code string
        // lives until the call has returned, so its c_str() stays valid for it.
        for (int i = 0; i < 6; ++i) append(bytes, unitChunk(("A" + race + "WK").c_str(), side, s.x + 2 + i, s.y + 3, 1));
        append(bytes, unitChunk(footmanOf(side), side, s.x + 3, s.y + 5, 1));
    }
    append(bytes, endChunk());
    return bytes;
}

// ---- writing

std::string absoluteFolder(const std::string& folder) {
    // The path has to be absolute before BuildPlace changes the working folder, since a relative
    // one would then be looked up inside the output folder. If it cannot be resolved, the folder
    // is used as given.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(folder, ec);
    return ec ? folder : path.lexically_normal().string();
}

// The working folder, the user folders, the game mode and the set-up records of the build, put
// back on leaving.
class BuildPlace {
public:
    // The old values are copied in the initialiser list, before the body changes anything.
    explicit BuildPlace(const std::string& folder)
        : saved_(core::folderPaths()), mode_(game::gameMode()), setup_(game::gameSetupValues()) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        // The comma expression changes the folder and then yields whether that worked. If the old
        // folder could not be read, the change is not tried, because there would be no way back.
        entered_ = !ec && (std::filesystem::current_path(folder, ec), !ec);
        // With all three folders on the output folder, the temporary chunk file of placeChunks
        // lands there too. The packs are found through the working folder instead, by paths such
        // as "Assets\\Terrain".
        core::FolderPaths& paths = core::folderPaths();
        std::snprintf(paths.install, sizeof paths.install, "%s", folder.c_str());
        std::snprintf(paths.user, sizeof paths.user, "%s", folder.c_str());
        std::snprintf(paths.temp, sizeof paths.temp, "%s", folder.c_str());
    }
    ~BuildPlace() {
        core::folderPaths() = saved_;
        game::gameMode() = mode_;
        game::gameSetupValues() = setup_;
        std::error_code ec;
        // The folder is changed back only if it was changed; the other values are put back in
        // either case.
        if (entered_) std::filesystem::current_path(previous_, ec);
    }
    BuildPlace(const BuildPlace&) = delete;
    BuildPlace& operator=(const BuildPlace&) = delete;
    bool entered() const { return entered_; }

private:
    core::FolderPaths saved_;
    int16_t mode_;
    game::GameSetupValues setup_;
    std::filesystem::path previous_;
    bool entered_ = false;
};

// Builds one map in a fresh editor world and writes it under each title given (the header's
// other fields as given); false with a message on the error stream.
bool buildScenario(const std::vector<uint8_t>& chunks, int size, game::ScenarioHeader header,
                   const std::vector<const char*>& titles, void (*fillTriggers)(campaign::TriggerTable&) = nullptr) {
    // The header comes by value, since its title is rewritten for each file.
    std::string error;
    DemoEditorWorld world;
    // Placing is tried only in a world that opened. After a failure the loop below writes nothing,
    // but the clean-up at the end still runs.
    bool ok = world.open(size, size, error) && world.placeChunks(chunks, error);
    campaign::clearTriggerTable(campaign::triggerTable());
    // Triggers go into the program's global table, the only way to hand them on, as the writer
    // gets no table.
    if (fillTriggers) fillTriggers(campaign::triggerTable());
    for (const char* title : titles) {
        if (!ok) break;
        std::snprintf(header.title, sizeof header.title, "%s", title);
        // The writer takes only the header, so the map comes from the world now open; it must not
        // be closed before the last title. Success is exactly 1.
        if (frontend::writeScenario(header, false) != 1) {
            error = std::string("the scenario ") + title + " could not be written";
            ok = false;
        }
    }
    if (!ok) std::fprintf(stderr, "datakit: %s\n", error.c_str());
    world.close();
    // The trigger table and the side settings are not among the slots that close() puts back. They
    // are cleared by hand so that one map's triggers or AI files do not carry over into the next.
    campaign::clearTriggerTable(campaign::triggerTable());
    game::resetScenarioSideSettings();
    return ok;
}

game::ScenarioHeader newHeader(int players, const char* description) {
    game::ScenarioHeader header;
    // Width and height are not set here: maps written through the editor world are passed their
    // size separately, and the old-form file fills in its own.
    header.playerCount = players;
    std::snprintf(header.description, sizeof header.description, "%s", description);
    // As the editor leaves a new scenario.
    header.flag331 = header.flag332 = 1;
    header.options.buildLevel = 5;
    header.options.armyPoints = 10;
    return header;
}

std::string scenarioPath(const std::string& folder, const char* title) { return folder + "/Scenario/" + title + ".SCN"; }

bool protectFile(const std::string& path) {
    // The file is replaced in place, and nothing checks whether it is sealed already: a second
    // call would wrap the sealed bytes once more.
    std::vector<uint8_t> plain;
    if (!platform::readWholeFile(path, plain)) return false;
    const std::vector<uint8_t> sealed = protectedScenarioBytes(plain);
    return platform::writeFileAtomically(path, sealed.data(), sealed.size());
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    // Lowest byte first, over bytes that must already exist: 0x01020304 is stored as 04 03 02 01.
    // The vector is not grown.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes beyond the end count as zero, so the check value can be formed for a short file: 34 12
// alone reads as 0x1234.
uint32_t word32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        if (at + static_cast<size_t>(i) < bytes.size()) value |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return value;
}

}  // namespace

const std::vector<DemoStart>& sixCrownsStarts() { return sixCrownsStartTiles(); }

// ---- the editor world

struct DemoEditorWorld::ProgramSlots {
    // The member initialisers take the snapshot, so constructing the object is the act of saving
    // and has to come before open() changes anything. World, figure map, path context and view are
    // kept as pointers, not copies; the things they point to must outlive the editor world.
    // Nothing is put back by destruction alone: restore() has to be called.
    std::vector<net::CommandHandler> handlers = net::installedCommandHandlers();
    net::CommandExecutor executor = net::currentExecutor();
    world::WorldState* world = world::currentWorld();
    world::FigureMap* figures = world::figureMap();
    world::PathContext* paths = world::unitPathContext();
    view::GameView* view = view::gameView();
    game::ControlState control = game::controlState();
    game::PlayerSideTable sides = game::playerSideTable();
    game::GameSetupValues setup = game::gameSetupValues();
    game::GameStartValues start = game::gameStartValues();
    game::GameRulesValues rulesValues = game::gameRulesValues();
    int16_t mode = game::gameMode();
    uint8_t playMode = game::isPlayMode();
    core::GameClock clock = core::gameClock();

    void restore() const {
        net::restoreCommandHandlers(handlers);
        net::currentExecutor() = executor;
        world::setCurrentWorld(world);
        world::setFigureMap(figures);
        world::setUnitPathContext(paths);
        view::gameView() = view;
        game::controlState() = control;
        game::playerSideTable() = sides;
        game::gameSetupValues() = setup;
        game::gameStartValues() = start;
        game::gameRulesValues() = rulesValues;
        game::gameMode() = mode;
        game::setPlayMode(playMode);
        core::gameClock() = clock;
    }
};

DemoEditorWorld::DemoEditorWorld() = default;
// A world left open, also one whose opening failed half-way, is undone here.
DemoEditorWorld::~DemoEditorWorld() { close(); }

bool DemoEditorWorld::open(int width, int height, std::string& error) {
    // Reopening is allowed: an earlier world of this object is taken down first, and its slots are
    // put back before new ones are saved.
    close();
    // A new world replaces the game's world records; the slots would then point at freed ones.
    if (frontend::worldRecordsExist()) {
        error = "a game's world is in use";
        return false;
    }
    // Set before the first step that can fail. The failures below simply return, and close() then
    // undoes whatever part was done.
    open_ = true;
    slots_ = std::make_unique<ProgramSlots>();
    archives_ = std::make_unique<core::ArchiveManager>();
    if (!archives_->initArchiveManager()) {
        error = "cannot set up the archives";
        return false;
    }
    // These pointers are kept apart from ProgramSlots, because close() puts each back only if this
    // world's own object is still installed.
    previousArchives_ = core::appGlobals().archives;
    previousSession_ = core::appGlobals().session;
    previousActiveSession_ = net::activeSession();
    // The new manager is installed before the loading starts, since loadItems and createWorld are
    // not passed one.
    core::appGlobals().archives = archives_.get();
    // The paths are relative, so the working folder must be the demo set's root; BuildPlace sees
    // to that for writeDemoScenarios.
    for (const char* folder : {"Assets\\Terrain", "Assets\\Features", "Assets\\Sides", "Assets\\Effects"})
        if (!openPacks(*archives_, folder, error)) return false;

    // Old data is dropped only once the packs are open, so a missing folder is reported before the
    // program's tables are touched.
    clearGameData();
    game::gameMode() = game::kEditor;
    game::setPlayMode(0);
    game::localPlayer() = 0;
    game::playerSideTable().sideOfPlayer[0] = 0;
    game::playerSideTable().localPlayerNumber = 0;
    // Every side with its race while the game data loads; the map's side records decide which
    // take part.
    for (int side = 0; side < kSideCount; ++side) {
        game::PlayerHeader& header = game::playerHeader(side);
        header.active = 1;
        header.race = static_cast<int16_t>(side % 2);
        header.colour = static_cast<int16_t>(side);
        game::playerRace(side) = static_cast<int16_t>(side % 2);
        game::playerActive(side) = 1;
    }
    if (!rules::loadItems()) {
        error = "the item table did not load";
        return false;
    }
    session_ = std::make_unique<net::NetSession>();
    session_->initNetSession(nullptr, true);
    // The session is installed in both places that hold one. Objects of the map come into being
    // through commands pumped from it, so it has to exist before any chunk is placed.
    core::appGlobals().session = session_.get();
    net::setActiveSession(session_.get());
    game::ControlState& control = game::controlState();
    control.localSide = 0;
    control.computerSideFlags.fill(0);
    // The program's handlers are held in slots_, so the list can be emptied and filled with the
    // world commands alone.
    net::clearCommandHandlers();
    net::registerWorldCommandHandlers();

    // The editor's world as the editor makes it: its view, world effects, sprite set, game data,
    // figure map, world and path tables.
    if (!frontend::createWorld(width, height, 0)) {
        error = "the world could not be made for " + std::to_string(width) + " x " + std::to_string(height) +
                " tiles (terrain packs, game data or movement grid)";
        return false;
    }
    gfx::mainSpriteSet().setMemoryBudget(kSpriteBudget);
    figures_ = world::figureMap();
    if (world::PathContext* paths = frontend::worldPathContext()) paths->rebuildPathGrid();
    // The clock starts at zero after the loading, so the time that took does not enter the map.
    core::setGameClock(0);
    return true;
}

bool DemoEditorWorld::placeChunks(const std::vector<uint8_t>& chunks, std::string& error) {
    // Needs a successful open(). The second test catches an open() that failed before its world
    // was made, as open_ is already true by then.
    if (!open_ || !world::currentWorld()) {
        error = "no world to place the map in";
        return false;
    }
    // The reader takes its chunks from a file.
    const std::string path = std::string(core::tempFolder()) + "\\MapChunks.tmp";
    if (!platform::writeFileAtomically(path, chunks.data(), chunks.size())) {
        error = "cannot write " + path;
        return false;
    }
    platform::File file;
    bool ok = file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting);
    bool ended = false;
    // Each pass reads one head, and the chunk reader then takes the payload from the same file,
    // which leaves the position at the next head. The end chunk goes through the reader as well
    // before the loop stops, and bytes after it are not looked at.
    while (ok && !ended) {
        uint8_t head[world::kChunkHeadSize];
        // A head cut short leaves the loop with ended still false, so a stream that stops without
        // "ENDX" is reported as a failure. What its chunks placed up to then stays in the world
        // until close().
        if (file.read(head, sizeof head) != static_cast<int64_t>(sizeof head)) break;
        platform::ByteReader in(head, sizeof head);
        world::SaveChunk chunk;
        world::readChunkHead(in, chunk);
        // The chunk reader answers 0 for success.
        ok = view::readScenarioChunks(chunk.tag, chunk.size, file) == 0;
        ended = chunk.tag == world::chunkTag("ENDX");
    }
    // Closed before deletion, because Windows does not delete a file that is open without delete
    // sharing.
    file.close();
    platform::deleteFile(path);
    if (!ok || !ended) {
        error = "the map's chunks could not be placed";
        return false;
    }
    // open() built the path grid before this map's ground was placed. Sectors and grid are dropped
    // here so that no path is searched on the old ground.
    if (world::PathContext* paths = frontend::worldPathContext()) {
        paths->sectors.freeSectorGraph();
        paths->invalidatePathGrid();
    }
    // Comes after all chunks, so that the objects they asked for are made on the finished ground.
    createRequestedObjects();
    return true;
}

void DemoEditorWorld::createRequestedObjects() {
    // The order matters: pumping runs the queued commands, which can leave creations pending, and
    // the next call carries those out. The other way round, they would wait for a later call.
    if (session_) session_->pumpSession(net::executeCommand, 0);
    net::runPendingCreations();
}

void DemoEditorWorld::close() {
    // Makes a second call harmless, so the destructor and open() can call it without asking.
    if (!open_) return;
    open_ = false;
    // The world goes first, while the archives, session and game data it was made with still
    // exist.
    frontend::freeWorld();
    figures_ = nullptr;
    net::clearCommandHandlers();
    net::currentExecutor() = nullptr;
    // Put back only if this world's session is still the active one; a session installed by
    // someone else since then is left alone.
    if (net::activeSession() == session_.get()) net::setActiveSession(previousActiveSession_);
    if (core::appGlobals().session == session_.get()) core::appGlobals().session = previousSession_;
    session_.reset();
    clearGameData();
    game::resetGameSetup();
    game::gameMode() = game::kSinglePlayer;
    core::resetGameClock();
    // The global pointer is changed before the manager is destroyed, so it never points at a freed
    // one.
    if (core::appGlobals().archives == archives_.get()) core::appGlobals().archives = previousArchives_;
    archives_.reset();
    // Has to be last: the resets above write to the same slots. The game mode, for one, is set to
    // single player a few lines up and only here becomes the saved mode again.
    if (slots_) slots_->restore();
    slots_.reset();
}

// ---- protected and old-form files

uint32_t protectedCheckValue(const std::vector<uint8_t>& protectedBytes) {
    // The value starts as the payload's length, without the 8 bytes of head, and takes in 64 words
    // from byte 8 on, that is bytes 8 to 263. Later bytes count only through the length. The
    // head's own check field is not read, so it may hold anything while this runs.
    uint32_t value = protectedBytes.size() >= 8 ? static_cast<uint32_t>(protectedBytes.size() - 8) : 0;
    // The payload is stored inverted, so ~ gives back the plain word. Words past the end read as 0
    // and enter as 0xFFFFFFFF. For the plain bytes 01 00 00 00: 4 ^ 1 = 5, then 63 such words, an
    // odd number, turn it into 0xFFFFFFFA.
    for (size_t at = 8; at < 8 + 64 * 4; at += 4) value ^= ~word32(protectedBytes, at);
    return value;
}

std::vector<uint8_t> protectedScenarioBytes(const std::vector<uint8_t>& plain) {
    // The head is a four-byte mark and four bytes kept free for the check value. They must be
    // there from the start, because put32 only overwrites and the payload has to begin at byte 8.
    std::vector<uint8_t> bytes = {'Z', 'Q', '2', 'A', 0, 0, 0, 0};
    for (uint8_t b : plain) bytes.push_back(static_cast<uint8_t>(~b));
    // Computed from the inverted bytes, so it can only follow the loop.
    put32(bytes, 4, protectedCheckValue(bytes));
    return bytes;
}

std::vector<uint8_t> oldFormScenarioBytes() {
    const DemoMapLayout& layout = demoMapLayout();
    game::ScenarioHeader header = newHeader(2, "A ford held by two old keeps, from the time before the present file form.");
    // This file does not pass through the scenario writer, so the tag, size, format text, title
    // and map size are filled in by hand.
    header.tag = world::chunkTag("SCNU");
    header.size = game::kScenarioHeaderBytes;
    std::snprintf(header.format, sizeof header.format, "%s", game::kScenarioFormatText);
    std::snprintf(header.title, sizeof header.title, "%s", kOldFordTitle);
    header.width = layout.widthTiles;
    header.height = layout.heightTiles;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    game::writeScenarioHeader(out, header);

    std::vector<game::PlayerHeader> sides = inactiveSides();
    sides[0] = sideHeader(0, true, 7, 7);
    sides[1] = sideHeader(1, true, 20, 7);
    append(bytes, sideRecordsChunk(sides));
    // The old side settings carry the same six records under their own tag.
    std::vector<uint8_t> settings = sideSettingsChunk({});
    // A chunk begins with its tag, so overwriting the first four bytes renames it and leaves its
    // size and payload as they were.
    put32(settings, 0, world::chunkTag("SAIU"));
    append(bytes, settings);
    // The old preview: 128 x 128 pixels of 16 bits, a green field with a blue band.
    std::vector<uint8_t> preview;
    platform::ByteWriter pixels(preview);
    // Rows 56 to 71 are the band. In pixels of five bits a colour 0x001F is full blue and 0x03E0
    // full green; the whole picture takes 128 * 128 * 2 = 32768 bytes.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) pixels.u16(y >= 56 && y < 72 ? 0x001F : 0x03E0);
    append(bytes, chunkBytes("SMAP", preview));
    append(bytes, blocksChunk(layout.blocks, layout.blockColumns, layout.blockRows));
    append(bytes, keepChunk(0, 5, 5));
    append(bytes, keepChunk(1, 19, 5));
    std::vector<uint8_t> oldUnit = unitChunk("AHFM", 0, 4, 9, 1);
    // Only this unit gets the old tag; the next one keeps "ARMH", so the file holds both forms
    // side by side.
    put32(oldUnit, 0, world::chunkTag("ARMU"));
    append(bytes, oldUnit);
    append(bytes, unitChunk("ADFM", 1, 17, 11, 2));
    append(bytes, scenarioFeatureBytes("FTR1", 2, 2));
    // The item sets: all unused.
    append(bytes, chunkBytes("ITSH", std::vector<uint8_t>(128, 0xFF)));
    // A table of its own, so the program's global triggers are not touched.
    campaign::TriggerTable table;
    fillWelcomeTrigger(table);
    // Renamed after the filling, which would set the name back to "Welcome".
    std::snprintf(table.triggers[0].name, sizeof table.triggers[0].name, "%s", "Ford");
    std::vector<uint8_t> triggers;
    platform::ByteWriter tableOut(triggers);
    campaign::writeTriggerTable(tableOut, table);
    append(bytes, chunkBytes("EVSU", triggers));
    append(bytes, endChunk());
    return bytes;
}

// ---- the demo set's scenarios

bool writeDemoScenarios(const std::string& root) {
    const std::string folder = absoluteFolder(root);
    bool ok = platform::createFolder(folder + "/Scenario") && platform::createFolder(folder + "/Tutorial");
    if (!ok) return false;
    {
        // The block limits how long the folders and game state are switched; the steps after it
        // name their files by the full folder path and do not need it.
        BuildPlace place(folder);
        if (!place.entered()) return false;

        game::ScenarioHeader tutorial = newHeader(3, "Learn to lead an army against two computer sides.");
        tutorial.options.armyPoints = 0;
        // Once a map fails, the rest are skipped. The map's width is passed as its only size and
        // used for the height as well, so these maps have to be square.
        ok = ok && buildScenario(tutorialChunks(), demoMapLayout().widthTiles, tutorial, {kTutorialTitle}, fillTutorialTriggers);

        game::ScenarioHeader rivers = newHeader(2, "Humans and dwarves face each other across two rivers.");
        // One world saved under two titles, which gives the sealed file the same map as the open
        // one. This stream has the single-battle seats set, whereas the council map further down
        // is built from the same objects without them.
        ok = ok && buildScenario(demoMapBytes(true), demoMapLayout().widthTiles, rivers, {kTwoRiversTitle, kSealedRiversTitle});

        game::ScenarioHeader crowns = newHeader(kSideCount, "Six kingdoms round a lake; every crown for itself.");
        crowns.options.fogOfWar = 1;
        ok = ok && buildScenario(sixCrownsChunks(), kSixCrownsSize, crowns, {kSixCrownsTitle});

        game::ScenarioHeader marches = newHeader(4, "Two computer lords build, research and march on each other.");
        ok = ok && buildScenario(twinMarchesChunks(), kTwinMarchesSize, marches, {kTwinMarchesTitle});

        // The demo map again, with a conversation a second into the game.
        game::ScenarioHeader council = newHeader(2, "The lords of the ford hold council before the fighting.");
        council.options.armyPoints = 0;
        ok = ok && buildScenario(demoMapBytes(), demoMapLayout().widthTiles, council, {kConversationScenarioTitle},
                                 fillCouncilTriggers);
    }
    // The tutorial lives in its own folder.
    ok = ok && platform::renameFile(scenarioPath(folder, kTutorialTitle), folder + "/Tutorial/Tutorial.scn");
    // The writer has saved this title in plain form, and only now is it sealed.
    ok = ok && protectFile(scenarioPath(folder, kSealedRiversTitle));
    const std::vector<uint8_t> old = oldFormScenarioBytes();
    ok = ok && platform::writeFileAtomically(scenarioPath(folder, kOldFordTitle), old.data(), old.size());
    return ok;
}

void scenarioReaderSeeds(const std::string& root, const std::string& demo, bool& ok) {
    // These files must exist already, so writeDemoScenarios has to have run on the demo folder;
    // one that cannot be read turns ok false and ends the writing.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"tutorial", demo + "/Tutorial/Tutorial.scn"},
        {"two_rivers", scenarioPath(demo, kTwoRiversTitle)},
        {"six_crowns", scenarioPath(demo, kSixCrownsTitle)},
        {"sealed_rivers", scenarioPath(demo, kSealedRiversTitle)},
        {"old_ford", scenarioPath(demo, kOldFordTitle)},
        {"ford_council", scenarioPath(demo, kConversationScenarioTitle)},
        {"twin_marches", scenarioPath(demo, kTwinMarchesTitle)},
    };
    // The first byte chooses the reading: bit 0 the editor (else play), bit 1 the world made at
    // the header's size; the file follows.
    const std::string folder = root + "/scenario_file_fuzz";
    ok = ok && platform::createFolder(folder);
    for (const auto& [name, path] : files) {
        std::vector<uint8_t> file;
        ok = ok && platform::readWholeFile(path, file);
        // Two seeds come from each file, fourteen in all. Mode 3 has both bits set: the editor, in
        // a world made at the header's size.
        for (const auto& [mode, suffix] : {std::pair<uint8_t, const char*>{0, "_play"}, {3, "_editor"}}) {
            std::vector<uint8_t> bytes{mode};
            bytes.insert(bytes.end(), file.begin(), file.end());
            ok = ok && platform::writeFileAtomically(folder + "/" + name + suffix, bytes.data(), bytes.size());
        }
    }
}

}  // namespace datakit
