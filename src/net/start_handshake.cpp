// The start handshake, its wait dialog and the abandon notice.
#include "net/start_handshake.h"

#include <cstddef>
#include <cstring>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "world/figures/figure_map.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Takes the machines of a multiplayer game through three stages, loaded, retinue and ready, before
// play starts. Opening the wait dialog sends the first message; each handler flags the sender's
// slot, and once all six slots are flagged this machine sends its own message for the next stage,
// or starts play after the last. The flags and the sent, started and abandoned marks sit in one
// shared state, and started or abandoned ends the exchange. Abandoning tears the game down, shows
// a notice and leads back to the main menu.
constexpr int kWaitCursorShape = 1;
constexpr int kFadeSteps = 6;
constexpr uint32_t kAbandonPauseMs = 200;
constexpr int kSmallDisplayWidth = 800;
constexpr int kSmallDisplayHeight = 600;
constexpr int kLargeDisplayWidth = 1024;
constexpr int kDisplayBits = 16;
constexpr int kMainMenuAgain = 0;  // the main menu opened again, not at start-up
// The high 16 bits, 0xFFFF, read as -1 when signed, and the low 16 bits are 0.
constexpr uint32_t kNoRecruits = 0xFFFF0000u;  // type -1, count 0

// Holds the one release function. It is null until setGameWorldRelease stores one, and abandoning
// then falls back to releaseProgramWorld.
GameWorldRelease& worldRelease() {
    static GameWorldRelease release = nullptr;
    return release;
}

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }

std::size_t index(int slot) { return static_cast<std::size_t>(slot); }
// Callers check a slot with this before index(), whose cast would turn a negative slot into a huge
// array position.
bool handshakeSlot(int slot) { return slot >= 0 && slot < game::kHandshakeSlots; }

// Whether every slot 0-5 has its flag of a stage.
bool allSet(const std::array<uint8_t, game::kFlagSlots>& flags) {
    for (int slot = 0; slot < game::kHandshakeSlots; ++slot)
        if (!flags[index(slot)]) return false;
    return true;
}

// Stage commands act until play starts or the game is abandoned.
bool handshakeOver() {
    const game::StartHandshakeState& state = startHandshake();
    return state.started || state.abandoned;
}

// This machine's player number: its session slot.
int16_t localPlayerNumber() {
    const NetSession* session = activeSession();
    return static_cast<int16_t>(session ? session->localPlayerSlot() : game::playerSideTable().localPlayerNumber);
}

// The side a human player plays from a slot, or -1 when the slot holds no player of the game or
// a computer player.
int humanSideOfSlot(int slot) {
    // With a session a slot counts as taken when it has a nonzero player id; without one only the
    // local player's slot does. The slot is then mapped to a side, as slot and side numbers need
    // not match.
    const NetSession* session = activeSession();
    if (session ? session->playerIdBySlot(slot) == 0 : slot != game::playerSideTable().localPlayerNumber) return -1;
    const int32_t side = game::playerSideTable().sideOfPlayer[index(slot)];
    if (!validSide(side) || side == kNeutralSide) return -1;
    if (!game::playerHeader(side).active || game::isComputerSlot(side)) return -1;
    return side;
}

// The slot whose flags a stage command sets: its sender's own slot (a number that names another
// slot may come from before a departure moved the sender down). -1 for a sender of no slot 0-5,
// and for a number outside 0-5; without a session every command is this machine's.
int stageSlot(int32_t sender, int16_t number) {
    if (!handshakeSlot(number)) return -1;
    const NetSession* session = activeSession();
    if (!session) return number;
    // Example: a machine in slot 3 sends number 3, then the player in slot 1 leaves and it moves
    // to slot 2. Its id is now found in slot 2, so that flag is set and not the one of slot 3. A
    // sender of 0 is refused because 0 is also the id of an empty slot.
    for (int slot = 0; slot < game::kHandshakeSlots; ++slot)
        if (sender != 0 && session->playerIdBySlot(slot) == sender) return slot;
    return -1;
}

