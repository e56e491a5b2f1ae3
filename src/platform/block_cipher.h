#pragma once
// The block functions of the saved-game envelope. The three enciphering steps work in place on a
// block of any length under a key text; each is its own inverse, so running them in the reverse
// order gives the plain block back. `CRCBlock` is the CRC-32 of a block (reflected polynomial
// 0xEDB88320, initial and final value all ones); given the CRC of the bytes before the block, it
// goes on from there, so a file written piece by piece gets the CRC of all its bytes. The outputs
// are frozen by known-answer tests: changing them makes every saved game unreadable.
#include <cstddef>
#include <cstdint>

namespace platform {

void EncryptXORBlock(uint8_t* block, size_t count, const char* key);
void EncryptSubstitutionBlock(uint8_t* block, size_t count, const char* key);
void EncryptTranspositionBlock(uint8_t* block, size_t count, const char* key);
uint32_t CRCBlock(const uint8_t* block, size_t count, uint32_t previous = 0);

}  // namespace platform
