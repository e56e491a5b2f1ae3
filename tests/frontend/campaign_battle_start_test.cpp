// The start of a campaign battle: a battle map of the campaign becomes the setup room of a local
// one-player game (seats, computer levels, races, options, display width) and one launch goes out
// and runs here; a battle map whose scenario file cannot give a usable room is refused before
// anything changes; the saved game's campaign chunk carries the battle map's code back; and the
// victory screen's campaign hook settles the pending action.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_data.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_rules.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "datakit/campaign_data_writer.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/campaign_battle_launch.h"
#include "frontend/campaign_services.h"
#include "frontend/saved_game.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_launch.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/scenario_header.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "world/save_chunk.h"

namespace {

using frontend::SeatKind;

constexpr int kRace = 4;
constexpr int kLevel = 3;
// The slot is not 0, so a seat whose netSlot was never filled in would show up in the checks.
constexpr int32_t kSlot = 1;

// Wraps the array so that a full set of side records can be returned and copied by value.
struct Sides {
    game::PlayerHeader players[game::kPlayerHeaderCount];
};

// A scenario file: the header naming `count` players, then (unless left out) the side records.
std::string scenarioBytes(int32_t count, const Sides& sides, bool withSides = true) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    game::ScenarioHeader header;
    header.tag = world::chunkTag("SCNH");
    header.size = game::kScenarioHeaderBytes;
    header.playerCount = count;
    header.width = header.height = 64;
    header.checksum = 77;
    // The fog and victory options differ from what the first test's battle map asks for, so that
    // test can tell an override from the file's own value. Option switch 1 has no override there
    // and must come through from the file.
    header.options.fogOfWar = 2;
    header.options.victoryCondition = 4;
    header.options.optionSwitch[1] = 1;
    game::writeScenarioHeader(out, header);
    if (withSides) {
        // The size in a chunk head counts the eight bytes of the head itself as well as the
        // records that follow.
        world::writeChunkHead(out, world::chunkTag("SIDH"), 8 + game::kSideRecordBytes);
        for (const game::PlayerHeader& player : sides.players) game::writePlayerHeader(out, player);
    }
    return std::string(bytes.begin(), bytes.end());
}

// Fills in all records but marks just the first three active. The number of seats comes from the
// header's player count, so the same records also serve for two or six players. Colours run down
// from 5 and teams alternate between 1 and 2, so seat values can be traced to their record.
Sides threeSides() {
    Sides s;
    for (int i = 0; i < game::kPlayerHeaderCount; ++i) {
        game::PlayerHeader& p = s.players[i];
        p.active = i < 3;
        p.race = static_cast<int16_t>(i + 1);
        p.colour = static_cast<int16_t>(5 - i);
        p.team = static_cast<int16_t>(i % 2 + 1);
        p.handicap = static_cast<int16_t>(i % 3);
        p.aiLevel = 3;
    }
    return s;
}

// Points the game's folders at temporary ones and installs the test's own archive manager and
// setup room in the global places the launch code uses. Scenario files written to install_ are
// then found as campaign scenarios. The old folders, archives and session are saved here and put
// back afterwards.
class CampaignBattleStart : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = core::folderPaths();
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", install_.path().c_str());
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", user_.path().c_str());
        std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", temp_.path().c_str());
        ASSERT_TRUE(archives_.initArchiveManager());
        savedArchives_ = core::appGlobals().archives;
        core::appGlobals().archives = &archives_;
        savedSession_ = core::appGlobals().session;
        campaign::resetCampaign();
        // No battle map is current at the start, which is what index -1 means.
        campaign::setCurrentBattleMapIndex(-1);
        rules::currentHero() = rules::HeroRecord{};
        rules::currentHero().setName("Brannoc");
        frontend::installSetupRoom(&room_);
        game::gameMode() = game::kCampaign;
    }
    void TearDown() override {
        // The globals point at room_ and archives_, and the hooks may refer to a test's own
        // functions. All of them are released here, before the members are destroyed.
        frontend::installSetupRoom(nullptr);
        net::executorServices().onLaunchCommand = nullptr;
        campaign::campaignHooks() = campaign::CampaignHooks{};
        frontend::battleEndCampaignHooks() = frontend::BattleEndCampaignHooks{};
        core::appGlobals().session = savedSession_;
        core::appGlobals().archives = savedArchives_;
        core::folderPaths() = savedPaths_;
        game::gameMode() = game::kSinglePlayer;
        campaign::resetCampaign();
        campaign::setCurrentBattleMapIndex(-1);
        rules::currentHero() = rules::HeroRecord{};
    }

    // Adds a battle map after those already present and returns it in place, so a test can go on
    // setting its fields. The first map after a reset has index 0, and the tests pass these
    // indices on as numbers. The reference points into the campaign's array, so a reset clears
    // what it refers to.
    static campaign::CampaignMap& addMap(const char* code, const char* scenario, bool random) {
        campaign::Campaign& c = campaign::campaignState();
        campaign::CampaignMap& map = c.maps[c.mapCount++];
        map = campaign::CampaignMap{};
        campaign::copyField(map.code, code);
        campaign::copyField(map.scenario, scenario);
        map.random = random;
        return map;
    }
    void writeScenario(const char* name, const std::string& bytes) const {
        // Campaign scenarios are looked up in this folder of the install folder, and a battle map
        // names them without folder or extension.
        install_.write(std::string("CampaignScenario/") + name + ".scn", bytes);
    }

    testsupport::TempFolder install_, user_, temp_;
    core::FolderPaths savedPaths_;
    core::ArchiveManager archives_;
    core::ArchiveManager* savedArchives_ = nullptr;
    net::NetSession* savedSession_ = nullptr;
    frontend::SetupRoom room_;
};

