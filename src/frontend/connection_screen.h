#pragma once
// The multiplayer connection screen (274) and its dialogs: host or join (273), the game name
// (276), the host address (277) and the list of found games (275). It sets up the network
// session with the chosen connection kind and opens the setup room as host or guest; the lobby
// choice starts the lobby program and ends this one. The choices and typed texts are kept under
// "Multiplayer Options" in the settings.
#include <array>
#include <cstdint>

#include "net/net_session.h"
#include "platform/peer_packets.h"
#include "ui/interface_event.h"

namespace frontend {

constexpr int kConnectionScreen = 274;
constexpr int kHostOrJoinScreen = 273;
constexpr int kGameListScreen = 275;
constexpr int kGameNameScreen = 276;
constexpr int kAddressScreen = 277;

// Controls of the connection screen and its dialogs.
constexpr int kConnectionOkButton = 75;
constexpr int kConnectionBackButton = 76;
constexpr int kConnectionHelpArea = 246;
constexpr int kJoinButton = 233;
constexpr int kHostButton = 234;
constexpr int kDialogOkButton = 367;
constexpr int kDialogBackButton = 368;
constexpr int kIpxRadio = 236;       // placed as radio 1
constexpr int kLocalTcpRadio = 237;  // radio 2
constexpr int kAddressTcpRadio = 238;  // radio 3
constexpr int kLobbyRadio = 375;     // radio 4
constexpr int kConnectionRadioGroup = 0;
constexpr int kConnectionLinesLabel = 12080;  // lines 0-2 on screen 274; the question on the dialogs
constexpr int kConnectionTitleLabel = 12081;
constexpr int kConnectionHelpLine = 12033;
constexpr int kConnectionTextField = 3020;
constexpr int kFoundGamesList = 9001;
constexpr int kConnectionDepth = 10000;
constexpr int kConnectionDialogDepth = 20000;

// The connection choices: the radio value is the stored mode.
constexpr int kModeIpx = 1, kModeLocalTcp = 2, kModeAddressTcp = 3, kModeLobby = 4;
// The service numbers the room is entered with.
constexpr uint16_t kIpxService = 2, kLocalTcpService = 3, kAddressTcpService = 4, kLobbyService = 6;
constexpr uint32_t kRadioDoubleClickMs = 500;

constexpr int kFoundGameSlots = 19;
constexpr int kLobbyFailureTitleText = 257, kLobbyFailureLineText = 432, kLobbyFailureButtonText = 300;
constexpr const char* kLobbyProgramName = "TessarnGameLobby.exe";

// The 52-byte record the setup room is entered with: service, host flag, session name (31
// characters and the terminator from offset 3) and, from offset 36, the chosen host.
constexpr size_t kSetupRequestBytes = 52;
using SetupRequest = std::array<uint8_t, kSetupRequestBytes>;
SetupRequest makeSetupRequest(uint16_t service, bool hosting, const char* sessionName,
                              const platform::PeerIdentity& host = {});

// A game the search found, as the list of screen 275 keeps it.
struct FoundGame {
    char name[32] = {};
    platform::PeerIdentity host{};
    uint16_t players = 0;
    uint16_t maximum = 0;
};

void openConnectionScreen();
void closeConnectionScreen();
void setConnectionScreenActive(bool active);
bool connectionScreenOpen();
bool connectionScreenActive();
// True when the lobby program started (this program is quitting); false after its message.
bool launchLobbyProgram();

void loadMultiplayerOptions();
void saveMultiplayerOptions();

void openHostOrJoinDialog();
void openGameNameDialog();
void openAddressDialog();
void openGameList();
// The search's report of a game: event 0 a game found, 1 a known game whose counts changed.
void onGameFound(const net::FoundSessionInfo& game, int event);

int onConnectionScreenEvent(ui::InterfaceEvent& event);
int onHostOrJoinEvent(ui::InterfaceEvent& event);
int onGameNameEvent(ui::InterfaceEvent& event);
int onAddressEvent(ui::InterfaceEvent& event);
int onGameListEvent(ui::InterfaceEvent& event);

// What the screen holds: the service in use, the host flag, the found games and the request last
// handed to the room.
uint16_t connectionService();
int foundGameCount();
const FoundGame* foundGame(int index);
const SetupRequest& lastSetupRequest();

// The one-player local session, and a single battle entered with it and the current hero (service
// 5, hosting, "Single"); false when the room did not open.
void startLocalSession();
bool enterSingleBattle();

}  // namespace frontend
