// The random map's generation from the game start, its progress screen, and the furnishing of
// the map once the world exists: starts, flat and cleared start areas, the single trigger, and
// the host's buildings, sites and creatures.
#include <algorithm>
#include <cstring>

#include "campaign/trigger_table.h"
#include "campaign/unit_placement.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "frontend/random_map.h"
#include "frontend/random_map_internal.h"
#include "frontend/start_placement.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/creation_records.h"
#include "rules/type_code.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"
#include "ui/random_map_progress.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/terrain_types.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace frontend {

namespace {

// Runs a random map in two phases that share randomMapSettings. generateRandomMap records the
// request, opens the piece archive, shows the progress screen and has the pieces laid;
// finishRandomMap later picks the starts, flattens and clears the ground around them, refreshes
// minimap, grid and path data and, on the host, adds buildings, sites and creatures. The order in
// the second phase matters: the ground work reads the start positions just written to the player
// headers, and sites are marked in the grid only after it has been cleared. After a successful
// build the progress screen stays up until the second phase closes it.
constexpr int kBusyCursor = 5;
constexpr int kArrowCursor = 1;
constexpr int kFadeSteps = 6;
constexpr int kLoadingPicture = 486;
constexpr int kProgressGraphic = 572;
constexpr int kStartClearTiles = 20;     // cleared to each side of a start
constexpr int kFlatAreaBlocks = 5;       // flattened blocks across a start area
constexpr int kCreatureTries = 20;
constexpr int kCreatureCheckTiles = 8;   // the water test's distance
constexpr int kWaterKind = 3;
constexpr int kCreatureTiles = 2;        // a group's mark in the grid
constexpr int kCreatureFootprint = 2;
constexpr int kPendingSiteWidth = 12, kPendingSiteHeight = 8, kPendingSiteLeft = 6;

// Rows follow the terrain set numbers, so their order must match the set table. Each of the six
// columns is equally likely to be drawn, and repeating a code raises its share: set 3 lists "ACCA"
// four times and so yields it in four draws out of six.
const char* const kCreatureCodeTable[kTerrainSetCount][kCreatureCodesPerSet] = {
    {"ACSH", "ACCO", "ACSH", "ACCO", "ACGO", "ACTU"}, {"ACSH", "ACCO", "ACSH", "ACCO", "ACGO", "ACGO"},
    {"ACSH", "ACCO", "ACSH", "ACCO", "ACGO", "ACTU"}, {"ACSH", "ACCO", "ACCA", "ACCA", "ACCA", "ACCA"},
    {"ACSH", "ACCO", "ACSH", "ACTU", "ACSH", "ACCO"}, {"ACSH", "ACCO", "ACSH", "ACCA", "ACCA", "ACCA"},
    {"ACTU", "ACTU", "ACTU", "ACTU", "ACTU", "ACTU"}, {"ACSH", "ACSE", "ACPE", "ACPE", "ACPE", "ACSE"},
    {"ACSH", "ACCO", "ACSH", "ACTU", "ACSE", "ACSE"}, {"ACSH", "ACCO", "ACTU", "ACTU", "ACTU", "ACTU"},
};

// Holds zeros until fillCreatureCodes has run, so creatureCode answers 0 before that, just as it
// does for an index out of range.
uint32_t creatureTable[kTerrainSetCount][kCreatureCodesPerSet] = {};

gfx::Display* display() { return core::appGlobals().display; }
ui::InterfaceManager* interface() { return core::appGlobals().interface; }

void openProgressScreen() {
    RandomMapSettings& s = randomMapSettings();
    gfx::Display* d = display();
    if (d) {
        // The limit has to be saved before the raise on the next line, since closeProgressScreen
        // writes this value back.
        s.savedCacheLimit = d->cacheBudget.load();
        d->cacheBudget += kGenerationCacheRaise;
    }
    ui::randomMapProgressScreenOpen() = true;
    if (ui::InterfaceManager* m = interface()) {
        m->openScreen(kProgressScreen, 0, 0, kProgressScreenDepth, &onProgressScreenEvent);
        const int labels[2] = {kProgressTitleLabel, kProgressNoteLabel};
        // String i of the group belongs to label i: 0 is the title, 1 the note. A string that is
        // not found becomes an empty text.
        for (int i = 0; i < 2; ++i) {
            m->setLabelAlignment(kProgressScreen, labels[i], 0, 1);
            const char* text = m->interfaceString(kProgressStringGroup, i);
            m->setLabelText(kProgressScreen, labels[i], 0, text ? text : "");
        }
    }
    if (d) {
        // The screen is put on the display before the build starts, because the build runs to its
        // end inside generateRandomMap and refreshes the display through keepScreenAlive.
        d->setLoadingScreen(false);
        d->invalidateScreen();
        d->presentTick();
        d->presentTick();
    }
}

// Closes screen 291 and gives the graphics cache its limit back.
void closeProgressScreen() {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kProgressScreen);
    // The flag is read before it is cleared because it tells whether openProgressScreen ran.
    // finishRandomMap calls this function even when no progress screen was opened, and the saved
    // limit would then be 0 or left from an earlier map.
    const bool wasOpen = ui::randomMapProgressScreenOpen();
    ui::randomMapProgressScreenOpen() = false;
    if (gfx::Display* d = display()) {
        d->unloadGraphic(kProgressGraphic);
        d->setCursorShape(kArrowCursor);
        if (wasOpen && !randomMapSettings().noProgressScreen) d->cacheBudget = randomMapSettings().savedCacheLimit;
    }
}

