/*
 * Runs the way from choosing a connection service to an open setup room: the radio choice, the
 * host-or-join question, a typed game name or host address, the list of found games, and the
 * room's entry. One shared ConnectionState carries the chosen service, the found games and the
 * request the room is opened with. The connection screen ignores events while its active flag is
 * off; the dialogs rely on that and switch it on again when they are left or cannot open. A
 * session must be set up for the service before a game is hosted or searched for, and the request
 * must be filled before the room is entered. A refused session or room leads back to a freshly
 * opened connection screen. The single battle uses the same request and room entry with a local
 * session.
 */
#include "frontend/connection_screen.h"

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/front_end.h"
#include "frontend/hero_select.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/setup_room.h"
#include "frontend/setup_room_join.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process_launch.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace frontend {

namespace {

constexpr int kStateEnabled = 0, kStateDisabled = 3, kStateHidden = -1;
constexpr int kKeyEnter = 13;
constexpr uint32_t kHelpWaitMs = 100;
// Characters without the terminator; the message buffers are declared one byte larger, at 80.
constexpr int kMessageTextLimit = 79;
constexpr int32_t kLocalConnectionKind = 2;
constexpr uint32_t kAddressLength = 256;
// Layout of the request behind its three leading bytes: the name fills bytes 3 to 34, byte 35
// stays zero, and the host identity starts at 36.
constexpr size_t kRequestNameOffset = 3, kRequestNameBytes = 32, kRequestHostOffset = 36;
constexpr int kTitleGroup = 0, kTitleIndex = 1;
constexpr int kLinesGroup = 282, kFirstLineIndex = 4;
constexpr int kHelpGroup = 192;
constexpr int kDialogGroup = 193, kGameListText = 3, kGameNameText = 4, kAddressText = 5;

struct ConnectionState {
    bool open = false;
    // Separate from open: under a dialog the screen stays open but inactive, and its event handler
    // then drops everything.
    bool active = false;
    uint16_t service = kIpxService;
    uint8_t hosting = 0;
    bool radioChosen = false;  // a radio choice since the screen opened
    // Meaningful only while radioChosen is set; it is not reset when the screen opens.
    uint32_t lastRadioMs = 0;
    FoundGame games[kFoundGameSlots];
    // Entries 0 to found - 1 of games are valid, and an entry's index is also its line in the
    // list.
    int found = 0;
    char playerName[32] = {};
    SetupRequest request{};
};

ConnectionState& state() {
    static ConnectionState s;
    return s;
}

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
const char* text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
void clickSound() { net::playServices().playInterfaceClick(); }

void boomSound() {
    // Stays silent when there is no sound engine or the voice number is negative.
    const int32_t voice = audio::interfaceVoices()[audio::kBoomVoice];
    if (audio::SoundEngine* engine = audio::soundEngine(); engine && voice >= 0) engine->playVoice(voice, 0, 0);
}

void setCursor(int shape) {
    if (gfx::Display* d = display()) d->setCursorShape(shape);
}

net::NetSession* session() { return core::appGlobals().session; }

void stopHostSearch() {
    if (net::NetSession* s = session()) s->stopHostEnumeration();
}

// Copies text into a field of `size` bytes: cut to size - 1 characters, the rest zeros.
void copyCut(char* field, size_t size, const char* text) {
    // A null text gives an all-zero field. With size 32, a text of 40 characters leaves 31 and one
    // zero. The size must be at least 1, since size - 1 would wrap at 0, and text must not overlap
    // the field.
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(field, text, length);
    std::memset(field + length, 0, size - length);
}

// The connection kind of the session for a service; 0 for the lobby, which has none.
int32_t connectionKindOf(uint16_t service) {
    switch (service) {
        case kIpxService: return 2;
        case kLocalTcpService: return 4;
        case kAddressTcpService: return 3;
        default: return 0;
    }
}

// An unknown mode falls back to IPX, so a stored option outside the four modes still gives a
// usable service. modeOfService is the inverse for the four and has the same fallback.
uint16_t serviceOfMode(int mode) {
    switch (mode) {
        case kModeLocalTcp: return kLocalTcpService;
        case kModeAddressTcp: return kAddressTcpService;
        case kModeLobby: return kLobbyService;
        default: return kIpxService;
    }
}

int modeOfService(uint16_t service) {
    switch (service) {
        case kLocalTcpService: return kModeLocalTcp;
        case kAddressTcpService: return kModeAddressTcp;
        case kLobbyService: return kModeLobby;
        default: return kModeIpx;
    }
}

// The network session set up with a connection kind and, for the typed host, its address.
// False when the session has no transport afterwards.
bool initSession(int32_t kind, const char* address) {
    net::NetSession* s = session();
    if (!s) return false;
    // The settings block starts with the kind, then the address length, then the address from byte
    // 8; resize fills the rest with zeros.
    std::vector<uint8_t> settings;
    platform::ByteWriter w(settings);
    w.i32(kind);
    // The length is the fixed 256 whenever an address is given, not the length of the typed text.
    // The text ends at the zeros behind it.
    w.u32(address ? kAddressLength : 0);
    settings.resize(net::kSessionSettingsBytes, 0);
    if (address) std::memcpy(settings.data() + 8, address, strnlen(address, net::kHostNameBytes - 1));
    s->initNetSession(settings.data(), false);
    // Success is read from the transport, which has a peer only when the setup worked.
    return s->getTransport().hasPeer();
}

bool ipxAvailable() {
    net::NetSession* s = session();
    return s && s->getTransport().providerAvailable(net::kProviderIpx);
}

// The screen closed and opened again, as after every way back that ends the attempt.
void reopenConnectionScreen() {
    // Closing first clears the open and active flags; opening then reloads the hero and the
    // options and sets the flags again. The search is stopped in between, so the new attempt
    // starts without the old one running.
    closeConnectionScreen();
    stopHostSearch();
    openConnectionScreen();
}

void closeDialog(int screen) {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(screen);
}

// A dialog of this screen at (0, 0) above it; false when it could not open.
bool openDialog(int screen, ui::EventCallback callback) {
    ui::InterfaceManager* m = interface();
    return m && m->openScreen(screen, 0, 0, kConnectionDialogDepth, callback);
}

// Needs an open dialog: both callers come here after openDialog succeeded, which also proves that
// there is an interface manager.
void setQuestion(int screen, int textIndex) {
    ui::InterfaceManager* m = interface();
    m->setLabelAlignment(screen, kConnectionLinesLabel, 0, 1);
    m->setLabelText(screen, kConnectionLinesLabel, 0, text(kDialogGroup, textIndex));
}

// Returns a copy, so the text stays usable after the dialog that held the field is closed. A
// missing manager or field reads as empty.
std::string fieldText(int screen) {
    ui::InterfaceManager* m = interface();
    const char* typed = m ? m->editFieldText(screen, kConnectionTextField, 0) : nullptr;
    return typed ? std::string(typed) : std::string();
}

// A game name the room can be hosted under: not empty and not starting with a space.
bool validGameName(const std::string& name) { return !name.empty() && name[0] != ' '; }

void enableOk(int screen, bool enabled) {
    if (ui::InterfaceManager* m = interface())
        m->setControlState(screen, kDialogOkButton, 0, enabled ? kStateEnabled : kStateDisabled);
}

// The room refused to open: its partial screens close and the connection screen starts over.
void roomRefused() {
    closeSeatRows();
    closeSetupScreens(setupRoom());
    stopHostSearch();
    openConnectionScreen();
}

// The room entered with the request and the current hero; false when it did not open.
bool enterRoomWithRequest() {
    return enterGameSetup(state().request.data(), &rules::currentHero(), false);
}

// --- screen 274 --------------------------------------------------------------------------------

// OK, or a double click on a choice: the lobby program, or the host-or-join question.
void goOn() {
    ConnectionState& s = state();
    if (s.service == kLobbyService) {
        launchLobbyProgram();
        return;
    }
    // Switched off before the question opens, so clicks do not reach the screen underneath.
    // openHostOrJoinDialog switches it back on when it cannot open.
    s.active = false;
    openHostOrJoinDialog();
}

void chooseRadio(int value) {
    ConnectionState& s = state();
    const uint32_t now = platform::timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x10 it is 32. radioChosen keeps the first choice after opening from pairing with a time
    // left by an earlier visit.
    const bool doubleClick = s.radioChosen && now - s.lastRadioMs < kRadioDoubleClickMs;
    // Cleared by a double click, so a third quick click starts a new pair instead of going on a
    // second time.
    s.radioChosen = !doubleClick;
    s.lastRadioMs = now;
    clickSound();
    // The chosen value is the one in use, also when the second click of a double click lands on
    // another choice: what is acted on is what the screen shows.
    s.service = serviceOfMode(value);
    // Changes the options in memory only; they reach storage with the next saveMultiplayerOptions,
    // as hosting and joining do. Converting back from the service keeps the mode one of the four
    // known ones.
    core::multiplayerOptions().mode = static_cast<int16_t>(modeOfService(s.service));
    if (doubleClick) goOn();
}

void showHelpLine(int control) {
    ui::InterfaceManager* m = interface();
    // Stays -1 for a control that is not one of the four radios, which blanks the line when the
    // highlight moves elsewhere.
    int index = -1;
    switch (control) {
        case kIpxRadio: index = 3; break;
        case kLocalTcpRadio: index = 4; break;
        case kAddressTcpRadio: index = 5; break;
        case kLobbyRadio: index = 2; break;
        default: break;
    }
    m->setLabelAlignment(kConnectionScreen, kConnectionHelpLine, 0, 1);
    m->setLabelText(kConnectionScreen, kConnectionHelpLine, 0, index < 0 ? "" : text(kHelpGroup, index));
}

// --- hosting -------------------------------------------------------------------------------------

void hostGame(bool fromOk) {
    ConnectionState& s = state();
    const std::string name = fieldText(kGameNameScreen);
    // An unacceptable name leaves the dialog open and nothing changed.
    if (!validGameName(name)) return;
    copyCut(core::multiplayerOptions().gameName, sizeof core::multiplayerOptions().gameName, name.c_str());
    // Built from the options field, not from the typed string, so the request and the saved
    // options start from the same cut name.
    s.request = makeSetupRequest(s.service, true, core::multiplayerOptions().gameName);
    saveMultiplayerOptions();
    // The sound belongs to the button; a commit by Enter passes false and stays silent.
    if (fromOk) boomSound();
    closeDialog(kGameNameScreen);
    if (!initSession(connectionKindOf(s.service), nullptr)) {
        reopenConnectionScreen();
        return;
    }
    s.hosting = 1;
    closeConnectionScreen();
    if (!enterRoomWithRequest()) roomRefused();
}

// --- joining -------------------------------------------------------------------------------------

void joinByAddress(bool fromOk) {
    ConnectionState& s = state();
    const std::string address = fieldText(kAddressScreen);
    if (address.empty()) return;
    if (fromOk) boomSound();
    saveMultiplayerOptions();
    s.active = false;
    copyCut(core::multiplayerOptions().tcpipAddress, sizeof core::multiplayerOptions().tcpipAddress, address.c_str());
    closeDialog(kAddressScreen);
    initSession(connectionKindOf(kAddressTcpService), core::multiplayerOptions().tcpipAddress);
    openGameList();
    // The typed address entered the options only after the first save, so this save is the one
    // that stores it.
    saveMultiplayerOptions();
}

std::string gameLine(const FoundGame& game) {
    char line[64];
    // A game named Valley with 2 of 6 players reads "Valley (2/6)". A longer line is cut at 63
    // characters.
    std::snprintf(line, sizeof line, "%s (%d/%d)", game.name, game.players, game.maximum);
    return line;
}

bool gameListOpen() {
    ui::InterfaceManager* m = interface();
    return m && m->isScreenOpen(kGameListScreen);
}

// The join button follows the picked game: only a game with room can be joined with it.
void followPickedGame(int line) {
    const FoundGame* game = foundGame(line);
    // A line of -1 or one past the table has no game and disables the button, as does a full game
    // such as 6/6; 5/6 enables it.
    enableOk(kGameListScreen, game && game->players < game->maximum);
}

void joinSelectedGame() {
    ConnectionState& s = state();
    ui::InterfaceManager* m = interface();
    // With no game found there is nothing to join; past this check entry 0 exists, which the
    // fallback below relies on.
    if (!m || s.found == 0) return;
    saveMultiplayerOptions();
    boomSound();
    // With no selected line, or one outside the table, the first game is joined. The request's
    // name field keeps at most 31 characters of the line, and the host identity travels beside it
    // in full.
    int line = m->listSelection(kGameListScreen, kFoundGamesList, 0);
    if (line < 0 || line >= s.found) line = 0;
    // The line's text names the session, as the list shows it.
    s.request = makeSetupRequest(s.service, false, gameLine(s.games[line]).c_str(), s.games[line].host);
    s.hosting = 0;
    closeDialog(kGameListScreen);
    closeConnectionScreen();
    if (enterRoomWithRequest()) return;
    closeDialog(kGameListScreen);
    roomRefused();
}

void leaveGameList() {
    // The search is cancelled before its list closes, and the connection screen then starts over.
    if (net::NetSession* sess = session()) sess->cancelEnumeration();
    clickSound();
    closeDialog(kGameListScreen);
    state().active = true;
    reopenConnectionScreen();
}

}  // namespace

