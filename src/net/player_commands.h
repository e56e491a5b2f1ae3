#pragma once
// The commands of whole players and of the shared state of a running game: players leaving and
// the host changing, the players' readiness at game start, resource stocks and the remaining
// amounts of resource buildings (kept in step by the machines that control them), the host's
// per-player counters and countdown, resignations, conversion alerts, statistics, player names,
// player types, victory counters, the weather and chat lines. Also the session's reactions to a player
// leaving and to this machine becoming the host.
//
// Payloads (little-endian, packed):
//   8    0 or 4: none (the setup room closes), or s32 player index of the new host (in play)
//   290  90: 80-byte text, zero-terminated; s16 sender side 0-5; seven recipient flags (one byte
//        per side 0-6); one byte not used
//   509  10: s16 side; s16 amounts of resources 0, 1, 3, 2 (so resource 3 at 6 and 2 at 8)
//   510  10: as 509
//   511  2: s16 weather kind 0-13
//   512  2: s16 player index 0-5
//   513  1: byte 0
//   530  9: byte side; four s16 stocks of resources 0-3
//   531  17: byte side; four s16 building ids (-1 none); four s16 remaining amounts
//   533  81: six groups of six s16 (one per player 0-5); byte countdown shown; s32 duration ms;
//        s32 elapsed ms
//   540  2: s16 side 0-5
//   541  2: s16 id of the converting building
//   598  12: four u16 amounts of resources 0-3; s16 side; s16 selector (its low byte: gathered 1
//        or spent 0)
//   599  24: 20-byte player name; s16 side; s16 value (the code table's 24 bytes leave the value
//        16 bits; it is widened into the 32-bit hero record value)
//   601  4: s16 side; s16 player type
//   602  6: s16 side; s16 operation 0-3; s16 value
#include <array>
#include <cstdint>
#include <vector>

#include "game/session_game_state.h"