void chooseStarts() {
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        // Set for each active side, the neutral one included, although only sides below
        // kNeutralPlayerSide get a new position.
        header.randomStart = 1;
        if (side >= kNeutralPlayerSide) continue;
        const int32_t start = chooseStartPosition(side, true);
        if (start < 0) continue;  // no acceptable point: the side keeps its start
        // The position comes packed, x in the low 16 bits and y above them: 0x0040002A is x 42, y
        // 64. Negative values are reserved for "none" and were filtered out above.
        header.startX = start & 0xFFFF;
        header.startY = start >> 16;
    }
}

}  // namespace

void flattenStartAreas(view::GameView& view) {
    view::TerrainSystem& terrain = view.terrain();
    // Rounded up so that a partly covered last block counts: a width of 128 tiles gives 13 columns
    // of 10 tiles.
    const int columns = (view.mapWidth() + view::kBlockTiles - 1) / view::kBlockTiles;
    const int rows = (view.mapHeight() + view::kBlockTiles - 1) / view::kBlockTiles;
    auto lay = [&](int bx, int by, int16_t index) {
        // Only the upper bounds need a test, since the loops start at 0 or above. A big terrain
        // type in the last column or row would otherwise be laid past the map.
        if (bx < columns && by < rows) terrain.setMapBlock(bx * view::kBlockTiles, by * view::kBlockTiles, index);
    };
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        // The area begins 30 tiles before the start and is five blocks wide: a start at 64 covers
        // blocks 3 to 7, tiles 30 to 79. Near the map's origin it is moved inwards, not made
        // smaller, so a start at 12 covers blocks 0 to 4.
        const int firstX = std::max(header.startX - kPieceTiles, 0) / view::kBlockTiles;
        const int firstY = std::max(header.startY - kPieceTiles, 0) / view::kBlockTiles;
        for (int by = firstY; by < firstY + kFlatAreaBlocks && by < rows; ++by) {
            for (int bx = firstX; bx < firstX + kFlatAreaBlocks && bx < columns; ++bx) {
                const view::MapBlock* block = terrain.block(bx, by);
                // A big terrain type spans two by two blocks. Only its first quadrant is handled,
                // because the four lay calls below replace the whole group from there; starting
                // from another quadrant would spill onto neighbouring ground.
                if (!block || block->quadrant != 0) continue;
                const int16_t index = terrain.findTerrainType(block->code);
                // The index is tested first so that packParams is not asked about a type that was
                // not found.
                const view::TerrainPackParams* params = index >= 0 ? terrain.packParams(index) : nullptr;
                if (!params || !params->twelveCodes) continue;
                if (!std::all_of(std::begin(params->codes), std::end(params->codes),
                                 [&](int16_t c) { return c == params->codes[0]; }))
                    continue;
                const int16_t flat = terrain.findTerrainType(flatTerrainCode(block->code));
                if (flat < 0) continue;  // no flat variant: the block keeps its ground
                lay(bx, by, flat);
                lay(bx + 1, by, flat);
                lay(bx + 1, by + 1, flat);
                lay(bx, by + 1, flat);
            }
        }
    }
}

