// The envelope's block functions: known answers (a change would make every saved game
// unreadable) and each enciphering step undoing itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/block_cipher.h"

namespace {

// The enciphered answers below hold for exactly these 24 characters, so another key needs new
// answers for all four strings.
constexpr const char* kKey = "Rm4#Tq8vLx2@Wn6pZk9!Hc3s";

// Writes two digits for a byte, the high half first, so 0x0e comes out as "0e" and no leading zero
// is lost.
std::string hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(BlockCipher, CrcKnownAnswers) {
    const struct {
        const char* text;
        uint32_t crc;
    } cases[] = {{"", 0x00000000u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    // strlen leaves out the closing NUL, so the empty text is a block of length 0 and must give
    // CRC 0.
    for (const auto& c : cases)
        EXPECT_EQ(platform::CRCBlock(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.crc) << c.text;
    // Piece by piece, each going on from the CRC before it, the same CRC comes out.
    const auto* text = reinterpret_cast<const uint8_t*>("123456789");
    // The cuts at 0 and 9 leave one piece empty: an empty block must hand back the CRC it was
    // given, or 0 when it starts the chain.
    for (size_t cut = 0; cut <= 9; ++cut)
        EXPECT_EQ(platform::CRCBlock(text + cut, 9 - cut, platform::CRCBlock(text, cut)), 0xCBF43926u) << cut;
}

TEST(BlockCipher, EncipheringKnownAnswers) {
    std::vector<uint8_t> block(16);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
    // x, s and t each take one step from the same bytes, while all takes the three in turn, each
    // on the output of the one before, so its answer holds for this order of calls.
    std::vector<uint8_t> x = block, s = block, t = block, all = block;
    platform::EncryptXORBlock(x.data(), x.size(), kKey);
    platform::EncryptSubstitutionBlock(s.data(), s.size(), kKey);
    platform::EncryptTranspositionBlock(t.data(), t.size(), kKey);
    platform::EncryptXORBlock(all.data(), all.size(), kKey);
    platform::EncryptSubstitutionBlock(all.data(), all.size(), kKey);
    platform::EncryptTranspositionBlock(all.data(), all.size(), kKey);
    EXPECT_EQ(hex(x), "69b44332ff38d7f767b165b1cc57e911");
    EXPECT_EQ(hex(s), "7061cf17df7b7632dc68e674dd1c0f0e");
    // Byte i started as the value i, so this reads as a map of positions: 1 and 14, 4 and 11, 6
    // and 9 have changed places. Swapping in pairs is what lets a second run restore the block.
    EXPECT_EQ(hex(t), "000e02030b05090708060a040c0d010f");
    EXPECT_EQ(hex(all), "fef93907cc3ccc79b99fa61db1284645");
}

TEST(BlockCipher, EachStepUndoesItselfAndTheKeyMatters) {
    using Step = void (*)(uint8_t*, size_t, const char*);
    const Step steps[] = {platform::EncryptXORBlock, platform::EncryptSubstitutionBlock,
                          platform::EncryptTranspositionBlock};
    for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{2047}, size_t{2048}}) {
        std::vector<uint8_t> plain(size);
        for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 37 + size);
        for (Step step : steps) {
            std::vector<uint8_t> once = plain;
            step(once.data(), once.size(), kKey);
            std::vector<uint8_t> twice = once;
            step(twice.data(), twice.size(), kKey);
            EXPECT_EQ(twice, plain) << size;
            // A tiny block may come out unchanged or alike under two keys: a single byte has
            // nowhere to move. So only 2047 and 2048 are checked for a difference.
            if (size >= 64) {
                std::vector<uint8_t> other = plain;
                // This key is as long as kKey, so a difference comes from its characters and not
                // from its length.
                step(other.data(), other.size(), "another key of 24 chars!");
                EXPECT_NE(other, once) << size;
                EXPECT_NE(once, plain) << size;
            }
        }
    }
}

}  // namespace
