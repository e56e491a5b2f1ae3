#pragma once
// Which machine acts for which object, and whether an object id is in the same state here as on
// the host.
//
// Every machine runs every game command as it arrives. The machine that controls an object runs
// its orders and decides its combat; the others play what it sends. Before a handler touches an
// object it asks `checkUnitSync`; an id a guest has never seen starts a repair through the host
// (320 asks, 322 declares an id dead, 254 and 275 send a unit or building again).
//
// The answers are per game: the state lives with the active network session (one process may run
// several machines of one game, each with its own session); without a session the process's own
// state is a local one-player game, this machine the host.
#include <array>
#include <cstdint>
#include <vector>

#include "game/control_state.h"

namespace world {
class GameObject;
}

namespace net {

constexpr int kSideCount = 7;  // sides 0-5 are players, 6 is the neutral side
constexpr int kNeutralSide = 6;

// Codes of the id repair.
constexpr uint16_t kIdQueryCode = 320;
constexpr uint16_t kIdSlotStateCode = 322;
constexpr uint16_t kUnitResentCode = 254;
constexpr uint16_t kBuildingResentCode = 275;

// One test for every side number that arrives from a file or a peer: 0-6.
inline bool validSide(int32_t side) { return side >= 0 && side < kSideCount; }

int32_t localSide();
// One byte per side, set on every machine when the side is played by a computer player.
std::array<uint8_t, kSideCount>& computerSideFlags();
// The host of the network session, and this machine in a local game (no session, or a session
// that holds no players).
bool isHost();
// False while the scenario editor holds the world.
bool isPlayMode();

// Whether this machine acts for the side's objects: its own side, the neutral and the computer
// sides on the host, everything in the editor.
bool controlsPlayer(int32_t side);
bool controlsUnit(const world::GameObject& object);

// Whether a handler may act on the id: true only when it is alive here. Otherwise the repair
// starts: the host declares a dead id dead (322), and a free id it has handed out unless its
// creation waits in the pending lists; a guest asks about an id it has no entry for (320) unless
// its creation waits. Ids outside 0-13999 start nothing. The second argument is not used.
bool checkUnitSync(int32_t id, int32_t unused = -1);

// Both send nothing for an id outside 0-13999; 322 carries this machine's `vacantIdTime` of the
// id (the death time of a dead id, -1 for a free or alive one).
void sendIdQuery(int32_t id, uint8_t kind);          // 320
void sendIdSlotState(int32_t id, int32_t killerId);  // 322

// The payloads of 320 (5 bytes) and 322 (10 bytes).
constexpr uint32_t kIdQueryBytes = 5;
constexpr uint32_t kIdSlotStateBytes = 10;
constexpr uint8_t kAskUnknownId = 1;  // the asker has no entry in use for the id
constexpr uint8_t kAskOwnerSide = 0;  // the asker wants the owner side
struct IdQuery {
    int32_t id = -1;
    uint8_t kind = kAskUnknownId;
};
struct IdSlotState {
    int32_t id = -1;
    int32_t deathTime = -1;  // -1: the id is free or alive at the sender
    int16_t killerId = -1;   // -1: none
};
std::vector<uint8_t> packIdQuery(const IdQuery& query);
std::vector<uint8_t> packIdSlotState(const IdSlotState& state);
// False for a payload of another length.
bool unpackIdQuery(const uint8_t* payload, uint32_t length, IdQuery& query);
bool unpackIdSlotState(const uint8_t* payload, uint32_t length, IdSlotState& state);
// The 322 payload this machine sends for an id: its `vacantIdTime` and the killer; empty for an
// id outside 0-13999 or without a world.
std::vector<uint8_t> idSlotStatePayload(int32_t id, int32_t killerId);
// Whether a creation for the id waits in the current world's pending lists.
bool idPending(int32_t id);

// Handlers. 320: only the host answers (a resend of an object registered at least 2 s ago, its
// owner side as 323, or 322 for an id it may declare dead). 322, 254 and 275 are the host's: a
// death notice kills the object here and marks its id dead for good; a resend joins the pending
// creations unless its id is in use here (alive, or dead: ids never come back) or already waits.
void answerIdQuery(const uint8_t* payload, uint32_t length, int32_t sender);        // 320
void applyIdSlotState(const uint8_t* payload, uint32_t length, int32_t sender);     // 322
void queueUnitResync(const uint8_t* payload, uint32_t length, int32_t sender);      // 254
void queueBuildingResync(const uint8_t* payload, uint32_t length, int32_t sender);  // 275
void registerControlAuthorityHandlers();

// Holds the object id mutex (net_session.h) across one id allocation and its resend.
class IdMutexLock {
public:
    IdMutexLock();
    ~IdMutexLock();
    IdMutexLock(const IdMutexLock&) = delete;
    IdMutexLock& operator=(const IdMutexLock&) = delete;

private:
    bool held_;  // false when the mutex was never created
};

}  // namespace net
