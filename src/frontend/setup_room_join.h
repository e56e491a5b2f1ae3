#pragma once
// Entering the setup room as host or guest, the guest's join wait and announcement, and every way
// out of the room: the Leave button, being sent away, the host closing the room and players that
// disconnect. The messages themselves are the room's (setup_room.h); this is the sequence around
// them.
#include <cstdint>
#include <string>

#include "frontend/setup_room.h"
#include "platform/peer_packets.h"

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr uint16_t kLocalService = 5;  // the local one-player session
constexpr uint16_t kTwoPlayerService = 1;
constexpr uint32_t kJoinWaitMs = 60000;
constexpr uint32_t kJoinPollMs = 100;
constexpr uint32_t kLeavePauseMs = 200;
constexpr uint32_t kHostSettleMs = 500;
constexpr int kJoinedText = 226;
constexpr int kHostAddressText = 238;
constexpr int kLeftText = 237;

// What a screen hands over when the player enters the room (the front end's 60-byte record: the
// 52-byte connection request, then the hero and the lobby flag).
struct SetupEntry {
    uint16_t service = kLocalService;  // 2-4 a network service, 5 the local one-player session
    uint8_t hosting = 1;
    char sessionName[33] = {};
    platform::PeerIdentity joinParameters{};  // the chosen host, handed to the session unchanged
    rules::HeroRecord* hero = nullptr;
    uint8_t fromLobby = 0;
};
// The entry from the 52-byte connection record (service, hosting flag, name at 3, host at 36).
SetupEntry setupEntryFromRecord(const uint8_t* record, rules::HeroRecord* hero, bool fromLobby);

// What entering and leaving ask of the network session and the clock; the defaults use the active
// session and the process clock.
class RoomSession {
public:
    virtual ~RoomSession() = default;
    virtual void setLocalPlayerName(const char* name);
    virtual bool hostSession(const char* name, int players);
    virtual bool joinSession(const platform::PeerIdentity& host);
    virtual void pump();
    virtual uint32_t nowMs();
    virtual void sleepMs(uint32_t ms);
    virtual void requestClose();
    virtual void resetTransport();
    virtual void stopHostEnumeration();
    virtual std::string hostAddressText();  // empty: none
    virtual void playClick();
};
RoomSession& roomSession();
RoomSession* installRoomSession(RoomSession* session);

// Enters the room: true when it is open (hosting, or joined and announced, or the host closed the
// room during the wait), false when hosting or joining failed or no slot came within the wait.
bool enterRoom(SetupRoom& room, const SetupEntry& entry);
// Whether a guest is still waiting for its slot.
bool joinWaitActive();

// A joiner that applied the room's scenario the first time: the joined notice, the teams, the
// seat rows, and the end of its busy notice (3026, then 3030). Once per stay.
void announceJoined(SetupRoom& room);

// The Leave button: nothing for a seated guest (it gives up the seat first); false then.
bool pressLeave(SetupRoom& room);
// Without a word to the others: the seat rows and the room's screens close, the transport is
// reset and the main menu opens.
void returnToMainMenu(SetupRoom& room);
// The local player leaves for the main menu (Leave, or sent away).
void leaveSetupRoom(SetupRoom& room);
// The host sends the player of a seat away; false (nothing sent) for a seat held by no other
// machine's player.
bool sendAwayFromSeat(SetupRoom& room, int seat);
// The room was closed by its host: back to the main menu with the room-closed message.
void leaveClosedRoom(SetupRoom& room);
// The room's screens and its seat rows closed; the room is shut.
void closeSetupScreens(SetupRoom& room);
void closeSeatRows();

// The sequences of this file started by the room's messages; true when the flow is one of them.
bool runJoinFlow(SetupRoom& room, RoomFlow flow, int32_t number);
// Installs the answers of the network layer: a game closed by its host before the launch and a
// player that departed while the room is open.
void installRoomJoinServices();

}  // namespace frontend