void sendStage(uint16_t code, const std::vector<uint8_t>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

void showTick(int slot, bool ticked) {
    // Flags can arrive before the dialog is open. Nothing is drawn then; drawRow shows the tick
    // from the stored flag later.
    if (!interface() || !isStartWaitDialogOpen()) return;
    const int offset = ticked ? 0 : kHiddenPictureOffset;
    playServices().setControlPictureOffset(kStartWaitScreen, kStartWaitTick, slot, offset, offset);
}

void setCentredText(PlayServices& screens, int label, int text) {
    char line[kWaitDialogTextMax + 1];
    core::gameText(text, line, kWaitDialogTextMax);
    screens.setLabelAlignment(kStartWaitScreen, label, 0, 1);
    screens.setLabelText(kStartWaitScreen, label, 0, line);
}

// One row of the dialog: a human player's name, colour and tick, or an empty row whose flags
// are all set (a slot without a player, or a computer player).
void drawRow(bool screensShown, int slot) {
    game::StartHandshakeState& state = startHandshake();
    const int side = humanSideOfSlot(slot);
    PlayServices& screens = playServices();
    if (side < 0) {
        // No stage message will come for this row, so its flags are set here or allSet would wait
        // for ever. This happens before the screen check because the handshake also runs without
        // an interface.
        state.loaded[index(slot)] = state.retinue[index(slot)] = state.ready[index(slot)] = 1;
        if (!screensShown) return;
        screens.setLabelText(kStartWaitScreen, kStartWaitNameLabel, slot, "");
        screens.setControlPictureOffset(kStartWaitScreen, kStartWaitColourStrip, slot, kHiddenPictureOffset,
                                        kHiddenPictureOffset);
        screens.setControlPictureOffset(kStartWaitScreen, kStartWaitTick, slot, kHiddenPictureOffset,
                                        kHiddenPictureOffset);
        return;
    }
    if (!screensShown) return;
    const char* stored = game::sideGameState(side).playerName;
    // The stored name may fill its whole field without a terminator. The copy is bounded by
    // strnlen, and the zeroed extra byte ends the string.
    char name[game::kPlayerNameBytes + 1] = {};
    std::memcpy(name, stored, strnlen(stored, game::kPlayerNameBytes));
    screens.setLabelText(kStartWaitScreen, kStartWaitNameLabel, slot, name);
    // The strip picture holds the colours side by side, so colour 3 is shown by shifting three
    // strip widths.
    screens.setControlPictureOffset(kStartWaitScreen, kStartWaitColourStrip, slot,
                                    game::playerHeader(side).colour * kColourStripWidth, 0);
    showTick(slot, state.loaded[index(slot)] != 0);
}

// Frees the world, the figure map and the sprite set of the program's game.
void releaseProgramWorld() {
    world::freeWorldState();
    world::setFigureMap(nullptr);
    gfx::releaseMainSpriteSet();
}

}  // namespace

// Four bytes: the marker, a zero and the 16-bit player number. unpackPlayerStage skips the first
// two without checking them.
std::vector<uint8_t> packPlayerStage(const PlayerStage& stage) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.u8(kStageMarker);
    writer.u8(0);
    writer.i16(stage.player);
    return out;
}

// Starts with the same four bytes as a stage message, then one byte per flag and four per value.
// unpackPlayerRetinue reads in this order, so a change here needs the same change there.
std::vector<uint8_t> packPlayerRetinue(const PlayerRetinue& retinue) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.u8(kStageMarker);
    writer.u8(0);
    writer.i16(retinue.player);
    for (uint8_t flag : retinue.flags) writer.u8(flag);
    for (int32_t value : retinue.values) writer.i32(value);
    return out;
}

std::optional<PlayerStage> unpackPlayerStage(const uint8_t* payload, uint32_t length) {
    if (!payload || length != kPlayerStageBytes) return std::nullopt;
    platform::ByteReader reader(payload, length);
    reader.skip(2);
    PlayerStage stage;
    stage.player = reader.i16();
    return stage;
}

std::optional<PlayerRetinue> unpackPlayerRetinue(const uint8_t* payload, uint32_t length) {
    if (!payload || length != kPlayerRetinueBytes) return std::nullopt;
    platform::ByteReader reader(payload, length);
    reader.skip(2);
    PlayerRetinue retinue;
    retinue.player = reader.i16();
    for (uint8_t& flag : retinue.flags) flag = reader.u8();
    for (int32_t& value : retinue.values) value = reader.i32();
    if (reader.failed()) return std::nullopt;
    return retinue;
}

// One set of hooks for the whole program. Each hook may be unset, so the users test it before the
// call.
RetinueChoiceHooks& retinueChoiceHooks() {
    static RetinueChoiceHooks hooks;
    return hooks;
}

game::StartHandshakeState& startHandshake() { return game::controlState().game.handshake; }

