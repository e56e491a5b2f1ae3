// Interim network session, object-id mutex and ping service.
#include "net/net_session.h"

#include "app/program_heap.h"
#include "platform/threads.h"

namespace net {
namespace {
platform::RecursiveMutex* objectIdMutex = nullptr;
}

class PingService {};

void executeCommand(const uint8_t*, uint32_t, int32_t) {}

int NetSession::getLobbyConnectSettings(uint8_t*) { return -1; }

void NetSession::pumpSession(CommandExecutor, int) { ++pumps_; }

NetSession* constructNetSession(const void*) { return app::newObject<NetSession>(); }

void destroyNetSession(NetSession* session) { app::deleteObject(session); }

void createObjectIdMutex() {
    if (!objectIdMutex) objectIdMutex = new platform::RecursiveMutex();
}

void releaseObjectIdMutex() {
    if (objectIdMutex) objectIdMutex->unlock();  // releasing a mutex not held fails harmlessly
}

bool objectIdMutexCreated() { return objectIdMutex != nullptr; }

PingService* getPingService() {
    static PingService* service = app::newObject<PingService>();
    return service;
}

void collectPingResults(uint32_t) {}

}  // namespace net
