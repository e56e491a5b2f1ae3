// The setup room's state and the handlers of its messages.
#include "frontend/setup_room.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "core/dice.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "frontend/setup_room_wiring.h"
#include "game/game_mode.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/net_session.h"
#include "rules/hero_levels.h"

namespace frontend {
namespace {

// These numbers travel in SeatUpdate::change and also index kTopValue in seatUpdate, so they must
// stay consecutive from 0 and in the same order as that table.
constexpr int kSeatChangeKind = 0, kSeatChangeColour = 1, kSeatChangeTeam = 2, kSeatChangeRace = 3,
              kSeatChangeHandicap = 4, kSeatChangeReady = 5;
// The kTop limits from here on are the highest values still accepted, not counts, because inRange
// includes both of its ends.
constexpr int kTopTeam = 4;
constexpr int kTopHandicap = 4;
constexpr int kTopColour = 5;
constexpr int kTopVictoryCondition = 12;
constexpr int kTopFogOfWar = 2;
constexpr int kTopBuildLevel = 5;
constexpr int kTopGameSpeed = 4;
constexpr int kTopHeroRace = 19;
constexpr int kTopHeroClass = 31;
constexpr int kFewestTournamentPoints = 4, kMostTournamentPoints = 50;
constexpr int kTopOptionIndex = 14;
// Ceiling of busyCounter, so a long run of busy notices cannot push the count up without end.
constexpr int kMostBusyNotices = 64;
constexpr int kPlayerLeftText = 237;
constexpr int kRandomMapText = 287;
constexpr uint16_t kDefaultComputerLevel = 2;

// Both ends belong to the range. The 64-bit parameters let signed and unsigned fields of 16 or 32
// bits be compared without a negative number turning into a large positive one.
bool inRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }


// Level -1 is accepted beside the real levels; resetSideSettings uses it as the starting value of
// a side's hero.
bool heroLevelValid(int32_t level) { return inRange(level, -1, rules::kTopHeroLevel); }
bool slotValid(int64_t slot) { return inRange(slot, 0, kRoomSlots - 1); }
bool seatValid(int64_t seat) { return inRange(seat, 0, kRoomSeats - 1); }

// Race may equal randomRace() itself, since a seat can still be undecided while the room is open,
// and netSlot may be -1 for a seat that no machine holds.
bool seatRecordValid(const SetupSeat& seat) {
    return inRange(seat.colour, 0, kTopColour) && inRange(seat.team, 0, kTopTeam) && inRange(seat.race, 0, randomRace()) &&
           inRange(seat.handicap, 0, kTopHandicap) && inRange(seat.netSlot, -1, kRoomSlots - 1);
}

bool advancedValid(const core::AdvancedOptions& options) {
    return inRange(options.tournamentModePoints, kFewestTournamentPoints, kMostTournamentPoints);
}

// Checks a whole option block received from the host. The on/off fields are not tested, and army
// points need only be zero or more.
bool roomOptionsValid(const game::GameOptions& options) {
    return inRange(options.fogOfWar, 0, kTopFogOfWar) && inRange(options.victoryCondition, 0, kTopVictoryCondition) &&
           inRange(options.buildLevel, 0, kTopBuildLevel) && options.armyPoints >= 0;
}

// Covers the fields used by all three scenario messages. Game speed is not among them:
// scenarioInfo checks it separately, for kRoomScenarioCode, where it is stored.
bool scenarioInfoValid(const RoomScenarioInfo& info) {
    return inRange(info.buildLevel, 0, kTopBuildLevel) &&
           randomMapValid(info.mapSize, info.terrainType, info.temples, info.critterLevel, info.resourceLevel);
}

// Copies a received text into a shorter field, cut and terminated.
template <size_t N>
void copyText(char (&out)[N], const char* text) {
    // At most N - 1 characters are taken, so the fill below has at least one byte to write and the
    // result ends in a zero. With N = 8, a text of 10 characters gives 7 characters and one zero;
    // a text of 3 gives 3 characters and five zeros, leaving nothing of the field's former
    // content. The text must not be null.
    const size_t length = strnlen(text, N - 1);
    std::memcpy(out, text, length);
    std::memset(out + length, 0, N - length);
}

// The room used when no other is installed. It is built on first use, which keeps it clear of the
// initialisation order of globals in other sources.
SetupRoom& programRoom() {
    static SetupRoom room;
    return room;
}
// Returns a reference to the pointer itself, so that installSetupRoom can swap it. Null stands for
// the program's own room.
SetupRoom*& installedRoom() {
    static SetupRoom* room = nullptr;
    return room;
}

// A registered handler is not told which code it was called for, so each code gets its own
// instance with the number built in. The room is looked up per message, which lets a room
// installed after registration receive it. The accepted/refused result of handle is dropped here.
template <uint16_t Code>
void roomHandler(const uint8_t* payload, uint32_t length, int32_t sender) {
    setupRoom().handle(Code, payload, length, sender);
}

// Holds the message codes once, as template arguments, so that the list given out by codes() and
// the handlers set up by registerAll() cannot drift apart.
template <uint16_t... Codes>
struct CodeList {
    static const std::vector<uint16_t>& codes() {
        static const std::vector<uint16_t> list = {Codes...};
        return list;
    }
    // The fold over the comma operator makes one registration call per code, in list order.
    static void registerAll() { (net::registerCommandHandler(Codes, &roomHandler<Codes>), ...); }
};

using RoomCodes =
    CodeList<3000, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3011, 3012, 3013, 3015, 3016, 3017, 3018, 3019, 3020,
             3021, 3022, 3023, 3024, 3025, 3026, 3027, 3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3036, 3037,
             3038, 3039, 3040, 3041, 3042, 3043, 3044, 3045, 3046>;


// Builds the update that takes a seat's ready mark away. Fields not set here keep the defaults of
// SeatUpdate.
SeatUpdate readyReset(int seat) {
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = kSeatChangeReady;
    return update;
}

}  // namespace

// The marker for a race not yet decided is one above the highest real race: real races run from 0
// to randomRace() - 1. It depends on the game revision, so callers ask for it instead of using a
// constant.
int32_t randomRace() {
    return core::revision().id == core::RevisionId::Earlier ? kEarlierRandomRace : kRandomRace;
}

// The parameters are unsigned, so upper limits suffice. A negative setting cast to uint16_t
// becomes large and fails: -1 arrives as 65535.
bool randomMapValid(uint16_t mapSize, uint16_t terrainType, uint16_t temples, uint16_t critterLevel,
                    uint16_t resourceLevel) {
    return mapSize <= 4 && terrainType <= 10 && temples <= 5 && critterLevel <= 5 && resourceLevel <= 3;
}

