// The climate of the map in play: which ground its blocks show most, named for the terrain
// ambience and turned into the sound environment of the game.
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "frontend/start_placement.h"
#include "view/game_view.h"
#include "view/terrain_types.h"

namespace frontend {

namespace {

constexpr int kClimateNameBytes = 16;
constexpr int kBlockTiles = 10;
constexpr int kGroundKinds = 8;

// The ground a terrain code shows, by its second letter (0-7), or -1 when the code is not
// counted: only plain, flat and border ground (third letter X, F or B) counts.
int groundOfCode(uint32_t code) {
    const char third = static_cast<char>(std::toupper(static_cast<int>(code >> 16 & 0xFF)));
    if (third != 'X' && third != 'F' && third != 'B') return -1;
    switch (std::toupper(static_cast<int>(code >> 8 & 0xFF))) {
    case 'G': return 0;
    case 'D': return 1;
    case 'S': return 2;
    case 'I': return 3;
    case 'M': return 4;
    case 'W':
    case 'Y': return 5;
    case 'H': return 6;
    case 'E': return 7;
    default: return -1;
    }
}

// The first index of the largest of counts[0 .. n-1].
int largestOf(const std::array<int, kGroundKinds>& counts, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (counts[static_cast<size_t>(i)] > counts[static_cast<size_t>(best)]) best = i;
    return best;
}

void setClimateName(const char* name) {
    char* target = climateName();
    std::memset(target, 0, kClimateNameBytes);
    std::strncpy(target, name, kClimateNameBytes - 1);
}

}  // namespace

char* climateName() {
    static char name[kClimateNameBytes] = {};
    return name;
}

int16_t climateOfBlockCodes(std::span<const uint32_t> codes) {
    setClimateName("");
    std::array<int, kGroundKinds> counts{};
    for (uint32_t code : codes) {
        const int ground = groundOfCode(code);
        if (ground >= 0) ++counts[static_cast<size_t>(ground)];
    }
    const int environment = largestOf(counts, kGroundKinds);
    counts[0] += counts[6];
    counts[1] += counts[7];
    int climate = largestOf(counts, 6);
    if (climate == 5) {
        climate = largestOf(counts, 5);
        if (climate == 0) climate = 8;
    }
    switch (climate) {
    case 1: setClimateName("Prairie"); break;
    case 2: setClimateName("Desert"); break;
    case 3: setClimateName("Arctic"); break;
    case 8: setClimateName("Coast"); break;
    default: setClimateName("Plains"); break;
    }
    switch (environment) {
    case 0: return 4;
    case 6: return 2;
    case 7: return 1;
    default: return 0;
    }
}

int16_t climateOfMap() {
    std::vector<uint32_t> codes;
    if (const view::GameView* view = view::gameView()) {
        const view::TerrainSystem& terrain = view->terrain();
        for (int y = 0; y < view->mapHeight(); y += kBlockTiles)
            for (int x = 0; x < view->mapWidth(); x += kBlockTiles) codes.push_back(terrain.tileTerrainCode(x, y));
    }
    return climateOfBlockCodes(codes);
}

}  // namespace frontend
