#pragma once
// The start handshake of a network game: after every machine has built its world, play starts
// everywhere at once when every player has loaded (5000), everybody knows everybody's retinue
// (5001) and every player is ready (5002). A wait dialog (screen 279) shows who has loaded; when
// the host leaves before play starts, the half-started game is torn down and a notice (screen
// 168) leads back to the main menu.
//
// Payloads (after the code; player number = the sender's player slot, 16-bit):
//   5000, 5002 (4 bytes): 0 byte 1; 1 unused; 2 player number.
//   5001 (44 bytes): as 5000, then 4: the 8 chosen flags of the retinue's places; 12: the 8 recruit
//   entries (u32: the unit type index in the high, the count in the low 16 bits).
//
// The retinue choices of 5001 belong to the side the sending player plays (its session slot's
// side); the retinue keeps them per side and may refuse them, and a refused command is dropped.
//
// Each machine sends each stage once per game and starts play once. A stage command sets the
// flags of its sender's own session slot (its number must lie in 0-5; it may still name the
// sender's slot from before a departure moved the players behind it down). Once play has started
// or the game was abandoned, stage commands change nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/session_game_state.h"

namespace ui {
struct InterfaceEvent;
}

namespace net {

constexpr uint16_t kPlayerLoadedCode = 5000;
constexpr uint16_t kPlayerRetinueCode = 5001;
constexpr uint16_t kPlayerReadyCode = 5002;
constexpr uint32_t kPlayerStageBytes = 4;
constexpr uint32_t kPlayerRetinueBytes = 44;
constexpr uint8_t kStageMarker = 1;

// The screens, controls and graphics of the dialog and the notice.
constexpr int kStartWaitScreen = 279;
constexpr int kStartWaitDepth = 20000;
constexpr int kStartWaitTitleLabel = 12026;
constexpr int kStartWaitNoteLabel = 12043;
constexpr int kStartWaitNameLabel = 12007;   // per row
constexpr int kStartWaitColourStrip = 21029; // per row; picture offset (colour * 25, 0)
constexpr int kStartWaitTick = 21343;        // per row; (0, 0) ticked
constexpr int kHiddenPictureOffset = 4000;   // a picture offset that shows nothing
constexpr int kColourStripWidth = 25;
constexpr int kStartWaitGraphic = 572;
constexpr int kLoadingGraphic = 486;
constexpr int kAbandonNoticeScreen = 168;
constexpr int kAbandonNoticeX = 100;
constexpr int kAbandonNoticeY = 150;
constexpr int kAbandonNoticeDepth = 20100;
constexpr int kAbandonNoticeButton = 1;
constexpr int kWaitDialogTextMax = 79;

// The payload of 5000 and 5002, and of 5001.
struct PlayerStage {
    int16_t player = 0;
};
struct PlayerRetinue {
    int16_t player = 0;
    std::array<uint8_t, 8> flags{};
    std::array<int32_t, 8> values{};
};
std::vector<uint8_t> packPlayerStage(const PlayerStage& stage);
std::vector<uint8_t> packPlayerRetinue(const PlayerRetinue& retinue);
// Nothing for a payload of another length.
std::optional<PlayerStage> unpackPlayerStage(const uint8_t* payload, uint32_t length);
std::optional<PlayerRetinue> unpackPlayerRetinue(const uint8_t* payload, uint32_t length);

// What the handshake asks of the retinue: this machine's choice and the store of a side's choice
// (false: refused). Unset, this machine sends nothing chosen and stores nothing.
struct RetinueChoiceHooks {
    uint8_t (*choiceFlag)(int slot) = nullptr;
    uint32_t (*recruitEntry)(int slot) = nullptr;
    bool (*storeChoice)(int side, const uint8_t* flags, const uint32_t* entries) = nullptr;
};
RetinueChoiceHooks& retinueChoiceHooks();

// This game's handshake state (the active session's, or the process's own without one).
game::StartHandshakeState& startHandshake();

// A new game: the flags of slots 0-5 clear, nothing sent, not started, not abandoned.
void resetStartHandshake();
// Called once the world exists: ticks the rows of the players already loaded and sends 5000 (or
// tears the game down when the host left while the world was being built).
void openStartWaitDialog();
int onStartWaitDialogEvent(ui::InterfaceEvent& event);
void closeStartWaitDialog();
bool isStartWaitDialogOpen();
// A departed player never blocks the start.
void releaseHandshakeSlot(int slot);
// A player taken out before play: each of the slot's three stages not yet passed counts as
// passed, and each stage's check runs.
void completeStartStages(int slot);
void setStartAbandoned(bool abandoned);
// The stage checks: each sends its stage (or starts play) once every slot passed the one before.
void advanceToRetinueStage();
void advanceToReadyStage();
void startWhenAllReady();

// Tears the half-started game down and opens the notice; afterwards no game part is left and
// no stage command acts.
void abandonMultiplayerGame();
int onAbandonNoticeEvent(ui::InterfaceEvent& event);
// What frees the game's world (objects, registry, grid), its figure map and its sprite set at
// the abandon. The default frees the program's current world from the program heap; a part
// that keeps the world elsewhere installs its own (null restores the default).
using GameWorldRelease = void (*)();
void setGameWorldRelease(GameWorldRelease release);

// The handlers of 5000, 5001 and 5002.
void onPlayerLoaded(const uint8_t* payload, uint32_t length, int32_t sender);
void onPlayerRetinue(const uint8_t* payload, uint32_t length, int32_t sender);
void onPlayerReady(const uint8_t* payload, uint32_t length, int32_t sender);
// Installs the three handlers and the executor's start-abandon service (code 8).
void registerStartHandshakeHandlers();

}  // namespace net