// Accepts a name without any directory part. Slash, backslash and colon are refused wherever they
// stand, and so are the two directory names, while an empty name passes, as it must for a side
// whose aiFile has been cleared.
bool bareFileName(const char* name) {
    if (!name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

// Race, level and class each allow -1, the value resetSideSettings gives them, so an untouched
// side passes when it is sent to another machine.
bool sideSettingsValid(const game::ScenarioSideSettings& settings) {
    return inRange(settings.heroRace, -1, kTopHeroRace) && heroLevelValid(settings.heroLevel) &&
           inRange(settings.heroClass, -1, kTopHeroClass) && bareFileName(settings.aiFile);
}

// Connects a room to the running network session. Each session service asks for the active session
// when it is called and keeps no pointer, so a room may outlive a session or be entered before one
// exists. Without a session the answers are those of a lone machine: sender slot 0, sender is
// host, one player, own slot -1.
RoomServices sessionRoomServices() {
    RoomServices services;
    // Without an active session the command is dropped silently.
    services.send = [](int32_t destination, uint16_t code, const RoomBytes& payload, bool urgent) {
        if (net::NetSession* session = net::activeSession()) {
            session->sendCommand(destination, code, payload.data(), static_cast<uint32_t>(payload.size()),
                                 net::executeCommand, true, 0, 0, urgent, true);
        }
    };
    // Slot 0 without a session and -1 for an unknown sender are different answers: the first lets
    // a lone machine handle its own messages, the second makes the sender checks in the handlers
    // fail.
    services.slotOfSender = [](int32_t sender) {
        const net::NetSession* session = net::activeSession();
        if (!session) return 0;
        for (int slot = 0; slot < session->sessionPlayerCount() && slot < kRoomSlots; ++slot) {
            if (session->playerIdBySlot(slot) == sender) return slot;
        }
        return -1;
    };
    // A host id of 0 means that no host is known. Without that test a sender id of 0 would pass as
    // the host in that state.
    services.senderIsHost = [](int32_t sender) {
        const net::NetSession* session = net::activeSession();
        return !session || (session->hostPlayerId() != 0 && session->hostPlayerId() == sender);
    };
    // The 0 returned without a session is what sendToSlot reads as a slot without a player.
    services.playerIdBySlot = [](int slot) {
        const net::NetSession* session = net::activeSession();
        return session ? session->playerIdBySlot(slot) : 0;
    };
    services.sessionSlot = [] {
        const net::NetSession* session = net::activeSession();
        return session ? session->localPlayerSlot() : -1;
    };
    services.sessionPlayerCount = [] {
        const net::NetSession* session = net::activeSession();
        return session ? session->sessionPlayerCount() : 1;
    };
    services.launchedFromLobby = [] {
        const net::NetSession* session = net::activeSession();
        return session && session->launchedFromLobby();
    };
    services.pumpSession = [] {
        if (net::NetSession* session = net::activeSession()) session->pumpSession(net::executeCommand, 0);
    };
    // The flow runs on the room that is installed at the moment of the call, which need not be the
    // room holding these services.
    services.flow = [](RoomFlow flow, int32_t number) { runRoomFlow(setupRoom(), flow, number); };
    // Blocks the calling thread for the whole time.
    services.pause = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    services.serviceKind = [] {
        const net::NetSession* session = net::activeSession();
        return session ? session->connectionKind() : 0;
    };
    return services;
}

// Starts with each seat in the colour of its own number and with an undecided race. Because enter
// builds a fresh room, these are also the values with which a newly entered room begins.
SetupRoom::SetupRoom() : services(sessionRoomServices()) {
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        seats[seat].colour = seat;
        seats[seat].race = randomRace();
    }
    resetSideSettings();
}

// Puts each side back to a new record and then marks the hero's race, level and class with -1,
// because the record's own defaults are not relied on for them.
void SetupRoom::resetSideSettings() {
    for (game::ScenarioSideSettings& side : sideSettings) {
        side = game::ScenarioSideSettings{};
        side.heroRace = -1;
        side.heroLevel = -1;
        side.reserved2 = -1;
        side.heroClass = -1;
    }
}

void SetupRoom::enter(bool asHost, bool asSinglePlayer) {
    // A whole new room replaces the old one, so nothing from an earlier visit survives. The
    // services are moved across first; after the assignment the callbacks chosen for this room
    // would be gone.
    SetupRoom fresh;
    fresh.services = std::move(services);
    *this = std::move(fresh);
    host = asHost;
    open = 1;
    singlePlayer = asSinglePlayer;
    // A guest passes through the stages 0, 10, 1, 2, 3, 4 in that order: the join answer leads to
    // 10, the levels to 1, the options to 2, the last seat snapshot to 3 and the room's scenario
    // to 4. Each step but the last asks the host for the next, and each answer is refused at any
    // other stage. The host takes no part in this and stays at kHostStage.
    joinStage = asHost ? kHostStage : 0;
    // A guest stays blocked until joinAnswer clears the flag; until then handle refuses a range of
    // codes.
    blocked = asHost ? 0 : 1;
    // The program's advanced options, with points inside the range every receiver takes.
    advanced = core::advancedOptions();
    // An out-of-range number here would make advancedValid fail on each guest, and its joinLevels
    // step would then never finish.
    advanced.tournamentModePoints = static_cast<int16_t>(
        std::clamp<int>(advanced.tournamentModePoints, kFewestTournamentPoints, kMostTournamentPoints));
    // The flag turns on a preset that rearranges the seats, which only a one-player room may do.
    if (!asSinglePlayer) advanced.iAmTheGreatest = 0;
    const core::RandomMapSettings& stored = core::randomMapSettings();
    // The cast carries negative stored values to the top of the unsigned range, where
    // randomMapValid refuses them.
    const auto u = [](int16_t value) { return static_cast<uint16_t>(value); };
    // The stored map settings are taken together or not at all: one bad value leaves the whole
    // default map in place.
    if (randomMapValid(u(stored.mapSize), u(stored.terrainType), u(stored.temples), u(stored.critterLevel),
                       u(stored.resourceLevel))) {
        randomMap = {u(stored.mapSize), u(stored.terrainType), u(stored.temples), u(stored.critterLevel),
                     u(stored.resourceLevel), stored.noStartingTowers};
    }
    // Unlike the map settings, these options are corrected one at a time. A stored fog of war of 7
    // becomes 2, and a negative army point value becomes 0, so the block passes roomOptionsValid
    // on a guest.
    options.fogOfWar = static_cast<int16_t>(std::clamp<int>(stored.fogOfWar, 0, kTopFogOfWar));
    options.hiddenMap = stored.hiddenMap != 0;
    options.quests = stored.quests != 0;
    // Handicaps are kept off in a one-player room; applyOption and the kRoomOptionsCode case hold
    // to the same rule.
    options.handicapping = stored.handicapping != 0 && !asSinglePlayer;
    options.buildLevel = static_cast<int16_t>(std::clamp<int>(stored.buildLevel, 0, kTopBuildLevel));
    options.armyPoints = std::max<int16_t>(stored.armyPoints, 0);
}

// Sending ---------------------------------------------------------------------------------------

int SetupRoom::sessionSlotNow() const { return services.sessionSlot ? services.sessionSlot() : localSlot; }

void SetupRoom::sendAll(uint16_t code, const RoomBytes& payload, bool urgent) {
    if (services.send) services.send(net::kDestinationAll, code, payload, urgent);
}

void SetupRoom::sendToSlot(int slot, uint16_t code, const RoomBytes& payload, bool urgent) {
    // Destination 0 would reach every player: a slot without a player gets nothing.
    const int32_t id = slotValid(slot) && services.playerIdBySlot ? services.playerIdBySlot(slot) : 0;
    if (id != 0 && services.send) services.send(id, code, payload, urgent);
}

void SetupRoom::runFlow(RoomFlow flow, int32_t number) {
    if (services.flow) services.flow(flow, number);
}

// Turns an unknown sender, a slot outside the room and a missing service into the same -1, so
// callers need a single test.
int SetupRoom::senderSlot(int32_t sender) const {
    const int slot = services.slotOfSender ? services.slotOfSender(sender) : -1;
    return slotValid(slot) ? slot : -1;
}

// Without the service nobody counts as the host, and a sender is then held to the limits of a
// guest.
bool SetupRoom::fromHost(int32_t sender) const { return services.senderIsHost && services.senderIsHost(sender); }

// Both the kind and the slot must match, because a seat turned into a computer seat by setSeatKind
// or applyPreset keeps its old netSlot. The early return matters too: -1, the slot of an unknown
// sender, would otherwise match a human seat that has no slot.
int SetupRoom::seatOfSlot(int slot) const {
    if (slot < 0) return -1;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (kinds[seat] == static_cast<int32_t>(SeatKind::Human) && seats[seat].netSlot == slot) return seat;
    }
    return -1;
}


// On the host, becoming idle is also the moment to answer the guests who asked to join while it
// was busy, so idle should be set through here and not directly.
void SetupRoom::setIdle() {
    idle = 1;
    if (host && joinQueueCount > 0) serveJoinQueue();
}

// Seats ------------------------------------------------------------------------------------------

bool SetupRoom::seatTakesPart(int seat) const {
    return seatValid(seat) && (kinds[seat] == static_cast<int32_t>(SeatKind::Human) ||
                               kinds[seat] == static_cast<int32_t>(SeatKind::Computer));
}

bool SetupRoom::canStartGame() const {
    // The start needs a seat for this machine and a scenario that is present everywhere;
    // checkHighlightAnswers sets someoneLacksScenario from the guests' answers.
    if (someoneLacksScenario || localSeat < 0) return false;
    int count = 0;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (kinds[seat] == static_cast<int32_t>(SeatKind::Human)) {
            // A one-player room's seat counts as ready (its row shows the mark ticked and fixed).
            if (!seats[seat].ready && !singlePlayer) return false;
            ++count;
        } else if (kinds[seat] == static_cast<int32_t>(SeatKind::Computer)) {
            ++count;
        }
    }
    // One participant has no opponent, whatever its team.
    if (count <= 1) return false;
    // Looks for two sides that can fight. Team 0 means no team, so one such participant is enough.
    // Teams 1 and 1 give false, 1 and 2 give true, 1 and 0 give true.
    int firstTeam = -1;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (!seatTakesPart(seat)) continue;
        if (seats[seat].team == 0) return true;
        if (firstTeam < 0) firstTeam = seats[seat].team;
        else if (seats[seat].team != firstTeam) return true;
    }
    return false;
}