TEST_F(CampaignBattleStart, ScenarioSeatsComeFromTheFileAndTheBattleMap) {
    writeScenario("Mire", scenarioBytes(3, threeSides()));
    campaign::CampaignMap& map = addMap("mire_fight", "Mire", false);
    map.victory = 7;
    map.points = 900;
    map.hidden = 1;
    map.fog = 1;
    map.quests = 1;
    map.level = 2;
    // Entries 0 and 2 are present and entry 1 is not, so seat 1 shows what the file gives when the
    // battle map has nothing to say.
    map.sidePresent[0] = 1;
    map.sides[0].personality = 4;
    map.sides[0].team = 3;
    map.sidePresent[2] = 1;
    map.sides[2] = {.race = 11, .personality = 1, .team = 4};
    core::preferences().gameSpeed = 3;

    ASSERT_TRUE(frontend::canLaunchCampaignBattle(0));
    ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
    EXPECT_EQ(room_.playerCount, 3);
    EXPECT_STREQ(room_.scenarioName, "Mire");
    EXPECT_FALSE(frontend::roomRandomMapChosen(room_));
    EXPECT_EQ(room_.host, 1);
    EXPECT_EQ(room_.singlePlayer, 1);
    EXPECT_EQ(room_.localSeat, 0);
    EXPECT_STREQ(room_.localName, "Brannoc");
    EXPECT_EQ(room_.gameSpeed, 3);
    EXPECT_EQ(room_.advanced.resignationKillsSide, 1);
    EXPECT_EQ(room_.advanced.aiCanResign, 1);
    EXPECT_EQ(room_.advanced.tournamentMode, 0);
    // The file's options, with the battle map's overrides.
    EXPECT_EQ(room_.options.optionSwitch[1], 1);
    EXPECT_EQ(room_.options.victoryCondition, 7);
    EXPECT_EQ(room_.options.armyPoints, 900);
    EXPECT_EQ(room_.options.hiddenMap, 1);
    EXPECT_EQ(room_.options.fogOfWar, 1);
    EXPECT_EQ(room_.options.quests, 1);
    EXPECT_EQ(room_.options.buildLevel, 2);

    struct Seat { SeatKind kind; int race, colour, team, handicap; const char* name; };
    // Seat 0 takes the race passed in and the hero's name, with team and handicap from entry 0.
    // Seat 1 is the file's record 1 unchanged. Seat 2 has race 11, team 4 and handicap 1 from its
    // entry instead of 3, 1 and 2. Colours are always the file's: 5, 4, 3. The handicap comes from
    // the entry's personality.
    const Seat expected[] = {{SeatKind::Human, kRace, 5, 3, 4, "Brannoc"},
                             {SeatKind::Computer, 2, 4, 2, 1, ""},
                             {SeatKind::Computer, 11, 3, 4, 1, ""}};
    for (int seat = 0; seat < 3; ++seat) {
        const frontend::SetupSeat& s = room_.seats[seat];
        EXPECT_EQ(room_.kinds[seat], static_cast<int32_t>(expected[seat].kind)) << seat;
        EXPECT_EQ(s.race, expected[seat].race) << seat;
        EXPECT_EQ(s.colour, expected[seat].colour) << seat;
        EXPECT_EQ(s.team, expected[seat].team) << seat;
        EXPECT_EQ(s.handicap, expected[seat].handicap) << seat;
        EXPECT_STREQ(s.name, expected[seat].name) << seat;
        EXPECT_EQ(s.ready, 1) << seat;
        EXPECT_EQ(s.netSlot, kSlot) << seat;
    }
    // The local seat's level is the one passed in, not the 3 that happens to stand in the file as
    // well.
    EXPECT_EQ(room_.computerLevels[0], kLevel);
}