// Clears the flags and marks of the last exchange. dialogOpen and startAbandoned are left as they
// are, so a pending abandon survives this call.
void resetStartHandshake() {
    game::StartHandshakeState& state = startHandshake();
    for (int slot = 0; slot < game::kHandshakeSlots; ++slot) {
        state.ready[index(slot)] = 0;
        state.loaded[index(slot)] = 0;
        state.retinue[index(slot)] = 0;
    }
    state.sentRetinue = state.sentReady = state.started = state.abandoned = false;
}

void openStartWaitDialog() {
    game::StartHandshakeState& state = startHandshake();
    if (gfx::Display* screen = display()) screen->loadGraphic(kStartWaitGraphic);
    playServices().setTaskSwitching(false);
    state.cleared1 = state.cleared2 = 0;
    // An abandon that came before the dialog was open has only been recorded by setStartAbandoned;
    // it is carried out here, before any message is sent.
    if (state.startAbandoned) {
        abandonMultiplayerGame();
        return;
    }
    if (state.dialogOpen || handshakeOver()) return;  // one dialog and one 5000 per game
    // Set before the rows are drawn, because showTick draws only while the dialog counts as open.
    state.dialogOpen = 1;
    const bool screensShown = interface() != nullptr;
    if (screensShown) {
        PlayServices& screens = playServices();
        screens.openScreen(kStartWaitScreen, 0, 0, kStartWaitDepth, onStartWaitDialogEvent);
        // The same two texts have different numbers in the earlier revision.
        const bool earlier = core::revision().id == core::RevisionId::Earlier;
        setCentredText(screens, kStartWaitTitleLabel, earlier ? 1138 : 1198);
        setCentredText(screens, kStartWaitNoteLabel, earlier ? 1139 : 1199);
    }
    if (gfx::Display* screen = display()) screen->setLoadingScreen(false);
    // The rows come before the send because drawRow also flags the slots without a human player,
    // and the local copy of the message runs inside the send. With one human in slot 0, slots 1-5
    // are flagged here, so the machine's own message completes the stage at once. Flagged
    // afterwards, nothing would call the next stage.
    for (int slot = 0; slot < game::kHandshakeSlots; ++slot) drawRow(screensShown, slot);
    sendStage(kPlayerLoadedCode, packPlayerStage({localPlayerNumber()}));
}

// The dialog takes no input; it goes away only through closeStartWaitDialog.
int onStartWaitDialogEvent(ui::InterfaceEvent& /*event*/) { return 0; }

// Also called from the abandon notice, where the dialog may never have opened. Its graphic is
// loaded by then, since openStartWaitDialog loads it before looking at a pending abandon.
void closeStartWaitDialog() {
    if (interface()) playServices().closeScreen(kStartWaitScreen);
    if (gfx::Display* screen = display()) screen->unloadGraphic(kStartWaitGraphic);
    startHandshake().dialogOpen = 0;
}

bool isStartWaitDialogOpen() { return startHandshake().dialogOpen != 0; }

// A faster machine's message may come before this machine has a world. The flag is kept all the
// same, and advanceToRetinueStage does the waiting.
void onPlayerLoaded(const uint8_t* payload, uint32_t length, int32_t sender) {
    const std::optional<PlayerStage> stage = unpackPlayerStage(payload, length);
    const int slot = stage ? stageSlot(sender, stage->player) : -1;
    if (slot < 0 || handshakeOver()) return;
    startHandshake().loaded[index(slot)] = 1;
    showTick(slot, true);
    advanceToRetinueStage();
}

void advanceToRetinueStage() {
    game::StartHandshakeState& state = startHandshake();
    // May be called any number of times: it sends once, and only with a world in place and all six
    // slots loaded.
    if (state.sentRetinue || handshakeOver() || !world::currentWorld() || !allSet(state.loaded)) return;
    state.sentRetinue = true;  // before the send: the local copy runs inside it
    PlayerRetinue retinue;
    retinue.player = localPlayerNumber();
    const RetinueChoiceHooks& hooks = retinueChoiceHooks();
    for (std::size_t slot = 0; slot < retinue.flags.size(); ++slot) {
        const int s = static_cast<int>(slot);
        // Without hooks the message still goes out, with flag 0 and no recruits, because the other
        // machines wait for it.
        retinue.flags[slot] = hooks.choiceFlag ? hooks.choiceFlag(s) : 0;
        retinue.values[slot] = static_cast<int32_t>(hooks.recruitEntry ? hooks.recruitEntry(s) : kNoRecruits);
    }
    sendStage(kPlayerRetinueCode, packPlayerRetinue(retinue));
}