void SetupRoom::sendReadyReset(int seat) { sendAll(kSeatUpdateCode, readyReset(seat).encode()); }

// Recomputes whether the start button may be used. If not, this machine's own ready mark is
// withdrawn as well, so it has to be given again after the change.
void SetupRoom::refreshStart(int updatedSeat) {
    if (canStartGame()) {
        startEnabled = 1;
        return;
    }
    startEnabled = 0;
    if (seatValid(localSeat) && !singlePlayer) {
        seats[localSeat].ready = 0;
        // The reset is itself a seat update for the local seat. When the host handles one,
        // seatUpdate comes back here with updatedSeat equal to localSeat, and leaving out the send
        // in that case ends the chain.
        if (updatedSeat != localSeat) sendReadyReset(localSeat);
    }
}

// Applies one change to one seat. All checks on ranges and on the sender's rights come before the
// first write, so a refused update leaves the room as it was.
bool SetupRoom::seatUpdate(const uint8_t* payload, uint32_t length, int32_t sender) {
    SeatUpdate update;
    if (!update.decode(payload, length)) return false;
    // A negative seat carries no change; the message only makes this machine look up its own slot
    // again.
    if (update.seat < 0) {
        localSlot = sessionSlotNow();
        return true;
    }
    const int seat = update.seat;
    const int value = update.value;
    if (!seatValid(seat) || !inRange(update.change, kSeatChangeKind, kSeatChangeReady)) return false;
    // Highest value per kind of change, indexed by update.change. The -1 in the race position is
    // never used, as that limit depends on the revision and comes from randomRace(). A ready mark
    // may carry any 16-bit value, since it is only tested against 0.
    static constexpr int kTopValue[] = {3, kTopColour, kTopTeam, -1, kTopHandicap, 0xFFFF};
    const int top = update.change == kSeatChangeRace ? randomRace() : kTopValue[update.change];
    if (!inRange(value, 0, top) || !inRange(update.netSlot, -1, kRoomSlots - 1) || !heroLevelValid(update.heroLevel) ||
        !inRange(update.computerLevel, -1, kTopComputerLevel))
        return false;
    SetupSeat& record = seats[seat];
    if (!fromHost(sender)) {
        // A guest changes only its own seat, within the seat's locks, and gives it up only.
        const int slot = senderSlot(sender);
        // The seat must already be held by the sender's slot, and the update may name only that
        // slot or -1. A guest therefore cannot touch another seat or pass its own to a third
        // machine. Taking a seat goes through seatRequest instead.
        if (slot < 0 || record.netSlot != slot || (update.netSlot != slot && update.netSlot != -1)) return false;
        // The one kind change open to a guest is giving the seat up: value 0 together with slot
        // -1.
        if (update.change == kSeatChangeKind && (value != 0 || update.netSlot != -1)) return false;
        if (update.change == kSeatChangeTeam && (record.teamLocked || teamsLocked)) return false;
        if (update.change == kSeatChangeRace && record.raceLocked) return false;
        if (update.change == kSeatChangeHandicap && record.handicapLocked) return false;
    }
    localSlot = sessionSlotNow();
    if (value == 1) heroLevels[seat] = update.heroLevel;
    else if (update.change == kSeatChangeKind) heroLevels[seat] = 0;
    // Level -1 means that the update has nothing to say about the computer level, so the stored
    // one stays.
    if (update.computerLevel != -1) computerLevels[seat] = update.computerLevel;
    switch (update.change) {
        case kSeatChangeKind:
            // The test for 0 or more is needed because localSlot is -1 without a session; a freed
            // seat, which also carries -1, would otherwise look like this machine's own. An update
            // that gives the local seat to someone else, or frees it, takes localSeat back to -1.
            if (update.netSlot >= 0 && update.netSlot == localSlot) {
                localSeat = seat;
                setIdle();
            } else if (localSeat == seat) {
                localSeat = -1;
            }
            kinds[seat] = value;
            copyText(record.name, update.name);
            record.netSlot = update.netSlot;
            break;
        case kSeatChangeColour:
            record.colour = value;
            break;
        case kSeatChangeTeam:
            record.team = value;
            break;
        case kSeatChangeRace:
            record.race = value;
            // An AI file set for the seat does not outlive a change of its race.
            sideSettings[seat].aiFile[0] = '\0';
            break;
        case kSeatChangeHandicap:
            record.handicap = value;
            break;
        default:
            record.ready = value != 0;
            break;
    }
    // The start button is worked out on the host alone, after the change is in place, because
    // canStartGame reads the new kinds, teams and ready marks.
    if (host) refreshStart(seat);
    return true;
}

// Takes one seat of the host's table while joining. Computer level is unsigned in this message, so
// only its upper limit is tested.
bool SetupRoom::seatSnapshot(const uint8_t* payload, uint32_t length) {
    SeatSnapshot snapshot;
    if (host || joinStage != 2 || !snapshot.decode(payload, length)) return false;
    if (!seatValid(snapshot.seat) || snapshot.computerLevel > kTopComputerLevel || !seatRecordValid(snapshot.record))
        return false;
    seats[snapshot.seat] = snapshot.record;
    computerLevels[snapshot.seat] = snapshot.computerLevel;
    // The step is complete when the last seat arrives, not after a count. This relies on the host
    // sending the seats in rising order, as the kAskSeatsCode case does.
    if (snapshot.seat == kRoomSeats - 1) {
        joinStage = 3;
        sendAll(kAskRoomScenarioCode, SlotNumber{static_cast<uint16_t>(sessionSlotNow())}.encode());
    }
    return true;
}

// The host's answer to a machine that wants a seat. An open seat is given away and announced to
// all; a seat of any other kind brings a refusal to the asker alone.
bool SetupRoom::seatRequest(const uint8_t* payload, uint32_t length, int32_t sender) {
    SeatRequest request;
    if (!host || !request.decode(payload, length)) return false;
    // The slot written in the request must be the one the message came from, so a machine can ask
    // for itself only. The range check is needed as well, since an unknown sender has slot -1.
    if (request.requesterSlot != senderSlot(sender) || !slotValid(request.requesterSlot) || !seatValid(request.seat) ||
        !heroLevelValid(request.heroLevel))
        return false;
    const int seat = request.seat;
    if (kinds[seat] != static_cast<int32_t>(SeatKind::Open)) {
        sendToSlot(request.requesterSlot, kSeatRefusedCode, {});
        // The refusal returns true because the request was valid and has been dealt with; false is
        // kept for messages that are not accepted.
        return true;
    }
    // The seat is marked as taken before anything is sent, so a second request for it already
    // finds it no longer open.
    kinds[seat] = static_cast<int32_t>(SeatKind::Human);
    seats[seat].netSlot = request.requesterSlot;
    SeatUpdate update;
    update.seat = static_cast<int16_t>(seat);
    update.change = kSeatChangeKind;
    update.value = 1;
    copyText(update.name, request.heroName);
    update.netSlot = request.requesterSlot;
    update.heroLevel = request.heroLevel;
    update.computerLevel = static_cast<int16_t>(computerLevels[seat]);
    sendAll(kSeatUpdateCode, update.encode());
    // The same record goes out again as a ready change with value 0, so the new occupant does not
    // inherit the mark of whoever sat there before.
    if (!singlePlayer) {
        update.change = kSeatChangeReady;
        update.value = 0;
        sendAll(kSeatUpdateCode, update.encode());
    }
    return true;
}

bool SetupRoom::sideSettingsUpdate(const uint8_t* payload, uint32_t length) {
    SideSettingsUpdate update;
    if (!update.decode(payload, length) || !seatValid(update.seat) || !sideSettingsValid(update.settings)) return false;
    sideSettings[update.seat] = update.settings;
    return true;
}

// Options ----------------------------------------------------------------------------------------

