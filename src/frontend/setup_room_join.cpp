// Entering and leaving the setup room.
#include "frontend/setup_room_join.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/game_text.h"
#include "core/settings.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/room_screens.h"
#include "frontend/setup_room_transfer.h"
#include "game/game_in_play.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/hero_record.h"

namespace frontend {
namespace {

// Takes a player into the setup room and out again, and repairs the room when a player drops out.
// enterRoom sets the defaults, marks the room open and opens its screen before any network call,
// then either hosts a session or polls for a slot as guest. Messages from other machines are
// handled inside the session's pump, so the room can be shut in the middle of the guest's wait.
// The shared JoinWait record and room.open carry that news back to the waiting loop. Exits close
// the seat rows and screens and then open the main menu, while removeDepartedSlot renumbers the
// slot records and completes rounds that waited for the leaver.
constexpr int kTopGameSpeed = 4;
constexpr int kSeatChangeKind = 0;

bool slotInRoom(int slot) { return slot >= 0 && slot < kRoomSlots; }
bool seatInRoom(int seat) { return seat >= 0 && seat < kRoomSeats; }

// One record serves the whole process. enterAsGuest sets it and polls it; leaveClosedRoom clears
// it from inside a pump, which is how the loop learns that the room is gone.
struct JoinWait {
    bool waiting = false;
    uint32_t startMs = 0;
};
JoinWait& joinWait() {
    static JoinWait wait;
    return wait;
}

// One installed object of a kind, or the defaults when none is installed.
template <typename T>
struct Installed {
    // Returned by reference so that installRoomSession can swap it in place. The installed object
    // is not owned here and has to outlive its installation.
    static T*& pointer() {
        static T* installed = nullptr;
        return installed;
    }
    static T& current() {
        static T defaults;
        return pointer() ? *pointer() : defaults;
    }
};

void sendAll(SetupRoom& room, uint16_t code, const RoomBytes& payload, bool urgent = false) {
    room.sendAll(code, payload, urgent);
}

// The room open or shut, as the network layer asks it.
void markOpen(SetupRoom& room, bool open) {
    room.open = open ? 1 : 0;
    game::gameStartProgress().setupRoomOpen = room.open;
}

template <typename T, size_t N>
void dropSlot(T (&flags)[N], int slot, T empty) {
    std::copy(flags + slot + 1, flags + N, flags + slot);
    flags[N - 1] = empty;
}

template <typename T, size_t N>
bool anySet(const T (&flags)[N]) {
    return std::any_of(std::begin(flags), std::end(flags), [](T flag) { return flag != 0; });
}

void takeRoomDefaults(SetupRoom& room, const SetupEntry& entry) {
    game::launchRequested() = 0;
    game::setPlayMode(1);
    game::eaxRandomMapFlag() = 0;
    // The second argument is true only for a host on the local service, so a guest's room never
    // starts as single-player.
    room.enter(entry.hosting != 0, entry.hosting != 0 && entry.service == kLocalService);
    // Opened before the session is hosted or joined, because roomClosedByHost ignores a room that
    // is not open. A close arriving during the guest's wait would otherwise go unnoticed.
    markOpen(room, true);
    // A stored speed outside 0 to 4 is pulled to the nearer end, so 9 becomes 4 and -1 becomes 0.
    // The launch adds one when it hands the speed to the game.
    room.gameSpeed = static_cast<uint16_t>(std::clamp<int>(core::preferences().gameSpeed, 0, kTopGameSpeed));
    room.announcedBuildLevel = room.options.buildLevel;
    const char* name = entry.hero ? entry.hero->name() : "";
    std::strncpy(room.localName, name, sizeof room.localName - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    room.localName[sizeof room.localName - 1] = '\0';
}

// Until hostSession succeeds, room.host and the join stage are left alone, so a failure only has
// to close the box; enterRoom then marks the room shut. A local room shows no boxes and sends no
// address notice.
bool enterAsHost(SetupRoom& room, const SetupEntry& entry) {
    RoomSession& session = roomSession();
    RoomScreens& screens = roomScreens();
    const bool local = entry.service == kLocalService;
    if (!local) screens.showBox(RoomBox::Creating);
    room.blocked = 0;
    room.scenarioKnown = 1;
    session.setLocalPlayerName(room.localName);
    char name[sizeof entry.sessionName];
    std::memcpy(name, entry.sessionName, sizeof name);
    name[sizeof name - 1] = '\0';
    if (!session.hostSession(name, entry.service == kTwoPlayerService ? 2 : 6)) {
        if (!local) screens.closeBox();
        return false;
    }
    session.sleepMs(kHostSettleMs);
    // A network session learns this machine's slot from the player list it makes when pumped.
    session.pump();
    // Read only after the pump, since the slot does not exist before the player list does. It can
    // still be negative, hence the range check before it is used as an index.
    room.localSlot = room.sessionSlotNow();
    room.host = 1;
    room.joinStage = kHostStage;
    room.singlePlayer = local;
    if (!local) screens.focusChat();
    screens.fillForHost();
    if (slotInRoom(room.localSlot)) room.slotHasRoomScenario[room.localSlot] = 1;
    if (!local && !entry.fromLobby) {
        const std::string address = session.hostAddressText();
        if (!address.empty()) sendAll(room, kChatCode, nameNotice(kHostAddressText, address.c_str()));
    }
    if (!local) screens.closeBox();
    return true;
}

// The guest's wait for a slot; false when the join failed or no slot came in time.
bool enterAsGuest(SetupRoom& room, const SetupEntry& entry) {
    RoomSession& session = roomSession();
    RoomScreens& screens = roomScreens();
    room.scenarioKnown = 0;
    screens.showBox(RoomBox::Connecting);
    session.setLocalPlayerName(room.localName);
    // Cleared before joining, so that no slot from an earlier stay can pass for this session's.
    room.localSlot = -1;
    if (!session.joinSession(entry.joinParameters)) {
        screens.closeBox();
        return false;
    }
    JoinWait& wait = joinWait();
    wait.waiting = true;
    wait.startMs = session.nowMs();
    for (;;) {
        session.pump();
        // leaveClosedRoom has already shut the room and opened the main menu by now. Returning
        // true keeps enterRoom from treating this as a failed join; it sees room.open at 0 and
        // stops there.
        if (!wait.waiting) {  // the host closed the room meanwhile
            screens.closeBox();
            return true;
        }
        // Tested ahead of the timeout, so a slot that arrives in the last pump still counts.
        const int slot = room.sessionSlotNow();
        if (slot >= 0) {
            room.localSlot = slot;
            break;
        }
        // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps: from
        // 0xFFFFFF00 to 0x00000100 it gives 512.
        if (session.nowMs() - wait.startMs >= kJoinWaitMs) {
            wait.waiting = false;
            screens.closeBox();
            return false;
        }
        session.sleepMs(kJoinPollMs);
    }
    wait.waiting = false;
    screens.closeBox();
    screens.fillForGuest();
    sendAll(room, kJoinRequestCode, SlotNumber{static_cast<uint16_t>(room.localSlot)}.encode());
    return true;
}

// leaveClosedRoom shuts the room, so a second report of the same close does nothing.
void roomClosedByHost(int32_t) {
    SetupRoom& room = setupRoom();
    if (room.open) leaveClosedRoom(room);
}

}  // namespace

// Services and screens ----------------------------------------------------------------------------

void RoomSession::setLocalPlayerName(const char* name) {
    if (net::NetSession* session = net::activeSession()) session->setLocalPlayerName(name);
}
// Without an active session this reports failure, which enterAsHost handles like a refused one.
bool RoomSession::hostSession(const char* name, int players) {
    net::NetSession* session = net::activeSession();
    return session && session->hostSession(name, static_cast<uint32_t>(players), net::executeCommand) != 0;
}
bool RoomSession::joinSession(const platform::PeerIdentity& host) {
    net::NetSession* session = net::activeSession();
    return session && session->joinSession(nullptr, host) != 0;
}
// Received commands go to net::executeCommand before this returns. Callers must expect the room's
// state to have changed and reread what they rely on.
void RoomSession::pump() {
    if (net::NetSession* session = net::activeSession()) session->pumpSession(net::executeCommand, 0);
}
uint32_t RoomSession::nowMs() { return platform::timeGetTime(); }
void RoomSession::sleepMs(uint32_t ms) { platform::sleepMs(ms); }
void RoomSession::requestClose() {
    if (net::NetSession* session = net::activeSession()) session->requestSessionClose();
}
void RoomSession::resetTransport() {
    if (net::NetSession* session = net::activeSession()) session->scheduleTransportReset();
}
void RoomSession::stopHostEnumeration() {
    if (net::NetSession* session = net::activeSession()) session->stopHostEnumeration();
}
std::string RoomSession::hostAddressText() {
    net::NetSession* session = net::activeSession();
    if (!session) return {};
    return session->localAddressesText().value_or(std::string());
}
void RoomSession::playClick() { net::playServices().playInterfaceClick(); }

RoomSession& roomSession() { return Installed<RoomSession>::current(); }
// Returns the previously installed session, so a caller can put it back later. Passing null brings
// back the defaults.
RoomSession* installRoomSession(RoomSession* session) { return std::exchange(Installed<RoomSession>::pointer(), session); }

// Entering -----------------------------------------------------------------------------------------

SetupEntry setupEntryFromRecord(const uint8_t* record, rules::HeroRecord* hero, bool fromLobby) {
    SetupEntry entry;
    entry.hero = hero;
    entry.fromLobby = fromLobby ? 1 : 0;
    if (!record) return entry;
    // Low byte first: the bytes 5, 0 give 5, the local service.
    entry.service = static_cast<uint16_t>(record[0] | record[1] << 8);
    entry.hosting = record[2];
    // Copies 32 bytes, offsets 3 to 34. The 33rd byte of sessionName keeps its initial zero and
    // ends the name.
    std::memcpy(entry.sessionName, record + 3, sizeof entry.sessionName - 1);
    std::memcpy(entry.joinParameters.data(), record + 36, entry.joinParameters.size());
    return entry;
}

bool enterRoom(SetupRoom& room, const SetupEntry& entry) {
    takeRoomDefaults(room, entry);
    RoomScreens& screens = roomScreens();
    if (entry.fromLobby) screens.reloadSounds();
    screens.openSetupScreen();
    // The scenario list the host chooses from and every machine finds the chosen file in.
    refillScenarioList(room);
    const bool entered = entry.hosting ? enterAsHost(room, entry) : enterAsGuest(room, entry);
    if (!entered) {
        markOpen(room, false);
        return false;
    }
    if (!room.open) return true;  // the host closed the room during the wait
    if (room.host) room.startEnabled = room.canStartGame() ? 1 : 0;
    if (!room.singlePlayer) screens.focusChat();
    return true;
}

bool enterGameSetup(const uint8_t* connection, rules::HeroRecord* hero, bool reloadSounds) {
    return enterRoom(setupRoom(), setupEntryFromRecord(connection, hero, reloadSounds));
}

bool joinWaitActive() { return joinWait().waiting; }

// The flag is set before anything is sent, so applying a scenario again does not repeat the
// notices. The host and a room already shut are left out.
void announceJoined(SetupRoom& room) {
    if (room.host || room.joinAnnounced || !room.open) return;
    room.joinAnnounced = 1;
    RoomScreens& screens = roomScreens();
    screens.focusChat();
    room.scenarioKnown = 1;
    sendAll(room, kChatCode, nameNotice(kJoinedText, room.localName));
    room.takeTeamsFromVictoryCondition();
    screens.showSeatRows(room.playerCount);
    sendAll(room, kNotBusyCode, {});
    // The slot travels unsigned, so an unset -1 would go out as 65535; it is raised to 0.
    sendAll(room, kBusyAnswerCode, SlotNumber{static_cast<uint16_t>(std::max(room.localSlot, 0))}.encode());
}

// Only the first "%s" is replaced, by plain text substitution, so a percent sign in the player's
// name has no effect. A text without the mark goes out without the name, and a missing text gives
// an empty line. The name must not be null.
RoomBytes nameNotice(int text, const char* name, uint16_t readySeatsOnly) {
    std::string line = core::gameText(text) ? core::gameText(text) : "";
    const size_t mark = line.find("%s");
    if (mark != std::string::npos) line.replace(mark, 2, name);
    RoomChatLine chat;
    std::strncpy(chat.text, line.c_str(), sizeof chat.text - 1);
    chat.readySeatsOnly = readySeatsOnly;
    return chat.encode();
}

RoomBytes freedSeatUpdate(int seat) {
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = kSeatChangeKind;
    update.heroLevel = 0;
    update.computerLevel = 0;
    update.freedByHost = 1;
    return update.encode();
}

void SetupRoom::takeTeamsFromVictoryCondition() { applyVictoryTeams(0); }

// Leaving ------------------------------------------------------------------------------------------

void closeSeatRows() { roomScreens().closeSeatRows(); }

void closeSetupScreens(SetupRoom& room) {
    roomScreens().closeSetupScreens();
    markOpen(room, false);
}

// A single-player room goes through returnToMainMenu, which resets the transport; other rooms take
// leaveSetupRoom, which asks the session to close.
bool pressLeave(SetupRoom& room) {
    if (!room.host && room.localSeat >= 0) return false;
    if (!room.singlePlayer) {
        leaveSetupRoom(room);
        return true;
    }
    RoomSession& session = roomSession();
    session.playClick();
    session.sleepMs(kLeavePauseMs);
    sendAll(room, kHostLeavesCode, {}, true);
    returnToMainMenu(room);
    return true;
}

void returnToMainMenu(SetupRoom& room) {
    closeSeatRows();
    closeSetupScreens(room);
    RoomSession& session = roomSession();
    session.resetTransport();
    session.stopHostEnumeration();
    roomScreens().openMainMenu();
}

void leaveSetupRoom(SetupRoom& room) {
    RoomSession& session = roomSession();
    RoomScreens& screens = roomScreens();
    screens.closeBox();
    session.playClick();
    session.sleepMs(kLeavePauseMs);
    // Kept because localSeat is cleared before the message that names the seat is built.
    const int former = room.localSeat;
    if (seatInRoom(former)) room.seats[former].netSlot = -1;
    room.localSeat = -1;
    if (room.host) {
        sendAll(room, kHostLeavesCode, {}, true);
    } else {
        sendAll(room, kSeatUpdateCode, freedSeatUpdate(former), true);
        session.pump();
        sendAll(room, kChatCode, nameNotice(kLeftText, room.localName));
    }
    // The farewell messages are pumped before the close is requested; after that the session may
    // no longer carry them.
    session.pump();
    session.requestClose();
    closeSeatRows();
    closeSetupScreens(room);
    screens.openMainMenu();
}

bool sendAwayFromSeat(SetupRoom& room, int seat) {
    if (!room.host || !seatInRoom(seat) || room.kinds[seat] != static_cast<int32_t>(SeatKind::Human)) return false;
    // The slot is read before the seat is cleared, since the message has to name both. The host's
    // own slot is refused, so the host cannot send itself away.
    const int slot = room.seats[seat].netSlot;
    if (!slotInRoom(slot) || slot == room.localSlot) return false;
    room.kinds[seat] = static_cast<int32_t>(SeatKind::Open);
    room.seats[seat].netSlot = -1;
    sendAll(room, kSendAwayCode, SendAway{seat, slot}.encode(), true);
    sendAll(room, kSeatUpdateCode, freedSeatUpdate(seat), true);
    return true;
}

void leaveClosedRoom(SetupRoom& room) {
    // Must be cleared even though the room is being shut: this may run inside the guest's pump,
    // and the waiting loop tests this flag and not room.open.
    joinWait().waiting = false;
    roomSession().requestClose();
    closeSeatRows();
    closeSetupScreens(room);
    RoomScreens& screens = roomScreens();
    screens.openMainMenu();
    screens.showMessage(RoomMessage::RoomClosed);
}

// Departures ---------------------------------------------------------------------------------------

void SetupRoom::removeDepartedSlot(int slot) {
    if (!slotInRoom(slot)) return;
    // The leaver's flags and seat are read first, because after the shift the same index belongs
    // to the next player.
    const bool wasJoining = slotJoining[slot] != 0;
    const bool hadAnswered = slotAnswered[slot] != 0;
    const bool hadAnsweredHighlight = highlightAnswered[slot] != 0;
    const bool hadHighlighted = slotHasHighlighted[slot] != 0;
    const int leaverSeat = seatOfSlot(slot);

    // The session moved every slot above the leaver down by one: so do the room's slot records.
    dropSlot(slotAnswered, slot, uint8_t{0});
    dropSlot(slotWantsFile, slot, uint8_t{0});
    dropSlot(slotHasRoomScenario, slot, uint8_t{0});
    dropSlot(slotJoining, slot, uint8_t{0});
    dropSlot(slotHasHighlighted, slot, uint8_t{0});
    dropSlot(highlightAnswered, slot, uint8_t{0});
    dropSlot(rollCallAnswered, slot, uint8_t{0});
    dropSlot(rollCallSeat, slot, -1);
    for (SetupSeat& seat : seats) {
        if (seat.netSlot == slot) seat.netSlot = -1;  // the roll call frees the seat
        else if (seat.netSlot > slot) --seat.netSlot;
    }
    localSlot = sessionSlotNow();
    // A queued joiner that left is not served.
    int kept = 0;
    // The queue holds sender ids, not slots, so entries are looked up and packed, not renumbered.
    // With B gone, {A, B, C} becomes {A, C, -1}, order kept.
    for (int i = 0; i < joinQueueCount; ++i) {
        if (senderSlot(joinQueue[i]) >= 0) joinQueue[kept++] = joinQueue[i];
    }
    std::fill(joinQueue + kept, joinQueue + kJoinQueueSize, -1);
    joinQueueCount = kept;
    if (!host) return;

    // A joiner that left before its 3026: every room's busy count is reset.
    if (wasJoining && busyCounter > 0) sendAll(kBusyAnswerCode, SlotNumber{static_cast<uint16_t>(localSlot)}.encode());
    // The leaver counts as answered: a round that waited only for it is complete.
    if (!hadAnswered && anySet(slotAnswered)) checkScenarioAnswers();
    // The leaver had been counted among those holding the highlighted scenario, so it is taken
    // out; the count stops at 0.
    if (hadAnsweredHighlight && hadHighlighted) hasItCount = std::max(hasItCount - 1, 0);
    if (!hadAnsweredHighlight && anySet(highlightAnswered)) checkHighlightAnswers();
    // Acknowledgements are kept by seat and so were not shifted. The seat still counts as human
    // until the roll call frees it, so an acknowledgement is entered for it; otherwise the host
    // would wait for it forever. Another seat's acknowledgement shows that a launch round is under
    // way.
    if (seatInRoom(leaverSeat) && !launchAcks[leaverSeat] && anySet(launchAcks)) {
        launchAcks[leaverSeat] = 1;
        runFlow(RoomFlow::LaunchAcknowledged, leaverSeat);
    }
    startRollCall();
}

// Flows and installs -------------------------------------------------------------------------------

bool runJoinFlow(SetupRoom& room, RoomFlow flow, int32_t) {
    switch (flow) {
        case RoomFlow::SentAway:
            leaveSetupRoom(room);
            // Shown after leaving, once the main menu is open.
            roomScreens().showMessage(RoomMessage::SentAway);
            return true;
        case RoomFlow::HostLeft:
            leaveClosedRoom(room);
            return true;
        case RoomFlow::ServeJoinQueue:
            roomScreens().closePickMenu();
            return true;
        default:
            // False tells the caller that the flow belongs to another set of sequences;
            // runLaunchFlow answers the same way.
            return false;
    }
}

void installRoomJoinServices() { net::executorServices().onSetupRoomClosed = roomClosedByHost; }

}  // namespace frontend

// The index is the session slot the player held before the others moved down.
void net::PlayServices::removeSetupRoomPlayer(int index) { frontend::setupRoom().removeDepartedSlot(index); }
