// The launch from the setup room: the host's start messages, the acknowledgements of a random
// map, the launch on every machine and what it writes into the game's records and the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/archive_manager.h"
#include "core/dice.h"
#include "datakit/demo_set.h"
#include "datakit/headless_game.h"
#include "datakit/hero_file_writer.h"
#include "core/revision.h"
#include "core/settings.h"
#include "frontend/random_map.h"
#include "frontend/room_screens.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_fixture.h"
#include "frontend/setup_room_launch.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_recorder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/hero_race_counts.h"
#include "support/temp_folder.h"

namespace {

using namespace frontend;
using roomtest::RoomNetwork;

constexpr int kHost = 0;

// The launch saves the options and the random-map choices: into a test's own settings, and the
// program's records come back afterwards.
class KeptSettings {
public:
    KeptSettings() { platform::setConfigFolderOverride(config_.path()); }
    ~KeptSettings() {
        core::advancedOptions() = advanced_;
        core::preferences() = preferences_;
        core::randomMapSettings() = randomMap_;
        platform::setConfigFolderOverride("");
    }

private:
    testsupport::TempFolder config_;
    core::AdvancedOptions advanced_ = core::advancedOptions();
    core::Preferences preferences_ = core::preferences();
    core::RandomMapSettings randomMap_ = core::randomMapSettings();
};

struct RecordingScreens : RoomScreens {
    void showNoSeat() override { ++noSeat; }
    void closeRoom(SetupRoom&) override { ++closed; }
    void openTournamentHero(int points) override { tournamentPoints.push_back(points); }
    int noSeat = 0;
    int closed = 0;
    std::vector<int> tournamentPoints;
};

// What one machine's launch did.
struct Launched {
    std::string scenario;
    RandomMapStart map;
    bool randomMap = false;
    game::PlayerHeader headers[game::kSideCount];
    uint32_t diceWord0 = 0, diceWord1 = 0;
};

struct SeatChoice {
    int seat;
    SeatKind kind;
    int race;
    int netSlot;
    int computerLevel;
};

class RoomLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        game::gameMode() = game::kMultiplayer;
        game::launchRequested() = 0;
        previousScreens_ = installRoomScreens(&screens_);
        RoomLaunchHooks& hooks = roomLaunchHooks();
        hooks.findScenario = [](const char* name) { return std::string(name); };
        hooks.startScenario = [this](const char* name) {
            current().scenario = name;
            return true;
        };
        hooks.startRandomMap = [this](const RandomMapStart& start) {
            current().map = start;
            current().randomMap = true;
            return true;
        };
        rules::currentHero() = rules::HeroRecord{};
        rules::currentHero().setName("Aldric");
    }
    void TearDown() override {
        // The launch holds incoming commands until a real start has loaded its world.
        net::commandRecorder().clearHeldCommands();
        net::stopCommandRecording();
        roomLaunchHooks() = RoomLaunchHooks{};
        installRoomScreens(previousScreens_);
        game::resetGameSetup();
        game::launchRequested() = 0;
        game::gameMode() = game::kSinglePlayer;
        core::setRevision(core::RevisionId::Current);
        rules::currentHero() = rules::HeroRecord{};
    }

    Launched& current() { return launched_[machine_]; }

    // The same seats in every machine's room; machine m sits at the seat whose slot is m.
    static void seat(RoomNetwork& network, const std::vector<SeatChoice>& choices) {
        for (int machine = 0; machine < network.count(); ++machine) {
            SetupRoom& room = network.room(machine);
            room.localSeat = -1;
            for (const SeatChoice& c : choices) {
                room.kinds[c.seat] = static_cast<int32_t>(c.kind);
                room.seats[c.seat].race = c.race;
                room.seats[c.seat].netSlot = c.netSlot;
                room.computerLevels[c.seat] = c.computerLevel;
                if (c.kind == SeatKind::Human && c.netSlot == machine) room.localSeat = c.seat;
            }
            room.options.buildLevel = 5;
            room.options.victoryCondition = 0;
            room.joinStage = machine == kHost ? kHostStage : 4;
            room.blocked = 0;
        }
    }

    // Every room's flows run the launch's; every machine runs 3014 as its executor would, then
    // its setup screen's tick. Each machine keeps its own map generator, as separate programs do.
    void wire(RoomNetwork& network) {
        for (int machine = 0; machine < network.count(); ++machine) {
            network.room(machine).services.flow = [this, &network, machine](RoomFlow flow, int32_t number) {
                network.flows.emplace_back(flow, number);
                runLaunchFlow(network.room(machine), flow, number);
                if (flow == RoomFlow::RandomMapLaunch) mapState_[machine] = mapRandomState();
            };
        }
        network.onLaunch = [this](int machine) {
            machine_ = machine;
            // A second word that differs on every machine.
            core::dice().setDiceState(1, 0x1000u + static_cast<uint32_t>(machine));
            setMapRandomSeed(mapState_[machine]);
            roomLaunchCommand(nullptr);
            runRequestedLaunch();
            if (!launched_.count(machine)) return;
            for (int side = 0; side < game::kSideCount; ++side) current().headers[side] = game::playerHeader(side);
            current().diceWord0 = core::dice().getDiceWord0();
            current().diceWord1 = core::dice().getDiceWord1();
        };
    }

    std::vector<uint16_t> sentCodes(const RoomNetwork& network) const {
        std::vector<uint16_t> codes;
        for (const roomtest::SentMessage& m : network.sent) codes.push_back(m.code);
        return codes;
    }

    KeptSettings settings_;
    RecordingScreens screens_;
    RoomScreens* previousScreens_ = nullptr;
    std::map<int, Launched> launched_;
    std::map<int, uint16_t> mapState_;
    int machine_ = 0;
};

