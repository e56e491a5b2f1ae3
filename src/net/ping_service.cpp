// The ping service: its two queues of fixed slots, the worker and the collection of results.
#include "net/ping_service.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace net {
namespace {

// A target with this text is neither looked up nor echoed; it simply counts as having given no
// reply.
constexpr const char* kNeverPinged = "255.255.255.255";

// Copies at most N - 1 characters, so the result always ends in a terminator: a 45-character text
// in a 40-byte field keeps its first 39. A null text leaves the field empty.
template <size_t N>
void copyText(char (&out)[N], const char* text) {
    const size_t length = text ? strnlen(text, N - 1) : 0;
    if (length) std::memcpy(out, text, length);
    out[length] = '\0';
}

// Appends a slot at the tail of a queue linked through the slots' next fields.
void appendToQueue(std::array<PingRequest, kPingSlots>& slots, int& head, int slot) {
    // The caller's record was copied whole into the slot, its next field included; a stale link
    // there would chain the queue into unrelated slots.
    slots[static_cast<size_t>(slot)].next = -1;
    if (head < 0) {
        head = slot;
        return;
    }
    int last = head;
    while (slots[static_cast<size_t>(last)].next >= 0) last = slots[static_cast<size_t>(last)].next;
    slots[static_cast<size_t>(last)].next = slot;
}

// Frees the head slot and advances the queue.
void popQueue(std::array<PingRequest, kPingSlots>& slots, int& head) {
    if (head < 0) return;
    PingRequest& entry = slots[static_cast<size_t>(head)];
    // The link must be read before the entry is reset, because the reset sets next to -1. Clearing
    // the entry also clears used, which is what makes the slot free again.
    head = entry.next;
    entry = {};
}

}  // namespace

PingService::PingService(platform::EchoService& echo, bool startWorker) : echo_(echo) {
    initialised_ = echo_.initialised();
    if (initialised_ && startWorker) worker_.start([this] { runPingWorker(); }, 8192);
}

