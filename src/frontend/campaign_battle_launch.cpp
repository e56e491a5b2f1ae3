// The campaign battle's start through the setup room.
#include "frontend/campaign_battle_launch.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "campaign/campaign.h"
#include "campaign/campaign_rules_parts.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/connection_screen.h"
#include "frontend/random_map.h"
#include "frontend/scenario_file.h"
#include "frontend/setup_room.h"
#include "game/game_mode.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_record.h"

namespace frontend {

namespace {

constexpr int kCampaignScenarioFolder = 7;
constexpr const char* kSessionName = "Single";
constexpr uint32_t kSessionPlayers = 6;
constexpr uint32_t kHostSettleMs = 500;
constexpr int kRandomMapSides = 7;  // the side entries a random map's player count is taken from
constexpr int32_t kLowestLevel = 1;
constexpr int32_t kHighestLevel = 6;
// A file level of 0 or 8 is taken as it stands, without any shift by the difficulty or by a
// relative level.
constexpr int16_t kNoComputerLevel = 0;
constexpr int16_t kScriptedComputerLevel = 8;

// The battle resolution option's display widths.
constexpr int32_t kBattleWidths[] = {800, 1024, 1280, 1600};

int32_t levelInRange(int value) { return std::clamp<int32_t>(value, kLowestLevel, kHighestLevel); }

int16_t difficulty() { return campaign::campaignState().options.difficulty; }

// The sides of a random map: the present entries among the first seven, six at most.
int randomMapPlayers(const campaign::CampaignMap& map) {
    int count = 0;
    for (int side = 0; side < kRandomMapSides; ++side)
        if (map.sidePresent[side]) ++count;
    return std::min(count, kRoomSeats);
}

// What a battle map starts on, judged before anything changes.
struct BattlePlan {
    const campaign::CampaignMap* map = nullptr;
    CampaignBattleFile file;
    int players = 0;
};

// Writes only to the plan, which lets canLaunchCampaignBattle and presetCampaignRoom share the
// same test. A random map needs at least one present side; a scenario needs a readable file with
// one to kRoomSeats players.
bool planBattle(int map, BattlePlan& plan) {
    if (!campaign::isCampaignMap(map)) return false;
    plan.map = &campaign::campaignState().maps[map];
    if (plan.map->random) {
        plan.players = randomMapPlayers(*plan.map);
        return plan.players > 0;
    }
    char name[campaign::kCodeBytes] = {};
    campaign::copyField(name, plan.map->scenario);
    if (!readCampaignBattleFile(name, plan.file)) return false;
    plan.players = plan.file.header.playerCount;
    return plan.players >= 1 && plan.players <= kRoomSeats;
}

void copyName(char* field, int size, const char* name) { campaign::copyField(field, size, name); }

// A computer seat's level from the file's level and the side entry of the battle map.
int32_t scenarioComputerLevel(int16_t fileLevel, const campaign::CampaignMapSide* entry) {
    const bool fixedInFile = fileLevel == kNoComputerLevel || fileLevel == kScriptedComputerLevel;
    // Difficulty 1 leaves the file's level as it is: level 3 becomes 2 at difficulty 0 and 4 at
    // difficulty 2, kept within 1-6.
    int32_t level = fixedInFile ? fileLevel : levelInRange(difficulty() + fileLevel - 1);
    if (!entry) return level;
    // A fixed level wins over everything else, even a file level of 0 or 8, and is not clamped.
    if (entry->fixedLevelSet) return entry->fixedLevel;
    // Starts again from the file's level, so clamping happens once: file level 3, delta 1 and
    // difficulty 2 give 3 + 1 + 2 - 1 = 5.
    if (entry->relativeLevelSet && !fixedInFile) level = levelInRange(fileLevel + entry->levelDelta + difficulty() - 1);
    return level;
}

// Builds the room in layers: the scenario file's header and sides first, then the campaign's side
// entries, and finally the map's own options. Later layers replace earlier ones, so the order has
// to stay.
void presetScenarioBattle(SetupRoom& room, const BattlePlan& plan, int race, int level, int32_t localSlot) {
    const campaign::CampaignMap& map = *plan.map;
    core::AdvancedOptions& advanced = room.advanced;
    advanced.randomWeather = 0;
    advanced.resignationKillsSide = 1;
    advanced.aiCanResign = 1;
    advanced.tournamentMode = 0;
    advanced.tournamentModePoints = 0;
    advanced.iAmTheGreatest = 0;
    advanced.thoughTowers = 0;
    advanced.noItems = 0;

    char name[campaign::kCodeBytes] = {};
    campaign::copyField(name, map.scenario);
    room.setSetupScenario(name);
    game::PlayerHeader players[game::kSideCount];
    // takeScenario is given a copy, which leaves the plan's side headers as the file had them for
    // the seat loop below.
    std::copy(plan.file.players, plan.file.players + game::kSideCount, players);
    room.takeScenario(plan.file.header, players);
    room.options = plan.file.header.options;
    // Any value but -1 marks a scenario rather than the random map.
    room.scenarioChecksum = static_cast<int32_t>(plan.file.header.checksum) == -1 ? 0
                                                                                  : static_cast<int32_t>(plan.file.header.checksum);

    const char* hero = rules::currentHero().name();
    for (int seat = 0; seat < plan.players; ++seat) {
        const game::PlayerHeader& side = plan.file.players[seat];
        // Null when the campaign has no entry for this seat; the file's team, handicap and race
        // then stand.
        const campaign::CampaignMapSide* entry = map.sidePresent[seat] ? &map.sides[seat] : nullptr;
        SetupSeat& to = room.seats[seat];
        to.colour = side.colour;
        to.team = side.team;
        to.handicap = side.handicap;
        // Seat 0 is the human player. Its race comes from the caller, and a side entry changes
        // only its team and handicap, not the race.
        if (seat == 0) {
            to.race = race;
            copyName(to.name, sizeof to.name, hero);
            room.setSeatKind(seat, SeatKind::Human);
            room.computerLevels[seat] = level;
            if (entry) {
                to.handicap = entry->personality;
                to.team = entry->team;
            }
        } else {
            room.setSeatKind(seat, SeatKind::Computer);
            // A race outside the fixed ones is rolled; the -1 moves a roll of 1 to kRandomRace
            // down to 0 to kRandomRace - 1. A side entry then replaces even a rolled race.
            to.race = side.race >= 0 && side.race < kRandomRace ? side.race : core::rollMachineDice(1, kRandomRace, -1);
            copyName(to.name, sizeof to.name, "");
            room.computerLevels[seat] = scenarioComputerLevel(side.aiLevel, entry);
            if (entry) {
                to.race = entry->race;
                to.handicap = entry->personality;
                to.team = entry->team;
            }
        }
        to.ready = 1;
        // Computer seats too carry this machine's slot and are ready from the start.
        to.netSlot = localSlot;
    }

    game::GameOptions& options = room.options;
    // These come after the file's options were copied, so the campaign map decides these six and
    // the file the rest.
    options.victoryCondition = map.victory;
    options.hiddenMap = map.hidden != 0;
    options.armyPoints = map.points;
    options.quests = map.quests != 0;
    options.fogOfWar = map.fog;
    options.buildLevel = map.level;
}

void presetRandomBattle(SetupRoom& room, const BattlePlan& plan, int race, int level, int32_t localSlot) {
    const campaign::CampaignMap& map = *plan.map;
    // Only the low 16 bits of the time are kept. The seed is set before the room is given the
    // random map's settings.
    setMapRandomSeed(static_cast<uint16_t>(std::time(nullptr)));
    const auto u = [](int16_t value) { return static_cast<uint16_t>(value); };
    room.presetRandomMap(u(map.terrain), u(map.size), u(map.animals), u(map.resources), u(map.temples), 0);

    room.playerCount = plan.players;
    room.options = game::GameOptions{};
    // Every seat is reset, not just those in play, so nothing from an earlier setup is left beyond
    // the player count.
    SetupSeat cleared;
    cleared.race = 0;
    cleared.handicap = 0;
    cleared.netSlot = 0;
    std::fill(std::begin(room.seats), std::end(room.seats), cleared);
    room.setSetupScenario("Random");

    game::GameOptions& options = room.options;
    options.handicapping = 0;
    options.hiddenMap = map.hidden != 0;
    // Difficulty 0 turns the fog off whatever the map says; a scenario battle takes the map's
    // value at each difficulty.
    options.fogOfWar = difficulty() == 0 ? 0 : map.fog;
    options.quests = map.quests != 0;
    options.armyPoints = map.points;
    options.victoryCondition = map.victory;
    options.buildLevel = map.level;

    const char* hero = rules::currentHero().name();
    for (int seat = 0; seat < plan.players; ++seat) {
        const campaign::CampaignMapSide& entry = map.sides[seat];
        SetupSeat& to = room.seats[seat];
        if (seat == 0) {
            to.race = race;
            copyName(to.name, sizeof to.name, hero);
            room.setSeatKind(seat, SeatKind::Human);
            room.computerLevels[seat] = level;
        } else {
            room.setSeatKind(seat, SeatKind::Computer);
            to.race = entry.race;
            // With no file level to start from, the caller's level is the base: level 3, delta -1
            // and difficulty 1 give 3 - 1 + 1 - 1 = 2. A fixed level, or the base with no relative
            // level set, is used unclamped.
            room.computerLevels[seat] = entry.fixedLevelSet      ? entry.fixedLevel
                                        : entry.relativeLevelSet ? levelInRange(level + entry.levelDelta + difficulty() - 1)
                                                                 : level;
        }
        to.ready = 1;
        // The seat number serves as colour, so no two seats share one.
        to.colour = seat;
        to.team = entry.team;
        to.handicap = entry.personality;
        to.netSlot = localSlot;
    }
}

}  // namespace

// The output is reset first, but a failure further on can leave it partly filled, so it counts
// only when true is returned. The name is checked before it becomes part of a path.
bool readCampaignBattleFile(const char* name, CampaignBattleFile& out) {
    out = CampaignBattleFile{};
    if (!name || !platform::isSafeFileName(name)) return false;
    const std::string path = core::locateFile((std::string(name) + ".scn").c_str(), kCampaignScenarioFolder, true);
    platform::File file;
    if (path.empty() || !file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return false;
    uint8_t records[game::kSideRecordBytes];
    if (!readScenarioHeader(file, out.header) || !findScenarioPlayers(file, records)) return false;
    platform::ByteReader in(records, sizeof records);
    // All side records must parse, not just those of the sides in play.
    for (game::PlayerHeader& player : out.players)
        if (!game::readPlayerHeader(in, player)) return false;
    return true;
}

// Makes a plan and throws it away, which for a scenario means reading its file. A launch can thus
// be refused before a session is started.
bool canLaunchCampaignBattle(int map) {
    BattlePlan plan;
    return planBattle(map, plan);
}

bool presetCampaignRoom(SetupRoom& room, int map, int race, int level, int32_t localSlot) {
    BattlePlan plan;
    // Nothing in the room has been touched when this fails.
    if (!planBattle(map, plan)) return false;
    // The display mode is this machine's choice in the room; the battle resolution may replace it.
    const uint16_t displayMode = room.displayMode;
    room.enter(true, true);
    room.displayMode = displayMode;
    const int16_t resolution = campaign::campaignState().options.resolution;
    // 0 selects a width of 800 and 2 selects 1280; a value outside the table keeps the display
    // mode restored above.
    if (resolution >= 0 && resolution < static_cast<int16_t>(std::size(kBattleWidths)))
        room.setDisplayWidth(kBattleWidths[resolution]);
    if (plan.map->random) presetRandomBattle(room, plan, race, level, localSlot);
    else presetScenarioBattle(room, plan, race, level, localSlot);

    room.host = 1;
    room.localSeat = 0;
    room.localSlot = localSlot;
    copyName(room.localName, sizeof room.localName, rules::currentHero().name());
    room.singlePlayer = 1;
    room.gameSpeed = static_cast<uint16_t>(core::preferences().gameSpeed);
    // A race left random is rolled here, and the game dice start from this machine's seed.
    const uint32_t seed = (core::machineDice().nextRandom() << 16) | core::machineDice().nextRandom();
    // Follows the presets because the rolls work on the races that the seats hold by then.
    room.raceRolls = room.rollRaces(seed);
    return true;
}

bool launchCampaignBattle(int map, int race, int level) {
    net::NetSession* session = core::appGlobals().session;
    // Tested before the session is started, so a battle that can't be planned changes neither the
    // session nor the game mode.
    if (!session || !canLaunchCampaignBattle(map)) return false;
    startLocalSession();
    session->setLocalPlayerName(rules::currentHero().name());
    session->hostSession(kSessionName, kSessionPlayers, net::executeCommand);
    platform::sleepMs(kHostSettleMs);
    // Asked for after hosting and the pause, because the preset writes this slot into the room and
    // its seats.
    const int32_t localSlot = session->localPlayerSlot();
    game::gameMode() = game::kCampaign;
    if (!presetCampaignRoom(setupRoom(), map, race, level, localSlot)) return false;
    // The launch command carries no data, so the room must be completely preset before it is sent.
    session->sendCommand(net::kDestinationAll, kLaunchCode, nullptr, 0, net::executeCommand, true, 0, 0, true, true);
    return true;
}

}  // namespace frontend
