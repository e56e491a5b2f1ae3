// The network session: set-up, the send function, delivery and the pump; the object-id mutex.
// Interim parts are marked.
#include "net/net_session.h"

#include <cstring>

#include "app/program_heap.h"
#include "net/local_session.h"
#include "net/send_batcher.h"
#include "platform/byte_io.h"
#include "platform/threads.h"

namespace net {
namespace {
platform::RecursiveMutex* objectIdMutex = nullptr;
NetSession* active = nullptr;
}  // namespace

NetSession::NetSession() {
    active = this;
    transport_.batcher().setLaunchFlag(&gameLaunched_);
}

NetSession::~NetSession() {
    if (active == this) active = nullptr;
}

NetSession* activeSession() { return active; }

void NetSession::installCallbacks() {
    transport_.setReceiveCallback(
        [this](const uint8_t* bytes, uint32_t length, int32_t sender) { deliverMessage(bytes, length, sender); });
}

void NetSession::resetNetSession() {
    sessionCount_ = 0;
    localSlot_ = -1;
    closeRequested_ = false;
    gameLaunched_ = false;
    sessionStarted_ = false;
    installCallbacks();
}

int NetSession::initNetSession(const uint8_t* settings, bool local) {
    active = this;
    resetNetSession();
    if (settings) std::memcpy(settings_.data(), settings, settings_.size());
    if (local) {
        openLocalSession(transport_);
        sessionCount_ = 1;
        slotTable_[0] = 0;
        localSlot_ = 0;
        hostSlot_ = 0;
    }
    return 0;
}

int NetSession::getLobbyConnectSettings(uint8_t*) { return -1; }

int32_t NetSession::playerIdBySlot(int slot) const {
    if (slot < 0 || slot >= sessionCount_ || slot >= static_cast<int>(slotTable_.size())) return 0;
    return transport_.playerIdOfSlot(slotTable_[static_cast<size_t>(slot)]);
}

int NetSession::sendCommand(int32_t destination, uint16_t code, const void* payload, uint32_t length,
                            CommandExecutor executor, bool guaranteed, int32_t, int32_t, bool urgent,
                            bool executeLocally) {
    uint8_t message[kMaxCommandBytes];
    const uint32_t messageLength = buildCommand(code, payload, length, message);
    if (messageLength == 0) return 0;  // a payload longer than a command holds is refused
    currentExecutor() = executor;
    NetTransport& transport = transport_;
    const int32_t self = transport.localPlayerId();
    if (transport.localOnly()) {
        deliverMessage(message, messageLength, self);
        return 0;
    }
    int index = -1;
    if (destination == kDestinationHost) {
        if (transport.isHost()) {
            deliverMessage(message, messageLength, self);
            transport.pumpTransport(false);
            return 0;
        }
        index = transport.hostPlayerIndex();
    } else if (destination != kDestinationAll) {
        index = transport.slotOfPlayerId(destination);
    }
    // A command for a player who is not (or no longer) in the table goes to nobody.
    const bool addressed = destination == kDestinationAll || index >= 0;
    if (addressed && transport.transportPlayerCount() > 1) {
        transport.queueSend(message, messageLength, index, false, urgent, guaranteed);
        if (urgent) transport.pumpTransport(false);
    }
    if (executeLocally) deliverMessage(message, messageLength, self);
    transport.pumpTransport(false);
    return 0;
}

bool NetSession::deliverMessage(const uint8_t* message, uint32_t length, int32_t sender) {
    if (!message || length < kCommandHeadBytes) return true;
    const uint16_t code = commandCode(message);
    if (code == kBatchCode) {
        unpackCommandBatch(message, length, sender);
        return true;
    }
    if (code == kPlayerListCode && sender != 0 && sender == hostPlayerId()) {
        applyPlayerList(message + kCommandHeadBytes, length - kCommandHeadBytes);
    }
    if (CommandExecutor executor = currentExecutor()) executor(message, length, sender);
    return true;
}

void NetSession::applyPlayerList(const uint8_t* ids, uint32_t length) {
    constexpr uint32_t kIdBytes = 32;
    if (closeRequested_ || !ids || length < kIdBytes + 2) return;
    platform::ByteReader list(ids, length);
    list.skip(kIdBytes);
    const int16_t count = list.i16();
    if (count > static_cast<int16_t>(slotTable_.size())) return;  // more ids than the list holds
    sessionCount_ = count > 0 ? count : 0;
    platform::ByteReader idReader(ids, kIdBytes);
    for (int i = 0; i < count; ++i) {
        const int32_t id = idReader.i32();
        const int index = transport_.slotOfPlayerId(id);
        if (index < 0) continue;
        slotTable_[static_cast<size_t>(i)] = static_cast<int16_t>(index);
        if (index == transport_.hostPlayerIndex()) hostSlot_ = i;
        if (index == transport_.localPlayerIndex()) localSlot_ = i;
    }
}

void NetSession::pumpSession(CommandExecutor executor, int force) {
    ++pumps_;
    const bool outer = nesting_ == 0;
    if (closeRequested_ && outer) {
        closeRequested_ = false;
        transport_.pumpTransport(true);
        scheduleTransportReset();
        stopHostEnumeration();
        return;
    }
    ++nesting_;
    currentExecutor() = executor;
    if (nesting_ == 1 || force) transport_.pumpTransport(outer);
    --nesting_;
}

NetSession* constructNetSession(const void*) { return app::newObject<NetSession>(); }

void destroyNetSession(NetSession* session) { app::deleteObject(session); }

void createObjectIdMutex() {
    if (!objectIdMutex) objectIdMutex = new platform::RecursiveMutex();
}

void releaseObjectIdMutex() {
    if (objectIdMutex) objectIdMutex->unlock();  // releasing a mutex not held fails harmlessly
}

bool objectIdMutexCreated() { return objectIdMutex != nullptr; }

// Interim: the ping worker and its requests come with the network transport.
class PingService {};

PingService* getPingService() {
    static PingService* service = app::newObject<PingService>();
    return service;
}

void collectPingResults(uint32_t) {}

}  // namespace net