// Packs the request byte by byte. It starts as all zeros, so a short name is padded and byte 35
// between the name and the host stays zero.
SetupRequest makeSetupRequest(uint16_t service, bool hosting, const char* sessionName, const platform::PeerIdentity& host) {
    SetupRequest request{};
    // The service goes in low byte first on every machine: 0x0102 is stored as 02, 01.
    request[0] = static_cast<uint8_t>(service & 0xFF);
    request[1] = static_cast<uint8_t>(service >> 8);
    request[2] = hosting ? 1 : 0;
    copyCut(reinterpret_cast<char*>(request.data() + kRequestNameOffset), kRequestNameBytes, sessionName);
    std::memcpy(request.data() + kRequestHostOffset, host.data(), host.size());
    return request;
}

// --- screen 274 ----------------------------------------------------------------------------------

void openConnectionScreen() {
    ConnectionState& s = state();
    // The hero and the options are loaded even when there is no interface manager and the function
    // then returns early.
    rules::loadHero();
    loadMultiplayerOptions();
    ui::InterfaceManager* m = interface();
    if (!m) return;
    if (gfx::Display* d = display()) d->setLoadingScreen(false);
    // An open screen is closed first, so calling this twice rebuilds the screen instead of
    // stacking a second one.
    if (m->isScreenOpen(kConnectionScreen)) m->closeScreen(kConnectionScreen);
    // Set before openScreen, so events raised during the opening are not dropped; taken back below
    // when the opening fails.
    s.active = true;
    s.radioChosen = false;
    s.open = m->openScreen(kConnectionScreen, 0, 0, kConnectionDepth, onConnectionScreenEvent);
    if (!s.open) {
        s.active = false;
        return;
    }
    for (int button : {kConnectionOkButton, kConnectionBackButton, kConnectionHelpArea})
        m->setControlState(kConnectionScreen, button, 0, kStateEnabled);
    m->setLabelAlignment(kConnectionScreen, kConnectionTitleLabel, 0, 1);
    m->setLabelText(kConnectionScreen, kConnectionTitleLabel, 0, text(kTitleGroup, kTitleIndex));
    for (int line = 0; line < 3; ++line) {
        m->setLabelAlignment(kConnectionScreen, kConnectionLinesLabel, line, 1);
        m->setLabelText(kConnectionScreen, kConnectionLinesLabel, line, text(kLinesGroup, kFirstLineIndex + line));
    }
    // Each radio is addressed with its mode as the index, the same number that a radio event
    // brings back and chooseRadio expects.
    m->setControlState(kConnectionScreen, kLobbyRadio, kModeLobby, kStateEnabled);
    // IPX can be chosen only when the session's transport offers its provider; the other three are
    // not tested.
    m->setControlState(kConnectionScreen, kIpxRadio, kModeIpx, ipxAvailable() ? kStateEnabled : kStateDisabled);
    m->setControlState(kConnectionScreen, kLocalTcpRadio, kModeLocalTcp, kStateEnabled);
    m->setControlState(kConnectionScreen, kAddressTcpRadio, kModeAddressTcp, kStateEnabled);
    m->setLabelText(kConnectionScreen, kConnectionHelpLine, 0, "");
    // The stored mode passes through the service, so an unknown mode becomes IPX in both the state
    // and the selected radio.
    s.service = serviceOfMode(core::multiplayerOptions().mode);
    m->selectRadioButton(kConnectionScreen, kConnectionRadioGroup, modeOfService(s.service));
    // Blocks the calling thread for 100 ms before the help is requested.
    platform::sleepMs(kHelpWaitMs);
    ui::showScreenHelp(ui::kHelpMultiplayer, false);
}

