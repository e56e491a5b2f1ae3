#pragma once
// The executor: the one CommandExecutor through which every game command runs, whether issued on
// this machine or received from another. Every message is checked against the code table (known
// code, exact payload length, sender allowed) before anything else happens; a refused message is
// dropped silently. While the recorder holds commands, commands are held for later (except 599
// and the recorder's exempt codes). The executor itself decides codes 1, 8, 10, 291 and 3014.
#include <cstdint>
#include <vector>

#include "net/game_command.h"

namespace net {

// A handler gets the payload (without the code), its length and the sender's player id.
using CommandHandler = void (*)(const uint8_t* payload, uint32_t length, int32_t sender);

// Installs the handler of a code of the table (null removes it). False for a code that is not in
// the table and for the codes the executor decides itself (1, 5, 8, 10, 291, 3014).
bool registerCommandHandler(uint16_t code, CommandHandler handler);
void clearCommandHandlers();
// Every installed handler, in table order, and putting such a set back: whoever sets up a game of
// its own inside a running program (the data kit building its maps) leaves the program's handlers
// as it found them.
std::vector<CommandHandler> installedCommandHandlers();
void restoreCommandHandlers(const std::vector<CommandHandler>& installed);

// The services of other subsystems that the executor's own codes call; unset ones are skipped.
struct ExecutorServices {
    void (*removePlayer)(int32_t side) = nullptr;            // 1 while the world is not running
    void (*handOverToComputer)(int32_t side) = nullptr;      // 1 while the world runs
    void (*onSetupRoomClosed)(int32_t flag) = nullptr;       // 8 before the launch
    void (*setStartAbandoned)(bool abandoned) = nullptr;     // 8 after the launch, before the world runs
    void (*applyHostChanged)(int32_t playerIndex) = nullptr; // 8 with a slot while the world runs
    // 291 on the machine controlling the receiving side; unset: the side's stock grows.
    void (*addResources)(int32_t side, int32_t stock, int32_t amount) = nullptr;
    void (*onLaunchCommand)(const uint8_t* command) = nullptr;             // 3014 in single player, campaign
};
ExecutorServices& executorServices();

// The result of checking a message against the table.
enum class CommandVerdict : uint8_t { Accepted, TooShort, UnknownCode, WrongLength, SenderRefused };
CommandVerdict checkCommand(const uint8_t* message, uint32_t length, int32_t sender);

void executeCommand(const uint8_t* message, uint32_t length, int32_t sender);

// Sees every command the executor carries out, just before its handler runs (after the table's
// checks and the recorder's hold): the command log (command_log.h). A command that a handler
// sends and runs at once is seen inside its sender's run, after it. One watcher at a time; null
// stops watching.
class CommandWatcher {
public:
    virtual ~CommandWatcher() = default;
    virtual void commandExecuted(const uint8_t* message, uint32_t length, int32_t sender) = 0;
};
void setCommandWatcher(CommandWatcher* watcher);
CommandWatcher* commandWatcher();

// Whether a command's sender may act for a side: the machine that controls it (its owner's, the
// host's for the neutral and computer sides) or the host relaying. False without a session.
bool senderActsForSide(int32_t sender, int32_t side);

}  // namespace net