namespace {

void clearStartAreas(view::GameView& view, world::FigureMap& figures) {
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        const game::PlayerHeader& header = game::playerHeader(side);
        if (!header.active) continue;
        // Clamping moves the square instead of shrinking it: a start at x 10 clears tiles 0 to 39,
        // one at x 50 clears 30 to 69.
        const int left = std::max(header.startX - kStartClearTiles, 0);
        const int top = std::max(header.startY - kStartClearTiles, 0);
        for (int y = top; y < top + 2 * kStartClearTiles; ++y) {
            for (int x = left; x < left + 2 * kStartClearTiles; ++x) {
                world::Figure* figure = figures.figureAtTile(x, y);
                // Only features are removed; any other kind of figure found in the area stays.
                if (!figure || figure->type != world::kFeatureFigure) continue;
                figures.deleteFigure(figure);
                view.requestRedraw();
            }
        }
    }
}

void makeSingleTrigger() {
    campaign::TriggerTable& table = campaign::triggerTable();
    // Whatever triggers the table held before are dropped, so a random map runs with this one
    // entry alone.
    campaign::clearTriggerTable(table);
    campaign::Trigger& trigger = table.triggers[0];
    // The defaults go in first so that the assignments below override them.
    campaign::setDefaultTriggerHeader(trigger);
    trigger.code = 0;
    trigger.firedCount = 1;
    trigger.maximum = 1;
    trigger.conditional = 0;
    trigger.time = 0;
    trigger.areaX = -1;
    trigger.areaY = -1;
    trigger.done = 0;
    trigger.inUse = 1;
    for (campaign::TriggerAction& action : trigger.actions) action.inUse = 0;
    table.count = 1;
}

// The ground around the buildings still waiting to be created stays free of everything else.
void blockPendingBuildingSites(world::WorldState& world) {
    for (const world::PendingCreation& pending : world.pendingCreations().buildings) {
        net::CreateBuildingCommand c;
        // A payload that cannot be unpacked has no usable position and reserves nothing.
        if (!net::unpackCreateBuilding(pending.payload.data(), static_cast<uint32_t>(pending.payload.size()), c))
            continue;
        // Dividing by the tile size turns the building's position into tiles. The reserved
        // rectangle reaches six tiles to the left and starts at the building's own row: a building
        // at tile 50, 40 blocks columns 44 to 55 and rows 40 to 47.
        const int x = c.x / world::kTileWidth - kPendingSiteLeft, y = c.y / world::kTileHeight;
        world.grid().markGridRect(x, y, kPendingSiteWidth, kPendingSiteHeight);
    }
}

