#pragma once
// The setup room: where the players of a game meet before it starts. Every machine keeps its own
// copy of the room (`SetupRoom`); every change all machines must see travels as a game command
// with a code 3000-3046 (setup_room_messages.h), and each machine's handler applies it to its own
// copy. The host alone decides seats, scenario, options and launch; guests ask and report.
//
// The handlers judge every peer value before it touches a table: a message whose values are out
// of range, that names a seat or slot not the sender's, or that does not apply on this machine
// (host-only work on a guest, another join stage, a blocked machine) is dropped whole.
//
// The joining, scenario-transfer and launch sequences built on these messages are outside the
// room: where a message starts one, the room records the state change and calls its flow hook.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/setup_room_messages.h"
#include "game/scenario_header.h"

namespace frontend {

enum class SeatKind : int32_t { Open = 0, Human = 1, Computer = 2, Closed = 3 };

constexpr int32_t kRandomRace = 20;
constexpr int32_t kEarlierRandomRace = 16;
// The random race of the running revision (20, or 16 in the earlier one).
int32_t randomRace();
constexpr int32_t kTopComputerLevel = 6;  // the IAmTheGreatest preset's computer seats
constexpr int kChatLineCount = 3;
constexpr int kChatLineBytes = 80;
constexpr int kScenarioNameBytes = 260;
constexpr int kRoomPlayerNameBytes = 24;
constexpr int kJoinQueueSize = 6;

// Join stages of a guest; the host stays at kHostStage.
constexpr int32_t kHostStage = -1;

// The random-map choices of the room (each range includes its "random" value).
struct RoomRandomMap {
    uint16_t mapSize = 2;        // 0-3, 4 random
    uint16_t terrainType = 0;    // 0-9, 10 random
    uint16_t temples = 0;        // 0-4, 5 random
    uint16_t critterLevel = 1;   // 0-4, 5 random
    uint16_t resourceLevel = 1;  // 0-2, 3 random
    uint8_t noStartingTowers = 0;
    bool operator==(const RoomRandomMap&) const = default;
};
// Whether every value lies in its range.
bool randomMapValid(uint16_t mapSize, uint16_t terrainType, uint16_t temples, uint16_t critterLevel,
                    uint16_t resourceLevel);

// What the IAmTheGreatest preset changed, kept to be put back when it is switched off.
struct PresetSavedState {
    game::GameOptions options;
    RoomRandomMap randomMap;
    SetupSeat seats[kRoomSeats];
    int32_t kinds[kRoomSeats] = {};
    int32_t computerLevels[kRoomSeats] = {};
    int32_t playerCount = 0;
    int32_t localSeat = -1;
};

// Where a message hands over to a sequence outside the room; the number is the message's slot,
// seat or result as the event says.
enum class RoomFlow {
    SentAway,              // 3011 for this machine: leave the room
    HostLeft,              // 3013: close the room, back to the main menu
    ScenarioChoice,        // 3015: take the host's scenario (the room's scenario fields are set)
    RoomScenarioArrived,   // 3016: a joiner takes the room's scenario
    ScenarioHighlighted,   // 3022: look for the scenario and answer 3023
    ScenarioAnswersIn,     // every slot has answered; the number: 3019 the file question, 3023 the highlight
    SendFile,              // 3024: send the scenario file to a slot at once
    ApplyScenario,         // 3020
    ScenarioFileComplete,  // 3021: every piece has arrived (`receivedScenarioFile()`)
    LaunchAcknowledged,    // 3027: a seat acknowledged the launch
    RandomMapLaunch,       // 3028: the random map's seed and settings are stored
    NoSeat,                // 3028/3038 on a machine without a seat: the no-seat message
    HeroQueried,           // 3034: this machine's seat was asked about; answer 3035 to the slot
    HeroSummaryArrived,    // 3035 for this machine
    RankingsResult,        // 3040: show the result; the launch follows through launch requested
    ServeJoinQueue,        // the host became idle with joiners queued
};

// The machine's links to the session; the defaults use the active network session.
struct RoomServices {
    // destination 0: all players; otherwise a player id. The message also runs here.
    std::function<void(int32_t destination, uint16_t code, const RoomBytes& payload, bool urgent)> send;
    std::function<int(int32_t sender)> slotOfSender;  // -1 unknown
    std::function<bool(int32_t sender)> senderIsHost;
    std::function<int32_t(int slot)> playerIdBySlot;  // 0 none
    std::function<int()> sessionSlot;                 // this machine's slot, -1 none
    std::function<int()> sessionPlayerCount;
    std::function<bool()> launchedFromLobby;
    std::function<void(RoomFlow flow, int32_t number)> flow;  // unset: nothing
    // The scenario sending loops: the session's queue is run after every piece, then a pause.
    std::function<void()> pumpSession;               // unset: nothing
    std::function<void(int milliseconds)> pause;     // unset: no pause
    std::function<int()> serviceKind;                // the session's service kind; unset 0
    // Scenario files: the path of a scenario by title or file base name ("" when missing), and
    // where a received file of that name is written ("" when it cannot be); unset: the scenario
    // list and the scenario folder.
    std::function<std::string(const char* name)> findScenario;
    std::function<std::string(const char* fileName)> scenarioWritePath;
};
RoomServices sessionRoomServices();

class SetupRoom {
public:
    SetupRoom();