void SetupRoom::applyVictoryTeams(int16_t previous) {
    // Victory conditions 4 to 9 dictate the teams. The players' own choice is put aside on
    // entering that range and brought back on leaving it.
    const int16_t type = options.victoryCondition;
    if (type >= 4 && type <= 9) {
        // Saving must happen before the first forced teams are written and not again while they
        // are in force, or the forced teams would replace the saved ones. Going 0, 4, 9, 0 saves
        // at 4, keeps that copy at 9 and restores it at the last step.
        if (!teamsLocked && previous != 9) {
            for (int seat = 0; seat < kRoomSeats; ++seat) savedTeams[seat] = seats[seat].team;
            teamsSaved = 1;
        }
        // Condition 9 sets seat 0 as team 1 against all others as team 2. Conditions 4 to 8 put
        // everybody on team 0, which is no team.
        for (int seat = 0; seat < kRoomSeats; ++seat) seats[seat].team = type == 9 ? (seat == 0 ? 1 : 2) : 0;
        teamsLocked = 1;
        return;
    }
    // Restores only a copy that was really taken; without one the teams stay as they are.
    if (teamsLocked && teamsSaved) {
        for (int seat = 0; seat < kRoomSeats; ++seat) seats[seat].team = savedTeams[seat];
    }
    teamsLocked = 0;
    teamsSaved = 0;
}

// The index must not exceed kTopOptionIndex, which handle checks before calling: the code after
// the switch uses it to pick from an array. A refused value leaves the option unchanged.
bool SetupRoom::applyOption(uint16_t index, uint16_t value) {
    const auto asShort = [](uint16_t v) { return static_cast<int16_t>(v); };
    switch (index) {
        case 0:
            options.hiddenMap = value != 0;
            return true;
        case 1:
            if (value > kTopFogOfWar) return false;
            options.fogOfWar = asShort(value);
            return true;
        case 2:
            options.handicapping = value != 0 && !singlePlayer;
            return true;
        case 3:
            options.quests = value != 0;
            return true;
        case 4: {
            if (value > kTopVictoryCondition) return false;
            const int16_t previous = options.victoryCondition;
            options.victoryCondition = asShort(value);
            applyVictoryTeams(previous);
            return true;
        }
        // Accepted without effect, so these two do not reach the array lookup below, where index -
        // 9 would be negative.
        case 5:
        case 6:
            return true;
        case 7:
            // The field is a signed 16-bit number; anything above 32767 would turn negative in the
            // cast.
            if (value > 0x7FFF) return false;
            options.armyPoints = asShort(value);
            return true;
        case 8:
            if (value > kTopBuildLevel) return false;
            options.buildLevel = asShort(value);
            return true;
        case 14:
            if (value > kTopGameSpeed) return false;
            gameSpeed = value;
            return true;
        default:
            break;
    }
    // Indices 9 to 13 are left for the random map. The new value goes into a copy, the copy is
    // checked as a whole, and only then does it replace the room's settings.
    RoomRandomMap changed = randomMap;
    // The order of this array fixes the meaning of the indices: 9 is the resource level, 10 the
    // map size, 11 the terrain, 12 the temples and 13 the critter level.
    uint16_t* fields[] = {&changed.resourceLevel, &changed.mapSize, &changed.terrainType, &changed.temples,
                          &changed.critterLevel};
    *fields[index - 9] = value;
    if (!randomMapValid(changed.mapSize, changed.terrainType, changed.temples, changed.critterLevel,
                        changed.resourceLevel))
        return false;
    randomMap = changed;
    return true;
}

void SetupRoom::applyPreset() {
    // The state is saved only when no copy exists. If the preset is applied twice in a row, a
    // second save would store the preset itself and undoPreset could no longer return to the
    // player's settings.
    if (!presetSaved) {
        presetState.options = options;
        presetState.randomMap = randomMap;
        std::copy(std::begin(seats), std::end(seats), presetState.seats);
        std::copy(std::begin(kinds), std::end(kinds), presetState.kinds);
        std::copy(std::begin(computerLevels), std::end(computerLevels), presetState.computerLevels);
        presetState.playerCount = playerCount;
        presetState.localSeat = localSeat;
        presetSaved = 1;
    }
    // In field order: size 4, terrain 10, temples 3, critters 1, resources 1. The starting tower
    // setting is the one value carried over.
    randomMap = {4, 10, 3, 1, 1, randomMap.noStartingTowers};
    options.hiddenMap = 1;
    options.quests = 0;
    options.armyPoints = 5;
    options.fogOfWar = 2;
    options.buildLevel = 5;
    options.victoryCondition = 0;
    // Switches off every option switch except kNoHeroesSwitch, and locks them all.
    for (int i = 0; i < game::kOptionSwitchCount; ++i) {
        options.optionSwitch[i] = i == game::kNoHeroesSwitch;
        options.optionSwitchLocked[i] = 1;
    }
    // The player gets seat 0 with no team and no handicap, facing computers that are all on team
    // 1.
    localSeat = 0;
    kinds[0] = static_cast<int32_t>(SeatKind::Human);
    seats[0].race = randomRace();
    seats[0].team = 0;
    seats[0].handicap = 0;
    seats[0].netSlot = localSlot;
    // Checksum -1 marks a random map, which has no player count of its own, so the preset fixes it
    // at 4. A scenario keeps its own count.
    if (scenarioChecksum == -1) playerCount = 4;
    // Seats from playerCount upward are left alone. With 4 players, seats 1 to 3 become computers
    // of the highest level with handicap 4.
    for (int seat = 1; seat < kRoomSeats && seat < playerCount; ++seat) {
        kinds[seat] = static_cast<int32_t>(SeatKind::Computer);
        seats[seat].race = randomRace();
        seats[seat].handicap = 4;
        seats[seat].team = 1;
        computerLevels[seat] = kTopComputerLevel;
    }
    presetApplied = 1;
}

// May be called when no preset is active, as advancedOptionsMessage does for each message without
// the flag: nothing is restored then. Clearing presetSaved allows the next applyPreset to take a
// new copy.
void SetupRoom::undoPreset() {
    if (presetSaved) {
        options = presetState.options;
        randomMap = presetState.randomMap;
        std::copy(std::begin(presetState.seats), std::end(presetState.seats), seats);
        std::copy(std::begin(presetState.kinds), std::end(presetState.kinds), kinds);
        std::copy(std::begin(presetState.computerLevels), std::end(presetState.computerLevels), computerLevels);
        playerCount = presetState.playerCount;
        localSeat = presetState.localSeat;
        presetSaved = 0;
    }
    presetApplied = 0;
}

bool SetupRoom::advancedOptionsMessage(const uint8_t* payload, uint32_t length) {
    AdvancedOptionsMessage message;
    if (!message.decode(payload, length) || !advancedValid(message.options)) return false;
    advanced = message.options;
    // The preset seats this machine at seat 0: it belongs to a one-player room alone.
    if (!singlePlayer) advanced.iAmTheGreatest = 0;
    if (advanced.iAmTheGreatest) applyPreset();
    else undoPreset();
    return true;
}

// Tells the room about a changed option and makes the human players confirm again. A null text
// leaves out the chat line but not the ready resets. In a one-player room there is nobody to tell.
void SetupRoom::announceOptionChange(const char* text, uint16_t readySeatsOnly) {
    if (singlePlayer) return;
    if (text) {
        RoomChatLine line;
        copyText(line.text, text);
        line.readySeatsOnly = readySeatsOnly;
        sendAll(kChatCode, line.encode());
    }
    // Any machine may announce its change, but the ready marks are withdrawn by the host alone, so
    // they are not reset once per machine.
    if (!host) return;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        // The mark is not cleared here; it falls when the broadcast update is handled.
        if (seats[seat].ready && kinds[seat] == static_cast<int32_t>(SeatKind::Human)) sendReadyReset(seat);
    }
}

// Chat -------------------------------------------------------------------------------------------

bool SetupRoom::chatLine(const uint8_t* payload, uint32_t length) {
    RoomChatLine line;
    if (!line.decode(payload, length)) return false;
    // A line meant for ready seats is dropped on a machine that is not seated and ready, yet it
    // counts as handled.
    if (line.readySeatsOnly && !(seatValid(localSeat) && seats[localSeat].ready)) return true;
    ++chatLineCount;
    // The three lines move up by one, oldest first, or the second copy would be lost before it was
    // moved. Empty lines are not moved. After the texts a and b the lines are empty, a, b; after c
    // they are a, b, c.
    if (chat[1][0]) std::memcpy(chat[0], chat[1], kChatLineBytes);
    if (chat[2][0]) std::memcpy(chat[1], chat[2], kChatLineBytes);
    copyText(chat[2], line.text);
    return true;
}

// Joining ----------------------------------------------------------------------------------------

