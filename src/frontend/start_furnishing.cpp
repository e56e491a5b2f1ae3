// The furnishing of a random map, run by the host once the sides have their starts: towers near
// each start, resource sites near each start and scattered over the map, the quest buildings
// and the neutral temples, each created through the building creation command.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/dice.h"
#include "core/revision.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "frontend/start_placement.h"
#include "game/game_setup.h"
#include "net/creation_commands.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "world/building_stats.h"
#include "world/placement.h"
#include "world/world_state.h"

namespace frontend {

namespace {

using rules::TypeCode;

constexpr int kTowersPerSide = 3;
// The count runs over all three towers of a side, not over each one. If the first tower needs 5
// searches, only 2 are left for the other two.
constexpr int kTowerAttempts = 7;
// Shared in the same way by the four sites near one start, so a crowded start can end with fewer
// than four.
constexpr int kSiteAttempts = 16;
// Bounds the random search for an unused row or column, so that it ends even if the dice keep
// hitting used ones.
constexpr int kRowDraws = 1000;
constexpr int kTempleTries = 322;
constexpr int kToughTowerHitPoints = 750;
constexpr int kNoTowersVictoryCondition = 11;
// The earlier revision draws from the first 18 entries of `kTempleCodes` only, up to BLFM. Further
// codes belong at the end of the table, since an insertion among the first 18 would change that
// revision's choice.
constexpr int kEarlierTempleCodes = 18;

// A repeated code is drawn more often: BSFG stands here four times, so it has 4 chances in 27, or
// 4 in 18 under the earlier revision.
constexpr std::array<const char*, 27> kTempleCodes = {
    "BTCE", "BTIN", "BTDR", "BTEL", "BSFG", "BSFG", "BLHN", "BLGL", "BSBS", "BLBM", "BLGH", "BTCE", "BTIN", "BTDR",
    "BTEL", "BSFG", "BSFG", "BLFM", "BLTC", "BLWH", "BAWH", "BFOU", "BNOD", "BDDH", "BDLH", "BDNH", "BDDS"};

// Group t (0-2) by kind K (C, G, M, S).
constexpr const char* kResourceSiteCodes[3][4] = {
    {"BRC2", "BRG2", "BRM2", "BRS2"}, {"BRC1", "BRG1", "BRM1", "BRS1"}, {"BRC0", "BRG0", "BRM0", "BRS0"}};

// The rows of the building type table that hold the three levels of the sites of each resource
// (0-3: G, M, S, C), and their stock and yield by level.
constexpr int kSiteRows[4] = {15, 42, 32, 48};
constexpr int16_t kSiteStock[3] = {3000, 8000, 15000};
constexpr int16_t kSiteYield[3] = {1, 2, 4};

// The scattered sites' groups, by a die of five.
constexpr int kScatteredGroups[5] = {0, 0, 1, 1, 2};

// Rolls `count` dice of `sides` and adds `base`, so roll(1, n, -1) gives an index from 0 to n - 1.
// Count and sides are narrowed to 16 bits.
int16_t roll(int count, int sides, int base) {
    return static_cast<int16_t>(core::rollDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), base));
}

world::MovementGrid* liveGrid() {
    world::WorldState* world = world::currentWorld();
    if (!world || !world->grid().created) return nullptr;
    return &world->grid();
}

// The site the building search finds for the code in the w x h rectangle from (x0, y0), near
// (x, y); false when there is none.
bool findSite(const world::MovementGrid& grid, TypeCode code, int x0, int y0, int size, int x, int y, int& siteX,
              int& siteY) {
    const world::PackedTile site = world::findBuildingSite(grid, code, x0, y0, size, size,
                                                          world::packTile(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                                                          nullptr);
    // Both coordinates are written even when the search fails, so callers may use them only after
    // a true result.
    siteX = world::packedTileX(site);
    siteY = world::packedTileY(site);
    return site != world::kNoTile && siteX >= 0 && siteY >= 0;
}

// A resource site's stock, yield and level by its row of the building type table.
void applySiteLevel(world::BuildingStats& stats) {
    // The row ranges of the four resources do not overlap, so at most one matches, and a tower or
    // temple row outside them leaves the stats alone. Row 43 is 1 past the M row 42: level 1,
    // stock 8000, yield 2 and `value78` 2.
    for (int resource = 0; resource < 4; ++resource) {
        const int level = stats.typeRow - kSiteRows[resource];
        if (level < 0 || level > 2) continue;
        stats.resourceLeft[resource] = kSiteStock[level];
        stats.resourceRate[resource] = kSiteYield[level];
        stats.value78 = static_cast<int16_t>(level + 1);
    }
}

bool heroLevelGame() {
    const int16_t mode = game::gameMode();
    return mode == game::kSinglePlayer || mode == game::kMultiplayer;
}

}  // namespace