TEST_F(CampaignBattleStart, ComputerLevelsFollowTheFileTheDifficultyAndTheSideEntry) {
    struct Case { int16_t fileLevel; int difficulty; bool entry; int16_t fixedSet, fixed, relativeSet, delta; int32_t level; };
    // Worked through for the clamped rows: 6 + 2 - 1 = 7 becomes 6, and 1 + 0 - 1 = 0 becomes 1.
    // With a delta, 3 + 2 + 2 - 1 = 6 just reaches the top, and 3 - 5 + 0 - 1 = -3 becomes 1. A
    // fixed level ignores the file, the difficulty and the delta, and it also replaces a file
    // level of 0.
    const Case cases[] = {
        {3, 1, false, 0, 0, 0, 0, 3},   // difficulty + file level - 1
        {6, 2, false, 0, 0, 0, 0, 6},   // clamped to 6
        {1, 0, false, 0, 0, 0, 0, 1},   // clamped to 1
        {0, 2, false, 0, 0, 0, 0, 0},   // 0 and 8 stand as they are
        {8, 2, false, 0, 0, 0, 0, 8},
        {3, 1, true, 1, 5, 1, 4, 5},    // the fixed level wins
        {0, 1, true, 1, 4, 0, 0, 4},
        {3, 2, true, 0, 0, 1, 2, 6},    // file level + delta + difficulty - 1, clamped
        {3, 0, true, 0, 0, 1, -5, 1},
        {8, 2, true, 0, 0, 1, 2, 8},    // no delta on 0 or 8
        {3, 1, true, 0, 0, 0, 9, 3},    // an entry without switches keeps the file's reckoning
    };
    for (const Case& c : cases) {
        // The reset empties the map list, so the map added for each case is index 0 again, the
        // index passed to the preset below.
        campaign::resetCampaign();
        Sides sides = threeSides();
        // Record 1 is changed because it belongs to the first computer seat. Seat 0 is the local
        // player, whose level does not come from the file.
        sides.players[1].aiLevel = c.fileLevel;
        writeScenario("Mire", scenarioBytes(2, sides));
        campaign::CampaignMap& map = addMap("mire_fight", "Mire", false);
        campaign::campaignState().options.difficulty = static_cast<int16_t>(c.difficulty);
        map.sidePresent[1] = c.entry;
        // The entry is filled in for all cases, but it counts only where sidePresent is set. The
        // last case gives a delta of 9 with its switch off, and the level stays 3.
        map.sides[1] = {.race = 2, .relativeLevelSet = c.relativeSet, .levelDelta = c.delta, .fixedLevelSet = c.fixedSet, .fixedLevel = c.fixed};
        ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
        EXPECT_EQ(room_.computerLevels[1], c.level) << "file " << c.fileLevel << " difficulty " << c.difficulty;
    }
}

TEST_F(CampaignBattleStart, AFileRaceOutsideTheRacesIsRolled) {
    Sides sides = threeSides();
    // 20 is the first value above the valid races 0 to 19, and -3 lies below them. No side entry
    // is present that could supply another race.
    for (game::PlayerHeader& p : sides.players) p.race = 20;
    sides.players[2].race = -3;
    writeScenario("Mire", scenarioBytes(6, sides));
    addMap("mire_fight", "Mire", false);
    // The races are rolled, so several rounds are played to catch a roll that leaves the range now
    // and then. Seat 0 has race 20 in the file too, but it takes the race passed in and is never
    // rolled.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
        EXPECT_EQ(room_.seats[0].race, kRace);
        for (int seat = 1; seat < 6; ++seat) {
            EXPECT_GE(room_.seats[seat].race, 0) << seat;
            EXPECT_LT(room_.seats[seat].race, 20) << seat;
        }
    }
}

