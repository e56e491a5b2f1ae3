#pragma once
// The single-player local game the map viewer loads a map into: this machine hosts a one-player
// session and plays side 0, side 1 is a computer player, and side 6 is the neutral side. Before
// the map's chunks are read it sets up what a game needs: the sides', features' and effects'
// archives, the item table, the session with the world's command handlers, and the game's world
// as every game makes it (`createWorld`: the game view, the fog map as the game options say, the
// world effects, the sprite set, the game data, the figure map, the world and the path tables).
// Loading reads a file of framed chunks head by head and hands each body to the map chunk reader
// until "ENDX"; the creation commands the chunks sent run locally, and the world then creates what
// waits.
//
// Every process-wide slot it fills (the world records, the program's and the active session,
// the command handlers, the game set-up and rule tables) it empties again on close, so that a
// test process can load a map after another.
#include <cstdint>
#include <memory>
#include <string>

#include "core/archive_manager.h"
#include "world/figures/figure_map.h"

namespace net {
class NetSession;
}

namespace mapview {

// The sides of the demo game: the local player's and the computer player's, with their races.
constexpr int kLocalSide = 0, kComputerSide = 1;
constexpr int16_t kLocalRace = 0, kComputerRace = 1;

// Opens every archive of a pack folder ("Assets\Terrain" and the like), as the game's start-up
// does; false naming the first that fails, or saying that the folder holds none.
bool openPackArchives(core::ArchiveManager& archives, const char* folder, std::string& error);

class MapGame {
public:
    MapGame();
    ~MapGame();
    MapGame(const MapGame&) = delete;
    MapGame& operator=(const MapGame&) = delete;

    // Sets up the game on a map of width x height tiles, with the fog of war and the hidden map
    // or without both, opening the archives it needs into `archives` (the terrain packs must be
    // open); false with a reason in `error` (what was set up stays until close).
    bool open(core::ArchiveManager& archives, int width, int height, bool fog, std::string& error);
    // Reads the chunk file (a game path) into the world and the view, then creates the objects
    // it asked for; false with a reason when the file is missing, a chunk cannot be read or the
    // file ends before "ENDX".
    bool loadMap(const char* path, std::string& error);
    // Reads the scenario of a base name (the scenario folders) into the world as a game start
    // does -- its ground, objects and trigger table -- creates what it asked for and starts its
    // triggers; false with a reason when it is missing or damaged.
    bool loadScenario(const char* name, std::string& error);
    void close();

    bool isOpen() const { return open_; }
    // The world's figure map (the game's, also while the viewer does not draw it).
    world::FigureMap& figures() { return *figures_; }

private:
    bool setUpGameData(core::ArchiveManager& archives, std::string& error);
    bool setUpWorld(int width, int height, bool fog, std::string& error);

    std::unique_ptr<net::NetSession> session_;
    world::FigureMap* figures_ = nullptr;
    bool open_ = false;
    bool triggers_ = false;  // a scenario's trigger table and runtime, emptied on close
};

}  // namespace mapview