// The factor is in tenths to stay in whole numbers: 5 halves the number of sites and 20 doubles
// it. A width not listed counts like 192.
int resourceSiteFactorTenths(int mapWidth) {
    switch (mapWidth) {
    case 64: return 5;
    case 128: return 7;
    case 192: return 10;
    case 256: return 12;
    case 320: return 14;
    case 384: return 16;
    case 448: return 18;
    case 512: return 20;
    default: return 10;
    }
}

TypeCode towerCodeByRace(int race) { return net::towerCodeOfRace(race); }

std::span<const char* const> templeCodes() {
    const size_t count = core::revision().id == core::RevisionId::Earlier ? kEarlierTempleCodes : kTempleCodes.size();
    return {kTempleCodes.data(), count};
}

// Returns 0 for a group or kind out of range. The digit in the code runs against the group: group
// 0 gives the codes ending in 2, group 2 those ending in 0.
TypeCode resourceSiteCode(int group, int kind) {
    if (group < 0 || group > 2 || kind < 0 || kind > 3) return 0;
    return rules::makeTypeCode(kResourceSiteCodes[group][kind]);
}

// Builds the complete stats here and sends them with the creation command. False means only that
// no stats could be made for the type; true means that the command was sent. `strengthen` is for
// the towers at the starts.
bool placeBuilding(TypeCode type, int side, int x, int y, bool strengthen) {
    world::BuildingStats stats;
    if (!world::initBuildingStats(game::kNeutralSide, type, stats)) return false;
    stats.player = static_cast<int16_t>(side);
    if (strengthen) {
        bool changed = false;
        // This step sets fire rate and hit points outright, so it must come before the hero
        // level's additions, which it would otherwise wipe out. With both at level 57, the fire
        // rate class is 3 + 1 = 4 and the hit points are 750 + 570 = 1320.
        if (core::advancedOptions().thoughTowers) {
            stats.fireRateClass = 3;
            stats.baseCombat = static_cast<int16_t>(stats.baseCombat * 2);
            stats.maxHp = stats.hp = kToughTowerHitPoints;
            stats.attackValues[0] = static_cast<int16_t>(stats.attackValues[0] * 2);
            stats.attackValues[2] = static_cast<int16_t>(stats.attackValues[2] + 1);
            if (const rules::BuildingType* record = rules::findBuildingType(type)) {
                // Clearing the field and copying one byte less than its size keeps the name
                // terminated, even when the record's name is longer.
                std::memset(stats.customName, 0, sizeof stats.customName);
                std::strncpy(stats.customName, record->name, sizeof stats.customName - 1);
            }
            changed = true;
        }
        if (heroLevelGame()) {
            const int level = net::highestHumanHeroLevel();
            stats.fireRateClass = static_cast<int16_t>(stats.fireRateClass + level / 50);
            stats.baseCombat = static_cast<int16_t>(stats.baseCombat + level / 10);
            stats.maxHp = static_cast<int16_t>(stats.maxHp + 10 * level);
            stats.hp = static_cast<int16_t>(stats.hp + 10 * level);
            stats.attackValues[0] = static_cast<int16_t>(stats.attackValues[0] + level / 5);
            changed = true;
        }
        // Set only if a value was really altered; a tower with neither the option nor a hero level
        // game keeps its plain type values.
        if (changed) stats.customStats = 1;
    }
    applySiteLevel(stats);

    net::CreateBuildingRequest request;
    request.code = type;
    request.side = side;
    // The command takes pixels while the searches work in tiles, so the tile is turned into the
    // pixel at its centre.
    int px = 0, py = 0;
    view::GameView::tileCentrePixel(x, y, px, py);
    request.x = static_cast<int16_t>(px);
    request.y = static_cast<int16_t>(py);
    request.stats = stats;
    request.noFill = true;  // the block carries the site's stock and the strengthening
    net::sendCreateBuilding(request);
    if (world::MovementGrid* grid = liveGrid()) grid->markGridRect(x - 6, y, 12, 8);
    return true;
}