TEST_F(CampaignBattleStart, TheBattleResolutionChoosesTheDisplayWidth) {
    writeScenario("Mire", scenarioBytes(2, threeSides()));
    addMap("mire_fight", "Mire", false);
    // The room's own choice beforehand; any other resolution value leaves it.
    const struct { int16_t resolution; int32_t before, width; } cases[] = {
        {0, 1280, 800}, {1, 800, 1024}, {2, 800, 1280}, {3, 800, 1600}, {7, 1024, 1024}, {-1, 1600, 1600}};
    for (const auto& c : cases) {
        // One room serves all cases, so its width is set anew each time and the previous case
        // cannot show through.
        room_.setDisplayWidth(c.before);
        campaign::campaignState().options.resolution = c.resolution;
        ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
        EXPECT_EQ(room_.displayWidth(), c.width) << c.resolution;
    }
}

TEST_F(CampaignBattleStart, RandomMapSeatsOptionsAndFog) {
    campaign::CampaignMap& map = addMap("rnd_hills", "random", true);
    map.size = 1;
    map.terrain = 3;
    map.temples = 2;
    map.animals = 4;
    map.resources = 0;
    map.fog = 2;
    map.hidden = 1;
    map.points = 500;
    map.victory = 2;
    map.level = 3;
    // Three flags among the first seven give three seats. The seats are then numbered without gaps
    // and read the entry of their own number: seat 2 uses entry 2, whose flag is off, and not
    // entry 3.
    for (int side : {0, 1, 3}) map.sidePresent[side] = 1;
    map.sides[0] = {.personality = 2, .team = 1};
    map.sides[1] = {.race = 7, .fixedLevelSet = 1, .fixedLevel = 5, .personality = 3, .team = 2};
    map.sides[2] = {.race = 9, .relativeLevelSet = 1, .levelDelta = 1, .team = 2};
    campaign::campaignState().options.difficulty = 1;

    ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
    EXPECT_TRUE(frontend::roomRandomMapChosen(room_));
    EXPECT_EQ(room_.playerCount, 3) << "the present entries among the first seven";
    // The first five values are size, terrain, temples, animals and resources, in an order that
    // differs from the assignments above only in grouping.
    const frontend::RoomRandomMap random{1, 3, 2, 4, 0, 0};
    EXPECT_EQ(room_.randomMap, random);
    EXPECT_EQ(room_.options.fogOfWar, 2);
    EXPECT_EQ(room_.options.hiddenMap, 1);
    EXPECT_EQ(room_.options.armyPoints, 500);
    EXPECT_EQ(room_.options.victoryCondition, 2);
    EXPECT_EQ(room_.options.buildLevel, 3);
    EXPECT_EQ(room_.options.handicapping, 0);
    // There is no file to give a base level, so a relative level builds on the level passed in: 3
    // + delta 1 + difficulty 1 - 1 = 4. Seat 1 has its fixed level 5. The handicaps 2, 3 and 0 are
    // the entries' personalities, and without a file each colour is the seat number.
    const struct { SeatKind kind; int race, team, handicap; int32_t level; } expected[] = {
        {SeatKind::Human, kRace, 1, 2, kLevel}, {SeatKind::Computer, 7, 2, 3, 5}, {SeatKind::Computer, 9, 2, 0, kLevel + 1 + 1 - 1}};
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(room_.kinds[seat], static_cast<int32_t>(expected[seat].kind)) << seat;
        EXPECT_EQ(room_.seats[seat].race, expected[seat].race) << seat;
        EXPECT_EQ(room_.seats[seat].colour, seat);
        EXPECT_EQ(room_.seats[seat].team, expected[seat].team) << seat;
        EXPECT_EQ(room_.seats[seat].handicap, expected[seat].handicap) << seat;
        EXPECT_EQ(room_.computerLevels[seat], expected[seat].level) << seat;
        EXPECT_EQ(room_.seats[seat].netSlot, kSlot);
    }

    // Difficulty 0 plays without fog; eight present entries still give six seats.
    campaign::campaignState().options.difficulty = 0;
    // Of the eight flags the first seven are counted, and that 7 is then held to the six seats of
    // the room. The map still asks for fog 2, which difficulty 0 overrides.
    for (uint8_t& present : map.sidePresent) present = 1;
    ASSERT_TRUE(frontend::presetCampaignRoom(room_, 0, kRace, kLevel, kSlot));
    EXPECT_EQ(room_.options.fogOfWar, 0);
    EXPECT_EQ(room_.playerCount, 6);
}

