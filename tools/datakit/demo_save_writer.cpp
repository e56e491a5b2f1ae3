#include "datakit/demo_save_writer.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/user_folders.h"
#include "datakit/demo_scenarios.h"
#include "datakit/headless_game.h"
#include "datakit/hero_select_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/saved_game.h"
#include "frontend/scenario_file.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "ui/popup_window.h"
#include "view/game_view.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace datakit {

namespace {

constexpr uint32_t kDiceSeed0 = 0x5EEDD1CEu, kDiceSeed1 = 0x0DDBA11u;

// The folder the headless game keeps its own scratch in while it plays.
class ScratchFolder {
public:
    ScratchFolder()
        : path_((std::filesystem::temp_directory_path() / ("datakit-demo-save-" + std::to_string(::getpid()))).string()) {}
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

DemoSave failed(const char* why) {
    DemoSave result;
    result.error = why;
    return result;
}

// The battle: the user's side 0 with the hero against a computer side 1, started as the setup
// room's launch starts a single battle, then played. Null, or why not.
const char* playBattle(demogame::HeadlessGame& game, const rules::HeroRecord& hero) {
    frontend::gameMode() = frontend::kSinglePlayer;
    game.useLocalSession();
    // The room takes the build level of the map's options, so that the battle's buildings build
    // and recruit as in a battle the player sets up.
    frontend::ScenarioHeader map;
    if (!frontend::readScenarioHeaderByName(kTwoRiversTitle, map)) return "the demo battle's map cannot be read";
    frontend::GameOptions options;
    options.buildLevel = map.options.buildLevel;
    demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, 0, 0, options);
    rules::currentHero() = hero;
    core::dice().setDiceState(kDiceSeed0, kDiceSeed1);
    // A single battle without a retinue to choose plays at once.
    if (!frontend::startScenarioGame(kTwoRiversTitle)) return "the demo battle did not start";
    if (!frontend::worldRunning()) return "the demo battle's world does not run";
    // The start window (the victory conditions) holds the game while it is open: the player
    // reads it and goes on.
    for (int32_t played = 0; played < kDemoSavePlayMs; played += demogame::kFrameMs) {
        game.frame();
        if (ui::openPopupKind() == ui::kPopupVictory) ui::closePopup();
    }
    return nullptr;
}

// A display without a window for the save's thumbnail: one frame of the view drawn into its back
// buffer before the save, as the game menu's save draws one, with the saved game's frame graphic.
// Null when the graphics cannot be opened; the save then has a black thumbnail.
class ThumbnailDisplay {
public:
    ThumbnailDisplay() {
        core::ArchiveManager* archives = core::appGlobals().archives;
        if (!archives || archives->openArchive("Assets\\Graphixs.xcr", false, true) < 0) return;
        display_ = std::make_unique<gfx::Display>();
        gfx::DisplayOpenParams params;
        params.catalogue = gfx::catalogueFileName();
        params.mode = 1;
        params.archives = archives;
        params.cacheBudget = 18000000;
        params.windowClass = "DemoSaveClass";
        params.title = "Demo save";
        if (!display_->openDisplay(params)) {
            display_.reset();
            return;
        }
        display_->stopPresentThread();
        core::appGlobals().display = display_.get();
    }
    ~ThumbnailDisplay() {
        if (!display_) return;
        if (core::appGlobals().display == display_.get()) core::appGlobals().display = nullptr;
        display_->closeDisplay();
    }
    ThumbnailDisplay(const ThumbnailDisplay&) = delete;
    ThumbnailDisplay& operator=(const ThumbnailDisplay&) = delete;

    void drawView() {
        view::GameView* gameView = view::gameView();
        if (!display_ || !gameView) return;
        display_->setLoadingScreen(false);
        gameView->renderFrame(-1, -1, -1, -1);
    }

private:
    std::unique_ptr<gfx::Display> display_;
};

}  // namespace

DemoSave writeDemoSave(const std::string& install, const std::string& documents) {
    std::error_code ec;
    const std::string installPath = std::filesystem::absolute(install, ec).string();
    const std::string documentsPath = std::filesystem::absolute(documents, ec).string();
    std::filesystem::create_directories(documentsPath, ec);
    if (!std::filesystem::is_directory(documentsPath)) return failed("the documents folder cannot be made");
    if (!std::filesystem::is_directory(installPath + "/Assets")) return failed("the folder holds no demo set");

    const ScratchFolder scratch;
    DemoSave result;
    {
        // The game's records go with it.
        demogame::HeadlessGame game(installPath, scratch.path());
        if (!game.ready()) return failed("the demo set's archives cannot be opened");
        // The user's documents are the caller's; the game's temporary folder stays the scratch.
        platform::setDocumentsFolderOverride(documentsPath);
        core::setupUserFolders(true);
        const std::vector<ListedHero> heroes = demoListHeroes();
        if (!writeHeroListArchive(platform::resolvePath(rules::heroArchivePath()), heroes)) {
            return failed("the hero archive cannot be written");
        }
        const rules::HeroRecord kept = rules::currentHero();
        const char* why = playBattle(game, heroes.front().record);
        ThumbnailDisplay thumbnail;
        if (!why) thumbnail.drawView();
        if (why) {
            result.error = why;
        } else if (!frontend::saveGame()) {
            result.error = "the game's saver refused";
        } else {
            result.ok = true;
            result.savePath = platform::resolvePath(frontend::savedGamePath());
        }
        rules::currentHero() = kept;
    }
    return result;
}

}  // namespace datakit