void placeCreatureGroups(world::WorldState& world, view::GameView& view) {
    const RandomMapSettings& s = randomMapSettings();
    // Leaves before any dice are rolled when no creatures were asked for.
    if (s.creatureGroups == 0) return;
    // The roll gives -2 to +2. This step runs on the host alone, so it draws through
    // core::rollDice and not through rollMapDice, whose sequence belongs to the map build.
    const int count = creatureGroupCount(s.creatureGroups, core::rollDice(1, 5, -3), s.mapSize);
    const int width = view.mapWidth(), height = view.mapHeight();
    // Keeps the side count of the position rolls below at 1 or more.
    if (width <= 4 || height <= 4) return;
    // The set is stored as the caller gave it, and an index outside the table would make
    // creatureCode answer 0.
    const int set = std::clamp<int>(s.terrainSet, 0, kTerrainSetCount - 1);
    for (int group = 0; group < count; ++group) {
        keepScreenAlive();
        // A group that finds no acceptable ground in 20 tries is given up, so fewer groups than
        // counted may appear.
        for (int attempt = 0; attempt < kCreatureTries; ++attempt) {
            // Keeps the draw off the map's border: on a width of 128 it lies between 3 and 126.
            const int x = core::rollDice(1, static_cast<int16_t>(width - 4), 2);
            const int y = core::rollDice(1, static_cast<int16_t>(height - 4), 2);
            int px = -1, py = -1;
            // The tile that placeUnit found, not the one drawn, is used from here on.
            if (!campaign::placeUnit(x, y, px, py, world::kMoveGround, kCreatureFootprint)) continue;
            const int checks[4][2] = {{px + kCreatureCheckTiles, py}, {px, py + kCreatureCheckTiles},
                                      {px - kCreatureCheckTiles, py}, {px, py - kCreatureCheckTiles}};
            int water = 0;
            // Looks at four points eight tiles away, one in each direction. Water at one of them
            // is accepted, at two or more the place is refused and another is drawn.
            for (const auto& c : checks) water += view.tileTerrainKind(c[0], c[1]) == kWaterKind ? 1 : 0;
            if (water >= 2) continue;
            net::CreateUnitRequest request;
            net::CreateUnitCommand& c = request.command;
            c.side = kNeutralPlayerSide;
            // The base of -1 turns the roll of 1 to 6 into a column of 0 to 5.
            c.code = creatureCode(set, core::rollDice(1, kCreatureCodesPerSet, -1));
            // Converts the tile back to a position and adds half a tile in each direction, so the
            // creature stands in the tile's middle.
            c.x = static_cast<int16_t>(px * world::kTileWidth + world::kTileWidth / 2);
            c.y = static_cast<int16_t>(py * world::kTileHeight + world::kTileHeight / 2);
            world::initUnitStats(kNeutralPlayerSide, c.code, c.stats);
            request.skipFill = true;
            net::sendCreateUnit(request);
            // The group's ground, on the map only.
            world.grid().markGridRect(px, py, std::min(kCreatureTiles, width - px), std::min(kCreatureTiles, height - py));
            // One creation request makes up a group, so the first success ends its tries.
            break;
        }
    }
}

}  // namespace

// Called from inside the long loops of the build and the creature placement, which would otherwise
// leave the display without a new frame; does nothing when there is no display.
void keepScreenAlive() {
    if (gfx::Display* d = display()) d->presentTick();
}

// A single static instance carries the choices from generateRandomMap over to finishRandomMap.
RandomMapSettings& randomMapSettings() {
    static RandomMapSettings settings;
    return settings;
}

int onProgressScreenEvent(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventTick) keepScreenAlive();
    return 1;
}

void fillCreatureCodes() {
    for (int set = 0; set < kTerrainSetCount; ++set)
        for (int i = 0; i < kCreatureCodesPerSet; ++i) creatureTable[set][i] = rules::makeTypeCode(kCreatureCodeTable[set][i]);
}

uint32_t creatureCode(int set, int index) {
    if (set < 0 || set >= kTerrainSetCount || index < 0 || index >= kCreatureCodesPerSet) return 0;
    return creatureTable[set][index];
}

int creatureGroupCount(int groups, int roll, int mapSize) {
    // Tested before the roll is added, since a roll of +2 would otherwise create groups on a map
    // that asked for none.
    if (groups == 0) return 0;
    // The roll is added before the size factor and so is scaled with it, and halves are cut off: 5
    // groups with a roll of +1 give 9 at size 128, while 4 with a roll of -1 give 7 at size 256.
    int count = groups + roll;
    switch (mapSize) {
        case 128: count = count * 3 / 2; break;
        case 192: count *= 2; break;
        case 256:
        case 320:
        case 384:
        case 512: count = count * 5 / 2; break;
        default: break;
    }
    return std::max(count, 0);
}

uint32_t flatTerrainCode(uint32_t code) {
    char letters[4];
    // The first letter sits in the lowest byte. A code spelled "GUa3" becomes "GJX0": the first
    // letter is kept, the second is swapped, and the last two are replaced whatever they were. A
    // second letter other than C or U stays.
    for (int i = 0; i < 4; ++i) letters[i] = static_cast<char>(code >> (8 * i) & 0xFF);
    if (letters[1] == 'C' || letters[1] == 'c') letters[1] = 'K';
    else if (letters[1] == 'U' || letters[1] == 'u') letters[1] = 'J';
    letters[2] = 'X';
    letters[3] = '0';
    uint32_t flat = 0;
    // The step through uint8_t matters where char is signed: a letter above 127 would be
    // sign-extended and set bits in the bytes above its own.
    for (int i = 0; i < 4; ++i) flat |= static_cast<uint32_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    return flat;
}

