#pragma once
// A network session over ENet on loopback as two players' programs open it: the host hosts on a
// free port, the guest finds the host there and joins. The caller pumps its own program while it
// waits (`PumpUntil(done, limit)` runs the program until done() or the limit and says which).
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/command_executor.h"
#include "net/net_session.h"
#include "platform/byte_io.h"

namespace testsupport {

// Runs a program's step until done() or the limit, with a millisecond between steps (the other
// program gets its turn); whether done.
template <typename Step, typename Done>
bool stepUntil(Step step, Done done, std::chrono::steady_clock::duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The session settings of a TCP/IP game with the host's name (empty on the host).
inline std::vector<uint8_t> loopbackSettings(const std::string& hostName) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter writer(bytes);
    writer.i32(3);  // TCP/IP
    writer.u32(static_cast<uint32_t>(hostName.size()));
    writer.text(hostName, net::kHostNameBytes);
    return bytes;
}

// Hosts a game for `players`; the port it listens on, 0 when hosting failed.
inline uint16_t hostLoopbackGame(net::NetSession& session, int players) {
    session.getTransport().setSessionPort(0);
    const std::vector<uint8_t> settings = loopbackSettings("");
    session.initNetSession(settings.data(), false);
    session.setLocalPlayerName("Host");
    if (session.hostSession("Game", players, &net::executeCommand) != -1) return 0;
    return session.getTransport().hostedPort();
}

// Finds the host on `port` and joins it, trying again until the limit; true once joined.
template <typename PumpUntil>
bool joinLoopbackGame(net::NetSession& session, uint16_t port, std::chrono::seconds limit, PumpUntil pumpUntil) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::vector<uint8_t> settings = loopbackSettings("127.0.0.1");
    while (std::chrono::steady_clock::now() < end) {
        session.getTransport().setSessionPort(port);
        session.initNetSession(settings.data(), false);
        session.setLocalPlayerName("Guest");
        bool found = false;
        net::FoundSessionInfo info;
        session.enumerateSessions([&](const net::FoundSessionInfo& i, bool) {
            info = i;
            found = true;
        });
        if (!pumpUntil([&] { return found; }, std::chrono::seconds(10))) continue;
        session.stopHostEnumeration();
        if (session.joinSession("", info.instance) == -1) return true;
        session.resetNetSession();
    }
    return false;
}

}  // namespace testsupport
