#pragma once
// The weather chunk of a saved game ("SOLC", size 52) as bytes, the chat command's payload
// (290), and the fuzz seeds of the chunk reader and of the chat and weather commands. Values are
// written as given (no checks), so tests and seeds can carry damaged chunks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The body's fields in file order.
struct WeatherChunkFields {
    uint8_t raining = 0;
    uint8_t rainKind = 0;
    int16_t targetDrops = 0;
    uint8_t stopping = 0;
    int16_t fadeStepLength = 0;
    int16_t currentDrops = 0;
    int32_t hourFrameCounter = 0;
    uint8_t fadeDirection = 0;
    uint8_t fadeStepDone = 0;
    uint8_t clockRunning = 0;
    uint8_t hour = 1;
    uint8_t duskHour = 2;
    uint8_t dawnHour = 0;
    uint8_t hourLength = 0;
    int32_t fadeFrameCounter = 0;
    int32_t shownPalette = 0;
    int32_t savedPalette = 0;
    uint8_t flashOn = 0;
    uint8_t lightningOn = 0;
    int16_t dropFloor = 40;
    uint8_t dropsPerFrame = 0;
    uint8_t rainMarker = 0;
    uint8_t ringsOn = 0;
};

// The 52 bytes: tag "SOLC", size 52, then the 44-byte body (unused bytes zero).
std::vector<uint8_t> weatherChunkBytes(const WeatherChunkFields& fields);

// 290, 90 bytes: the text (cut to 79 characters, zero-padded to 80), the sender (16-bit) and
// seven recipient flags, one byte unused.
std::vector<uint8_t> chatLinePayload(const std::string& text, int sender, const std::array<uint8_t, 7>& recipients);

// Seeds for weather_chunk_fuzz under <root>/weather_chunk_fuzz: the first byte selects the chunk
// reader (0), the chat handler (1) or the weather handler (2); the second is the sender's player
// id; the rest is the body or payload.
void weatherChunkSeeds(const std::string& root, bool& ok);

}  // namespace datakit