void closeConnectionScreen() {
    ConnectionState& s = state();
    if (ui::InterfaceManager* m = interface()) {
        gfx::Display* d = display();
        // The closing is bracketed as one full update; the begin and the end must stay paired and
        // use the same display.
        if (d) d->beginFullUpdate();
        m->closeScreen(kConnectionScreen);
        if (d) d->endFullUpdate();
    }
    s.open = false;
    s.active = false;
}

void setConnectionScreenActive(bool active) { state().active = active; }
bool connectionScreenOpen() { return state().open; }
bool connectionScreenActive() { return state().active; }

// True means that the program was started and this one has been asked to close, so callers should
// do nothing more. On failure this program keeps running and shows a message.
bool launchLobbyProgram() {
    const std::string folder = platform::resolvePath(core::installFolder());
    const std::string program = platform::resolvePath(std::string(core::installFolder()) + "\\" + kLobbyProgramName);
    int reason = 0;
    if (platform::startDetachedProgram(program, folder, &reason)) {
        // The interface manager ends the application when there is one; otherwise the close
        // request goes to the core directly.
        if (ui::InterfaceManager* m = interface()) m->quitApplication();
        else core::requestProgramClose();
        return true;
    }
    // The reason is used as a system error number, which strerror turns into text for the log.
    core::logPrintf(core::startupLog(), "The lobby program \"%s\" could not be started (%s)", program.c_str(),
                    std::strerror(reason));
    char title[kMessageTextLimit + 1], line[kMessageTextLimit + 1], button[kMessageTextLimit + 1];
    showMessageScreen(core::gameText(kLobbyFailureTitleText, title, kMessageTextLimit),
                      core::gameText(kLobbyFailureLineText, line, kMessageTextLimit), nullptr,
                      core::gameText(kLobbyFailureButtonText, button, kMessageTextLimit), nullptr, nullptr, 0, false,
                      true, nullptr);
    return false;
}