    // Room entry: every seat, option and flag to its start; the random-map settings and their
    // room options from the program's random-map record.
    void enter(bool host, bool singlePlayer);

    // Runs one message; true when it changed or answered anything, false when it was dropped.
    bool handle(uint16_t code, const uint8_t* payload, uint32_t length, int32_t sender);

    // The host's seat check: every human seated is ready, at least two seats take part and not
    // all of them share one team.
    bool canStartGame() const;
    // Whether a seat takes part (human or computer).
    bool seatTakesPart(int seat) const;
    // The host's answer to any option change: a chat notice and every ready human unready again.
    void announceOptionChange(const char* text, uint16_t readySeatsOnly);
    // The host after a departure: clears the answers and asks every machine for its seat.
    void startRollCall();
    // The host's race rolls for the launch: seats with a random race get one of 0-19 from this
    // machine's generator; the others keep theirs.
    RaceRolls rollRaces(uint32_t seed) const;
    // The chosen scenario's header and side records as read from its file: the room's player count,
    // the scenario's own options, and per seat the computer level (above 5 read as 2) and the lock
    // bytes. False, taking nothing, for a header naming more than six players.
    bool takeScenario(const game::ScenarioHeader& header, const game::PlayerHeader (&players)[game::kSideCount]);
    // A joiner that has taken the room: the teams as the victory condition sets them.
    void takeTeamsFromVictoryCondition();
    // A player left the session and the slots above moved down (every machine); the host also
    // counts the leaver as having answered and runs the roll call.
    void removeDepartedSlot(int slot);

    // Accessors of the game start, the campaign and the screens.
    int32_t setSetupScenario(const char* name);  // the name's length + 1
    void presetRandomMap(uint16_t terrainType, uint16_t mapSize, uint16_t critterLevel, uint16_t resourceLevel,
                         uint16_t temples, uint8_t noStartingTowers);
    int16_t roomPlayerCount() const { return static_cast<int16_t>(playerCount); }
    int32_t displayWidth() const;
    void setDisplayWidth(int32_t width);
    bool isComputerSlot(int seat) const;
    bool seatsEnabled(int seat) const;  // in a campaign battle: below the battle's player count
    void setSeatKind(int seat, SeatKind kind);

    // The file gathered from the pieces of 3021 (empty until all have arrived).
    const std::vector<uint8_t>& receivedScenarioFile() const { return receivedFile_; }
    // A download starts: the pieces and the file gathered so far are dropped, pieces are taken.
    void beginScenarioDownload();
    // A download ends (written or given up): the pieces are dropped, no piece is taken.
    void endScenarioDownload();
    // The room becomes idle and the host serves its queued joiners.
    void becomeIdle() { setIdle(); }
    // The victory condition's team rule over the seats, keeping the chosen teams first or not.
    void applyTeamRule(bool saveTeams) { applyVictoryTeams(saveTeams ? -1 : 9); }