void onPlayerRetinue(const uint8_t* payload, uint32_t length, int32_t sender) {
    const std::optional<PlayerRetinue> retinue = unpackPlayerRetinue(payload, length);
    const int slot = retinue ? stageSlot(sender, retinue->player) : -1;
    if (slot < 0 || handshakeOver()) return;
    // The choices are the sender's own side's; a side the sender does not play gets nothing.
    const int side = humanSideOfSlot(slot);
    // A slot without a human side stores no choice but is still flagged below, so it does not hold
    // up the others.
    if (side >= 0) {
        std::array<uint32_t, 8> entries{};
        // The cast gives back the bits that were sent: 0xFFFF0000 travels as -65536 and becomes
        // 0xFFFF0000 again.
        for (std::size_t e = 0; e < entries.size(); ++e) entries[e] = static_cast<uint32_t>(retinue->values[e]);
        const RetinueChoiceHooks& hooks = retinueChoiceHooks();
        // A choice that is not accepted leaves the slot unflagged, so this message does not move
        // the machine on to the ready stage.
        if (hooks.storeChoice && !hooks.storeChoice(side, retinue->flags.data(), entries.data())) return;
    }
    startHandshake().retinue[index(slot)] = 1;
    advanceToReadyStage();
}

void advanceToReadyStage() {
    game::StartHandshakeState& state = startHandshake();
    if (state.sentReady || handshakeOver() || !world::currentWorld() || !allSet(state.retinue)) return;
    // Set before the send, like sentRetinue: the local copy can run on through onPlayerReady and
    // start the game before sendStage returns.
    state.sentReady = true;
    sendStage(kPlayerReadyCode, packPlayerStage({localPlayerNumber()}));
}

void onPlayerReady(const uint8_t* payload, uint32_t length, int32_t sender) {
    const std::optional<PlayerStage> stage = unpackPlayerStage(payload, length);
    const int slot = stage ? stageSlot(sender, stage->player) : -1;
    if (slot < 0 || handshakeOver()) return;
    startHandshake().ready[index(slot)] = 1;
    startWhenAllReady();
}

void startWhenAllReady() {
    game::StartHandshakeState& state = startHandshake();
    if (handshakeOver() || !world::currentWorld() || !allSet(state.ready)) return;
    // Set first, so that from here handshakeOver() turns away late stage messages and a second
    // start.
    state.started = true;
    if (gfx::Display* screen = display()) {
        screen->setCursorShape(kWaitCursorShape);
        screen->fadeScreenOut(kFadeSteps, false);
        screen->setLoadingScreen(true);
        screen->showLoadingPicture(kLoadingGraphic);
    }
    // The loading picture is already up when the dialog closes, and the rest of the start runs
    // behind it.
    closeStartWaitDialog();
    playServices().finishGameStart();
}

void releaseHandshakeSlot(int slot) {
    // Call this after the session has moved its players down, because the rows below are redrawn
    // from the session's slots.
    if (!handshakeSlot(slot) || handshakeOver()) return;
    game::StartHandshakeState& state = startHandshake();
    // The players behind the departed one have moved down a slot in the session: their flags move
    // with them, and the last slot is left to nobody (the retinue choices are kept by side).
    for (std::array<uint8_t, game::kFlagSlots>* flags : {&state.loaded, &state.retinue, &state.ready}) {
        // If slot 2 leaves, the flags of 3, 4 and 5 go to 2, 3 and 4, and slot 5 is set to 1
        // below. Counting upwards matters: each flag is read before it is overwritten.
        for (int s = slot; s + 1 < game::kHandshakeSlots; ++s) (*flags)[index(s)] = (*flags)[index(s + 1)];
        (*flags)[index(game::kHandshakeSlots - 1)] = 1;
    }
    // Rows before the departed slot have not moved and stay as drawn.
    if (state.dialogOpen)
        for (int s = slot; s < game::kHandshakeSlots; ++s) drawRow(interface() != nullptr, s);
    // The departed player may have been the last one a stage was waiting for, and no further
    // message would then trigger it. All three are tried; each does nothing unless its own stage
    // is complete.
    advanceToRetinueStage();
    advanceToReadyStage();
    startWhenAllReady();
}

