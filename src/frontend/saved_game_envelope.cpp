// The saved game's envelope, its key setting and the header's bytes.
#include <cstring>
#include <vector>

#include "core/registry_key.h"
#include "core/settings.h"
#include "frontend/saved_game.h"
#include "platform/block_cipher.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace frontend {
namespace {

constexpr const char* kSaveKeyValue = "SaveFileKey";

// The key in use and whether it has been settled; until then the key holds the default text.
struct KeySetting {
    bool read = false;
    std::string key = kDefaultSaveKey;
};
// A function-local static, built on first use and shared by saveFileKey and setSaveFileKey.
KeySetting& keySetting() {
    static KeySetting setting;
    return setting;
}

// Stays in force until set again; writesMade restarts at 0 with each enciphered file, so the
// number counts from that file's first write.
int failingWrite = 0;  // tests: the write that fails, counted from 1; 0 none
int writesMade = 0;

// A short write counts as a failure just as a refused one does.
bool writeCounted(platform::File& file, const void* data, size_t count) {
    ++writesMade;
    if (failingWrite != 0 && writesMade == failingWrite) return false;
    return file.write(data, count) == static_cast<int64_t>(count);
}

// The block is changed in place and keeps its length. The order of the three steps is part of the
// file format: decipher runs them backwards.
void encipher(uint8_t* block, size_t count, const char* key) {
    platform::EncryptXORBlock(block, count, key);
    platform::EncryptSubstitutionBlock(block, count, key);
    platform::EncryptTranspositionBlock(block, count, key);
}

// The same three calls in reverse order, which relies on each of them undoing itself under the
// same key and count.
void decipher(uint8_t* block, size_t count, const char* key) {
    platform::EncryptTranspositionBlock(block, count, key);
    platform::EncryptSubstitutionBlock(block, count, key);
    platform::EncryptXORBlock(block, count, key);
}

// Lowest byte first whatever the machine's order: 78 56 34 12 gives 0x12345678. It must match the
// order in which encryptSaveBytes writes its check values.
uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool writePlainFile(const char* path, const std::vector<uint8_t>& bytes) {
    platform::File out;
    if (!out.open(path, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways)) return false;
    // An empty vector may have no data pointer, so nothing is written and the empty file counts as
    // success.
    const bool ok = bytes.empty() || out.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    out.close();
    if (!ok) platform::deleteFile(path);
    return ok;
}

// The plain file is created after every wanted block has passed its check, so a refused file
// leaves an existing plain file untouched.
bool decryptFileTo(const char* filePath, const char* plainPath, size_t limit) {
    if (!filePath || !plainPath) return false;
    std::vector<unsigned char> file;
    std::vector<uint8_t> plain;
    if (!platform::readWholeFile(filePath, file)) return false;
    if (!decryptSaveBytes(file.data(), file.size(), limit, plain)) return false;
    return writePlainFile(plainPath, plain);
}

}  // namespace

const std::string& saveFileKey() {
    KeySetting& setting = keySetting();
    if (!setting.read) {
        // Set before the lookup, so the registry is asked once even when the key cannot be opened.
        setting.read = true;
        core::RegistryKey registry;
        if (registry.openKey(core::HeapString(core::kSettingsKey), false)) {
            const core::HeapString value = registry.readString(core::HeapString(kSaveKeyValue), core::HeapString(kDefaultSaveKey));
            // A missing or empty value keeps the default key.
            if (value.c_str() && *value.c_str()) setting.key = value.c_str();
        }
    }
    return setting.key;
}

void setSaveFileKey(const std::string& key) {
    // Marks the setting as read, so a later saveFileKey does not replace this key with the
    // registry's.
    keySetting().read = true;
    keySetting().key = key.empty() ? std::string(kDefaultSaveKey) : key;
}

std::vector<uint8_t> encryptSaveBytes(const uint8_t* plain, size_t count) {
    const char* key = saveFileKey().c_str();
    std::vector<uint8_t> out;
    // Room for one check value per block: 84,040 bytes make 41 full blocks and one of 72, so 42 *
    // 4 = 168 bytes are added. An exact multiple of the block size reserves 4 bytes more than it
    // uses.
    out.reserve(count + (count / kSaveBlockSize + 1) * 4);
    platform::ByteWriter writer(out);
    std::vector<uint8_t> block;
    for (size_t at = 0; at < count; at += kSaveBlockSize) {
        const size_t n = count - at < kSaveBlockSize ? count - at : kSaveBlockSize;
        block.assign(plain + at, plain + at + n);
        encipher(block.data(), n, key);
        // Taken after enciphering, so the reader can check a block before deciphering it.
        writer.u32(platform::CRCBlock(block.data(), n));
        writer.bytes(block.data(), n);
    }
    return out;
}

bool decryptSaveBytes(const uint8_t* file, size_t count, size_t limit, std::vector<uint8_t>& plain) {
    const char* key = saveFileKey().c_str();
    plain.clear();
    size_t at = 0;
    // The limit is tested between blocks, since a check value covers a whole block. The result can
    // therefore run past it: a limit of 84,040 yields 86,016 bytes (42 blocks) from a longer file.
    // As at never passes count, the subtraction cannot wrap.
    while (plain.size() < limit && count - at >= 4) {
        const uint32_t check = loadU32(file + at);
        at += 4;
        const size_t n = count - at < kSaveBlockSize ? count - at : kSaveBlockSize;
        // On a mismatch, plain still holds the blocks deciphered before this one.
        if (platform::CRCBlock(file + at, n) != check) return false;
        const size_t start = plain.size();
        plain.insert(plain.end(), file + at, file + at + n);
        decipher(plain.data() + start, n, key);
        at += n;
        // A block below full size can only be the last one.
        if (n < kSaveBlockSize) break;
    }
    return true;
}

