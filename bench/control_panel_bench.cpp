// The control panel's custom draw on a headless 1024 x 768 display in 5-6-5, with the demo set's
// panel and minimap pictures, a 128-tile map with 300 units on it and the local side's hero:
// - a usual frame: the minimap's units step (5) and the command card pending;
// - everything pending: the six regions (the hover and focus boxes showing units) and a tooltip
//   with its cost line.
// The reference, timed batch by batch in the same run: one memcpy of the panel's 150 rows of the
// back buffer (1024 x 150 x 2 bytes). ratio = drawing / reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "datakit/catalogue_writer.h"
#include "datakit/panel_picture_writer.h"
#include "frame_ratio.h"
#include "game/game_setup.h"
#include "gfx/display_fixture.h"
#include "rules/side_hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/control_panel_draw.h"
#include "ui/panel_draw_parts.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// The scene's unit coordinates are taken modulo this, so they run from 0 to 127 on both axes.
constexpr int kMapTiles = 128;
// Must be at least 3: open() uses unit 0 as the hero, unit 1 for the hover box and unit 2 for the
// focus box.
constexpr int kUnits = 300;

// Builds a list without gaps, in which graphic number n sits at index n - 1. Numbers that neither
// source supplies get a 1 x 1 placeholder, and graphics numbered above the last slot are dropped.
datakit::CatalogueSource panelCatalogue() {
    std::vector<datakit::CatalogueGraphic> own = datakit::minimapGraphics("Pics.xcr");
    for (const datakit::CatalogueGraphic& g : datakit::panelGraphics("Pics.xcr")) own.push_back(g);
    datakit::CatalogueSource catalogue;
    for (int number = 1; number <= view::kMinimapSmallIconSlot; ++number) {
        datakit::CatalogueGraphic picture = gfxtest::picture("", 1, 1);
        // The search doesn't stop at the first match, so the last one wins. The panel's graphics
        // were appended after the minimap's and therefore replace a minimap graphic of the same
        // number.
        for (const datakit::CatalogueGraphic& g : own)
            if (g.number == number) picture = g;
        catalogue.graphics.push_back(picture);
    }
    return catalogue;
}

std::vector<datakit::ArchiveEntrySource> panelPictures() {
    std::vector<datakit::ArchiveEntrySource> entries = datakit::minimapPictures();
    for (datakit::ArchiveEntrySource& e : datakit::panelPictures()) entries.push_back(std::move(e));
    return entries;
}

// Owns the display, world, figures and view, and publishes pointers to them through process-wide
// globals. There is no destructor to undo this, so close() has to run before a Scene goes away,
// even when open() returned false halfway.
class Scene {
public:
    bool open(std::string& error) {
        if (!display_.open(panelCatalogue(), panelPictures(), platform::PixelFormat::Rgb565, 0, 2))
            return fail(error, "the display did not open");
        gfx::Display& d = *display_.display;
        if (d.screenWidth() != kWidth) return fail(error, "the display is not 1024 pixels wide");
        d.setGraphicImageName(ui::kPanelBitmapSlot, datakit::panelBitmapName(kWidth).c_str());
        core::appGlobals().display = &d;
        world::resetGameServicesForTest();
        world::setCurrentWorld(&world_);
        world::setFigureMap(&figures_);
        figures_.initFigureMap(world::kFigureMapRows);
        world::ObjectPool& pool = *world_.objectPool();
        // Sides rotate 0, 1, 2, giving 100 units each, and levels cycle through 0 to 19. Both
        // multipliers are odd, so the tiles repeat only after 128 units: unit 1 stands at (37,
        // 53), unit 4 at (20, 84), and units 0, 128 and 256 share (0, 0).
        for (int i = 0; i < kUnits; ++i) {
            const auto side = static_cast<int16_t>(i % 3);
            world::Unit* unit = pool.spawnUnit(side, pool.spawnArmyFigure(), -1);
            if (!unit) return fail(error, "a unit could not be made");
            unit->stats.side = side;
            unit->stats.hitPoints = 60;
            unit->stats.maxHitPoints = 100;
            unit->stats.level = static_cast<int16_t>(i % 20);
            place(*unit, (i * 37) % kMapTiles, (i * 53) % kMapTiles);
            units_.push_back(unit);
        }
        world::ObjectRegistry& registry = world_.registry();
        // Unit 0 has side 0 (0 % 3), so it can serve as that side's hero.
        registry.sideHero[0] = units_[0];
        registry.sideHeroId[0] = units_[0]->id;
        units_[0]->stats.hero = 1;
        rules::SideHeroRecord& record = rules::sideHeroRecord(0);
        record.mana = 40;
        record.maxMana = 90;
        // 150 lies halfway between the level's bounds of 100 and 200, so the experience is neither
        // empty nor full.
        record.experience = 150;
        record.levelExperience = 100;
        record.nextLevelExperience = 200;
        // The values start at 1 rather than 0, and button 4 is the one whose last argument is
        // false.
        for (int b = 0; b < ui::kCardButtons; ++b) ui::setCardButton(b, nullptr, static_cast<int16_t>(b + 1), b != 4);

        view_.constructGameView(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight - 144, kMapTiles, kMapTiles);
        savedView_ = view::gameView();
        view::gameView() = &view_;

        ui::setPanelLayout(panel, kWidth);
        // The strip sits at the bottom of the screen: with 150 rows its top is row 618.
        panel.panelRect = {0, kHeight - ui::kPanelHeight, kWidth, ui::kPanelHeight};
        panel.wideLayout = panel.focusShown = 1;
        // The hover pair keeps the unit's side in hoverId and its object id in hoverSerial, while
        // the focus pair below keeps the same two values in focusSide and focusId.
        panel.hoverId = units_[1]->side;
        panel.hoverSerial = units_[1]->id;
        panel.focusSide = units_[2]->side;
        panel.focusId = units_[2]->id;
        panel.tip.costs = {100, 0, 50, 20, 0};
        std::strcpy(panel.tip.title, "Archer");
        // Covers x 700 to 880 and y 640 to 680, which lies wholly inside the panel strip.
        panel.tipRect = ui::PanelRect{700, 640, 180, 40};
        // The first draw opens the minimap and builds every layer.
        panel.drawPending = {1, 1, 1, 1, 1, 1};
        ui::drawControlPanel(panel);
        // Can only be checked after the draw, since drawing is what opens the minimap. Doing it
        // here also keeps that one-time cost out of the timed frames.
        if (!view::minimapState().open) return fail(error, "the minimap did not open");
        return true;
    }

