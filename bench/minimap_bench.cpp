// The minimap's units and buildings layers on the largest map (512 tiles a side, size class 7):
// 1,000 units of six sides and 500 buildings (plain ones of footprints 1, 2 and 4, resource
// buildings and quest sites) spread over the figure map's rows, on a headless 800 x 600 display
// in 5-6-5. Each redraw copies the blank overlay into the layer and walks the figure map.
//
// The reference, timed batch by batch in the same run: one 32,768-byte memcpy plus as many plain
// 16-bit pixel writes as the layer's marks cover. ratio = layer / reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "datakit/catalogue_writer.h"
#include "frame_ratio.h"
#include "game/game_setup.h"
#include "gfx/display_fixture.h"
#include "rules/type_records.h"
#include "view/minimap.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

constexpr int kUnits = 1000;
constexpr int kBuildings = 500;
constexpr int kSizeClass = 7;  // 512 tiles
// This must match kSizeClass: tile columns wrap at kMapTiles, while openMinimap is given only the
// size class.
constexpr int kMapTiles = 512;

// Builds the graphics list so that graphic number n sits at index n - 1. Numbers that
// minimapGraphics does not supply get a 1 x 1 placeholder, which keeps the later ones in position.
datakit::CatalogueSource minimapCatalogue() {
    datakit::CatalogueSource catalogue;
    const std::vector<datakit::CatalogueGraphic> own = datakit::minimapGraphics("Pics.xcr");
    size_t next = 0;
    for (int number = 1; number <= view::kMinimapSmallIconSlot; ++number) {
        // The merge relies on ascending numbers in own: next moves only on a match, so an entry
        // out of order would turn itself and those after it into placeholders.
        if (next < own.size() && own[next].number == number) catalogue.graphics.push_back(own[next++]);
        else catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
    }
    return catalogue;
}

// Owns the world that the drawing code reaches through global pointers. Call open once per object,
// because the pixel totals only add up, and call close before destruction, even after a failed
// open, because no destructor clears the globals.
class Scene {
public:
    bool open(std::string& error) {
        if (!display_.open(minimapCatalogue(), datakit::minimapPictures(), platform::PixelFormat::Rgb565, 0, 1))
            return fail(error, "the display did not open");
        core::appGlobals().display = display_.display.get();
        world::resetGameServicesForTest();
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(world::kFigureMapRows);
        // The copy is taken before the building table is overwritten, so that close can put it
        // back. It stays null if the display fails to open, and close checks for that.
        savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::TypeTables& tables = rules::typeTables();
        tables.buildingCount = 0;
        for (const auto& [code, size] : {std::pair{"BONE", 1}, {"BTWO", 2}, {"BFOU", 4}}) {
            rules::BuildingType& type = tables.buildings[tables.buildingCount++];
            type = rules::BuildingType{};
            type.code = rules::makeTypeCode(code);
            type.footprint.width = type.footprint.height = static_cast<uint8_t>(size);
        }
        for (int side = 0; side < 6; ++side) game::playerHeader(side).colour = static_cast<int16_t>(side);

        world::ObjectPool& pool = *world_.objectPool();
        for (int i = 0; i < kUnits; ++i) {
            const auto side = static_cast<int16_t>(i % 6);
            world::Unit* unit = pool.spawnUnit(side, pool.spawnArmyFigure(), -1);
            if (!unit) return fail(error, "a unit could not be made");
            unit->stats.side = side;
            // The multiplier 131 is odd and so shares no factor with 512: columns repeat only
            // after 512 units. Unit 8, for example, lands in column 1048 % 512 = 24.
            place(*unit, (i * 131) % kMapTiles, (i * 197 + i / 7) % world::kFigureMapRows);
            unitPixels_ += 4;
        }
        static const char* const kCodes[] = {"BONE", "BTWO", "BFOU"};
        // Footprint squared, in the same order as kCodes; both are indexed by i % 3.
        static constexpr int kMarkPixels[] = {1, 4, 16};
        for (int i = 0; i < kBuildings; ++i) {
            const auto side = static_cast<int16_t>(i % 7);
            world::Building* building = pool.spawnBuilding(side, pool.spawnBuildingFigure(), -1);
            if (!building) return fail(error, "a building could not be made");
            building->stats.player = side;
            building->figure->code = rules::makeTypeCode(kCodes[i % 3]);
            // Buildings 0, 10, 20 and 30 take rates 0 to 3, then 40 starts again at 0. The quest
            // sites below are 1, 26, 51 and so on, which are never multiples of ten, so no
            // building gets both.
            if (i % 10 == 0) building->stats.resourceRate[i / 10 % 4] = 5;
            if (i % 25 == 1) building->questSite = 1;
            place(*building, (i * 89 + 7) % kMapTiles, (i * 53 + i / 5) % world::kFigureMapRows);
            // The condition covers both tests: either kind counts as 16 pixels whatever its
            // footprint, and the rest count by footprint.
            buildingPixels_ += building->producesResources() || building->isQuestSite() ? 16 : kMarkPixels[i % 3];
        }
        if (!view::openMinimap(kSizeClass, 0, 456)) return fail(error, "the minimap did not open");
        return true;
    }

