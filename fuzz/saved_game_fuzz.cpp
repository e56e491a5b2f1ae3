// Saved games on arbitrary bytes. The first byte picks the reader: 0 the envelope (all of it, then
// only the header's blocks), each deciphered result handed to the chunk check; 1 the plain reader,
// the rest taken as the chunks after an empty header; 2 the header's fields and the chunks read
// after the world, on a plain file that starts with the rest.
#include "frontend/saved_game.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    switch (data[0] % 3) {
    case 0: {
        std::vector<uint8_t> plain;
        if (frontend::decryptSaveBytes(rest, restSize, SIZE_MAX, plain)) frontend::checkSaveBytes(plain.data(), plain.size());
        frontend::decryptSaveBytes(rest, restSize, frontend::kSaveHeaderSizeBytes, plain);
        break;
    }
    case 1: {
        std::vector<uint8_t> plain(frontend::kSaveHeaderSizeBytes);
        plain.insert(plain.end(), rest, rest + restSize);
        const frontend::SaveCheck check = frontend::checkSaveBytes(plain.data(), plain.size());
        if (check.status == frontend::SaveCheckStatus::Sound) frontend::applyLateChunks(plain.data(), plain.size(), check);
        break;
    }
    default: {
        std::vector<uint8_t> plain(rest, rest + restSize);
        if (plain.size() < frontend::kSaveHeaderSizeBytes) plain.resize(frontend::kSaveHeaderSizeBytes);
        auto header = std::make_unique<ui::SaveHeader>();
        frontend::readSaveHeaderBytes(plain.data(), plain.size(), *header);
        break;
    }
    }
    return 0;
}