    // Takes the scene's objects out of the globals while they still exist. Both benchmarks run in
    // one process, so the side's hero record is reset too, or its values would carry over into the
    // next scene.
    void close() {
        ui::clearCommandCard();
        view::closeMinimap();
        if (savedView_) view::gameView() = savedView_;
        world_.registry().sideHero[0] = nullptr;
        figures_.releaseAllFigures();
        world::setFigureMap(nullptr);
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        rules::sideHeroRecord(0) = rules::SideHeroRecord{};
        core::appGlobals().display = nullptr;
    }

    ui::ControlPanel panel;

private:
    // Returns false in every case, so that open() can store the message and leave in one
    // statement.
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }
    // Needs an object that already has a figure. The figure's owner is pointed back at the object
    // before the figure joins the map's rows.
    void place(world::GameObject& object, int x, int y) {
        object.figure->owner = &object;
        object.figure->tileX = static_cast<int16_t>(x);
        object.figure->tileY = static_cast<int16_t>(y);
        figures_.insertFigureInRow(object.figure);
    }

    gfxtest::DisplayHarness display_;
    world::WorldState world_;
    world::FigureMap figures_;
    view::GameView view_;
    view::GameView* savedView_ = nullptr;
    // Not owned: the units come from the object pool of world_.
    std::vector<world::Unit*> units_;
};

// The reference: the panel strip's rows copied once.
struct StripCopy {
    // Both buffers are filled on construction, so their memory has been written before the first
    // timed copy. Each holds 1024 x 150 = 153600 pixels, or 307200 bytes.
    StripCopy() : from(static_cast<size_t>(kWidth) * ui::kPanelHeight, 0x1234), to(from.size()) {}
    void frame() {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        // Nothing reads the copy, so without these two calls the compiler could drop the memcpy
        // and the reference time would mean nothing.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // The order matters: to is sized from from.size(), and members are initialised in the order
    // they are declared here.
    std::vector<uint16_t> from, to;
};

// Sets its requests again before each draw, so that every timed frame asks for the same work
// whatever the previous draw did to the flags.
struct UsualFrame {
    ui::ControlPanel& panel;
    void frame() {
        panel.panelValues[ui::kMinimapStep] = 5;
        panel.drawPending[ui::kRegionMinimap] = 1;
        panel.drawPending[ui::kRegionCard] = 1;
        ui::drawControlPanel(panel);
    }
};

// The tooltip has its own shown and pending flags beside the six region flags, so both are raised
// here as well.
struct EverythingPending {
    ui::ControlPanel& panel;
    void frame() {
        panel.panelValues[ui::kMinimapStep] = 5;
        panel.drawPending = {1, 1, 1, 1, 1, 1};
        panel.tipShown = 1;
        panel.tipDrawPending = 1;
        ui::drawControlPanel(panel);
    }
};

// Frame must be an aggregate whose first member is the panel reference, as it is built with braces
// from scene.panel, and it must have a frame() method. Each call opens a fresh scene, so one
// benchmark's panel state doesn't reach the other.
template <typename Frame>
void runFrames(benchmark::State& state, const char* label) {
    Scene scene;
    std::string error;
    if (!scene.open(error)) {
        // A failed open() may already have published the display or world, so the globals are
        // cleared before the early return destroys the scene.
        scene.close();
        state.SkipWithError(error.c_str());
        return;
    }
    // Holds a reference into the scene, so it may be used only while the scene lives.
    Frame ours{scene.panel};
    StripCopy reference;
    timeFramesAgainstReference(state, ours, reference, 16, "strip_copy_us", 1e6);
    state.SetLabel(label);
    scene.close();
}

void BM_UsualFrame(benchmark::State& state) { runFrames<UsualFrame>(state, "minimap step 5 and the card"); }
void BM_AllRegions(benchmark::State& state) { runFrames<EverythingPending>(state, "six regions and a tooltip"); }

}  // namespace

BENCHMARK(BM_UsualFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllRegions)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