void placeStartAreaBuildings() {
    if (game::gameMode() == game::kTutorial || game::gameOptions().victoryCondition == kNoTowersVictoryCondition) return;
    const world::MovementGrid* grid = liveGrid();
    if (!grid) return;
    const int w = grid->width, h = grid->height, centre = w / 2;
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        const int sx = header.startX, sy = header.startY;
        const TypeCode type = towerCodeByRace(header.race);
        int attempts = 0;
        for (int tower = 0; tower < kTowersPerSide; ++tower) {
            while (attempts < kTowerAttempts) {
                ++attempts;
                roll(1, 2, 0);
                roll(1, 2, 0);
                // A start left of the centre column gets its towers to the right and the other way
                // round, so they stand on the side facing the middle of the map.
                const int signX = sx < centre ? 1 : -1;
                const int signY = sy < centre ? 1 : -1;
                // The reach grows with each attempt and with the tower's number. The first attempt
                // for the first tower gives 1 to 9, and the second die adds 2 to 4, so 3 to 13
                // tiles; a third tower on attempt 3 gets 5 to 37.
                const int outX = roll(1, attempts + 8, 0) * (tower + 1);
                const int x = std::clamp(sx + signX * (outX + roll(1, 3, 1)), 6, w - 6);
                const int outY = roll(1, attempts + 8, 0) * (tower + 1);
                const int y = std::clamp(sy + signY * (outY + roll(1, 3, 1)), 6, h - 6);
                int siteX = -1, siteY = -1;
                if (findSite(*grid, type, x - 12, y - 12, 24, x, y, siteX, siteY)) {
                    placeBuilding(type, side, siteX, siteY, true);
                    break;
                }
            }
        }
    }
}

// Returns 0 if there is no grid or the count comes to nothing, and otherwise 4, however many sites
// found room.
int placeResourceSites(int level) {
    const world::MovementGrid* grid = liveGrid();
    if (!grid) return 0;
    const int w = grid->width, h = grid->height;
    // Four players at level 0 give 4 + 2 = 6, and a width of 256 makes that 6 * 12 / 10 = 7. One
    // player at level 0 on a width of 64 gives 1 * 5 / 10 = 0, which also skips the sites near the
    // starts.
    int count = std::min<int>(game::playerCount(), 5) * (level + 1);
    if (level == 0) count += count / 2;
    count = count * resourceSiteFactorTenths(w) / 10;
    if (count <= 0) return 0;

    // Four sites, one of each kind, near every start.
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        int searched = roll(1, 4, -1);
        int attempts = 0;
        for (int kind = 0; kind < 4; ++kind) {
            while (attempts < kSiteAttempts) {
                ++attempts;
                const int signX = roll(1, 2, 0) == 1 ? 1 : -1;
                const int signY = roll(1, 2, 0) == 1 ? 1 : -1;
                // Two dice of 8 on the first attempt reach 2 to 16 tiles from the start; by the
                // sixteenth they have 38 sides and reach up to 76.
                const int spread = 2 * attempts + 6;
                const int x = std::clamp(header.startX + signX * roll(2, spread, 0), 6, w - 6);
                const int y = std::clamp(header.startY + signY * roll(2, spread, 0), 6, h - 6);
                int siteX = -1, siteY = -1;
                const bool found = findSite(*grid, resourceSiteCode(0, searched), x - 12, y - 12, 24, x, y, siteX, siteY);
                // The kind whose footprint is tested moves on with every attempt, found or not,
                // while the kind placed follows the outer loop, so the two can differ.
                searched = (searched + 1) % 4;
                if (found) {
                    placeBuilding(resourceSiteCode(0, kind), game::kNeutralSide, siteX, siteY, false);
                    break;
                }
            }
        }
    }

    // The scattered sites: per kind n of them, each in a row and a column of a n x n pattern of
    // cells that no other site of the kind took.
    const int spread = count / 3;
    // Each offset lies between -spread and +spread. A count of 7 gives a spread of 2 and a die of
    // 5 with base -3, so a kind gets 5 to 9 cells.
    int offsets[4] = {};
    if (spread > 0)
        for (int& offset : offsets) offset = roll(1, 2 * spread + 1, -(spread + 1));
    const int kindOffset[4] = {offsets[0], offsets[2], offsets[3], offsets[1]};
    for (int kind = 0; kind < 4; ++kind) {
        const int n = count + kindOffset[kind];
        if (n < 1) continue;
        const int cell = w / n;
        std::vector<uint8_t> rowUsed(static_cast<size_t>(n), 0), columnUsed(static_cast<size_t>(n), 0);
        auto drawFree = [n](const std::vector<uint8_t>& used) {
            for (int draw = 0; draw < kRowDraws; ++draw) {
                const int pick = roll(1, n, -1);
                if (pick >= 0 && pick < n && !used[static_cast<size_t>(pick)]) return pick;
            }
            return -1;
        };
        for (int i = 0; i < n; ++i) {
            const int row = drawFree(rowUsed);
            if (row < 0) break;
            const int column = drawFree(columnUsed);
            if (column < 0) break;
            // The point falls in the middle half of its cell, which keeps sites of neighbouring
            // cells apart. With a width of 256 and n = 7 a cell is 36 wide, and column 2 gives 72
            // + 9 + 0 to 17, so 81 to 98.
            const int x = std::clamp(column * cell + cell / 4 + roll(1, cell / 2, -1), 0, w - 1);
            const int y = std::clamp(row * cell + cell / 4 + roll(1, cell / 2, -1), 0, w - 1);
            int siteX = -1, siteY = -1;
            // The search tests the footprint of the kind's first group; the site placed is of the
            // group the die gives.
            if (findSite(*grid, resourceSiteCode(0, kind), x - 15, y - 15, 30, x, y, siteX, siteY)) {
                // Groups 0 and 1 each come up two times in five, group 2 once. The die is rolled
                // only after a site is found, so the later draws depend on the search results.
                const int group = kScatteredGroups[std::clamp<int>(roll(1, 5, -1), 0, 4)];
                placeBuilding(resourceSiteCode(group, kind), game::kNeutralSide, siteX, siteY, false);
            }
            // The row and column are used up even when no site was found. Each pass gets one try,
            // and a kind can end with fewer than n sites.
            rowUsed[static_cast<size_t>(row)] = 1;
            columnUsed[static_cast<size_t>(column)] = 1;
        }
    }
    return 4;
}

