#include "datakit/demo_save_writer.h"

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/user_folders.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_scenarios.h"
#include "datakit/headless_game.h"
#include "datakit/hero_archive_merge.h"
#include "datakit/hero_select_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/saved_game.h"
#include "frontend/scenario_file.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "gfx/display_revision.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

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
// The saved battle is a set piece: its units (the hero too) stand where the map puts them and
// strike only what comes next to them ("Hold Fast"), rather than run from the enemy or go for it.
void holdEveryUnitFast() {
    constexpr int16_t kHoldFast = 1;
    world::ObjectRegistry* registry = world::objectRegistry();
    for (int side = 0; registry && side < world::kSideCount; ++side)
        for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext)
            if (o->kind == world::kUnit) static_cast<world::Unit*>(o)->profile = kHoldFast;
}

const char* playBattle(demogame::HeadlessGame& game, const rules::HeroRecord& hero) {
    game::gameMode() = game::kSinglePlayer;
    game.useLocalSession();
    // The room takes the build level of the map's options, so that the battle's buildings build
    // and recruit as in a battle the player sets up.
    game::ScenarioHeader map;
    if (!frontend::readScenarioHeaderByName(kTwoRiversTitle, map)) return "the demo battle's map cannot be read";
    game::GameOptions options;
    options.buildLevel = map.options.buildLevel;
    demogame::HeadlessGame::fillSeats({{0, 0, false, 0}, {1, 1, true, -1}}, 0, 0, options);
    // The computer side's hero is a caster, so its spell plan has spells to cast.
    game::setupPlayerEntry(1).heroClass = kDemoComputerHeroClass;
    rules::currentHero() = hero;
    core::dice().setDiceState(kDiceSeed0, kDiceSeed1);
    // A single battle without a retinue to choose plays at once.
    if (!frontend::startScenarioGame(kTwoRiversTitle)) return "the demo battle did not start";
    if (!game::worldRunning()) return "the demo battle's world does not run";
    // The start window (the victory conditions) holds the game while it is open: the player
    // reads it and goes on.
    for (int32_t played = 0; played < kDemoSavePlayMs; played += demogame::kFrameMs) {
        holdEveryUnitFast();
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

// Where the demo's files go in the user's documents folder: the user folder's hero archive and
// saved games folder, as the program finds them.
struct UserFiles {
    std::string heroArchive;
    std::string savedGames;
};

UserFiles userFilesIn(const std::string& documents) {
    platform::setDocumentsFolderOverride(documents);
    core::setupUserFolders(true);
    UserFiles files{platform::resolvePath(rules::heroArchivePath()), platform::resolvePath(core::savedGamesFolder())};
    platform::setDocumentsFolderOverride("");
    return files;
}

// The demo heroes added to the user's hero archive, or why not (naming what it would replace).
// Heroes of the installation's hero archive that the program copied for the user and that were
// never played make way for the demo heroes of their names.
HeroArchiveMerge mergedHeroes(const std::string& userArchive, const std::vector<uint8_t>& demoHeroes, const std::string& install) {
    std::vector<unsigned char> user, installed;
    if (platform::fileExists(userArchive) && !platform::readWholeFile(userArchive, user)) {
        HeroArchiveMerge cannot;
        cannot.error = userArchive + " cannot be read";
        return cannot;
    }
    const std::string copied = install + "/Data/Data.xcr";
    if (platform::fileExists(copied) && !platform::readWholeFile(copied, installed)) installed.clear();
    HeroArchiveMerge merge = mergeHeroArchives(demoHeroes, std::vector<uint8_t>(user.begin(), user.end()),
                                               std::vector<uint8_t>(installed.begin(), installed.end()));
    if (!merge.clashes.empty()) {
        merge.error = userArchive + " holds heroes of the user's own with the demo heroes' names:";
        for (const std::string& entry : merge.clashes) merge.error += " " + entry.substr(0, entry.rfind('.'));
        merge.error += "; they are left as they are";
    } else if (!merge.ok) {
        merge.error = userArchive + ": " + merge.error;
    }
    return merge;
}

}  // namespace

DemoSave writeDemoSave(const std::string& install, const std::string& documents) {
    std::error_code ec;
    const std::string installPath = std::filesystem::absolute(install, ec).string();
    const std::string documentsPath = std::filesystem::absolute(documents, ec).string();
    std::filesystem::create_directories(documentsPath, ec);
    if (!std::filesystem::is_directory(documentsPath)) return failed("the documents folder cannot be made");
    if (!std::filesystem::is_directory(installPath + "/Assets")) return failed("the folder holds no demo set");

    // The user's files stay as they are: the demo heroes are added to the user's hero archive
    // beside the user's own, and the saved game is added to the saved games. Whatever would
    // replace a file or a hero of the user's stops it before anything is written.
    const UserFiles user = userFilesIn(documentsPath);
    const std::vector<ListedHero> heroes = demoListHeroes();
    const std::vector<uint8_t> demoArchive = heroListArchiveBytes(heroes);
    HeroArchiveMerge merge = mergedHeroes(user.heroArchive, demoArchive, installPath);
    if (!merge.ok) return failed(merge.error.c_str());
    const std::string savePath = user.savedGames + "/" + rules::safeHeroName(heroes.front().record.name()) + ".ZQ3";
    if (platform::fileExists(savePath)) {
        return failed((savePath + " exists (a saved battle of " + heroes.front().record.name() +
                       "); it is left as it is").c_str());
    }

    // The game plays and saves in a scratch user machine of its own, so that its logs and work
    // files never reach the user's documents.
    const ScratchFolder scratch;
    DemoSave result;
    std::string playedSave;
    {
        // The game's records go with it.
        demogame::HeadlessGame game(installPath, scratch.path());
        if (!game.ready()) return failed("the demo set's archives cannot be opened");
        if (!platform::writeFileAtomically(platform::resolvePath(rules::heroArchivePath()), demoArchive.data(), demoArchive.size())) {
            return failed("the hero archive cannot be written");
        }
        const rules::HeroRecord kept = rules::currentHero();
        const game::SetupPlayerEntry keptEntry = game::setupPlayerEntry(1);
        const char* why = playBattle(game, heroes.front().record);
        game::setupPlayerEntry(1) = keptEntry;
        ThumbnailDisplay thumbnail;
        if (!why) thumbnail.drawView();
        if (why) {
            result.error = why;
        } else if (!frontend::saveGame()) {
            result.error = "the game's saver refused";
        } else {
            playedSave = platform::resolvePath(frontend::savedGamePath());
        }
        rules::currentHero() = kept;
    }
    if (playedSave.empty()) return result;

    std::filesystem::create_directories(user.savedGames, ec);
    if (!platform::copyFile(playedSave, savePath, true)) return failed((savePath + " cannot be written").c_str());
    if (!merge.added.empty() && !platform::writeFileAtomically(user.heroArchive, merge.bytes.data(), merge.bytes.size())) {
        platform::deleteFile(savePath);
        return failed((user.heroArchive + " cannot be written").c_str());
    }
    result.ok = true;
    result.savePath = savePath;
    result.addedHeroes = merge.added.size();
    return result;
}

}  // namespace datakit
