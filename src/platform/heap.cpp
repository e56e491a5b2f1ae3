/*
 * Puts a header in front of each malloc block and chains the headers in a doubly linked list,
 * newest first, which is how the destructor finds what was never released. One mutex guards the
 * list and its totals. The fault hook is process-wide and shared by all heaps.
 */
#include "platform/heap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace platform {
namespace {
std::atomic<AllocFaultHook> faultHook{nullptr};
std::atomic<void*> faultContext{nullptr};
}  // namespace

void setAllocFaultHook(AllocFaultHook hook, void* context) {
    // The context goes in first, so a thread that already sees the new hook also sees its context.
    faultContext.store(context);
    faultHook.store(hook);
}

// The 16-byte alignment rounds the header's size to a multiple of 16, so the address just past it
// is as aligned as the header itself.
struct alignas(16) TrackedHeap::Block {
    Block* prev;
    Block* next;
    size_t size;
    uint64_t magic;
};

namespace {
constexpr uint64_t kLiveMagic = 0x4b4c42484541504bULL;
}

TrackedHeap::TrackedHeap(size_t initialSize, size_t maxSize) : initialSize_(initialSize), maxSize_(maxSize) {}

TrackedHeap::~TrackedHeap() {
    Block* block = head_;
    while (block) {
        Block* next = block->next;
        block->magic = 0;
        std::free(block);
        block = next;
    }
    head_ = nullptr;
}

void* TrackedHeap::allocate(size_t size) {
    if (AllocFaultHook hook = faultHook.load()) {
        if (hook(size, faultContext.load())) return nullptr;
    }
    // Keeps the sums below, total plus size and header plus size, from wrapping.
    if (size > (SIZE_MAX >> 2)) return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    if (maxSize_ != 0 && bytes_ + size > maxSize_) return nullptr;
    // A request for 0 bytes still gets a block of its own, counted with size 0.
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + (size ? size : 1)));
    if (!block) return nullptr;
    block->prev = nullptr;
    block->next = head_;
    block->size = size;
    block->magic = kLiveMagic;
    if (head_) head_->prev = block;
    head_ = block;
    ++blocks_;
    bytes_ += size;
    return block + 1;
}

void TrackedHeap::release(void* pointer) {
    if (!pointer) return;
    Block* block = static_cast<Block*>(pointer) - 1;
    std::lock_guard<std::mutex> hold(lock_);
    if (block->magic != kLiveMagic) return;  // not a live block of a tracked heap
    block->magic = 0;
    if (block->prev) block->prev->next = block->next; else head_ = block->next;
    if (block->next) block->next->prev = block->prev;
    --blocks_;
    bytes_ -= block->size;
    std::free(block);
}

size_t TrackedHeap::compact() {
    std::lock_guard<std::mutex> hold(lock_);
    // The system allocator coalesces on its own; report the room left under the maximum.
    return maxSize_ ? (maxSize_ > bytes_ ? maxSize_ - bytes_ : 0) : SIZE_MAX;
}

size_t TrackedHeap::blockCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return blocks_;
}

size_t TrackedHeap::bytesInUse() const {
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
}

}  // namespace platform
