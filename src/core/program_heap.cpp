/*
 * Hands out and takes back blocks of one shared heap that comes into being with the first
 * allocation. Allocation goes through heapOrCreate, while releasing and counting merely load the
 * pointer and so do not create a heap.
 */
#include "core/program_heap.h"

#include "platform/heap.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace core {
namespace {

std::mutex creationLock;
std::atomic<platform::TrackedHeap*> programHeap{nullptr};

platform::TrackedHeap* heapOrCreate() {
    platform::TrackedHeap* heap = programHeap.load(std::memory_order_acquire);
    if (heap) return heap;
    std::lock_guard<std::mutex> hold(creationLock);
    // Another thread may have created the heap while this one waited for the lock, so the pointer
    // is read again. The release store pairs with the acquire load above.
    heap = programHeap.load(std::memory_order_relaxed);
    if (!heap) {
        heap = new (std::nothrow) platform::TrackedHeap(kProgramHeapInitialSize, 0);
        programHeap.store(heap, std::memory_order_release);
    }
    return heap;
}

}  // namespace

void* heapAlloc(size_t size) {
    platform::TrackedHeap* heap = heapOrCreate();
    return heap ? heap->allocate(size) : nullptr;
}

void* allocObject(size_t size) {
    if (void* block = heapAlloc(size)) return block;
    if (platform::TrackedHeap* heap = programHeap.load()) heap->compact();
    return heapAlloc(size);
}

void* heapAllocZeroed(size_t size) {
    void* block = heapAlloc(size);
    if (block) std::memset(block, 0, size);
    return block;
}

void freeObject(void* block) {
    if (!block) return;
    if (platform::TrackedHeap* heap = programHeap.load()) heap->release(block);
}

void freeHeapString(void* buffer) { freeObject(buffer); }

// Other threads must have stopped using the heap, since the lock does not hold back allocations
// that already have the pointer.
void destroyProgramHeap() {
    std::lock_guard<std::mutex> hold(creationLock);
    delete programHeap.exchange(nullptr);
}

bool programHeapExists() { return programHeap.load() != nullptr; }

size_t programHeapBlockCount() {
    platform::TrackedHeap* heap = programHeap.load();
    return heap ? heap->blockCount() : 0;
}

}  // namespace core
