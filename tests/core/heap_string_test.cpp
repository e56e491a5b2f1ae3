/*
 * Checks when a heap-backed string takes, keeps and gives up its buffer, how the heap beneath it
 * retries, fails and is destroyed whole, and how text converts between one-byte and 16-bit
 * characters. Allocations are watched and refused through one hook: returning true refuses an
 * allocation, returning false lets it pass and merely counts it. A test that installs a hook puts
 * nullptr back afterwards, or later allocations would still pass through it.
 */
#include "core/heap_string.h"
#include "core/program_heap.h"
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <string>

using core::HeapString;

TEST(HeapString, AssignmentReusesTheBufferAndGrowsOnlyWhenNeeded) {
    // Whether a step took a new buffer is told by the heap allocations it made, not by the
    // address: an allocator may hand the block just freed straight back.
    struct Step { const char* text; int capacity; int length; bool newBuffer; };
    // The rows run in order on one string, so each depends on the capacity left by the row before.
    // "abcdef" needs 7 bytes with its NUL and finds 4, so it allocates; the null row drops the
    // buffer, so "xy" starts again at exactly 3.
    const Step steps[] = {
        {"abc", 4, 3, true}, {"a", 4, 1, false}, {"abcdef", 7, 6, true}, {"", 7, 0, false}, {nullptr, 0, 0, false},
        {"xy", 3, 2, true},
    };
    static int allocations = 0;
    platform::setAllocFaultHook([](size_t, void*) { ++allocations; return false; });
    HeapString s;
    EXPECT_EQ(s.buffer(), nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text ? step.text : "(null)");
        const char* previous = s.buffer();
        allocations = 0;
        s.assignHeapString(step.text);
        EXPECT_EQ(s.capacity(), step.capacity);
        EXPECT_EQ(s.length(), step.length);
        EXPECT_EQ(allocations, step.newBuffer ? 1 : 0);
        // The null row also allocates nothing, but it gives its buffer up, so it is left out here.
        if (!step.newBuffer && step.text) {
            EXPECT_EQ(s.buffer(), previous) << "the buffer is kept";
        }
        EXPECT_STREQ(s.c_str(), step.text ? step.text : "");
        EXPECT_EQ(s.capacity() == 0, s.buffer() == nullptr);
    }
    platform::setAllocFaultHook(nullptr);
}

TEST(HeapString, ConstructGrowFormatAndCopy) {
    HeapString none(nullptr);
    EXPECT_EQ(none.buffer(), nullptr);
    EXPECT_EQ(none.capacity(), 0);

    HeapString s("hero");
    // The 10 is added to the capacity, not set as the new one: "hero" holds 5 bytes, so 15
    // results.
    s.growHeapString(10);
    EXPECT_EQ(s.capacity(), 15);
    EXPECT_EQ(s.length(), 4);
    EXPECT_STREQ(s.c_str(), "hero");

    HeapString empty;
    empty.growHeapString(5);  // an absent buffer counts as the empty text
    EXPECT_EQ(empty.capacity(), 5);
    EXPECT_STREQ(empty.c_str(), "");

    // Formatting sizes the buffer to the result, even downwards: 7 characters and the NUL make 8,
    // below the 15 held before.
    s.formatString("%s-%03d", "Log", 7);
    EXPECT_STREQ(s.c_str(), "Log-007");
    EXPECT_EQ(s.capacity(), 8);
    s.formatString("%s", "");
    EXPECT_NE(s.buffer(), nullptr) << "an empty result keeps a one-byte buffer";
    EXPECT_EQ(s.capacity(), 1);
    EXPECT_EQ(s.length(), 0);

    const std::string huge(5000, 'x');
    s.formatString("%s", huge.c_str());
    EXPECT_EQ(s.length(), 4095) << "the work buffer bounds the result";

    HeapString copy = HeapString("abc");
    HeapString other(copy);
    EXPECT_NE(other.buffer(), copy.buffer());
    EXPECT_STREQ(other.c_str(), "abc");
    // The source lies inside the buffer being assigned to, so freeing or clearing that buffer
    // before the copy would lose the text.
    other.assignHeapString(other.c_str() + 1);  // assigning a part of itself
    EXPECT_STREQ(other.c_str(), "bc");
}

TEST(HeapString, FailedAllocationLeavesTheStringEmpty) {
    HeapString s("abc");
    // "longer text" needs 12 bytes and the buffer has 4, so the assignment must allocate and meets
    // the refusal; the old "abc" is not kept.
    platform::setAllocFaultHook([](size_t, void*) { return true; });
    s.assignHeapString("longer text");
    platform::setAllocFaultHook(nullptr);
    EXPECT_EQ(s.buffer(), nullptr);
    EXPECT_EQ(s.capacity(), 0);
    EXPECT_EQ(s.length(), 0);
}

TEST(ProgramHeap, AllocationsComeFromOneHeapThatCanBeDestroyedWhole) {
    core::freeObject(nullptr);
    void* zeroed = core::heapAllocZeroed(64);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<unsigned char*>(zeroed)[i], 0);
    EXPECT_TRUE(core::programHeapExists());

    static int failures;
    failures = 0;
    platform::setAllocFaultHook([](size_t, void*) { return ++failures == 1; });
    EXPECT_NE(core::allocObject(32), nullptr) << "one retry after a failure";
    failures = 0;
    // The third attempt would succeed, so a null result proves that two were made at most.
    platform::setAllocFaultHook([](size_t, void*) { return ++failures <= 2; });
    EXPECT_EQ(core::allocObject(32), nullptr) << "never more than one retry";
    platform::setAllocFaultHook(nullptr);

    core::destroyProgramHeap();
    EXPECT_FALSE(core::programHeapExists());
    // The block went with its heap, so the pointer dangles here and must not be touched.
    core::freeObject(zeroed);  // a missing heap does nothing
}

TEST(CodePages, ConversionsCutTerminateAndCheckArguments) {
    char16_t wide[8];
    EXPECT_EQ(core::ansiToWide(wide, "ab\x80", 8), core::kSOk);
    EXPECT_EQ(wide[2], u'\u20AC');
    EXPECT_EQ(wide[3], 0);

    wide[0] = u'x';
    EXPECT_EQ(core::ansiToWide(wide, "abc", 1), core::kEFail);
    EXPECT_EQ(wide[0], 0) << "capacity 1 writes only the terminator";
    EXPECT_EQ(core::ansiToWide(wide, "", 1), core::kSOk);
    EXPECT_EQ(core::ansiToWide(wide, "abc", 0), core::kEInvalidArg);
    EXPECT_EQ(core::ansiToWide(nullptr, "abc", 4), core::kEInvalidArg);
    EXPECT_EQ(core::ansiToWideChecked(wide, nullptr, 4), core::kEInvalidArg);

    char ansi[4];
    // Three characters and the NUL fill the buffer exactly. A character without a one-byte
    // counterpart becomes "?" and still counts as success; only cutting gives kEFail.
    EXPECT_EQ(core::wideToAnsi(ansi, u"\u20ACz\u4E00", 4), core::kSOk);
    EXPECT_STREQ(ansi, "\x80z?");
    EXPECT_EQ(core::wideToAnsi(ansi, u"abcdef", 4), core::kEFail);
    EXPECT_STREQ(ansi, "abc");
    EXPECT_EQ(core::wideToAnsiChecked(ansi, u"a", 0), core::kEInvalidArg);
}
