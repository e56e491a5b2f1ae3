#pragma once
// Threads and recursive mutexes with owner tracking.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A joinable worker thread. The stack size is advisory: the system default is used.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start(std::function<void()> body, uint32_t stackSize = 0);
    void join();
    bool running() const { return worker_.joinable(); }

private:
    std::thread worker_;
};

// Re-entrant for its owner; an unlock by a thread that does not own it fails and changes nothing.
class RecursiveMutex {
public:
    void lock();
    bool tryLock();
    bool unlock();  // false when the calling thread is not the owner
    bool ownedByCaller() const;
    uint32_t depth() const;

private:
    mutable std::mutex guard_;
    std::condition_variable released_;
    std::thread::id owner_{};
    uint32_t depth_ = 0;
};

class RecursiveLock {
public:
    explicit RecursiveLock(RecursiveMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~RecursiveLock() { mutex_.unlock(); }
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

private:
    RecursiveMutex& mutex_;
};

}  // namespace platform