// A scenario game: the rolls and the launch go out back to back, and every machine fills the same
// records: a random race becomes the host's roll, the dice start at the host's seed with the
// generator's own second word.
TEST_F(RoomLaunch, AScenarioStartsWithRollsAndLaunchBackToBack) {
    RoomNetwork network(2);
    seat(network, {{0, SeatKind::Human, kRandomRace, 0, 0},
                   {1, SeatKind::Human, 3, 1, 0},
                   {2, SeatKind::Computer, kRandomRace, -1, 4}});
    for (int machine = 0; machine < 2; ++machine) {
        network.room(machine).scenarioChecksum = 0x1234;
        network.room(machine).setSetupScenario("Two Rivers");
    }
    wire(network);
    startRoomGame(network.room(kHost));
    network.pump();

    EXPECT_EQ(sentCodes(network), (std::vector<uint16_t>{kRaceRollsCode, kLaunchCode}));
    ASSERT_EQ(launched_.size(), 2u);
    const RaceRolls& rolls = network.room(kHost).raceRolls;
    for (auto& [machine, launched] : launched_) {
        SCOPED_TRACE(machine);
        EXPECT_EQ(launched.scenario, "Two Rivers");
        EXPECT_EQ(launched.headers[0].race, rolls.races[0]);
        EXPECT_EQ(launched.headers[1].race, 3);
        EXPECT_EQ(launched.headers[2].race, rolls.races[2]);
        EXPECT_EQ(launched.headers[2].aiLevel, 4);
        EXPECT_EQ(launched.headers[3].active, 0);
        EXPECT_EQ(launched.diceWord0, rolls.seed);
        EXPECT_EQ(launched.diceWord1, core::DiceGenerator::kInitialWord1);
    }
    EXPECT_EQ(network.room(1).raceRolls, rolls);
}