TEST_F(CampaignBattleStart, AnUnusableBattleMapIsRefusedBeforeAnythingChanges) {
    // Each file spoils one thing: too many players, none, no side records, side records 20 bytes
    // short, and a header cut off at 200 bytes. The maps are added in the order of the indices
    // tried below, 0 to 7.
    const std::string whole = scenarioBytes(3, threeSides());
    writeScenario("Seven", scenarioBytes(7, threeSides()));
    writeScenario("None", scenarioBytes(0, threeSides()));
    writeScenario("NoSides", scenarioBytes(3, threeSides(), false));
    writeScenario("Short", whole.substr(0, whole.size() - 20));
    writeScenario("HeaderCut", whole.substr(0, 200));
    install_.write("Mire.scn", whole);  // outside the campaign folder
    addMap("seven", "Seven", false);
    addMap("none", "None", false);
    addMap("no_sides", "NoSides", false);
    addMap("short", "Short", false);
    addMap("header_cut", "HeaderCut", false);
    addMap("missing", "Missing", false);
    // From the campaign folder this name would lead to the whole scenario written just above. The
    // file could be used, so it is the name itself that must be refused.
    addMap("escape", "../Mire", false);
    // A random map needs no file, but with no side entry present it has no seats to offer.
    addMap("empty_random", "random", true);

    campaign::campaignHooks().canLaunchBattle = frontend::canLaunchCampaignBattle;
    int launches = 0;
    // The hook's lambda captures nothing, so it reaches the local count through a static pointer,
    // set anew on each run.
    static int* counter = nullptr;
    counter = &launches;
    campaign::campaignHooks().launchBattle = [](int, int, int) { ++*counter; return true; };
    // A marker in the room: if a refused preset had begun to write, the name would no longer
    // match.
    std::snprintf(room_.scenarioName, sizeof room_.scenarioName, "%s", "untouched");
    campaign::setCurrentBattleMapIndex(0);
    // Besides the eight maps, -1, 8 and 200 lie outside the list; 8 is the first index past its
    // end. The check, the preset and the start must each refuse on their own, and the current
    // battle map stays 0.
    for (int map : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 200}) {
        EXPECT_FALSE(frontend::canLaunchCampaignBattle(map)) << map;
        EXPECT_FALSE(frontend::presetCampaignRoom(room_, map, kRace, kLevel, kSlot)) << map;
        EXPECT_FALSE(campaign::startCampaignBattle(map, kRace)) << map;
        EXPECT_STREQ(room_.scenarioName, "untouched") << map;
        EXPECT_EQ(campaign::currentBattleMap(), 0) << map;
    }
    EXPECT_EQ(launches, 0);
}

TEST_F(CampaignBattleStart, TheStartHostsTheLocalSessionAndSendsOneLaunchRunHere) {
    writeScenario("Mire", scenarioBytes(2, threeSides()));
    // The map started is the second one, so an index left at 0 would not pass for the right one.
    addMap("other", "Mire", false);
    addMap("mire_fight", "Mire", false);
    net::NetSession session;
    core::appGlobals().session = &session;
    // The launch handler is a lambda without captures, so its count is static. It is cleared on
    // entry because a static keeps its value when the test is repeated.
    static int launches = 0;
    launches = 0;
    net::executorServices().onLaunchCommand = [](const uint8_t*) { ++launches; };
    campaign::campaignHooks().canLaunchBattle = frontend::canLaunchCampaignBattle;
    campaign::campaignHooks().launchBattle = frontend::launchCampaignBattle;
    // The mode is first moved away from campaign, which SetUp had chosen, so the start has to set
    // it itself.
    game::gameMode() = game::kSinglePlayer;

    ASSERT_TRUE(campaign::startCampaignBattle(1, kRace));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(game::gameMode(), game::kCampaign);
    EXPECT_EQ(campaign::currentBattleMap(), 1);
    EXPECT_STREQ(campaign::currentBattleMapCode(), "mire_fight");
    // The start works out the level from the race: the opponent strength plus 1 becomes the level
    // of the local seat.
    EXPECT_EQ(room_.computerLevels[0], campaign::opponentStrength(kRace) + 1);
    EXPECT_EQ(room_.seats[0].netSlot, session.localPlayerSlot());
    // The computer's seat carries the local player's slot as well, since this machine is the one
    // that plays it.
    EXPECT_EQ(room_.seats[1].netSlot, session.localPlayerSlot());
    // The session is a local of this test and is destroyed before TearDown runs, so the global
    // pointer to it is cleared here.
    core::appGlobals().session = nullptr;
}

