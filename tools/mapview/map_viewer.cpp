#include "mapview/map_viewer.h"

#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/text_metrics.h"
#include "core/user_folders.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_map_layout.h"
#include "datakit/demo_scenario_writer.h"
#include "datakit/hero_file_writer.h"
#include "frontend/scenario_file.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/scenario_header.h"
#include "gfx/display_revision.h"
#include "gfx/font_system.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "platform/surfaces.h"
#include "rules/army_config.h"
#include "rules/display_names.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "spells/spell_texts.h"
#include "ui/custom_draw.h"
#include "ui/game_screen.h"
#include "ui/popup_window.h"
#include "view/fog_map.h"
#include "view/render_hooks.h"
#include "view/view_overlays.h"
#include "view/view_services.h"
#include "view/world_effects.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/world_state.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mapview {

namespace {

constexpr size_t kMaxRings = 25;

// The viewer's folders, unless they are set up already: the working folder is the installation
// (the data folder), and the user and temporary folders are the program's private temporary
// folder, so that what a game writes (the hero archive, extracted work files) goes neither into
// the data folder nor into the user's documents, and goes when the viewer ends.
void setUpViewerFolders() {
    if (core::userFolder()[0]) return;
    core::setupUserFolders(false);
    std::string temp;
    if (!platform::getSpecialFolderPath(platform::kFolderTemporary, true, temp) || temp.size() >= core::kMaxPath) return;
    core::FolderPaths& paths = core::folderPaths();
    std::snprintf(paths.user, sizeof paths.user, "%s", temp.c_str());
    std::snprintf(paths.temp, sizeof paths.temp, "%s", temp.c_str());
}

// Without the overlays asked for, the game's counters and boxes are not drawn over the map.
class NoOverlayHooks final : public view::RenderHooks {
public:
    void drawOverlays(view::GameView&, const view::ViewRect*) override {}
};
NoOverlayHooks noOverlayHooks;
constexpr uint16_t kMarkerKind = 1, kMarkerSize = 4;

// The one viewer whose window is open (the window procedure reaches it through this).
MapViewer* openViewer = nullptr;

// Sight rings round the local side's heroes; without a hero (the demo map has none), marker
// rings of kind 1 and four tiles round its other units.
void showRings(view::WorldEffects& effects) {
    std::vector<view::HeroRingEntry> list;
    std::vector<world::LocalHeroEntry> heroes;
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    world::listLocalHeroes(*registry, heroes);
    for (const world::LocalHeroEntry& hero : heroes) list.push_back({hero.side, hero.id, 0});
    if (list.empty()) {
        for (world::GameObject* o = registry->sideList(kLocalSide); o; o = o->sideNext) {
            if (o->kind != world::kUnit) continue;
            world::Unit& unit = static_cast<world::Unit&>(*o);
            unit.stats.specialAttack = kMarkerKind << 8;
            unit.stats.growthCounter = kMarkerSize;
            list.push_back({static_cast<uint8_t>(kLocalSide), o->id, 0});
        }
    }
    if (list.size() > kMaxRings) list.resize(kMaxRings);
    effects.sightRings().showSightRings(static_cast<int>(list.size()), list.data());
}

}  // namespace

MapViewer::~MapViewer() { close(); }

intptr_t MapViewer::windowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    MapViewer* viewer = openViewer;
    // As a game, everything but Escape, the paint and the window's end goes to the interface;
    // Escape too while a popup is open over the map (the popup closes on it).
    ui::InterfaceManager* interface = viewer && viewer->gameMode_ ? viewer->interface_.get() : nullptr;
    switch (message) {
        case WM_KEYDOWN:
            if (interface && (wParam != kKeyEscape || ui::openPopupWindow())) break;
            if (viewer) viewer->onKey(wParam);
            return 0;
        case WM_PAINT:
            if (viewer && viewer->display_) viewer->display_->invalidateScreen();
            if (viewer && viewer->view_) viewer->view_->requestRedraw();
            return 0;
        case WM_DESTROY:
            if (viewer) viewer->requestClose();
            messageQueue().postQuit(0);
            return 0;
        default:
            break;
    }
    if (interface) return interface->translateWindowMessage(window, message, wParam, lParam);
    return messageQueue().defaultWindowProc(window, message, wParam, lParam);
}

