#pragma once
// The hero password is kept in the hero record's 19-byte field as a salted one-way hash of the
// upper-cased password, never in the clear: a tag byte, four salt bytes and the first fourteen
// bytes of PBKDF2-HMAC-SHA-256 over the upper-cased password with that salt. An empty field
// means no password.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rules {

struct HeroRecord;

constexpr uint8_t kHeroPasswordTag = 0x01;
constexpr int kHeroPasswordRounds = 4096;

bool heroHasPassword(const HeroRecord& record);
// Stores the password's hash (an empty or null password clears the field). The salt makes equal
// passwords of different heroes differ.
void setHeroPassword(HeroRecord& record, const char* password, uint32_t salt);
// Whether a typed password matches without regard to case. Only the first 18 characters count,
// as many as setHeroPassword keeps. A field that an older file holds in the clear is compared as
// text.
bool heroPasswordMatches(const HeroRecord& record, const char* typed);
// Replaces a password held in the clear by its hash; a hashed or empty field stays.
void hashClearHeroPassword(HeroRecord& record, uint32_t salt);

std::array<uint8_t, 32> sha256(std::span<const uint8_t> data);
std::array<uint8_t, 32> hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message);
void pbkdf2Sha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, int rounds, uint8_t* out,
                  size_t outSize);

}  // namespace rules
