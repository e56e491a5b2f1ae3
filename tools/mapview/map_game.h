#pragma once
// The single-player local game the map viewer loads a map into: this machine hosts a one-player
// session and plays side 0, side 1 is a computer player, and side 6 is the neutral side. Before
// the map's chunks are read it sets up what a game needs: the sides', features' and effects'
// archives, the world's sprite set, the game data, the session with the world's command
// handlers, the world (object pool, registry, movement grid), the path tables and the figure map. Loading reads a
// file of framed chunks head by head and hands each body to the map chunk reader until "ENDX";
// the creation commands the chunks sent run locally, and the world then creates what waits.
//
// Every process-wide slot it fills (the current world, the figure map, the program's and the
// active session, the command handlers, the game set-up and rule tables, the sprite set) it
// empties again on close, so that a test process can load a map after another.
#include <cstdint>
#include <memory>
#include <string>

#include "core/archive_manager.h"
#include "view/game_view.h"
#include "world/figures/figure_map.h"

namespace net {
class NetSession;
}
namespace world {
class PathContext;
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

    // Sets up the game on the view's map size, opening the archives it needs into `archives`;
    // false with a reason in `error` (what was set up stays until close).
    bool open(core::ArchiveManager& archives, view::GameView& view, std::string& error);
    // Reads the chunk file (a game path) into the world and the view, then creates the objects
    // it asked for; false with a reason when the file is missing, a chunk cannot be read or the
    // file ends before "ENDX".
    bool loadMap(const char* path, std::string& error);
    void close();

    bool isOpen() const { return open_; }
    world::FigureMap& figures() { return figures_; }

private:
    bool setUpGameData(core::ArchiveManager& archives, std::string& error);
    bool setUpWorld(std::string& error);

    view::GameView* view_ = nullptr;
    std::unique_ptr<net::NetSession> session_;
    std::unique_ptr<world::PathContext> paths_;
    world::FigureMap figures_;
    bool open_ = false;
};

}  // namespace mapview