void loadMultiplayerOptions() { core::loadMultiplayerOptions(core::multiplayerOptions()); }
void saveMultiplayerOptions() { core::saveMultiplayerOptions(core::multiplayerOptions()); }

// Returns 1 on every path. The active flag is tested before anything else, so a click while a
// dialog is above has no effect here.
int onConnectionScreenEvent(ui::InterfaceEvent& event) {
    ConnectionState& s = state();
    ui::InterfaceManager* m = interface();
    if (!s.active || !m) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kConnectionOkButton) {
                clickSound();
                goOn();
            } else if (event.control == kConnectionBackButton) {
                clickSound();
                closeConnectionScreen();
                stopHostSearch();
                openMainMenu(0, 0);
            } else if (event.control == kHostButton) {
                clickSound();
                // This button goes straight to the game name and skips the host-or-join question.
                s.hosting = 1;
                openGameNameDialog();
            }
            break;
        case ui::kEventKey:
            if (event.control == kKeyF1) ui::showScreenHelp(ui::kHelpMultiplayer, true);
            break;
        case ui::kEventRadioChosen:
            // The range test relies on the four modes being consecutive numbers from kModeIpx to
            // kModeLobby; other indexes are ignored.
            if (event.control == kConnectionRadioGroup && event.index >= kModeIpx && event.index <= kModeLobby)
                chooseRadio(event.index);
            break;
        case ui::kEventHighlightChanged: showHelpLine(event.control); break;
        default: break;
    }
    return 1;
}

