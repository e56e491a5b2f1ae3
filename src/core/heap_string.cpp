/*
 * Manages terminated text in blocks of the program heap and converts text between Windows-1252 and
 * 16-bit characters in buffers of the caller. Assignment reuses a buffer that is large enough;
 * otherwise the old block is freed before a new one is requested, so a failed allocation leaves
 * the string empty. A null buffer with zero capacity and length is that empty state. The
 * converters are independent of the class and report their result as a status code.
 */
#include "core/heap_string.h"

#include "core/program_heap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace core {

// The source is reset to the empty state so that the block never has two owners.
HeapString::HeapString(HeapString&& other) noexcept
    : buffer_(other.buffer_), capacity_(other.capacity_), length_(other.length_) {
    other.buffer_ = nullptr;
    other.capacity_ = 0;
    other.length_ = 0;
}

HeapString& HeapString::operator=(const HeapString& other) {
    if (this != &other) assignHeapString(other.buffer_);
    return *this;
}

HeapString& HeapString::operator=(HeapString&& other) noexcept {
    // Without this test a self-move would free the very buffer it is about to take over.
    if (this != &other) {
        destroyHeapString();
        buffer_ = other.buffer_;
        capacity_ = other.capacity_;
        length_ = other.length_;
        other.buffer_ = nullptr;
        other.capacity_ = 0;
        other.length_ = 0;
    }
    return *this;
}

// n counts the terminator and is at least 1. Only n - 1 characters are copied, as the zeroed block
// already supplies the terminator. The old buffer is freed first, so text must not point into it.
void HeapString::replaceBuffer(const char* text, int32_t n) {
    destroyHeapString();
    auto* fresh = static_cast<char*>(heapAllocZeroed(static_cast<size_t>(n)));
    if (!fresh) return;  // stays empty with no buffer
    std::memcpy(fresh, text, static_cast<size_t>(n - 1));
    buffer_ = fresh;
    capacity_ = n;
    length_ = n - 1;
}

// Overwrites the fields without freeing anything, so it is meant for an object that owns no buffer
// yet.
void HeapString::constructHeapString(const char* text) {
    buffer_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    if (!text) return;
    const size_t length = std::strlen(text);
    if (length >= INT32_MAX) return;
    replaceBuffer(text, static_cast<int32_t>(length + 1));
}

void HeapString::assignHeapString(const char* text) {
    if (!text) {
        destroyHeapString();
        return;
    }
    const size_t length = std::strlen(text);
    if (length >= INT32_MAX) return;
    const int32_t n = static_cast<int32_t>(length + 1);
    if (capacity_ > 0 && n <= capacity_ && buffer_) {
        // memmove, because text may be a part of this same buffer, such as its own tail.
        std::memmove(buffer_, text, static_cast<size_t>(n));  // a buffer never shrinks
        length_ = n - 1;
        return;
    }
    // replaceBuffer would free this text before copying it, so the string is left as it is.
    if (text >= buffer_ && buffer_ && text < buffer_ + capacity_) return;  // cannot grow from itself
    replaceBuffer(text, n);
}

// Adds extra bytes of capacity and keeps the text and its length. If the allocation fails, the old
// text is lost too and the string becomes empty.
void HeapString::growHeapString(int32_t extra) {
    if (extra <= 0 || capacity_ > INT32_MAX - extra) return;
    const int32_t capacity = capacity_ + extra;
    auto* fresh = static_cast<char*>(heapAllocZeroed(static_cast<size_t>(capacity)));
    if (!fresh) {
        destroyHeapString();
        return;
    }
    // The terminator is not copied: extra is at least 1, so a zero byte of the new block follows
    // the text.
    if (buffer_) std::memcpy(fresh, buffer_, static_cast<size_t>(length_));
    const int32_t length = buffer_ ? length_ : 0;
    freeHeapString(buffer_);
    buffer_ = fresh;
    capacity_ = capacity;
    length_ = length;
}

void HeapString::formatString(const char* format, ...) {
    char work[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(work, sizeof work, format ? format : "", args);
    va_end(args);
    if (n < 0) n = 0;
    // vsnprintf returns the length the full text would have had: a result of 5000 is reduced to
    // the 4095 characters that work holds.
    if (n > static_cast<int>(sizeof work) - 1) n = static_cast<int>(sizeof work) - 1;
    work[n] = '\0';
    // The old buffer is freed only now, after formatting, so the arguments may point into this
    // string.
    replaceBuffer(work, n + 1);
}

void HeapString::destroyHeapString() {
    if (capacity_ != 0 && buffer_) freeHeapString(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

void HeapString::deleteHeapString(HeapString* string) { deleteObject(string); }

// Returns the bytes written including the terminator, so "abc" gives 4. Overlapping source and
// target are allowed; the target's size is not checked.
size_t copyString(const char* source, char* target) {
    const size_t n = std::strlen(source) + 1;
    std::memmove(target, source, n);
    return n;
}

size_t copyStringSized(char* target, const char* source) { return copyString(source, target); }

namespace {

// Windows-1252 characters 0x80-0x9F; the five unassigned ones map to themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte 0x80 becomes 0x20AC; bytes outside 0x80-0x9F keep their value.
char16_t toWide(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHighControls[c - 0x80] : c; }

// The reverse search through the same table; a character without a Windows-1252 byte becomes '?'.
char toAnsi(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

// Converts character by character into a target of capacity elements whose last element is
// always 0; a text that does not fit is cut and reported as a failed conversion.
template <typename Out, typename In, typename Map>
int32_t convertText(Out* target, const In* source, int capacity, Map map) {
    if (!target || !source || capacity < 1) return kEInvalidArg;
    int i = 0;
    for (; i < capacity && source[i]; ++i) target[i] = map(source[i]);
    // With capacity 4, "abc" stops at i = 3 and fits; "abcd" reaches i = 4, so its last character
    // is overwritten by the terminator and kEFail is returned with "abc" in the target.
    const bool fits = i < capacity;
    target[fits ? i : capacity - 1] = 0;
    target[capacity - 1] = 0;
    return fits ? kSOk : kEFail;
}

int32_t ansiToWide(char16_t* target, const char* source, int capacity) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // miss the table.
    return convertText(target, source, capacity, [](char c) { return toWide(static_cast<unsigned char>(c)); });
}

int32_t wideToAnsi(char* target, const char16_t* source, int capacity) {
    return convertText(target, source, capacity, toAnsi);
}

int32_t ansiToWideChecked(char16_t* target, const char* source, int capacity) {
    if (!target || !source || capacity < 1) return kEInvalidArg;
    return ansiToWide(target, source, capacity);
}

int32_t wideToAnsiChecked(char* target, const char16_t* source, int capacity) {
    if (!target || !source || capacity < 1) return kEInvalidArg;
    return wideToAnsi(target, source, capacity);
}

}  // namespace core
