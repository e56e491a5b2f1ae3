#pragma once
// A scenario's 352-byte header: title, description, map size, number of player sides and the
// scenario's game options. One global copy describes the map in play; the editor and the setup
// room keep copies of their own. The header is framed like a chunk: tag "SCNH" (an old form
// "SCNU" is read whole), size 352.
#include <cstdint>

#include "game/game_setup.h"
#include "platform/byte_io.h"

namespace game {

constexpr int kScenarioHeaderBytes = 352;
constexpr const char* kScenarioFormatText = "MORVANTH 3.00";

struct ScenarioHeader {
    uint32_t tag = 0;           // 0: "SCNH" or "SCNU", first letter in the low byte
    uint32_t size = 0;          // 4: 352 in files; a random map's size class in play
    char format[16] = {};       // 8
    char secondName[16] = {};   // 24: "Random" for a random map
    char title[32] = {};        // 40
    int32_t playerCount = 0;    // 72: active sides among 0-5
    int32_t width = 0;          // 76: tiles
    int32_t height = 0;         // 80
    char description[200] = {};  // 84
    GameOptions options;        // 284
    int16_t value328 = 0;       // 328: kept and copied
    uint8_t flag330 = 0;        // 330: kept and copied
    uint8_t flag331 = 0;        // 331: set by the editor for a new scenario
    uint8_t flag332 = 0;        // 332: set by the editor for a new scenario
    uint8_t hasPreview = 0;     // 333: the file holds a preview chunk
    uint32_t checksum = 0;      // 336
    uint8_t flag340 = 0;        // 340: kept and copied
    int16_t values342[4] = {};  // 342: kept and copied
    bool operator==(const ScenarioHeader&) const = default;
};

// The 352 bytes; bytes not named are zero. The reader takes them as they stand, texts cut at their
// first zero and always terminated; false (nothing taken) when fewer bytes are left.
void writeScenarioHeader(platform::ByteWriter& out, const ScenarioHeader& header);
bool readScenarioHeaderBytes(platform::ByteReader& in, ScenarioHeader& header);

// Copies exactly the listed fields from one header to another, leaving the rest of the target:
// the flags at 330-333 and 340, tag, size, width, height, player count, checksum, the values at
// 342 and 328, the options and the four texts.
void copyScenarioHeaderFields(const ScenarioHeader& from, ScenarioHeader& to);

// The header of the map in play.
ScenarioHeader& currentScenarioHeader();

}  // namespace game
