// The command executor.
#include "net/command_executor.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_recorder.h"
#include "net/command_table.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "rules/resources.h"

namespace net {
namespace {

// Runs a game command from raw message to effect. executeCommand has checkCommand judge the
// message, offers it to the recorder, which may keep it for later, then shows it to the watcher
// and passes it to dispatch. A few codes are carried out here, with other subsystems reached
// through the optional callbacks in executorServices; the rest go to handlers kept by code table
// index. Handlers, watcher and services are process-wide and outlive a session, while the session,
// the side table and the world state are looked up afresh for each command.
constexpr uint16_t kPlayerLeftCode = 1;
constexpr uint16_t kHostStartCode = 8;
constexpr uint16_t kGiveResourcesCode = 291;
constexpr uint16_t kPlayerNameCode = 599;
constexpr uint16_t kLaunchCode = 3014;

// The table is built on first use, so code that registers a handler during static initialisation
// finds it ready. A null entry means that no handler is installed for that index.
std::array<CommandHandler, kMaxTableCodes>& handlers() {
    static std::array<CommandHandler, kMaxTableCodes> table{};
    return table;
}

CommandWatcher*& watcherSlot() {
    static CommandWatcher* watcher = nullptr;
    return watcher;
}

bool decidedByExecutor(uint16_t code) {
    return code == kPlayerLeftCode || code == kPlayerListCode || code == kHostStartCode ||
           code == kPlayerListQueryCode || code == kGiveResourcesCode || code == kLaunchCode;
}

// The player id of the machine that acts for a side: the owner's machine, the host for the
// neutral side, computer sides and sides no player holds.
int32_t sideControllerId(const NetSession& session, int32_t side) {
    // Returning here keeps a negative or too large side from being used as an index into
    // computerSideFlags. The result 0 stands for no controller.
    if (side < 0 || side >= kSideCount) return 0;
    if (side == kNeutralSide || session.controlState().computerSideFlags[static_cast<size_t>(side)])
        return session.hostPlayerId();
    const game::PlayerSideTable& table = game::playerSideTable();
    // The second bound keeps the index inside sideOfPlayer even if the session reports more
    // players than the table has room for.
    for (int index = 0; index < session.sessionPlayerCount() && index < game::kMaxSessionPlayers; ++index) {
        if (table.sideOfPlayer[static_cast<size_t>(index)] == side) return session.playerIdBySlot(index);
    }
    return session.hostPlayerId();
}

// Decides from the entry's rule whether the sender may issue the command. Reads the acting side or
// player out of the payload, so the payload length must have been checked before.
bool senderAllowed(const CommandEntry& entry, const uint8_t* payload, int32_t sender) {
    if (entry.rule == SenderRule::Anyone) return true;
    const NetSession* session = activeSession();
    if (!session) return false;
    const int32_t host = session->hostPlayerId();
    // The host passes for every rule, since it also relays commands for others. An id of 0 means
    // no host is known, and without that test a sender of 0 would pass as the host.
    if (host != 0 && sender == host) return true;
    if (entry.rule == SenderRule::HostOnly) return false;
    if (entry.actor == ActorField::SideList) {
        // Every side the command names must be the sender's to act for.
        int32_t sides[kMaxListedSides];
        const int count = listedSides(entry, payload, sides);
        for (int i = 0; i < count; ++i) {
            if (sideControllerId(*session, sides[i]) != sender) return false;
        }
        return true;
    }
    // The entry says how the payload names its actor: as a side, as a player slot or directly as a
    // player id. All three are turned into one player id, so a single comparison at the end
    // decides.
    const int32_t actor = actorOf(entry, payload);
    int32_t controller = 0;
    switch (entry.actor) {
        case ActorField::SideByte:
        case ActorField::SideWord:
        case ActorField::SideLong:
            controller = sideControllerId(*session, actor);
            break;
        case ActorField::PlayerWord:
        case ActorField::PlayerLong:
            // A slot outside the session gives 0 and is refused below. With 3 players, slots 0 to
            // 2 are looked up and slot 3 gives 0.
            controller = actor >= 0 && actor < session->sessionPlayerCount() ? session->playerIdBySlot(actor) : 0;
            break;
        case ActorField::PlayerIdLong:
            controller = actor;
            break;
        case ActorField::SideList:
        case ActorField::None:
            break;
    }
    // A controller of 0 covers invalid sides, empty slots and entries without an actor, so a
    // sender id of 0 can't match by accident.
    return controller != 0 && sender == controller;
}

// Turns the slot in the payload into a side, then acts by the state of the world: a running world
// keeps the side and hands it to the computer, otherwise the side is removed. Before the launch
// the command has no effect here.
void runPlayerLeft(const uint8_t* payload) {
    const NetSession* session = activeSession();
    if (!session || !session->isGameLaunched()) return;
    const int32_t slot = platform::ByteReader(payload, 4).i32();
    // The slot comes from the message and is used as an index on the next line, so it has to be
    // checked first. The side read from the table is checked as well, since a slot may hold none.
    if (slot < 0 || slot >= game::kMaxSessionPlayers) return;
    const int32_t side = game::playerSideTable().sideOfPlayer[static_cast<size_t>(slot)];
    if (side < 0 || side >= kSideCount) return;
    const ExecutorServices& services = executorServices();
    if (game::worldRunning()) {
        if (services.handOverToComputer) services.handOverToComputer(side);
    } else if (services.removePlayer) {
        services.removePlayer(side);
    }
}

// One code has three meanings, chosen by how far the game has come: before the launch the setup
// room closes, between launch and running world the start is abandoned, and in a running world the
// payload names a slot for applyHostChanged.
void runHostStart(const uint8_t* payload, uint32_t length) {
    const NetSession* session = activeSession();
    const ExecutorServices& services = executorServices();
    if (!session || !session->isGameLaunched()) {
        if (services.onSetupRoomClosed) services.onSetupRoomClosed(0);
    } else if (!game::worldRunning()) {
        if (services.setStartAbandoned) services.setStartAbandoned(true);
    } else if (length >= 4) {  // without a payload the command names no slot
        const int32_t slot = platform::ByteReader(payload, length).i32();
        if (slot >= 0 && slot < game::kMaxSessionPlayers && services.applyHostChanged) {
            services.applyHostChanged(slot);
        }
    }
}

// The side a player id plays (-1 when the id holds no slot of the session).
int32_t sideOfSender(const NetSession& session, int32_t sender) {
    const game::PlayerSideTable& table = game::playerSideTable();
    for (int index = 0; index < session.sessionPlayerCount() && index < game::kMaxSessionPlayers; ++index) {
        if (session.playerIdBySlot(index) == sender) return table.sideOfPlayer[static_cast<size_t>(index)];
    }
    return -1;
}

// The range test must come first, because the header and the game state are both looked up by
// side. It also turns away the -1 that sideOfSender gives for an unknown sender.
bool sideInGame(int32_t side) {
    return side >= 0 && side < game::kPlayerSideCount && game::playerHeader(side).active == 1 &&
           !game::sideGameState(side).out;
}

// A tribute: every machine checks it alike; the machine that controls the receiving side credits
// it (the owner's for a player, the host's for a computer side). Without a session this machine
// plays every side and the local player is the giver.
void runGiveResources(const uint8_t* payload, int32_t sender) {
    static constexpr int16_t kAmounts[6] = {50, 100, 200, 300, 400, 500};
    // Choices 0-3 go to the stocks 0, 1, 3 and 2.
    static constexpr int32_t kStockOfChoice[4] = {0, 1, 3, 2};
    platform::ByteReader reader(payload, 6);
    // The fields are read in message order: choice, amount, receiver. Choice 2 with amount 300 for
    // side 4 becomes stock 3, so side 4 gains 300 of it; an amount of 150 is not in the list and
    // the command is dropped.
    const int16_t choice = reader.i16();
    const int16_t amount = reader.i16();
    const int16_t receiver = reader.i16();
    if (choice < 0 || choice > 3 || std::find(std::begin(kAmounts), std::end(kAmounts), amount) == std::end(kAmounts))
        return;
    if (!sideInGame(receiver)) return;
    const NetSession* session = activeSession();
    const int32_t giver = session ? sideOfSender(*session, sender) : game::localPlayer();
    if (giver == receiver || !sideInGame(giver)) return;
    // Each machine runs this command, but only the one controlling the receiver goes on.
    if (session && sideControllerId(*session, receiver) != session->localPlayerId()) return;
    const int32_t stock = kStockOfChoice[choice];
    // An installed service replaces the direct credit below. The return keeps the amount from
    // being added twice.
    if (executorServices().addResources) {
        executorServices().addResources(receiver, stock, amount);
        return;
    }
    // The other entries stay zero, so only the chosen stock is credited.
    int16_t amounts[rules::kResources] = {};
    amounts[stock] = amount;
    rules::addResources(receiver, amounts);
}

// Takes the whole message, code included, because onLaunchCommand is given the command and not
// just its payload. In multiplayer only the request flag is raised.
void runLaunch(const uint8_t* message) {
    switch (game::gameMode()) {
        case game::kMultiplayer:
            game::launchRequested() = 1;
            break;
        case game::kSinglePlayer:
        case game::kCampaign:
            if (executorServices().onLaunchCommand) executorServices().onLaunchCommand(message);
            break;
        default:  // tutorial and editor ignore it
            break;
    }
}

// Expects a message that checkCommand accepted: the subtraction for payloadLength would wrap for
// one shorter than the head.
void dispatch(const uint8_t* message, uint32_t length, int32_t sender) {
    const uint16_t code = commandCode(message);
    const uint8_t* payload = message + kCommandHeadBytes;
    const uint32_t payloadLength = length - kCommandHeadBytes;
    switch (code) {
        case kPlayerLeftCode:
            runPlayerLeft(payload);
            return;
        case kHostStartCode:
            runHostStart(payload, payloadLength);
            return;
        case kPlayerListQueryCode:
            // The table has checked that the asker is the sender; only the host answers.
            if (NetSession* session = activeSession()) {
                session->answerPlayerListQuery(platform::ByteReader(payload, 4).i32());
            }
            return;
        case kGiveResourcesCode:
            runGiveResources(payload, sender);
            return;
        case kLaunchCode:
            runLaunch(message);
            return;
        default:
            break;
    }
    const int index = commandIndexOf(code);
    if (index < 0) return;
    // An accepted command whose code has no handler ends here without effect.
    if (CommandHandler handler = handlers()[static_cast<size_t>(index)]) handler(payload, payloadLength, sender);
}

}  // namespace

bool registerCommandHandler(uint16_t code, CommandHandler handler) {
    const int index = commandIndexOf(code);
    // Handlers are stored by table index, so an unknown code has no place. A handler for a code
    // that dispatch carries out itself would never be reached.
    if (index < 0 || decidedByExecutor(code)) return false;
    handlers()[static_cast<size_t>(index)] = handler;
    return true;
}

void clearCommandHandlers() { handlers().fill(nullptr); }

std::vector<CommandHandler> installedCommandHandlers() { return {handlers().begin(), handlers().end()}; }

void restoreCommandHandlers(const std::vector<CommandHandler>& installed) {
    // Emptying the table first matters when the saved set is shorter than the table: entries
    // beyond its end become null instead of keeping the present handlers.
    handlers().fill(nullptr);
    for (size_t i = 0; i < installed.size() && i < handlers().size(); ++i) handlers()[i] = installed[i];
}

ExecutorServices& executorServices() {
    static ExecutorServices services;
    return services;
}

// The order of the checks matters. The code can be read only once the head is known to be there,
// the payload length needs the table entry, and the sender check reads payload fields that the
// length check has vouched for.
CommandVerdict checkCommand(const uint8_t* message, uint32_t length, int32_t sender) {
    if (!message || length < kCommandHeadBytes) return CommandVerdict::TooShort;
    const std::optional<CommandEntry> entry = findCommandEntry(commandCode(message));
    if (!entry) return CommandVerdict::UnknownCode;
    if (!payloadLengthMatches(*entry, length - kCommandHeadBytes)) return CommandVerdict::WrongLength;
    if (!senderAllowed(*entry, message + kCommandHeadBytes, sender)) return CommandVerdict::SenderRefused;
    return CommandVerdict::Accepted;
}

// Applies the same host and controller test as senderAllowed, but to a side given by the caller.
// An invalid side has controller 0, so only the host passes for it.
bool senderActsForSide(int32_t sender, int32_t side) {
    const NetSession* session = activeSession();
    if (!session) return false;
    const int32_t host = session->hostPlayerId();
    if (host != 0 && sender == host) return true;
    const int32_t controller = sideControllerId(*session, side);
    return controller != 0 && sender == controller;
}

// A held command leaves before the watcher and dispatch, and comes through here again on replay.
// Its sender is then checked against the session as it stands at that time, and the watcher sees
// it once, when it really runs.
void executeCommand(const uint8_t* message, uint32_t length, int32_t sender) {
    if (checkCommand(message, length, sender) != CommandVerdict::Accepted) return;
    // The player name runs at once, even while commands are held.
    if (commandCode(message) != kPlayerNameCode && commandRecorder().holdCommand(message, length, sender)) return;
    if (CommandWatcher* watcher = watcherSlot()) watcher->commandExecuted(message, length, sender);
    dispatch(message, length, sender);
}

void setCommandWatcher(CommandWatcher* watcher) { watcherSlot() = watcher; }
CommandWatcher* commandWatcher() { return watcherSlot(); }

}  // namespace net
