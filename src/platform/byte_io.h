#pragma once
// Little-endian records in memory. ByteReader reads over a byte span with a sticky failure
// flag: a read past the end answers 0 (zeroed bytes, an empty text) and marks the reader failed,
// so a record codec reads every field and checks failed() once at the end. ByteWriter appends
// to a byte vector.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
    }
    uint32_t u32() {
        const uint8_t* p = take(4);
        return p ? static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24
                 : 0;
    }
    uint64_t u64() {
        const uint64_t low = u32();
        const uint64_t high = u32();
        return failed_ ? 0 : low | high << 32;
    }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // Reads a text field of `size` bytes into out (size bytes): cut at the first NUL and always
    // terminated, so the last byte of out is 0 even when the field holds none.
    void text(char* out, size_t size) {
        if (size == 0) return;
        const uint8_t* p = take(size);
        if (!p) {
            std::memset(out, 0, size);
            return;
        }
        const void* nul = std::memchr(p, 0, size);
        const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : size - 1;
        std::memcpy(out, p, length);
        std::memset(out + length, 0, size - length);
    }
    // The same field as a string (without the terminator).
    std::string text(size_t size) {
        const uint8_t* p = take(size);
        if (!p || size == 0) return {};
        const void* nul = std::memchr(p, 0, size);
        return std::string(reinterpret_cast<const char*>(p),
                           nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : size - 1);
    }

    // Copies count raw bytes (zeros after a failure).
    void bytes(void* out, size_t count) {
        const uint8_t* p = take(count);
        if (count == 0) return;
        if (p) std::memcpy(out, p, count);
        else std::memset(out, 0, count);
    }
    void skip(size_t count) { take(count); }

    size_t position() const { return position_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - position_; }
    bool failed() const { return failed_; }
    bool ok() const { return !failed_; }

private:
    // The next count bytes, or null (and the failure flag set) when they are not all there.
    const uint8_t* take(size_t count) {
        if (failed_ || count > size_ - position_) {
            failed_ = true;
            position_ = size_;
            return nullptr;
        }
        const uint8_t* p = data_ + position_;
        position_ += count;
        return p;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void u8(uint8_t value) { out_.push_back(value); }
    void u16(uint16_t value) {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        out_.insert(out_.end(), b, b + 2);
    }
    void u32(uint32_t value) {
        uint8_t b[4];
        store32(b, value);
        out_.insert(out_.end(), b, b + 4);
    }
    void u64(uint64_t value) {
        u32(static_cast<uint32_t>(value));
        u32(static_cast<uint32_t>(value >> 32));
    }
    void i8(int8_t value) { u8(static_cast<uint8_t>(value)); }
    void i16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }

    // Writes a text field of exactly `size` bytes: the text cut to size - 1 characters (and at
    // its first NUL), then NUL padding.
    void text(std::string_view value, size_t size) {
        if (size == 0) return;
        const size_t nul = value.find('\0');
        if (nul != std::string_view::npos) value = value.substr(0, nul);
        const size_t length = value.size() < size ? value.size() : size - 1;
        out_.insert(out_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
        out_.insert(out_.end(), size - length, 0);
    }
    void text(const char* value, size_t size) {
        text(value ? std::string_view(value, strnlen(value, size)) : std::string_view(), size);
    }
    void bytes(const void* data, size_t count) {
        if (count == 0) return;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + count);
    }
    void zeros(size_t count) { out_.insert(out_.end(), count, 0); }

    // Overwrites the 32-bit value at an offset already written; false when it lies outside.
    bool patchU32(size_t offset, uint32_t value) {
        if (offset > out_.size() || out_.size() - offset < 4) return false;
        store32(out_.data() + offset, value);
        return true;
    }

    size_t size() const { return out_.size(); }
    std::vector<uint8_t>& buffer() { return out_; }

private:
    static void store32(uint8_t* b, uint32_t value) {
        b[0] = static_cast<uint8_t>(value);
        b[1] = static_cast<uint8_t>(value >> 8);
        b[2] = static_cast<uint8_t>(value >> 16);
        b[3] = static_cast<uint8_t>(value >> 24);
    }

    std::vector<uint8_t>& out_;
};

}  // namespace platform
