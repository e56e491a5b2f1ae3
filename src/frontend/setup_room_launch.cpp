// The launch of a game from the setup room: the host's start messages, the acknowledgements of a
// random-map start, the launch on every machine, the copy of the room into the game's records and
// the hero's game counters.
#include "frontend/setup_room_launch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/game_lifecycle.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/random_map.h"
#include "frontend/room_screens.h"
#include "frontend/scenario_list.h"
#include "frontend/start_placement.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/start_handshake.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_race_counts.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/resources.h"

namespace frontend {
namespace {

constexpr int kBusyCursor = 5;
constexpr int kNormalCursor = 1;
// The random value of each random-map choice and the sides of the map generator's roll that
// replaces it.
constexpr uint16_t kRandomTemples = 5, kRandomTerrain = 10, kRandomMapSize = 4, kRandomCritters = 5,
                   kRandomResources = 3;
constexpr int kTileSizes[] = {64, 128, 192, 256};
constexpr int kLargestTiles = 384, kEarlierLargestTiles = 256;
constexpr int16_t kTournamentVictory = 11;
constexpr int16_t kTournamentArmyPoints = 50;

net::NetSession* session() { return net::activeSession(); }

void setCursor(int shape) {
    if (gfx::Display* d = core::appGlobals().display) d->setCursorShape(shape);
}

// This machine leaves a session it has no seat in: the message, and the session closes and stops
// looking for hosts.
void leaveWithoutSeat() {
    roomScreens().showNoSeat();
    if (net::NetSession* s = session()) {
        s->scheduleTransportReset();
        s->stopHostEnumeration();
    }
}


// The random-map choices and the room options that go with them, kept for the next room.
void storeRandomMapChoices(const SetupRoom& room) {
    core::RandomMapSettings& stored = core::randomMapSettings();
    const RoomRandomMap& map = room.randomMap;
    stored.mapSize = static_cast<int16_t>(map.mapSize);
    stored.terrainType = static_cast<int16_t>(map.terrainType);
    stored.temples = static_cast<int16_t>(map.temples);
    stored.critterLevel = static_cast<int16_t>(map.critterLevel);
    stored.resourceLevel = static_cast<int16_t>(map.resourceLevel);
    stored.noStartingTowers = map.noStartingTowers;
    stored.fogOfWar = room.options.fogOfWar;
    stored.hiddenMap = room.options.hiddenMap;
    stored.quests = room.options.quests;
    stored.handicapping = room.options.handicapping;
    if (room.options.victoryCondition != kTournamentVictory) {
        stored.armyPoints = room.options.armyPoints;
        stored.buildLevel = room.options.buildLevel;
    }
    core::saveRandomMapSettings(stored);
}

// The host has the acknowledgement of every seated human: the launch goes out.
void checkLaunchAcks(SetupRoom& room) {
    if (!room.host || !room.awaitingLaunchAcks) return;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (room.kinds[seat] == static_cast<int32_t>(SeatKind::Human) && !room.launchAcks[seat]) return;
    }
    room.awaitingLaunchAcks = 0;
    room.sendAll(kLaunchCode, {}, true);
}

// The seats of the room as the game's records take them.
game::BattleSetup battleSetupOf(const SetupRoom& room) {
    game::BattleSetup setup;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        game::SeatSetup& to = setup.seats[seat];
        if (!room.seatsEnabled(seat)) continue;
        const SetupSeat& from = room.seats[seat];
        to.occupied = true;
        to.computer = room.kinds[seat] == static_cast<int32_t>(SeatKind::Computer);
        to.race = static_cast<int16_t>(from.race == randomRace() ? game::kRandomRace : from.race);
        const int16_t rolled = room.raceRolls.races[seat];
        to.rolledRace = rolled >= 0 && rolled < randomRace() ? rolled : 0;
        to.colour = static_cast<int16_t>(from.colour);
        to.team = static_cast<int16_t>(from.team);
        to.handicap = static_cast<int16_t>(from.handicap);
        to.computerLevel = static_cast<int16_t>(room.computerLevels[seat]);
        to.playerNumber = from.netSlot;
        to.name = std::string(from.name, strnlen(from.name, sizeof from.name));
    }
    setup.options = room.options;
    // The preset is a single-player room's alone, whatever a host sent.
    setup.iAmTheGreatest = room.advanced.iAmTheGreatest != 0 && room.singlePlayer != 0;
    setup.localSide = static_cast<int16_t>(std::max(room.localSeat, 0));
    net::NetSession* s = session();
    setup.localPlayerNumber = s ? s->localPlayerSlot() : room.localSlot;
    return setup;
}