void SetupRoom::queueJoiner(int32_t playerId) {
    // A machine that asks again while waiting keeps its one place, and when the queue is full a
    // further joiner is not entered.
    if (std::find(joinQueue, joinQueue + joinQueueCount, playerId) != joinQueue + joinQueueCount) return;
    if (joinQueueCount >= kJoinQueueSize) return;
    joinQueue[joinQueueCount++] = playerId;
}

void SetupRoom::serveJoinQueue() {
    // Guards against nested calls: setIdle leads here, and the sends below must not start a second
    // round while this one is running.
    if (servingQueue_) return;
    servingQueue_ = true;
    JoinAnswer answer;
    std::copy(std::begin(kinds), std::end(kinds), answer.kinds);
    std::copy(std::begin(sideSettings), std::end(sideSettings), answer.heroes);
    const int count = joinQueueCount;
    int32_t queued[kJoinQueueSize];
    // The queue is copied and emptied before the first send, so that a joiner who is queued
    // meanwhile lands in the new queue and is not wiped out with the old one.
    std::copy(joinQueue, joinQueue + count, queued);
    std::fill(std::begin(joinQueue), std::end(joinQueue), -1);
    joinQueueCount = 0;
    for (int i = 0; i < count; ++i) {
        // The busy notice goes out first and as urgent, once per joiner; each is meant to be
        // balanced by a kNotBusyCode, which lowers busyCounter by one.
        sendAll(kBusyCode, {}, true);
        if (senderSlot(queued[i]) >= 0) slotJoining[senderSlot(queued[i])] = 1;
        // An id of 0 must not be sent to, because destination 0 reaches every player.
        if (services.send && queued[i] != 0) services.send(queued[i], kJoinAnswerCode, answer.encode(), false);
    }
    // Released before the flow runs, so the flow may itself bring about another round.
    servingQueue_ = false;
    runFlow(RoomFlow::ServeJoinQueue, count);
}

bool SetupRoom::joinRequest(const uint8_t* payload, uint32_t length) {
    SlotNumber slot;
    if (!host || !slot.decode(payload, length) || !slotValid(slot.value)) return false;
    // Id 0 means that no player sits at that slot, so there is nobody to answer.
    const int32_t id = services.playerIdBySlot ? services.playerIdBySlot(slot.value) : 0;
    if (id == 0) return false;
    // An idle host answers at once with the same content as serveJoinQueue. A busy one queues the
    // player's id and sends kQueuedCode, on which the guest marks itself blocked until its answer
    // comes.
    if (idle) {
        JoinAnswer answer;
        std::copy(std::begin(kinds), std::end(kinds), answer.kinds);
        std::copy(std::begin(sideSettings), std::end(sideSettings), answer.heroes);
        sendAll(kBusyCode, {}, true);
        slotJoining[slot.value] = 1;
        sendToSlot(slot.value, kJoinAnswerCode, answer.encode());
        return true;
    }
    queueJoiner(id);
    sendToSlot(slot.value, kQueuedCode, slot.encode(), true);
    // Looks again at whether the scenario answers are complete, so that the host does not stay
    // busy over a wait that has already ended.
    checkScenarioAnswers();
    return true;
}

bool SetupRoom::joinAnswer(const uint8_t* payload, uint32_t length) {
    JoinAnswer answer;
    if (host || joinStage != 0 || !answer.decode(payload, length)) return false;
    // All seats are checked before the first one is copied, so a bad record in the last seat
    // cannot leave half an answer in the room.
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (!inRange(answer.kinds[seat], 0, 3)) return false;
        if (answer.withHeroes && !sideSettingsValid(answer.heroes[seat])) return false;
    }
    // The guest is served now and may take the codes that were closed to it while it waited.
    blocked = 0;
    std::copy(std::begin(answer.kinds), std::end(answer.kinds), kinds);
    // Without hero records in the answer, the side settings stay at their present values.
    if (answer.withHeroes) std::copy(std::begin(answer.heroes), std::end(answer.heroes), sideSettings);
    joinStage = 10;
    sendAll(kAskLevelsCode, SlotNumber{static_cast<uint16_t>(sessionSlotNow())}.encode());
    return true;
}

bool SetupRoom::joinLevels(const uint8_t* payload, uint32_t length) {
    JoinLevels levels;
    if (host || joinStage != 10 || !levels.decode(payload, length) || !advancedValid(levels.advanced)) return false;
    // One pass checks and a second one stores, so a refused message changes nothing.
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (!inRange(levels.computerLevels[seat], 0, kTopComputerLevel) || !heroLevelValid(levels.heroLevels[seat]))
            return false;
    }
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        computerLevels[seat] = levels.computerLevels[seat];
        heroLevels[seat] = levels.heroLevels[seat];
    }
    advanced = levels.advanced;
    // Whatever the host sent, the preset flag stays off in a room with several machines.
    if (!singlePlayer) advanced.iAmTheGreatest = 0;
    joinStage = 1;
    sendAll(kAskRoomOptionsCode, SlotNumber{static_cast<uint16_t>(sessionSlotNow())}.encode());
    return true;
}

// Scenario ---------------------------------------------------------------------------------------

void SetupRoom::checkScenarioAnswers() {
    // Runs the next step once no machine is being waited for. A slot is waited for if it has asked
    // for the room's scenario and has not answered yet; this machine's own slot is left out. With
    // no guests the step runs at once.
    const int count = services.sessionPlayerCount ? services.sessionPlayerCount() : 1;
    const int own = sessionSlotNow();
    // A machine still joining has not got the room's scenario yet and is not waited for.
    for (int slot = 0; slot < count && slot < kRoomSlots; ++slot) {
        if (slot != own && slotHasRoomScenario[slot] && !slotAnswered[slot]) return;
    }
    runFlow(RoomFlow::ScenarioAnswersIn, kAnsweredCode);
}

bool SetupRoom::scenarioInfo(uint16_t code, const uint8_t* payload, uint32_t length) {
    RoomScenarioInfo info;
    if (!info.decode(payload, length) || !scenarioInfoValid(info)) return false;
    // A highlighted scenario is only being looked at: it is remembered in lastScenarioInfo, while
    // the name, checksum and map settings of the room stay. On the host it starts a new count of
    // who has the file, so the old answers must go before new ones arrive.
    if (code == kHighlightCode) {
        if (blocked) return false;
        lastScenarioInfo = info;
        if (host) {
            std::fill(std::begin(highlightAnswered), std::end(highlightAnswered), 0);
            std::fill(std::begin(slotHasHighlighted), std::end(slotHasHighlighted), 0);
            hasItCount = 0;
        }
        runFlow(RoomFlow::ScenarioHighlighted, info.checksum);
        return true;
    }
    // The room's scenario as sent to a joining guest; it is the last step of joining and the only
    // one of the three messages whose game speed is used.
    if (code == kRoomScenarioCode) {
        if (host || joinStage != 3 || info.gameSpeed > kTopGameSpeed) return false;
        joinStage = 4;
        gameSpeed = info.gameSpeed;
    }
    lastScenarioInfo = info;
    copyText(scenarioName, info.name);
    scenarioChecksum = info.checksum;
    announcedBuildLevel = info.buildLevel;
    randomMap = {info.mapSize, info.terrainType, info.temples, info.critterLevel, info.resourceLevel, 0};
    // A random map has no fixed player count, so all seats are available.
    if (scenarioChecksum == -1) playerCount = kRoomSeats;
    scenarioKnown = 1;
    // A new choice voids the AI files set for the previous scenario. A joining guest keeps its
    // own, which came with the join answer and belong to this very scenario.
    if (code == kScenarioChoiceCode) {
        for (game::ScenarioSideSettings& side : sideSettings) side.aiFile[0] = '\0';
    }
    runFlow(code == kRoomScenarioCode ? RoomFlow::RoomScenarioArrived : RoomFlow::ScenarioChoice, info.checksum);
    return true;
}

// Must be called before the first piece is due, as scenarioChunk refuses pieces while
// receivingScenario is clear. Remains of an earlier transfer are dropped, because the first new
// piece has to find a total of 0.
void SetupRoom::beginScenarioDownload() {
    chunks_ = ChunkStore{};
    receivedFile_.clear();
    receivingScenario = 1;
}

// Also discards a completed file, so its bytes must have been used before this is called.
void SetupRoom::endScenarioDownload() {
    chunks_ = ChunkStore{};
    receivedFile_.clear();
    receivingScenario = 0;
}

