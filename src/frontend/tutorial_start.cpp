// The tutorial start: the file's header, options and side records become the game's setup
// records, a new hero plays side 0, and the scenario start takes over.
#include "frontend/tutorial_start.h"

#include <cstring>
#include <string>

#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/loading_screen.h"
#include "frontend/message_screen.h"
#include "frontend/new_hero_record.h"
#include "frontend/scenario_file.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "game/scenario_header.h"
#include "gfx/display.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_record.h"
#include "rules/resources.h"
#include "ui/interface_manager.h"

namespace frontend {

namespace {

constexpr uint16_t kLaunchCode = 3014;
constexpr int kTutorialCursorShape = 5;
constexpr int kMainMenuAgain = 0;
constexpr int kClosingPresents = 3;
constexpr uint32_t kPresentPauseMs = 10;
constexpr uint32_t kHostSettleMs = 500;

// What the tutorial takes from its file.
struct TutorialFile {
    std::string baseName;
    game::ScenarioHeader header;
    game::PlayerHeader sides[game::kPlayerHeaderCount];
};

// Reads the header and the side records of the located file. The side records go through the
// editor's reading, which makes a race, colour, team or handicap outside its range safe; side 0
// must take part, since it is the player's. False when anything is missing or unusable.
bool readTutorialFile(const std::string& path, TutorialFile& out) {
    out.baseName = core::stripFolderAndExtension(path.c_str());
    if (out.baseName.empty() || !platform::isSafeFileName(out.baseName.c_str())) return false;
    platform::File file;
    if (!file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    if (!readScenarioHeader(file, out.header)) return false;
    const game::ScenarioHeader& h = out.header;
    if (!scenarioHeaderInRange(h)) return false;
    uint8_t records[game::kSideRecordBytes];
    if (!findScenarioPlayers(file, records)) return false;
    file.close();

    // The records pass through the game's own side-record reading, which borrows the game's
    // headers for the moment.
    game::PlayerHeader kept[game::kPlayerHeaderCount];
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) kept[side] = game::playerHeader(side);
    platform::ByteReader in(records, sizeof records);
    const bool read = game::readSideRecords(in, true, h.width, h.height);
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        out.sides[side] = game::playerHeader(side);
        game::playerHeader(side) = kept[side];
    }
    return read && out.sides[0].active == 1;
}

// The seats of the tutorial: side 0 the human player's, every other side the file makes active
// a computer at level 0; race, colour, team and handicap as the file gives them.
game::BattleSetup tutorialSeats(const TutorialFile& file, int32_t localSlot) {
    game::BattleSetup setup;
    for (int side = 0; side < game::kPlayerSideCount; ++side) {
        const game::PlayerHeader& from = file.sides[side];
        game::SeatSetup& seat = setup.seats[side];
        if (from.active != 1) continue;
        seat.occupied = true;
        seat.computer = side != 0;
        seat.race = from.race;
        seat.colour = from.colour;
        seat.team = from.team;
        seat.handicap = from.handicap;
        seat.computerLevel = 0;
        seat.playerNumber = side == 0 ? localSlot : -1;
        seat.name = kTutorialPlayerName;
    }
    setup.options = file.header.options;
    setup.localSide = 0;
    setup.localPlayerNumber = localSlot;
    return setup;
}

// A fresh hero of race 1 and class 0 named "Tavrel" becomes the current hero; nothing is written
// to the player's hero files.
void makeTutorialHero() {
    resetNewHero();
    setNewHeroRace(kTutorialHeroRace);
    setNewHeroClass(kTutorialHeroClass);
    rules::HeroRecord& hero = rules::currentHero();
    hero = newHeroRecord();
    hero.setName(kTutorialHeroName);
}

// The tutorial could not start: the session ends, the main menu opens again and the reason
// shows over it (and goes to the start-up log).
void abandonTutorial(const char* reason) {
    core::logPrintf(core::startupLog(), "Tutorial: %s", reason);
    closeLoadingScreen();
    if (net::NetSession* session = core::appGlobals().session) {
        session->scheduleTransportReset();
        session->stopHostEnumeration();
    }
    openMainMenu(kMainMenuAgain, 0);
    showMessageScreen(kTutorialFailedTitle, kTutorialFailedText, reason, "OK", nullptr, nullptr, 0, false, true, nullptr);
}

}  // namespace

void startTutorial() {
    core::AppGlobals& app = core::appGlobals();
    gfx::Display* display = app.display;
    if (ui::InterfaceManager* screens = app.interface) {
        if (display) display->beginFullUpdate();
        screens->closeScreen(kMainMenuScreen);
        if (display) display->endFullUpdate();
    }

    // The file is read whole before anything of the game is touched.
    const std::string path = core::locateFile(kTutorialFileName, kTutorialFolderKind, false);
    TutorialFile file;
    net::NetSession* session = app.session;
    if (path.empty()) {
        abandonTutorial(kTutorialMissingText);
        return;
    }
    if (!session || !readTutorialFile(path, file)) {
        abandonTutorial(kTutorialUnreadableText);
        return;
    }

    // A local one-machine session hosted by "Tavrel"; the launch it sends is ignored in the
    // tutorial mode.
    session->initNetSession(nullptr, true);
    session->setLocalPlayerName(kTutorialHeroName);
    session->hostSession(kTutorialSessionName, kTutorialSessionPlayers, net::executeCommand);
    platform::sleepMs(kHostSettleMs);
    const int32_t localSlot = session->localPlayerSlot();
    session->sendCommand(net::kDestinationAll, kLaunchCode, nullptr, 0, net::executeCommand, true, 0, 0, true, true);

    // The game's options are the file's; the setup room keeps a copy. The advanced options that
    // would change a lesson's course are off.
    game::setupRoomGameOptions() = file.header.options;
    core::AdvancedOptions& advanced = core::advancedOptions();
    advanced.randomWeather = 0;
    advanced.aiCanResign = 0;
    advanced.tournamentMode = 0;
    advanced.iAmTheGreatest = 0;
    advanced.thoughTowers = 0;
    advanced.noItems = 0;

    makeTutorialHero();
    game::fillBattleRecords(tutorialSeats(file, localSlot));
    game::playerCount() = static_cast<uint16_t>(file.header.playerCount);

    net::resetStartHandshake();
    if (display) display->setCursorShape(kTutorialCursorShape);
    openLoadingScreen(0);
    setLoadingProgress(0);
    audio::unloadSliderSound();
    audio::unloadScreenSounds();

    if (!startScenarioGame(file.baseName.c_str())) {
        abandonTutorial(kTutorialBattleFailedText);
        return;
    }
    game::gameHeader().value328 = kTutorialGameMode;

    for (int side = 0; side < game::kSideCount; ++side) rules::setStartingResources(game::playerHeader(side).handicap, side);

    if (display) {
        display->setLoadingScreen(true);
        display->showLoadingPicture(kLoadingPictureGraphic);
        for (int i = 0; i < kClosingPresents; ++i) {
            display->presentFrame(false, false, true, false);
            platform::sleepMs(kPresentPauseMs);
        }
    }
}

}  // namespace frontend