// The hero choices of each seat that the game start reads.
void fillSetupEntries(const SetupRoom& room) {
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        game::SetupPlayerEntry& entry = game::setupPlayerEntry(seat);
        const game::ScenarioSideSettings& side = room.sideSettings[seat];
        entry.race = static_cast<int16_t>(side.heroRace);
        entry.heroClass = static_cast<int16_t>(side.heroClass);
        entry.heroLevel = static_cast<int16_t>(room.heroLevels[seat] > 0 ? room.heroLevels[seat] : std::max<int>(side.heroLevel, 0));
    }
}

void applySoundAndClimate(const SetupRoom& room, bool randomMap) {
    const int terrain = room.randomMap.terrainType;
    audio::SoundEngine* sound = audio::soundEngine();
    if (sound && sound->isEaxEnabled()) {
        if (randomMap) {
            climateName()[0] = '\0';
            if (const int environment = eaxEnvironmentOfTerrain(terrain); environment >= 0) sound->setEaxEnvironment(environment);
        }
        game::eaxRandomMapFlag() = randomMap ? 1 : 0;
    }
    if (const char* climate = climateOfTerrain(terrain)) std::snprintf(climateName(), 16, "%s", climate);
}

// The scenario's file name without folder and extension, found in the scenario list by title or
// by file name; empty when the list does not hold it.
std::string listedScenario(const char* name) {
    if (const RoomLaunchHooks& hooks = roomLaunchHooks(); hooks.findScenario) return hooks.findScenario(name);
    const ScenarioList& list = scenarioList();
    int index = findScenarioByTitle(list, name);
    if (index < 0) {
        char file[kScenarioNameBytes + 8];
        std::snprintf(file, sizeof file, "%s.SCN", name);
        index = list.findFileInList(file);
    }
    const char* path = index >= 0 ? list.fileListPath(index) : nullptr;
    return path ? core::stripFolderAndExtension(path) : "";
}

bool startScenario(const char* name) {
    const RoomLaunchHooks& hooks = roomLaunchHooks();
    return hooks.startScenario ? hooks.startScenario(name) : startScenarioGame(name);
}

bool startRandomMap(const RandomMapStart& start) {
    const RoomLaunchHooks& hooks = roomLaunchHooks();
    if (hooks.startRandomMap) return hooks.startRandomMap(start);
    return startRandomMapGame(start.size, start.temples, start.terrainType, start.critterLevel, start.resourceLevel,
                              start.noStartingTowers);
}

// Each choice left at its random value rolled on the map generator, which every machine seeded
// alike, in a fixed order.
RandomMapStart rollRandomMap(RoomRandomMap& map) {
    const auto roll = [](uint16_t& value, uint16_t random) {
        if (value == random) value = static_cast<uint16_t>(rollMapDice(1, random, -1));
    };
    roll(map.temples, kRandomTemples);
    roll(map.terrainType, kRandomTerrain);
    roll(map.mapSize, kRandomMapSize);
    roll(map.critterLevel, kRandomCritters);
    roll(map.resourceLevel, kRandomResources);
    return {randomMapTiles(map.mapSize), map.temples, map.terrainType, map.critterLevel, map.resourceLevel,
            map.noStartingTowers != 0};
}

// The game is counted on the hero: all games, and games with the local side's race.
void countHeroGame() {
    rules::HeroRecord& hero = rules::currentHero();
    hero.setValue348(hero.value348() + 1);
    rules::countHeroRaceGame(hero, game::playerHeader(game::localPlayer()).race);
}