bool generateRandomMap(int terrainSet, int size, int temples, int creatureGroups, int resourceLevel,
                       bool noProgressScreen, bool noStartBuildings) {
    RandomMapSettings& s = randomMapSettings();
    s.terrainSet = static_cast<int16_t>(terrainSet);
    // Has to be stored before a progress screen can be closed, because closeProgressScreen reads
    // it when deciding about the cache limit.
    s.noProgressScreen = noProgressScreen;
    clearCurrentTerrainSetName();
    core::ArchiveManager* archives = core::appGlobals().archives;
    bool opened = false;
    if (archives) {
        archives->closeArchiveByName(kRandomDataArchive);  // a build that ended early left nothing open
        opened = archives->openArchive(kRandomDataArchive, false, false) >= 0;
    }
    if (gfx::Display* d = display()) d->setCursorShape(kBusyCursor);
    if (!noProgressScreen) openProgressScreen();
    // The size is only recorded here, for the creature count later. The build takes its dimensions
    // from the game view, so the world must already have the wanted size.
    s.mapSize = static_cast<int16_t>(size);
    s.creatureGroups = static_cast<int16_t>(creatureGroups);
    s.resourceLevel = static_cast<int16_t>(resourceLevel);
    s.temples = static_cast<int16_t>(temples);
    s.noStartBuildings = noStartBuildings;

    // Without an open archive the build is not tried at all, and the result is false.
    const bool built = opened && buildMapFromPieces(terrainSet);
    if (opened) archives->closeArchiveByName(kRandomDataArchive);
    if (!built && !noProgressScreen) closeProgressScreen();
    // Covers inactive sides too, and is done after a failed build as well.
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) game::playerHeader(side).randomStart = 1;
    return built;
}

bool finishRandomMap() {
    view::GameView* view = view::gameView();
    world::WorldState* world = world::currentWorld();
    world::FigureMap* figures = world::figureMap();
    // Comes first because flattening and clearing work around the positions it stores. A side for
    // which no point was found gets its old start treated instead.
    chooseStarts();
    if (view) flattenStartAreas(*view);
    if (view && figures) clearStartAreas(*view, *figures);

    // Drawn only now, since flattening and clearing have just changed the terrain and removed
    // features that an earlier picture would still show.
    view::drawMinimapTerrain(true, -1, -1, -1, -1);
    view::drawMinimapFeatureIcons();
    view::markMinimapDirty();
    if (world) {
        world->registry().remarkAllObjects();
        world->grid().clearGridObjects();
        world->grid().clearGridCounts();
    }
    if (world::PathContext* paths = world::unitPathContext()) {
        // The sector graph was made from the ground as it was before the start areas changed, so
        // it is discarded and the path grid marked stale.
        paths->sectors.freeSectorGraph();
        paths->invalidatePathGrid();
    }

    game::playerHeader(kNeutralPlayerSide).colour = game::kNeutralColour;
    if (world) world->registry().remarkAllObjects();
    makeSingleTrigger();
    // Must run before placeCreatureGroups, which would otherwise send creation requests with code
    // 0.
    fillCreatureCodes();

    // Everything above runs on each machine; what follows creates things and is left to the host,
    // which sends the creatures out as network commands.
    if (net::isHost() && world && view) {
        // Must follow the clearing of the grid above, which would wipe these marks, and precede
        // the placements below, which are to keep off the reserved ground.
        blockPendingBuildingSites(*world);
        const RandomMapSettings& s = randomMapSettings();
        if (!s.noStartBuildings) placeStartAreaBuildings();
        placeResourceSites(s.resourceLevel);
        placeExtraBuildings();
        placeTemples(s.temples);
        placeCreatureGroups(*world, *view);
    }

    if (gfx::Display* d = display()) {
        d->fadeScreenOut(kFadeSteps, false);
        d->showLoadingPicture(kLoadingPicture);
    }
    if (world) world->registry().remarkAllObjects();
    // Runs whether or not a progress screen was opened; the loading picture has been requested by
    // then, so it can take the screen's place.
    closeProgressScreen();
    return true;
}

}  // namespace frontend
