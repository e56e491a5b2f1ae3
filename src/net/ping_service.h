#pragma once
// The ping service: a worker thread resolves a target's address and sends one ICMP echo, and
// the main thread later hands the outcome to the request's callback. Requests and results live
// in two queues of 48 fixed slots, guarded by one mutex; the worker polls its queue every 50 ms.
// Nothing in the program queues a request: the service is created by the first idle step, its
// worker polls (where echo is permitted) and no callback runs.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/host_lookup.h"
#include "platform/threads.h"

namespace net {

constexpr int kPingSlots = 48;
constexpr uint32_t kPingPollMs = 50;
constexpr uint32_t kPingCollectMs = 100;
constexpr uint32_t kPingTimeoutMs = 2000;

using PingCallback = void (*)(bool reply, uint32_t roundTripMs, int32_t user1, int32_t user2, const char* userText);

struct PingRequest {
    bool used = false;
    bool reply = false;
    char firstAddress[32] = {};   // tried first when the target is behind this machine's own outer address
    char secondAddress[34] = {};
    PingCallback callback = nullptr;
    int32_t user1 = 0;
    int32_t user2 = 0;
    char userText[64] = {};
    uint32_t roundTripMs = 0;
    int next = -1;  // the next slot of its queue
};

class PingService {
public:
    // The service over an echo service; the worker starts only when echo is permitted and
    // startWorker is set.
    explicit PingService(platform::EchoService& echo, bool startWorker = true);
    ~PingService();
    PingService(const PingService&) = delete;
    PingService& operator=(const PingService&) = delete;

    bool initialised() const { return initialised_; }
    bool workerRunning() const { return worker_.running(); }

    // Puts a request into a free slot (false when all 48 are taken). Nothing in the program calls it.
    bool queueRequest(const PingRequest& request);
    // Sets this machine's two own-address texts (the second is compared with a target's second address).
    void setOwnAddresses(const char* first, const char* second);

    // One pass of the worker without its wait: takes the oldest request and posts at most one result.
    void runPingWorkerPass();
    // Main thread: at most every 100 ms, every waiting result to its callback, oldest first.
    void collectPingResults(uint32_t now);

    std::optional<PingRequest> peekRequest();
    void popRequest();
    int takeResultSlot();
    void queueResult(int slot, const PingRequest& result);
    std::optional<PingRequest> peekResult();
    void popResult();
    void pingHostTextA(char* out, size_t size);
    void pingHostTextB(char* out, size_t size);

private:
    void runPingWorker();
    void postResult(const PingRequest& request, bool reply, uint32_t roundTripMs);
    void copyOwnAddress(const char* text, char* out, size_t size);

    platform::EchoService& echo_;
    bool initialised_ = false;
    uint32_t nextCollect_ = 0;
    std::array<PingRequest, kPingSlots> requests_{};
    std::array<PingRequest, kPingSlots> results_{};
    int requestHead_ = -1;
    int resultHead_ = -1;
    std::mutex mutex_;
    char ownAddressA_[40] = {};
    char ownAddressB_[40] = {};
    std::condition_variable stopSignal_;
    bool stop_ = false;
    platform::Thread worker_;
};

// The program's service, created on first use over the system's echo; none if it cannot be made.
PingService* getPingService();
void collectPingResults(uint32_t now);

}  // namespace net
