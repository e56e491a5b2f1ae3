/*
 * Checks the recursive mutex, the tracked heap and the replaceable clock. The allocation hook and
 * the clock are set globally, so each test that installs one removes it again before it ends.
 */
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(RecursiveMutex, OwnerReentersAndOnlyTheOwnerReleases) {
    platform::RecursiveMutex mutex;
    mutex.lock();
    mutex.lock();
    EXPECT_EQ(mutex.depth(), 2u);
    bool otherUnlocked = true, otherGot = true;
    platform::Thread other;
    // The other thread reports through plain bools, which may be read only after the join.
    ASSERT_TRUE(other.start([&] {
        otherUnlocked = mutex.unlock();
        otherGot = mutex.tryLock();
    }));
    other.join();
    EXPECT_FALSE(otherUnlocked);
    EXPECT_FALSE(otherGot);
    EXPECT_EQ(mutex.depth(), 2u);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(mutex.unlock()) << "unlocking a free mutex fails harmlessly";

    std::atomic<bool> acquired{false};
    platform::Thread taker;
    ASSERT_TRUE(taker.start([&] {
        platform::RecursiveLock hold(mutex);
        acquired = true;
    }));
    taker.join();
    EXPECT_TRUE(acquired);
}

TEST(TrackedHeap, DestroyReleasesEverythingAndTheFaultHookFailsAllocations) {
    {
        platform::TrackedHeap heap(2097152);
        void* a = heap.allocate(100);
        // A zero-byte request still returns a block of its own: it counts among the three and adds
        // nothing to 100 + 5000.
        void* b = heap.allocate(0);
        ASSERT_TRUE(a && b);
        heap.allocate(5000);
        EXPECT_EQ(heap.blockCount(), 3u);
        EXPECT_EQ(heap.bytesInUse(), 5100u);
        heap.release(a);
        heap.release(nullptr);
        EXPECT_EQ(heap.blockCount(), 2u);
    }  // LeakSanitizer would report the two live blocks if destruction leaked them
    platform::TrackedHeap heap;
    // Static so that the lambda can count without a capture, and zeroed separately because it
    // keeps its value if the test is repeated.
    static int calls;
    calls = 0;
    platform::setAllocFaultHook([](size_t size, void*) { ++calls; return size == 64; });
    EXPECT_EQ(heap.allocate(64), nullptr);
    void* ok = heap.allocate(65);
    EXPECT_NE(ok, nullptr);
    platform::setAllocFaultHook(nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_NE(heap.allocate(64), nullptr);
}

TEST(Clock, ManualClockWrapsAndCarriesIntoTheWallClock) {
    platform::ManualClock manual(0xFFFFFFF0u, platform::WallTime{100, 990});
    platform::setClock(&manual);
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, while the wall clock carries 990 + 32 = 1022 ms into 101 s
    // and 22 ms.
    platform::sleepMs(0x20);
    EXPECT_EQ(platform::timeGetTime(), 0x10u);
    EXPECT_EQ(platform::clock().wallTime().seconds, 101);
    EXPECT_EQ(platform::clock().wallTime().millis, 22u);
    platform::setClock(nullptr);
    const uint32_t a = platform::timeGetTime();
    // Unsigned subtraction gives the elapsed time even across a wrap.
    EXPECT_LT(platform::timeGetTime() - a, 1000u);
}
