#pragma once
// The current hero's record.
//
// Interim: until the hero records are built, the record is kept as its raw 4456 bytes with
// the name field the shell logs.
#include <cstdint>
#include <cstring>

namespace rules {

struct HeroRecord {
    static constexpr int kSize = 4456;
    static constexpr int kNameOffset = 28;
    static constexpr int kNameSize = 20;
    uint8_t raw[kSize] = {};

    // The hero's name, always terminated within its field.
    const char* name() const {
        const void* end = std::memchr(raw + kNameOffset, 0, kNameSize);
        return end ? reinterpret_cast<const char*>(raw + kNameOffset) : "";
    }
};

HeroRecord& currentHero();

}  // namespace rules
