#pragma once
// The program's one private heap. Every allocation of the program's own code goes through it;
// destroying it at shut-down releases whatever is still allocated.
#include <cstddef>
#include <new>
#include <utility>

namespace core {

constexpr size_t kProgramHeapInitialSize = 2097152;

void* heapAlloc(size_t size);        // creates the heap on first use; null on failure
void* allocObject(size_t size);      // heapAlloc, and after a failure compact and try once more
void* heapAllocZeroed(size_t size);  // zero-filled; null on failure
void freeObject(void* block);        // null or a missing heap does nothing
void freeHeapString(void* buffer);
void destroyProgramHeap();           // releases everything; the next allocation makes a new heap
bool programHeapExists();
size_t programHeapBlockCount();

// Constructs an object on the program heap; null when the allocation fails.
template <typename T, typename... Args>
T* newObject(Args&&... args) {
    void* block = allocObject(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object made by newObject and returns its block to the heap.
template <typename T>
void deleteObject(T* object) {
    if (!object) return;
    object->~T();
    freeObject(object);
}

}  // namespace core
