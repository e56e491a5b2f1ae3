/*
 * Stores and checks hero passwords inside the fixed password field of the hero record. The field
 * is empty, holds a clear password, or holds a tag, a salt and a hash; the first byte tells which.
 * Hashes come from PBKDF2, built here on HMAC and SHA-256, over the upper-cased password, so case
 * does not matter. Setting and checking must cut, upper-case and hash alike, or stored passwords
 * stop matching.
 */
#include "rules/hero_password.h"

#include "rules/hero_record.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace rules {

namespace {

// The SHA-256 round constants; a change to one of them alters the hashes and breaks the match with
// those already stored.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2,
};

// n must be 1-31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
uint32_t rotr(uint32_t x, int n) { return x >> n | x << (32 - n); }

// Mixes one 64-byte block into the running state. The sums rely on unsigned wrap-around modulo
// 2^32.
void compress(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Bytes are joined high byte first, as SHA-256 demands, whatever the byte order of the
        // machine.
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
        const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

// The field's layout: byte 0 is the tag, bytes 1-4 the salt and bytes 5-18 the hash. Saved records
// depend on these offsets.
constexpr int kSaltOffset = 1;
constexpr int kSaltSize = 4;
constexpr int kHashOffset = kSaltOffset + kSaltSize;
constexpr int kHashSize = HeroRecord::kPasswordSize - kHashOffset;  // 14 bytes

const uint8_t* field(const HeroRecord& record) { return record.raw + HeroRecord::kPasswordOffset; }
uint8_t* field(HeroRecord& record) { return record.raw + HeroRecord::kPasswordOffset; }

// Null gives an empty string, and text without a terminator is read no further than the limit.
std::string upperCased(const char* text, size_t limit) {
    std::string out(text ? text : "", text ? strnlen(text, limit) : 0);
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The stored hash of an upper-cased password with a salt.
void hashInto(const std::string& upper, const uint8_t salt[kSaltSize], uint8_t* out) {
    pbkdf2Sha256({reinterpret_cast<const uint8_t*>(upper.data()), upper.size()}, {salt, kSaltSize},
                 kHeroPasswordRounds, out, kHashSize);
}

}  // namespace

std::array<uint8_t, 32> sha256(std::span<const uint8_t> data) {
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    size_t whole = data.size() / 64;
    for (size_t i = 0; i < whole; ++i) compress(state, data.data() + 64 * i);
    uint8_t tail[128] = {};
    const size_t rest = data.size() - 64 * whole;
    if (rest) std::memcpy(tail, data.data() + 64 * whole, rest);
    tail[rest] = 0x80;
    // The tail needs room for the 0x80 byte and the 8-byte length: 55 left-over bytes give 55 + 1
    // + 8 = 64 and fit one block, 56 need a second one.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    // Writes the length in bits, high byte first, into the last eight bytes of the tail.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    compress(state, tail);
    if (tailSize == 128) compress(state, tail + 64);
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
    }
    return out;
}

std::array<uint8_t, 32> hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    uint8_t block[64] = {};
    // A key longer than a block is replaced by its 32-byte digest; a shorter one is padded with
    // zeros.
    if (key.size() > 64) {
        const auto digest = sha256(key);
        std::memcpy(block, digest.data(), digest.size());
    } else if (!key.empty()) {
        std::memcpy(block, key.data(), key.size());
    }
    std::vector<uint8_t> inner(64 + message.size());
    for (int i = 0; i < 64; ++i) inner[i] = block[i] ^ 0x36;
    std::copy(message.begin(), message.end(), inner.begin() + 64);
    const auto innerDigest = sha256(inner);
    uint8_t outer[64 + 32];
    for (int i = 0; i < 64; ++i) outer[i] = block[i] ^ 0x5c;
    std::memcpy(outer + 64, innerDigest.data(), innerDigest.size());
    return sha256(outer);
}

// Fills out with as many 32-byte blocks as outSize asks for, cutting the last: 40 bytes take one
// full block and 8 bytes of the next. The 14 bytes of a hero's hash come from the first block
// alone.
void pbkdf2Sha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, int rounds, uint8_t* out,
                  size_t outSize) {
    std::vector<uint8_t> first(salt.begin(), salt.end());
    first.resize(salt.size() + 4);
    for (uint32_t blockIndex = 1; outSize > 0; ++blockIndex) {
        // The block number, counted from 1 and written high byte first, follows the salt, so each
        // block starts from a different message.
        for (int i = 0; i < 4; ++i) first[salt.size() + i] = static_cast<uint8_t>(blockIndex >> (24 - 8 * i));
        auto u = hmacSha256(password, first);
        auto t = u;
        // The first round was done above, so this loop adds rounds - 1 more, each hashing the
        // previous result and folding it into t.
        for (int r = 1; r < rounds; ++r) {
            u = hmacSha256(password, u);
            for (size_t i = 0; i < t.size(); ++i) t[i] ^= u[i];
        }
        const size_t take = std::min(outSize, t.size());
        std::memcpy(out, t.data(), take);
        out += take;
        outSize -= take;
    }
}

bool heroHasPassword(const HeroRecord& record) { return field(record)[0] != 0; }

void setHeroPassword(HeroRecord& record, const char* password, uint32_t salt) {
    uint8_t* f = field(record);
    // The whole field is wiped first, so a null or empty password removes the old one and no bytes
    // of it remain.
    std::memset(f, 0, HeroRecord::kPasswordSize);
    if (!password || !*password) return;
    f[0] = kHeroPasswordTag;
    // The salt is stored low byte first: 0x11223344 becomes 44 33 22 11. The check reads these
    // bytes back as they stand.
    for (int i = 0; i < kSaltSize; ++i) f[kSaltOffset + i] = static_cast<uint8_t>(salt >> (8 * i));
    hashInto(upperCased(password, HeroRecord::kPasswordSize - 1), f + kSaltOffset, f + kHashOffset);
}

bool heroPasswordMatches(const HeroRecord& record, const char* typed) {
    const uint8_t* f = field(record);
    // A hero without a password accepts only an empty entry.
    if (f[0] == 0) return !typed || !*typed;
    // The field holds at most 18 characters of a password, so that much of the typed one counts,
    // as when it was set.
    const std::string upper = upperCased(typed, HeroRecord::kPasswordSize - 1);
    if (f[0] != kHeroPasswordTag) {
        // A password from an older file, in the clear.
        return upperCased(reinterpret_cast<const char*>(f), HeroRecord::kPasswordSize - 1) == upper;
    }
    uint8_t hash[kHashSize];
    hashInto(upper, f + kSaltOffset, hash);
    // Differences are gathered over all the bytes and tested once at the end, so the loop runs the
    // same length wherever the first mismatch lies.
    uint8_t difference = 0;
    for (int i = 0; i < kHashSize; ++i) difference |= static_cast<uint8_t>(hash[i] ^ f[kHashOffset + i]);
    return difference == 0;
}

// Leaves an empty or already hashed field alone, so it can run at each store without hashing a
// hash.
void hashClearHeroPassword(HeroRecord& record, uint32_t salt) {
    const uint8_t* f = field(record);
    if (f[0] == 0 || f[0] == kHeroPasswordTag) return;
    // This has to be a copy, because setHeroPassword wipes the field before it hashes the text.
    const std::string clear = upperCased(reinterpret_cast<const char*>(f), HeroRecord::kPasswordSize - 1);
    setHeroPassword(record, clear.c_str(), salt);
}

}  // namespace rules