bool SetupRoom::scenarioChunk(const uint8_t* payload, uint32_t length, int32_t sender) {
    ScenarioChunk chunk;
    // Pieces come from the host alone, and only while this machine asked for the file.
    if (host || blocked || !receivingScenario || !fromHost(sender) || !chunk.decode(payload, length)) return false;
    // The piece must be addressed to this machine's slot, its index must lie below its own total,
    // and its length must fit the data block that is copied from below.
    if (chunk.addressee != sessionSlotNow() || chunk.pieces == 0 || chunk.index >= chunk.pieces ||
        chunk.validBytes > kChunkDataBytes)
        return false;
    // The first piece fixes the total; a piece of another total belongs to no file being received.
    if (chunks_.pieces == 0) {
        chunks_.pieces = chunk.pieces;
        chunks_.received.resize(chunk.pieces);
    } else if (chunks_.pieces != chunk.pieces) {
        return false;
    }
    std::vector<uint8_t>& piece = chunks_.received[chunk.index];
    if (!piece.empty()) return false;  // a piece arrives once
    ++chunks_.count;
    piece.assign(chunk.data.begin(), chunk.data.begin() + chunk.validBytes);
    piece.push_back(0);  // marks an empty piece as arrived; dropped when the file is put together
    if (chunks_.count < chunks_.pieces) return true;
    receivedFile_.clear();
    // Pieces are joined by index, whatever order they arrived in, and the marker byte at the end
    // of each is left out. Two pieces with 3 and 0 valid bytes are stored as 4 and 1 bytes and
    // give a file of 3.
    for (const std::vector<uint8_t>& part : chunks_.received) receivedFile_.insert(receivedFile_.end(), part.begin(), part.end() - 1);
    chunks_ = ChunkStore{};
    // The flow receives the size only; the bytes wait in receivedFile_.
    runFlow(RoomFlow::ScenarioFileComplete, static_cast<int32_t>(receivedFile_.size()));
    return true;
}

// Waits until there are as many answers as players in the session, with no slot left out, then
// records whether anyone is without the file. With 3 players, 3 answers and 2 who have it, 2 < 3
// sets someoneLacksScenario and canStartGame refuses.
void SetupRoom::checkHighlightAnswers() {
    const int count = services.sessionPlayerCount ? services.sessionPlayerCount() : 1;
    int answered = 0;
    for (uint8_t flag : highlightAnswered) answered += flag;
    if (answered >= count) {
        someoneLacksScenario = hasItCount < count;
        runFlow(RoomFlow::ScenarioAnswersIn, kHasScenarioCode);
    }
}

bool SetupRoom::scenarioAnswer(uint16_t code, const uint8_t* payload, uint32_t length) {
    if (!host) return false;
    // This code has a payload of its own, so it is dealt with before the others are read as a
    // plain slot number.
    if (code == kHasScenarioCode) {
        ScenarioAnswer answer;
        if (!answer.decode(payload, length) || !slotValid(answer.slot) || answer.hasIt > 1) return false;
        // Each slot answers once: a repeated answer changes nothing.
        if (highlightAnswered[answer.slot]) return false;
        highlightAnswered[answer.slot] = 1;
        slotHasHighlighted[answer.slot] = static_cast<uint8_t>(answer.hasIt);
        if (answer.hasIt) ++hasItCount;
        checkHighlightAnswers();
        return true;
    }
    SlotNumber slot;
    if (!slot.decode(payload, length) || !slotValid(slot.value)) return false;
    switch (code) {
        case kAskRoomScenarioCode: {
            // From here on checkScenarioAnswers waits for this slot too, since the guest is about
            // to know the room's scenario.
            slotHasRoomScenario[slot.value] = 1;
            RoomScenarioInfo info;
            copyText(info.name, scenarioName);
            // Kept in range because the guest refuses the whole message if scenarioInfoValid
            // fails.
            info.buildLevel = static_cast<int16_t>(std::clamp(announcedBuildLevel, 0, kTopBuildLevel));
            info.checksum = scenarioChecksum;
            info.gameSpeed = gameSpeed;
            info.critterLevel = randomMap.critterLevel;
            info.temples = randomMap.temples;
            info.mapSize = randomMap.mapSize;
            info.resourceLevel = randomMap.resourceLevel;
            info.terrainType = randomMap.terrainType;
            sendToSlot(slot.value, kRoomScenarioCode, info.encode(), true);
            return true;
        }
        case kWantsFileCode:
            // Asking for the file is also an answer, so the slot is marked in both lists and no
            // longer holds up checkScenarioAnswers.
            slotWantsFile[slot.value] = 1;
            slotAnswered[slot.value] = 1;
            checkScenarioAnswers();
            return true;
        case kAnsweredCode:
            slotAnswered[slot.value] = 1;
            checkScenarioAnswers();
            return true;
        default:  // kSendFileNowCode
            runFlow(RoomFlow::SendFile, slot.value);
            return true;
    }
}

bool SetupRoom::randomMapLaunch(const uint8_t* payload, uint32_t length) {
    RandomMapLaunch launch;
    if (!launch.decode(payload, length) ||
        !randomMapValid(launch.mapSize, launch.terrainType, launch.temples, launch.critterLevel, launch.resourceLevel))
        return false;
    // The seed and map settings are stored before the flow runs. A machine without a seat takes
    // them as well but is sent to the NoSeat flow instead of the launch.
    mapSeed = launch.seed;
    randomMap = {launch.mapSize, launch.terrainType, launch.temples, launch.critterLevel, launch.resourceLevel, 0};
    runFlow(localSeat < 0 ? RoomFlow::NoSeat : RoomFlow::RandomMapLaunch, kRandomMapLaunchCode);
    return true;
}

// Busy state -------------------------------------------------------------------------------------

bool SetupRoom::busyAnswer(const uint8_t* payload, uint32_t length, int32_t sender) {
    SlotNumber value;
    if (blocked || !value.decode(payload, length)) return false;
    // Senders put their own slot: value 0 (which clears every machine's busy state) comes from
    // the machine at slot 0 alone.
    if (static_cast<int>(value.value) != senderSlot(sender)) return false;
    // An answer from any other slot is accepted but changes nothing, and neither does one from
    // slot 0 if this machine is not busy.
    if (value.value == 0 && busyCounter > 0) {
        busyCounter = 0;
        setIdle();
    }
    return true;
}

// Votes and roll call ----------------------------------------------------------------------------

bool SetupRoom::rankingsVote(const uint8_t* payload, uint32_t length, int32_t sender) {
    RankingsVote vote;
    if (!host || !voteOpen || !vote.decode(payload, length) || vote.vote > 1) return false;
    // A vote counts for the seat that the sender holds, and once per vote round.
    if (!seatValid(vote.seat) || seatOfSlot(senderSlot(sender)) != vote.seat || voteAnswered[vote.seat]) return false;
    voteAnswered[vote.seat] = 1;
    votes[vote.seat] = static_cast<uint8_t>(vote.vote);
    // The round stays open until each human seat has voted; computer seats are not asked.
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (kinds[seat] == static_cast<int32_t>(SeatKind::Human) && !voteAnswered[seat]) return true;
    }
    voteOpen = 0;
    bool anyOn = false, anyOff = false;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (kinds[seat] != static_cast<int32_t>(SeatKind::Human)) continue;
        anyOn = anyOn || votes[seat] == 1;
        anyOff = anyOff || votes[seat] == 0;
    }
    // The result is 0 if all voted for, 1 if nobody did, and 2 if opinions differ. Votes 1 and 1
    // give 0, votes 0 and 0 give 1, votes 1 and 0 give 2.
    const uint16_t result = anyOn ? (anyOff ? 2 : 0) : 1;
    // When nobody wants rankings and the game did not come from a lobby, the launch is ordered
    // directly. In the other cases the result is sent out, and its handler requests the launch.
    if (result == 1 && !(services.launchedFromLobby && services.launchedFromLobby())) {
        sendAll(kLaunchCode, {}, true);
    } else {
        sendAll(kRankingsResultCode, SlotNumber{result}.encode());
    }
    return true;
}

void SetupRoom::startRollCall() {
    if (!host) return;
    // Old answers are cleared and the call is opened before the message goes out, so that even an
    // immediate answer is counted. A seat entry of -1 means that the slot claims no seat.
    std::fill(std::begin(rollCallSeat), std::end(rollCallSeat), -1);
    std::fill(std::begin(rollCallAnswered), std::end(rollCallAnswered), 0);
    rollCallCount = 0;
    rollCallOpen = 1;
    sendAll(kRollCallCode, {});
}