// A random map: the host launches once every seated human acknowledged, and every machine rolls
// the same concrete map from the shared seed. A machine without a seat leaves instead.
TEST_F(RoomLaunch, ARandomMapWaitsForTheSeatedAndRollsAlikeEverywhere) {
    RoomNetwork network(3);
    seat(network, {{0, SeatKind::Human, 2, 0, 0}, {1, SeatKind::Human, 5, 1, 0}, {2, SeatKind::Computer, 1, -1, 2}});
    for (int machine = 0; machine < 3; ++machine) {
        network.room(machine).scenarioChecksum = -1;
        network.room(machine).randomMap = {4, 10, 5, 5, 3, 1};
    }
    wire(network);
    startRoomGame(network.room(kHost));
    network.pump();

    const std::vector<uint16_t> codes = sentCodes(network);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], kRaceRollsCode);
    EXPECT_EQ(codes[1], kRandomMapLaunchCode);
    EXPECT_EQ(network.sentCount(kLaunchAckCode), 2);  // the two seated machines
    EXPECT_EQ(network.sentCount(kLaunchCode), 1);
    EXPECT_EQ(codes.back(), kLaunchCode);
    EXPECT_EQ(screens_.noSeat, 2);  // machine 2 at 3028 and at 3014

    ASSERT_EQ(launched_.size(), 2u);
    EXPECT_EQ(network.room(1).mapSeed, network.room(kHost).mapSeed);
    EXPECT_EQ(mapState_[1], static_cast<uint16_t>(network.room(kHost).mapSeed));
    const RandomMapStart& host = launched_[kHost].map;
    EXPECT_TRUE(launched_[kHost].randomMap);
    EXPECT_LE(host.temples, 4);
    EXPECT_LE(host.terrainType, 9);
    EXPECT_LE(host.critterLevel, 4);
    EXPECT_LE(host.resourceLevel, 2);
    EXPECT_TRUE(host.size == 64 || host.size == 128 || host.size == 192 || host.size == 256) << host.size;
    EXPECT_FALSE(host.noStartingTowers);
    const RandomMapStart& guest = launched_[1].map;
    EXPECT_EQ(std::tie(guest.size, guest.temples, guest.terrainType, guest.critterLevel, guest.resourceLevel),
              std::tie(host.size, host.temples, host.terrainType, host.critterLevel, host.resourceLevel));

    // A late repeat of an acknowledgement launches nothing more.
    network.deliver(kHost, kLaunchAckCode, LaunchAck{1}.encode(), RoomNetwork::idOf(1));
    network.pump();
    EXPECT_EQ(network.sentCount(kLaunchCode), 1);
    // The host kept the random-map choices for the next room.
    EXPECT_EQ(core::randomMapSettings().mapSize, 4);
    EXPECT_EQ(core::randomMapSettings().terrainType, 10);
}

// The computer levels and army points the game gets from the room's victory condition and build
// level, in both revisions.
TEST_F(RoomLaunch, VictoryConditionAndBuildLevelSetTheComputerLevels) {
    struct Case {
        core::RevisionId revision;
        int16_t victoryCondition, buildLevel;
        int seatLevel;
        int16_t aiLevel, armyPoints;
    };
    const Case cases[] = {
        {core::RevisionId::Current, 11, 5, 3, 8, 50}, {core::RevisionId::Current, 11, 5, 0, 0, 50},
        {core::RevisionId::Current, 0, 0, 2, 8, 20},  {core::RevisionId::Current, 0, 0, 0, 0, 20},
        {core::RevisionId::Current, 0, 3, 2, 2, 20},  {core::RevisionId::Earlier, 11, 5, 3, 7, 50},
        {core::RevisionId::Earlier, 0, 0, 5, 7, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.victoryCondition << "/" << c.buildLevel << "/" << c.seatLevel);
        core::setRevision(c.revision);
        RoomNetwork network(1, true);
        seat(network, {{0, SeatKind::Human, 1, 0, 0}, {1, SeatKind::Computer, 2, -1, c.seatLevel}});
        SetupRoom& room = network.room(kHost);
        room.options.victoryCondition = c.victoryCondition;
        room.options.buildLevel = c.buildLevel;
        room.options.armyPoints = 20;
        installSetupRoom(&room);
        applySetupToGame();
        installSetupRoom(nullptr);
        EXPECT_EQ(game::playerHeader(1).aiLevel, c.aiLevel);
        EXPECT_EQ(game::gameOptions().armyPoints, c.armyPoints);
        EXPECT_EQ(game::setupRoomGameOptions().armyPoints, c.armyPoints);
    }
}