// --- host or join (273) ----------------------------------------------------------------------------

void openHostOrJoinDialog() {
    ConnectionState& s = state();
    if (!openDialog(kHostOrJoinScreen, onHostOrJoinEvent)) {
        // goOn has switched the screen off, so it must be switched on again here or it would
        // accept no more input.
        s.active = true;
        return;
    }
    ui::InterfaceManager* m = interface();
    for (int button : {kDialogBackButton, kJoinButton, kHostButton})
        m->setControlState(kHostOrJoinScreen, button, 0, kStateEnabled);
}

int onHostOrJoinEvent(ui::InterfaceEvent& event) {
    ConnectionState& s = state();
    if (event.kind != ui::kEventClick) return 1;
    const int control = event.control;
    // Clicks on other controls are filtered out before the sound and the closing, so they leave
    // the question open.
    if (control != kDialogBackButton && control != kHostButton && control != kJoinButton) return 1;
    clickSound();
    // Closed before the next dialog opens, since both use the same depth.
    closeDialog(kHostOrJoinScreen);
    if (control == kDialogBackButton) {
        s.active = true;
    } else if (control == kHostButton) {
        s.hosting = 1;
        openGameNameDialog();
    } else {
        s.hosting = 0;
        switch (s.service) {
            case kIpxService:
            case kLocalTcpService:
                if (s.service == kLocalTcpService) s.active = false;
                // The list starts its search on the session at once, so the transport must exist
                // first; without one the connection screen starts over.
                if (!initSession(connectionKindOf(s.service), nullptr)) reopenConnectionScreen();
                else openGameList();
                break;
            case kAddressTcpService:
                s.active = false;
                openAddressDialog();
                break;
            default:
                // The lobby has no game of this program to join.
                s.active = true;
                break;
        }
    }
    return 1;
}