bool SetupRoom::rollCallAnswer(const uint8_t* payload, uint32_t length, int32_t sender) {
    RollCallAnswer answer;
    if (!host || !rollCallOpen || !answer.decode(payload, length) || !slotValid(answer.slot)) return false;
    // The answer speaks for the sender's own slot and claims only a seat held by that slot.
    if (answer.slot != senderSlot(sender) || rollCallAnswered[answer.slot]) return false;
    // A machine without a seat answers -1. Such an answer still counts towards the total, or the
    // call would wait for it for ever.
    if (answer.seat != -1 && (!seatValid(answer.seat) || seats[answer.seat].netSlot != answer.slot)) return false;
    rollCallAnswered[answer.slot] = 1;
    if (answer.slot < kRoomSeats) rollCallSeat[answer.slot] = answer.seat;
    ++rollCallCount;
    const int count = services.sessionPlayerCount ? services.sessionPlayerCount() : 1;
    if (rollCallCount < count) return true;
    rollCallOpen = 0;
    // All machines have answered, so a human seat that none of them claimed belongs to a player
    // who is gone. The first such seat is announced in the chat and freed; the loop stops there,
    // so one call frees one seat at most.
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        if (kinds[seat] != static_cast<int32_t>(SeatKind::Human)) continue;
        if (std::find(std::begin(rollCallSeat), std::end(rollCallSeat), seat) != std::end(rollCallSeat)) continue;
        sendAll(kChatCode, nameNotice(kPlayerLeftText, seats[seat].name, 1));
        sendAll(kSeatUpdateCode, freedSeatUpdate(seat));
        break;
    }
    return true;
}

// Settles the race of each seat for the launch. A race already chosen is kept; the undecided
// marker, or a value outside the real races, is replaced by a roll. Receivers refuse the whole
// message if a result is outside 0 to randomRace() - 1. The seed is only carried along and does
// not drive these rolls.
RaceRolls SetupRoom::rollRaces(uint32_t seed) const {
    RaceRolls rolls;
    rolls.seed = seed;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        const int32_t race = seats[seat].race;
        rolls.races[seat] = static_cast<int16_t>(race >= 0 && race < randomRace() ? race : core::rollMachineDice(1, static_cast<int16_t>(randomRace()), -1));
    }
    return rolls;
}

// Accessors --------------------------------------------------------------------------------------

bool SetupRoom::takeScenario(const game::ScenarioHeader& header, const game::PlayerHeader (&players)[game::kSideCount]) {
    // Tested before anything is stored, because playerCount later serves as a bound for seat
    // numbers.
    if (header.playerCount < 0 || header.playerCount > kRoomSeats) return false;
    scenarioHeader = header;
    std::copy(std::begin(players), std::end(players), playerHeaders);
    scenarioOptions = header.options;
    playerCount = header.playerCount;
    for (int seat = 0; seat < kRoomSeats; ++seat) {
        const game::PlayerHeader& side = players[seat];
        // An AI level outside 0 to 5 is replaced by kDefaultComputerLevel, so a header value of -1
        // gives level 2.
        computerLevels[seat] = side.aiLevel >= 0 && side.aiLevel <= 5 ? side.aiLevel : kDefaultComputerLevel;
        // The locks set by the scenario are what seatUpdate holds against a guest's changes of
        // team, race and handicap.
        seats[seat].teamLocked = side.teamLocked;
        seats[seat].handicapLocked = side.handicapLocked;
        seats[seat].raceLocked = side.raceLocked;
        seats[seat].aiLevelLocked = side.aiLevelLocked;
        seats[seat].editorSetting1 = side.editorSetting1;
        seats[seat].editorSetting2 = side.editorSetting2;
    }
    return true;
}

// Returns the size of the stored name with its closing zero, after any cut to the field's length.
// A null name counts as empty and gives 1.
int32_t SetupRoom::setSetupScenario(const char* name) {
    copyText(scenarioName, name ? name : "");
    return static_cast<int32_t>(std::strlen(scenarioName)) + 1;
}

void SetupRoom::presetRandomMap(uint16_t terrainType, uint16_t mapSize, uint16_t critterLevel, uint16_t resourceLevel,
                                uint16_t temples, uint8_t noStartingTowers) {
    // The parameters come in another order than in randomMapValid and in the record, so take care
    // when passing them on. Settings that fail the check leave the former ones in place, but the
    // room is still switched to a random map below.
    if (randomMapValid(mapSize, terrainType, temples, critterLevel, resourceLevel))
        randomMap = {mapSize, terrainType, temples, critterLevel, resourceLevel, noStartingTowers};
    const char* word = core::gameText(kRandomMapText);
    copyText(scenarioName, word ? word : "");
    // Checksum -1 is how the rest of the room recognises a random map.
    scenarioChecksum = -1;
}

int32_t SetupRoom::displayWidth() const {
    static constexpr int32_t kWidths[] = {800, 1024, 1280, 1600};
    // Modes from 4 upward have no entry in the table and fall back to 800.
    return displayMode < 4 ? kWidths[displayMode] : 800;
}

void SetupRoom::setDisplayWidth(int32_t width) {
    // The reverse of displayWidth for the four known widths; any other width selects mode 0, which
    // is 800.
    displayMode = width == 1024 ? 1 : width == 1280 ? 2 : width == 1600 ? 3 : 0;
}

bool SetupRoom::isComputerSlot(int seat) const {
    return seatValid(seat) && kinds[seat] == static_cast<int32_t>(SeatKind::Computer);
}

bool SetupRoom::seatsEnabled(int seat) const {
    // In a campaign the seats are counted from the scenario's player count, without regard to
    // their kinds. In other modes the kind decides.
    if (game::gameMode() == game::kCampaign) return seatValid(seat) && seat < playerCount;
    return seatTakesPart(seat);
}

void SetupRoom::setSeatKind(int seat, SeatKind kind) {
    // Changes the kind alone: name, slot and ready mark stay, and no other machine is told. A seat
    // out of range is ignored.
    if (seatValid(seat)) kinds[seat] = static_cast<int32_t>(kind);
}

// Dispatch ---------------------------------------------------------------------------------------