PingService::~PingService() {
    {
        // Setting the flag under the mutex keeps the worker from checking it, missing the
        // notification and then waiting. The lock is released before the join, since the worker
        // needs the mutex to leave its loop.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    worker_.join();
}

bool PingService::queueRequest(const PingRequest& request) {
    std::lock_guard lock(mutex_);
    for (int slot = 0; slot < kPingSlots; ++slot) {
        PingRequest& entry = requests_[static_cast<size_t>(slot)];
        if (entry.used) continue;
        entry = request;
        entry.used = true;
        appendToQueue(requests_, requestHead_, slot);
        return true;
    }
    return false;
}

void PingService::setOwnAddresses(const char* first, const char* second) {
    std::lock_guard lock(mutex_);
    copyText(ownAddressA_, first);
    copyText(ownAddressB_, second);
}

std::optional<PingRequest> PingService::peekRequest() {
    std::lock_guard lock(mutex_);
    if (requestHead_ < 0) return std::nullopt;
    // The caller gets a copy, so it stays valid after popRequest has cleared the slot.
    return requests_[static_cast<size_t>(requestHead_)];
}

void PingService::popRequest() {
    std::lock_guard lock(mutex_);
    popQueue(requests_, requestHead_);
}

// A reserved slot is marked used but not yet linked, so peekResult cannot see it before
// queueResult has filled it, although the mutex is released between the two calls.
int PingService::takeResultSlot() {
    std::lock_guard lock(mutex_);
    for (int slot = 0; slot < kPingSlots; ++slot) {
        PingRequest& entry = results_[static_cast<size_t>(slot)];
        if (!entry.used) {
            entry.used = true;  // reserved until queued
            entry.next = -1;
            return slot;
        }
    }
    return -1;
}

void PingService::queueResult(int slot, const PingRequest& result) {
    if (slot < 0 || slot >= kPingSlots) return;
    std::lock_guard lock(mutex_);
    PingRequest& entry = results_[static_cast<size_t>(slot)];
    entry = result;
    entry.used = true;
    appendToQueue(results_, resultHead_, slot);
}

std::optional<PingRequest> PingService::peekResult() {
    std::lock_guard lock(mutex_);
    if (resultHead_ < 0) return std::nullopt;
    return results_[static_cast<size_t>(resultHead_)];
}

void PingService::popResult() {
    std::lock_guard lock(mutex_);
    popQueue(results_, resultHead_);
}

void PingService::copyOwnAddress(const char* text, char* out, size_t size) {
    std::lock_guard lock(mutex_);
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s", text);  // cut to fit, always terminated
}

// Only the array's address is passed here; its characters are read inside copyOwnAddress, under
// the mutex that setOwnAddresses also takes.
void PingService::pingHostTextA(char* out, size_t size) { copyOwnAddress(ownAddressA_, out, size); }

void PingService::pingHostTextB(char* out, size_t size) { copyOwnAddress(ownAddressB_, out, size); }

void PingService::postResult(const PingRequest& request, bool reply, uint32_t roundTripMs) {
    const int slot = takeResultSlot();
    if (slot < 0) return;  // no free result slot: the outcome is lost
    PingRequest result = request;
    result.reply = reply;
    result.roundTripMs = reply ? roundTripMs : 0;
    queueResult(slot, result);
}

void PingService::runPingWorkerPass() {
    const std::optional<PingRequest> taken = peekRequest();
    if (!taken) return;
    // The slot is freed before the lookup and the echo, which run without the mutex, so other
    // threads can go on queueing meanwhile.
    popRequest();
    const PingRequest& request = *taken;
    char ownA[40];
    char ownB[40];
    pingHostTextA(ownA, sizeof ownA);
    pingHostTextB(ownB, sizeof ownB);
    // The length is bounded by the field, so an address that fills it without a terminator is
    // still read correctly.
    const std::string first(request.firstAddress, strnlen(request.firstAddress, sizeof request.firstAddress));
    const std::string second(request.secondAddress, strnlen(request.secondAddress, sizeof request.secondAddress));
    // A target behind this machine's own outer address is tried on its inner address first.
    bool onSecond = second != ownB;
    std::string current = onSecond ? second : first;
    while (!current.empty()) {
        bool reply = false;
        uint32_t roundTrip = 0;
        if (!platform::equalsNoCase(current.c_str(), kNeverPinged)) {
            if (const std::optional<uint32_t> address = echo_.lookup(current)) {
                const platform::EchoOutcome outcome = echo_.echo(*address, kPingTimeoutMs);
                reply = outcome.reply;
                roundTrip = outcome.roundTripMs;
            }
        }
        // A failure on the first address falls through to the second; a reply, or any outcome on
        // the second, ends the pass with one result.
        if (reply || onSecond) {
            postResult(request, reply, roundTrip);
            return;
        }
        onSecond = true;
        current = second;
    }
}

void PingService::runPingWorker() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The wait releases the mutex. queueRequest does not signal, so a new request is noticed
        // when the poll interval runs out; only stopping wakes the worker early.
        stopSignal_.wait_for(lock, std::chrono::milliseconds(kPingPollMs), [this] { return stop_; });
        if (stop_) break;
        // The pass locks the same non-recursive mutex in its own steps, so holding it here would
        // deadlock.
        lock.unlock();
        runPingWorkerPass();
        lock.lock();
    }
}

void PingService::collectPingResults(uint32_t now) {
    // The signed difference survives the clock's wrap: with now 1050 and the next collection at
    // 1100 it is -50 and the call returns. Zero means nothing has been scheduled yet, so the first
    // call always collects.
    if (static_cast<int32_t>(now - nextCollect_) < 0 && nextCollect_ != 0) return;
    nextCollect_ = now + kPingCollectMs;
    while (const std::optional<PingRequest> result = peekResult()) {
        // Popped before the callback, which runs without the mutex and may therefore queue a new
        // request. The userText it receives points into this local copy and is valid only during
        // the call.
        popResult();
        if (result->callback) {
            result->callback(result->reply, result->roundTripMs, result->user1, result->user2, result->userText);
        }
    }
}

PingService* getPingService() {
    static PingService service(platform::echoService());
    return &service;
}

void collectPingResults(uint32_t now) { getPingService()->collectPingResults(now); }

}  // namespace net