// A tournament room sends the player through the create-hero screen unless the sides play
// without heroes; a single-player room launches at once on 3014.
TEST_F(RoomLaunch, TournamentGamesMakeAHeroFirstUnlessSidesHaveNone) {
    struct Case {
        bool tournament, noHeroes;
        bool startsAtOnce;
    };
    const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    game::gameMode() = game::kSinglePlayer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tournament << c.noHeroes);
        launched_.clear();
        screens_.tournamentPoints.clear();
        RoomNetwork network(1, true);
        seat(network, {{0, SeatKind::Human, 1, 0, 0}, {1, SeatKind::Computer, 2, -1, 1}});
        SetupRoom& room = network.room(kHost);
        room.setSetupScenario("Two Rivers");
        room.scenarioChecksum = 7;
        room.advanced.tournamentMode = c.tournament;
        room.advanced.tournamentModePoints = 12;
        room.options.optionSwitch[game::kNoHeroesSwitch] = c.noHeroes;
        installSetupRoom(&room);
        roomLaunchCommand(nullptr);
        installSetupRoom(nullptr);
        EXPECT_EQ(launched_.count(0), c.startsAtOnce ? 1u : 0u);
        EXPECT_EQ(screens_.tournamentPoints, c.startsAtOnce ? std::vector<int>{} : std::vector<int>{12});
        EXPECT_EQ(room.heroLevels[1], c.startsAtOnce ? 0 : 12);
        EXPECT_EQ(room.open, 0);
    }
}

// The IAmTheGreatest preset is a single-player room's alone.
TEST_F(RoomLaunch, TheGreatestPresetOnlyInASinglePlayerRoom) {
    for (const bool single : {true, false}) {
        RoomNetwork network(1, single);
        seat(network, {{0, SeatKind::Human, 1, 0, 0}, {1, SeatKind::Computer, 2, -1, 1}});
        SetupRoom& room = network.room(kHost);
        room.advanced.iAmTheGreatest = 1;  // as a host's 3045 could set it in a network room
        room.options.buildLevel = 2;
        installSetupRoom(&room);
        applySetupToGame();
        installSetupRoom(nullptr);
        EXPECT_EQ(game::gameOptions().buildLevel, single ? 5 : 2) << single;
        EXPECT_EQ(core::advancedOptions().iAmTheGreatest, single ? 1 : 0) << single;
    }
}

// Every launch counts the game on the hero: all games, and games with the local side's race.
TEST_F(RoomLaunch, TheLaunchCountsTheGameOnTheHero) {
    game::gameMode() = game::kSinglePlayer;
    rules::HeroRecord& hero = rules::currentHero();
    hero.setValue348(4);
    hero.put16(rules::kHeroRaceGamesOffset + 2 * 7, 2);
    RoomNetwork network(1, true);
    seat(network, {{0, SeatKind::Human, 7, 0, 0}, {1, SeatKind::Computer, 2, -1, 1}});
    network.room(kHost).scenarioChecksum = -1;
    installSetupRoom(&network.room(kHost));
    roomLaunchCommand(nullptr);
    installSetupRoom(nullptr);
    ASSERT_TRUE(launched_[0].randomMap);
    EXPECT_EQ(hero.value348(), 5);
    EXPECT_EQ(hero.i16(rules::kHeroRaceGamesOffset + 2 * 7), 3);
    EXPECT_EQ(hero.i16(rules::kHeroRaceGamesOffset + 2 * 6), 0);
}

