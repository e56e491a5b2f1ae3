#pragma once
// Copies a text into a fixed field: cut to the field, terminated, the rest zeroed.
#include <cstddef>
#include <cstring>

namespace rules {

inline void copyTextField(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(out, text, length);
    std::memset(out + length, 0, size - length);
}

}  // namespace rules