    RoomServices services;

    // Roles and flags.
    uint8_t host = 0;
    uint8_t open = 0;
    uint8_t singlePlayer = 0;
    int32_t localSeat = -1;
    int32_t localSlot = -1;
    char localName[kRoomPlayerNameBytes] = {};
    uint8_t idle = 1;
    uint8_t blocked = 0;
    uint8_t startEnabled = 0;  // the host's Start button

    // Seats.
    SetupSeat seats[kRoomSeats];
    int32_t kinds[kRoomSeats] = {};
    int32_t computerLevels[kRoomSeats] = {};
    int32_t heroLevels[kRoomSeats] = {};
    game::ScenarioSideSettings sideSettings[kRoomSeats];
    int32_t savedTeams[kRoomSeats] = {};
    uint8_t teamsLocked = 0;
    uint8_t teamsSaved = 0;

    // Options.
    game::GameOptions options;
    game::GameOptions scenarioOptions;
    uint16_t gameSpeed = 2;
    core::AdvancedOptions advanced;
    uint16_t displayMode = 0;
    RoomRandomMap randomMap;
    uint8_t presetApplied = 0;
    uint8_t presetSaved = 0;
    PresetSavedState presetState;

    // Scenario.
    char scenarioName[kScenarioNameBytes] = {};
    game::ScenarioHeader scenarioHeader;
    game::PlayerHeader playerHeaders[game::kSideCount];
    int32_t scenarioChecksum = -1;
    uint8_t scenarioKnown = 0;
    int32_t playerCount = 6;
    int32_t announcedBuildLevel = 0;
    uint32_t mapSeed = 0;
    RaceRolls raceRolls;

    // Scenario choice and transfer.
    RoomScenarioInfo lastScenarioInfo;     // the latest 3015, 3016 or 3022 as it arrived
    RoomScenarioInfo pendingScenarioInfo;  // the choice whose file this machine lacks or holds in another version
    uint8_t scenarioPending = 0;
    uint8_t scenarioApplied = 0;
    uint8_t sendingScenario = 0;    // the host sends pieces
    uint8_t receivingScenario = 0;  // this machine asked for the file
    uint8_t fileSentTo[kRoomSlots] = {};  // the host sent the chosen scenario to a slot at its own request

    // List filters.
    int32_t playerCountFilter = 4;
    int32_t kindFilter = 5;