// --- the game name (276) and the host address (277) -------------------------------------------------

namespace {

// The two dialogs with edit field 3020: what may be committed and what a commit does.
struct TypedDialog {
    int screen;
    int question;
    ui::EventCallback callback;
    // A function and not a pointer, so the options are looked up when the dialog opens, not while
    // the static tables are built.
    const char* (*stored)();
    bool (*acceptable)(const std::string& text);
    // True for the OK button, false for Enter. The commit reads the field itself and must check it
    // again, because the OK path calls it without a test.
    void (*commit)(bool fromOk);
};

bool filledAddress(const std::string& text) { return !text.empty(); }

const TypedDialog kGameNameDialog{kGameNameScreen, kGameNameText, onGameNameEvent,
                                  [] { return static_cast<const char*>(core::multiplayerOptions().gameName); },
                                  validGameName, hostGame};
const TypedDialog kAddressDialog{kAddressScreen, kAddressText, onAddressEvent,
                                 [] { return static_cast<const char*>(core::multiplayerOptions().tcpipAddress); },
                                 filledAddress, joinByAddress};

void openTypedDialog(const TypedDialog& d) {
    ConnectionState& s = state();
    s.active = false;
    if (!openDialog(d.screen, d.callback)) {
        s.active = true;
        return;
    }
    ui::InterfaceManager* m = interface();
    m->setControlState(d.screen, kDialogBackButton, 0, kStateEnabled);
    m->setControlState(d.screen, kDialogOkButton, 0, kStateDisabled);
    // The stored text goes in before the OK button is judged from the field below, so a remembered
    // valid name or address can be confirmed at once and an empty one cannot.
    m->setEditFieldText(d.screen, kConnectionTextField, 0, d.stored());
    m->focusEditField(d.screen, kConnectionTextField, 0, true);
    setQuestion(d.screen, d.question);
    enableOk(d.screen, d.acceptable(fieldText(d.screen)));
}

// Enter commits a text that may be committed; any other key only turns OK on or off. Cancel
// returns to the connection screen.
int onTypedDialogEvent(const TypedDialog& d, const ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventEditKey && event.control == kConnectionTextField) {
        const bool acceptable = d.acceptable(fieldText(d.screen));
        // The commit may close this dialog and open others, so nothing touches the screen after
        // it. Enter on an unacceptable text takes the other branch and keeps OK disabled.
        if (event.value == kKeyEnter && acceptable) d.commit(false);
        else enableOk(d.screen, acceptable);
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kDialogBackButton) {
        boomSound();
        closeDialog(d.screen);
        // The connection screen was never closed beneath the dialog, so making it active again is
        // enough.
        state().active = true;
    } else if (event.control == kDialogOkButton) {
        d.commit(true);
    }
    return 1;
}

}  // namespace