void placeExtraBuildings() {
    if (!game::gameOptions().quests) return;
    const world::MovementGrid* grid = liveGrid();
    if (!grid) return;
    const int w = grid->width;
    // One more or one fewer than the players, or exactly as many, but at least one: four players
    // give 3 to 5. The two codes alternate from BMSH, and each building gets a single search, so
    // some may be missing.
    const int count = std::max(1, game::playerCount() + roll(1, 3, -2));
    for (int i = 0; i < count; ++i) {
        const TypeCode code = rules::makeTypeCode(i % 2 == 0 ? "BMSH" : "BZMA");
        const int x = roll(1, w - 12, 6);
        const int y = roll(1, w - 12, 6);
        int siteX = -1, siteY = -1;
        if (findSite(*grid, code, x - 20, y - 20, 40, x, y, siteX, siteY))
            placeBuilding(code, game::kNeutralSide, siteX, siteY, false);
    }
}

void placeTemples(int count) {
    const world::MovementGrid* grid = liveGrid();
    if (count < 1 || !grid) return;
    const int w = grid->width;
    const std::span<const char* const> codes = templeCodes();
    for (int temple = 0; temple < count; ++temple) {
        // The code is drawn once per temple and kept through all its tries; a temple that finds no
        // site in 322 tries is left out.
        const int pick = roll(1, static_cast<int>(codes.size()), -1);
        const TypeCode code = rules::makeTypeCode(codes[static_cast<size_t>(std::clamp<int>(pick, 0, static_cast<int>(codes.size()) - 1))]);
        for (int attempt = 0; attempt < kTempleTries; ++attempt) {
            // The sum of two dice favours the middle, so temples gather there rather than at the
            // edges. A width of 64 gives 2 to 64, most often 33.
            const int x = roll(2, w / 2, 0);
            const int y = roll(2, w / 2, 0);
            int siteX = -1, siteY = -1;
            if (!findSite(*grid, code, x - 20, y - 20, 40, x, y, siteX, siteY)) continue;
            if (siteX >= w || siteY >= grid->height) continue;  // a site must lie on the map
            placeBuilding(code, game::kNeutralSide, siteX, siteY, false);
            break;
        }
    }
}

}  // namespace frontend