void MapViewer::onInterfaceTimer() {
    core::updateGameClock();
    if (net::NetSession* session = core::appGlobals().session) session->pumpSession(net::executeCommand, 0);
}

bool MapViewer::open(const MapViewerOptions& options, std::string& error) {
    close();
    closeRequested_ = false;
    core::AppGlobals& globals = core::appGlobals();

    archives_ = std::make_unique<core::ArchiveManager>();
    if (!archives_->initArchiveManager()) {
        error = "cannot set up the archives";
        return false;
    }
    if (!openPackArchives(*archives_, "Assets\\Terrain", error)) return false;
    // The catalogue's pictures (the information box's value icons; the game's cursors and panel).
    if ((options.overlays || options.game) && archives_->openArchive(core::revision().graphicsArchive, false, true) < 0) {
        error = std::string("cannot open the archive ") + core::revision().graphicsArchive;
        return false;
    }
    globals.archives = archives_.get();
    fog_ = options.fog;
    showFigures_ = options.figures;
    overlays_ = options.overlays && !options.game;
    gameMode_ = options.game;
    hero_ = options.hero;
    scenario_ = options.game ? options.scenario : std::string();
    screenWidth_ = overlays_ ? kOverlayScreenWidth : kScreenWidth;

    platform::DeviceConfig device = platform::deviceConfig();
    device.format = options.rgb555 ? platform::PixelFormat::Rgb555 : platform::PixelFormat::Rgb565;
    platform::setDeviceConfig(device);
    display_ = std::make_unique<gfx::Display>();
    gfx::DisplayOpenParams params;
    // The map needs no catalogue pictures; the overlays' value icons, the game's cursors and its
    // panel strip come from it.
    params.catalogue = overlays_ || gameMode_ ? gfx::catalogueFileName() : nullptr;
    params.mode = overlays_ ? 2 : 1;  // 1024 x 768 or 800 x 600
    params.archives = archives_.get();
    params.windowProc = windowProc;
    params.windowClass = "MapViewClass";
    params.title = "Map view";
    params.presentPeriodMs = options.presentPeriodMs;
    params.windowed = options.windowed;
    openViewer = this;
    if (!display_->openDisplay(params)) {
        error = "cannot open the display (error " + std::to_string(display_->lastError) + ")";
        openViewer = nullptr;
        display_.reset();
        return false;
    }
    globals.display = display_.get();
    platform::installCloseSignals(display_->mainWindowHandle());

    if ((overlays_ || gameMode_) && !setUpOverlayTexts(error)) return false;
    if (gameMode_ && !setUpInterface(error)) return false;
    if (gameMode_) {
        // The behaviour list, built before any game as the program's start-up builds it: the
        // profile set reads the install's profile files, whose texts the names file may replace.
        setUpViewerFolders();
        rules::loadDisplayNames();
        rules::loadAttitudeProfiles();
    }
    if (!setUpView(error)) return false;
    view_->setWaterAnimation(options.animation);
    if (!setUpEffects(options, error)) return false;
    if (overlays_) showOverlays();
    if (gameMode_) openGame();
    return true;
}

bool MapViewer::setUpInterface(std::string& error) {
    interface_ = std::make_unique<ui::InterfaceManager>();
    interface_->setLanguageFolder("English\\");
    if (!interface_->openInterface("Orm4Int35.xci", display_.get(), ui::onCustomDraw)) {
        error = "cannot load the interface file Orm4Int35.xci (error " + std::to_string(interface_->lastError) + ")";
        interface_.reset();
        return false;
    }
    interface_->setInterfaceTimerCallback(onInterfaceTimer);
    core::appGlobals().interface = interface_.get();
    // A player's settings as a first start leaves them: the right-click scheme, markers on, a
    // scroll of one tile.
    core::Preferences& preferences = core::preferences();
    preferences.rightClickInterface = 1;
    preferences.mouseEffects = 1;
    preferences.defaultGroupMovement = 1;
    preferences.scrollRate = 1;
    return true;
}