void openGameNameDialog() { openTypedDialog(kGameNameDialog); }
int onGameNameEvent(ui::InterfaceEvent& event) { return onTypedDialogEvent(kGameNameDialog, event); }
void openAddressDialog() { openTypedDialog(kAddressDialog); }
int onAddressEvent(ui::InterfaceEvent& event) { return onTypedDialogEvent(kAddressDialog, event); }

// --- the found games (275) -------------------------------------------------------------------------

void openGameList() {
    ConnectionState& s = state();
    copyCut(s.playerName, sizeof s.playerName, rules::currentHero().name());
    // Older entries stay in the array but can no longer be reached, because foundGame and the
    // loops stop at found. It must be reset before the search adds games.
    s.found = 0;
    if (!openDialog(kGameListScreen, onGameListEvent)) {
        s.active = true;
        return;
    }
    ui::InterfaceManager* m = interface();
    m->clearList(kGameListScreen, kFoundGamesList, 0);
    // The empty list stays hidden; the first game that onGameFound adds makes it visible.
    m->setListState(kGameListScreen, kFoundGamesList, 0, kStateHidden);
    m->setControlState(kGameListScreen, kDialogBackButton, 0, kStateEnabled);
    m->setControlState(kGameListScreen, kDialogOkButton, 0, kStateDisabled);
    setQuestion(kGameListScreen, kGameListText);
    setCursor(kBusyCursorShape);
    m->setListScrollOffset(kGameListScreen, kFoundGamesList, 0, 0);
    // No line is selected at first, which lets onGameFound pick the first game for the player.
    m->selectListLine(kGameListScreen, kFoundGamesList, 0, -1);
    // The lambda captures nothing: results reach the shared state through onGameFound, with a new
    // game as event 0 and a refreshed one as event 1. The busy cursor lasts until this call
    // returns.
    if (net::NetSession* sess = session())
        sess->enumerateSessions([](const net::FoundSessionInfo& info, bool refresh) { onGameFound(info, refresh ? 1 : 0); });
    setCursor(kNormalCursorShape);
}