// Puts one slot through all three stages without messages from it, so that the others stop waiting
// for it. Each advance may send this machine's next message if that flag was the last one missing.
// If an inner call already starts play, the later calls return at handshakeOver().
void completeStartStages(int slot) {
    if (!handshakeSlot(slot) || handshakeOver()) return;
    game::StartHandshakeState& state = startHandshake();
    state.loaded[index(slot)] = 1;
    advanceToRetinueStage();
    state.retinue[index(slot)] = 1;
    advanceToReadyStage();
    state.ready[index(slot)] = 1;
    startWhenAllReady();
}

void setStartAbandoned(bool abandoned) {
    game::StartHandshakeState& state = startHandshake();
    // Passing false only withdraws a pending request; a game already abandoned stays abandoned.
    state.startAbandoned = abandoned ? 1 : 0;
    // While the world is still being built, the abandon waits for the dialog to open.
    if (abandoned && state.dialogOpen) abandonMultiplayerGame();
}

// Passing null brings back the default release of the program's own world.
void setGameWorldRelease(GameWorldRelease release) { worldRelease() = release; }

void abandonMultiplayerGame() {
    game::StartHandshakeState& state = startHandshake();
    // The host's departure may be told twice (its start-abandon and the session's departure):
    // the game is torn down once.
    if (state.abandoned) {
        // The request is lowered here too. Left standing, it would make the next
        // openStartWaitDialog abandon a new game, as resetStartHandshake does not clear it.
        state.startAbandoned = 0;
        return;
    }
    state.abandoned = true;  // from here on no stage command acts
    if (NetSession* session = activeSession()) {
        session->scheduleTransportReset();
        session->stopHostEnumeration();
    }
    PlayServices& play = playServices();
    // The screens close first, then the path sectors and grid objects are cleared, and the world
    // itself is released only after that.
    play.closeGameScreens();
    if (world::PathContext* paths = world::unitPathContext()) paths->sectors.freeSectorGraph();
    if (world::MovementGrid* grid = world::movementGrid()) grid->clearGridObjects();
    gfx::Display* screen = display();
    // Only a display at least 1024 wide is switched, to 800 by 600; a smaller one keeps its mode
    // and needs no surface update.
    if (screen && screen->screenWidth() >= kLargeDisplayWidth) {
        screen->changeDisplayMode(-1, -1, kSmallDisplayWidth, kSmallDisplayHeight, kDisplayBits);
        play.displaySurfacesChanged();
    }
    play.freeGameParts();
    // A registered release replaces the default one completely; the two never both run.
    if (worldRelease()) {
        worldRelease()();
    } else {
        releaseProgramWorld();
    }
    platform::sleepMs(kAbandonPauseMs);
    play.unloadLevelSounds();
    if (screen) {
        screen->invalidateScreen();
        screen->holdPresents(false);
    }
    // Without an interface the teardown is complete but no notice appears, so nothing here opens
    // the main menu.
    if (interface()) {
        play.openScreen(kAbandonNoticeScreen, kAbandonNoticeX, kAbandonNoticeY, kAbandonNoticeDepth,
                        onAbandonNoticeEvent);
        play.setControlState(kAbandonNoticeScreen, kAbandonNoticeButton, 0, 0);
    }
    if (screen) screen->setLoadingScreen(false);
    state.startAbandoned = 0;
}

int onAbandonNoticeEvent(ui::InterfaceEvent& event) {
    PlayServices& play = playServices();
    // The notice stays until its button is clicked; every other event is ignored.
    if (!play.isClickOn(event, kAbandonNoticeButton)) return 0;
    play.playInterfaceClick();
    if (interface()) play.closeScreen(kAbandonNoticeScreen);
    if (gfx::Display* screen = display()) screen->fadeScreenOut(kFadeSteps, false);
    // The wait dialog may still be open under the notice, so it is closed before the main menu
    // opens.
    closeStartWaitDialog();
    play.openMainMenu(kMainMenuAgain, 0);
    return 0;
}

void registerStartHandshakeHandlers() {
    registerCommandHandler(kPlayerLoadedCode, onPlayerLoaded);
    registerCommandHandler(kPlayerRetinueCode, onPlayerRetinue);
    registerCommandHandler(kPlayerReadyCode, onPlayerReady);
    // An abandon reaches this code through the executor's services, not through a command handler
    // of its own.
    executorServices().setStartAbandoned = setStartAbandoned;
}

}  // namespace net