    // Join and transfer.
    int32_t joinStage = kHostStage;
    int32_t busyCounter = 0;
    int32_t joinQueue[kJoinQueueSize] = {-1, -1, -1, -1, -1, -1};
    int32_t joinQueueCount = 0;
    uint8_t slotAnswered[kRoomSlots] = {};
    uint8_t slotWantsFile[kRoomSlots] = {};
    uint8_t slotHasRoomScenario[kRoomSlots] = {};
    uint8_t slotJoining[kRoomSlots] = {};  // the host: served a 3008, no 3026 yet
    uint8_t joinAnnounced = 0;             // a joiner: the joined notice and 3026 went out
    uint8_t slotHasHighlighted[kRoomSlots] = {};
    uint8_t highlightAnswered[kRoomSlots] = {};
    int32_t hasItCount = 0;
    uint8_t someoneLacksScenario = 0;
    uint8_t launchAcks[kRoomSeats] = {};
    uint8_t awaitingLaunchAcks = 0;  // the host waits for the acknowledgements of a random-map launch
    int32_t rollCallSeat[kRoomSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t rollCallAnswered[kRoomSlots] = {};
    int32_t rollCallCount = 0;
    uint8_t rollCallOpen = 0;
    uint8_t voteOpen = 0;
    uint8_t voteAnswered[kRoomSeats] = {};
    uint8_t votes[kRoomSeats] = {};
    int32_t rankingsResult = -1;
    uint16_t wantsRankings = 1;  // this machine's vote

    // Chat, oldest line first.
    char chat[kChatLineCount][kChatLineBytes] = {};
    int32_t chatLineCount = 0;

    // The pending hero view: the seat asked about and the time stamp of the question (3034); only
    // the answer of that seat's machine to that question opens the view.
    uint8_t heroViewRequested = 0;
    int32_t heroViewSeat = -1;
    uint32_t heroViewTime = 0;
    HeroSummary heroSummary;
    HeroQuery heroQuery;  // the latest question about this machine's seat

    // What this machine sends: to everyone (it runs here too), or to the player of one slot
    // (nothing when the slot is empty).
    void sendAll(uint16_t code, const RoomBytes& payload, bool urgent = false);
    void sendToSlot(int slot, uint16_t code, const RoomBytes& payload, bool urgent = false);
    // This machine's session slot as the session knows it now (without a session: `localSlot`).
    int sessionSlotNow() const;

private:
    struct ChunkStore {
        uint16_t pieces = 0;
        std::vector<std::vector<uint8_t>> received;  // by index; empty until it arrives
        int count = 0;
    };

    // Sends to all (destination 0) or to the player at a slot; a slot holding no player gets
    // nothing.
    void runFlow(RoomFlow flow, int32_t number = 0);
    int senderSlot(int32_t sender) const;
    bool fromHost(int32_t sender) const;
    int seatOfSlot(int slot) const;
    void setIdle();
    void refreshStart(int updatedSeat);
    void sendReadyReset(int seat);
    void queueJoiner(int32_t playerId);
    void serveJoinQueue();
    void checkScenarioAnswers();
    void checkHighlightAnswers();
    bool applyOption(uint16_t index, uint16_t value);
    void applyVictoryTeams(int16_t previous);
    void applyPreset();
    void undoPreset();
    void resetSideSettings();

    bool seatUpdate(const uint8_t* payload, uint32_t length, int32_t sender);
    bool seatSnapshot(const uint8_t* payload, uint32_t length);
    bool joinRequest(const uint8_t* payload, uint32_t length);
    bool joinAnswer(const uint8_t* payload, uint32_t length);
    bool chatLine(const uint8_t* payload, uint32_t length);
    bool scenarioInfo(uint16_t code, const uint8_t* payload, uint32_t length);
    bool scenarioChunk(const uint8_t* payload, uint32_t length, int32_t sender);
    bool scenarioAnswer(uint16_t code, const uint8_t* payload, uint32_t length);
    bool busyAnswer(const uint8_t* payload, uint32_t length, int32_t sender);
    bool randomMapLaunch(const uint8_t* payload, uint32_t length);
    bool joinLevels(const uint8_t* payload, uint32_t length);
    bool seatRequest(const uint8_t* payload, uint32_t length, int32_t sender);
    bool sideSettingsUpdate(const uint8_t* payload, uint32_t length);
    bool rankingsVote(const uint8_t* payload, uint32_t length, int32_t sender);
    bool rollCallAnswer(const uint8_t* payload, uint32_t length, int32_t sender);
    bool advancedOptionsMessage(const uint8_t* payload, uint32_t length);

    ChunkStore chunks_;
    std::vector<uint8_t> receivedFile_;
    bool servingQueue_ = false;
};

// This machine's room. Tests that run several machines in one process install one room per
// machine; null puts the program's own room back. Answers the room installed before.
SetupRoom& setupRoom();
SetupRoom* installSetupRoom(SetupRoom* room);

// Installs the handlers of codes 3000-3046 on the executor (3014 stays the executor's own).
void registerSetupRoomHandlers();
// The codes that have a room handler.
const std::vector<uint16_t>& setupRoomCodes();

// A chat line of a game text formatted with a player's name (the joined and left notices).
RoomBytes nameNotice(int text, const char* name, uint16_t readySeatsOnly = 0);
// The seat update by which a seat is emptied.
RoomBytes freedSeatUpdate(int seat);

// Whether a settings file name is a bare name (no folder, no drive, not "." or "..").
bool bareFileName(const char* name);
// Whether a side settings record is one the room may store.
bool sideSettingsValid(const game::ScenarioSideSettings& settings);

}  // namespace frontend
