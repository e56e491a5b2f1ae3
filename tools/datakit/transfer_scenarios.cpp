/*
 * Builds scenario files as byte vectors and writes them out. Two builders copy the given Two
 * Rivers bytes, decode the header or side records, change a few fields and encode them back over
 * the same place; a third starts from an empty header and a pattern. Each finished file passes
 * through withFreshChecksum as its last step, because a byte changed afterwards would break the
 * checksum. writeTransferScenarios reads the source map once and feeds it to both derived
 * versions.
 */
#include "datakit/transfer_scenarios.h"

#include <cstdio>

#include "datakit/demo_scenarios.h"
#include "frontend/scenario_file.h"
#include "game/scenario_header.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {
namespace {

// The offset is a multiple of four, so the checksum fills one whole 32-bit word of the file.
constexpr size_t kChecksumAt = 336;
constexpr size_t kSideRecordsAt = frontend::kScenarioPlayersOffset;

// Does not check the length itself; callers first make sure the file holds a full header.
game::ScenarioHeader headerOf(const std::vector<uint8_t>& file) {
    game::ScenarioHeader header;
    platform::ByteReader in(file.data(), file.size());
    game::readScenarioHeaderBytes(in, header);
    return header;
}

// Overwrites the start of the file in place, so the file must already be at least as long as the
// encoded header. Everything behind the header stays as it was.
void putHeader(std::vector<uint8_t>& file, const game::ScenarioHeader& header) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    game::writeScenarioHeader(out, header);
    std::copy(bytes.begin(), bytes.end(), file.begin());
}

// Stores the lowest byte first: 0x01020304 becomes 04 03 02 01. The caller must leave four bytes
// of room at the offset.
void put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::string transferPath(const std::string& folder, const char* title) {
    return folder + "/" + kTransferFolder + "/" + title + ".SCN";
}

}  // namespace

// The field is zeroed first so that the old checksum does not enter the new one. With the field at
// zero the sum is the XOR of the other words, and storing it there brings the whole file to zero.
// A file shorter than a header comes back unchanged.
std::vector<uint8_t> withFreshChecksum(std::vector<uint8_t> file) {
    if (file.size() < game::kScenarioHeaderBytes) return file;
    put32(file, kChecksumAt, 0);
    put32(file, kChecksumAt, frontend::scenarioChecksum(file.data(), file.size()));
    return file;
}

std::vector<uint8_t> evenWordsScenarioBytes() {
    game::ScenarioHeader header;
    // 'S' sits in the lowest byte and 'H' in the highest, giving 0x484E4353.
    header.tag = 'S' | 'C' << 8 | 'N' << 16 | 'H' << 24;
    header.size = game::kScenarioHeaderBytes;
    std::snprintf(header.format, sizeof header.format, "%s", game::kScenarioFormatText);
    std::snprintf(header.title, sizeof header.title, "%s", kEvenWordsTitle);
    header.playerCount = 2;
    header.width = header.height = 64;
    std::vector<uint8_t> file(kEvenWordsBytes);
    putHeader(file, header);
    // As 37 is odd, the values repeat only after 256 bytes. Bytes 1002 apart differ by 210 (modulo
    // 256), so pattern bytes put into the wrong piece do not match.
    for (size_t i = game::kScenarioHeaderBytes; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37 + 11);
    return withFreshChecksum(std::move(file));
}

// Only the description changes; the title must stay, since this file stands for another version
// under the same name.
std::vector<uint8_t> otherRiversBytes(const std::vector<uint8_t>& twoRivers) {
    std::vector<uint8_t> file = twoRivers;
    if (file.size() < game::kScenarioHeaderBytes) return file;
    game::ScenarioHeader header = headerOf(file);
    std::snprintf(header.description, sizeof header.description, "%s", "The fords are deeper in this version.");
    putHeader(file, header);
    return withFreshChecksum(std::move(file));
}

std::vector<uint8_t> lockedRiversBytes(const std::vector<uint8_t>& twoRivers) {
    std::vector<uint8_t> file = twoRivers;
    // Both side records must lie wholly inside the file, as the loop below reads and writes them
    // by offset.
    if (file.size() < kSideRecordsAt + 2 * game::kPlayerHeaderBytes) return file;
    game::ScenarioHeader header = headerOf(file);
    std::snprintf(header.title, sizeof header.title, "%s", kLockedRiversTitle);
    putHeader(file, header);
    for (size_t side = 0; side < 2; ++side) {
        const size_t at = kSideRecordsAt + side * game::kPlayerHeaderBytes;
        game::PlayerHeader record;
        platform::ByteReader in(file.data() + at, game::kPlayerHeaderBytes);
        // The record is decoded, altered and encoded again, so fields not set here keep the map's
        // values.
        game::readPlayerHeader(in, record);
        record.raceLocked = record.teamLocked = record.handicapLocked = record.aiLevelLocked = 1;
        // Side 0 gets team 1 and side 1 gets team 2, so the locked teams differ.
        record.team = static_cast<int16_t>(side + 1);
        record.editorSetting1 = kLockedRiversSettings[side][0];
        record.editorSetting2 = kLockedRiversSettings[side][1];
        std::vector<uint8_t> bytes;
        platform::ByteWriter out(bytes);
        game::writePlayerHeader(out, record);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return withFreshChecksum(std::move(file));
}

bool writeTransferScenarios(const std::string& folder) {
    std::vector<uint8_t> rivers;
    // The folder is made before anything is written into it; if that fails, the map is not read at
    // all.
    if (!platform::createFolder(folder + "/" + kTransferFolder) ||
        !platform::readWholeFile(folder + "/Scenario/" + kTwoRiversTitle + ".SCN", rivers))
        return false;
    const auto write = [&](const char* title, const std::vector<uint8_t>& bytes) {
        return platform::writeFileAtomically(transferPath(folder, title), bytes.data(), bytes.size());
    };
    // Stops at the first failed write. Files written before it stay in the folder, so false can
    // still leave part of the set behind.
    return write(kTwoRiversTitle, otherRiversBytes(rivers)) && write(kLockedRiversTitle, lockedRiversBytes(rivers)) &&
           write(kEvenWordsTitle, evenWordsScenarioBytes());
}

}  // namespace datakit
