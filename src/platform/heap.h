#pragma once
// A private heap that tracks every block it hands out, so that destroying the heap
// releases whatever is still allocated. Safe to use from several threads.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

// Called before every allocation; returning true makes that allocation fail.
// Tests use it to inject out-of-memory conditions. The hook must be thread-safe.
using AllocFaultHook = bool (*)(size_t size, void* context);
void setAllocFaultHook(AllocFaultHook hook, void* context = nullptr);

class TrackedHeap {
public:
    // initialSize is reserved advisory capacity; maxSize 0 means "grows as needed".
    explicit TrackedHeap(size_t initialSize = 0, size_t maxSize = 0);
    ~TrackedHeap();  // releases every block still allocated
    TrackedHeap(const TrackedHeap&) = delete;
    TrackedHeap& operator=(const TrackedHeap&) = delete;

    void* allocate(size_t size);  // null on failure; content undefined
    void release(void* block);    // null or foreign-free safe only for blocks of this heap
    size_t compact();             // returns the largest free block the heap could now give
    size_t blockCount() const;
    size_t bytesInUse() const;
    size_t initialSize() const { return initialSize_; }

private:
    struct Block;
    mutable std::mutex lock_;
    Block* head_ = nullptr;
    size_t blocks_ = 0;
    size_t bytes_ = 0;
    size_t initialSize_;
    size_t maxSize_;
};

}  // namespace platform