void MapViewer::openGame() {
    if (hero_) giveSideAHero();
    ui::openGameScreen();
    ui::setGameInputEnabled(true);
}

// The demo map places no hero: one of side 0's units stands in for the demo hero "Aldric", whose
// record (with a level-up to spend) comes from the demo hero archive, so the panel's hero area
// shows a living hero.
void MapViewer::giveSideAHero() {
    // As at start-up: the user's hero archive begins as a copy of the installed one (in the
    // viewer's own user folder).
    setUpViewerFolders();
    char from[core::kMaxPath];
    char to[core::kMaxPath];
    if (core::joinPath(from, core::installFolder(), "Data\\Data.xcr") && core::joinPath(to, core::userFolder(), core::revision().heroArchiveName))
        platform::copyFile(from, to, true);
    rules::RememberedHero& remembered = rules::rememberedHero();
    std::snprintf(remembered.name, sizeof remembered.name, "%s", datakit::kDemoHeroName);
    rules::loadHero();
    if (!platform::equalsNoCase(rules::currentHero().name(), datakit::kDemoHeroName)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    for (world::GameObject* o = registry->sideList(0); o; o = o->sideNext) {
        auto* unit = dynamic_cast<world::Unit*>(o);
        if (unit && o->figure && o->figure->code == rules::makeTypeCode(datakit::kDemoHeroStandInCode)) {
            registry->sideHero[0] = unit;
            registry->sideHeroId[0] = unit->id;
            break;
        }
    }
    // The side's record, and with the unit in place its statistics become the hero's.
    rules::setSideHero(&rules::currentHero(), 0, true);
}

bool MapViewer::setUpOverlayTexts(std::string& error) {
    core::AppGlobals& globals = core::appGlobals();
    if (!globals.fonts) {
        globals.fonts = gfx::constructFontSystem();
        ownFonts_ = true;
    }
    if (!globals.fonts || !globals.fonts->loadFontSettings("English\\Font.ini")) {
        error = "cannot read the font settings English/Font.ini";
        return false;
    }
    core::setTextWidthSource(gfx::programDisplayTextWidth);
    std::vector<uint8_t> texts;
    if (!platform::readWholeFile("English/GAME35.TXT", texts) ||
        !core::parseGameText(reinterpret_cast<const char*>(texts.data()), texts.size())) {
        error = "cannot read the game texts English/GAME35.TXT";
        return false;
    }
    // The game's spell book names the hero's spells as at start-up.
    if (gameMode_) spells::loadSpellTexts();
    // The information box shows only with the full help level.
    if (overlays_) core::preferences().helpLevel = 2;
    return true;
}

void MapViewer::showOverlays() {
    int16_t* stocks = game::playerResources(game::rulesLocalPlayer());
    for (int i = 0; stocks && i < 4; ++i) stocks[i] = static_cast<int16_t>(kOverlayResources[i]);
    view::ViewOverlays& overlays = view_->overlays();
    overlays.resourceCounters().setResourceCounterLayout(4);
    overlays.countdown().startCountdown(kOverlayCountdownSeconds, -1);
    overlays.infoPopup().setInfoPopup(1, "Demo tower", "A watchtower of the demo map", "Sight 9", "Side 1", "Built",
                                      kOverlayInfoValue, 0);
    view_->requestRedraw();
}

bool MapViewer::setUpView(std::string& error) {
    const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
    // The game's world with the game's view for the display: the map above where a game's control
    // panel would be; the fog of war and the hidden map only when asked for.
    if (!setUpGame(error)) return false;
    view_->setViewTarget(layout.startLeft, layout.startTop);
    view_->updateView();
    view_->requestRedraw();
    if (fog_) walkViewer();
    return true;
}

bool MapViewer::setUpGame(std::string& error) {
    const datakit::DemoMapLayout& layout = datakit::demoMapLayout();
    int width = layout.widthTiles, height = layout.heightTiles;
    if (!scenario_.empty()) {
        // The scenario folders, and the private temporary folder for what a game extracts.
        setUpViewerFolders();
        game::ScenarioHeader header;
        if (!frontend::readScenarioHeaderByName(scenario_.c_str(), header)) {
            error = "no scenario " + scenario_ + " with a readable header in the scenario folders";
            return false;
        }
        width = header.width;
        height = header.height;
    }
    if (!game_.open(*archives_, width, height, fog_, error)) return false;
    view_ = view::gameView();
    if (!view_) {
        error = "the game view could not load the terrain types (Assets/Terrain)";
        return false;
    }
    if (scenario_.empty() ? !game_.loadMap(datakit::kDemoMapFile, error) : !game_.loadScenario(scenario_.c_str(), error))
        return false;
    if (!view_->isWorldLoaded()) {
        error = "the map did not mark the world loaded";
        return false;
    }
    // Without the figure map the frames draw the ground alone.
    if (!showFigures_) world::setFigureMap(nullptr);
    if (!overlays_ && !gameMode_) view::setRenderHooks(&noOverlayHooks);
    return true;
}

void MapViewer::walkViewer() {
    view::FogMap* fog = view::fogMap();
    if (!fog) return;
    const int left = view_->viewX(0), top = view_->viewY(0);
    // The viewer saw round its first place and walked to the second, marking the tiles round
    // both for a recheck; at the second it confirms what it sees, and at the expiry the tiles it
    // left, which nobody confirmed, fall into the fog.
    viewerX_ = left + kViewerFirstX;
    viewerY_ = top + kViewerY;
    fog->refreshSight(viewerX_, viewerY_, kViewerRadius, 0, view::kSightKindCircle, 0);
    fog->markSightRecheck(viewerX_, viewerY_, kViewerRadius);
    viewerX_ = left + kViewerX;
    fog->markSightRecheck(viewerX_, viewerY_, kViewerRadius);
    fog->refreshSight(viewerX_, viewerY_, kViewerRadius, 0, view::kSightKindCircle, 0);
    fog->expireSightRechecks(0, 0, fog->mapWidth(), fog->mapHeight());
    view_->requestRedraw();
}

void MapViewer::sightPass() {
    view::FogMap* fog = view::fogMap();
    if (!fog || ++frameCount_ % 4 != 0) return;
    if (sightCall_ % 5 == 0) fog->refreshSight(viewerX_, viewerY_, kViewerRadius, 0, view::kSightKindCircle, 0);
    if (sightCall_ == 35) fog->expireSightRechecks(0, 0, fog->mapWidth(), fog->mapHeight());
    sightCall_ = (sightCall_ + 1) % 40;
}

bool MapViewer::setUpEffects(const MapViewerOptions& options, std::string& error) {
    view::WorldEffects* effects = view::worldEffects();
    if (!effects) {
        error = "the world has no world effects";
        return false;
    }
    if (options.storm) effects->weather().startHeavyStorm();
    if (options.night) effects->dayNight().beginNightfall(3);
    if (options.rings) showRings(*effects);
    return true;
}

void MapViewer::close() {
    core::AppGlobals& globals = core::appGlobals();
    if (interface_) {
        if (ui::gameScreenOpen()) ui::closeGameScreen();
        ui::resetGameScreen();
        interface_->closeInterface();
        if (globals.interface == interface_.get()) globals.interface = nullptr;
        interface_.reset();
    }
    gameMode_ = false;
    if (&view::renderHooks() == &noOverlayHooks) view::setRenderHooks(nullptr);
    // The game's world records go with the game.
    game_.close();
    view_ = nullptr;
    if (ownFonts_) {
        gfx::destroyFontSystem(globals.fonts);
        globals.fonts = nullptr;
        core::setTextWidthSource(nullptr);
        core::freeGameText();
        ownFonts_ = false;
    }
    if (display_) {
        display_->closeDisplay();
        if (globals.display == display_.get()) globals.display = nullptr;
        display_.reset();
    }
    if (archives_) {
        if (globals.archives == archives_.get()) globals.archives = nullptr;
        archives_.reset();
    }
    if (openViewer == this) openViewer = nullptr;
}

std::vector<std::string> MapViewer::localUnitLines() const {
    std::vector<std::string> lines;
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return lines;
    for (const world::GameObject* o = registry->sideList(kLocalSide); o; o = o->sideNext) {
        if (o->kind != world::kUnit || !o->figure) continue;
        char code[5];
        rules::typeCodeText(o->figure->code, code);
        lines.push_back(std::string("unit ") + code + " " + std::to_string(o->figure->tileX) + " " + std::to_string(o->figure->tileY));
    }
    return lines;
}

std::vector<std::string> MapViewer::gameStateLines() const {
    std::vector<std::string> lines;
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (view_) lines.push_back("view " + std::to_string(view_->viewX(0)) + " " + std::to_string(view_->viewY(0)));
    if (registry) lines.push_back("selected " + std::to_string(registry->countObjects()));
    if (const campaign::TriggerRuntime* runtime = campaign::triggerRuntime()) {
        std::string on = "switches";
        for (int n = 0; n < 16; ++n)
            if (runtime->switches >> n & 1) on += " " + std::to_string(n);
        lines.push_back(on);
    }
    return lines;
}

void MapViewer::onKey(uintptr_t key) {
    if (key == kKeyEscape) {
        requestClose();
        return;
    }
    if (key == kKeyClearWeather) {
        if (view::WorldEffects* effects = view::worldEffects()) {
            effects->weather().stopPrecipitation();
            effects->sightRings().hideSightRings();
        }
        return;
    }
    if (!view_) return;
    int left = view_->scrollTargetX(), top = view_->scrollTargetY();
    switch (key) {
        case kKeyLeft: --left; break;
        case kKeyRight: ++left; break;
        case kKeyUp: --top; break;
        case kKeyDown: ++top; break;
        default: return;
    }
    view_->setViewTarget(left, top);
    view_->updateView();
}

// The other sides' units (those the map places and those made later) hold fast: they stand where
// they are and strike only what comes next to them, so that side 0's units find them there.
void MapViewer::holdOtherSidesFast() {
    constexpr int16_t kHoldFast = 1;
    world::ObjectRegistry* registry = world::objectRegistry();
    for (int side = 1; registry && side < world::kSideCount; ++side)
        for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
            if (o->kind == world::kUnit) static_cast<world::Unit*>(o)->profile = kHoldFast;
}

void MapViewer::frame(uint32_t now) {
    if (!view_) return;
    core::updateGameClock();
    if (gameMode_) {
        holdOtherSidesFast();
        ui::runDeferredScreenActions();
        if (!view_) return;
        ui::edgeScroll();
        view_->updateView();
        view_->renderFrame(-1, -1, -1, -1);
        if (const world::ObjectRegistry* registry = world::objectRegistry()) {
            const int selected = registry->countObjects();
            if (selected != shownSelection_) {
                shownSelection_ = selected;
                std::fprintf(stderr, "selected %d\n", selected);
                std::fflush(stderr);
            }
        }
        return;
    }
    view_->terrain().animateTerrain(now);
    sightPass();
    view_->updateView();
    view_->renderFrame(-1, -1, -1, -1);
}

int MapViewer::run() {
    platform::MessageQueue& queue = platform::messageQueue();
    uint32_t nextFrame = platform::timeGetTime();
    while (!closeRequested_) {
        platform::Message message;
        while (queue.peek(message, true)) {
            if (message.message == platform::WM_QUIT) return 0;
            queue.dispatch(message);
        }
        if (closeRequested_) break;
        const uint32_t now = platform::timeGetTime();
        if (static_cast<int32_t>(now - nextFrame) >= 0) {
            frame(now);
            nextFrame = now + kFramePeriodMs;
        }
        const int32_t wait = static_cast<int32_t>(nextFrame - platform::timeGetTime());
        if (wait > 0) queue.waitForWork(static_cast<uint32_t>(std::min<int32_t>(wait, kFramePeriodMs)));
    }
    return 0;
}

}  // namespace mapview
