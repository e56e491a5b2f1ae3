#pragma once
// Scenario files (".SCN"): a header, the seven player headers, the six side settings, a preview
// picture, the map blocks, one chunk per object, the trigger table and an end mark, each framed
// as a chunk. A protected scenario ("ZQ2A") holds the same bytes inverted after an 8-byte head;
// the reader restores it to "SData.tmp" in the temporary folder first.
//
// The writer stores into a temporary file beside the target and renames it over the target only
// once the whole file and its checksum are written, so a failed write keeps the old file. The
// checksum makes the XOR of all the file's little-endian 32-bit words (the last one zero-padded)
// zero.
//
// The reader takes each chunk's body and goes on at the chunk's start plus its size. A size below
// 8, a chunk that runs past the end, a fixed-size chunk of another size, a chunk body the map
// reader refuses, or a file without its end mark is a damaged file (kScenarioDamaged); what was
// read up to then stays loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "campaign/trigger_statistics.h"
#include "game/scenario_header.h"

namespace platform {
class File;
}

namespace frontend {

// loadScenario's results beside 0 (loaded).
constexpr int8_t kScenarioNotOpened = -1;
constexpr int8_t kScenarioBadHeader = -2;
constexpr int8_t kScenarioOldHeaderUnread = -3;
constexpr int8_t kScenarioDamaged = -4;

// Map sizes and side counts a scenario header may give.
constexpr int kScenarioMinMapSize = 64;
constexpr int kScenarioMaxMapSize = 512;
constexpr int kScenarioMaxPlayerCount = 6;

// The first four bytes of a protected file, and the file a protected scenario is restored to.
constexpr uint32_t kProtectedScenarioTag = 0x4132515A;  // "ZQ2A", the first letter in the low byte
constexpr const char* kRestoredScenarioName = "SData.tmp";
constexpr int kProtectedHeadBytes = 8;

// The fixed places of the side records, side settings and preview (an unprotected file; a
// protected one has them 8 bytes further on).
constexpr int kScenarioPlayersOffset = 360;
constexpr int kScenarioSideSettingsHeadOffset = 668;
constexpr int kScenarioPreviewHeadOffset = 928;
constexpr int kScenarioSideSettingsBytes = 252;
constexpr int kPreviewSize = 128;
constexpr int kPreviewPixels = kPreviewSize * kPreviewSize;
// The graphic whose key-coloured pixels a protected file's preview takes over.
constexpr int kProtectedPreviewMaskSlot = 549;

// The saved-game chunk that carries the scenario header.
constexpr uint32_t kScenarioHeaderChunkSize = 360;

// The XOR of the little-endian 32-bit words of a file's bytes, a last partial word padded with
// zero bytes.
uint32_t scenarioChecksum(const uint8_t* bytes, size_t count);

// Writes the map in play under the header's title (a random-map template into "RANDOM\"): 1
// written, 0 written without its checksum, -1 when a write fails.
int8_t writeScenario(game::ScenarioHeader header, bool randomTemplate);
// Loads the scenario of a base name into the world (creating the world first when asked): 0, or
// one of the results above.
int8_t loadScenario(const char* baseName, bool createWorld, bool randomTemplate);
// The same for a scenario file named by its full path (the editor's random-map templates, kept
// by path); the reset of the last-alert marker is loadScenario's.
int8_t loadScenarioFile(const std::string& path, bool createWorld);

// The path a scenario of that base name is read from (the folder by the game mode; "RANDOM\"
// under the current folder for a template); empty when the name is not a bare file name.
std::string scenarioReadPath(const char* baseName, bool randomTemplate);
// The path the writer stores a title under; empty when the title gives no file name.
std::string scenarioWritePath(const char* title, bool randomTemplate);

// The header of an open scenario file (its start), restored from a protected file; false when
// fewer than 352 bytes can be read or the tag is neither "SCNH" nor "SCNU".
bool readScenarioHeader(platform::File& file, game::ScenarioHeader& header);
// The header of a scenario by its base name, found as loadScenario finds it; false when the file
// is missing or its header unreadable.
bool readScenarioHeaderByName(const char* baseName, game::ScenarioHeader& header);

// The seven player records (308 bytes) from their fixed place; false unless a "SIDH" chunk of
// its size stands there.
bool readScenarioPlayers(platform::File& file, uint8_t* records);
// The header's map size and number of player sides lie within a scenario's limits.
bool scenarioHeaderInRange(const game::ScenarioHeader& header);
// The seven player records (308 bytes) from the file's "SIDH" chunk wherever it stands among the
// chunks after the header, restored from a protected file; false when the chunks' framing breaks
// or the end mark (or the file's end) comes first, or the chunk found has another size.
bool findScenarioPlayers(platform::File& file, uint8_t* records);
// The six side settings (252 bytes) from their fixed place: "SAIU" whole, "SAIH" only the first
// record (the rest of the buffer stays); false unless one of them stands there with its size.
bool readScenarioSideSettings(platform::File& file, uint8_t* settings);

// How the preview's pixels are made: the pixel format, and for a protected file the mask whose
// key-coloured pixels (null: none) become key-coloured in the preview.
struct PreviewFormat {
    bool rgb555 = false;
    const uint16_t* mask = nullptr;  // 128 x 128
    uint16_t key = 0;
};
// The 128 x 128 preview from its fixed place ("SMAP" as it stands, "SM24" converted), into
// 16-bit pixels; false (pixels unchanged) when neither stands there with its size.
bool readScenarioPreview(platform::File& file, uint16_t* pixels, const PreviewFormat& format);
// The same in the display's pixel format, with the mask graphic for a protected file.
bool readScenarioPreview(platform::File& file, uint16_t* pixels);

// A copy of the header of the map in play.
void copyCurrentScenarioHeader(game::ScenarioHeader& out);
// The saved-game chunk "SSHC": its head and the header of the map in play; false when a write
// fails. The reader takes the 352 bytes after the head into the header of the map in play.
bool writeScenarioHeaderChunk(platform::File& file);
bool readScenarioHeaderChunk(platform::File& file);

// The full path of the scenario loaded last.
const std::string& currentScenarioPath();

// What the loader asks of other parts: the view's last-alert marker (kind -1 at the local side's
// start tile) and the per-player statistics (the campaign's), before the chunks are read; the
// figure map's joining of wall figures, after them. Unset hooks are passed over.
struct ScenarioLoadHooks {
    void (*resetLastAlert)(int kind, int x, int y) = nullptr;
    void (*resetPlayerStatistics)() = &campaign::resetPlayerStatistics;
    void (*joinWallFigures)() = nullptr;
};
ScenarioLoadHooks& scenarioLoadHooks();

}  // namespace frontend
