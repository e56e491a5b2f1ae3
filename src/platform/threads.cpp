/*
 * Wraps std::thread so that a failed start returns false and destruction waits for the body, and
 * builds a re-entrant mutex from an owner id and a depth. The inner mutex guards just those two
 * fields and is not held while the recursive lock is owned.
 */
#include "platform/threads.h"

namespace platform {

Thread::~Thread() { join(); }

bool Thread::start(std::function<void()> body, uint32_t /*stackSize*/) {
    // A finished body still leaves the thread joinable, so join() must come before another start.
    if (worker_.joinable() || !body) return false;
    try {
        worker_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::join() {
    if (worker_.joinable()) worker_.join();
}

void RecursiveMutex::lock() {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(guard_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return;
    }
    // Waiting gives up guard_, without which the owner could not enter unlock().
    released_.wait(hold, [this] { return depth_ == 0; });
    owner_ = self;
    depth_ = 1;
}

bool RecursiveMutex::tryLock() {
    const auto self = std::this_thread::get_id();
    std::lock_guard<std::mutex> hold(guard_);
    if (depth_ > 0 && owner_ != self) return false;
    owner_ = self;
    ++depth_;
    return true;
}

bool RecursiveMutex::unlock() {
    std::unique_lock<std::mutex> hold(guard_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
        owner_ = std::thread::id{};
        // Released before notifying, so the woken thread does not block on guard_.
        hold.unlock();
        released_.notify_one();
    }
    return true;
}

bool RecursiveMutex::ownedByCaller() const {
    std::lock_guard<std::mutex> hold(guard_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

uint32_t RecursiveMutex::depth() const {
    std::lock_guard<std::mutex> hold(guard_);
    return depth_;
}

}  // namespace platform
