#pragma once
// The network session as the shell uses it.
//
// Interim: until the network session is built, the session is a local one that is never
// lobby-launched; pumping it sends nothing and delivers nothing.
#include <cstdint>

namespace net {

// The one executor through which every game command runs.
using CommandExecutor = void (*)(const uint8_t* message, uint32_t length, int32_t sender);
void executeCommand(const uint8_t* message, uint32_t length, int32_t sender);

class NetSession {
public:
    bool sessionStarted() const { return false; }
    int stopHostEnumeration() { return 0; }
    bool gameLaunched() const { return false; }
    bool launchedFromLobby() const { return false; }
    // Fills the 52-byte connection record of a lobby launch; -1 without a lobby connection.
    int getLobbyConnectSettings(uint8_t* record);
    int initLobbyClient() { return 0; }
    void pumpSession(CommandExecutor executor, int flag);
    int pumps() const { return pumps_; }

private:
    int pumps_ = 0;
};

NetSession* constructNetSession(const void* applicationGuid);  // on the program heap
void destroyNetSession(NetSession* session);

void createObjectIdMutex();
void releaseObjectIdMutex();
bool objectIdMutexCreated();

class PingService;
// The ping service, created on first use; null when that fails.
PingService* getPingService();
void collectPingResults(uint32_t now);

}  // namespace net