// In a network game neither 3014 nor a rankings result launches inside the session pump: the
// setup screen's tick does. The tutorial and the editor ignore 3014.
TEST_F(RoomLaunch, ANetworkLaunchWaitsForTheTick) {
    struct Case {
        int16_t mode;
        uint16_t code;
        bool requested, launchedAtOnce;
    };
    const Case cases[] = {{game::kMultiplayer, kLaunchCode, true, false},
                          {game::kMultiplayer, kRankingsResultCode, true, false},
                          {game::kSinglePlayer, kLaunchCode, false, true},
                          {game::kTutorial, kLaunchCode, false, false},
                          {game::kEditor, kLaunchCode, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.code);
        launched_.clear();
        game::gameMode() = c.mode;
        RoomNetwork network(2);
        seat(network, {{0, SeatKind::Human, 1, 0, 0}, {1, SeatKind::Human, 2, 1, 0}});
        network.room(1).scenarioChecksum = 9;
        network.room(1).setSetupScenario("Two Rivers");
        network.room(1).services.flow = [&network](RoomFlow flow, int32_t number) { runLaunchFlow(network.room(1), flow, number); };
        installSetupRoom(&network.room(1));
        if (c.code == kLaunchCode) roomLaunchCommand(nullptr);
        else network.deliver(1, c.code, SlotNumber{1}.encode(), RoomNetwork::idOf(kHost));
        EXPECT_EQ(game::launchRequested(), c.requested ? 1 : 0);
        EXPECT_EQ(launched_.size(), c.launchedAtOnce ? 1u : 0u);
        runRequestedLaunch();
        EXPECT_EQ(game::launchRequested(), 0);
        EXPECT_EQ(launched_.size(), c.requested || c.launchedAtOnce ? 1u : 0u);
        installSetupRoom(nullptr);
    }
}

// A single-player room on the program's local session, with the real starts: Start runs the
// whole sequence down to a running world, and the game is counted on the hero in the hero archive.
class RoomLaunchGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(*shared / "install") && datakit::writeDemoItemsAndHeroes(*shared / "install");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void TearDown() override {
        net::executorServices().onLaunchCommand = nullptr;
        installSetupRoom(nullptr);
        rules::currentHero() = rules::HeroRecord{};
        rules::rememberedHero() = {};
    }

    // The hero's stored record, read from the hero archive (empty when it holds none).
    static std::vector<uint8_t> storedHero(const char* name) {
        core::ArchiveManager& archives = *core::appGlobals().archives;
        const std::string archive = rules::heroArchivePath();
        archives.closeArchiveByName(archive.c_str());
        const int32_t slot = archives.openArchive(archive.c_str(), false, false);
        std::vector<uint8_t> bytes;
        const int32_t handle = slot >= 0 ? archives.openArchiveEntryInSlot(slot, rules::heroEntryName(name).c_str()) : -1;
        if (handle >= 0) {
            bytes.resize(static_cast<size_t>(std::max(0, archives.archiveEntrySize(handle))));
            archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
            archives.closeArchiveEntry(handle);
        }
        if (slot >= 0) archives.closeArchive(slot);
        return bytes;
    }

    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;
    KeptSettings settings_;
    testsupport::TempFolder user_;
};

