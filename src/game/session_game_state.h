#pragma once
// The game-start and player state that every machine of a network game keeps for itself: the
// start handshake's flags, the loading screen with everybody's loading progress, the players'
// ready flags at game start and the round-robin positions of the mine amounts. One copy belongs
// to each session's control state (a process that runs several machines keeps one per machine),
// and the process has its own without a session.
#include <array>
#include <cstdint>

namespace game {

constexpr int kHandshakeSlots = 6;  // player slots 0-5 take part in the start
constexpr int kFlagSlots = 8;

// The three stages of the start handshake (5000 loaded, 5001 retinue, 5002 ready).
struct StartHandshakeState {
    uint16_t roundRobin = 0;                  // used by the statistics, not here
    std::array<uint8_t, kFlagSlots> ready{};  // stage 3
    std::array<uint8_t, kFlagSlots> loaded{}; // stage 1
    std::array<uint8_t, kFlagSlots> retinue{};// stage 2
    int32_t cleared1 = 0;                     // cleared when the dialog opens, read nowhere
    int32_t cleared2 = 0;
    int32_t startAbandoned = 0;
    int32_t dialogOpen = 0;
    // What this machine has done in the current game: each stage command is sent once, and the
    // game starts once.
    bool sentRetinue = false;
    bool sentReady = false;
    bool started = false;
    bool abandoned = false;  // the half-started game was torn down
};

// The players' ready flags while the game screen loads (512) and the all-ready byte (513).
struct ReadyState {
    std::array<uint8_t, kFlagSlots> flags{};
    uint8_t allReady = 0;
    int32_t value1 = 0;  // two values cleared with the all-ready byte
    int32_t value2 = 0;
};

// Where the next round of mine amounts continues (531): the player sides, and side 6.
struct MineSyncPositions {
    int16_t players = 0;
    int16_t neutral = 0;
};

// A trigger message window that asked a player side to confirm (459 with its confirm flag) and
// waits for the answer (460 with the trigger index and the action slot). A window that a newer
// one replaces still answers as it closes, so each side keeps the last few.
struct OpenMessageWindow {
    uint8_t open = 0;
    int32_t actionSlot = -1;
    int32_t triggerIndex = -1;
};
constexpr int kOpenWindowsPerSide = 4;
using OpenMessageWindows = std::array<OpenMessageWindow, kOpenWindowsPerSide>;
// Six per-player counters of the statistics that the host keeps and its guests copy (533): six
// groups of one value per player 0-5.
constexpr int kTimerCounterGroups = 6;
constexpr int kTimerCounterPlayers = 6;
struct TimerCounters {
    std::array<std::array<int16_t, kTimerCounterPlayers>, kTimerCounterGroups> groups{};
};

// The loading screen of this machine (frontend/loading_screen.h): open or not, the mode it was
// opened in, the last percentage shown (-1 none), and per player side 0-5 whether the side has
// finished loading and its latest percentage.
struct LoadingScreenState {
    uint8_t open = 0;
    uint8_t mode = 0;
    int16_t lastPercent = -1;
    std::array<uint8_t, kHandshakeSlots> loaded{};
    std::array<int16_t, kHandshakeSlots> percent{};
};

struct SessionGameState {
    StartHandshakeState handshake;
    LoadingScreenState loading;
    ReadyState ready;
    MineSyncPositions mineSync;
    std::array<OpenMessageWindows, kHandshakeSlots> messageWindows{};  // per player side 0-5, oldest first
    TimerCounters timerCounters;
};

}  // namespace game