// The hero's entry of the hero archive is replaced by the record, in one rewrite so that a failed
// write keeps the old entry. A hero the archive does not hold is not stored.
void storeHeroEntry() {
    core::ArchiveManager* archives = core::appGlobals().archives;
    const rules::HeroRecord& hero = rules::currentHero();
    const std::string entry = rules::heroEntryName(hero.name());
    const std::string folder = platform::privateTempFolder();
    if (!archives || entry.empty() || folder.empty()) return;
    const std::string work = folder + "/" + entry;
    platform::File file;
    if (!file.open(work, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways)) return;
    const auto bytes = hero.bytes();
    const bool written = file.write(bytes.data(), static_cast<uint32_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
    file.close();
    const std::string archive = rules::heroArchivePath();
    archives->closeArchiveByName(archive.c_str());
    const int32_t slot = written ? archives->openArchive(archive.c_str(), false, false) : -1;
    if (slot >= 0) {
        const bool held = archives->archiveContains(archive.c_str(), entry.c_str());
        archives->closeArchive(slot);
        if (held) archives->replaceInArchive(archive.c_str(), entry.c_str(), work.c_str(), 0, true, true);
        archives->closeArchiveByName(archive.c_str());
    }
    platform::deleteFile(work);
}

// The scenario is not on this machine: back to the main menu.
void abandonLaunch() {
    closeLoadingScreen();
    if (net::NetSession* s = session()) {
        s->scheduleTransportReset();
        s->stopHostEnumeration();
    }
    openMainMenu(0, 0);
}

}  // namespace

RoomLaunchHooks& roomLaunchHooks() {
    static RoomLaunchHooks hooks;
    return hooks;
}

bool roomRandomMapChosen(const SetupRoom& room) { return room.scenarioChecksum == -1; }

int randomMapTiles(int mapSize) {
    if (mapSize >= 0 && mapSize < 4) return kTileSizes[mapSize];
    return core::revision().id == core::RevisionId::Earlier ? kEarlierLargestTiles : kLargestTiles;
}

const char* climateOfTerrain(int terrainType) {
    switch (terrainType) {
        case 0: case 1: case 2: case 9: return "Plains";
        case 3: case 5: return "Desert";
        case 7: return "Arctic";
        case 4: case 6: return "";
        default: return nullptr;
    }
}

int eaxEnvironmentOfTerrain(int terrainType) {
    switch (terrainType) {
        case 0: case 1: case 3: return 0;
        case 2: case 6: return 2;
        case 4: return 1;
        default: return -1;
    }
}

void startRoomGame(SetupRoom& room) {
    net::playServices().playInterfaceClick();
    setCursor(kBusyCursor);
    roomScreens().setHoverCursor(false);
    if (net::NetSession* s = session()) s->markGameLaunched();
    if (!room.host) return;
    // The seed and the rolls are this machine's; every machine takes them from the message.
    const uint32_t seed = (core::machineDice().nextRandom() << 16) | core::machineDice().nextRandom();
    room.sendAll(kRaceRollsCode, room.rollRaces(seed).encode(), true);
    if (!roomRandomMapChosen(room)) {
        room.sendAll(kLaunchCode, {}, true);
        return;
    }
    storeRandomMapChoices(room);
    std::fill(std::begin(room.launchAcks), std::end(room.launchAcks), 0);
    room.awaitingLaunchAcks = 1;
    RandomMapLaunch launch;
    launch.seed = static_cast<uint32_t>(std::time(nullptr));
    launch.critterLevel = room.randomMap.critterLevel;
    launch.temples = room.randomMap.temples;
    launch.mapSize = room.randomMap.mapSize;
    launch.resourceLevel = room.randomMap.resourceLevel;
    launch.terrainType = room.randomMap.terrainType;
    room.idle = 0;
    room.sendAll(kRandomMapLaunchCode, launch.encode(), true);
}