TEST_F(RoomLaunchGame, ASinglePlayerRoomStartsAHeadlessGameAndCountsItOnTheStoredHero) {
    ASSERT_TRUE(written);
    demogame::HeadlessGame game(*shared / "install", user_ / "user");
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(platform::copyFile(*shared / "install/Data/Data.xcr", platform::resolvePath(rules::heroArchivePath()), true));
    std::snprintf(rules::rememberedHero().name, sizeof rules::rememberedHero().name, "%s", "Aldric");
    rules::loadHero();
    ASSERT_STREQ(rules::currentHero().name(), "Aldric");
    rules::HeroRecord stored;
    ASSERT_TRUE(stored.assign(storedHero("Aldric")));
    const int32_t games = stored.value348();

    game.useLocalSession();
    game.session().setLocalPlayerName("Aldric");
    ASSERT_EQ(game.session().hostSession("Game", 2, &net::executeCommand), -1);
    game::gameMode() = game::kSinglePlayer;
    registerSetupRoomHandlers();
    installRoomLaunchServices();
    SetupRoom room;
    room.enter(true, true);
    room.services.flow = [&room](RoomFlow flow, int32_t number) { runLaunchFlow(room, flow, number); };
    installSetupRoom(&room);
    room.localSlot = game.session().localPlayerSlot();
    room.localSeat = 0;
    room.kinds[0] = static_cast<int32_t>(SeatKind::Human);
    room.seats[0].netSlot = room.localSlot;
    room.seats[0].race = 0;
    room.kinds[1] = static_cast<int32_t>(SeatKind::Computer);
    room.seats[1].race = kRandomRace;
    room.computerLevels[1] = 2;
    room.options.buildLevel = 5;
    room.options.armyPoints = 0;
    room.scenarioChecksum = -1;
    room.randomMap = {0, 1, 0, 0, 0, 0};  // 64 tiles of the grass set

    startRoomGame(room);
    game.session().pumpSession(net::executeCommand, 0);

    EXPECT_TRUE(game::worldRunning());
    EXPECT_EQ(room.open, 0);
    EXPECT_EQ(game::playerHeader(0).active, 1);
    EXPECT_EQ(game::playerHeader(1).active, 1);
    EXPECT_TRUE(game::isComputerSlot(1));
    EXPECT_EQ(game::playerHeader(1).race, room.raceRolls.races[1]);
    EXPECT_EQ(rules::currentHero().value348(), games + 1);
    ASSERT_TRUE(stored.assign(storedHero("Aldric")));
    EXPECT_EQ(stored.value348(), games + 1);
    EXPECT_EQ(stored.i16(rules::kHeroRaceGamesOffset), rules::currentHero().i16(rules::kHeroRaceGamesOffset));
    EXPECT_FALSE(platform::fileExists(platform::privateTempFolder() + "/Aldric.hro")) << "the work file goes";
    for (int i = 0; i < 20; ++i) game.frame();
    EXPECT_TRUE(game::worldRunning());
}

// The launch changes the hero archive only by replacing a held hero's entry whole: a hero the
// archive does not hold is not added, and a record that cannot be written leaves the stored one.
TEST_F(RoomLaunchGame, TheHeroArchiveChangesOnlyByAWholeReplace) {
    ASSERT_TRUE(written);
    struct Case {
        const char* hero;
        bool held, workFolderUsable;
    };
    for (const Case& c : {Case{"Brand", false, true}, Case{"Aldric", true, false}}) {
        SCOPED_TRACE(c.hero);
        demogame::HeadlessGame game(*shared / "install", user_ / c.hero);
        ASSERT_TRUE(game.ready());
        ASSERT_TRUE(platform::copyFile(*shared / "install/Data/Data.xcr", platform::resolvePath(rules::heroArchivePath()), true));
        const std::vector<uint8_t> before = storedHero(c.hero);
        ASSERT_EQ(before.empty(), !c.held);
        rules::currentHero() = rules::HeroRecord{};
        if (!before.empty()) {
            ASSERT_TRUE(rules::currentHero().assign(before));
        }
        rules::currentHero().setName(c.hero);
        if (!c.workFolderUsable) platform::setTempFolderOverride(user_ / "missing");
        game.useLocalSession();
        game::gameMode() = game::kSinglePlayer;
        SetupRoom room;
        room.enter(true, true);
        installSetupRoom(&room);
        room.localSeat = 0;
        room.kinds[0] = static_cast<int32_t>(SeatKind::Human);
        room.scenarioChecksum = -1;
        roomLaunchHooks().startRandomMap = [](const RandomMapStart&) { return true; };
        launchGame();
        roomLaunchHooks() = RoomLaunchHooks{};
        installSetupRoom(nullptr);
        EXPECT_EQ(storedHero(c.hero), before);
        EXPECT_FALSE(storedHero("Seren").empty());
    }
}

}  // namespace