namespace net {

constexpr uint16_t kHostChangedCode = 8;
constexpr uint16_t kChatLineCode = 290;
constexpr uint16_t kAddResourcesCode = 509;
constexpr uint16_t kSpendResourcesCode = 510;
constexpr uint16_t kWeatherCode = 511;
constexpr uint16_t kPlayerInGameCode = 512;
constexpr uint16_t kAllPlayersInCode = 513;
constexpr uint16_t kResourceStockCode = 530;
constexpr uint16_t kMineAmountsCode = 531;
constexpr uint16_t kTimerStateCode = 533;
constexpr uint16_t kResignationCode = 540;
constexpr uint16_t kConversionAlertCode = 541;
constexpr uint16_t kPlayerStatisticsCode = 598;
constexpr uint16_t kSidePlayerNameCode = 599;
constexpr uint16_t kPlayerTypeCode = 601;
constexpr uint16_t kVictoryCounterCode = 602;

constexpr int kWeatherKinds = 14;          // 0-13
constexpr int kReadyPlayers = 6;           // player numbers 0-5 report ready
constexpr int kMineIdsPerCommand = 4;
constexpr int kMaxMineBuildings = 256;
constexpr int kMineNeutralChanceSides = 10;  // the host adds side 6's round on a 1d10 roll of 1
constexpr int kLeftGameText = 237;
constexpr int kResignedText = 404;
constexpr int kResignedEnemyEvent = 11;
constexpr int kConversionComputerRadius = 32;
constexpr int kConversionHumanRadius = 28;
constexpr int kMaxConversionAlerts = 8;

// The records of the payloads, as the handlers read them and the senders write them.
struct ResourceAmounts {  // 509, 510
    int16_t side = 0;
    int16_t amounts[4] = {};  // by resource 0-3
};
struct ResourceStock {  // 530
    uint8_t side = 0;
    int16_t stocks[4] = {};
};
struct MineAmounts {  // 531
    uint8_t side = 0;
    int16_t ids[kMineIdsPerCommand] = {-1, -1, -1, -1};
    int16_t amounts[kMineIdsPerCommand] = {};
};
struct TimerState {  // 533
    game::TimerCounters counters;
    uint8_t countdownShown = 0;
    int32_t duration = 0;
    int32_t elapsed = 0;
};
struct PlayerStatistics {  // 598
    uint16_t amounts[4] = {};
    int16_t side = 0;
    int16_t selector = 0;
};
struct PlayerName {  // 599
    char name[20] = {};  // as it travels: not necessarily terminated
    int16_t side = 0;
    int32_t value = 0;  // travels as 16 bits
};
struct VictoryCounterChange {  // 602
    int16_t side = 0;
    int16_t operation = 0;
    int16_t value = 0;
};

std::vector<uint8_t> packResourceAmounts(const ResourceAmounts& record);
std::vector<uint8_t> packResourceStock(const ResourceStock& record);
std::vector<uint8_t> packMineAmounts(const MineAmounts& record);
std::vector<uint8_t> packTimerState(const TimerState& record);
std::vector<uint8_t> packPlayerStatistics(const PlayerStatistics& record);
std::vector<uint8_t> packPlayerName(const PlayerName& record);
std::vector<uint8_t> packVictoryCounter(const VictoryCounterChange& record);
// Each false for a payload of another length.
bool unpackResourceAmounts(const uint8_t* payload, uint32_t length, ResourceAmounts& record);
bool unpackResourceStock(const uint8_t* payload, uint32_t length, ResourceStock& record);
bool unpackMineAmounts(const uint8_t* payload, uint32_t length, MineAmounts& record);
bool unpackTimerState(const uint8_t* payload, uint32_t length, TimerState& record);
bool unpackPlayerStatistics(const uint8_t* payload, uint32_t length, PlayerStatistics& record);
bool unpackPlayerName(const uint8_t* payload, uint32_t length, PlayerName& record);
bool unpackVictoryCounter(const uint8_t* payload, uint32_t length, VictoryCounterChange& record);

// Handlers. None acts without a world; sides, player numbers, kinds and operations outside their
// ranges change nothing.
void applyChatLine(const uint8_t* payload, uint32_t length, int32_t sender);         // 290
void applyAddResources(const uint8_t* payload, uint32_t length, int32_t sender);     // 509
void applySpendResources(const uint8_t* payload, uint32_t length, int32_t sender);   // 510
void applyWeather(const uint8_t* payload, uint32_t length, int32_t sender);          // 511
void applyPlayerReady(const uint8_t* payload, uint32_t length, int32_t sender);      // 512
void applyAllReady(const uint8_t* payload, uint32_t length, int32_t sender);         // 513
void applyResourceStock(const uint8_t* payload, uint32_t length, int32_t sender);    // 530
void applyMineAmounts(const uint8_t* payload, uint32_t length, int32_t sender);      // 531
void applyTimerState(const uint8_t* payload, uint32_t length, int32_t sender);       // 533
void applyResignation(const uint8_t* payload, uint32_t length, int32_t sender);      // 540
void applyConversionAlert(const uint8_t* payload, uint32_t length, int32_t sender);  // 541
void addPlayerStatistics(const uint8_t* payload, uint32_t length, int32_t sender);   // 598
void applyPlayerName(const uint8_t* payload, uint32_t length, int32_t sender);       // 599
void applyPlayerType(const uint8_t* payload, uint32_t length, int32_t sender);       // 601
void applyVictoryCounter(const uint8_t* payload, uint32_t length, int32_t sender);   // 602

// Senders, run by the per-second statistics tick. The controlling machine sends a side's stocks
// (530); the mine amounts go round the resource buildings this machine controls, four at a time
// (531); the host of a multiplayer game sends its counters and countdown (533).
void sendResourceStock(int side);
void sendMineAmounts();
void sendNeutralMineAmounts(int side);
void sendTimerState();
// The per-second statistics tick, run by the game screen once every game second: in a
// multiplayer game each side's stocks from the machine that controls it (530) and the host's
// counters and countdown (533).
void statisticsTick();
// A side gives up (540): to all, guaranteed, sent at once and run here too.
void sendResignation(int side);

// The ready flags at game start. A player number outside 0-5 is ignored; 513 goes out once, from
// the host, when every player of the session is ready.
void markPlayerReady(int index);
void resetReadyState();
void compactReadyFlags(int index);

// A side passes to the computer: its computer flag and player type 3 on every machine, its
// computer player on the host.
void handOverToComputer(int32_t side);
// The session's reactions (net_session.h) and the executor's code 8 while the world runs.
void onPlayerDeparted(int index, const char* name);
void onBecameHost();
void applyHostChanged(int32_t playerIndex);

// Installs the handlers in the executor, the session's and the executor's services.
void registerPlayerCommands();

}  // namespace net
