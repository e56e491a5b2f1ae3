// The envelope's block functions.
#include "platform/block_cipher.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// The key's bytes, or one zero byte for an empty or missing key.
struct KeyBytes {
    const uint8_t* bytes;
    size_t length;
};

KeyBytes keyBytes(const char* key) {
    static const uint8_t zero = 0;
    if (!key || !*key) return {&zero, 1};
    return {reinterpret_cast<const uint8_t*>(key), std::strlen(key)};
}

// A small generator seeded from the key (FNV-1a of the key, then xorshift).
uint32_t keySeed(const KeyBytes& key, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (size_t i = 0; i < key.length; ++i) h = (h ^ key.bytes[i]) * 16777619u;
    return h ? h : 0x9E3779B9u;
}

uint32_t nextValue(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

void EncryptXORBlock(uint8_t* block, size_t count, const char* key) {
    const KeyBytes k = keyBytes(key);
    for (size_t i = 0; i < count; ++i)
        block[i] ^= static_cast<uint8_t>(k.bytes[i % k.length] ^ static_cast<uint8_t>(i * 0x9D + 0x3B));
}

void EncryptSubstitutionBlock(uint8_t* block, size_t count, const char* key) {
    // A key-shuffled order of the 256 byte values, taken in pairs that swap: an involution.
    std::array<uint8_t, 256> order{};
    for (int i = 0; i < 256; ++i) order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = keySeed(keyBytes(key), 0x5B);
    for (size_t i = 255; i > 0; --i) {
        const size_t j = nextValue(state) % (i + 1);
        std::swap(order[i], order[j]);
    }
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < 256; i += 2) {
        table[order[i]] = order[i + 1];
        table[order[i + 1]] = order[i];
    }
    for (size_t i = 0; i < count; ++i) block[i] = table[block[i]];
}

void EncryptTranspositionBlock(uint8_t* block, size_t count, const char* key) {
    // Position i and its mirror count - 1 - i swap when the key's bit for i is set: an involution.
    const KeyBytes k = keyBytes(key);
    for (size_t i = 0; i < count / 2; ++i) {
        const uint8_t bits = k.bytes[(i / 8) % k.length] ^ static_cast<uint8_t>(i / 8 * 0x65);
        if ((bits >> (i % 8)) & 1) std::swap(block[i], block[count - 1 - i]);
    }
}

uint32_t CRCBlock(const uint8_t* block, size_t count, uint32_t previous) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = previous ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ block[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace platform