bool runLaunchFlow(SetupRoom& room, RoomFlow flow, int32_t number) {
    switch (flow) {
        case RoomFlow::LaunchAcknowledged:
            checkLaunchAcks(room);
            return true;
        case RoomFlow::RandomMapLaunch:
            setMapRandomSeed(static_cast<uint16_t>(room.mapSeed));
            room.randomMap.noStartingTowers = 0;
            if (room.services.send)
                room.services.send(net::kDestinationAll, kLaunchAckCode, LaunchAck{static_cast<uint32_t>(room.localSeat)}.encode(), false);
            return true;
        case RoomFlow::NoSeat:
            leaveWithoutSeat();
            return true;
        case RoomFlow::RankingsResult:
            // The launch follows from the setup screen's tick through the launch request.
            roomScreens().showRankingsResult(number);
            return true;
        default:
            return false;
    }
}

void roomLaunchCommand(const uint8_t*) {
    switch (game::gameMode()) {
        case game::kTutorial:
        case game::kEditor:
            return;
        case game::kMultiplayer:
            game::launchRequested() = 1;
            return;
        default:
            beginLaunch();
    }
}

void runRequestedLaunch() {
    if (!game::launchRequested()) return;
    game::launchRequested() = 0;
    beginLaunch();
}

void beginLaunch() {
    SetupRoom& room = setupRoom();
    roomScreens().setHoverCursor(true);
    const bool campaign = game::gameMode() == game::kCampaign;
    if (room.localSeat < 0 && !campaign) {
        leaveWithoutSeat();
        return;
    }
    if (net::NetSession* s = session()) s->markGameLaunched();
    applySetupToGame();
    net::resetStartHandshake();
    startLoadRecording();
    const core::AdvancedOptions& advanced = room.advanced;
    if (!advanced.tournamentMode || game::gameOptions().optionSwitch[game::kNoHeroesSwitch]) {
        if (!campaign) roomScreens().closeRoom(room);
        room.open = 0;
        launchGame();
        return;
    }
    // A tournament game: every player makes a hero of the room's points first.
    std::fill(std::begin(room.heroLevels), std::end(room.heroLevels), advanced.tournamentModePoints);
    roomScreens().closeRoom(room);
    room.open = 0;
    roomScreens().openTournamentHero(advanced.tournamentModePoints);
}

void applySetupToGame() {
    SetupRoom& room = setupRoom();
    const bool randomMap = roomRandomMapChosen(room);
    applySoundAndClimate(room, randomMap);
    if (room.options.victoryCondition == kTournamentVictory) room.options.armyPoints = kTournamentArmyPoints;

    game::BattleSetup setup = battleSetupOf(room);
    game::fillBattleRecords(setup);
    // Every machine starts the game's dice alike: the host's seed and the generator's own
    // second word (the second word each machine kept would differ).
    core::dice().setDiceState(room.raceRolls.seed, core::DiceGenerator::kInitialWord1);
    core::setGameSpeed(static_cast<int16_t>(room.gameSpeed + 1));

    game::setupRoomGameOptions() = game::gameOptions();
    fillSetupEntries(room);

    core::AdvancedOptions& advanced = core::advancedOptions();
    advanced = room.advanced;
    advanced.iAmTheGreatest = setup.iAmTheGreatest ? 1 : 0;
    core::preferences().resolutionSelected = static_cast<int16_t>(room.displayMode);
    core::saveOptions();
}

bool launchGame() {
    SetupRoom& room = setupRoom();
    setCursor(kBusyCursor);
    openLoadingScreen(0);
    setLoadingProgress(0);
    audio::unloadSliderSound();

    bool started = false;
    if (!roomRandomMapChosen(room)) {
        std::string name = room.scenarioName;
        if (game::gameMode() != game::kCampaign) {
            name = listedScenario(room.scenarioName);
            if (name.empty()) {
                abandonLaunch();
                return false;
            }
        }
        started = startScenario(name.c_str());
    } else {
        started = startRandomMap(rollRandomMap(room.randomMap));
    }

    for (int side = 0; side < game::kSideCount; ++side) rules::setStartingResources(game::playerHeader(side).handicap, side);
    countHeroGame();
    if (!room.advanced.tournamentMode) storeHeroEntry();
    setCursor(kNormalCursor);
    return started;
}

void installRoomLaunchServices() { net::executorServices().onLaunchCommand = &roomLaunchCommand; }

}  // namespace frontend