void onGameFound(const net::FoundSessionInfo& info, int event) {
    ConnectionState& s = state();
    // Null when the list is not open. The table is still updated then, and only the drawing is
    // left out.
    ui::InterfaceManager* m = gameListOpen() ? interface() : nullptr;
    if (event == 0) {
        // The table holds 19 games; later ones are not listed.
        if (s.found >= kFoundGameSlots) return;
        FoundGame& game = s.games[s.found];
        // The name is measured within its array, so it needs no terminator there; copyCut then
        // fits it to the table's field.
        copyCut(game.name, sizeof game.name, std::string(info.sessionName, strnlen(info.sessionName, sizeof info.sessionName)).c_str());
        game.host = info.instance;
        game.players = info.currentPlayers;
        game.maximum = info.maxPlayers;
        // Games are only ever appended during a search, which keeps table index and list line
        // equal; the refresh below depends on that.
        const int line = s.found++;
        if (!m) return;
        m->addListLine(kGameListScreen, kFoundGamesList, 0, gameLine(game).c_str());
        m->setListState(kGameListScreen, kFoundGamesList, 0, kStateEnabled);
        // Picks the first game only when nothing is selected yet, so an existing selection is
        // kept.
        if (line == 0 && m->listSelection(kGameListScreen, kFoundGamesList, 0) < 0) {
            m->selectListLine(kGameListScreen, kFoundGamesList, 0, 0);
            followPickedGame(0);
        }
        return;
    }
    if (event != 1) return;
    for (int i = 0; i < s.found; ++i) {
        FoundGame& game = s.games[i];
        // A refresh finds its game by the host identity, since names can repeat. A host that is
        // not in the table is ignored.
        if (game.host != info.instance) continue;
        game.players = info.currentPlayers;
        game.maximum = info.maxPlayers;
        if (!m) return;
        m->setListLineText(kGameListScreen, kFoundGamesList, 0, i, gameLine(game).c_str());
        // When the picked game changes, its button is judged again: going from 5/6 to 6/6 disables
        // it.
        if (m->listSelection(kGameListScreen, kFoundGamesList, 0) == i) followPickedGame(i);
        return;
    }
}

int onGameListEvent(ui::InterfaceEvent& event) {
    ui::InterfaceManager* m = interface();
    if (!m) return 1;
    switch (event.kind) {
        case ui::kEventListPick:
            if (event.control == kFoundGamesList) followPickedGame(m->listSelection(kGameListScreen, kFoundGamesList, 0));
            break;
        case ui::kEventListDoublePick:
            if (event.control == kFoundGamesList) joinSelectedGame();
            break;
        case ui::kEventClick:
            if (event.control == kDialogOkButton) joinSelectedGame();
            else if (event.control == kDialogBackButton) leaveGameList();
            break;
        default: break;
    }
    return 1;
}

uint16_t connectionService() { return state().service; }
int foundGameCount() { return state().found; }
// Gives null outside 0 to found - 1, so a selection of -1 can be passed directly. The pointer
// leads into the shared table, whose entries the next search overwrites.
const FoundGame* foundGame(int index) {
    const ConnectionState& s = state();
    return index >= 0 && index < s.found ? &s.games[index] : nullptr;
}
const SetupRequest& lastSetupRequest() { return state().request; }

// --- the single battle -----------------------------------------------------------------------------

void startLocalSession() {
    net::NetSession* s = session();
    if (!s) return;
    std::vector<uint8_t> settings;
    platform::ByteWriter w(settings);
    w.i32(kLocalConnectionKind);
    w.i32(0);
    settings.resize(net::kSessionSettingsBytes, 0);
    s->initNetSession(settings.data(), true);
}

bool enterSingleBattle() {
    // Only the request changes; the service chosen on the connection screen stays, so
    // connectionService still returns that one.
    state().request = makeSetupRequest(kLocalService, true, "Single");
    if (enterRoomWithRequest()) return true;
    // Clears away a partly opened room as roomRefused does, but opens no connection screen; where
    // to go next is left to the caller.
    closeSeatRows();
    closeSetupScreens(setupRoom());
    return false;
}

}  // namespace frontend
