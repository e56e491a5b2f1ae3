#pragma once
// The demo set's scenario files, built as the scenario editor builds a map: a world in editor mode
// over the demo data (archives, terrain, game data), the map's sides, ground and objects placed
// through the scenario chunk reader, the header and trigger table filled, then the scenario
// writer. Besides those, a protected copy of one scenario and a scenario in the old form (header
// "SCNU", "SAIU", "SMAP", "ITSH", "EVSU"), which the writer never makes, put together byte by byte.
//
// In every demo scenario side s plays race s % 2 (0 the humans, 1 the dwarves).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive_manager.h"
#include "world/figures/figure_map.h"

namespace net {
class NetSession;
}

namespace datakit {

// The scenarios, as base names in their folders of the demo set.
inline constexpr const char* kTutorialScenarioFile = "Tutorial\\Tutorial.scn";
inline constexpr const char* kTutorialTitle = "Tutorial";
// The demo map (demo_scenario_writer.h) as a two-player scenario; in a one-player room the
// player takes side 0 and a computer side 1.
inline constexpr const char* kTwoRiversTitle = "Two Rivers";
// Six sides on 192 x 192 tiles, a keep at each start.
inline constexpr const char* kSixCrownsTitle = "Six Crowns";
inline constexpr int kSixCrownsSize = 192;
// Two computer sides on 64 x 64 tiles, each with workers, a keep, gold works beside a gold site, a
// barracks, towers and the personality "Aggressive.ai"; the player seats 0
// and 3 have start tiles but nothing on the map, so that they stay out of the fight.
inline constexpr const char* kTwinMarchesTitle = "Twin Marches";
inline constexpr int kTwinMarchesSize = 64;
inline constexpr int kTwinMarchesComputerSides[] = {1, 2};
// Two Rivers under its own title, stored protected.
inline constexpr const char* kSealedRiversTitle = "Sealed Rivers";
// The old-form fixture: the demo map's ground with a few objects and one trigger.
inline constexpr const char* kOldFordTitle = "Old Ford";

// The start tiles of Six Crowns' sides 0-5.
struct DemoStart {
    int x, y;
};
const std::vector<DemoStart>& sixCrownsStarts();

// The editor's world over the demo set in the working folder: its terrain, side, feature and
// effect archives, the item table, side s playing race s % 2, a local session of one player, and
// the world records as the editor makes them (`createWorld` in editor mode: the game view at the
// map's size, the game data, the world, the path tables and the figure map). Every process-wide
// slot it fills it empties on close, so that one process can build map after map; it refuses to
// open while a game's world exists.
class DemoEditorWorld {
public:
    DemoEditorWorld();
    ~DemoEditorWorld();
    DemoEditorWorld(const DemoEditorWorld&) = delete;
    DemoEditorWorld& operator=(const DemoEditorWorld&) = delete;

    // False with a reason (what was set up stays until close).
    bool open(int width, int height, std::string& error);
    // Places a stream of scenario chunks ("SIDH" first, "ENDX" last) as the editor reads a map,
    // then creates the objects they asked for.
    bool placeChunks(const std::vector<uint8_t>& chunks, std::string& error);
    // After a load through the scenario reader: creates the objects its chunks asked for.
    void createRequestedObjects();
    void close();

    world::FigureMap& figures() { return *figures_; }

private:
    std::unique_ptr<core::ArchiveManager> archives_;
    std::unique_ptr<net::NetSession> session_;
    // What the program's slots held before the world was opened.
    core::ArchiveManager* previousArchives_ = nullptr;
    net::NetSession* previousSession_ = nullptr;
    net::NetSession* previousActiveSession_ = nullptr;
    // The rest of the program's game slots (command handlers, executor, world, figure map, path
    // tables, view, control and set-up state, game clock), put back on closing.
    struct ProgramSlots;
    std::unique_ptr<ProgramSlots> slots_;
    world::FigureMap* figures_ = nullptr;
    bool open_ = false;
};

// The protected form of a scenario file's bytes: "ZQ2A", the check value, the bytes inverted.
std::vector<uint8_t> protectedScenarioBytes(const std::vector<uint8_t>& plain);
// The check value of a protected file's bytes (offset 4 holds it in a sound file).
uint32_t protectedCheckValue(const std::vector<uint8_t>& protectedBytes);
// The old-form fixture, whole.
std::vector<uint8_t> oldFormScenarioBytes();

// Writes every demo scenario into the demo set (the game data and archives must be written);
// runs in the set's folder and restores the working folder and the user folders after.
bool writeDemoScenarios(const std::string& folder);
// Seeds of the scenario file reader's fuzz target, from the scenarios of a written demo set.
void scenarioReaderSeeds(const std::string& root, const std::string& demo, bool& ok);

}  // namespace datakit