TEST_F(CampaignBattleStart, TheSavedGameCarriesTheBattleMapCode) {
    datakit::CampaignMapDesc scenario;
    scenario.code = "mire_fight";
    scenario.file = "Mire";
    datakit::CampaignMapDesc random;
    random.code = "rnd_hills";
    random.file = "random";
    random.randomData = true;
    ASSERT_TRUE(datakit::writeCampaignFiles(install_.path(), false, {},
                                            {{"Mire.map", datakit::campaignMapXml(scenario)},
                                             {"Hills.map", datakit::campaignMapXml(random)}}));
    campaign::loadCampaign(false);
    ASSERT_EQ(campaign::campaignState().mapCount, 2);

    for (const char* code : {"mire_fight", "rnd_hills"}) {
        // The index is looked up by code, so the test does not depend on the order in which the
        // map files are loaded.
        const int map = campaign::findCampaignMap(code);
        campaign::setCurrentBattleMapIndex(static_cast<int16_t>(map));
        const std::vector<uint8_t> bytes = frontend::campaignChunkBytes();
        // The chunk is an eight-byte head and a 64-byte body. The size 72 covers both and is
        // stored low byte first. The body is the code, padded with zeros.
        std::vector<uint8_t> expected = {'S', 'G', 'C', 'C', 72, 0, 0, 0};
        expected.resize(frontend::kCampaignChunkSize, 0);
        std::memcpy(expected.data() + 8, code, std::strlen(code));
        EXPECT_EQ(bytes, expected) << code;

        // With the index cleared and the campaign emptied, reading must load the battle maps again
        // before it can turn the code back into an index. The campaign's name is likewise set
        // again, to the hero's.
        campaign::setCurrentBattleMapIndex(-1);
        campaign::resetCampaign();
        // The reader takes the body alone, so the head's eight bytes are skipped.
        ASSERT_TRUE(frontend::readCampaignChunk(bytes.data() + 8, bytes.size() - 8));
        EXPECT_STREQ(campaign::campaignState().name, "Brannoc");
        EXPECT_EQ(campaign::currentBattleMap(), map) << code;
    }

    // Unterminated, unknown or short: no battle map.
    std::vector<uint8_t> body(64, 'm');
    // A code that cannot be used is not a failure: the chunk is read and no battle map is current.
    // One byte less than the full body is refused.
    ASSERT_TRUE(frontend::readCampaignChunk(body.data(), body.size()));
    EXPECT_EQ(campaign::currentBattleMap(), -1);
    EXPECT_FALSE(frontend::readCampaignChunk(body.data(), 63));
}

TEST_F(CampaignBattleStart, TheVictoryScreensHookSettlesThePendingAction) {
    campaign::setCampaignName("Brannoc");
    frontend::installCampaignServices();
    // Outcome 1 is a victory, which pays the 60 crowns and leaves the reward's text as the note.
    // Outcome 0 pays nothing, and its note must be empty, not the text left by the case before.
    const struct { int outcome; int32_t crowns; const char* note; } cases[] = {{1, 60, "Sixty crowns"}, {0, 0, ""}};
    for (const auto& c : cases) {
        campaign::Campaign& state = campaign::campaignState();
        // The action and the pending mark are built again for each case, so the second starts from
        // the same state as the first whatever settling changed.
        state.crowns = 0;
        state.actionCount = 1;
        campaign::CampaignAction& action = state.actions[0];
        action.type = campaign::kActionBattle;
        action.battle.rewardCount = 1;
        action.battle.rewards[0].type = campaign::kRewardCrowns;
        action.battle.rewards[0].data = 60;
        campaign::copyField(action.battle.rewards[0].text, "Sixty crowns");
        // The pending mark does not hold the action itself but its kind and its index, here entry
        // 0 of the action list.
        state.pending.kind = campaign::kPendingAction;
        state.pending.index = 0;

        const frontend::BattleEndCampaignHooks& hooks = frontend::battleEndCampaignHooks();
        // Installing the services must have set both hooks. They are checked first because calling
        // an unset one would end the run.
        ASSERT_TRUE(hooks.finishPendingAction && hooks.battleNote);
        hooks.finishPendingAction(c.outcome);
        EXPECT_EQ(state.crowns, c.crowns) << c.outcome;
        EXPECT_STREQ(hooks.battleNote(), c.note) << c.outcome;
    }
}

}  // namespace
