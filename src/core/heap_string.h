#pragma once
// A small string on the program heap, and the text copy and code page helpers.
#include <cstddef>
#include <cstdint>

namespace core {

class HeapString {
public:
    HeapString() = default;
    explicit HeapString(const char* text) { constructHeapString(text); }
    HeapString(const HeapString& other) { constructHeapString(other.buffer_); }
    HeapString(HeapString&& other) noexcept;
    HeapString& operator=(const HeapString& other);
    HeapString& operator=(HeapString&& other) noexcept;
    virtual ~HeapString() { destroyHeapString(); }

    void constructHeapString(const char* text);
    void assignHeapString(const char* text);
    void growHeapString(int32_t extra);
    // Formats with printf rules (the work buffer holds 4095 characters). The format must be the
    // program's own; texts from data files go through formatText first.
    void formatString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void destroyHeapString();

    const char* buffer() const { return buffer_; }
    char* mutableBuffer() { return buffer_; }
    const char* c_str() const { return buffer_ ? buffer_ : ""; }
    int32_t capacity() const { return capacity_; }
    int32_t length() const { return length_; }
    bool empty() const { return length_ == 0; }

    // Objects made on the program heap are released through this.
    static void deleteHeapString(HeapString* string);

private:
    void replaceBuffer(const char* text, int32_t n);
    char* buffer_ = nullptr;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
};

// Copies a NUL-terminated text; returns its length + 1.
size_t copyString(const char* source, char* target);
size_t copyStringSized(char* target, const char* source);

// Result codes of the code page conversions.
constexpr int32_t kSOk = 0;
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);

// Windows-1252 text to UTF-16 in a target of capacity characters, and back (capacity in bytes).
// The last element of the target is always 0, so an over-long text is cut (and reported as a
// failed conversion).
int32_t ansiToWide(char16_t* target, const char* source, int capacity);
int32_t wideToAnsi(char* target, const char16_t* source, int capacity);
int32_t ansiToWideChecked(char16_t* target, const char* source, int capacity);
int32_t wideToAnsiChecked(char* target, const char16_t* source, int capacity);

}  // namespace core