bool SetupRoom::handle(uint16_t code, const uint8_t* payload, uint32_t length, int32_t sender) {
    // Some messages have no content, so a null payload is fine as long as the length is 0 too. The
    // result of handle tells whether the message was accepted.
    if (!payload && length > 0) return false;
    // A blocked machine (a guest waiting to be served) takes none of 3020 to 3030.
    if (blocked && code >= kApplyScenarioCode && code <= kBusyAnswerCode) return false;
    SlotNumber number;
    switch (code) {
        case kSeatUpdateCode:
            return seatUpdate(payload, length, sender);
        case kAskRoomOptionsCode:
            if (!host || !number.decode(payload, length) || !slotValid(number.value)) return false;
            sendToSlot(number.value, kRoomOptionsCode, RoomOptions{options}.encode(), true);
            return true;
        case kRoomOptionsCode: {
            RoomOptions received;
            // Accepted only as the answer to the question asked by joinLevels; the next question
            // goes out at the end of this case.
            if (host || joinStage != 1 || !received.decode(payload, length) || !roomOptionsValid(received.options))
                return false;
            options = received.options;
            if (singlePlayer) options.handicapping = 0;
            joinStage = 2;
            sendAll(kAskSeatsCode, SlotNumber{static_cast<uint16_t>(sessionSlotNow())}.encode());
            return true;
        }
        case kAskSeatsCode:
            if (!host || !number.decode(payload, length) || !slotValid(number.value)) return false;
            for (int seat = 0; seat < kRoomSeats; ++seat) {
                SeatSnapshot snapshot{static_cast<uint16_t>(seat), static_cast<uint16_t>(computerLevels[seat]), seats[seat]};
                // While a victory condition dictates the teams, the joining guest is sent the
                // players' own teams and not the forced ones.
                if (teamsLocked && teamsSaved) snapshot.record.team = savedTeams[seat];
                sendToSlot(number.value, kSeatSnapshotCode, snapshot.encode(), true);
            }
            return true;
        case kSeatSnapshotCode:
            return seatSnapshot(payload, length);
        case kOptionChangeCode: {
            OptionChange change;
            // While the preset is on, single options cannot be changed. The limit on the index is
            // what applyOption relies on for its array lookup.
            if (advanced.iAmTheGreatest || !change.decode(payload, length) || change.index > kTopOptionIndex) return false;
            return applyOption(change.index, change.value);
        }
        case kJoinRequestCode:
            return joinRequest(payload, length);
        case kJoinAnswerCode:
            return joinAnswer(payload, length);
        case kSendAwayCode: {
            SendAway away;
            // Only the machine at the named slot leaves. The test for a negative slot is needed
            // because a machine without a session has slot -1 itself.
            if (!away.decode(payload, length) || away.slot != sessionSlotNow() || away.slot < 0) return false;
            open = 0;
            runFlow(RoomFlow::SentAway, away.seat);
            return true;
        }
        case kChatCode:
            return chatLine(payload, length);
        case kHostLeavesCode:
            if (host || length != 0) return false;
            open = 0;
            runFlow(RoomFlow::HostLeft);
            return true;
        case kScenarioChoiceCode:
        case kRoomScenarioCode:
        case kHighlightCode:
            return scenarioInfo(code, payload, length);
        case kAskRoomScenarioCode:
        case kWantsFileCode:
        case kAnsweredCode:
        case kHasScenarioCode:
        case kSendFileNowCode:
            return scenarioAnswer(code, payload, length);
        case kApplyScenarioCode:
            if (length != 0) return false;
            runFlow(RoomFlow::ApplyScenario);
            return true;
        case kScenarioChunkCode:
            return scenarioChunk(payload, length, sender);
        case kBusyCode:
            if (length != 0) return false;
            busyCounter = std::min(busyCounter + 1, kMostBusyNotices);
            // Until a scenario is known the notice is counted, but the idle state stays as it is.
            if (scenarioKnown) idle = 0;
            return true;
        case kNotBusyCode:
            if (length != 0) return false;
            // Never falls below 0, so a surplus notice cannot cancel a later busy one.
            busyCounter = std::max(busyCounter - 1, 0);
            if (senderSlot(sender) >= 0) slotJoining[senderSlot(sender)] = 0;
            // Idle returns with the last notice: after two busy messages, the first kNotBusyCode
            // leaves the counter at 1 and the room stays busy.
            if (scenarioKnown && busyCounter == 0) setIdle();
            return true;
        case kLaunchAckCode: {
            LaunchAck ack;
            if (!host || !ack.decode(payload, length) || !seatValid(ack.seat)) return false;
            // The acknowledgement must come from the machine that holds the seat it names.
            if (seatOfSlot(senderSlot(sender)) != static_cast<int>(ack.seat)) return false;
            launchAcks[ack.seat] = 1;
            runFlow(RoomFlow::LaunchAcknowledged, static_cast<int32_t>(ack.seat));
            return true;
        }
        case kRandomMapLaunchCode:
            return randomMapLaunch(payload, length);
        case kBusyQueryCode:
            if (!number.decode(payload, length) || !slotValid(number.value)) return false;
            sendToSlot(number.value, kBusyAnswerCode, SlotNumber{static_cast<uint16_t>(busyCounter)}.encode());
            return true;
        case kBusyAnswerCode:
            return busyAnswer(payload, length, sender);
        case kQueuedCode:
            if (!number.decode(payload, length) || number.value != sessionSlotNow()) return false;
            // The host has put this machine in its join queue; joinAnswer will lift the block.
            idle = 0;
            blocked = 1;
            return true;
        case kAskLevelsCode: {
            if (!host || !number.decode(payload, length) || !slotValid(number.value)) return false;
            JoinLevels levels;
            for (int seat = 0; seat < kRoomSeats; ++seat) {
                levels.computerLevels[seat] = static_cast<int16_t>(computerLevels[seat]);
                levels.heroLevels[seat] = static_cast<int16_t>(heroLevels[seat]);
            }
            levels.advanced = advanced;
            sendToSlot(number.value, kLevelsCode, levels.encode(), true);
            return true;
        }
        case kLevelsCode:
            return joinLevels(payload, length);
        case kHeroQueryCode: {
            HeroQuery query;
            if (!query.decode(payload, length) || !seatValid(query.seat) || !slotValid(query.requesterSlot)) return false;
            // Only the machine seated at the seat in question answers; the others leave the query
            // alone.
            if (query.seat != localSeat) return false;
            heroQuery = query;
            runFlow(RoomFlow::HeroQueried, query.requesterSlot);
            return true;
        }
        case kHeroSummaryCode: {
            // Only the answer to this machine's pending question, from the machine seated at the
            // seat asked about, and only a hero whose values the view can show.
            HeroSummary summary;
            if (!heroViewRequested || !seatValid(heroViewSeat) || !summary.decode(payload, length) ||
                summary.requesterSlot != sessionSlotNow() || summary.timeStamp != heroViewTime)
                return false;
            const int from = senderSlot(sender);
            if (from < 0 || kinds[heroViewSeat] != static_cast<int32_t>(SeatKind::Human) ||
                seats[heroViewSeat].netSlot != from || !heroSummaryValid(summary))
                return false;
            heroSummary = summary;
            // The question is closed before the flow runs, so a second answer to it is refused.
            heroViewRequested = 0;
            runFlow(RoomFlow::HeroSummaryArrived, heroViewSeat);
            return true;
        }
        case kSeatRequestCode:
            return seatRequest(payload, length, sender);
        case kSideSettingsCode:
            return sideSettingsUpdate(payload, length);
        case kRankingsVoteStartCode:
            // Sent by no one in a normal game; only the host may start a vote.
            if (length != 0 || !fromHost(sender)) return false;
            if (localSeat < 0) {
                runFlow(RoomFlow::NoSeat, kRankingsVoteStartCode);
                return true;
            }
            // The host opens the round and clears the old votes before it sends its own, since
            // rankingsVote refuses votes while voteOpen is 0.
            if (host) {
                voteOpen = 1;
                std::fill(std::begin(voteAnswered), std::end(voteAnswered), 0);
                std::fill(std::begin(votes), std::end(votes), 0);
            }
            sendAll(kRankingsVoteCode, RankingsVote{static_cast<uint16_t>(localSeat), wantsRankings}.encode());
            return true;
        case kRankingsVoteCode:
            return rankingsVote(payload, length, sender);
        case kRankingsResultCode:
            if (!number.decode(payload, length) || number.value > 2) return false;
            idle = 0;
            rankingsResult = number.value;
            // The launch follows from the setup screen's tick, outside the session pump.
            game::launchRequested() = 1;
            runFlow(RoomFlow::RankingsResult, number.value);
            return true;
        case kSeatRefusedCode:
            if (length != 0) return false;
            // The guest's request for a seat has been turned down, so nothing is pending any more
            // and it goes back to idle.
            setIdle();
            return true;
        case kRollCallCode:
            if (length != 0) return false;
            // Each machine reports its own slot and seat, with seat -1 if it has none;
            // rollCallAnswer on the host compares these with its table.
            sendAll(kRollCallAnswerCode, RollCallAnswer{sessionSlotNow(), localSeat}.encode());
            return true;
        case kRollCallAnswerCode:
            return rollCallAnswer(payload, length, sender);
        case kRaceRollsCode: {
            RaceRolls rolls;
            if (!rolls.decode(payload, length)) return false;
            // The races must be settled by now: the undecided marker is refused, and one bad entry
            // rejects the whole set.
            for (int16_t race : rolls.races) {
                if (!inRange(race, 0, randomRace() - 1)) return false;
            }
            raceRolls = rolls;
            return true;
        }
        case kAdvancedOptionsCode:
            return advancedOptionsMessage(payload, length);
        case kOptionSwitchesCode: {
            OptionSwitches switches;
            if (!switches.decode(payload, length)) return false;
            for (int i = 0; i < game::kOptionSwitchCount; ++i) {
                options.optionSwitch[i] = switches.on[i];
                options.optionSwitchLocked[i] = switches.locked[i];
            }
            return true;
        }
        default:
            return false;
    }
}

// The installed room takes precedence; otherwise the program's own is used, so there is always a
// room to return.
SetupRoom& setupRoom() {
    SetupRoom* room = installedRoom();
    return room ? *room : programRoom();
}

// Returns the room installed before, so that a caller can put it back. Null restores the program's
// own room. Only the pointer is kept, so the caller must keep the room alive while it is
// installed.
SetupRoom* installSetupRoom(SetupRoom* room) { return std::exchange(installedRoom(), room); }

// Binds the codes to handlers that look up setupRoom() at each message, so this need not be
// repeated when another room is installed.
void registerSetupRoomHandlers() { RoomCodes::registerAll(); }

const std::vector<uint16_t>& setupRoomCodes() { return RoomCodes::codes(); }

}  // namespace frontend
