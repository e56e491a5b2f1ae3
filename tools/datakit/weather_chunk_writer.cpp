/*
 * Writes weather chunks and chat payloads field by field, and wraps them as seed files for a
 * fuzzer. Each seed passes through writeSeed, which puts a target byte and a sender byte before
 * the content; chunk seeds go through body first, which removes the chunk head. A shared ok flag
 * runs through all the writes, so the first failure stops the rest.
 */
#include "datakit/weather_chunk_writer.h"

#include "datakit/player_command_writer.h"
#include "platform/byte_io.h"
#include "platform/files.h"

namespace datakit {

std::vector<uint8_t> weatherChunkBytes(const WeatherChunkFields& f) {
    std::vector<uint8_t> out;
    platform::ByteWriter w(out);
    w.bytes("SOLC", 4);
    // The size counts the 8-byte head as well as the 44-byte body; a change to the fields below
    // must keep this number and the offsets in step.
    w.u32(52);
    w.u8(f.raining);
    w.u8(f.rainKind);
    w.i16(f.targetDrops);
    w.u8(f.stopping);
    // The zero bytes keep wider fields aligned: this one puts fadeStepLength at body offset 6, and
    // the two after currentDrops put hourFrameCounter at 12.
    w.zeros(1);
    w.i16(f.fadeStepLength);
    w.i16(f.currentDrops);
    w.zeros(2);
    w.i32(f.hourFrameCounter);
    w.u8(f.fadeDirection);
    w.u8(f.fadeStepDone);
    w.u8(f.clockRunning);
    w.u8(f.hour);
    w.u8(f.duskHour);
    w.u8(f.dawnHour);
    w.u8(f.hourLength);
    w.zeros(1);
    w.i32(f.fadeFrameCounter);
    w.i32(f.shownPalette);
    w.i32(f.savedPalette);
    w.u8(f.flashOn);
    w.u8(f.lightningOn);
    w.i16(f.dropFloor);
    w.u8(f.dropsPerFrame);
    w.u8(f.rainMarker);
    w.u8(f.ringsOn);
    w.zeros(1);
    return out;
}

std::vector<uint8_t> chatLinePayload(const std::string& text, int sender, const std::array<uint8_t, 7>& recipients) {
    std::vector<uint8_t> out;
    platform::ByteWriter w(out);
    w.text(text, 80);
    // Only the low 16 bits of the sender are kept. The total is 80 + 2 + 7 + 1 = 90 bytes.
    w.i16(static_cast<int16_t>(sender));
    w.bytes(recipients.data(), recipients.size());
    w.zeros(1);
    return out;
}

namespace {

// These values are stored as the first byte of each seed, so renumbering them changes what
// existing seeds select.
enum SeedTarget : uint8_t { kChunkReader = 0, kChatHandler = 1, kWeatherHandler = 2 };

void writeSeed(const std::string& folder, const std::string& name, SeedTarget target, uint8_t sender,
               const std::vector<uint8_t>& bytes, bool& ok) {
    std::vector<uint8_t> seed = {target, sender};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    ok = ok && platform::writeFileAtomically(folder + "/" + name, seed.data(), seed.size());
}

// The body alone: the reader is handed the file after the chunk head.
std::vector<uint8_t> body(const WeatherChunkFields& fields) {
    std::vector<uint8_t> bytes = weatherChunkBytes(fields);
    // Drops the tag and the size, 4 bytes each, and leaves 44; with its two leading bytes a chunk
    // seed is 46 long.
    return std::vector<uint8_t>(bytes.begin() + 8, bytes.end());
}

}  // namespace

void weatherChunkSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/weather_chunk_fuzz";
    // If ok is already false on entry, neither the folder nor a seed is made.
    ok = ok && platform::createFolder(folder);

    writeSeed(folder, "chunk_day", kChunkReader, 0, body({}), ok);
    // Rain caught part way, with 300 drops against a target of 512, and the marker at the largest
    // value of its byte.
    WeatherChunkFields storm;
    storm.raining = 1;
    storm.targetDrops = 512;
    storm.currentDrops = 300;
    storm.dropFloor = 40;
    storm.dropsPerFrame = 1;
    storm.rainMarker = 255;
    storm.lightningOn = 1;
    storm.flashOn = 1;
    storm.shownPalette = 2;
    storm.savedPalette = 0;
    storm.ringsOn = 1;
    writeSeed(folder, "chunk_storm", kChunkReader, 0, body(storm), ok);
    WeatherChunkFields night;
    // The hour keeps its default of 1, which now lies between dusk at 0 and dawn at 2; the fade
    // fields are set to a fade in progress.
    night.duskHour = 0;
    night.dawnHour = 2;
    night.fadeDirection = 1;
    night.fadeStepLength = 9;
    night.fadeFrameCounter = 20;
    night.fadeStepDone = 2;
    night.shownPalette = night.savedPalette = 5;
    night.clockRunning = 1;
    night.hourLength = 1;
    writeSeed(folder, "chunk_night_fading", kChunkReader, 0, body(night), ok);

    writeSeed(folder, "chat_all", kChatHandler, 0, chatLinePayload("Hello there", 0, {1, 1, 1, 1, 1, 1, 1}), ok);
    // The sender byte of the seed and the sender in the payload are both 1, and only the first two
    // recipient flags are set.
    writeSeed(folder, "chat_allies", kChatHandler, 1, chatLinePayload("To my allies", 1, {1, 1, 0, 0, 0, 0, 0}), ok);
    writeSeed(folder, "weather_storm", kWeatherHandler, 0, wordPayload(6), ok);
    writeSeed(folder, "weather_night", kWeatherHandler, 0, wordPayload(7), ok);
}

}  // namespace datakit