bool encryptSaveFile(const char* plainPath, const char* filePath) {
    if (!plainPath || !filePath) return false;
    std::vector<unsigned char> plain;
    if (!platform::readWholeFile(plainPath, plain)) return false;
    const std::vector<uint8_t> file = encryptSaveBytes(plain.data(), plain.size());

    // Into a temporary file beside the saved game, renamed over it once whole.
    const std::string temporary = std::string(filePath) + ".tmp";
    platform::File out;
    writesMade = 0;
    if (!out.open(temporary, platform::Access::Write, platform::Share::None, platform::Disposition::CreateAlways))
        return false;
    bool ok = true;
    for (size_t at = 0; ok && at < file.size();) {
        // One step is a check value and its block, 2052 bytes at most, matching the layout
        // encryptSaveBytes made.
        const size_t n = file.size() - at < kSaveBlockSize + 4 ? file.size() - at : kSaveBlockSize + 4;
        // Two counted writes per block, so failing write 3 hits the check value of the second
        // block.
        ok = writeCounted(out, file.data() + at, 4) && writeCounted(out, file.data() + at + 4, n - 4);
        at += n;
    }
    // Closed before the rename, because the file was opened without sharing.
    out.close();
    if (ok) ok = platform::renameFile(temporary, filePath);
    // Covers a failed write and a failed rename alike; the saved game itself has not been written
    // to.
    if (!ok) platform::deleteFile(temporary);
    return ok;
}

bool decryptSaveFile(const char* filePath, const char* plainPath) {
    return decryptFileTo(filePath, plainPath, SIZE_MAX);
}

// The count is a limit rounded up to whole blocks, and a shorter file still succeeds, so
// readSaveHeaderBytes has to check the length.
bool decryptSaveHeader(const char* filePath, const char* plainPath, size_t count) {
    return decryptFileTo(filePath, plainPath, count);
}

void failSaveWriteForTest(int n) { failingWrite = n; }

// ---- the header

void writeSaveHeader(uint8_t* bytes, const ui::SaveHeader& header) {
    std::vector<uint8_t> out;
    out.reserve(kSaveHeaderSizeBytes);
    platform::ByteWriter w(out);
    w.i16(header.gameMode);
    // Filler that puts gameClock at offset 4; the later fillers put countdownElapsed at 24 and
    // victoryCounters at 36. The reader skips the same bytes.
    w.zeros(2);
    w.i32(header.gameClock);
    w.i16(header.die);
    w.i16(header.setupPlayerCount);
    w.i16(header.localSide);
    w.i16(header.displayClass);
    w.i16(header.formatValue);
    w.i16(header.viewColumn);
    w.i16(header.viewRow);
    w.zeros(2);
    w.i32(header.countdownElapsed);
    w.i32(header.countdownDuration);
    w.i16(header.countdownValue);
    w.u8(header.savedMark);
    w.zeros(1);
    w.bytes(header.victoryCounters, sizeof header.victoryCounters);
    for (const auto& row : header.thumbnail)
        for (uint16_t pixel : row) w.u16(pixel);
    w.text(header.title, ui::kSaveTitleSize);
    w.text(header.time, ui::kSaveTimeSize);
    // Copies the full fixed size, so the fields above must add up to it and the caller must
    // provide that much room.
    std::memcpy(bytes, out.data(), kSaveHeaderSizeBytes);
}

bool readSaveHeaderBytes(const uint8_t* bytes, size_t count, ui::SaveHeader& header) {
    if (!bytes || count < kSaveHeaderSizeBytes) return false;
    platform::ByteReader r(bytes, kSaveHeaderSizeBytes);
    // Filled locally and copied out at the end, so a failed read leaves the caller's header
    // unchanged.
    ui::SaveHeader h;
    h.gameMode = r.i16();
    r.skip(2);
    h.gameClock = r.i32();
    h.die = r.i16();
    h.setupPlayerCount = r.i16();
    h.localSide = r.i16();
    h.displayClass = r.i16();
    // A class outside the four display widths is the narrowest, 800 pixels.
    if (h.displayClass < 0 || h.displayClass > 3) h.displayClass = 0;
    h.formatValue = r.i16();
    h.viewColumn = r.i16();
    h.viewRow = r.i16();
    r.skip(2);
    h.countdownElapsed = r.i32();
    h.countdownDuration = r.i32();
    h.countdownValue = r.i16();
    h.savedMark = r.u8();
    r.skip(1);
    r.bytes(h.victoryCounters, sizeof h.victoryCounters);
    for (auto& row : h.thumbnail)
        for (uint16_t& pixel : row) pixel = r.u16();
    r.text(h.title, ui::kSaveTitleSize);
    r.text(h.time, ui::kSaveTimeSize);
    if (!r.ok()) return false;
    header = h;
    return true;
}

}  // namespace frontend
