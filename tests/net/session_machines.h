#pragma once
// Several machines, each a network session over its own peer, in one test process. Each machine
// logs what reaches its executor (with the sender's id and whether the code table accepts it) and
// hands it on to the game's executor, which answers the player-list query (code 10) on the host.
// The machine being pumped is the one whose log a delivered command goes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/clock.h"

namespace nettest {

struct Executed {
    uint16_t code;
    int32_t sender;
    std::vector<uint8_t> payload;
    bool accepted;  // the executor's checks let it through
};

struct Machine {
    explicit Machine(std::string playerName) : name(std::move(playerName)) {}
    std::string name;
    net::NetSession session;
    std::vector<Executed> executed;
    std::vector<net::FoundSessionInfo> found;
    std::vector<bool> refreshed;

    // The session's slots as player ids.
    std::vector<int32_t> slots() const {
        std::vector<int32_t> ids;
        for (int slot = 0; slot < session.sessionSlotCount(); ++slot) ids.push_back(session.playerIdBySlot(slot));
        return ids;
    }
    std::vector<Executed> executedCode(uint16_t code) const {
        std::vector<Executed> out;
        std::copy_if(executed.begin(), executed.end(), std::back_inserter(out), [&](const Executed& e) { return e.code == code; });
        return out;
    }
};

inline Machine*& pumpingMachine() {
    static Machine* machine = nullptr;
    return machine;
}

inline void machineExecutor(const uint8_t* message, uint32_t length, int32_t sender) {
    Machine* machine = pumpingMachine();
    if (!machine || length < 2) return;
    const bool accepted = net::checkCommand(message, length, sender) == net::CommandVerdict::Accepted;
    machine->executed.push_back(
        {net::commandCode(message), sender, std::vector<uint8_t>(message + 2, message + length), accepted});
    net::executeCommand(message, length, sender);
}

// Runs f as the given machine (restoring the machine pumped before).
template <typename F>
void asMachine(Machine& machine, F f) {
    Machine* before = pumpingMachine();
    pumpingMachine() = &machine;
    f();
    pumpingMachine() = before;
}

inline void pumpMachine(Machine& machine) {
    asMachine(machine, [&] { machine.session.pumpSession(&machineExecutor, 0); });
}

// The 520-byte session settings: connection kind, then the host name to search.
inline std::vector<uint8_t> sessionSettings(int32_t connectionKind, const std::string& hostName) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter writer(bytes);
    writer.i32(connectionKind);
    writer.u32(static_cast<uint32_t>(hostName.size()));
    writer.text(hostName, net::kHostNameBytes);
    return bytes;
}

// Sends a numbered command 310 (payload: the number, then 0xAB).
inline void sendNumbered(Machine& machine, uint32_t number, bool guaranteed) {
    const uint8_t payload[5] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24), 0xAB};
    asMachine(machine, [&] {
        machine.session.sendCommand(net::kDestinationAll, 310, payload, 5, &machineExecutor, guaranteed, 0, 0, false,
                                    false);
    });
}

// The numbers of the 310 commands a machine ran from one sender, in order.
inline std::vector<uint32_t> numbersFrom(const Machine& machine, int32_t sender) {
    std::vector<uint32_t> numbers;
    for (const Executed& e : machine.executed)
        if (e.code == 310 && e.sender == sender && e.payload.size() == 5)
            numbers.push_back(platform::ByteReader(e.payload.data(), 4).u32());
    return numbers;
}

}  // namespace nettest