    // Closes the minimap while the display and world are still registered, and empties the figure
    // map before detaching it. Also works on a scene whose open stopped early.
    void close() {
        view::closeMinimap();
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        if (savedTypes_) rules::typeTables() = *savedTypes_;
        game::resetGameSetup();
        core::appGlobals().display = nullptr;
    }

    int unitPixels() const { return unitPixels_; }
    int buildingPixels() const { return buildingPixels_; }

private:
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }
    // The insertion receives only the figure, so the tile has to be set before it.
    void place(world::GameObject& object, int x, int y) {
        object.figure->owner = &object;
        object.figure->tileX = static_cast<int16_t>(x);
        object.figure->tileY = static_cast<int16_t>(y);
        figures_.insertFigureInRow(object.figure);
    }

    gfxtest::DisplayHarness display_;
    world::WorldState world_;
    world::FigureMap figures_;
    std::unique_ptr<rules::TypeTables> savedTypes_;
    int unitPixels_ = 0;
    int buildingPixels_ = 0;
};

// The reference: the base copy and one plain write per pixel of the marks.
struct CopyAndWrites {
    // Both buffers hold 128 * 128 16-bit pixels, 32,768 bytes, which kMinimapLayerBytes must not
    // exceed.
    explicit CopyAndWrites(int writes) : count(writes), from(128 * 128, 0xF81F), to(128 * 128) {}
    void frame() {
        std::memcpy(to.data(), from.data(), view::kMinimapLayerBytes);
        // An odd step with a power-of-two mask visits each pixel once before repeating, up to
        // 16,384 writes. Write 443 wraps: 16,391 becomes 7.
        for (int i = 0; i < count; ++i) to[static_cast<size_t>((i * 37) & (128 * 128 - 1))] = static_cast<uint16_t>(i);
        // These two calls keep the compiler from dropping stores that nothing reads.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    int count;
    std::vector<uint16_t> from, to;
};

struct UnitsLayer {
    void frame() { benchmark::DoNotOptimize(view::drawMinimapUnits()); }
};
struct BuildingsLayer {
    void frame() { benchmark::DoNotOptimize(view::drawMinimapBuildings(false)); }
};

// Layer picks what is drawn and units picks only the reference's pixel count, so the two must name
// the same layer or the ratio means nothing.
template <typename Layer>
void runLayer(benchmark::State& state, bool units, const char* label) {
    Scene scene;
    std::string error;
    if (!scene.open(error)) {
        // open registers global pointers before its later steps can fail, so they are cleared on
        // this path too.
        scene.close();
        state.SkipWithError(error.c_str());
        return;
    }
    Layer ours;
    CopyAndWrites reference(units ? scene.unitPixels() : scene.buildingPixels());
    // Runs batches of 16 frames; 1e6 turns seconds into the microseconds that the counter's name
    // promises.
    timeFramesAgainstReference(state, ours, reference, 16, "reference_us", 1e6);
    state.counters["pixel_writes"] = reference.count;
    state.SetLabel(label);
    scene.close();
}

void BM_UnitsLayer(benchmark::State& state) { runLayer<UnitsLayer>(state, true, "1,000 units, 512 map"); }
void BM_BuildingsLayer(benchmark::State& state) { runLayer<BuildingsLayer>(state, false, "500 buildings, 512 map"); }

}  // namespace

BENCHMARK(BM_UnitsLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildingsLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
